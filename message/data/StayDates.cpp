/*
 * Formats document summary dates and checks a stay's dates against a reference date. Zero dates
 * count as not given, and an EmptyDate end skips the order check.
 */
#include "message/data/StayDates.h"

#include "common/Dates.h"

QString SummaryDate(const QDate& date)
{
    if (!date.isValid() || date == ZeroDate())
        return QStringLiteral("00.00.00");
    return date.toString(QStringLiteral("dd.MM.yy"));
}

bool CheckStayDates(const QDate& start, const QDate& end, const QDate& reference)
{
    const bool startGiven = start.isValid() && start != EmptyDate() && start != ZeroDate();
    if (startGiven && start > reference)
        return false;
    if (end == EmptyDate())
        return true;
    const bool endGiven = end.isValid() && end != ZeroDate();
    // An invalid start never fails the order check.
    if (endGiven && start.isValid() && start > end)
        return false;
    return true;
}
