#pragma once

#include <QDate>
#include <QString>

// A date of a document summary: "dd.MM.yy", and "00.00.00" for no date.
QString SummaryDate(const QDate& date);

// The date check of a stay document and of a migration card against a reference date (the message's DATE_P):
// false when the stay starts after it, or starts after it ends; an end of 01.01.2099 means "open".
bool CheckStayDates(const QDate& start, const QDate& end, const QDate& reference);
