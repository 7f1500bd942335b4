/*
 * Builds the field lists of the two empty exchange templates from compact text specs and writes
 * them as DBF files. Parse turns each "NAME type width[,decimals]" item into a DbfField and can
 * put a participant digit into the name. OperationFields joins the message part with five
 * participant blocks and two bank blocks. Write hands the chosen list to DbfFile::Create with
 * fixed header options.
 */
#include "exchange/ExportTemplates.h"

#include "exchange/dbf/DbfFile.h"

#include <QDate>
#include <QRegularExpression>

namespace {
// "NAME Cn", "NAME Nn,d" or "NAME D", comma-separated; "n" in a name stands for the participant's digit.
std::vector<DbfField> Parse(const QString& list, int participant = -1)
{
    // Groups: name, type letter, width digits, optional decimals; globalMatch skips the commas and
    // spaces between items, and the static regex is compiled once.
    static const QRegularExpression item(QStringLiteral("(\\w+) ([CND])(\\d*)(?:,(\\d+))?"));
    std::vector<DbfField> fields;
    auto it = item.globalMatch(list);
    while (it.hasNext()) {
        const auto match = it.next();
        DbfField field;
        field.name = match.captured(1);
        // With the default -1 names stay as written; otherwise every lowercase 'n' becomes the
        // digit, so "VDn1" for participant 2 becomes "VD21" (the names are otherwise uppercase).
        if (participant >= 0)
            field.name.replace(u'n', QString::number(participant));
        field.type = match.captured(2).at(0).toLatin1();
        // A date is always 8 wide, since its spec carries no width; a missing decimals group reads
        // as 0.
        field.length = field.type == 'D' ? 8 : match.captured(3).toInt();
        field.decimals = match.captured(4).toInt();
        fields.push_back(field);
    }
    return fields;
}

void Append(std::vector<DbfField>& to, const std::vector<DbfField>& fields)
{
    to.insert(to.end(), fields.begin(), fields.end());
}
} // namespace

namespace ExportTemplates {

std::vector<DbfField> OperationFields()
{
    const QString message = QStringLiteral(
        "VERSION C1, ACTION C1, NUMB_P N10,0, DATE_P C10, DATE_S D, REGN C4, ND_KO C10, KTU_S C2, BIK_S C9, "
        "NUMBF_S C4, BRANCH C1, KTU_SS C2, BIK_SS C9, NUMBF_SS C4, TEL C16, REFER_R2 C16, TERROR C1, VO C4, "
        "DOP_V C32, DATA D, SUME N20,2, SUM N20,2, CURREN C3, METAL C3, PRIZ6001 C32, B_PAYER C1, B_RECIP C1, "
        "PRIM_1 C254, PRIM_2 C254, DESCR_1 C254, DESCR_2 C254, PART C1, NUM_PAY_D C12, DATE_PAY_D D, CURREN_CON C3, "
        "SUM_CON N20,2, PRIZ_SD C1, RESERV612 C1");
    const QString participant = QStringLiteral(
        "TUn N1,0, PRUn C6, NAMEUn C254, KODCRn C5, KODCNn C5, AMR_Sn C2, AMR_Rn C40, AMR_Gn C40, AMR_Un C40, "
        "AMR_Dn C7, AMR_Kn C7, AMR_On C7, ADRESS_Sn C2, ADRESS_Rn C40, ADRESS_Gn C40, ADRESS_Un C40, ADRESS_Dn C7, "
        "ADRESS_Kn C7, ADRESS_On C7, KDn C2, SDn C20, RGn C20, NDn C12, GRn D, BP_n C254, VDn1 C100, VDn2 C100, "
        "VDn3 D, VDn4 C2, VDn5 C30, VDn6 D, VDn7 D, MC_n1 C15, MC_n2 D, MC_n3 D, RESRVn2 C1");
    const QString bank = QStringLiteral(
        "VP_n C1, ACC_Bn C32, NAME_Bn C254, KODCN_Bn C5, BIK_Bn C12, ACC_COR_Bn C34, CARD_Bn C1, BIK_IS_Bn C12, "
        "NAME_IS_Bn C254, NAME_Rn C254, KODCN_Rn C5, BIK_Rn C12, RESRV_Bn2 C1");
    std::vector<DbfField> fields = Parse(message);
    // Block order is u0, bank 0, u1, u2, u3, bank 3, u4: only the payer (0) and the recipient (3)
    // carry a bank.
    for (int n = 0; n < 5; ++n) {
        Append(fields, Parse(participant, n));
        if (n == 0 || n == 3)
            Append(fields, Parse(bank, n));
    }
    return fields;
}

std::vector<DbfField> RefusalFields()
{
    return Parse(QStringLiteral(
        "VERSION C1, ACTION C1, NUMB_P N10,0, DATE_P C10, REGN C4, KTU_S C2, BIK_S C9, NUMBF_S C4, BRANCH C1, "
        "KTU_SS C2, BIK_SS C9, NUMBF_SS C4, RESRV_S C16, DATA D, SUME N20,2, SUM N20,2, CURREN C3, PRIM C254, "
        "DESCR C254, PART C1, RESRV_P C16, RESRV_PP C8, TU N1,0, NAMEU C254, KODCR C5, KODCN C5, AMR C254, "
        "ADRESS C254, KD C2, SD C20, RG C20, ND C12, VD C254, GR D, MK C32"));
}

QString FileName(bool refusal)
{
    return QString::fromLatin1(refusal ? kRefusalName : kOperationName);
}

// The size the export checks a template file against.
qint64 ExpectedSize(bool refusal)
{
    return refusal ? kRefusalSize : kOperationSize;
}

void Write(const QString& path, bool refusal)
{
    DbfCreateOptions options;
    options.version = 0x03;
    options.languageDriver = 0x26;
    options.endOfFileByte = !refusal;
    options.lastUpdate = QDate(2026, 1, 1);
    DbfFile::Create(path, refusal ? RefusalFields() : OperationFields(), options);
}

} // namespace ExportTemplates
