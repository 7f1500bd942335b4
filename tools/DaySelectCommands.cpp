#include "tools/DaySelectCommands.h"

#include "common/Dates.h"
#include "dayselect/AccountList.h"
#include "dayselect/PurposeKeys.h"
#include "tools/DbfDump.h"

#include <QTextStream>

namespace {
const char* const kPurposeUsage = "Usage: mirta-tool purpose TEXT...\n";
const char* const kAccountsUsage = "Usage: mirta-tool accounts LIST ACCOUNT...\n";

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
