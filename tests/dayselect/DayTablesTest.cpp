/*
 * Checks the tables of the loaded days in two ways: against the field dictionary and in the SQLite
 * file that KeyedStore::Open creates. The dictionary test compares each document field with the
 * message and participant tables that a marked document is copied into. The file tests open the
 * database directly with sqlite3 after the store is closed. They read each table's indexes and
 * make sure the tables exist both in a new database and in one from which they were dropped, where
 * reopening must add them back without touching other records.
 */
#include "dayselect/DayTables.h"
#include "TempWorkDir.h"
#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>

namespace {
// These five names are also dropped by the SQL in AddedToAnOlderDatabase, which has to name the
// same tables.
const char* const kDayTables[] = {kOpersTable, kKeywordsTable, kDatesTable, kOpersItTable, kRulesTable};

// The key orders a table's indexes serve in the file, each as "A;B;ID", and those that refuse repeated values.
struct FileIndexes
{
    // Column lists of the indexes that allow repeated values, each joined with ';'.
    std::set<std::string> orders;
    // Column lists of the indexes that refuse repeated values.
    std::set<std::string> unique;
};

FileIndexes IndexesInFile(const QString& file, const QString& table)
{
    FileIndexes indexes;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, \"unique\" FROM pragma_index_list(?)", -1, &list, nullptr);
    const QByteArray tableName = table.toUtf8();
    sqlite3_bind_text(list, 1, tableName.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(list) == SQLITE_ROW) {
        // Copied, because the text pointer from sqlite3_column_text is only valid until the
        // statement steps again.
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        const bool unique = sqlite3_column_int(list, 1) != 0;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &info, nullptr);
        sqlite3_bind_text(info, 1, name.constData(), -1, SQLITE_TRANSIENT);
        QStringList columns;
        while (sqlite3_step(info) == SQLITE_ROW)
            columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))));
        sqlite3_finalize(info);
        (unique ? indexes.unique : indexes.orders).insert(columns.join(u';').toStdString());
    }
    sqlite3_finalize(list);
    sqlite3_close(db);
    return indexes;
}

// Looks the table up in sqlite_master through a read-only connection.
bool TableInFile(const QString& file, const char* table)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &find, nullptr);
    sqlite3_bind_text(find, 1, table, -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(find) == SQLITE_ROW;
    sqlite3_finalize(find);
    sqlite3_close(db);
    return found;
}

// Opens read-write, unlike the two readers above. A failed open only ends this helper.
void Execute(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Every table of the loaded days with the key orders the selection walks, in the file as in the dictionary.
void ExpectDayTables(const QString& file)
{
    // The rules table has no ordering index, and each order ends in ID.
    const struct
    {
        const char* table;
        std::set<std::string> orders;
    } expected[] = {
        {kOpersTable, {"DATA;ID", "ABSID;ID"}},
        {kKeywordsTable,
         {"IDDOC;ID", "Number;Date;DateOper;ID", "ND0;BIK_B3;Credit;DateOper;ID", "ND3;BIK_B0;Debet;DateOper;ID"}},
        {kDatesTable, {"Date;ID"}},
        {kOpersItTable, {"ForDate;Group;VO;ID"}},
        {kRulesTable, {}},
    };
    for (const auto& e : expected) {
        const FileIndexes indexes = IndexesInFile(file, QString::fromLatin1(e.table));
        EXPECT_EQ(indexes.orders, e.orders) << e.table;
        // Only the dates table has an index that refuses repeats, on Date alone, which is what
        // makes a second record for the same day fail.
        EXPECT_EQ(indexes.unique,
                  std::string(e.table) == kDatesTable ? std::set<std::string>{"Date"} : std::set<std::string>{})
            << e.table;
    }
}

// A marked document goes into a message field by field, by name: every field that a document shares with the
// message or a participant table has that table's type and width.
TEST(DayTables, DocumentFieldsAreThoseOfTheMessageTables)
{
    const TableDef* opers = FindTable(QString::fromLatin1(kOpersTable));
    const TableDef* opersIt = FindTable(QString::fromLatin1(kOpersItTable));
    ASSERT_TRUE(opers && opersIt);
    const TableDef* targets[] = {FindTable(QString::fromLatin1(kMessageTable)), FindTable(ParticipantTable(0)),
                                 FindTable(ParticipantTable(3))};
    for (const FieldDef& field : opers->fields) {
        if (field.name == QLatin1String("ID"))
            continue;
        const TableDef* home = nullptr;
        for (const TableDef* target : targets) {
            // Only the first table holding the field counts, so a name found in both the message
            // and a participant table is compared with the message table.
            if (!home && target->FieldIndex(field.name) >= 0)
                home = target;
        }
        if (field.name == QLatin1String("ABSID")) {
            EXPECT_EQ(home, nullptr);
            continue;
        }
        // ABSID is the one document field with no counterpart; every other field must exist in a
        // target.
        ASSERT_NE(home, nullptr) << field.name.toStdString();
        const FieldDef& there = home->fields[static_cast<size_t>(home->FieldIndex(field.name))];
        EXPECT_EQ(there.name, field.name);
        EXPECT_EQ(there.type, field.type) << field.name.toStdString();
        EXPECT_EQ(there.width, field.width) << field.name.toStdString();
    }
    // What the load, the selection and the operations window read.
    for (const char* name : {"ABSID",  "DATA",   "BIK_R0",   "BIK_R3",  "PRIM_1",  "PRIM_2", "SUME",   "SUM",
                             "CURREN", "METAL",  "B_PAYER",  "B_RECIP", "TU0",     "TU3",    "ND0",    "ND3",
                             "BIK_B0", "BIK_B3", "ACC_B0",   "ACC_B3",  "GR0",     "GR3",    "NAMEU0", "NAMEU3",
                             "VO",     "DOP_V",  "PRIZ6001", "DESCR_1", "DESCR_2", "KD0",    "AMR_G3", "ADRESS_O0"})
        EXPECT_GE(opers->FieldIndex(QString::fromLatin1(name)), 0) << name;
    EXPECT_LT(opers->FieldIndex(QStringLiteral("AMR_R4")), 0);

    // The marked copy holds the document whole, and its own marks after.
    ASSERT_EQ(opersIt->fields.size(), opers->fields.size() + 5);
    for (size_t i = 0; i < opers->fields.size(); ++i)
        EXPECT_EQ(opersIt->fields[i].name, opers->fields[i].name);
    for (const char* name : {"ForDate", "Group", "Color", "Info", "TerrorIn"})
        EXPECT_GE(opersIt->FieldIndex(QString::fromLatin1(name)), 0) << name;
}

TEST(DayTables, CreatedWithANewDatabase)
{
    TempWorkDir work;
    const QString file = work.File("mirta.db");
    {
        auto store = KeyedStore::Open(file);
        // Fields named like SQL words are written and read back through the cursors.
        TableCursor marks(*store, QString::fromLatin1(kOpersItTable));
        marks.SetIndexFieldNames(QStringLiteral("ForDate;Group;VO"));
        marks.Append();
        marks.Field("ForDate").SetAsDate(QDate(2026, 3, 2));
        marks.Field("Group").SetAsInteger(3);
        marks.Field("VO").SetAsString(QStringLiteral("6001"));
        marks.Field("NAMEU0").SetAsString(QStringLiteral("ООО «Ромашка»"));
        marks.Post();
        // Two of the three index fields are enough to find the record.
        EXPECT_TRUE(marks.FindKey({QDate(2026, 3, 2), 3}));
        EXPECT_EQ(marks.Field("NAMEU0").AsString(), QStringLiteral("ООО «Ромашка»"));

        // One record per day.
        TableCursor days(*store, QString::fromLatin1(kDatesTable));
        days.Append();
        days.Field("Date").SetAsDate(QDate(2026, 3, 2));
        days.Post();
        days.Append();
        days.Field("Date").SetAsDate(QDate(2026, 3, 2));
        // The unique Date index refuses the second day; Cancel drops the pending record, so one
        // remains.
        EXPECT_THROW(days.Post(), StoreError);
        days.Cancel();
        EXPECT_EQ(days.RecordCount(), 1);
    }
    // Runs after the block, when the store is closed, so the file is read as the store left it.
    ExpectDayTables(file);
}

// A database made before the tables of the loaded days existed gets them when it is opened, and keeps its records.
TEST(DayTables, AddedToAnOlderDatabase)
{
    TempWorkDir work;
    const QString file = work.File("mirta.db");
    {
        auto store = KeyedStore::Open(file);
        TableCursor messages(*store, QString::fromLatin1(kMessageTable));
        messages.Append();
        messages.Field("VO").SetAsString(QStringLiteral("6001"));
        messages.Post();
    }
    // Dropping the five tables makes the file look like a database made before they existed, with
    // the message table still there.
    Execute(file, "DROP TABLE opers_dbt; DROP TABLE keywords_dbt; DROP TABLE dates_dbt; DROP TABLE opersit_dbt; "
                  "DROP TABLE rules_dbt;");
    for (const char* table : kDayTables)
        ASSERT_FALSE(TableInFile(file, table)) << table;
    ASSERT_TRUE(TableInFile(file, kMessageTable));

    {
        auto store = KeyedStore::Open(file);
        TableCursor messages(*store, QString::fromLatin1(kMessageTable));
        EXPECT_EQ(messages.RecordCount(), 1);
        EXPECT_EQ(messages.Field("VO").AsString(), QStringLiteral("6001"));
        for (const char* table : kDayTables) {
            TableCursor cursor(*store, QString::fromLatin1(table));
            EXPECT_TRUE(cursor.IsEmpty()) << table;
            cursor.Append();
            cursor.Post();
            // The first record appended to each re-created table gets bookmark 1, so each table
            // starts empty and new.
            EXPECT_EQ(cursor.Bookmark(), 1) << table;
        }
    }
    ExpectDayTables(file);
}
} // namespace
