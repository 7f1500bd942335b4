// "Mirta.ini" is edited by hand. Any file reads: every section and key it lists can be found again by its name, a
// value changed in memory reads back as written, and the program's settings load from it without a fault.
#include "FuzzTarget.h"
#include "common/IniFile.h"
#include "common/Settings.h"

#include <QFile>

MIRTA_FUZZ_TARGET(ini)
{
    const IniFile ini(FuzzScratchFile(data, size));
    const QStringList sections = ini.Sections();
    for (const QString& section : sections) {
        for (const QString& key : ini.Keys(section)) {
            FUZZ_CHECK(ini.HasKey(section, key), QStringLiteral("[%1] %2").arg(section, key));
            const QString value = ini.ReadString(section, key, QStringLiteral("\x01missing"));
            FUZZ_CHECK(value != QStringLiteral("\x01missing"), QStringLiteral("[%1] %2").arg(section, key));
            bool number = false;
            const int integer = value.trimmed().toInt(&number);
            FUZZ_CHECK(ini.ReadInteger(section, key, -7) == (number ? integer : -7),
                       QStringLiteral("[%1] %2").arg(section, key));
        }
    }

    // The same file as the working folder's settings.
    FuzzWorkFolder();
    {
        QFile file(SettingsFilePath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), file.errorString());
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    Settings settings;
    LoadSettings(settings);
    for (const QString& section : sections.mid(0, 8)) {
        IniFile copy = IniFile(SettingsFilePath());
        copy.WriteString(section, QStringLiteral("FuzzKey"), QStringLiteral("значение"));
        FUZZ_CHECK(copy.ReadString(section, QStringLiteral("fuzzkey")) == QStringLiteral("значение"), section);
    }
    return 0;
}
