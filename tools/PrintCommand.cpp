/*
 * Runs the print subcommand. It parses the report kind, the message IDs, the working folder and
 * the PDF path, enters the working folder and opens the database its settings name. Every ID is
 * checked against the message table before any pages are built. The register and statistics
 * reports are built inside the same read snapshot as that check. The message forms first load the
 * document code lists and the bank directory, then read through the same cursor. A bad command
 * line, an unknown message, a report or write failure, or an exception ends with code 2 and a line
 * on err; success prints one JSON line.
 */
#include "tools/PrintCommand.h"

#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "directories/BankDirectory.h"
#include "directories/CodeLists.h"
#include "exchange/dbf/DbfError.h"
#include "reports/PrintedReports.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/ReadSnapshot.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/WorkingFolder.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
// Written to err whenever ParseOptions rejects the command line.
const char* const kUsage = "Usage: mirta-tool print (reestr|stat|message) --ids ID,... [--workdir DIR] --pdf OUT.pdf\n";

struct Options
{
    QString report;
    QList<qint64> ids;
    QString workdir;
    QString pdf;
};

// The report kind comes first, then flag and value pairs in any order. A flag without its value,
// an unknown flag, an ID that is not a positive integer, or a missing --ids or --pdf makes it
// fail. Empty items are skipped, so "3,,7" gives 3 and 7, while "--ids ," gives no IDs but still
// counts as given. A repeated --ids appends to the list.
bool ParseOptions(const QStringList& arguments, Options& options)
{
    if (arguments.isEmpty())
        return false;
    options.report = arguments[0];
    if (options.report != QLatin1String("reestr") && options.report != QLatin1String("stat")
        && options.report != QLatin1String("message"))
        return false;
    bool idsGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Every option takes a value, so a trailing argument with nothing after it fails here,
        // before its name is even checked.
        if (i + 1 >= arguments.size())
            return false;
        const QString& value = arguments[++i];
        if (argument == QLatin1String("--ids")) {
            idsGiven = true;
            for (const QString& id : value.split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 number = id.trimmed().toLongLong(&ok);
                if (!ok || number <= 0)
                    return false;
                options.ids.append(number);
            }
        } else if (argument == QLatin1String("--workdir")) {
            options.workdir = value;
        } else if (argument == QLatin1String("--pdf")) {
            options.pdf = value;
        } else {
            return false;
        }
    }
    return idsGiven && !options.pdf.isEmpty();
}
} // namespace

int PrintCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Options options;
    if (!ParseOptions(arguments, options)) {
        err << kUsage;
        return 2;
    }
    // The file is named relative to where the tool was started, not to the working folder.
    const QString pdf = QFileInfo(options.pdf).absoluteFilePath();
    if (!EnterWorkingFolder(options.workdir, err))
        return 2;
    try {
        Settings settings;
        LoadSettings(settings);
        auto store = KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
        TableCursor messages(*store, QString::fromLatin1(kMessageTable));
        QString error;
        std::optional<ReportPages> pages;
        {
            // The messages checked are the messages printed: one state of the database for both.
            const ReadSnapshot snapshot(*store);
            // The first unknown ID stops the command before any report is built.
            for (const qint64 id : options.ids) {
                if (!messages.GotoBookmark(id)) {
                    err << "No message with ID " << id << '\n';
                    return 2;
                }
            }
            if (options.report == QLatin1String("reestr"))
                pages = RegisterReport(*store, options.ids, error);
            else if (options.report == QLatin1String("stat"))
                pages = StatisticsReport(*store, options.ids, error);
        }
        // The forms are built after the snapshot has ended, through the same cursor that checked
        // the IDs.
        if (options.report == QLatin1String("message")) {
            // The form names the documents by their kinds and the bank of a branch by the directory.
            LoadDocumentCodeLists();
            // A bank directory that cannot be loaded is only reported; the forms are still
            // printed.
            if (const auto failure = LoadBankDirectoryQuietly())
                err << failure->caption << ": " << failure->text << '\n';
            pages = MessageForms(messages, options.ids, error);
        }
        // An empty result from a builder and a failed write both end here, with whatever reason
        // error holds.
        if (!pages || !pages->WritePdf(pdf, error)) {
            err << error << '\n';
            return 2;
        }
        // "pages" is the page count of the whole PDF; "messages" counts the IDs as given, repeated
        // IDs included.
        out << QStringLiteral("{\"pdf\": %1, \"pages\": %2, \"messages\": %3}")
                   .arg(JsonString(pdf))
                   .arg(pages->PageCount())
                   .arg(options.ids.size())
            << '\n';
        return 0;
    } catch (const DbfError& error) {
        err << error.Message() << '\n';
    } catch (const CodeListError& error) {
        err << error.Message() << '\n';
    } catch (const std::exception& error) {
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 2;
}
