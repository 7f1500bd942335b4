/*
 * Composes the refusal form of the stay document line: a digit for the kind, then the number, the
 * start and end dates and the refusal text.
 */
#include "message/TVDDlgOtkaz.h"

#include "directories/CodeLists.h"
#include "message/data/StayDates.h"

QString TVDDlgOtkaz::RefusalDocSummary() const
{
    const QString number = m_Data.VD05.trimmed();
    const QString text = m_Data.VD_OTKAZ.trimmed();
    if (m_Data.kindIndex < 0 && number.isEmpty() && m_Data.VD06 == ZeroDate() && m_Data.VD07 == ZeroDate()
        && text.isEmpty())
        return {};
    const QString code = StayDocCode(m_Data.kindIndex);
    // Kind codes 33, 34 and 32 give 1, 2 and 3, and any other code gives 4. An empty number prints
    // as 0, and the final trim drops the trailing blank left by an empty text.
    int digit = 4;
    if (code == QLatin1String("33"))
        digit = 1;
    else if (code == QLatin1String("34"))
        digit = 2;
    else if (code == QLatin1String("32"))
        digit = 3;
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(QString::number(digit), number.isEmpty() ? QStringLiteral("0") : number, SummaryDate(m_Data.VD06),
             SummaryDate(m_Data.VD07), text)
        .trimmed();
}
