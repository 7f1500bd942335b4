/*
 * Describes one table, named by kExportPendingTable: nine fields, of which only LASTDATE has a
 * width, and one key order on ID, returned as a one-element list.
 */
#include "store/ExportPendingTable.h"

namespace {
// A width of 0 leaves a text field unbounded, as Normalize reads it.
FieldDef Field(const char* name, FieldType type, int width = 0)
{
    return FieldDef{QString::fromLatin1(name), type, width};
}
} // namespace

std::vector<TableDef> ExportPendingTableDefs()
{
    TableDef def;
    def.name = QString::fromLatin1(kExportPendingTable);
    def.fields = {
        Field("ID", FieldType::Int32),          Field("FILE", FieldType::Text),     Field("TEMPFILE", FieldType::Text),
        Field("COUNTERS", FieldType::Int16),    Field("REFUSAL", FieldType::Int16), Field("LASTNUM", FieldType::Int32),
        Field("LASTDATE", FieldType::Text, 10), Field("NEXTNUM", FieldType::Int32), Field("ARCHIVE", FieldType::Text),
    };
    def.keyOrders.push_back(KeyOrderDef{{}, QStringLiteral("ID")});
    return {def};
}
