/*
 * Tests of TableCursor over a KeyedStore: key orders with ID as the tie-break, Bof and Eof at both
 * ends, ranges and filters, finds, block reads, walks that see other cursors' writes, typed field
 * conversion, errors, transactions and savepoints, refreshing a kept record, read-only opening,
 * writes by ID and the scoped page cache. The fixture opens a store in a temporary folder for each
 * test. Add posts rows through its own cursor and returns their bookmarks. Walk and WalkBack list
 * the order a cursor shows, which each test compares with the IDs it derives from its own rows.
 */
#include "store/TableCursor.h"
#include "TempWorkDir.h"
#include "common/Dates.h"
#include "dayselect/DayTables.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/PageCache.h"
#include "store/StoreError.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One message's values for the three fields Add sets; every other field keeps its empty value.
struct Msg
{
    QDate dateP;
    int numFile;
    int numbP;
};

class TableCursorTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each test opens its own database file, and the
    // first test below shows it starts with no messages.
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // Appends messages in the given order and returns their IDs.
    std::vector<qint64> Add(const std::vector<Msg>& messages)
    {
        // A cursor of its own, so Add leaves the position, order and range of the test's cursors
        // untouched.
        TableCursor table(*store, kMessageTable);
        std::vector<qint64> ids;
        for (const Msg& m : messages) {
            table.Append();
            table.Field("DATE_P").SetAsDate(m.dateP);
            table.Field("NUMFILE").SetAsInteger(m.numFile);
            table.Field("NUMB_P").SetAsInteger(m.numbP);
            table.Post();
            // Read after Post, so the bookmark is the ID just assigned; on a fresh table that is
            // 1, 2, 3 and so on.
            ids.push_back(table.Bookmark());
        }
        return ids;
    }

    // IDs in the cursor's order, walked forward.
    static std::vector<qint64> Walk(TableCursor& cursor)
    {
        std::vector<qint64> ids;
        // The loop ends on Eof; Next past the last record sets Eof without moving, so each record
        // is listed once. On an empty view First already leaves Eof set and nothing is listed.
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            ids.push_back(cursor.Bookmark());
        return ids;
    }

    static std::vector<qint64> WalkBack(TableCursor& cursor)
    {
        std::vector<qint64> ids;
        // The loop tests Bof, not Eof, because Last itself leaves Eof set (see
        // NextAndPriorAtBothEnds).
        for (cursor.Last(); !cursor.Bof(); cursor.Prior())
            ids.push_back(cursor.Bookmark());
        return ids;
    }

    // Declared before store, so the store is destroyed first and the database is closed before the
    // folder object goes.
    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
    // Three consecutive days; many expected orders below rest on d1 < d2 < d3.
    const QDate d1{2026, 3, 1};
    const QDate d2{2026, 3, 2};
    const QDate d3{2026, 3, 3};
};

TEST_F(TableCursorTest, AutoIdIsAssignedOnPostAndReadBack)
{
    // A fresh table numbers the posted rows from 1.
    const auto ids = Add({{d1, 0, 0}, {d1, 0, 0}, {d2, 0, 0}});
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3}));

    // An explicit ID is kept; the next automatic one follows the highest.
    TableCursor table(*store, kMessageTable);
    // No ID is set on the second Append, so Post assigns one above the highest: 10 + 1 = 11.
    table.Append();
    table.Field("ID").SetAsInteger(10);
    table.Post();
    table.Append();
    table.Post();
    EXPECT_EQ(table.Bookmark(), 11);
    EXPECT_EQ(table.Field("ID").AsInteger(), 11);
}

// Rows by ID: 1 (d2,1,5), 2 (d1,2,7), 3 (d2,0,5), 4 (d1,2,1), 5 (d2,1,5), 6 (d1,0,9) as (DATE_P,
// NUMFILE, NUMB_P).
TEST_F(TableCursorTest, KeyOrdersBreakTiesById)
{
    // IDs 1..6
    Add({{d2, 1, 5}, {d1, 2, 7}, {d2, 0, 5}, {d1, 2, 1}, {d2, 1, 5}, {d1, 0, 9}});
    TableCursor table(*store, kMessageTable);

    struct Case
    {
        const char* order;
        std::vector<qint64> ids;
    };
    // For "DATE_P;NUMFILE" the d1 rows give 6 (0), then 2 and 4 tied on 2 and broken by ID; on d2
    // they give 3 (0), then 1 and 5. Adding NUMB_P puts 4 (1) before 2 (7). In "NUMB_P", 1, 3 and
    // 5 all hold 5 and follow ID.
    const Case cases[] = {
        {"DATE_P;ID", {2, 4, 6, 1, 3, 5}},
        {"DATE_P;NUMFILE", {6, 2, 4, 3, 1, 5}},
        {"DATE_P;NUMFILE;NUMB_P", {6, 4, 2, 3, 1, 5}},
        {"NUMB_P", {4, 1, 3, 5, 2, 6}},
        {"ID", {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        table.SetIndexFieldNames(c.order);
        EXPECT_EQ(Walk(table), c.ids) << c.order;
        // Walking back must give exactly the reverse, so ties are broken by ID in both directions.
        std::vector<qint64> reversed(c.ids.rbegin(), c.ids.rend());
        EXPECT_EQ(WalkBack(table), reversed) << c.order;
    }
}

TEST_F(TableCursorTest, NextAndPriorAtBothEnds)
{
    // An empty table has Bof and Eof both set; Next and Prior then do not move, and Bookmark reads
    // 0 without a record.
    TableCursor table(*store, kMessageTable);
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.IsEmpty());
    table.Next();
    table.Prior();
    EXPECT_FALSE(table.HasRecord());
    EXPECT_EQ(table.Bookmark(), 0);

    Add({{d1, 0, 0}, {d2, 0, 0}});
    table.First();
    EXPECT_TRUE(table.Bof());
    EXPECT_FALSE(table.Eof());
    table.Prior(); // before the first: stays, Bof
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.Bookmark(), 1);
    table.Next();
    EXPECT_FALSE(table.Bof());
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.Bookmark(), 2);
    table.Next(); // past the last: stays, Eof
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.Bookmark(), 2);
    // Last puts the cursor on the last record with Eof set, as Next past the end does; Prior then
    // clears Eof and moves to ID 1.
    table.Last();
    EXPECT_TRUE(table.Eof());
    table.Prior();
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.Bookmark(), 1);
}

TEST_F(TableCursorTest, RangesOnOneAndTwoLeadingFieldsCountInside)
{
    // Rows by ID: 1 (d1,1), 2 (d2,1), 3 (d2,2), 4 (d2,2), 5 (d2,0), 6 (d3,2) as (DATE_P, NUMFILE).
    Add({{d1, 1, 0}, {d2, 1, 0}, {d2, 2, 0}, {d2, 2, 0}, {d2, 0, 0}, {d3, 2, 0}});
    TableCursor table(*store, kMessageTable);
    table.SetIndexFieldNames("DATE_P;NUMFILE");
    EXPECT_EQ(table.RecordCount(), 6);

    // One value per end compares the leading field only: the d2 rows 2, 3, 4 and 5, shown by
    // NUMFILE then ID as 5 (0), 2 (1), 3 and 4 (2).
    table.SetRange({d2}, {d2});
    EXPECT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(Walk(table), (std::vector<qint64>{5, 2, 3, 4}));
    EXPECT_EQ(WalkBack(table), (std::vector<qint64>{4, 3, 2, 5}));

    table.SetRange({d2, 2}, {d2, 2});
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(Walk(table), (std::vector<qint64>{3, 4}));

    // Compared as pairs: (d1,1) is ID 1, then the d2 rows with NUMFILE up to 1 are 5 (0) and 2
    // (1); 3 and 4 hold 2 and fall outside.
    table.SetRange({d1, 1}, {d2, 1}); // spans two dates: (d1,1) .. (d2,1) inclusive
    EXPECT_EQ(Walk(table), (std::vector<qint64>{1, 5, 2}));

    // A range with no rows: the count is 0, and Eof and IsEmpty report the view, not the table.
    table.SetRange({QDate(2027, 1, 1)}, {QDate(2027, 1, 1)});
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.IsEmpty());

    table.CancelRange();
    EXPECT_EQ(table.RecordCount(), 6);
}

TEST_F(TableCursorTest, FindKeyAndFindNearest)
{
    // Rows by ID: 1 (NUMB_P 10), 2 (20), 3 (20), 4 (40), with dates d1, d1, d2, d3.
    Add({{d1, 0, 10}, {d1, 0, 20}, {d2, 0, 20}, {d3, 0, 40}});
    TableCursor table(*store, kMessageTable);
    table.SetIndexFieldNames("NUMB_P");

    EXPECT_TRUE(table.FindKey({20}));
    EXPECT_EQ(table.Bookmark(), 2); // the first of the ties
    EXPECT_FALSE(table.FindKey({30}));
    EXPECT_EQ(table.Bookmark(), 2); // not found: the cursor stays

    struct Case
    {
        int key;
        qint64 id;
        bool eof;
    };
    // FindNearest lands on the first record whose key is not less than the one given: 15 and 20 go
    // to ID 2, 21 to ID 4 (40). A key above every record leaves the cursor on the last record with
    // Eof set.
    const Case cases[] = {{5, 1, false},  {10, 1, false}, {15, 2, false}, {20, 2, false},
                          {21, 4, false}, {40, 4, false}, {41, 4, true}};
    for (const Case& c : cases) {
        table.FindNearest({c.key});
        EXPECT_EQ(table.Bookmark(), c.id) << c.key;
        EXPECT_EQ(table.Eof(), c.eof) << c.key;
    }

    // On a compound order, by the leading field only and by both.
    table.SetIndexFieldNames("DATE_P;ID");
    // A single value on a two-field order matches the leading field; the first d2 row is ID 3.
    EXPECT_TRUE(table.FindKey({d2}));
    EXPECT_EQ(table.Bookmark(), 3);
    // The first row not less than (d1, ID 2) is ID 2 itself.
    table.FindNearest({d1, 2});
    EXPECT_EQ(table.Bookmark(), 2);
    // Text is read in the day.month.year form that AsString gives for dates below, so this is d2.
    EXPECT_TRUE(table.FindKey({"02.03.2026"})); // a date given as text
    EXPECT_EQ(table.Bookmark(), 3);
}

TEST_F(TableCursorTest, KeyRangeIntegersGiveOneFieldOfTheMatchesInKeyOrder)
{
    // Rows by ID as (DATE_P, NUMFILE, NUMB_P): 1 (d2,3,10), 2 (d2,1,20), 3 (d1,2,30), 4 (d2,2,40),
    // 5 (d2,1,50), 6 (d3,2,60), 7 (d2,0,70).
    Add({{d2, 3, 10}, {d2, 1, 20}, {d1, 2, 30}, {d2, 2, 40}, {d2, 1, 50}, {d3, 2, 60}, {d2, 0, 70}});
    TableCursor table(*store, kMessageTable);
    table.SetIndexFieldNames("DATE_P;NUMFILE");
    // KeyRangeIntegers takes the column to return by its index in the table definition.
    const int numbP = table.Def().FieldIndex("NUMB_P");
    const int id = table.Def().FieldIndex("ID");

    struct Case
    {
        QDate date;
        int low, high;
        std::vector<qint64> numbers;
    };
    // For d2 and NUMFILE 1..2 the rows are 2 and 5 (1, tied and ordered by ID), then 4 (2), so
    // NUMB_P 20, 50, 40. The only d1 row has NUMFILE 2, below 3..9.
    const Case cases[] = {
        {d2, 1, 2, {20, 50, 40}},         // both ends included, ties by ID
        {d2, 0, 9, {70, 20, 50, 40, 10}}, // the whole date, nothing of the others
        {d2, 2, 1, {}},                   // an empty span
        {d1, 3, 9, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.KeyRangeIntegers(numbP, {c.date}, c.low, c.high), c.numbers) << c.low << ".." << c.high;
    // ID is returned instead of NUMB_P: the only d2 row with NUMFILE 3 is ID 1.
    EXPECT_EQ(table.KeyRangeIntegers(id, {"02.03.2026"}, 3, 3), (std::vector<qint64>{1})); // a date given as text

    // The cursor's range still applies, and the cursor stays where it stood.
    table.SetRange({d2, 2}, {d3, 9});
    const qint64 standing = table.Bookmark();
    // Inside the range (d2,2)..(d3,9), rows 7, 2 and 5 have NUMFILE below 2, so only 4 (40) and 1
    // (10) are left.
    EXPECT_EQ(table.KeyRangeIntegers(numbP, {d2}, 0, 9), (std::vector<qint64>{40, 10}));
    EXPECT_EQ(table.Bookmark(), standing);

    // Every key field compared leaves no field for the span.
    EXPECT_THROW(table.KeyRangeIntegers(numbP, {d2, 1}, 0, 9), StoreError);
}

TEST_F(TableCursorTest, DeleteRangeRemovesTheRangeAndFilterAndNothingElse)
{
    // Rows by ID as (DATE_P, NUMFILE): 1 (d1,1), 2 (d2,1), 3 (d2,2), 4 (d2,1), 5 (d3,1), 6 (d2,3).
    // The range keeps 2, 4 and 3, and the filter keeps 2 and 4.
    const std::vector<qint64> ids = Add({{d1, 1, 10}, {d2, 1, 20}, {d2, 2, 30}, {d2, 1, 40}, {d3, 1, 50}, {d2, 3, 60}});
    TableCursor table(*store, kMessageTable);
    table.SetIndexFieldNames("DATE_P;NUMFILE");
    table.SetRange({d2, 1}, {d2, 2});
    table.SetFilter("NUMFILE=1");
    table.SetFiltered(true);
    ASSERT_TRUE(table.HasRecord());
    EXPECT_EQ(table.DeleteRange(), 2);
    // Row 3 is still in the range but is filtered out, so the view has no record left.
    EXPECT_FALSE(table.HasRecord());

    TableCursor all(*store, kMessageTable);
    all.SetIndexFieldNames("ID");
    // Rows 1, 3, 5 and 6 are still there: each lies outside the range or fails the filter.
    EXPECT_EQ(Walk(all), (std::vector<qint64>{ids[0], ids[2], ids[4], ids[5]}));
    // Without a range the whole table goes.
    EXPECT_EQ(all.DeleteRange(), 4);
    EXPECT_TRUE(all.IsEmpty());
}

TEST_F(TableCursorTest, FindAndNavigationStayInsideTheRange)
{
    Add({{d1, 0, 1}, {d2, 0, 2}, {d3, 0, 3}});
    TableCursor table(*store, kMessageTable);
    table.SetRange({d2}, {d2});
    // d1 lies outside the range, so FindKey fails even though such a row exists; Locate likewise
    // fails on NUMB_P 3, which only the d3 row holds.
    EXPECT_FALSE(table.FindKey({d1}));
    EXPECT_TRUE(table.Locate("NUMB_P", 2));
    EXPECT_FALSE(table.Locate("NUMB_P", 3));
    // ID 2 is the only row in the range, so Next sets Eof and leaves the cursor on it.
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.Bookmark(), 2);
}

TEST_F(TableCursorTest, RecordBlocksAndRowNumbersFollowTheView)
{
    std::vector<Msg> messages;
    for (int i = 0; i < 30; ++i)
        messages.push_back({i % 2 ? d1 : d2, 0, 30 - i}); // IDs 1..30; odd IDs on d2, even on d1
    Add(messages);
    TableCursor table(*store, kMessageTable);
    table.SetIndexFieldNames("NUMB_P");
    table.SetRange({1}, {20}); // NUMB_P 1..20: IDs 30 down to 11

    // A Record holds its values in FieldNames order, so this index picks out the ID of each one.
    const int idIndex = table.FieldNames().indexOf("ID");
    auto ids = [&](const std::vector<TableCursor::Record>& records) {
        std::vector<qint64> result;
        for (const auto& record : records)
            result.push_back(record[static_cast<size_t>(idIndex)].toLongLong());
        return result;
    };
    // The offset counts from the start of the range in the cursor's order: offset 0 gives NUMB_P
    // 1..4, that is IDs 30..27.
    const auto first = table.ReadRecords(0, 4);
    EXPECT_EQ(ids(first), (std::vector<qint64>{30, 29, 28, 27}));
    // The next block, by offset and from the last record read: the same rows.
    EXPECT_EQ(ids(table.ReadRecords(4, 3)), (std::vector<qint64>{26, 25, 24}));
    EXPECT_EQ(ids(table.ReadRecords(4, 3, &first.back())), (std::vector<qint64>{26, 25, 24}));
    // The range holds 20 rows, so from offset 18 only two are left; offset 20 is past the end and
    // gives nothing.
    EXPECT_EQ(ids(table.ReadRecords(18, 10)), (std::vector<qint64>{12, 11})); // clipped at the range's end
    EXPECT_TRUE(table.ReadRecords(20, 5).empty());

    ASSERT_TRUE(table.GotoBookmark(25));
    // ID 25 holds NUMB_P 6, the sixth row of the range, so its zero-based row is 5.
    EXPECT_EQ(table.RowOf(), 5);

    // Another cursor takes over the order and range, as the find window does.
    TableCursor other(*store, kMessageTable, true);
    other.CopyViewOf(table);
    other.First();
    EXPECT_EQ(other.Bookmark(), 30);
    EXPECT_EQ(other.RecordCount(), 20);
}

TEST_F(TableCursorTest, AWalkSeesWhatAnotherCursorWritesAhead)
{
    std::vector<Msg> messages;
    for (int i = 0; i < 10; ++i)
        messages.push_back({d1.addDays(i * 2), 0, i}); // IDs 1..10, two days apart
    Add(messages);
    TableCursor walker(*store, kMessageTable, true);
    TableCursor writer(*store, kMessageTable);
    walker.First();
    walker.Next(); // on ID 2; what follows has been read ahead
    ASSERT_EQ(walker.Bookmark(), 2);

    // d1 + 3 days lies between ID 2 (d1 + 2) and ID 3 (d1 + 4).
    writer.Append(); // sorts right after ID 2
    writer.Field("DATE_P").SetAsDate(d1.addDays(3));
    writer.Post();
    walker.Next();
    // The row posted by the other cursor must appear, even though the walker had read past that
    // point.
    EXPECT_EQ(walker.Bookmark(), writer.Bookmark());

    ASSERT_TRUE(writer.GotoBookmark(3)); // the next one goes
    writer.Delete();
    walker.Next();
    EXPECT_EQ(walker.Bookmark(), 4);

    // Dated 2027, ID 5 moves after ID 10, so the walk meets it last.
    ASSERT_TRUE(writer.GotoBookmark(5)); // and the one after moves behind the end
    writer.Edit();
    writer.Field("DATE_P").SetAsDate(QDate(2027, 1, 1));
    writer.Post();
    std::vector<qint64> rest;
    for (walker.Next(); !walker.Eof(); walker.Next())
        rest.push_back(walker.Bookmark());
    EXPECT_EQ(rest, (std::vector<qint64>{6, 7, 8, 9, 10, 5}));

    // Back again, then forward from a record reached another way.
    walker.Prior();
    EXPECT_EQ(walker.Bookmark(), 10);
    ASSERT_TRUE(walker.GotoBookmark(7));
    walker.Next();
    EXPECT_EQ(walker.Bookmark(), 8);
}

TEST_F(TableCursorTest, BookmarksPositionAnotherCursorOfTheTable)
{
    // Rows by ID as (DATE_P, NUMB_P): 1 (d1,3), 2 (d2,2), 3 (d3,1); by NUMB_P the order is 3, 2,
    // 1.
    Add({{d1, 0, 3}, {d2, 0, 2}, {d3, 0, 1}});
    TableCursor byDate(*store, kMessageTable);
    TableCursor byNumber(*store, kMessageTable, true);
    byNumber.SetIndexFieldNames("NUMB_P");

    byDate.First();
    // A bookmark is the record's ID, so it finds the same row in a cursor with another order.
    ASSERT_TRUE(byNumber.GotoBookmark(byDate.Bookmark()));
    EXPECT_EQ(byNumber.Field("NUMB_P").AsInteger(), 3);
    // In NUMB_P order the row before ID 1 (3) is ID 2 (2), which is dated d2.
    byNumber.Prior(); // moves in its own order
    EXPECT_EQ(byNumber.Field("DATE_P").AsDate(), d2);
    EXPECT_EQ(byDate.Bookmark(), 1); // the other cursor did not move
    EXPECT_FALSE(byNumber.GotoBookmark(99));
}

TEST_F(TableCursorTest, FieldsReadAndWrittenByType)
{
    TableCursor table(*store, kMessageTable);
    table.Append();
    // Text goes through each field's type: a comma decimal is accepted, blanks around an integer
    // are dropped, and a two-digit year is read as 2026.
    table.Field("VO").SetAsString("6001  ");               // trailing blanks are not stored
    table.Field("PRIM_1").SetAsString(QString(300, u'Ж')); // cut to the field's width
    table.Field("SUME").SetAsString("1234,56");
    table.Field("NUMFILE").SetAsString(" 7 ");
    table.Field("DATA").SetAsString("05.03.26");
    table.Field("DATE_PAY_D").SetAsVariant(QDate(2026, 1, 2));
    // A currency keeps four decimals, so 10.123456 reads back as 10.1235.
    table.Field("SUM").SetAsCurrency(10.123456);
    table.Post();

    TableCursor other(*store, kMessageTable);
    ASSERT_TRUE(other.GotoBookmark(table.Bookmark()));
    EXPECT_EQ(other.Field("VO").AsString(), "6001");
    EXPECT_EQ(other.Field("VO").AsInteger(), 6001);
    // 300 characters are cut to the field's width of 254.
    EXPECT_EQ(other.Field("PRIM_1").AsString(), QString(254, u'Ж'));
    EXPECT_DOUBLE_EQ(other.Field("SUME").AsFloat(), 1234.56);
    EXPECT_EQ(other.Field("SUME").AsString(), "1234.56");
    EXPECT_DOUBLE_EQ(other.Field("SUM").AsCurrency(), 10.1235);
    EXPECT_EQ(other.Field("NUMFILE").AsInteger(), 7);
    EXPECT_EQ(other.Field("DATA").AsDate(), QDate(2026, 3, 5));
    // A date reads back as text in day.month.year form with four digits for the year.
    EXPECT_EQ(other.Field("DATA").AsString(), "05.03.2026");
    EXPECT_EQ(other.Field("DATE_PAY_D").AsVariant().toDate(), QDate(2026, 1, 2));
    // Fields never written read as their empty values: zero is a number, a missing date is the zero date.
    EXPECT_EQ(other.Field("STATUS").AsVariant(), QVariant(qint64(0)));
    EXPECT_EQ(other.Field("DATE_S").AsDate(), ZeroDate());
    EXPECT_EQ(other.Field("DATE_S").AsString(), "");
    EXPECT_EQ(other.Field("TERROR").AsString(), "");

    const QStringList names = other.FieldNames();
    // FieldNames and FieldCount agree, in the table's column order from STATUS to NAMEFILE.
    EXPECT_EQ(names.size(), other.FieldCount());
    EXPECT_EQ(names.first(), "STATUS");
    EXPECT_TRUE(names.contains("IDU4"));
    EXPECT_EQ(names.last(), "NAMEFILE");
}

TEST_F(TableCursorTest, ErrorsCarryTheStoreMessage)
{
    Add({{d1, 0, 0}});
    TableCursor table(*store, kMessageTable);
    TableCursor readOnly(*store, kMessageTable, true);

    // Each of these throws StoreError before any write: an unknown field, a set outside Append or
    // Edit, a Post with nothing pending, writes through the read-only cursor, an order no index
    // backs, and an unknown table.
    EXPECT_THROW(table.Field("NO_SUCH"), StoreError);
    EXPECT_THROW(table.Field("VO").SetAsString("x"), StoreError); // not in edit mode
    EXPECT_THROW(table.Post(), StoreError);
    EXPECT_THROW(readOnly.Append(), StoreError);
    EXPECT_THROW(readOnly.Delete(), StoreError);
    EXPECT_THROW(table.SetIndexFieldNames("VO;DATA"), StoreError); // no index backs it
    EXPECT_THROW(TableCursor(*store, "nothing_dbt"), StoreError);
    // A filter that holds a second statement after a semicolon is refused.
    EXPECT_THROW(table.SetFilter("TU=1; DROP TABLE mirta_dbt"), StoreError);

    table.Append();
    // In Append mode, values the field cannot hold are refused when set: text that is no number,
    // 70000 beyond 16 bits and a day that does not exist.
    EXPECT_THROW(table.Field("NUMFILE").SetAsString("abc"), StoreError);
    EXPECT_THROW(table.Field("NUMFILE").SetAsInteger(70000), StoreError); // a 16-bit field
    EXPECT_THROW(table.Field("DATA").SetAsString("31.02.2026"), StoreError);
    // ID 1 was posted by Add, so the clash shows only at Post, carrying SQLite's UNIQUE constraint
    // text.
    table.Field("ID").SetAsInteger(1); // taken
    try {
        table.Post();
        FAIL() << "a duplicate ID was posted";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.Message().contains("UNIQUE")) << error.Message().toStdString();
    }
    // Cancel drops the pending Append, so the table still holds only the one row from Add.
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(TableCursorTest, EditDeleteAndEmptyTable)
{
    Add({{d1, 0, 1}, {d2, 0, 2}, {d3, 0, 3}});
    TableCursor table(*store, kMessageTable);

    table.First();
    // Moved to 31 December, ID 1 sorts last in the DATE_P order; the cursor follows it, so Next at
    // once sets Eof.
    table.Edit();
    table.Field("DATE_P").SetAsDate(QDate(2026, 12, 31)); // moves to the end of the order
    table.Post();
    EXPECT_EQ(table.Bookmark(), 1);
    table.Next();
    EXPECT_TRUE(table.Eof());

    table.Edit();
    table.Field("NUMB_P").SetAsInteger(99);
    // Cancel throws away the edit, and the field reads its stored value, 1, again.
    table.Cancel();
    EXPECT_EQ(table.Field("NUMB_P").AsInteger(), 1);

    // Deleting moves to the next record; deleting the last one leaves the new last one with Eof set.
    table.First(); // ID 2
    table.Delete();
    EXPECT_EQ(table.Bookmark(), 3);
    EXPECT_FALSE(table.Eof());
    table.Last(); // ID 1
    table.Delete();
    EXPECT_EQ(table.Bookmark(), 3);
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecordCount(), 1);

    // Another cursor still on the deleted record finds its neighbours by key.
    Add({{d1, 0, 0}});
    TableCursor other(*store, kMessageTable);
    other.First();
    table.First();
    table.Delete();
    // other still stands on the deleted ID 4; Next finds ID 3 by the key it held.
    other.Next();
    EXPECT_EQ(other.Bookmark(), 3);

    table.SetRange({d3}, {d3});
    // The range is ignored, so the count is 0 even after CancelRange.
    table.EmptyTable(); // the whole table, not the range
    table.CancelRange();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Eof() && table.Bof());
}

TEST_F(TableCursorTest, FilterOnParticipantType)
{
    // Each ParticipantTable(n) names its own table; these rows get IDs 1..4 with TU0 1, 2, 1, 5.
    TableCursor payer(*store, ParticipantTable(0));
    for (int tu : {1, 2, 1, 5}) {
        payer.Append();
        payer.Field("TU0").SetAsInteger(tu);
        payer.Post();
    }
    payer.SetFilter("TU0=1");
    // SetFilter alone changes nothing until SetFiltered turns it on.
    EXPECT_EQ(payer.RecordCount(), 4); // not yet filtered
    payer.SetFiltered(true);
    EXPECT_EQ(payer.RecordCount(), 2);
    EXPECT_EQ(Walk(payer), (std::vector<qint64>{1, 3}));
    // With filtering on, a new filter takes effect at once; spaces around '=' are accepted.
    payer.SetFilter("TU0 = 5");
    EXPECT_EQ(Walk(payer), (std::vector<qint64>{4}));
    payer.SetFiltered(false);
    EXPECT_EQ(payer.RecordCount(), 4);
}

TEST_F(TableCursorTest, TransactionKeepsAMessageWithItsParticipantsTogether)
{
    // Each participant is posted first so its bookmark can go into the message's IDU field before
    // the message is posted.
    auto writeMessage = [&](bool commit) {
        KeyedStore::Transaction transaction(*store);
        TableCursor message(*store, kMessageTable);
        message.Append();
        for (int n = 0; n < kParticipantCount; ++n) {
            TableCursor participant(*store, ParticipantTable(n));
            participant.Append();
            participant.Post();
            message.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(participant.Bookmark());
        }
        message.Post();
        // Without Commit the transaction ends with the lambda's scope and its writes are taken
        // back, as the counts below check.
        if (commit)
            transaction.Commit();
    };
    writeMessage(true);
    writeMessage(false); // abandoned half-way: nothing of it stays
    TableCursor message(*store, kMessageTable);
    EXPECT_EQ(message.RecordCount(), 1);
    for (int n = 0; n < kParticipantCount; ++n) {
        TableCursor participant(*store, ParticipantTable(n));
        EXPECT_EQ(participant.RecordCount(), 1) << n;
        // The committed message holds ID 1 of each participant table, the only participant rows
        // kept.
        EXPECT_EQ(message.Field(QStringLiteral("IDU%1").arg(n)).AsInteger(), 1);
    }
}

// A full disk or an I/O error makes SQLite roll the whole transaction back, savepoints and all: the commit of the
// enclosing transaction reports that first failure, not the savepoint it no longer finds, and the connection goes on.
TEST_F(TableCursorTest, AFailureThatRollsTheWholeTransactionBackIsWhatTheCommitReports)
{
    // RAISE(ROLLBACK) ends the whole SQLite transaction on the second row, as a full disk would.
    store->Exec("CREATE TRIGGER full BEFORE INSERT ON mirta_dbt WHEN NEW.NUMB_P = 2 "
                "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
    const QDate day(2026, 3, 2);
    {
        KeyedStore::Transaction batch(*store);
        Add({{day, 1, 1}});
        // The inner transaction fails on its own Add, after the outer one has already been rolled
        // back under it.
        EXPECT_THROW(
            {
                KeyedStore::Transaction one(*store);
                Add({{day, 1, 2}});
                one.Commit();
            },
            StoreError);
        try {
            batch.Commit();
            ADD_FAILURE() << "the commit of writes that are gone succeeded";
        } catch (const StoreError& error) {
            EXPECT_TRUE(error.Message().contains("database or disk is full")) << error.Message().toStdString();
            EXPECT_FALSE(error.Message().contains("savepoint")) << error.Message().toStdString();
            // The error is marked as coming from the database.
            EXPECT_TRUE(error.AboutDatabase());
        }
    }
    // The first row, written before the failure, was rolled back with the rest.
    EXPECT_EQ(TableCursor(*store, kMessageTable).RecordCount(), 0);
    {
        // The connection is still usable for a new transaction afterwards.
        KeyedStore::Transaction next(*store);
        Add({{day, 1, 3}});
        next.Commit();
    }
    EXPECT_EQ(TableCursor(*store, kMessageTable).RecordCount(), 1);
}

// A cursor keeps the record it read or wrote in a transaction instead of reading it again; whatever may have
// changed the record since must make it read again, or an edit would write old values back.
TEST_F(TableCursorTest, AKeptRecordIsReadAgainAfterAnythingThatMayHaveChangedIt)
{
    // Record 1 as the store holds it: its text as given, and an edit of another field keeps that text.
    auto expectStored = [&](TableCursor& kept, const char* text) {
        // Editing another field and posting would write back the kept text if the cursor still
        // held it; the second reader shows what the store really holds.
        ASSERT_TRUE(kept.GotoBookmark(1));
        EXPECT_EQ(kept.Field("PRIM_1").AsString(), QLatin1String(text));
        kept.Edit();
        kept.Field("NUMB_P").SetAsInteger(kept.Field("NUMB_P").AsInteger() + 1);
        kept.Post();
        TableCursor reader(*store, kMessageTable, true);
        ASSERT_TRUE(reader.GotoBookmark(1));
        EXPECT_EQ(reader.Field("PRIM_1").AsString(), QLatin1String(text));
        EXPECT_EQ(reader.Field("NUMB_P").AsInteger(), kept.Field("NUMB_P").AsInteger());
    };
    auto changeText = [&](KeyedStore& through) {
        TableCursor other(through, kMessageTable);
        ASSERT_TRUE(other.GotoBookmark(1));
        other.Edit();
        other.Field("PRIM_1").SetAsString("changed");
        other.Post();
    };
    // A second connection to the same file, whose changes the first connection does not see
    // through its cursors.
    auto secondConnection = [&] { return KeyedStore::Open(work.File("mirta.db")); };
    // A write to another table: the transaction holds the write lock from here.
    auto takeWriteLock = [&] {
        TableCursor participant(*store, ParticipantTable(0));
        participant.Append();
        participant.Post();
    };
    struct Case
    {
        const char* name;
        std::function<void(TableCursor& kept)> run;
    };
    // Each case reads ID 1 into kept, then changes it some other way, then expects kept to show
    // the change.
    const Case cases[] = {
        {"another cursor in the same transaction",
         [&](TableCursor& kept) {
             KeyedStore::Transaction transaction(*store);
             takeWriteLock();
             ASSERT_TRUE(kept.GotoBookmark(1));
             // Another cursor in the same transaction changes the text after kept has read it.
             changeText(*store);
             expectStored(kept, "changed");
             transaction.Commit();
         }},
        {"another connection after the commit",
         [&](TableCursor& kept) {
             {
                 KeyedStore::Transaction transaction(*store);
                 takeWriteLock();
                 ASSERT_TRUE(kept.GotoBookmark(1));
                 transaction.Commit();
             }
             changeText(*secondConnection());
             KeyedStore::Transaction transaction(*store);
             takeWriteLock();
             expectStored(kept, "changed");
             transaction.Commit();
         }},
        {"another connection, read outside a transaction",
         [&](TableCursor& kept) {
             ASSERT_TRUE(kept.GotoBookmark(1));
             changeText(*secondConnection());
             expectStored(kept, "changed");
         }},
        {"a savepoint rolled back",
         [&](TableCursor& kept) {
             KeyedStore::Transaction outer(*store);
             ASSERT_TRUE(kept.GotoBookmark(1));
             kept.Edit();
             kept.Field("PRIM_1").SetAsString("outer");
             kept.Post();
             {
                 KeyedStore::Transaction inner(*store);
                 kept.Edit();
                 kept.Field("PRIM_1").SetAsString("inner");
                 kept.Post();
             }
             expectStored(kept, "outer");
             outer.Commit();
         }},
        {"the table emptied",
         [&](TableCursor& kept) {
             KeyedStore::Transaction transaction(*store);
             takeWriteLock();
             ASSERT_TRUE(kept.GotoBookmark(1));
             // Once the table is emptied, kept must not find ID 1 from what it read before.
             TableCursor(*store, kMessageTable).EmptyTable();
             EXPECT_FALSE(kept.GotoBookmark(1));
             transaction.Commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a single ID 1 row whose text is "first".
        TableCursor(*store, kMessageTable).EmptyTable();
        TableCursor seed(*store, kMessageTable);
        seed.Append();
        seed.Field("ID").SetAsInteger(1);
        seed.Field("PRIM_1").SetAsString("first");
        seed.Post();
        TableCursor kept(*store, kMessageTable);
        c.run(kept);
    }
}

// A record written in a transaction is kept as written only when a read would give the same values.
TEST_F(TableCursorTest, AWrittenRecordKeptIsWhatAReadGives)
{
    KeyedStore::Transaction transaction(*store);
    TableCursor writer(*store, kMessageTable);
    writer.Append();
    // Values that may not read back as written: a lone surrogate, negative zero and a five-digit
    // year.
    writer.Field("PRIM_1").SetAsString(QStringLiteral("лишняя половина ") + QChar(0xD800)); // a lone surrogate
    writer.Field("SUME").SetAsFloat(-0.0);
    writer.Field("DATA").SetAsDate(QDate(12000, 1, 1)); // a year the stored text cannot hold
    writer.Field("DESCR_1").SetAsString("обычный текст");
    writer.Post();
    // Moving to its own record must give the writer the values a fresh reader gets, field by
    // field.
    ASSERT_TRUE(writer.GotoBookmark(writer.Bookmark()));
    TableCursor reader(*store, kMessageTable, true);
    ASSERT_TRUE(reader.GotoBookmark(writer.Bookmark()));
    for (const char* field : {"PRIM_1", "SUME", "DATA", "DESCR_1"})
        EXPECT_EQ(writer.Field(field).AsString(), reader.Field(field).AsString()) << field;
    transaction.Commit();
}

TEST(KeyedStoreOpen, RefusesMissingFolderAndForeignFile)
{
    TempWorkDir work;
    // A missing folder is not created; Open throws instead.
    EXPECT_THROW(KeyedStore::Open(work.File("absent/mirta.db")), StoreError);
    EXPECT_FALSE(QFile::exists(work.File("absent")));

    work.Write("junk.db", QString(4096, u'x'));
    try {
        KeyedStore::Open(work.File("junk.db"));
        FAIL() << "a text file opened as a database";
    } catch (const StoreError& error) {
        // The store's message carries this text for a file that is not a database.
        EXPECT_TRUE(error.Message().contains("не является базой данных")) << error.Message().toStdString();
    }
    EXPECT_EQ(work.Read("junk.db"), QString(4096, u'x')); // left as it was
}

TEST(KeyedStoreOpen, ReopensExistingDatabaseWithItsRecords)
{
    TempWorkDir work;
    {
        auto store = KeyedStore::Open(work.File("mirta.db"));
        TableCursor table(*store, kMessageTable);
        table.Append();
        table.Field("VO").SetAsString("6001");
        table.Post();
    }
    auto store = KeyedStore::Open(work.File("mirta.db"));
    TableCursor table(*store, kMessageTable);
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.Field("VO").AsString(), "6001");
}

// A database opened to be read is left byte for byte as it was, whatever the file is (the journal mode of another
// program's database included); one without the tables asked for is refused.
TEST(KeyedStoreOpen, ReadOnlyChangesNothing)
{
    TempWorkDir work;
    sqlite3* other = nullptr;
    // A database made through SQLite directly, holding a table other than the one required.
    ASSERT_EQ(sqlite3_open(work.File("other.db").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "CREATE TABLE notes(text); INSERT INTO notes VALUES('x');", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    work.Write("empty.db", QString());
    work.Write("junk.db", QString(4096, u'x'));
    {
        // The one file with the message table, made by the normal Open and holding one record.
        auto store = KeyedStore::Open(work.File("mirta.db"));
        TableCursor table(*store, kMessageTable);
        table.Append();
        table.Field("VO").SetAsString("6001");
        table.Post();
    }
    const struct
    {
        const char* file;
        bool opens;
    } cases[] = {
        {"other.db", false}, {"empty.db", false}, {"junk.db", false}, {"absent.db", false}, {"mirta.db", true}};
    for (const auto& c : cases) {
        const QString path = work.File(QLatin1String(c.file));
        QFile file(path);
        // The bytes before opening; a missing file reads as an empty array.
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        try {
            // Only files that hold the listed table open.
            auto store = KeyedStore::OpenReadOnly(path, {QString::fromLatin1(kMessageTable)});
            EXPECT_TRUE(c.opens) << c.file;
            TableCursor table(*store, kMessageTable);
            EXPECT_EQ(table.Field("VO").AsString(), "6001");
            // Append is allowed, but Post on a read-only store throws.
            table.Append();
            EXPECT_THROW(table.Post(), StoreError);
        } catch (const StoreError& error) {
            EXPECT_FALSE(c.opens) << c.file << ": " << error.Message().toStdString();
        }
        // The bytes are unchanged for each file, and the missing one was not created.
        EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), before) << c.file;
        EXPECT_EQ(QFile::exists(path), QByteArray(c.file) != "absent.db");
    }
}
} // namespace

TEST_F(TableCursorTest, LeanWritesByIdTouchOnlyTheFieldsGiven)
{
    // The source row, ID 7, in the opers table.
    TableCursor opers(*store, QString::fromLatin1(kOpersTable));
    opers.Append();
    opers.Field("ID").SetAsInteger(7);
    opers.Field("ABSID").SetAsString("A-7");
    opers.Field("VO").SetAsString("1001");
    opers.Field("SUME").SetAsFloat(12.5);
    opers.Field("DATA").SetAsDate(d1);
    opers.Post();

    TableCursor marks(*store, QString::fromLatin1(kOpersItTable));
    const int vo = marks.Def().FieldIndex("VO"), info = marks.Def().FieldIndex("Info"),
              forDate = marks.Def().FieldIndex("ForDate");
    // ValuesById gives no value for an ID the table does not hold.
    EXPECT_FALSE(marks.ValuesById(7, {vo}).has_value());
    // The fields set are given out of the table's order; a text is stored as a field stores it.
    EXPECT_TRUE(marks.InsertCopyOf(opers, 7, {info, forDate}, {QStringLiteral("found  "), d2}));
    EXPECT_FALSE(marks.InsertCopyOf(opers, 8, {info}, {QStringLiteral("x")}));
    // An update of an ID not in the table returns false and writes nothing.
    EXPECT_FALSE(marks.UpdateById(8, {vo}, {QStringLiteral("5003")}));
    EXPECT_TRUE(marks.UpdateById(7, {vo}, {QStringLiteral("5003")}));

    ASSERT_TRUE(marks.FindKey({7}));
    EXPECT_EQ(marks.Field("ABSID").AsString(), "A-7");
    EXPECT_EQ(marks.Field("SUME").AsFloat(), 12.5);
    EXPECT_EQ(marks.Field("DATA").AsDate(), d1);
    EXPECT_EQ(marks.Field("VO").AsString(), "5003");
    EXPECT_EQ(marks.Field("Info").AsString(), "found");
    EXPECT_EQ(marks.Field("ForDate").AsDate(), d2);
    // Group was neither copied with a value nor set, so it reads 0.
    EXPECT_EQ(marks.Field("Group").AsInteger(), 0);
    // Values come back in the order the indices were asked for, not the table's order.
    const auto values = marks.ValuesById(7, {forDate, vo});
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ((*values)[0].toDate(), d2);
    EXPECT_EQ((*values)[1].toString(), "5003");
    EXPECT_EQ(opers.ValuesById(7, {opers.Def().FieldIndex("VO")})->front().toString(), "1001"); // the source stays
}

TEST_F(TableCursorTest, ACopyThatFailsLeavesTheCopiesBeforeItToTheirSavepoint)
{
    TableCursor opers(*store, QString::fromLatin1(kOpersTable));
    for (const qint64 id : {7, 8}) {
        opers.Append();
        opers.Field("ID").SetAsInteger(id);
        opers.Field("VO").SetAsString("1001");
        opers.Post();
    }
    TableCursor marks(*store, QString::fromLatin1(kOpersItTable));
    const int vo = marks.Def().FieldIndex("VO");
    KeyedStore::Transaction batch(*store);
    {
        // An inner transaction, so that leaving its scope without Commit rolls back to its
        // savepoint.
        KeyedStore::Transaction group(*store);
        EXPECT_TRUE(marks.InsertCopyOf(opers, 7, {vo}, {QStringLiteral("5003")}));
        EXPECT_TRUE(marks.InsertCopyOf(opers, 8, {vo}, {QStringLiteral("5003")}));
        // A second copy of a record is refused whole, and takes nothing of the copies before it with it.
        EXPECT_THROW(marks.InsertCopyOf(opers, 7, {vo}, {QStringLiteral("6001")}), StoreError);
        EXPECT_EQ(marks.ValuesById(7, {vo})->front().toString(), "5003");
        EXPECT_EQ(marks.ValuesById(8, {vo})->front().toString(), "5003");
        // The savepoint left without its commit takes them all back.
    }
    EXPECT_FALSE(marks.ValuesById(7, {vo}).has_value());
    EXPECT_FALSE(marks.ValuesById(8, {vo}).has_value());
    // After the rollback ID 8 can be copied again, and the outer Commit keeps it.
    EXPECT_TRUE(marks.InsertCopyOf(opers, 8, {vo}, {QStringLiteral("6001")}));
    batch.Commit();
    EXPECT_EQ(marks.ValuesById(8, {vo})->front().toString(), "6001");
}

TEST_F(TableCursorTest, APageCacheForOnePieceOfWorkGrowsTheCacheAndGivesItsSizeBack)
{
    auto cacheSize = [&] {
        // The raw cache_size value: by SQLite's rule a negative number is in kibibytes and a
        // positive one in pages.
        Statement size = store->Prepare(QStringLiteral("PRAGMA main.cache_size"));
        return size.Step() ? size.ColumnInt(0) : 0;
    };
    const qint64 own = cacheSize();
    const int ownKibibytes = ScopedPageCache::Kibibytes(*store);
    ASSERT_LT(ownKibibytes, 8192);
    {
        // A larger size asked for raises the cache for the scope, and the size held before is set
        // back when it ends.
        const ScopedPageCache run(*store, 8192);
        EXPECT_EQ(ScopedPageCache::Kibibytes(*store), 8192);
        {
            // A smaller one asked for inside leaves the larger alone.
            const ScopedPageCache inner(*store, 4096);
            EXPECT_EQ(ScopedPageCache::Kibibytes(*store), 8192);
        }
        EXPECT_EQ(ScopedPageCache::Kibibytes(*store), 8192);
    }
    // The value set back is the raw one held before, not only its size.
    EXPECT_EQ(cacheSize(), own);
    EXPECT_EQ(ScopedPageCache::Kibibytes(*store), ownKibibytes);

    // A size set in pages is read in pages, and given back as it was set.
    store->Exec(QStringLiteral("PRAGMA main.cache_size=3000"));
    const int pages = ScopedPageCache::Kibibytes(*store);
    // 3000 pages come to more than 3000 KiB here, as each page is larger than one kibibyte.
    EXPECT_GT(pages, 3000);
    {
        const ScopedPageCache larger(*store, pages + 1024);
        EXPECT_EQ(ScopedPageCache::Kibibytes(*store), pages + 1024);
        // The smaller request inside leaves the larger one in force.
        const ScopedPageCache smaller(*store, pages - 1024);
        EXPECT_EQ(ScopedPageCache::Kibibytes(*store), pages + 1024);
    }
    // The size is given back in pages, as it was set.
    EXPECT_EQ(cacheSize(), 3000);
}
