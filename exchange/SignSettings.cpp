/*
 * Reads and writes the signing program's settings: the crypto software's per-user key locations,
 * and an INI file in the working folder. LoadSignSettings reads the INI file. While the file still
 * carries the placeholder signature key, the paths, recipient key and split flag come from the
 * installed locations instead, so ReadCryptoKeyPaths is called first and its result passed in.
 * SaveSignSettings writes every member back through IniFile and then saves the file.
 */
#include "exchange/SignSettings.h"

#include "common/IniFile.h"
#include "common/Paths.h"

#include <QSettings>

namespace {
const QString kPath = QStringLiteral("Path");
const QString kID = QStringLiteral("ID");
const QString kProp = QStringLiteral("Prop");
} // namespace

CryptoKeyPaths ReadCryptoKeyPaths()
{
    // Organization-only QSettings in the user scope; a key that was never recorded reads as an
    // invalid QVariant, which toString turns into an empty string.
    const QSettings group(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("SCSign"));
    const auto value = [&group](const char* key) { return group.value(QLatin1String(key)).toString(); };
    // The braces fill CryptoKeyPaths by position (KeyDev, OpenKeyPath, OpenCryptKeyPath, KeyPath),
    // so reordering the struct's members silently swaps these values.
    return {value("KeyDev"), value("OpenKeyPath"), value("OpenCryptKeyPath"), value("KeyPath")};
}

QString SignSettingsFilePath()
{
    return WorkingFile(QStringLiteral("Tamvel.ini"));
}

SignSettings LoadSignSettings(const QString& path, const CryptoKeyPaths& installed)
{
    const IniFile ini(path);
    SignSettings s;
    s.KeyIDSign = ini.ReadString(kID, QStringLiteral("KeyIDSign"));
    // Only a file whose signing key is no longer the placeholder is trusted for paths, recipient
    // and split; anything else counts as not yet set up.
    if (s.KeyIDSign != kKeyIDSignPlaceholder) {
        s.Drive = ini.ReadString(kPath, QStringLiteral("Drive"));
        s.PathSignPub = ini.ReadString(kPath, QStringLiteral("PathSignPub"));
        s.PathCryptPub = ini.ReadString(kPath, QStringLiteral("PathCryptPub"));
        s.PathSecr = ini.ReadString(kPath, QStringLiteral("PathSecr"));
        s.Split = ini.ReadBool(kProp, QStringLiteral("SplitSignAndCrypt"), true);
        s.KeyTo = ini.ReadString(kID, QStringLiteral("KeyTo"));
    } else {
        // A fresh file: start from where the crypto software was set up to look.
        s.Drive = installed.KeyDev;
        s.PathSignPub = installed.OpenKeyPath;
        s.PathCryptPub = installed.OpenCryptKeyPath;
        s.PathSecr = installed.KeyPath;
        s.KeyTo = QStringLiteral("????");
        s.Split = true;
    }
    // Read in both branches, so a fresh file still yields whatever encryption key identifier it
    // holds.
    s.KeyIDCrypt = ini.ReadString(kID, QStringLiteral("KeyIDCrypt"));
    return s;
}

void SaveSignSettings(const QString& path, const SignSettings& s)
{
    IniFile ini(path);
    ini.WriteString(kPath, QStringLiteral("Drive"), s.Drive);
    ini.WriteString(kPath, QStringLiteral("PathSignPub"), s.PathSignPub);
    ini.WriteString(kPath, QStringLiteral("PathCryptPub"), s.PathCryptPub);
    ini.WriteString(kPath, QStringLiteral("PathSecr"), s.PathSecr);
    ini.WriteString(kID, QStringLiteral("KeyIDSign"), s.KeyIDSign);
    ini.WriteString(kID, QStringLiteral("KeyIDCrypt"), s.KeyIDCrypt);
    ini.WriteString(kID, QStringLiteral("KeyTo"), s.KeyTo);
    ini.WriteBool(kProp, QStringLiteral("SplitSignAndCrypt"), s.Split);
    // Nothing reaches disk until this call; the writes above only change the in-memory copy.
    ini.Save();
}
