#pragma once

#include <QDate>
#include <QString>

// The value of an empty date field: 30 December 1899.
QDate ZeroDate();

// Written into exchange files in place of a date not given: 1 January 2099.
QDate EmptyDate();

// True for ZeroDate, EmptyDate and an invalid date.
bool IsEmptyDate(const QDate& date);

// "dd.MM.yy", failing that "dd.MM.yyyy"; anything else gives ZeroDate. Two-digit years fall in the hundred years
// around today (fifty back, forty-nine ahead), as the officers' older tools read them.
QDate ParseDate(const QString& text);
// The full year of a two-digit year as ParseDate reads it.
int ExpandTwoDigitYear(int year);

// The date as the officers' systems write a short date, "dd.MM.yyyy" (the export's counters in "Mirta.ini", the
// message date of an exchange file); ParseDate reads it back.
QString ShortDateText(const QDate& date);

// The text form used in the store: ISO "yyyy-MM-dd"; an invalid date is stored as ZeroDate.
QString DateToStoreText(const QDate& date);
QDate DateFromStoreText(const QString& text);
