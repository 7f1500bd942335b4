#pragma once

#include <QDate>
#include <QList>
#include <QString>

class KeyedStore;
class Progress;
struct TableDef;

// The documents of the loaded days and what hangs on them: the purpose keys of each document, the day list, and
// the clearing of a day. Everything here runs without windows; the caller gives the progress display.

// Whether the table has a field of exactly this name (letter case counts).
bool FieldInTable(const TableDef& table, const QString& field);

// A loaded day as the list shows it.
struct LoadedDay
{
    QDate date;
    qint64 countDocs = 0;
    bool complete = true; // false while a load of the day has not gone through its whole file
};
// Every loaded day, the earliest first.
QList<LoadedDay> LoadedDays(KeyedStore& store);
// The day's record in "dates_dbt", added with no documents when there is none, marked as being loaded: it shows as
// incomplete until SetDayCountDocs, whatever stops the load before.
void AddLoadedDay(KeyedStore& store, const QDate& day);
// The day's documents are all there: their count, and the day complete.
void SetDayCountDocs(KeyedStore& store, const QDate& day, qint64 count);
// Whether "opers_dbt" holds a document of the day.
bool HasDayDocuments(KeyedStore& store, const QDate& day);
// How many documents of the day "opers_dbt" holds.
qint64 DayDocumentCount(KeyedStore& store, const QDate& day);

// Deletes the day's documents with their keys, from the last one back, and sets the day's count of documents to
// 0; a key record that cannot be found or deleted does not keep its document. Phase "Чистим:".
void ClearDayDocuments(KeyedStore& store, const QDate& day, Progress& progress);
// Deletes the day's marked documents, from the last one back. Phase "Чистим итоги:".
void ClearDayTotals(KeyedStore& store, const QDate& day, Progress& progress);

// The officer's "Очистить день": asks, then clears the documents and the marks of the day, which stays listed.
// True when the day was cleared.
bool ClearDay(KeyedStore& store, const QDate& day, Progress& progress);

// A date as the day list shows it.
QString DayText(const QDate& day);
// What the day list and the tool add to a day whose load has not gone through its whole file.
QString IncompleteDayText();
