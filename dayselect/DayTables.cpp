#include "dayselect/DayTables.h"

#include "store/MessageTables.h"

#include <QSet>

namespace {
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

void AddKeyOrders(TableDef& def, std::initializer_list<const char*> orders)
{
    for (const char* order : orders)
        def.keyOrders.push_back(KeyOrderDef{{}, QString::fromLatin1(order)});
}

// The fields of one payment document: those of the operation itself and of the reporting bank from the message
// table, then the payer's (0) and the recipient's (3) from their participant tables. The register's own fields of a
// message (its number, status, file, dates of the message) are not the document's.
std::vector<FieldDef> DocumentFields()
{
    static const QSet<QString> messageFields = {
        QStringLiteral("TERROR"),  QStringLiteral("VO"),        QStringLiteral("DATA"),
        QStringLiteral("PRIZ_SD"), QStringLiteral("CURREN"),    QStringLiteral("SUME"),
        QStringLiteral("SUM"),     QStringLiteral("PRIM_1"),    QStringLiteral("DESCR_1"),
        QStringLiteral("METAL"),   QStringLiteral("DOP_V"),     QStringLiteral("PRIZ6001"),
        QStringLiteral("DESCR_2"), QStringLiteral("PRIM_2"),    QStringLiteral("CURREN_CON"),
        QStringLiteral("SUM_CON"), QStringLiteral("NUM_PAY_D"), QStringLiteral("DATE_PAY_D"),
        QStringLiteral("REGN"),    QStringLiteral("KTU_S"),     QStringLiteral("BIK_S"),
        QStringLiteral("NUMBF_S"), QStringLiteral("BRANCH"),    QStringLiteral("KTU_SS"),
        QStringLiteral("BIK_SS"),  QStringLiteral("NUMBF_SS"),  QStringLiteral("B_PAYER"),
        QStringLiteral("B_RECIP"), QStringLiteral("PART"),      QStringLiteral("ND_KO"),
        QStringLiteral("TEL"),     QStringLiteral("REFER_R2"),
    };
    std::vector<FieldDef> fields{Int32("ID"), Text("ABSID", 40)};
    const std::vector<TableDef> messageTables = MessageTableDefs();
    for (const FieldDef& field : messageTables.front().fields) {
        if (messageFields.contains(field.name))
            fields.push_back(field);
    }
    for (const int participant : {0, 3}) {
        const TableDef& table = messageTables[static_cast<size_t>(1 + participant)];
        for (const FieldDef& field : table.fields) {
            // VD_OTKAZ belongs to a refusal, not to a payment.
            if (field.name != QLatin1String("ID") && field.name != QLatin1String("VD_OTKAZ"))
                fields.push_back(field);
        }
    }
    return fields;
}
} // namespace

std::vector<TableDef> DayTableDefs()
{
    TableDef opers;
    opers.name = QString::fromLatin1(kOpersTable);
    opers.fields = DocumentFields();
    AddKeyOrders(opers, {"ID", "DATA", "ABSID"});

    TableDef keywords;
    keywords.name = QString::fromLatin1(kKeywordsTable);
    keywords.fields = {
        Int32("ID"),
        Int32("IDDOC"),
        Date("DateOper"),
        Int16("TU0"),
        Int16("TU3"),
        Text("ND0", 12),
        Text("BIK_B0", 12),
        Text("ND3", 12),
        Text("BIK_B3", 12),
        Text("Debet", 32),
        Text("Credit", 32),
        // A number is the digits of one word of the purpose, an account number at the longest in practice.
        Text("Number", 40),
        Text("Number2", 40),
        Date("Date"),
        Date("Date2"),
    };
    AddKeyOrders(keywords,
                 {"IDDOC", "Number;Date;DateOper", "ND0;BIK_B3;Credit;DateOper", "ND3;BIK_B0;Debet;DateOper"});

    TableDef dates;
    dates.name = QString::fromLatin1(kDatesTable);
    // Loading: 1 from the start of a load of the day until its documents are all in, so that a load that failed or
    // was killed midway shows the day as incomplete until a rerun makes it whole.
    dates.fields = {Int32("ID"), Date("Date"), Int32("CountDocs"), Int16("Loading")};
    dates.keyOrders.push_back(KeyOrderDef{QStringLiteral("0"), QStringLiteral("Date"), true});

    TableDef opersIt;
    opersIt.name = QString::fromLatin1(kOpersItTable);
    opersIt.fields = opers.fields;
    for (const FieldDef& field :
         {Date("ForDate"), Int32("Group"), Int32("Color"), Text("Info", 254), Int16("TerrorIn")})
        opersIt.fields.push_back(field);
    AddKeyOrders(opersIt, {"ID", "ForDate;Group;VO"});

    return {opers, keywords, dates, opersIt};
}
