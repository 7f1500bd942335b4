#pragma once

#include "exchange/dbf/DbfField.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

// The 244 fields of the operation exchange file, in their order: the benchmark's file has the real layout.
inline std::vector<DbfField> ExchangeLayout()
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

    static const QRegularExpression item(QStringLiteral("(\\w+) ([CND])(\\d*)(?:,(\\d+))?"));
    std::vector<DbfField> fields;
    auto add = [&](const QString& list, int n) {
        auto it = item.globalMatch(list);
        while (it.hasNext()) {
            const auto match = it.next();
            DbfField field;
            field.name = match.captured(1);
            if (n >= 0)
                field.name.replace(u'n', QString::number(n));
            field.type = match.captured(2).at(0).toLatin1();
            field.length = field.type == 'D' ? 8 : match.captured(3).toInt();
            field.decimals = match.captured(4).toInt();
            fields.push_back(field);
        }
    };
    add(message, -1);
    for (int n = 0; n < 5; ++n) {
        add(participant, n);
        if (n == 0 || n == 3)
            add(bank, n);
    }
    return fields;
}

#include "exchange/dbf/DbfFile.h"

// Writes `records` operation records with every field filled (Cyrillic text in code page 866, amounts, dates)
// through our own writer.
inline void WriteExchangeFile(const QString& path, int records)
{
    const std::vector<DbfField> fields = ExchangeLayout();
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    const QString words = QStringLiteral("Перечисление денежных средств по договору займа № 17/2024 от 12.03.2024, "
                                         "ООО «Ромашка», г. Москва, ул. Тверская, д. 7, кв. 12; ");
    QString text;
    while (text.size() < 300)
        text += words;
    // Values made before writing, so that the writer is what is timed.
    constexpr int kVariants = 50;
    std::vector<std::vector<QString>> texts(kVariants);
    for (int v = 0; v < kVariants; ++v) {
        for (const DbfField& f : fields)
            texts[static_cast<size_t>(v)].push_back(f.type == 'C' ? text.mid(v, f.length) : QString());
    }
    const QDate firstDay(2024, 1, 1);
    for (int r = 0; r < records; ++r) {
        file->Append();
        const std::vector<QString>& row = texts[static_cast<size_t>(r % kVariants)];
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            const DbfField& f = fields[static_cast<size_t>(i)];
            switch (f.type) {
            case 'C':
                file->SetString(i, row[static_cast<size_t>(i)]);
                break;
            case 'N':
                if (f.decimals > 0)
                    file->SetFloat(i, (r * 7919 + i) % 100000000 / 100.0);
                else
                    file->SetInteger(i, (r + i) % (f.length >= 10 ? 1000000 : 10));
                break;
            case 'D':
                file->SetDate(i, firstDay.addDays((r + i) % 366));
                break;
            }
        }
        file->Post();
    }
    file->Close(); // the last block is written here; a failure is thrown, not lost
}
