/*
 * Defines the export column table, fills it on creation from a TAB-separated list built into the
 * program, and reads and writes it through TableCursor. Both readers walk the TypeRep;Enable;Pos
 * index, and SaveExcelColumns rewrites Pos and Enable of existing records within one store
 * transaction.
 */
#include "reports/ExcelColumns.h"

#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <algorithm>

namespace {
const QString kTable = QString::fromLatin1(kExcelColumnsTable);

// "ID TypeRep Enable Field NameField Pos Width TypeField BlockU", TAB-separated.
void FillExcelColumns(KeyedStore& store)
{
    TableCursor table(store, kTable);
    for (const QString& line : QString::fromUtf8(ExcelColumnsTsv()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        // A line with fewer than nine cells is passed over; extra cells are ignored, and Reserv is
        // never filled.
        if (cells.size() < 9)
            continue;
        table.Append();
        // A number that does not parse is stored as 0, as toInt and toLongLong return then.
        table.Field(QStringLiteral("ID")).SetAsInteger(cells[0].trimmed().toLongLong());
        table.Field(QStringLiteral("TypeRep")).SetAsInteger(cells[1].trimmed().toInt());
        table.Field(QStringLiteral("Enable")).SetAsInteger(cells[2].trimmed().toInt());
        table.Field(QStringLiteral("Field")).SetAsString(cells[3].trimmed());
        table.Field(QStringLiteral("NameField")).SetAsString(cells[4].trimmed());
        table.Field(QStringLiteral("Pos")).SetAsInteger(cells[5].trimmed().toInt());
        table.Field(QStringLiteral("Width")).SetAsInteger(cells[6].trimmed().toInt());
        table.Field(QStringLiteral("TypeField")).SetAsInteger(cells[7].trimmed().toInt());
        table.Field(QStringLiteral("BlockU")).SetAsInteger(cells[8].trimmed().toInt());
        table.Post();
    }
}

ExcelColumn ReadColumn(TableCursor& table)
{
    auto integer = [&table](const char* name) {
        return static_cast<int>(table.Field(QLatin1String(name)).AsInteger());
    };
    ExcelColumn column;
    // The id is the record's bookmark, not its ID field; SaveExcelColumns finds records again by
    // it with GotoBookmark.
    column.id = table.Bookmark();
    column.typeRep = integer("TypeRep");
    // Only an Enable of exactly 1 counts as on.
    column.enable = integer("Enable") == 1;
    column.field = table.Field(QStringLiteral("Field")).AsString().trimmed();
    column.nameField = table.Field(QStringLiteral("NameField")).AsString();
    column.pos = integer("Pos");
    column.width = integer("Width");
    column.typeField = integer("TypeField");
    column.blockU = integer("BlockU");
    return column;
}
} // namespace

std::vector<TableDef> ExcelColumnTableDefs()
{
    TableDef def;
    def.name = kTable;
    def.fields = {
        {QStringLiteral("ID"), FieldType::Int32, 0},         {QStringLiteral("TypeRep"), FieldType::Int16, 0},
        {QStringLiteral("Enable"), FieldType::Int16, 0},     {QStringLiteral("Field"), FieldType::Text, 50},
        {QStringLiteral("NameField"), FieldType::Text, 254}, {QStringLiteral("Pos"), FieldType::Int16, 0},
        {QStringLiteral("Reserv"), FieldType::Text, 254},    {QStringLiteral("Width"), FieldType::Int32, 0},
        {QStringLiteral("TypeField"), FieldType::Int32, 0},  {QStringLiteral("BlockU"), FieldType::Int32, 0},
    };
    def.keyOrders = {{QStringLiteral(" 0 - ID"), QStringLiteral("ID"), true},
                     {QStringLiteral(" 1 - TypeRep+Enable+Pos"), QStringLiteral("TypeRep;Enable;Pos")},
                     {QStringLiteral(" 2 - TypeRep+ID"), QStringLiteral("TypeRep;ID")}};
    def.fill = FillExcelColumns;
    return {def};
}

std::vector<ExcelColumn> ReadExcelColumns(KeyedStore& store)
{
    TableCursor table(store, kTable, true);
    table.SetIndexFieldNames(QStringLiteral("TypeRep;Enable;Pos"));
    std::vector<ExcelColumn> columns;
    for (table.First(); !table.Eof(); table.Next())
        columns.push_back(ReadColumn(table));
    // The index orders Enable upwards; the officer sees the exported columns on top, in their order.
    std::stable_sort(columns.begin(), columns.end(), [](const ExcelColumn& a, const ExcelColumn& b) {
        if (a.typeRep != b.typeRep)
            return a.typeRep < b.typeRep;
        return a.enable && !b.enable;
    });
    return columns;
}

std::vector<ExcelColumn> EnabledExcelColumns(KeyedStore& store)
{
    TableCursor table(store, kTable, true);
    table.SetIndexFieldNames(QStringLiteral("TypeRep;Enable;Pos"));
    // The filter leaves only Enable=1 records, so the index yields them by TypeRep, then Pos.
    table.SetFilter(QStringLiteral("Enable=1"));
    table.SetFiltered(true);
    std::vector<ExcelColumn> columns;
    for (table.First(); !table.Eof(); table.Next())
        columns.push_back(ReadColumn(table));
    return columns;
}

void SaveExcelColumns(KeyedStore& store, const std::vector<std::pair<qint64, bool>>& order)
{
    KeyedStore::Transaction transaction(store);
    TableCursor table(store, kTable);
    // Pos starts at 1 and advances for every id given, found or not: ids {7, 99, 8} with 99 absent
    // give 7 Pos 1 and 8 Pos 3.
    int pos = 1;
    for (const auto& [id, enable] : order) {
        if (table.GotoBookmark(id)) {
            table.Edit();
            table.Field(QStringLiteral("Pos")).SetAsInteger(pos);
            table.Field(QStringLiteral("Enable")).SetAsInteger(enable ? 1 : 0);
            table.Post();
        }
        ++pos;
    }
    // Commit comes only once, after every edit of the loop.
    transaction.Commit();
}
