/*
 * Finds and opens the program's database. The folder named in the settings file is written as an
 * alias into the user's native settings under Titan/Btrieve, then read back and turned into the
 * path of mirta.db. OpenDatabase runs these steps in that order, and WriteVersionMark stamps the
 * settings file.
 */
#include "app/StartUp.h"

#include "common/IniFile.h"
#include "common/Settings.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"

#include <QDir>
#include <QSettings>

namespace {
std::unique_ptr<QSettings> AliasSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Titan"),
                                       QStringLiteral("Btrieve"));
}
} // namespace

QString DatabaseFolderSetting(const IniFile& ini)
{
    const QString value = ini.ReadString(QStringLiteral("Bases"), QStringLiteral("Mirta"));
    // An empty or blank setting falls back to the current folder, ".\\".
    return value.trimmed().isEmpty() ? QStringLiteral(".\\") : value;
}

void RegisterAlias(const QString& alias, const QString& folder)
{
    auto settings = AliasSettings();
    settings->beginGroup(QStringLiteral("Aliases/") + alias);
    settings->setValue(QStringLiteral("PhysicalName"), folder);
    settings->setValue(QStringLiteral("Description"), alias);
    settings->endGroup();
    settings->sync();
    // The sync comes first, so the status reflects the write; a failure is thrown as a StoreError
    // naming the settings file.
    if (settings->status() != QSettings::NoError)
        throw StoreError(QStringLiteral("Не удалось записать псевдоним базы данных \"%1\" в файл %2.")
                             .arg(alias, settings->fileName()));
}

QString AliasFolder(const QString& alias)
{
    // Empty when the alias was never written.
    return AliasSettings()->value(QStringLiteral("Aliases/") + alias + QStringLiteral("/PhysicalName")).toString();
}

QString DatabaseFile(const QString& folder)
{
    QString relative = folder;
    // Both prefixes are accepted, so ".\\data" and "./data" both resolve to data under the current
    // folder; absoluteFilePath leaves an absolute folder as it is.
    if (relative.startsWith(QLatin1String(".\\")) || relative.startsWith(QLatin1String("./")))
        relative = relative.mid(2);
    return QDir(QDir::current().absoluteFilePath(relative)).filePath(QStringLiteral("mirta.db"));
}

std::unique_ptr<KeyedStore> OpenDatabase()
{
    const QString alias = QString::fromLatin1(kDatabaseAlias);
    RegisterAlias(alias, DatabaseFolderSetting(IniFile(SettingsFilePath())));
    // The folder is read back from the alias rather than taken from the settings file directly, so
    // the file opened lies in the folder the alias holds.
    return KeyedStore::Open(DatabaseFile(AliasFolder(alias)));
}

void WriteVersionMark()
{
    IniFile ini(SettingsFilePath());
    // Stores "300" under Other/Ver, and Save then writes the file.
    ini.WriteString(QStringLiteral("Other"), QStringLiteral("Ver"), QStringLiteral("300"));
    ini.Save();
}
