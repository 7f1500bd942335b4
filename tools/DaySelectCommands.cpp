/*
 * Implements the `purpose`, `accounts`, `rules` and `day` verbs of the tool: each parses its
 * arguments, writes JSON lines to out and texts to err, and returns 0, 1 or 2. `rules` and `day`
 * parse all options first, then call EnterWorkingFolder, and only then open the database named by
 * the settings file. After that point any std::exception is printed to err and ends in exit 2.
 * `day` keeps NightDialogs installed for its whole run, so boxes raised while loading and
 * processing go to stderr and are answered without a person; whether a question came up turns the
 * exit into 1.
 */
#include "tools/DaySelectCommands.h"

#include "app/StartUp.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Progress.h"
#include "common/Settings.h"
#include "dayselect/AccountList.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayProcessor.h"
#include "dayselect/DayTables.h"
#include "dayselect/OperationsList.h"
#include "dayselect/PurposeKeys.h"
#include "dayselect/RuleList.h"
#include "dayselect/RuleTable.h"
#include "dayselect/RuleTransfer.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/WorkingFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {
// Each usage text is printed to err on an argument error, followed by exit 2.
const char* const kPurposeUsage = "Usage: mirta-tool purpose TEXT...\n";
const char* const kAccountsUsage = "Usage: mirta-tool accounts LIST ACCOUNT...\n";
const char* const kRulesUsage = "Usage: mirta-tool rules [--workdir DIR]\n"
                                "       mirta-tool rules export FILE.json [--workdir DIR]\n"
                                "       mirta-tool rules import FILE.json [--replace] [--workdir DIR]\n";
const char* const kDayUsage = "Usage: mirta-tool day FILE.dbf [--workdir DIR]\n"
                              "       mirta-tool day --process-only YYYY-MM-DD [--workdir DIR]\n";

// The boxes of a run nobody watches: printed to stderr; the question about a day already loaded is answered
// "Нет" (the file's documents are added), any other question Cancel.
class NightDialogs final : public Dialogs
{
public:
    // Installs itself as the current dialogs and keeps what InstallDialogs returned so the
    // destructor can put it back; copying is deleted because a copy would restore m_Previous a
    // second time.
    explicit NightDialogs(QTextStream& err) : m_Err(err), m_Previous(InstallDialogs(this)) {}
    ~NightDialogs() override { InstallDialogs(m_Previous); }
    NightDialogs(const NightDialogs&) = delete;
    NightDialogs& operator=(const NightDialogs&) = delete;

    // Becomes true once a box other than a plain Ok message arrives, or an input or folder request
    // arrives; DayCommand turns it into exit 1.
    bool Asked() const { return m_Asked; }

    Answer Message(const QString& caption, const QString& text, MsgIcon, unsigned buttons) override
    {
        m_Err << caption << ": " << text << Qt::endl;
        // A box offering only Ok is informational, is answered Ok, and does not set m_Asked.
        if (buttons == BtnOk)
            return Answer::Ok;
        m_Asked = true;
        // The caption is compared exactly, so any box whose caption differs falls through to
        // Cancel.
        if (caption == QStringLiteral("Уже есть документы")) {
            m_Err << QStringLiteral("Ответ: Нет") << Qt::endl;
            return Answer::No;
        }
        return Answer::Cancel;
    }
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString&) override
    {
        m_Err << caption << ": " << prompt << Qt::endl;
        m_Asked = true;
        return std::nullopt;
    }
    // File requests return empty without printing and without setting m_Asked, so they do not
    // change the exit code.
    QStringList OpenFiles(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
    QString ChooseFolder(const QString& caption, const QString&) override
    {
        m_Err << caption << Qt::endl;
        m_Asked = true;
        return {};
    }
    // An error list is answered Cancel and also leaves m_Asked false.
    Answer ShowErrorList(TErrorsDlg&) override { return Answer::Cancel; }

private:
    QTextStream& m_Err;
    Dialogs* m_Previous;
    bool m_Asked = false;
};

// The database of the working folder's settings, opened as the program opens it.
std::unique_ptr<KeyedStore> OpenWorkingStore()
{
    // Opened writable, unlike the read-only opens used for listing and exporting; every caller
    // here calls it only after EnterWorkingFolder has succeeded.
    return KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
}

int ListRulesAsLines(QTextStream& out)
{
    const QString database = DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath())));
    // A folder without a database lists nothing and exits 0.
    if (!QFileInfo::exists(database))
        return 0;
    // Read alone: the tool changes nothing in the officer's database.
    auto store = KeyedStore::OpenReadOnly(database, {QString::fromLatin1(kRulesTable)});
    TableCursor rules(*store, QString::fromLatin1(kRulesTable), true);
    // Ordered by ID so the lines come out in rule order.
    rules.SetIndexFieldNames(QStringLiteral("ID"));
    for (rules.First(); !rules.Eof(); rules.Next()) {
        QStringList fields;
        for (int i = 0; i < rules.FieldCount(); ++i) {
            FieldRef field = rules.Field(i);
            // Fields other than text and date are written bare as AsString gives them, while text
            // and dates are quoted: for example ID 3 and Name A become "ID": 3, "Name": "A".
            const bool number = field.Type() != FieldType::Text && field.Type() != FieldType::Date;
            fields << JsonString(field.Name()) + QStringLiteral(": ")
                          + (number ? field.AsString() : JsonString(field.AsString()));
        }
        out << u'{' << fields.join(QStringLiteral(", ")) << "}\n";
    }
    return 0;
}

int ExportRulesFile(const QString& path, QTextStream& err)
{
    const QString database = DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath())));
    // With no database the export still writes a file, holding only an empty JSON array.
    QByteArray json = "[]\n";
    if (QFileInfo::exists(database)) {
        auto store = KeyedStore::OpenReadOnly(database, {QString::fromLatin1(kRulesTable)});
        json = ExportRules(*store);
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file at path unchanged.
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all give exit 2 with the file's errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        err << QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()) << '\n';
        return 2;
    }
    return 0;
}

int ImportRulesFile(const QString& path, bool replace, QTextStream& out, QTextStream& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()) << '\n';
        return 2;
    }
    // Opened writable here because the import writes into the rule table.
    auto store = OpenWorkingStore();
    const RuleImportResult result = ImportRules(*store, file.readAll(), replace);
    if (!result.error.isEmpty()) {
        err << result.error << '\n';
        // A rejected file gives exit 1, which keeps it apart from an unreadable file (exit 2).
        return 1;
    }
    out << "{\"imported\": " << result.imported << "}\n";
    return 0;
}

QString JsonDate(const QDate& date)
{
    // ZeroDate stands for no date and becomes a bare null; any other date is written as a quoted
    // ISO date, YYYY-MM-DD.
    return date == ZeroDate() ? QStringLiteral("null") : u'"' + date.toString(Qt::ISODate) + u'"';
}
} // namespace

int PurposeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty()) {
        err << kPurposeUsage;
        return 2;
    }
    // Each argument is one text, so a purpose containing spaces must reach the tool as a single
    // argument.
    for (const QString& text : arguments) {
        const PurposeKeys keys = ExtractNumbersAndDates(text);
        out << "{\"number\": " << JsonString(keys.number) << ", \"number2\": " << JsonString(keys.number2)
            << ", \"date\": " << JsonDate(keys.date) << ", \"date2\": " << JsonDate(keys.date2) << "}\n";
    }
    return 0;
}

int AccountsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() < 2) {
        err << kAccountsUsage;
        return 2;
    }
    // The first argument is the list and each later one is matched against it; `accounts L A B`
    // prints two lines, one for A and one for B.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        out << "{\"account\": " << JsonString(arguments[i])
            << ", \"result\": " << MatchAccount(arguments.first(), arguments[i]) << "}\n";
    }
    return 0;
}

int RulesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString workdir;
    QString verb;
    QString file;
    bool replace = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Options may come in any order; a --workdir with nothing after it falls through to the
        // usage error.
        if (argument == QLatin1String("--workdir") && i + 1 < arguments.size()) {
            workdir = arguments[++i];
        } else if (argument == QLatin1String("--replace")) {
            replace = true;
        } else if (verb.isEmpty() && (argument == QLatin1String("export") || argument == QLatin1String("import"))) {
            verb = argument;
        } else if (!verb.isEmpty() && file.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            file = argument;
        } else {
            err << kRulesUsage;
            return 2;
        }
    }
    // A verb needs a file, and --replace is accepted only together with import.
    if ((!verb.isEmpty() && file.isEmpty()) || (replace && verb != QLatin1String("import"))) {
        err << kRulesUsage;
        return 2;
    }
    // The file as named from where the tool was started.
    const QString path = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    // Nothing touches the database before this succeeds.
    if (!EnterWorkingFolder(workdir, err))
        return 2;
    try {
        int code = 0;
        if (verb.isEmpty())
            code = ListRulesAsLines(out);
        else if (verb == QLatin1String("export"))
            code = ExportRulesFile(path, err);
        else
            code = ImportRulesFile(path, replace, out, err);
        // out is flushed before returning so its JSON lines are complete before err prints
        // anything further.
        out.flush();
        return code;
    } catch (const std::exception& error) {
        out.flush();
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 2;
}

// Reads the current record of a cursor on the marks table. arg takes at most nine QStrings per
// call, so %10 and %11 are filled by the second arg call. Integer fields are written bare, text
// fields quoted, and DESCR_1 and DESCR_2 are joined into one descr string.
QString MarkJsonLine(TableCursor& marked)
{
    auto text = [&](const char* field) { return JsonString(marked.Field(QLatin1String(field)).AsString()); };
    auto number = [&](const char* field) { return QString::number(marked.Field(QLatin1String(field)).AsInteger()); };
    return QStringLiteral("{\"id\": %1, \"absid\": %2, \"group\": %3, \"for_date\": %4, \"vo\": %5, "
                          "\"dop_v\": %6, \"priz6001\": %7, \"descr\": %8, \"terror_in\": %9, \"info\": %10, "
                          "\"color\": %11}")
        .arg(number("ID"), text("ABSID"), number("Group"), JsonDate(marked.Field(QStringLiteral("ForDate")).AsDate()),
             text("VO"), text("DOP_V"), text("PRIZ6001"),
             JsonString(marked.Field(QStringLiteral("DESCR_1")).AsString()
                        + marked.Field(QStringLiteral("DESCR_2")).AsString()),
             number("TerrorIn"))
        .arg(text("Info"), number("Color"));
}

int DayCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString workdir;
    QString file;
    QDate processOnly;
    bool processOnlyGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--workdir") && i + 1 < arguments.size()) {
            workdir = arguments[++i];
        } else if (argument == QLatin1String("--process-only") && i + 1 < arguments.size()) {
            // An unparsable date text leaves processOnly invalid; the check after the loop catches
            // it.
            processOnly = QDate::fromString(arguments[++i], Qt::ISODate);
            processOnlyGiven = true;
        } else if (file.isEmpty() && !argument.startsWith(QLatin1String("--"))) {
            file = argument;
        } else {
            err << kDayUsage;
            return 2;
        }
    }
    // Either a file to load or a loaded day to process again.
    if (file.isEmpty() == !processOnlyGiven || (processOnlyGiven && !processOnly.isValid())) {
        err << kDayUsage;
        return 2;
    }
    const QString path = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    // The file is checked against the start directory's absolute path before the working folder is
    // entered.
    if (!file.isEmpty() && !QFileInfo(path).isFile()) {
        err << QStringLiteral("Файл %1 не найден.").arg(file) << '\n';
        return 2;
    }
    if (!EnterWorkingFolder(workdir, err))
        return 2;

    // Installed before anything is loaded and restored when it leaves scope, on the exception path
    // too.
    NightDialogs dialogs(err);
    try {
        Settings settings;
        LoadSettings(settings);
        LoadWorkingLists(err);
        auto store = OpenWorkingStore();
        // The rules are read once and shared by every processing pass of this run.
        const std::vector<TRule> rules = LoadRules(*store);
        // The rules' spreadsheet action writes a new book into the operations lists' folder, as the window does.
        OperationsList list;
        int bookRows = 0;
        QString book;
        // Called directly for --process-only and handed to DayLoad as processDay for a file load;
        // either way it leaves the written row count and the book path in bookRows and book for
        // the output below.
        auto process = [&](const QDate& day, qint64 count) {
            DayProcessor processor(*store, rules);
            processor.writeRow = [&list](TableCursor& marked, int row) {
                // Row 2 restarts the list's row counter, so each processing pass begins its rows
                // afresh while later rows continue the count.
                if (row == 2)
                    list.ResetRowCounter();
                list.WriteExcelRow(marked, false);
            };
            // The row count passed to showRows is ignored; the book is simply saved.
            processor.showRows = [&list](int) { list.SaveBook(); };
            bookRows = processor.ProcessDay(day, count, CurrentProgress()).rows;
            // The book path is kept only when at least one row was written; with zero rows book
            // stays empty and no book line is printed.
            book = bookRows > 0 ? list.CurrentPath() : QString();
        };

        QDate day;
        bool faults = false;
        if (processOnlyGiven) {
            day = processOnly;
            // -1 means the day is not among LoadedDays; if the date is listed more than once, the
            // last entry wins.
            qint64 count = -1;
            bool complete = true;
            for (const LoadedDay& loaded : LoadedDays(*store)) {
                if (loaded.date == day) {
                    count = loaded.countDocs;
                    complete = loaded.complete;
                }
            }
            if (count < 0) {
                err << QStringLiteral("День %1 не загружен.").arg(DayText(day)) << '\n';
                return 2;
            }
            if (!complete) {
                // Processed all the same, as the window does; the marks miss what the interrupted load left out.
                err << QStringLiteral("День %1 %2: загрузите файл этого дня снова.")
                           .arg(DayText(day), IncompleteDayText())
                    << '\n';
                faults = true;
            }
            ClearDayTotals(*store, day, CurrentProgress());
            process(day, count);
        } else {
            DayLoad load(*store);
            load.processDay = process;
            // LoadFile runs process itself through processDay; any state other than Loaded ends
            // with exit 2 and prints no marks.
            const DayLoad::Result result = load.LoadFile(path, CurrentProgress());
            if (result.state != DayLoad::State::Loaded)
                return 2;
            day = result.day;
            faults = result.copyFailed;
        }
        // Rows that reached no book were reported as the book failed.
        faults = faults || dialogs.Asked() || (bookRows > 0 && book.isEmpty());
        // Marks are printed only when a valid day is known.
        if (day.isValid()) {
            TableCursor marked(*store, QString::fromLatin1(kOpersItTable), true);
            // The index's leading ForDate with a range of one day limits the cursor to that day's
            // marks, ordered by Group and then VO.
            marked.SetIndexFieldNames(QStringLiteral("ForDate;Group;VO"));
            marked.SetRange({day}, {day});
            for (marked.First(); !marked.Eof(); marked.Next())
                out << MarkJsonLine(marked) << '\n';
        }
        if (!book.isEmpty())
            out << QStringLiteral("{\"book\": %1, \"rows\": %2}").arg(JsonString(book), QString::number(bookRows))
                << '\n';
        out.flush();
        return faults ? 1 : 0;
    } catch (const std::exception& error) {
        out.flush();
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 2;
}
