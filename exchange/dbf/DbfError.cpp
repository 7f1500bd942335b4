/*
 * Builds DbfError, whose what() text joins the message shown to the user with the detail meant for
 * logs.
 */
#include "exchange/dbf/DbfError.h"

namespace {
std::string Joined(const QString& message, const QString& detail)
{
    // An empty detail leaves what() as the bare message; otherwise the detail follows on its own
    // line.
    return (detail.isEmpty() ? message : message + u'\n' + detail).toStdString();
}
} // namespace

DbfError::DbfError(DbfFault fault, const QString& message, const QString& detail)
    : std::runtime_error(Joined(message, detail)), m_Fault(fault), m_Message(message), m_Detail(detail)
{
}

DbfError DbfError::Invalid(DbfFault fault, const QString& fileName, const QString& what)
{
    // Only TooManyFields gets its own user message; every other fault shows the generic one.
    const QString message = fault == DbfFault::TooManyFields
                                ? QStringLiteral("Invalid DBF file: more than 4095 fields.")
                                : QStringLiteral("Invalid DBF file.");
    // For example, "a.dbf" and "no header end" give the detail "a.dbf: no header end".
    return DbfError(fault, message, QStringLiteral("%1: %2").arg(fileName, what));
}
