/*
 * Describes the organisations list table for the store's table dictionary: one table, its typed
 * fields and two named key orders. The helpers below make the field entries. Only text fields
 * carry a width; the others pass 0. The result is a vector so that it has the same form as the
 * dictionary's other table groups, but it always holds just this one table.
 */
#include "directories/OrganisationListTable.h"

namespace {
// The width is the field's maximum length in characters, as given in the list below.
FieldDef Text(const char* name, int width)
{
    return FieldDef{QString::fromLatin1(name), FieldType::Text, width};
}
FieldDef Int16(const char* name)
{
    return FieldDef{QString::fromLatin1(name), FieldType::Int16, 0};
}
FieldDef Int32(const char* name)
{
    return FieldDef{QString::fromLatin1(name), FieldType::Int32, 0};
}
FieldDef Date(const char* name)
{
    return FieldDef{QString::fromLatin1(name), FieldType::Date, 0};
}
} // namespace

std::vector<TableDef> OrganisationListTableDefs()
{
    TableDef def;
    def.name = QString::fromLatin1(kOrganisationListTable);
    // When the list cursor reads this table, OrganisationListModel looks up NAMEU, BIK_B, ACC_B,
    // ND and ID by name, so those names must stay exactly as written. The order of fields sets
    // their positions in the cursor's field list.
    def.fields = {
        Int32("ID"),
        Int16("TU"),
        Text("PRU", 6),
        Text("NAMEU", 254),
        Text("KODCR", 5),
        Text("KODCN", 5),
        Int16("KD"),
        Text("SD", 10),
        Text("RG", 20),
        Text("ND", 12),
        Date("GR"),
        Text("ACC_B", 32),
        Text("NAME_B", 254),
        Text("KODCN_B", 5),
        Text("BIK_B", 12),
        Text("NAME_R", 254),
        Text("KODCN_R", 5),
        Text("BIK_R", 12),
        Text("AMR_S", 2),
        Text("AMR_R", 40),
        Text("AMR_G", 40),
        Text("AMR_U", 40),
        Text("AMR_D", 7),
        Text("AMR_K", 7),
        Text("AMR_O", 7),
        Text("ADRESS_S", 2),
        Text("ADRESS_R", 40),
        Text("ADRESS_G", 40),
        Text("ADRESS_U", 40),
        Text("ADRESS_D", 7),
        Text("ADRESS_K", 7),
        Text("ADRESS_O", 7),
        Text("VD1", 13),
        Text("VD2", 254),
        Date("VD3"),
        Text("VD4", 2),
        Text("VD5", 30),
        Date("VD6"),
        Date("VD7"),
        Text("MC_1", 15),
        Date("MC_2"),
        Date("MC_3"),
        Text("BP", 254),
        Int16("VP"),
        Text("ACC_COR_B", 34),
        Text("NAME_IS_B", 254),
        Text("BIK_IS_B", 12),
        Int16("CARD_B"),
        Text("RESRV_B2", 32),
    };
    // The list window shows the records in the order of the first index: by type and name.
    def.keyOrders.push_back(KeyOrderDef{QStringLiteral("0"), QStringLiteral("TU;NAMEU")});
    // The second key order, named "1", uses the three fields the list shows besides the name, in
    // the order ND, BIK_B, ACC_B.
    def.keyOrders.push_back(KeyOrderDef{QStringLiteral("1"), QStringLiteral("ND;BIK_B;ACC_B")});
    // Returns a vector of one element, the form the dictionary takes for a group of tables.
    return {def};
}
