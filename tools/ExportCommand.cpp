/*
 * Runs the message export from the command line. It parses the options, enters the working folder
 * and opens the database, finishes an interrupted year-end transfer if one is pending, and then
 * hands the selected message IDs to ExportRun in unattended mode. StderrDialogs stays installed
 * for the whole call: it prints every box and answers only the listed signing captions with Yes.
 * The --date and --number values override ExportRun's proposal through askParameters. ExitCode
 * maps the result to 0, 1 or 2, and a successful export prints one JSON line naming the written
 * file.
 */
#include "tools/ExportCommand.h"

#include "app/ArchiveFiles.h"
#include "app/StartUp.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "exchange/ExportRun.h"
#include "exchange/dbf/DbfError.h"
#include "message/DirectoryLookups.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/WorkingFolder.h"

#include <QTextStream>

namespace {
const char* const kUsage = "Usage: mirta-tool export (--unsent | --ids ID,...) [--workdir DIR] [--date YYYY-MM-DD] "
                           "[--number N] [--sign]\n";

struct Options
{
    QString workdir;
    QDate date;
    int number = 0; // 0: the next number of the day
    bool unsent = false;
    // IDs from --ids in the given order; duplicates are kept, and a repeated --ids appends to the
    // list.
    QList<qint64> ids;
    bool sign = false;
};

bool ParseOptions(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool valued = argument == QLatin1String("--workdir") || argument == QLatin1String("--date")
                            || argument == QLatin1String("--number") || argument == QLatin1String("--ids");
        // Each valued option is checked for a following argument before ++i can read past the end.
        if (valued && i + 1 >= arguments.size())
            return false;
        if (argument == QLatin1String("--workdir")) {
            options.workdir = arguments[++i];
        } else if (argument == QLatin1String("--date")) {
            options.date = QDate::fromString(arguments[++i], Qt::ISODate);
            if (!options.date.isValid())
                return false;
        } else if (argument == QLatin1String("--number")) {
            bool ok = false;
            options.number = arguments[++i].toInt(&ok);
            // Only numbers 1 to 99 are accepted; 0 stays reserved for taking the day's next
            // number.
            if (!ok || options.number < 1 || options.number > 99)
                return false;
        } else if (argument == QLatin1String("--ids")) {
            // Spaces around each piece are trimmed, so "1, 2" is accepted; an empty piece, as in
            // "1,,2", fails to parse and rejects the whole command.
            for (const QString& id : arguments[++i].split(u',')) {
                bool ok = false;
                const qint64 value = id.trimmed().toLongLong(&ok);
                if (!ok || value <= 0)
                    return false;
                options.ids.append(value);
            }
        } else if (argument == QLatin1String("--unsent")) {
            options.unsent = true;
        } else if (argument == QLatin1String("--sign")) {
            options.sign = true;
        } else {
            return false;
        }
    }
    // Exactly one of --unsent and --ids must be given; both, or neither, is a usage error.
    return options.unsent != !options.ids.isEmpty();
}

// The boxes of the run on stderr; the run itself asks nothing, being unattended. The questions captioned as in
// `yes` are answered Yes: --sign has answered the signing's requests for the key media beforehand.
class StderrDialogs final : public Dialogs
{
public:
    StderrDialogs(QTextStream& err, QStringList yes)
        : m_Err(err), m_Yes(std::move(yes)), m_Previous(InstallDialogs(this))
    {
    }
    ~StderrDialogs() override { InstallDialogs(m_Previous); }
    StderrDialogs(const StderrDialogs&) = delete;
    StderrDialogs& operator=(const StderrDialogs&) = delete;

    Answer Message(const QString& caption, const QString& text, MsgIcon, unsigned buttons) override
    {
        m_Err << (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) << text << '\n';
        if (buttons == BtnOk)
            return Answer::Ok;
        // Yes is given only when the box offers Yes and its caption is listed; without --sign the
        // list is empty, so every question gets Cancel.
        return (buttons & BtnYes) && m_Yes.contains(caption) ? Answer::Yes : Answer::Cancel;
    }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QStringList OpenFiles(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    Answer ShowErrorList(TErrorsDlg&) override { return Answer::Cancel; }

private:
    QTextStream& m_Err;
    QStringList m_Yes;
    Dialogs* m_Previous;
};

// The messages not exported yet, in the register's first order.
QList<qint64> UnsentMessages(KeyedStore& store)
{
    TableCursor messages(store, QString::fromLatin1(kMessageTable), true);
    // The DATE_P;ID index orders messages by date and then ID, and the filter keeps status 0. The
    // bookmark collected is the same ID that GotoBookmark accepts below.
    messages.SetIndexFieldNames(QStringLiteral("DATE_P;ID"));
    messages.SetFilter(QStringLiteral("STATUS=0"));
    messages.SetFiltered(true);
    QList<qint64> ids;
    for (messages.First(); !messages.Eof(); messages.Next())
        ids.append(messages.Bookmark());
    return ids;
}

int ExitCode(const ExportRun::Result& result)
{
    switch (result.outcome) {
    case ExportRun::Outcome::Done:
        // Done gives 0 only when every selected message became a record and signing did not fail;
        // for example, 5 selected with 4 records gives 1.
        return result.records == result.selected && !result.signingFailed ? 0 : 1;
    case ExportRun::Outcome::NoSettings:
    case ExportRun::Outcome::NoTemplate:
    case ExportRun::Outcome::FileExists:
        return 2;
    case ExportRun::Outcome::NothingSelected:
    case ExportRun::Outcome::Declined:
    case ExportRun::Outcome::MixedFormats:
    case ExportRun::Outcome::Refused:
        return 1;
    }
    // Reached only for an outcome value outside the listed cases.
    return 1;
}
} // namespace

int ExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, const ExportSigning& signing)
{
    Options options;
    if (!ParseOptions(arguments, options)) {
        err << kUsage;
        return 2;
    }
    // An empty signing.sign means this build carries no signing functions.
    if (options.sign && !signing.sign) {
        err << "Signing is not available in this build of mirta-tool.\n";
        return 2;
    }
    if (!EnterWorkingFolder(options.workdir, err))
        return 2;

    // Constructed before the try so it stays installed through the catch paths and is restored on
    // every return.
    const StderrDialogs dialogs(
        err, options.sign ? QStringList{QStringLiteral("Подпись"), QStringLiteral("Подпись архивного файла")}
                          : QStringList{});
    try {
        auto store = KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
        // A new year cut short resets the numbering when it is finished: finished first, the messages exported now
        // keep the numbers they get.
        const ArchiveFiles::Resumed year = ArchiveFiles::ResumeNewYear(*store);
        // With the transfer still running in another program, nothing is exported and the exit is
        // 2.
        if (year.outcome == ArchiveFiles::Resumed::Outcome::InProgress) {
            err << QStringLiteral("Перенос сообщений в архивный файл %1 идет в другой программе; выгрузка не "
                                  "начиналась.")
                       .arg(year.target)
                << '\n';
            return 2;
        }
        if (year.outcome == ArchiveFiles::Resumed::Outcome::Finished)
            err << QStringLiteral("Завершен прерванный перенос сообщений в архивный файл %1.").arg(year.target) << '\n';
        Settings settings;
        LoadSettings(settings);
        // The refusal file composes its client's addresses with the names of the country and the region.
        const MessageLookups previous = InstallMessageLookups(DirectoryLookups(*store));
        // Puts the previous lookups back when the scope ends, on exceptions too; being declared
        // after store, it runs before store is destroyed.
        struct Restore
        {
            const MessageLookups& lookups;
            ~Restore() { InstallMessageLookups(lookups); }
        } restore{previous};

        TableCursor messages(*store, QString::fromLatin1(kMessageTable));
        QList<qint64> selected = options.ids;
        if (options.unsent) {
            selected = UnsentMessages(*store);
        } else {
            // Every given ID is checked before anything is exported; the first missing ID ends the
            // run with exit 2.
            for (const qint64 id : selected) {
                if (!messages.GotoBookmark(id)) {
                    err << "No message with ID " << id << '\n';
                    return 2;
                }
            }
        }

        ExportSettings exportSettings = ExportSettingsOf(settings);
        exportSettings.signFile = options.sign;
        ExportRun run(messages);
        run.unattended = true;
        // Always returns a value, so the parameters are never declined here; each given option
        // replaces the proposed value and the rest stay as proposed.
        run.askParameters = [&options](const ExportParameters& proposed) {
            return std::optional<ExportParameters>(
                ExportParameters{options.date.isValid() ? options.date : proposed.date,
                                 options.number > 0 ? options.number : proposed.number});
        };
        // The signing functions are handed over only with --sign.
        if (options.sign) {
            run.sign = signing.sign;
            run.readSplitSignAndCrypt = signing.readSplitSignAndCrypt;
        }
        const ExportRun::Result result = run.Run(selected, exportSettings);
        if (result.outcome == ExportRun::Outcome::Refused)
            err << result.question << '\n';
        if (result.outcome == ExportRun::Outcome::Done) {
            out << QStringLiteral("{\"file\": %1, \"records\": %2, \"selected\": %3}")
                       .arg(JsonString(result.file), QString::number(result.records), QString::number(result.selected))
                << '\n';
        }
        out.flush();
        return ExitCode(result);
    } catch (const DbfError& error) {
        out.flush();
        err << error.Message() << '\n';
        if (!error.Detail().isEmpty())
            err << error.Detail() << '\n';
    } catch (const std::exception& error) {
        out.flush();
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 2;
}
