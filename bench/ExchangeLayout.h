#pragma once

#include "exchange/ExportTemplates.h"
#include "exchange/dbf/DbfField.h"

#include <vector>

// The 244 fields of the operation exchange file, in their order: the benchmark's file has the real layout.
inline std::vector<DbfField> ExchangeLayout()
{
    return ExportTemplates::OperationFields();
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
