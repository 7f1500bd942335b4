// Every save of "Mirta.ini" on a full disk: the old file stays byte for byte and the saver says it failed.

#include "FileSizeLimit.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the whole file; a missing or unreadable file gives an empty array, which cannot equal the
// non-empty original in the checks below.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a saver reported: empty when it said it succeeded.
using Saver = std::function<QString(const TempWorkDir&)>;

// Runs a save and turns an IniError into its message; a normal return gives an empty string,
// meaning the saver reported success.
QString Caught(const std::function<void()>& save)
{
    try {
        save();
    } catch (const IniError& error) {
        return error.Message();
    }
    return {};
}

// A tool run counts as failed only when its exit code is nonzero, and it is reported with its
// error output so the caller can look for the file name in it.
QString ToolFailure(const ToolRun& run)
{
    return run.code == 0 ? QString() : QStringLiteral("exit %1: %2").arg(run.code).arg(run.err);
}

TEST(SettingsOnAFullDisk, EverySaverKeepsTheOldFileAndReportsTheFailure)
{
    ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
    // The shared values are kept here and restored at the end, so that whatever the savers leave
    // in them does not reach later tests.
    const SharedValues shared = Shared();
    struct Case
    {
        const char* what;
        Saver save;
    };
    const std::vector<Case> cases = {
        {"IniFile::Save",
         [](const TempWorkDir& work) {
             IniFile ini(work.File("Mirta.ini"));
             ini.WriteInteger("Prop", "NUMB_P", 77);
             return Caught([&] { ini.Save(); });
         }},
        {"the settings dialogs", [](const TempWorkDir&) { return Caught([] { SaveSettings(Settings{}); }); }},
        {"the version mark at start", [](const TempWorkDir&) { return Caught([] { WriteVersionMark(); }); }},
        {"mirta-tool archive new-year",
         [](const TempWorkDir& work) {
             return ToolFailure(Tool({"archive", "new-year", work.File("2026.dbt"), "--workdir", work.Path()}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir work;
        {
            // Three message rows give the database file a size to base the limit on; the store is
            // closed at the end of this block, before the size is read.
            auto store = KeyedStore::Open(work.File("mirta.db"));
            TableCursor messages(*store, kMessageTable);
            for (int i = 0; i < 3; ++i) {
                messages.Append();
                messages.Field("NUMB_P").SetAsInteger(i + 1);
                messages.Post();
            }
        }
        // Larger than anything else the savers write, so that the lowered limit stops the settings alone.
        const qint64 room = QFileInfo(work.File("mirta.db")).size() + 256 * 1024;
        // The settings file is grown at least 64 KiB past the limit, so a complete new copy cannot
        // be written, while the original already on disk stays as it is.
        QByteArray original = "[Prop]\nNUMB_P=58\nFileName=./out/\n[Notes]\n";
        while (original.size() < room + 64 * 1024)
            original += "; строка, которую офицер написал от руки, сохраняется как есть\n";
        QFile file(work.File("Mirta.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
        file.close();

        QString failure;
        {
            // The file-size limit holds only inside this block; Lowered is asserted so that no
            // case runs without the limit.
            FileSizeLimit limit(room);
            ASSERT_TRUE(limit.Lowered());
            failure = c.save(work);
        }
        // Each saver must report the failure, name the file, keep the old bytes and leave no
        // temporary file beside it.
        EXPECT_FALSE(failure.isEmpty()) << "reported success";
        EXPECT_TRUE(failure.contains("Mirta.ini")) << failure.toStdString();
        EXPECT_TRUE(Bytes(work.File("Mirta.ini")) == original)
            << "Mirta.ini is " << QFileInfo(work.File("Mirta.ini")).size() << " bytes";
        // Hidden files are listed too, so a leftover copy whose name starts with the file's name
        // would show up here.
        const QStringList left = QDir(work.Path()).entryList({"Mirta.ini*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{"Mirta.ini"});
    }
    UpdateShared([&](SharedValues& s) { s = shared; });
}

TEST(SettingsOnAFullDisk, ASaveKeepsThePermissionsAndRemovesWhatAKilledSaveLeft)
{
    TempWorkDir work;
    work.Write("Mirta.ini", "[Prop]\nNUMB_P=5\n");
    const QString path = work.File("Mirta.ini");
    // Owner read and write plus group read is not a usual default mode, so the check after saving
    // can tell whether the new file kept it.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // A killed save's temporary file, and files of the same look that are not ours.
    work.Write("Mirta.ini.~mirta.a1B2c3", "[Prop]\nNUMB_P=");
    work.Write("Mirta.ini.~mirta.toolongname", "officer's");
    work.Write("Mirta.ini.bak", "officer's");
    IniFile ini(path);
    ini.WriteInteger("Prop", "NUMB_P", 6);
    ini.Save();
    // A fresh IniFile rereads the disk, so the value comes from the saved file and not from the
    // saving object's memory.
    EXPECT_EQ(IniFile(path).ReadInteger("Prop", "NUMB_P", 0), 6);
    const QFileDevice::Permissions ownerGroupOther = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Only the owner, group and other bits are compared, leaving out the user flags Qt also
    // reports.
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QStringList left = QDir(work.Path()).entryList({"Mirta.ini*"}, QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Mirta.ini", "Mirta.ini.bak", "Mirta.ini.~mirta.toolongname"}));
}

} // namespace
