// The signing program's settings file and the crypto software's key folders it starts from.

#include "exchange/SignSettings.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Replaces anything already at path. An ASSERT_TRUE inside a void helper only returns from the
// helper, so a failed open leaves the calling test running against whatever file is there.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Installed key folders as ReadCryptoKeyPaths would return them. None of the four values occurs in
// the test files, so a loaded path equal to one of them can only have come from this argument.
const CryptoKeyPaths kInstalled{QStringLiteral("A:\\"), QStringLiteral("C:\\SCSign\\open"),
                                QStringLiteral("C:\\SCSign\\crypt"), QStringLiteral("A:\\secret")};
} // namespace

// A file whose sign identifier is a real value is taken as already set up: every field comes back
// exactly as written, spaces inside paths included, and the installed folders in kInstalled are
// not used.
TEST(SignSettingsTest, ASetUpFileIsReadAsItStands)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamvel.ini"));
    Write(path, "[Path]\nDrive=B:\\\nPathSignPub=D:\\pub sign\nPathCryptPub=D:\\pub crypt\nPathSecr=B:\\sec\n"
                "[ID]\nKeyIDSign=123456789012\nKeyIDCrypt=0123456789\nKeyTo=9999\n[Prop]\nSplitSignAndCrypt=0\n");
    SignSettings expected;
    expected.Drive = QStringLiteral("B:\\");
    expected.PathSignPub = QStringLiteral("D:\\pub sign");
    expected.PathCryptPub = QStringLiteral("D:\\pub crypt");
    expected.PathSecr = QStringLiteral("B:\\sec");
    expected.KeyIDSign = QStringLiteral("123456789012");
    expected.KeyIDCrypt = QStringLiteral("0123456789");
    expected.KeyTo = QStringLiteral("9999");
    expected.Split = false;
    EXPECT_EQ(LoadSignSettings(path, kInstalled), expected);

    // The switch is on when the file does not say; a missing file is all empty.
    Write(path, "[ID]\nKeyIDSign=123456789012\n");
    // The file gives only KeyIDSign, and Split still comes out true, so true is the default when
    // SplitSignAndCrypt is missing.
    EXPECT_TRUE(LoadSignSettings(path, kInstalled).Split);
    SignSettings empty;
    // none.ini is never created. Loading a missing file gives a result equal to a
    // default-constructed SignSettings rather than an error.
    EXPECT_EQ(LoadSignSettings(dir.filePath(QStringLiteral("none.ini")), kInstalled), empty);
}

TEST(SignSettingsTest, AFreshFileStartsFromTheCryptoSoftwaresFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamvel.ini"));
    Write(path, "[Path]\nDrive=X:\nPathSecr=X:\\old\n[ID]\nKeyIDSign=????????????\nKeyIDCrypt=0123456789\n"
                "KeyTo=1234\n[Prop]\nSplitSignAndCrypt=0\n");
    SignSettings expected;
    expected.Drive = kInstalled.KeyDev;
    expected.PathSignPub = kInstalled.OpenKeyPath;
    expected.PathCryptPub = kInstalled.OpenCryptKeyPath;
    expected.PathSecr = kInstalled.KeyPath;
    expected.KeyIDSign = QStringLiteral("????????????");
    expected.KeyIDCrypt = QStringLiteral("0123456789");
    expected.KeyTo = QStringLiteral("????");
    expected.Split = true;
    EXPECT_EQ(LoadSignSettings(path, kInstalled), expected);

    // Values the crypto software did not record give empty paths.
    expected.Drive = expected.PathSignPub = expected.PathCryptPub = expected.PathSecr = QString();
    // With a default CryptoKeyPaths the same file gives four empty paths rather than its own X:
    // values, so the file's paths are never a fallback for a fresh file.
    EXPECT_EQ(LoadSignSettings(path, CryptoKeyPaths{}), expected);
}

TEST(SignSettingsTest, SaveWritesTheEightKeysAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamvel.ini"));
    // Seeded with a leading comment, a foreign Log section, a foreign key Own inside ID, and a
    // placeholder KeyIDSign that the save must overwrite.
    Write(path, "; the signing program's own settings\n[Log]\nLevel=3\n[ID]\nKeyIDSign=????????????\nOwn=1\n");
    SignSettings s;
    s.Drive = QStringLiteral("B:\\");
    s.PathSignPub = QStringLiteral("D:\\pub sign");
    s.PathCryptPub = QStringLiteral("D:\\pub crypt");
    s.PathSecr = QStringLiteral("B:\\sec");
    s.KeyIDSign = QStringLiteral("123456789012");
    s.KeyIDCrypt = QStringLiteral("0123456789");
    s.KeyTo = QStringLiteral("????");
    s.Split = false;
    SaveSignSettings(path, s);

    // The round trip gives back s unchanged. The saved KeyIDSign is no longer the placeholder, so
    // the installed folders no longer replace the saved paths.
    EXPECT_EQ(LoadSignSettings(path, kInstalled), s);
    const IniFile ini(path);
    EXPECT_EQ(ini.Keys(QStringLiteral("Path")), QStringList({"Drive", "PathSignPub", "PathCryptPub", "PathSecr"}));
    // KeyIDSign keeps its place ahead of Own, and the two new ID keys are appended after the
    // existing ones.
    EXPECT_EQ(ini.Keys(QStringLiteral("ID")), QStringList({"KeyIDSign", "Own", "KeyIDCrypt", "KeyTo"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Prop"), QStringLiteral("SplitSignAndCrypt")), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Log"), QStringLiteral("Level")), QStringLiteral("3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("; the signing program's own settings\n"));

    // A file that cannot be written is an error naming it.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    // A directory with the ini file's name makes opening it for writing fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    try {
        SaveSignSettings(folder, s);
        // Reached only when SaveSignSettings returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const IniError& error) {
        EXPECT_TRUE(error.Message().contains(folder));
    }
}

// ReadCryptoKeyPaths takes its four folders from the per-user native settings group SCSign. Names
// not set there come back as empty strings, and the extra name Other does not show up in any of
// the four fields.
TEST(SignSettingsTest, TheKeyFoldersComeFromTheUsersSettingsGroup)
{
    QSettings group(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("SCSign"));
    // Cleared first so that values left by an earlier run cannot reach the reader. sync makes the
    // writes visible to any other QSettings object opened on the same group.
    group.clear();
    group.setValue(QStringLiteral("KeyDev"), QStringLiteral("A:\\"));
    // A Cyrillic path checks that non-ASCII text survives the settings store.
    group.setValue(QStringLiteral("OpenCryptKeyPath"), QStringLiteral("C:\\Крипто\\open"));
    group.setValue(QStringLiteral("Other"), QStringLiteral("ignored"));
    group.sync();

    const CryptoKeyPaths paths = ReadCryptoKeyPaths();
    // The group is cleared as soon as it has been read, before the checks, so the user's settings
    // are emptied again even when a check fails.
    group.clear();
    group.sync();
    EXPECT_EQ(paths.KeyDev, QStringLiteral("A:\\"));
    EXPECT_EQ(paths.OpenKeyPath, QString());
    EXPECT_EQ(paths.OpenCryptKeyPath, QStringLiteral("C:\\Крипто\\open"));
    EXPECT_EQ(paths.KeyPath, QString());
}
