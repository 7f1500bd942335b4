/*
 * Reads and writes the settings file through one list of keys that either a Reader or a Writer
 * visits. It also mirrors part of the settings into a global guarded by a mutex for other parts.
 * LoadSettings resets to the defaults, reads each key with the current member as its default, and
 * then calls ApplySettings; SaveSettings writes over the file's existing contents and then
 * applies. Other parts reach g_Shared only through Shared, which returns a copy under the lock,
 * and UpdateShared, which runs a change under it.
 */
#include "common/Settings.h"

#include "common/IniFile.h"
#include "common/Paths.h"

#include <mutex>

namespace {
const QString kProp = QStringLiteral("Prop");
const QString kCheck = QStringLiteral("Check");
const QString kOtbor = QStringLiteral("Otbor");

std::mutex g_SharedMutex;
SharedValues g_Shared;

// One description of every key, in the order SaveSettings writes them, serves both directions.
template <typename Ini, typename S> void VisitKeys(Ini& ini, S& s)
{
    ini.Text(kProp, "BIC", s.BIC);
    ini.Text(kProp, "RegNum", s.RegNum);
    ini.Text(kProp, "OKATO", s.OKATO);
    ini.Text(kProp, "OKSM", s.OKSM);
    ini.Text(kProp, "INN", s.INN);
    ini.Text(kProp, "Filial", s.Filial);
    ini.Text(kProp, "FileName", s.FileName);
    ini.Text(kProp, "FileNameCopy", s.FileNameCopy);
    ini.Text(kProp, "Sprav", s.Sprav);
    ini.Text(kProp, "NameKO", s.NameKO);
    ini.Text(kProp, "KSKO", s.KSKO);
    ini.Number(kProp, "NUMB_P", s.NUMB_P);
    ini.Number(kProp, "NUMB_POtkaz", s.NUMB_POtkaz);
    ini.Text(kProp, "FIOBoss", s.FIOBoss);
    ini.Text(kProp, "DolBoss", s.DolBoss);
    ini.Text(kProp, "DepBoss", s.DepBoss);
    ini.Text(kProp, "FIOWorker", s.FIOWorker);
    ini.Text(kProp, "DolWorker", s.DolWorker);
    ini.Text(kProp, "DepWorker", s.DepWorker);
    ini.Text(kProp, "TelWorker", s.TelWorker);
    ini.Text(kProp, "VO_DATE_S", s.VO_DATE_S);
    ini.Switch(kProp, "DontDel", s.DontDel);
    ini.Switch(kProp, "OffAutoSearch", s.OffAutoSearch);
    ini.Switch(kProp, "OffImportControl", s.OffImportControl);
    ini.Switch(kProp, "SignFile", s.SignFile);
    ini.Switch(kProp, "DelImportFile", s.DelImportFile);
    ini.Switch(kProp, "NotNullNUMB_P", s.NotNullNUMB_P);
    ini.Switch(kProp, "NotUpdateOrg", s.NotUpdateOrg);
    ini.Switch(kProp, "BRANCH", s.BRANCH);
    ini.Text(kProp, "BIK_SS", s.BIK_SS);
    ini.Text(kProp, "NUMBF_SS", s.NUMBF_SS);
    ini.Text(kProp, "KTU_SS", s.KTU_SS);
    ini.Switch(kProp, "AllowEditBank", s.AllowEditBank);
    ini.Switch(kProp, "FilialInFile", s.FilialInFile);
    // The keys of "Check" come from ControlGroups by index, so ControlGroups() must have at least
    // as many entries as flags.
    for (size_t i = 0; i < s.Control.flags.size(); ++i)
        ini.Switch(kCheck, ControlGroups()[i].key, s.Control.flags[i]);
    ini.Switch(kProp, "DisableWarning", s.Control.DisableWarning);
    ini.Text(kOtbor, "TerrorFile", s.TerrorFile);
}

struct Reader
{
    const IniFile& ini;
    void Text(const QString& section, const QString& key, QString& value)
    {
        // The member's current value is the default, so a key missing from the file keeps the
        // Settings default.
        value = ini.ReadString(section, key, value);
    }
    void Number(const QString& section, const QString& key, int& value)
    {
        value = ini.ReadInteger(section, key, value);
    }
    void Switch(const QString& section, const QString& key, bool& value) { value = ini.ReadBool(section, key, value); }
};

struct Writer
{
    IniFile& ini;
    void Text(const QString& section, const QString& key, const QString& value)
    {
        ini.WriteString(section, key, value);
    }
    void Number(const QString& section, const QString& key, int value) { ini.WriteInteger(section, key, value); }
    void Switch(const QString& section, const QString& key, bool value) { ini.WriteBool(section, key, value); }
};
} // namespace

QString SettingsFilePath()
{
    return WorkingFile(QStringLiteral("Mirta.ini"));
}

void LoadSettings(Settings& settings)
{
    const IniFile ini(SettingsFilePath());
    // Reset first, so a key absent from the file gives its default rather than whatever the
    // caller's object held.
    settings = Settings{};
    Reader reader{ini};
    VisitKeys(reader, settings);
    ApplySettings(settings);
}

void SaveSettings(const Settings& settings)
{
    // The file is read first so that keys other parts own (counters of the export, the register's filter) stay.
    IniFile ini(SettingsFilePath());
    Writer writer{ini};
    VisitKeys(writer, settings);
    ini.Save();
    // Reached only when Save returns normally; if it throws, the shared values keep their old
    // contents.
    ApplySettings(settings);
}

void ApplySettings(const Settings& s)
{
    std::lock_guard lock(g_SharedMutex);
    g_Shared.BIC = s.BIC;
    g_Shared.RegNum = s.RegNum;
    g_Shared.NameKO = s.NameKO;
    g_Shared.KSKO = s.KSKO;
    g_Shared.Filial = s.Filial;
    g_Shared.OKSM = s.OKSM;
    g_Shared.INN = s.INN;
    // Only Sprav and TerrorFile are trimmed; the other values are copied as they are.
    g_Shared.Sprav = s.Sprav.trimmed();
    g_Shared.TerrorFile = s.TerrorFile.trimmed();
    g_Shared.DisableWarning = s.Control.DisableWarning;
    g_Shared.AllowEditBank = s.AllowEditBank;
    g_Shared.NotUpdateOrg = s.NotUpdateOrg;
    g_Shared.VO_DATE_S = s.VO_DATE_S;
    g_Shared.FIOBoss = s.FIOBoss;
    g_Shared.DolBoss = s.DolBoss;
    g_Shared.DepBoss = s.DepBoss;
    g_Shared.FIOWorker = s.FIOWorker;
    g_Shared.DolWorker = s.DolWorker;
    g_Shared.DepWorker = s.DepWorker;
    g_Shared.TelWorker = s.TelWorker;
}

SharedValues Shared()
{
    std::lock_guard lock(g_SharedMutex);
    return g_Shared;
}

void UpdateShared(const std::function<void(SharedValues&)>& change)
{
    // The change runs while the mutex is held. It must not call Shared or UpdateShared, because
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(g_SharedMutex);
    change(g_Shared);
}

void ApplyStartupBranchRule(const Settings& settings)
{
    // With BRANCH off, Filial keeps the value loaded from the file.
    if (settings.BRANCH)
        UpdateShared([&](SharedValues& shared) { shared.Filial = settings.NUMBF_SS; });
}
