/*
 * Drives TTamvelDlg, the settings window of the signing and encryption program, as a real shown
 * dialog against a Tamvel.ini in a temporary folder. Each test writes the ini first and builds the
 * dialog with kInstalled as the paths the crypto software reports. It then reads and types into
 * fields found by object name and clicks buttons with QTest. ScriptedDialogs records any message
 * box the dialog raises, so the tests can check a failed save's box instead of being blocked by
 * it. The three cases cover filling and saving, cancelling, and an unwritable file.
 */
#include "app/TTamvelDlg.h"
#include "common/IniFile.h"

#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Looks a child up by object name and throws std::runtime_error naming the widget when it is
// absent, so a renamed control fails the test with that name rather than on a null pointer.
template <typename T> T* Find(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    if (!child)
        throw std::runtime_error(std::string("no widget ") + name);
    return child;
}

// Text of a named QLineEdit; a missing or differently typed widget throws through Find.
QString Text(const QWidget& dialog, const char* name)
{
    return Find<QLineEdit>(dialog, name)->text();
}

// The key device and key folders as the installed crypto software gives them; a file with no
// [Path] section must show exactly these.
const CryptoKeyPaths kInstalled{QStringLiteral("A:\\"), QStringLiteral("C:\\Program Files\\SCSign\\open"),
                                QStringLiteral("C:\\Program Files\\SCSign\\crypt"), QStringLiteral("A:\\secret")};
} // namespace

// The ini has [ID] and [Prop] but no [Path], so the four path fields must come from kInstalled
// while both identifiers come from the file.
TEST(TTamvelDlgTest, AFreshFileIsFilledFromTheCryptoSoftwareAndSaved)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    work.Write("Tamvel.ini", "[ID]\nKeyIDSign=????????????\nKeyIDCrypt=0123456789\n[Prop]\nSplitSignAndCrypt=0\n");
    TTamvelDlg dialog(work.File("Tamvel.ini"), kInstalled);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки программы подписи и шифрования"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(Text(dialog, "Drive"), kInstalled.KeyDev);
    EXPECT_EQ(Text(dialog, "PathSignPub"), kInstalled.OpenKeyPath);
    EXPECT_EQ(Text(dialog, "PathCryptPub"), kInstalled.OpenCryptKeyPath);
    EXPECT_EQ(Text(dialog, "PathSecr"), kInstalled.KeyPath);
    EXPECT_EQ(Text(dialog, "KeyIDSign"), QStringLiteral("????????????"));
    EXPECT_EQ(Text(dialog, "KeyIDCrypt"), QStringLiteral("0123456789"));
    EXPECT_EQ(Text(dialog, "KeyTo"), QStringLiteral("????"));
    // The file says SplitSignAndCrypt=0 and the box still starts checked; after the click below
    // unchecks it, the value written back is also 0.
    EXPECT_TRUE(Find<QCheckBox>(dialog, "Split")->isChecked());
    // Every field is labelled as the officer knows it, the identifiers with where to find them.
    QStringList labels;
    // Collects every label's text so each expected caption is matched wherever it sits in the
    // layout.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    for (const char* label :
         {"Путь до ключевого носителя", "Путь до открытых ключей подписи:", "Путь до открытых ключей шифрования:",
          "Путь до секретного ключа:", "Идентификатор ключа подписи:", "Идентификатор ключа шифрования:",
          "Идентификатор ключа получателя:", "(в программе asrkeyw, если загрузить ключи, 12 знаков)",
          "(на дискете шифрования написано, нижняя цифровая строка, но без пробела, 10 знаков)"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;
    EXPECT_EQ(Find<QPushButton>(dialog, "OKBtn")->text(), QStringLiteral("OK"));
    EXPECT_EQ(Find<QPushButton>(dialog, "CancelBtn")->text(), QStringLiteral("Отмена"));
    // Taken after the filled form is checked and before any edit, so the shot shows the dialog as
    // first opened.
    SaveShot(&dialog, QStringLiteral("TTamvelDlg"));

    Find<QLineEdit>(dialog, "KeyIDSign")->setText(QStringLiteral("123456789012"));
    Find<QLineEdit>(dialog, "KeyTo")->setText(QStringLiteral("7777"));
    QTest::mouseClick(Find<QCheckBox>(dialog, "Split"), Qt::LeftButton);
    // Pressing OK runs the save; the empty box list afterwards shows it finished without raising
    // any message.
    QTest::mouseClick(Find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.Boxes().empty());

    // Reads the file back to confirm each value landed in its section: the paths under Path, the
    // identifiers under ID, the split option under Prop.
    const IniFile ini(work.File("Tamvel.ini"));
    EXPECT_EQ(ini.ReadString("Path", "Drive"), kInstalled.KeyDev);
    EXPECT_EQ(ini.ReadString("Path", "PathSignPub"), kInstalled.OpenKeyPath);
    EXPECT_EQ(ini.ReadString("Path", "PathCryptPub"), kInstalled.OpenCryptKeyPath);
    EXPECT_EQ(ini.ReadString("Path", "PathSecr"), kInstalled.KeyPath);
    EXPECT_EQ(ini.ReadString("ID", "KeyIDSign"), QStringLiteral("123456789012"));
    EXPECT_EQ(ini.ReadString("ID", "KeyIDCrypt"), QStringLiteral("0123456789"));
    EXPECT_EQ(ini.ReadString("ID", "KeyTo"), QStringLiteral("7777"));
    EXPECT_EQ(ini.ReadString("Prop", "SplitSignAndCrypt"), QStringLiteral("0"));
}

// The file is compared whole after Cancel, so any rewrite, even one keeping the same values, fails
// this test.
TEST(TTamvelDlgTest, CancelWritesNothing)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    const QString before = "[Path]\nDrive=B:\\\n[ID]\nKeyIDSign=123456789012\n";
    work.Write("Tamvel.ini", before);
    TTamvelDlg dialog(work.File("Tamvel.ini"), kInstalled);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A Drive value already in the file wins over kInstalled.KeyDev.
    EXPECT_EQ(Text(dialog, "Drive"), QStringLiteral("B:\\"));
    Find<QLineEdit>(dialog, "Drive")->setText(QStringLiteral("C:\\"));

    QTest::mouseClick(Find<QPushButton>(dialog, "CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(work.Read("Tamvel.ini"), before);
}

// A folder created under the ini's name leaves the path unwritable, so pressing OK must fail the
// save.
TEST(TTamvelDlgTest, AFileThatCannotBeWrittenIsReportedAndNothingTypedIsLost)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(QDir(work.Path()).mkdir("Tamvel.ini"));
    TTamvelDlg dialog(work.File("Tamvel.ini"), kInstalled);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Find<QLineEdit>(dialog, "KeyIDSign")->setText(QStringLiteral("123456789012"));

    // The error box must mention the file name; its icon is checked after the click.
    dialogs.ExpectMessage(QStringLiteral("Tamvel.ini"));
    QTest::mouseClick(Find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
    ASSERT_EQ(dialogs.Boxes().size(), 1U);
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
    // After the failed save the dialog stays open with the typed identifier intact, so the user
    // can retry without retyping.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Text(dialog, "KeyIDSign"), QStringLiteral("123456789012"));
}
