/*
 * `orgs find` prints the organisations list's matching records, and `orgs import` adds an older
 * list file to that list. Both work on the database named by the working folder's settings.
 * OrgsCommand parses the options and resolves the import file's path before moving to the working
 * folder. A local guard restores the previous current folder on every return, and the settings
 * file must exist before the database is opened. Find walks OrganisationList's cursor, or a cursor
 * ranged on the INN, and prints each record with JsonLine.
 */
#include "tools/OrgsCommand.h"

#include "app/StartUp.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "directories/OldListImport.h"
#include "directories/OrganisationList.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kUsage = "Usage: mirta-tool orgs find [TEXT] [--inn INN] [--type 0-4] [--workdir DIR]\n"
                           "       mirta-tool orgs import FILE [--workdir DIR]\n";

// `text` is the single free word: the name fragment for find, or the file for import. `hasText`
// refuses a second free word, and `type` is an index into the type filter entries, 0 by default.
struct Options
{
    QString command;
    QString text;
    bool hasText = false;
    QString inn;
    int type = 0;
    QString workdir;
};

// --inn and --type are accepted only with find. The INN is trimmed and may not be blank, and the
// type must parse and lie in [0, size of TypeFilterEntries). A valued option at the end fails the
// parse. Words with a single dash count as text. Import needs a file name; for example `import
// --workdir d` gives false.
bool ParseOptions(const QStringList& arguments, Options& options)
{
    if (arguments.isEmpty())
        return false;
    options.command = arguments.first();
    if (options.command != QLatin1String("find") && options.command != QLatin1String("import"))
        return false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool valued = argument == QLatin1String("--inn") || argument == QLatin1String("--type")
                            || argument == QLatin1String("--workdir");
        if (valued) {
            if (i + 1 >= arguments.size())
                return false;
            const QString& value = arguments[++i];
            if (argument == QLatin1String("--workdir")) {
                options.workdir = value;
            } else if (argument == QLatin1String("--inn")) {
                if (options.command != QLatin1String("find") || value.trimmed().isEmpty())
                    return false;
                options.inn = value.trimmed();
            } else {
                bool ok = false;
                options.type = value.toInt(&ok);
                if (!ok || options.type < 0 || options.type >= OrganisationList::TypeFilterEntries().size()
                    || options.command != QLatin1String("find"))
                    return false;
            }
        } else if (argument.startsWith(QLatin1String("--")) || options.hasText) {
            return false;
        } else {
            options.text = argument;
            options.hasText = true;
        }
    }
    return options.command == QLatin1String("find") || !options.text.isEmpty();
}

// Lists every field except RESRV_B2, in the cursor's field order. Int16 and Int32 fields are
// written as numbers and all others as JSON strings of AsString.
QString JsonLine(TableCursor& record)
{
    QString line = QStringLiteral("{");
    bool first = true;
    for (int i = 0; i < record.FieldCount(); ++i) {
        FieldRef field = record.Field(i);
        if (field.Name() == QLatin1String("RESRV_B2"))
            continue;
        line += (first ? QString() : QStringLiteral(", ")) + JsonString(field.Name()) + QStringLiteral(": ");
        first = false;
        if (field.Type() == FieldType::Int16 || field.Type() == FieldType::Int32)
            line += QString::number(field.AsInteger());
        else
            line += JsonString(field.AsString());
    }
    return line + u'}';
}

// Always returns 0; a list with no records under the filter prints nothing.
int Find(KeyedStore& store, const Options& options, QTextStream& out)
{
    OrganisationList list(store);
    list.SetTypeFilter(options.type);
    auto matches = [&](TableCursor& record) {
        return options.text.isEmpty() || NameContains(record.Field(QStringLiteral("NAMEU")).AsString(), options.text);
    };
    if (!options.inn.isEmpty()) {
        // The INN's own index gives its few records at once; the name then sorts among them.
        TableCursor byInn(store, list.Cursor().TableName(), true);
        // The list cursor's filter is copied so that the type filter also holds among the INN's
        // records; the range fixes the first index part, ND, to the INN.
        byInn.SetIndexFieldNames(QStringLiteral("ND;BIK_B;ACC_B"));
        byInn.SetFilter(list.Cursor().Filter());
        byInn.SetFiltered(list.Cursor().Filtered());
        byInn.SetRange({options.inn}, {options.inn});
        for (byInn.First(); !byInn.Eof(); byInn.Next()) {
            if (matches(byInn))
                out << JsonLine(byInn) << '\n';
        }
        return 0;
    }
    TableCursor& cursor = list.Cursor();
    cursor.First();
    if (!cursor.HasRecord())
        return 0;
    if (options.text.isEmpty()) {
        for (; !cursor.Eof(); cursor.Next())
            out << JsonLine(cursor) << '\n';
        return 0;
    }
    // The first record is tested on its own. Each time FindContaining returns true, the record the
    // cursor then stands on is printed.
    if (matches(cursor))
        out << JsonLine(cursor) << '\n';
    while (cursor.FindContaining(QStringLiteral("NAMEU"), options.text))
        out << JsonLine(cursor) << '\n';
    return 0;
}
} // namespace

int OrgsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Options options;
    if (!ParseOptions(arguments, options)) {
        err << kUsage;
        return 2;
    }
    // Resolved against the folder that is current before --workdir applies; a relative name
    // resolved later would point into the working folder.
    const QString filePath =
        options.command == QLatin1String("import") ? QFileInfo(options.text).absoluteFilePath() : QString();
    const QString previous = QDir::currentPath();
    // Its destructor sets the previous folder back on every return from here on, including the
    // error returns and the path through the catch.
    struct Back
    {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{previous};
    if (!options.workdir.isEmpty() && !QDir::setCurrent(options.workdir)) {
        err << "Cannot open the working folder " << options.workdir << '\n';
        return 2;
    }
    // By this point the current folder is the working folder, so the message names the folder that
    // was checked.
    if (!QFileInfo(SettingsFilePath()).isFile()) {
        err << "The working folder has no Mirta.ini: " << QDir::currentPath() << '\n';
        return 2;
    }
    // The database folder of the settings, without registering it: the tool changes nothing of the officer's but
    // the list it is asked to change.
    const QString database = DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath())));
    try {
        if (options.command == QLatin1String("find")) {
            // find only reads, so it refuses to open a database file that does not exist.
            if (!QFileInfo(database).isFile()) {
                err << "There is no database yet: " << database << '\n';
                return 2;
            }
            auto store = KeyedStore::Open(database);
            const int code = Find(*store, options, out);
            out.flush();
            return code;
        }
        // A file that is not there is refused before the database is touched (or made).
        if (!QFileInfo(filePath).isFile()) {
            err << OldListRefusalCaption() << ": " << filePath << '\n';
            return 2;
        }
        auto store = KeyedStore::Open(database);
        const OldListImportResult result = ImportOldList(*store, filePath);
        // A refused import exits 2, with the caption, the fixed text and the result's reason each
        // on `err`.
        if (result.refused) {
            err << OldListRefusalCaption() << ": " << OldListRefusalText() << '\n' << result.reason << '\n';
            return 2;
        }
        out << "{\"file\": " << JsonString(filePath) << ", \"imported\": " << result.imported << "}\n";
        out.flush();
        return 0;
    } catch (const StoreError& error) {
        out.flush();
        err << error.Message() << '\n';
    }
    return 2;
}
