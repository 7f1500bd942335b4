/*
 * Runs the xlsx subcommand. It parses the IDs and the output path, enters the working folder,
 * opens the database its settings name and installs region lookups from it for the length of the
 * export. Every ID is looked up in the message table first. Only then does MessageExcelExport
 * write the workbook, and the row count it reports is printed as one JSON line. Any failure prints
 * a reason to err and returns 2.
 */
#include "tools/XlsxCommand.h"

#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Progress.h"
#include "common/Settings.h"
#include "message/DirectoryLookups.h"
#include "reports/MessageExcelExport.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/WorkingFolder.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kUsage = "Usage: mirta-tool xlsx --ids ID,... [--workdir DIR] OUT.xlsx\n";

struct Options
{
    QString workdir;
    QList<qint64> ids;
    QString output;
};

// Unlike print, every comma-separated part must be a number, so "3,,7" or a trailing comma fails.
// Exactly one positional argument names the output. A second positional argument, or any other
// word that starts with a dash, fails.
bool ParseOptions(const QStringList& arguments, Options& options)
{
    bool idsGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--workdir") || argument == QLatin1String("--ids")) {
            if (i + 1 >= arguments.size())
                return false;
            const QString& value = arguments[++i];
            if (argument == QLatin1String("--workdir")) {
                options.workdir = value;
                continue;
            }
            idsGiven = true;
            for (const QString& id : value.split(u',')) {
                bool ok = false;
                const qint64 number = id.trimmed().toLongLong(&ok);
                if (!ok || number <= 0)
                    return false;
                options.ids.append(number);
            }
        } else if (argument.startsWith(u'-') || !options.output.isEmpty()) {
            return false;
        } else {
            options.output = argument;
        }
    }
    return idsGiven && !options.output.isEmpty();
}
} // namespace

int XlsxCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Options options;
    if (!ParseOptions(arguments, options)) {
        err << kUsage;
        return 2;
    }
    // The output is named from where the tool was started, not from the working folder it moves to.
    const QString output = QFileInfo(options.output).absoluteFilePath();
    if (!EnterWorkingFolder(options.workdir, err))
        return 2;
    try {
        auto store = KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
        // The addresses show the names of their regions, as in the program.
        const MessageLookups previous = InstallMessageLookups(DirectoryLookups(*store));
        // Puts the previous lookups back on every way out of the try block, early returns and
        // exceptions included. restore is declared after previous, so it is destroyed first, while
        // previous still exists.
        struct Restore
        {
            const MessageLookups& lookups;
            ~Restore() { InstallMessageLookups(lookups); }
        } restore{previous};

        TableCursor messages(*store, QString::fromLatin1(kMessageTable), true);
        // The first ID missing from the table stops the command before the workbook is created.
        for (const qint64 id : options.ids) {
            if (!messages.GotoBookmark(id)) {
                err << "No message with ID " << id << '\n';
                return 2;
            }
        }
        // The IDs are handed to Write in the order given, repeats included; Rows is read only
        // after Write has succeeded.
        MessageExcelExport run(*store);
        QString reason;
        if (!run.Write(options.ids, output, CurrentProgress(), &reason)) {
            err << "Cannot write " << output << ": " << reason << '\n';
            return 2;
        }
        // One pass over the pattern, so that a "%2" in the file's name stays as it is.
        out << QStringLiteral("{\"file\": %1, \"rows\": %2}").arg(JsonString(output), QString::number(run.Rows()))
            << '\n';
        out.flush();
        return 0;
    } catch (const StoreError& error) {
        // out is flushed before the error line, so anything already printed comes out ahead of it.
        out.flush();
        err << error.Message() << '\n';
    } catch (const std::exception& error) {
        out.flush();
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 2;
}
