/*
 * Writes day files in the layout that the day loading reads, for the loading tests. DayDocument
 * holds the values a test varies, and the rest of each record is fixed. WriteDayFile creates the
 * table with its seventeen fields and reopens it. For each document it appends a record, sets the
 * date into field 0 and the other sixteen values into fields 1 to 16 in the order of the field
 * list, and posts the record. It then closes the file.
 */
#pragma once

// Day files of the accounting system, written by our own DBF writer: the fields the loading and the selection read,
// and one the documents do not keep.

#include "DbfFixture.h"

#include <QDate>
#include <vector>

struct DayDocument
{
    // Written into DATA, the date of the operation.
    QDate data;
    QString absId;   // AMR_R4
    QString purpose; // PRIM_1
    // Held as text so that a test can put a value that is not a number into TU0.
    QString tu0 = QStringLiteral("1");
    QString payer = QStringLiteral("ООО \"Ромашка\"");
    // Goes into SUME, a numeric field 17 wide with 2 decimals.
    QString sume = QStringLiteral("150000.00");
};

inline void WriteDayFile(const QString& path, const std::vector<DayDocument>& documents)
{
    // The order here fixes the order of the values below; OURNOTE is the field the document table
    // does not keep.
    const std::vector<DbfField> fields = {
        DbfFieldOf("DATA", 'D', 8), TextField("AMR_R4", 20), TextField("VO", 4),       DbfFieldOf("SUME", 'N', 17, 2),
        TextField("TU0", 2),        TextField("NAMEU0", 80), TextField("ND0", 12),     TextField("ACC_B0", 25),
        TextField("BIK_B0", 9),     TextField("TU3", 2),     TextField("NAMEU3", 80),  TextField("ND3", 12),
        TextField("ACC_B3", 25),    TextField("BIK_B3", 9),  TextField("PRIM_1", 254), TextField("PRIM_2", 254),
        TextField("OURNOTE", 10),
    };
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    for (const DayDocument& document : documents) {
        file->Append();
        file->SetDate(0, document.data);
        // The purpose is split at 254 characters, the width of PRIM_1, and the rest goes to
        // PRIM_2, which is also 254 wide.
        const QStringList values = {document.absId,
                                    QStringLiteral("1001"),
                                    document.sume,
                                    document.tu0,
                                    document.payer,
                                    QStringLiteral("7701234567"),
                                    QStringLiteral("40702810900000000001"),
                                    QStringLiteral("044525225"),
                                    QStringLiteral("2"),
                                    QStringLiteral("Иванов Иван Иванович"),
                                    QStringLiteral("770100000001"),
                                    QStringLiteral("40817810900000000002"),
                                    QStringLiteral("044525999"),
                                    document.purpose.left(254),
                                    document.purpose.mid(254),
                                    QStringLiteral("x")};
        // The index is shifted by one because field 0 is DATA, which is set above.
        for (int i = 0; i < values.size(); ++i)
            file->SetString(i + 1, values[i]);
        file->Post();
    }
    file->Close();
}
