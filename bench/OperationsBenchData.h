/*
 * WriteLists writes the bank directory and the party list as DBF tables and hands the generated
 * parties back to the caller. WriteWorkingFolder writes Mirta.ini pointing at those two tables and
 * copies the data text files. WriteOperations fills an operation file in the exchange layout,
 * taking names from that same party vector, so the vector must not be empty. Fixed seeds make
 * every file the same on each run.
 */
#pragma once

// A working folder for runs over a day's worth of operations: settings, a bank directory of kBanks banks and a
// terrorist list of kParties parties read from their files, and an operation file in the exchange layout.

#include "DbfFixture.h"
#include "PartyGenerator.h"
#include "bench/ExchangeLayout.h"

#include <QDir>
#include <QFile>
#include <random>

constexpr int kBanks = 3000;
constexpr int kParties = 15000;

inline QString Bik(int i)
{
    // Gives nine characters, matching the 9-wide NEWNUM field; for example, bank 5 gives
    // "040000005". The correspondent account next to it is likewise 8 + 12 = 20 characters, for
    // KSNP.
    return QStringLiteral("04%1").arg(i, 7, 10, QLatin1Char('0'));
}

inline void WriteLists(const QDir& work, std::vector<PartyGenerator::Party>& parties)
{
    std::vector<QStringList> banks;
    for (int i = 0; i < kBanks; ++i)
        banks.push_back({Bik(i), QStringLiteral("30101810%1").arg(i, 12, 10, QLatin1Char('0')),
                         QStringLiteral("БАНК НОМЕР %1").arg(i)});
    WriteDbf(work.filePath(QStringLiteral("bnkseek.dbf")),
             {TextField("NEWNUM", 9), TextField("KSNP", 20), TextField("NAMEP", 45)}, banks);

    // The parties are appended to `parties`, after whatever it already held.
    PartyGenerator generator(2026);
    std::vector<QStringList> rows;
    for (int i = 0; i < kParties; ++i) {
        parties.push_back(generator.MakeParty());
        // Numbers run from 1, and names are cut to the 120 characters of NAMEU.
        rows.push_back({QString::number(i + 1), QString::number(parties.back().type), parties.back().name.left(120)});
    }
    WriteDbf(work.filePath(QStringLiteral("terror.dbf")),
             {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 120)}, rows);
}

inline void WriteWorkingFolder(const QDir& work)
{
    QFile ini(work.filePath(QStringLiteral("Mirta.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    // Sprav and TerrorFile point at the files WriteLists writes, so both functions should be given
    // the same folder.
    ini.write(QStringLiteral("[Prop]\nBIC=044525999\nRegNum=1481\nOKATO=45\nINN=7707083893\n"
                             "KSKO=30101810400000000999\nSprav=%1\n[Otbor]\nTerrorFile=%2\n")
                  .arg(work.filePath(QStringLiteral("bnkseek.dbf")), work.filePath(QStringLiteral("terror.dbf")))
                  .toUtf8());
    for (const char* name : {"oper.txt", "okato.txt", "docspers.txt", "docsstay.txt"}) {
        const QString file = QString::fromLatin1(name);
        QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/") + file, work.filePath(file));
    }
}

// Operations as a bank's system writes them: mostly sound, a name of the list now and then, and the usual slips
// (a wrong account key, a missing INN, a date out of order) in every tenth record or so.
inline void WriteOperations(const QString& path, int records, const std::vector<PartyGenerator::Party>& parties)
{
    const std::vector<DbfField> fields = ExchangeLayout();
    QHash<QString, int> index;
    // This maps field names to columns. QHash::value returns 0 for a name it lacks, so a
    // misspelled field name writes into the first column.
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        index.insert(fields[static_cast<size_t>(i)].name, i);
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    PartyGenerator generator(77);
    // Per record, random draws the slip, then the date offset, then the bank, in that order;
    // changing that order changes the whole file.
    std::mt19937 random(5);
    const QDate today(2026, 12, 10);
    for (int r = 0; r < records; ++r) {
        file->Append();
        auto text = [&](const char* name, const QString& value) { file->SetString(index.value(name), value); };
        auto date = [&](const char* name, const QDate& value) { file->SetDate(index.value(name), value); };
        // Values 0 to 3 each turn one field wrong with a chance of 1 in 40, so about one record in
        // ten has a slip. Value 0 changes the operation code, 1 uses a listed name, 2 leaves the
        // INN empty, and 3 changes the account in one digit.
        const int slip = static_cast<int>(random() % 40);
        text("VO", slip == 0 ? QStringLiteral("9999") : QStringLiteral("1001"));
        // The operation date is today or up to seven days earlier.
        date("DATA", today.addDays(-static_cast<int>(random() % 8)));
        text("CURREN", QStringLiteral("643"));
        file->SetFloat(index.value("SUME"), 600000 + r);
        file->SetFloat(index.value("SUM"), 600000 + r);
        text("PRIM_1", generator.MakeText(parties));
        text("B_PAYER", QStringLiteral("1"));
        text("B_RECIP", QStringLiteral("0"));
        text("PART", QStringLiteral("0"));
        text("BIK_S", QStringLiteral("044525999"));
        text("REGN", QStringLiteral("1481"));
        text("KTU_S", QStringLiteral("45"));
        text("ND_KO", QStringLiteral("7707083893"));
        text("TEL", QStringLiteral("4951234567"));
        file->SetInteger(index.value("TU0"), 1);
        // Picks a party by cycling through the vector by record number, taken modulo its size.
        text("NAMEU0", slip == 1 ? parties[static_cast<size_t>(r) % parties.size()].name.left(254)
                                 : QStringLiteral("ООО Ромашка"));
        text("ND0", slip == 2 ? QString() : QStringLiteral("7712345671"));
        text("SD0", QStringLiteral("12345678"));
        text("RG0", QStringLiteral("1027700132195"));
        date("GR0", QDate(2005, 3, 1));
        for (const char* prefix : {"AMR", "ADRESS"}) {
            const QString p = QString::fromLatin1(prefix);
            text((p + QStringLiteral("_S0")).toLatin1().constData(), QStringLiteral("45"));
            text((p + QStringLiteral("_G0")).toLatin1().constData(), QStringLiteral("Москва"));
            text((p + QStringLiteral("_U0")).toLatin1().constData(), QStringLiteral("Тверская"));
        }
        text("KODCR0", QStringLiteral("64300"));
        text("KODCN0", QStringLiteral("64300"));
        text("ACC_B0", slip == 3 ? QStringLiteral("40702810000000001234") : QStringLiteral("40702810900000001234"));
        file->SetInteger(index.value("TU3"), 1);
        text("NAMEU3", generator.MakeText(parties).left(60));
        text("ND3", QStringLiteral("5027123457"));
        text("KODCR3", QStringLiteral("64300"));
        text("KODCN3", QStringLiteral("64300"));
        text("AMR_S3", QStringLiteral("50"));
        text("ADRESS_S3", QStringLiteral("50"));
        // Participant 3's bank details follow the same Bik and account formula as the directory,
        // so they match a directory entry.
        const int bank = static_cast<int>(random() % kBanks);
        text("BIK_B3", Bik(bank));
        text("NAME_B3", QStringLiteral("БАНК НОМЕР %1").arg(bank));
        text("ACC_COR_B3", QStringLiteral("30101810%1").arg(bank, 12, 10, QLatin1Char('0')));
        text("KODCN_B3", QStringLiteral("64300"));
        file->Post();
    }
    file->Close();
}
