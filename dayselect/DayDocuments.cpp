/*
 * Keeps the day list in "dates_dbt" and removes a day's documents, keys and marks through
 * KeyedStore cursors. A load calls AddLoadedDay first, which flags the day as loading, and
 * SetDayCountDocs last, which stores the count and clears the flag; LoadedDays reads that flag
 * back as completeness. ClearDay asks the officer, then clears the documents before the marks and
 * leaves the day's record at a count of 0.
 */
#include "dayselect/DayDocuments.h"

#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/ProgressPhase.h"
#include "dayselect/DayTables.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <memory>

namespace {
// Deleting a day of a hundred thousand documents one transaction each would spend its time in the journal.
constexpr int kBatch = 1000;

// Deletes the records of the range from the last one back, committing every batch; `before` runs before each.
template <typename Before>
void DeleteBackwards(KeyedStore& store, TableCursor& cursor, ProgressPhase& phase, Before before)
{
    // Example: 2500 deletions commit at 1000 and 2000, and the last 500 go with the final commit.
    // With exactly 1000, the final commit closes a transaction with nothing in it.
    int inBatch = 0;
    auto batch = std::make_unique<KeyedStore::Transaction>(store);
    cursor.Last();
    // The loop ends once the cursor has no record left in the range.
    while (cursor.HasRecord()) {
        // Runs before Delete, while the cursor still stands on the record the callback may need.
        before();
        cursor.Delete();
        phase.Step();
        if (++inBatch == kBatch) {
            batch->Commit();
            batch = std::make_unique<KeyedStore::Transaction>(store);
            inBatch = 0;
        }
    }
    batch->Commit();
}
} // namespace

bool FieldInTable(const TableDef& table, const QString& field)
{
    for (const FieldDef& def : table.fields) {
        if (def.name == field)
            return true;
    }
    return false;
}

QList<LoadedDay> LoadedDays(KeyedStore& store)
{
    QList<LoadedDay> days;
    TableCursor dates(store, QString::fromLatin1(kDatesTable), true);
    // The Date index orders the list from the earliest day.
    dates.SetIndexFieldNames(QStringLiteral("Date"));
    for (dates.First(); !dates.Eof(); dates.Next())
        days.append({dates.Field(QStringLiteral("Date")).AsDate(), dates.Field(QStringLiteral("CountDocs")).AsInteger(),
                     dates.Field(QStringLiteral("Loading")).AsInteger() == 0});
    return days;
}

void AddLoadedDay(KeyedStore& store, const QDate& day)
{
    TableCursor dates(store, QString::fromLatin1(kDatesTable));
    dates.SetIndexFieldNames(QStringLiteral("Date"));
    // An existing day is reused with its count kept, so reloading a day flags it as incomplete
    // without adding a second record.
    if (dates.FindKey({day})) {
        dates.Edit();
    } else {
        dates.Append();
        dates.Field(QStringLiteral("Date")).SetAsDate(day);
        dates.Field(QStringLiteral("CountDocs")).SetAsInteger(0);
    }
    dates.Field(QStringLiteral("Loading")).SetAsInteger(1);
    dates.Post();
}

void SetDayCountDocs(KeyedStore& store, const QDate& day, qint64 count)
{
    TableCursor dates(store, QString::fromLatin1(kDatesTable));
    dates.SetIndexFieldNames(QStringLiteral("Date"));
    // A day with no record is left alone; nothing is added.
    if (!dates.FindKey({day}))
        return;
    dates.Edit();
    dates.Field(QStringLiteral("CountDocs")).SetAsInteger(count);
    dates.Field(QStringLiteral("Loading")).SetAsInteger(0);
    dates.Post();
}

bool HasDayDocuments(KeyedStore& store, const QDate& day)
{
    TableCursor opers(store, QString::fromLatin1(kOpersTable), true);
    opers.SetIndexFieldNames(QStringLiteral("DATA"));
    // On the DATA index, FindKey answers whether any document carries that date.
    return opers.FindKey({day});
}

qint64 DayDocumentCount(KeyedStore& store, const QDate& day)
{
    TableCursor opers(store, QString::fromLatin1(kOpersTable), true);
    opers.SetIndexFieldNames(QStringLiteral("DATA"));
    // A range of a single date on the DATA index counts only that day's documents.
    opers.SetRange({day}, {day});
    return opers.RecordCount();
}

void ClearDayDocuments(KeyedStore& store, const QDate& day, Progress& progress)
{
    qint64 count = 0;
    // The progress total is the stored count for the day, or 0 when the day is not listed; if the
    // day is listed twice, the last match wins.
    for (const LoadedDay& loaded : LoadedDays(store)) {
        if (loaded.date == day)
            count = loaded.countDocs;
    }
    ProgressPhase phase(progress, QStringLiteral("Чистим:"), count);
    TableCursor opers(store, QString::fromLatin1(kOpersTable));
    opers.SetIndexFieldNames(QStringLiteral("DATA"));
    opers.SetRange({day}, {day});
    TableCursor keywords(store, QString::fromLatin1(kKeywordsTable));
    keywords.SetIndexFieldNames(QStringLiteral("IDDOC"));
    DeleteBackwards(store, opers, phase, [&] {
        try {
            // A document whose keys are gone or damaged is deleted all the same.
            KeyedStore::Transaction keys(store);
            // The key record is looked up by the document's bookmark on the IDDOC index. A
            // StoreError is swallowed, so the document is deleted anyway.
            if (keywords.FindKey({opers.Bookmark()}))
                keywords.Delete();
            keys.Commit();
        } catch (const StoreError&) {
        }
    });
    // Count 0 with the loading flag cleared: the day stays listed as complete but empty.
    SetDayCountDocs(store, day, 0);
}

void ClearDayTotals(KeyedStore& store, const QDate& day, Progress& progress)
{
    TableCursor marked(store, QString::fromLatin1(kOpersItTable));
    marked.SetIndexFieldNames(QStringLiteral("ForDate;Group;VO"));
    marked.SetRange({day}, {day});
    ProgressPhase phase(progress, QStringLiteral("Чистим итоги:"), marked.RecordCount());
    // One statement: a large bank's day holds tens of thousands of marks.
    KeyedStore::Transaction clear(store);
    // The whole range goes in one call, so progress moves in a single step after the commit.
    const qint64 deleted = marked.DeleteRange();
    clear.Commit();
    phase.Advance(deleted);
}

bool ClearDay(KeyedStore& store, const QDate& day, Progress& progress)
{
    if (!Ui().AskYesDefaultNo(
            QStringLiteral("Удаление загруженных документов"),
            QStringLiteral("Вы действительно хотите очистить %1 от загруженных документов?").arg(DayText(day))))
        return false;
    ClearDayDocuments(store, day, progress);
    ClearDayTotals(store, day, progress);
    return true;
}

QString DayText(const QDate& day)
{
    // The day comes first, as in "05.03.2024" for 5 March.
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString IncompleteDayText()
{
    return QStringLiteral("не загружен полностью");
}
