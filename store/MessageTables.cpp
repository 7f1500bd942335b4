/*
 * Describes the message table and the five participant tables as TableDef values: fields with
 * types and widths, and key orders given as semicolon-separated field names. The small factories
 * fix each type and give every non-text field a width of 0. MessageTableDefs returns all of them
 * in one vector, the message table first. The message table's IDU0 … IDU4 fields are where a
 * message is linked to its participant records.
 */
#include "store/MessageTables.h"

namespace {
FieldDef Text(const QString& name, int width)
{
    return FieldDef{name, FieldType::Text, width};
}
FieldDef Int16(const QString& name)
{
    return FieldDef{name, FieldType::Int16, 0};
}
FieldDef Int32(const QString& name)
{
    return FieldDef{name, FieldType::Int32, 0};
}
FieldDef Float(const QString& name)
{
    return FieldDef{name, FieldType::Float, 0};
}
FieldDef Date(const QString& name)
{
    return FieldDef{name, FieldType::Date, 0};
}

// The message table has 46 fields, with ID declared among them as an ordinary Int32 field.
TableDef MessageTableDef()
{
    TableDef def;
    def.name = QString::fromLatin1(kMessageTable);
    def.fields = {
        Int16("STATUS"),       Int32("NUMB_P"),      Text("TERROR", 1),     Text("VO", 4),        Date("DATA"),
        Text("PRIZ_SD", 1),    Date("DATE_P"),       Text("CURREN", 3),     Float("SUME"),        Float("SUM"),
        Text("PRIM_1", 254),   Text("DESCR_1", 254), Text("METAL", 3),      Text("DOP_V", 32),    Int16("NUMFILE"),
        Text("PRIZ6001", 32),  Date("DATE_S"),       Text("ACTION", 1),     Text("DESCR_2", 254), Text("PRIM_2", 254),
        Text("CURREN_CON", 3), Float("SUM_CON"),     Text("NUM_PAY_D", 12), Date("DATE_PAY_D"),   Text("REGN", 4),
        Text("KTU_S", 2),      Text("BIK_S", 9),     Text("NUMBF_S", 4),    Text("BRANCH", 1),    Text("KTU_SS", 2),
        Text("BIK_SS", 9),     Text("NUMBF_SS", 4),  Text("B_PAYER", 1),    Text("B_RECIP", 1),   Text("PART", 1),
        Text("ND_KO", 10),     Text("TEL", 16),      Text("VERSION", 1),    Int32("IDU0"),        Int32("IDU1"),
        Int32("IDU2"),         Int32("IDU3"),        Int32("IDU4"),         Int32("ID"),          Text("REFER_R2", 16),
        Text("NAMEFILE", 20),
    };
    // Eight key orders, each listing its fields from the most significant, so DATE_P;NUMFILE;ID
    // sorts by DATE_P first; the first member of KeyOrderDef is left empty here.
    for (const char* order : {"DATE_P;ID", "DATE_P;NUMFILE", "DATE_P;NUMFILE;NUMB_P", "DATE_P;NUMFILE;ID",
                              "DATA;NUMFILE;NUMB_P", "DATA;NUMFILE;ID", "DATA;ID", "NUMB_P"})
        def.keyOrders.push_back(KeyOrderDef{{}, QString::fromLatin1(order)});
    return def;
}

// All five participant tables share one structure; the bank and card fields carry data for the payer (0) and the
// recipient (3) only. Widths follow what the exchange file carries.
TableDef ParticipantTableDef(int n)
{
    // Field names carry the participant number after the prefix and before any suffix: for n = 2,
    // name("TU") is TU2 and name("VD", "1") is VD21.
    const QString d = QString::number(n);
    auto name = [&](const char* prefix, const char* suffix = "") {
        return QString::fromLatin1(prefix) + d + QString::fromLatin1(suffix);
    };
    TableDef def;
    def.name = ParticipantTable(n);
    def.fields = {Int32("ID"), Int32(name("TU")), Text(name("PRU"), 6), Text(name("NAMEU"), 254),
                  Text(name("KODCR"), 5)};
    // Two address blocks of seven fields each, AMR_ then ADRESS_, with the letter before the
    // number (AMR_S2, AMR_R2 and so on for n = 2); KODCN goes in just before the ADRESS_ block.
    for (const char* address : {"AMR_", "ADRESS_"}) {
        if (QLatin1String(address) == QLatin1String("ADRESS_"))
            def.fields.push_back(Text(name("KODCN"), 5));
        const QString prefix = QString::fromLatin1(address);
        def.fields.push_back(Text(prefix + u'S' + d, 2));
        def.fields.push_back(Text(prefix + u'R' + d, 40));
        def.fields.push_back(Text(prefix + u'G' + d, 40));
        def.fields.push_back(Text(prefix + u'U' + d, 40));
        def.fields.push_back(Text(prefix + u'D' + d, 7));
        def.fields.push_back(Text(prefix + u'K' + d, 7));
        def.fields.push_back(Text(prefix + u'O' + d, 7));
    }
    const std::vector<FieldDef> rest = {
        Text(name("KD"), 2),         Text(name("SD"), 20),
        Text(name("VD", "1"), 100),  Text(name("VD", "2"), 100),
        Date(name("VD", "3")),       Text(name("RG"), 20),
        Text(name("ND"), 12),        Date(name("GR")),
        Text(name("BP_"), 254),      Text(name("VD", "4"), 2),
        Text(name("VD", "5"), 30),   Date(name("VD", "6")),
        Date(name("VD", "7")),       Text(name("MC_", "1"), 15),
        Date(name("MC_", "2")),      Date(name("MC_", "3")),
        Text(name("RESRV", "2"), 1), Text(name("VP_"), 1),
        Text(name("ACC_B"), 32),     Text(name("NAME_B"), 254),
        Text(name("BIK_B"), 12),     Text(name("KODCN_B"), 5),
        Text(name("ACC_COR_B"), 34), Text(name("CARD_B"), 1),
        Text(name("BIK_IS_B"), 12),  Text(name("NAME_IS_B"), 254),
        Text(name("NAME_R"), 254),   Text(name("BIK_R"), 12),
        Text(name("KODCN_R"), 5),
    };
    // Each participant table thus has 49 fields: 5 leading, 15 of address and 29 more. Participant
    // 0 gets VD_OTKAZ as a fiftieth, with no number in its name.
    def.fields.insert(def.fields.end(), rest.begin(), rest.end());
    // The client of a refusal carries the text of its document.
    if (n == 0)
        def.fields.push_back(Text(QStringLiteral("VD_OTKAZ"), 254));
    // Participant tables have a single key order, on ID.
    def.keyOrders.push_back(KeyOrderDef{{}, QStringLiteral("ID")});
    return def;
}
} // namespace

// Participant 3 gives u3_dbt; the number is not checked against kParticipantCount.
QString ParticipantTable(int participant)
{
    return QStringLiteral("u%1_dbt").arg(participant);
}

// Index 0 is the message table and index n + 1 is participant n, so the vector holds 1 +
// kParticipantCount definitions.
std::vector<TableDef> MessageTableDefs()
{
    std::vector<TableDef> defs{MessageTableDef()};
    for (int n = 0; n < kParticipantCount; ++n)
        defs.push_back(ParticipantTableDef(n));
    return defs;
}
