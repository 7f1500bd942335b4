#include "tools/DaySelectCommands.h"

#include "app/Settings.h"
#include "app/StartUp.h"
#include "common/Dates.h"
#include "common/IniFile.h"
#include "dayselect/AccountList.h"
#include "dayselect/PurposeKeys.h"
#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"
#include "tools/DbfDump.h"
#include "tools/WorkingFolder.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
const char* const kPurposeUsage = "Usage: mirta-tool purpose TEXT...\n";
const char* const kAccountsUsage = "Usage: mirta-tool accounts LIST ACCOUNT...\n";
const char* const kRulesUsage = "Usage: mirta-tool rules [--workdir DIR]\n";

QString JsonDate(const QDate& date)
{
    return date == ZeroDate() ? QStringLiteral("null") : u'"' + date.toString(Qt::ISODate) + u'"';
}
} // namespace

int PurposeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty()) {
        err << kPurposeUsage;
        return 2;
    }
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
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        out << "{\"account\": " << JsonString(arguments[i])
            << ", \"result\": " << MatchAccount(arguments.first(), arguments[i]) << "}\n";
    }
    return 0;
}

int RulesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString workdir;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--workdir")) {
        workdir = arguments[1];
    } else if (!arguments.isEmpty()) {
        err << kRulesUsage;
        return 2;
    }
    if (!EnterWorkingFolder(workdir, err))
        return 2;
    try {
        const QString database = DatabaseFile(DatabaseFolderSetting(IniFile(SettingsFilePath())));
        if (!QFileInfo::exists(database))
            return 0;
        // Read alone: the tool changes nothing in the officer's database.
        auto store = KeyedStore::OpenReadOnly(database, {QString::fromLatin1(kRulesTable)});
        TableCursor rules(*store, QString::fromLatin1(kRulesTable), true);
        rules.SetIndexFieldNames(QStringLiteral("ID"));
        for (rules.First(); !rules.Eof(); rules.Next()) {
            QStringList fields;
            for (int i = 0; i < rules.FieldCount(); ++i) {
                FieldRef field = rules.Field(i);
                const bool number = field.Type() != FieldType::Text && field.Type() != FieldType::Date;
                fields << JsonString(field.Name()) + QStringLiteral(": ")
                              + (number ? field.AsString() : JsonString(field.AsString()));
            }
            out << u'{' << fields.join(QStringLiteral(", ")) << "}\n";
        }
        out.flush();
        return 0;
    } catch (const std::exception& error) {
        out.flush();
        err << QString::fromUtf8(error.what()) << '\n';
    }
    return 2;
}
