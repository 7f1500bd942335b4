#pragma once

#include "exchange/ExchangeSigning.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class KeyedStore;
class TableCursor;
struct Settings;

// The export's settings ("Prop" of "Mirta.ini").
struct ExportSettings
{
    QString dirOut;  // "FileName": the export folder
    QString copyDir; // "FileNameCopy": where an unencrypted copy goes; empty for none
    QString bik;     // "BIC"
    QString bikSS;   // "BIK_SS"
    bool filialInFile = false;
    bool signFile = false;
};

// The export's part of the settings.
ExportSettings ExportSettingsOf(const Settings& settings);

// What the officer chooses in the export parameters dialog.
struct ExportParameters
{
    QDate date;
    int number = 1; // the file's number of the day, two digits at most
};

// "%s/%.5s%1s%.2d.%.2d1": the export folder without its trailing separator, characters 5 to 9 of the BIK, the file
// code, the day of the month, ".", the file number and "1".
QString ExportFileName(const QString& dirOut, const QString& bik, const QString& code, const QDate& date, int number);
// The same name without the folder.
QString ExchangeFileName(const QString& bik, const QString& code, const QDate& date, int number);

// The export of messages into one exchange file, without any window: the dialogs service asks and tells, hooks
// give the parameters dialog and the signing. All or nothing: the file is written under a temporary name of ours
// in the export folder and synced to disk; the messages' numbers and marks commit together with a pending record
// of what is left (the counters, the rename, the old signing archive); the counters go into "Mirta.ini", the file
// takes its name and the record is dropped. A kill at any instant is finished by ExportRecovery, which every run
// calls first. A failure leaves the database, the counters and the export folder as they were (each step undone in
// reverse) and is thrown (DbfError, StoreError, IniError) with the writer's or the store's message.
class ExportRun
{
public:
    enum class Outcome {
        Done,            // the file is written and the messages marked (some may have been skipped: see records)
        NothingSelected, // no message to export
        NoSettings,      // no export folder or no BIK in the settings
        Declined,        // the officer said no to a question or cancelled the parameters
        MixedFormats,    // operations and refusals together
        Refused,         // unattended: a question would have had to be asked (its text in `question`)
        FileExists,      // a file of the name is already in the export folder
        NoTemplate,      // the template is missing or not of its size
    };

    struct Result
    {
        Outcome outcome = Outcome::Declined;
        QString file;       // the written file's full path
        qint64 records = 0; // records the written file holds
        qint64 selected = 0;
        QString question;           // the question an unattended run stopped at
        bool signingFailed = false; // the signing ran and did not make the signed archive
    };

    // Steps of the commit, for tests: a throw from `onCommitStep` fails the export at that step.
    enum class CommitStep {
        FileWritten,    // the file complete and on disk under its temporary name; the marks commit next
        MarksCommitted, // the marks and the pending record committed
        SettingsSaved,  // the counters in "Mirta.ini"
        FileRenamed,    // the file under its name; the old archive and the pending record go next
    };

    // `messages`: a cursor on the register's message table (the archive's in archive mode); the export moves it
    // and writes the numbers and marks through it.
    explicit ExportRun(TableCursor& messages);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // An archive file is open: numbers are not given and the counters stay.
    bool archiveMode = false;
    // Nobody to ask: the run does not ask whether to start, and stops as Refused where it would ask a question.
    bool unattended = false;
    // The parameters dialog, with the proposed date and number; nullopt when cancelled. Unset: the proposal.
    std::function<std::optional<ExportParameters>(const ExportParameters& proposed)> askParameters;
    // The signing of the written file, when "SignFile" is on; unset: no signing (and no question about the archive).
    std::function<bool(const SigningJob& job)> sign;
    // ".\Tamvel.ini" "SplitSignAndCrypt"; unset: on.
    std::function<bool()> readSplitSignAndCrypt;
    // Raises the register before the archive is signed.
    std::function<void()> bringToFront;
    std::function<void(CommitStep)> onCommitStep;

    // The selected messages (their IDs) in list order.
    Result Run(const QList<qint64>& selected, const ExportSettings& settings);

    // The number the first unnumbered message of the selection would clash on: candidates start at `next` and
    // grow by one per unnumbered message; a message of the same series already carrying one is a clash.
    std::optional<int> FindNumberClash(const QList<qint64>& selected, int next, bool refusal);
    // Asks whether to go on when FindNumberClash finds one; true to go on.
    bool CheckNumberClash(const QList<qint64>& selected, int next, bool refusal);

private:
    struct Plan;
    void WriteAndCommit(const QList<qint64>& selected, const Plan& plan, Result& result);

    KeyedStore& m_Store;
    TableCursor& m_Messages;
};
