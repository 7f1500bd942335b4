/*
 * Imports the records of one or more DBF files into the database named by the working folder's
 * settings, writing one JSON line per record to `out` as ImportRun reports it. Each file's path is
 * made absolute before EnterWorkingFolder changes the current folder. Settings, code lists and
 * working lists are then loaded, the database is opened, and a single ImportRun serves every file
 * in the order given. Each file's result decides whether to go on, stop the whole command, or
 * delete the file. The exit code puts unreadable files (2) ahead of records with errors (1).
 */
#include "tools/ImportCommand.h"

#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "control/ControlDirectories.h"
#include "directories/CodeLists.h"
#include "exchange/ImportRun.h"
#include "exchange/dbf/DbfError.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/InputFile.h"
#include "tools/WorkingFolder.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kUsage = "Usage: mirta-tool import FILE.dbf... [--workdir DIR] [--no-control]\n";

// Filled by ParseOptions; `files` keeps the names in the order given, which is also the order of
// import.
struct Options
{
    QStringList files;
    QString workdir;
    bool noControl = false;
};

// A "--workdir" with no word after it is not taken as the option, so it reaches the dash test and
// fails the parse; for example ["a.dbf", "--workdir"] gives false. Any other word starting with a
// dash also fails, and every remaining word is a file. A repeated --workdir keeps the last value.
// The result is true only when at least one file was named.
bool ParseOptions(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--workdir") && i + 1 < arguments.size())
            options.workdir = arguments[++i];
        else if (argument == QLatin1String("--no-control"))
            options.noControl = true;
        else if (argument.startsWith(u'-'))
            return false;
        else
            options.files << argument;
    }
    return !options.files.isEmpty();
}

// `id` is written as null for a record that was not imported. The field from UnscreenedJsonField
// follows the errors array directly, with no separator of its own in the pattern.
QString JsonLine(const QString& file, const ImportedRecord& record, bool screened)
{
    // One pass over the pattern: a "%2" in a file's name stays as it is.
    return QStringLiteral("{\"file\": %1, \"record\": %2, \"id\": %3, \"errors\": %4%5}")
        .arg(JsonString(file), QString::number(record.record),
             record.imported() ? QString::number(record.id) : QStringLiteral("null"), JsonStringArray(record.errors),
             UnscreenedJsonField(screened));
}
} // namespace

int ImportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Options options;
    if (!ParseOptions(arguments, options)) {
        err << kUsage;
        return 2;
    }
    // The names as given, for the output; the paths before the working folder becomes current.
    QStringList paths;
    for (const QString& file : options.files)
        paths << QFileInfo(file).absoluteFilePath();
    if (!EnterWorkingFolder(options.workdir, err))
        return 2;

    try {
        Settings settings;
        LoadSettings(settings);
        LoadDocumentCodeLists();
        // The result goes into every JSON line written below; any message from loading the lists
        // goes to `err`.
        const bool screened = LoadWorkingLists(err);
        // The database of the settings, as the program opens it, without binding the alias: the tool leaves the
        // officer's registration alone.
        auto store = KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
        TableCursor messages(*store, QString::fromLatin1(kMessageTable));

        ImportOptions importOptions = ImportOptionsOf(settings);
        // --no-control can only switch control off; it never turns it on when the settings leave
        // it off.
        if (options.noControl)
            importOptions.control = false;
        // Made once, so every file shares the same cursor, options and control directories.
        ImportRun run(messages, importOptions, ControlDirectories::Open(*store));

        bool unreadable = false;
        bool failed = false;
        // `paths[i]` and `options.files[i]` line up by index because both were built from
        // options.files in order; the given name is what the output shows.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString& name = options.files[i];
            // A directory or device is counted as unreadable and skipped, and the later files are
            // still imported.
            if (!RegularFileOrMissing(paths[i], err)) {
                unreadable = true;
                continue;
            }
            // The callback is set again for each file so that its lines carry the current file's
            // given name; `failed` is captured by reference and accumulates across all files.
            run.onRecord = [&](const ImportedRecord& record, TForm2&) {
                failed = failed || !record.errors.isEmpty();
                out << JsonLine(name, record, screened) << '\n';
            };
            const ImportRun::FileResult result = run.ImportFile(paths[i]);
            // Flushed after each file so that its record lines come before any message the switch
            // below writes to `err`.
            out.flush();
            switch (result.state) {
            case ImportRun::FileState::NotDbf:
                err << QStringLiteral("Файл %1 не dbf-файл! Пропускаем...").arg(name) << '\n';
                unreadable = true;
                continue;
            case ImportRun::FileState::Unreadable:
                err << name << ": " << result.error << '\n';
                if (!result.detail.isEmpty())
                    err << result.detail << '\n';
                unreadable = true;
                continue;
            case ImportRun::FileState::StoreFailed:
                // The rest would wait on the database and fail the same way; this file and the later ones are kept.
                err << name << ": " << result.error << '\n';
                // The count is what ImportRun reports through Loaded() at the point of stopping.
                err << QStringLiteral("Импорт остановлен: база данных недоступна для записи. Загружено %1 записей.")
                           .arg(run.Loaded())
                    << '\n';
                return 2;
            // Done and Stopped both go on to the deletion step.
            case ImportRun::FileState::Done:
            case ImportRun::FileState::Stopped:
                break;
            }
            // Files are deleted only when the settings ask for it.
            if (!importOptions.deleteFiles)
                continue;
            // Records that could not be imported are still only in the file: nobody is here to say it may go.
            if (result.hadErrors)
                err << QStringLiteral("Файл %1 не удален: не все его записи загружены.").arg(name) << '\n';
            else if (!ImportRun::DeleteImportedFile(paths[i]))
                err << QStringLiteral("Не удалось удалить файл %1.").arg(name) << '\n';
        }
        out.flush();
        // An unreadable file outweighs failed records: one missing file plus another file's record
        // with errors still gives 2.
        return unreadable ? 2 : failed ? 1 : 0;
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
