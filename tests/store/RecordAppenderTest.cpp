// Records added by position beside those a cursor adds: the same values stored, the same refusals, and the
// cursors open on the table kept up to date.

#include "store/RecordAppender.h"
#include "TempWorkDir.h"
#include "common/Dates.h"
#include "dayselect/DayTables.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Each test gets its own working folder and a store opened on its database file there.
class RecordAppenderTest : public ::testing::Test
{
protected:
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // Every field but ID of the record, each as SQLite quotes it: its storage class and its exact bytes.
    QStringList Stored(const char* table, qint64 id)
    {
        // The table must be one FindTable knows, and its field list sets the order of the values
        // returned.
        const TableDef& def = *FindTable(QLatin1String(table));
        QStringList columns;
        for (const FieldDef& field : def.fields) {
            // ID is left out because the two records compared always have different IDs.
            if (field.name != QLatin1String("ID"))
                columns.append(QStringLiteral("quote(\"%1\")").arg(field.name));
        }
        // quote() keeps the storage class in the text. The integer 15 reads as 15, the real 15.0
        // as 15.0 and the text '15' as '15', so a value stored with another class than the
        // cursor's shows as a difference.
        Statement read = store->Prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(columns.join(u','), QLatin1String(table)));
        read.BindInt(1, id);
        QStringList values;
        // When no record has the ID, the list is empty.
        if (read.Step()) {
            for (int i = 0; i < columns.size(); ++i)
                values.append(read.ColumnText(i));
        }
        return values;
    }

    // Members are destroyed in reverse order, so the store is closed before the working folder
    // goes.
    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

// Each value goes once through a cursor and once through an appender. The refusal messages must be
// equal, and when both accept, every stored field must match byte for byte.
TEST_F(RecordAppenderTest, StoresAndRefusesWhatACursorDoes)
{
    // A high surrogate with no low one after it, which has no valid UTF-8 encoding of its own.
    const QString loneSurrogate = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd");
    const struct
    {
        const char* table;
        const char* field;
        QVariant value;
    } cases[] = {
        {kOpersTable, "NAMEU0", QStringLiteral("ООО \"Ромашка\"")},
        {kOpersTable, "VO", QStringLiteral("100123")},                        // cut to the width
        {kOpersTable, "VO", QStringLiteral("10  ")},                          // without its trailing blanks
        {kOpersTable, "VO", QStringLiteral("1001 ")},                         // both
        {kOpersTable, "NAMEU0", QStringLiteral("Ёлка \t")},                   // only blanks are trailing
        {kOpersTable, "NAMEU0", loneSurrogate},                               // no UTF-8 of its own
        {kOpersTable, "NAMEU0", QStringLiteral("a\U0001F600b")},              // a pair
        {kOpersTable, "VO", qint64(6001)},                                    // a number into text
        {kOpersTable, "VO", 12.5},                                            //
        {kOpersTable, "VO", QDate(2026, 3, 2)},                               // a date into text
        {kOpersTable, "VO", true},                                            //
        {kOpersTable, "TU0", QStringLiteral(" 2 ")},                          // text into a number
        {kOpersTable, "TU0", QStringLiteral("ЮЛ")},                           // refused
        {kOpersTable, "TU0", 2.6},                                            // rounded
        {kOpersTable, "TU0", qint64(std::numeric_limits<qint32>::max()) + 1}, // out of range
        {kKeywordsTable, "TU0", qint64(40000)},                               // out of a short's range
        {kKeywordsTable, "TU0", qint64(-32768)},
        {kOpersTable, "SUME", 1234.56},
        {kOpersTable, "SUME", -0.0},
        {kOpersTable, "SUME", std::numeric_limits<double>::quiet_NaN()}, // refused
        {kOpersTable, "SUME", qint64(15)},                               // an integer into a float
        {kOpersTable, "SUME", QStringLiteral("1 234,5")},                // refused
        {kOpersTable, "SUME", QStringLiteral("1234,5")},
        {kOpersTable, "DATA", QDate(2026, 3, 2)},
        {kOpersTable, "DATA", QDate()},            // the zero date
        {kOpersTable, "DATA", QDate(12026, 1, 1)}, // a year out of four digits
        {kOpersTable, "DATA", QStringLiteral("02.03.2026")},
        {kOpersTable, "DATA", QStringLiteral("2026-03-02")},
        {kOpersTable, "DATA", QStringLiteral("32.03.2026")}, // refused
        {kOpersTable, "DATA", qint64(5)},                    // refused
        {kOpersTable, "DATA", QVariant()},                   // empty
    };
    // A new cursor and appender for every case keep one case's values or refusal out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " = " + c.value.toString().toStdString());
        const QString table = QLatin1String(c.table);
        TableCursor cursor(*store, table);
        cursor.Append();
        QString cursorRefusal;
        // This stays 0 when the cursor refuses the value.
        qint64 cursorId = 0;
        try {
            cursor.Field(QLatin1String(c.field)).SetAsVariant(c.value);
            cursor.Post();
            cursorId = cursor.Bookmark();
        } catch (const StoreError& error) {
            cursorRefusal = error.Message();
        }

        RecordAppender appender(*store, table);
        appender.Clear();
        QString appenderRefusal;
        qint64 appenderId = 0;
        try {
            // Only the field named by the case is set, so its conversion is the one difference
            // from an empty record.
            appender.SetVariant(appender.Def().FieldIndex(QLatin1String(c.field)), c.value);
            appenderId = appender.Insert();
        } catch (const StoreError& error) {
            appenderRefusal = error.Message();
        }

        // Both are empty when the value is accepted.
        EXPECT_EQ(appenderRefusal, cursorRefusal);
        if (cursorRefusal.isEmpty()) {
            // The appender's record comes after the cursor's, so a larger ID shows that two
            // distinct records exist to compare.
            ASSERT_GT(appenderId, cursorId);
            EXPECT_EQ(Stored(c.table, appenderId), Stored(c.table, cursorId));
        }
    }
}

TEST_F(RecordAppenderTest, ReplacesTheFirstRecordOfItsKeyAndTheCursorsOnTheTableSeeIt)
{
    const QString table = QLatin1String(kKeywordsTable);
    TableCursor keys(*store, table);
    // Two records share IDDOC 7, "a" before "b", so "the first of its key" picks out one of them.
    for (const char* number : {"a", "b"}) {
        keys.Append();
        keys.Field("IDDOC").SetAsInteger(7);
        keys.Field("Number").SetAsString(QLatin1String(number));
        keys.Post();
    }
    RecordAppender appender(*store, table);
    const int document = appender.Def().FieldIndex("IDDOC");
    const int number = appender.Def().FieldIndex("Number");

    KeyedStore::Transaction transaction(*store);
    // Read within the write lock, the record is kept by the cursor until the store says it changed.
    ASSERT_TRUE(keys.FindKey({7}));
    EXPECT_EQ(keys.Field("Number").AsString(), "a");
    const qint64 first = keys.Bookmark();

    appender.Clear();
    appender.SetInteger(document, 7);
    appender.SetText(number, "c");
    EXPECT_TRUE(appender.Holds(document));
    // Replacing keeps the ID of the record it replaces.
    EXPECT_EQ(appender.InsertOrReplace(document), first);
    // The cursor still holds its copy of the record until it is refreshed.
    keys.Refresh();
    EXPECT_EQ(keys.Field("Number").AsString(), "c");
    // The replaced record keeps its place ahead of "b".
    keys.Next();
    EXPECT_EQ(keys.Field("Number").AsString(), "b");

    // No Clear here, so Number is still "c" and only the key changes. No record has IDDOC 8 yet,
    // so this one is added.
    appender.SetInteger(document, 8);
    EXPECT_FALSE(appender.Holds(document));
    const qint64 added = appender.InsertOrReplace(document);
    EXPECT_GT(added, first);
    // This is the largest IDDOC now in the table: 8 over 7.
    EXPECT_EQ(appender.Largest(document), 8);
    ASSERT_TRUE(keys.FindKey({8}));
    EXPECT_EQ(keys.Bookmark(), added);
    // The three records are "c" (which replaced "a"), "b" and the new one with key 8.
    EXPECT_EQ(keys.RecordCount(), 3);
    transaction.Commit();

    RecordAppender empty(*store, QLatin1String(kOpersItTable));
    // An empty table gives 0 as its largest value.
    EXPECT_EQ(empty.Largest(empty.Def().FieldIndex("Group")), 0);
}

TEST_F(RecordAppenderTest, UndoTakesARecordOutOnlyWithinTheTransactionThatAddedIt)
{
    RecordAppender appender(*store, QLatin1String(kKeywordsTable));
    const int document = appender.Def().FieldIndex("IDDOC");
    TableCursor keys(*store, QLatin1String(kKeywordsTable));
    qint64 undone = 0;
    {
        KeyedStore::Transaction transaction(*store);
        appender.Clear();
        appender.SetInteger(document, 1);
        undone = appender.Insert();
        // The record was added in this same transaction, so Undo removes it. The commit then keeps
        // nothing of it.
        EXPECT_TRUE(appender.Undo(undone));
        transaction.Commit();
    }
    EXPECT_FALSE(keys.GotoBookmark(undone));

    // The appender still holds the last values, with IDDOC changed to 2.
    appender.SetInteger(document, 2);
    const qint64 kept = appender.Insert();
    // No transaction is open: whatever added the record has committed it.
    EXPECT_FALSE(appender.Undo(kept));
    EXPECT_TRUE(keys.GotoBookmark(kept));
}

} // namespace
