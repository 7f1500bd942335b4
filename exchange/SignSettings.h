#pragma once

#include <QString>

// Where the installed crypto software keeps its keys, as its set-up recorded them for the user ("KeyDev",
// "OpenKeyPath", "OpenCryptKeyPath", "KeyPath"); a value it did not record is empty. Read only.
struct CryptoKeyPaths
{
    QString KeyDev;
    QString OpenKeyPath;
    QString OpenCryptKeyPath;
    QString KeyPath;
};

// The per-user settings group "SCSign".
CryptoKeyPaths ReadCryptoKeyPaths();

// The signing program's settings file ".\Tamvel.ini": members are named after their keys.
struct SignSettings
{
    QString Drive;        // "Path"
    QString PathSignPub;  // "Path"
    QString PathCryptPub; // "Path"
    QString PathSecr;     // "Path"
    QString KeyIDSign;    // "ID"
    QString KeyIDCrypt;   // "ID"
    QString KeyTo;        // "ID"
    bool Split = true;    // "Prop"/"SplitSignAndCrypt"

    bool operator==(const SignSettings&) const = default;
};

// The settings file of the working folder.
QString SignSettingsFilePath();

// A fresh settings file carries this signature key identifier.
inline const QString kKeyIDSignPlaceholder = QStringLiteral("????????????");

// The file's values; while the signature key identifier is still the placeholder, the paths come from the crypto
// software's own settings and the recipient's key is "????".
SignSettings LoadSignSettings(const QString& path, const CryptoKeyPaths& installed);

// Writes all eight keys, keeping whatever else the file holds. Throws IniError when the file cannot be written.
void SaveSignSettings(const QString& path, const SignSettings& settings);
