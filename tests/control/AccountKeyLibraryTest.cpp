/*
 * Tests binding CalcKey from libnumtext.so in a given folder: the built library binds and a real
 * account key passes, while a missing folder, a file that is not a library or a library without
 * CalcKey each give a message naming the file and leave nothing bound.
 */
#include "control/AccountKeyLibrary.h"
#include "TempWorkDir.h"
#include "control/CheckDigits.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The folder of the library built with the tests, taken from the path the build passes in.
const QString kBuiltFolder = QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath();

TEST(AccountKeyLibrary, BindsCalcKeyOfTheLibraryInTheFolder)
{
    ASSERT_EQ(BindCalcKey(kBuiltFolder), QString());
    ASSERT_NE(BoundCalcKey(), nullptr);
    EXPECT_TRUE(CheckAccountKey("40702810200000000001", "044525225"));
}

// The program refuses to start on each of these, with a message that names the file.
TEST(AccountKeyLibrary, RefusesAMissingOrBrokenLibraryOrOneWithoutCalcKey)
{
    TempWorkDir work;
    QDir(work.Path()).mkdir("missing");
    work.Write("broken/libnumtext.so", "not a library");
    struct Case
    {
        QString folder;
        QString reason;
    };
    const Case cases[] = {
        {work.File("missing"), "Не найдена библиотека"},
        {work.File("broken"), "Не удалось загрузить библиотеку"},
        {QStringLiteral(NUMTEXT_WITHOUT_CALCKEY_DIR), "нет функции CalcKey"},
    };
    for (const Case& c : cases) {
        // The good library is bound before each case, which shows that a failed bind also clears
        // the earlier binding.
        ASSERT_EQ(BindCalcKey(kBuiltFolder), QString());
        const QString failure = BindCalcKey(c.folder);
        // The expected name goes through cleanPath, so doubled separators do not affect the
        // comparison.
        const QString file = QDir::cleanPath(c.folder + "/libnumtext.so");
        EXPECT_TRUE(failure.contains(c.reason)) << qPrintable(failure);
        EXPECT_TRUE(failure.contains(file)) << qPrintable(failure);
        // Nothing stays bound: no account key passes.
        EXPECT_EQ(BoundCalcKey(), nullptr) << qPrintable(c.folder);
        EXPECT_FALSE(CheckAccountKey("40702810200000000001", "044525225")) << qPrintable(c.folder);
    }
}

} // namespace
