/*
 * Describes the currency and country tables for the store and fills them from the tab-separated
 * reference text that CurrenciesTsv and CountriesTsv return. Each TableDef lists the fields, the
 * named key orders that lookups pick with SetIndexFieldNames, and a fill function that runs when
 * the database creates the table. Both fill functions split the text into rows with Rows and
 * append one record per row, trimming each cell.
 */
#include "directories/CodeDirectoryTables.h"

#include "directories/ReferenceData.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

namespace {
// Rows of "a<TAB>b<TAB>c" text; lines with fewer columns are passed over.
std::vector<QStringList> Rows(const char* tsv, int columns)
{
    std::vector<QStringList> rows;
    // Empty lines are dropped by the split; cells are not trimmed here, and columns beyond the
    // needed ones are kept but never read.
    for (const QString& line : QString::fromUtf8(tsv).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList cells = line.split(u'\t');
        // A row with too few cells, such as "036\tAUD" for three columns, is dropped without a
        // message.
        if (cells.size() >= columns)
            rows.push_back(cells);
    }
    return rows;
}

void FillCurrencies(KeyedStore& store)
{
    TableCursor table(store, QString::fromLatin1(kCurrencyTable));
    for (const QStringList& row : Rows(CurrenciesTsv(), 3)) {
        table.Append();
        // toInt gives 0 for a text that is not a number, so such a row is stored with IntCode 0.
        table.Field(QStringLiteral("IntCode")).SetAsInteger(row[0].trimmed().toInt());
        table.Field(QStringLiteral("StrCode")).SetAsString(row[1].trimmed());
        table.Field(QStringLiteral("Name")).SetAsString(row[2].trimmed());
        table.Post();
    }
}

void FillCountries(KeyedStore& store)
{
    TableCursor table(store, QString::fromLatin1(kCountryTable));
    for (const QStringList& row : Rows(CountriesTsv(), 3)) {
        table.Append();
        // The numeric country code is stored as text, so its leading zeros stay and CodeNum3
        // lookups compare strings such as "036".
        table.Field(QStringLiteral("CodeNum3")).SetAsString(row[0].trimmed());
        table.Field(QStringLiteral("CodeLat2")).SetAsString(row[1].trimmed());
        table.Field(QStringLiteral("Name")).SetAsString(row[2].trimmed());
        table.Post();
    }
}
} // namespace

std::vector<TableDef> CodeDirectoryTableDefs()
{
    TableDef currencies;
    currencies.name = QString::fromLatin1(kCurrencyTable);
    currencies.fields = {
        {QStringLiteral("ID"), FieldType::Int32, 0},     {QStringLiteral("IntCode"), FieldType::Int32, 0},
        {QStringLiteral("StrCode"), FieldType::Text, 3}, {QStringLiteral("Name"), FieldType::Text, 100},
        {QStringLiteral("NotUse"), FieldType::Int16, 0},
    };
    // NotUse;IntCode is a two-field order; the checks in CodeDirectories select only the IntCode
    // and StrCode orders.
    currencies.keyOrders = {{QStringLiteral("ID"), QStringLiteral("ID")},
                            {QStringLiteral("NotUse"), QStringLiteral("NotUse;IntCode")},
                            {QStringLiteral("IntCode"), QStringLiteral("IntCode")},
                            {QStringLiteral("StrCode"), QStringLiteral("StrCode")}};
    currencies.fill = FillCurrencies;

    TableDef countries;
    countries.name = QString::fromLatin1(kCountryTable);
    countries.fields = {
        {QStringLiteral("ID"), FieldType::Int32, 0},
        {QStringLiteral("CodeNum3"), FieldType::Text, 3},
        {QStringLiteral("CodeLat2"), FieldType::Text, 2},
        {QStringLiteral("Name"), FieldType::Text, 100},
    };
    // CodeNum3 and CodeLat2 are the orders that the country checks select by name, so these names
    // have to match the strings passed to SetIndexFieldNames.
    countries.keyOrders = {{QStringLiteral("ID"), QStringLiteral("ID")},
                           {QStringLiteral("Name"), QStringLiteral("Name")},
                           {QStringLiteral("CodeNum3"), QStringLiteral("CodeNum3")},
                           {QStringLiteral("CodeLat2"), QStringLiteral("CodeLat2")}};
    countries.fill = FillCountries;

    return {currencies, countries};
}
