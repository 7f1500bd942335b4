/*
 * Runs the `archive` subcommands of the tool. `new-year` reads its options, makes the target path
 * absolute before moving into the working folder, opens the database that the settings name, and
 * hands the move to ArchiveFiles::MoveYear. It then prints one JSON line and returns 0, 1 or 2
 * from the result. `check` asks MessageArchive whether the file is an archive and prints how many
 * messages it holds. Store and settings errors are written to stderr.
 */
#include "tools/ArchiveCommand.h"

#include "app/ArchiveFiles.h"
#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/StoreError.h"
#include "tools/DbfDump.h"
#include "tools/WorkingFolder.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kUsage = "Usage: mirta-tool archive new-year OUT.dbt [--replace] [--workdir DIR]\n"
                           "       mirta-tool archive check FILE.dbt\n";

// Returns 0 when the messages were moved and the table emptied, 1 when the move was refused or the
// table was not emptied, and 2 for a bad command line or a store or settings error.
int NewYearCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString target;
    QString workdir;
    bool replace = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A trailing "--workdir" without a value falls through to the next branches and, since it
        // starts with a dash, gives the usage text.
        if (argument == QLatin1String("--workdir") && i + 1 < arguments.size()) {
            workdir = arguments[++i];
        } else if (argument == QLatin1String("--replace")) {
            replace = true;
        } else if (argument.startsWith(u'-') || !target.isEmpty()) {
            err << kUsage;
            return 2;
        } else {
            target = argument;
        }
    }
    if (target.isEmpty()) {
        err << kUsage;
        return 2;
    }
    // The path as given, before the working folder becomes current.
    target = QFileInfo(target).absoluteFilePath();
    if (!EnterWorkingFolder(workdir, err))
        return 2;
    try {
        // The database file is found from the database folder in the settings file, which is read
        // after the working folder became current.
        auto store = KeyedStore::Open(DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath()))));
        const ArchiveFiles::YearMoved moved = ArchiveFiles::MoveYear(*store, target, replace);
        // A non-empty refusal ends with exit 1; the hint about --replace is added only when
        // --replace was not given.
        if (!moved.refused.isEmpty()) {
            err << moved.refused
                << (replace ? QString()
                            : QStringLiteral(" Чтобы заменить его архивом не меньшего числа сообщений, "
                                             "укажите --replace."))
                << '\n';
            return 1;
        }
        // For example {"archive": "/home/a/2025.dbt", "messages": 12, "emptied": true}; the
        // "resumed" key appears only when it is true.
        out << QStringLiteral("{\"archive\": %1, \"messages\": %2, \"emptied\": %3%4}")
                   .arg(JsonString(moved.target), QString::number(moved.messages),
                        moved.emptied ? QStringLiteral("true") : QStringLiteral("false"),
                        moved.resumed ? QStringLiteral(", \"resumed\": true") : QString())
            << '\n';
        // The JSON line is flushed before any note goes to stderr, and it is printed even when
        // exit 1 follows.
        out.flush();
        if (moved.resumed)
            err << QStringLiteral("Завершен прерванный перенос сообщений в архивный файл %1; новый перенос не "
                                  "начинался.")
                       .arg(moved.target)
                << '\n';
        // By now the archive has been written and reported; only the emptying failed, and its
        // error is printed.
        if (!moved.emptied) {
            err << moved.emptyError << '\n';
            return 1;
        }
        return 0;
    } catch (const StoreError& error) {
        err << error.Message() << '\n';
    } catch (const IniError& error) {
        err << error.Message() << '\n';
    }
    return 2;
}

// Takes exactly one argument that is not an option. Returns 2 when the file cannot be read, and 1
// when the store rejects it as an archive.
int CheckArchiveCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1 || arguments[0].startsWith(u'-')) {
        err << kUsage;
        return 2;
    }
    const QString& file = arguments[0];
    const QFileInfo info(file);
    // A folder, a missing path or an unreadable file all stop here with exit 2.
    if (!info.isFile() || !info.isReadable()) {
        err << QStringLiteral("Файл \"%1\" не найден или недоступен для чтения.").arg(file) << '\n';
        return 2;
    }
    try {
        const qint64 messages = MessageArchive::Check(info.absoluteFilePath());
        // The file is printed as it was given, not as the absolute path that was checked.
        out << QStringLiteral("{\"file\": %1, \"messages\": %2}").arg(JsonString(file), QString::number(messages))
            << '\n';
        return 0;
    } catch (const StoreError& error) {
        err << error.Message() << '\n';
    }
    return 1;
}
} // namespace

// No arguments or an unknown subcommand gives the usage text and exit 2.
int ArchiveCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("new-year"))
        return NewYearCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("check"))
        return CheckArchiveCommand(arguments.mid(1), out, err);
    err << kUsage;
    return 2;
}
