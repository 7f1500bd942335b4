#include "tools/CheckCommand.h"

#include "app/StartUp.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "control/ControlDirectories.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "directories/CodeDirectories.h"
#include "directories/CodeDirectoryTables.h"
#include "directories/CodeLists.h"
#include "exchange/ImportMapping.h"
#include "exchange/dbf/DbfFile.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/InputFile.h"
#include "tools/WorkingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kUsage = "Usage: mirta-tool check FILE.dbf [--workdir DIR] [--today YYYY-MM-DD]\n";

struct Options
{
    QString file;
    QString workdir;
    QDate today;
};

bool ParseOptions(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if ((argument == QLatin1String("--workdir") || argument == QLatin1String("--today"))
            && i + 1 < arguments.size()) {
            const QString& value = arguments[++i];
            if (argument == QLatin1String("--workdir")) {
                options.workdir = value;
            } else {
                options.today = QDate::fromString(value, Qt::ISODate);
                if (!options.today.isValid())
                    return false;
            }
        } else if (argument.startsWith(u'-') || !options.file.isEmpty()) {
            return false;
        } else {
            options.file = argument;
        }
    }
    return !options.file.isEmpty();
}

class Checker
{
public:
    Checker(KeyedStore& scratch, std::shared_ptr<const ControlDirectories> directories, const Settings& settings)
        : m_Store(scratch), m_Messages(scratch, QString::fromLatin1(kMessageTable)),
          m_KeepNumbers(settings.NotNullNUMB_P)
    {
        for (int n = 0; n < 5; ++n)
            m_Participants[static_cast<size_t>(n)] = std::make_unique<TableCursor>(scratch, ParticipantTable(n));
        m_Form = TForm2::CreateMessageObject(m_Messages, false, false);
        m_Form->SetControlOptions(settings.Control);
        m_Form->UseControlDirectories(std::move(directories));
    }

    // The errors of the file's current record.
    QStringList Check(const DbfFile& file, const ImportMapping& mapping)
    {
        ImportMapping::Tables tables{m_Messages, {}};
        for (int n = 0; n < 5; ++n)
            tables.participants[static_cast<size_t>(n)] = m_Participants[static_cast<size_t>(n)].get();
        try {
            // As the import does: with "NotNullNUMB_P" the file's number and presentation date stay, so the date
            // checks measure the file's DATE_P.
            mapping.ImportRecord(file, tables, m_KeepNumbers, Today());
        } catch (const StoreError& error) {
            // A value that the message's field cannot hold: the import would stop on it, so it is this record's
            // error, and the other records are still checked.
            return {error.Message()};
        }
        m_Form->ResetMessageObject();
        m_Form->SetUseMode(1);
        m_Form->LoadMessage();
        m_Form->CheckMessage(false);
        return m_Form->ControlErrors();
    }

private:
    KeyedStore& m_Store;
    TableCursor m_Messages;
    bool m_KeepNumbers;
    std::array<std::unique_ptr<TableCursor>, 5> m_Participants;
    std::unique_ptr<TForm2> m_Form;
};

QString JsonLine(qint64 record, const QStringList& errors, bool screened)
{
    return QStringLiteral("{\"record\": %1, \"errors\": %2%3}")
        .arg(QString::number(record), JsonStringArray(errors), UnscreenedJsonField(screened));
}
} // namespace

int CheckCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Options options;
    if (!ParseOptions(arguments, options)) {
        err << kUsage;
        return 2;
    }
    if (!RegularFileOrMissing(options.file, err))
        return 2;
    const QString filePath = QFileInfo(options.file).absoluteFilePath();
    if (!EnterWorkingFolder(options.workdir, err))
        return 2;
    const TodayScope today(options.today);

    try {
        Settings settings;
        LoadSettings(settings);
        LoadDocumentCodeLists();
        const bool screened = LoadWorkingLists(err);

        auto file = DbfFile::Open({}, filePath);
        const ImportMapping mapping(*file);

        // Records are imported into a store in memory, so that an interrupted run leaves nothing behind.
        auto scratch = KeyedStore::OpenInMemory();
        // Currencies and countries from the working folder's database, or the shipped ones of a new database. The
        // database folder of the settings, without registering it: the tool reads the officer's database and
        // changes nothing in it, and one without the program's tables is no database of ours.
        const QString database = DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath())));
        std::unique_ptr<KeyedStore> working;
        if (QFileInfo::exists(database)) {
            working = KeyedStore::OpenReadOnly(database,
                                               {QString::fromLatin1(kMessageTable), QString::fromLatin1(kCurrencyTable),
                                                QString::fromLatin1(kCountryTable)});
        }
        auto directories = ControlDirectories::Open(working ? *working : *scratch);
        working.reset();

        Checker checker(*scratch, std::move(directories), settings);
        bool allPassed = true;
        qint64 record = 0;
        for (; !file->Eof(); file->Next()) {
            // Never committed: the scratch store holds one message at a time.
            const KeyedStore::Transaction oneRecord(*scratch);
            const QStringList errors = checker.Check(*file, mapping);
            allPassed = allPassed && errors.isEmpty();
            out << JsonLine(++record, errors, screened) << '\n';
        }
        out.flush();
        return allPassed ? 0 : 1;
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
