#pragma once

#include "common/ControlOptions.h"

#include <QString>
#include <functional>

// One installation's settings as "Mirta.ini" holds them (sections "Prop", "Check", "Otbor"). Members are named
// after their keys and start with the defaults a missing file gives. A settings object lives for one command:
// each command loads the file afresh.
struct Settings
{
    QString BIC = QStringLiteral("000000000");
    QString RegNum;
    QString OKATO;
    QString OKSM = QStringLiteral("64300");
    QString INN;
    QString Filial = QStringLiteral("0");
    QString FileName;
    QString FileNameCopy;
    QString Sprav;
    QString NameKO;
    QString KSKO;
    int NUMB_P = 1;
    int NUMB_POtkaz = 1;
    QString FIOBoss;
    QString DolBoss;
    QString DepBoss;
    QString FIOWorker;
    QString DolWorker;
    QString DepWorker;
    QString TelWorker;
    QString VO_DATE_S = QStringLiteral("6001,5003,5007,8001,9001");
    bool DontDel = false;
    bool OffAutoSearch = false;
    bool OffImportControl = false;
    bool SignFile = false;
    bool DelImportFile = true;
    bool NotNullNUMB_P = false;
    bool NotUpdateOrg = true;
    bool BRANCH = false;
    QString BIK_SS;
    QString NUMBF_SS;
    QString KTU_SS;
    bool AllowEditBank = false;
    bool FilialInFile = false;
    ControlOptions Control; // section "Check" and "Prop"/"DisableWarning"
    QString TerrorFile;     // section "Otbor"

    bool operator==(const Settings&) const = default;
};

// The settings file of the working folder.
QString SettingsFilePath();

// Reads every key from the settings file, each with its default, then refreshes the shared values.
void LoadSettings(Settings& settings);

// Writes every key in its fixed order, then refreshes the shared values. Throws IniError when the file cannot be
// written; the shared values stay as they were.
void SaveSettings(const Settings& settings);

// Copies the values other parts read without loading the settings.
void ApplySettings(const Settings& settings);

// Values of the last loaded settings, read by every part of the program.
struct SharedValues
{
    QString BIC;
    QString RegNum;
    QString NameKO;
    QString KSKO;
    QString Filial;
    QString OKSM;
    QString INN;
    QString Sprav;      // trimmed; the bank directory loader clears it when the file is missing
    QString TerrorFile; // trimmed; likewise for the terrorist list
    bool DisableWarning = false;
    bool AllowEditBank = false;
    bool NotUpdateOrg = true;
    QString VO_DATE_S;
    QString FIOBoss;
    QString DolBoss;
    QString DepBoss;
    QString FIOWorker;
    QString DolWorker;
    QString DepWorker;
    QString TelWorker;
};

// A copy of the shared values; safe from any thread.
SharedValues Shared();
// Changes one or more shared values in place (the start-up branch rule, the loaders clearing a missing path).
void UpdateShared(const std::function<void(SharedValues&)>& change);

// At start, a branch that does not send its files itself shows the reporting branch's number as its own.
void ApplyStartupBranchRule(const Settings& settings);
