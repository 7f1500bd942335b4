#pragma once

// Operation records of the exchange layout built on the sound message of the control's golden cases, and DBF
// files of them written by our own writer.

#include "DbfFixture.h"
#include "bench/ExchangeLayout.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

inline const QString kCommon = QStringLiteral(MIRTA_TEST_DATA_DIR "/control/common/");

// The fields of an operation record that the sound message of the control's golden cases fills.
inline std::vector<std::pair<QString, QString>> BaseRecord()
{
    std::vector<std::pair<QString, QString>> fields;
    QFile file(kCommon + QStringLiteral("base.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        fields.emplace_back(line.section(u'=', 0, 0), line.section(u'=', 1));
    return fields;
}

// The base record with some fields changed.
inline std::vector<std::pair<QString, QString>> BaseRecordWith(const std::map<QString, QString>& changes)
{
    auto record = BaseRecord();
    for (auto& [name, value] : record) {
        if (const auto change = changes.find(name); change != changes.end())
            value = change->second;
    }
    return record;
}

// A DBF file of text fields (dates as D) holding the records; every record names the same fields.
inline void WriteRecords(const QString& path, const std::vector<std::vector<std::pair<QString, QString>>>& records)
{
    std::vector<DbfField> fields;
    for (const auto& [name, value] : records.front()) {
        const bool date =
            name == QLatin1String("DATA") || name == QLatin1String("DATE_P") || name.startsWith(QLatin1String("GR"));
        fields.push_back(DbfFieldOf(name.toLatin1().constData(), date ? 'D' : 'C', date ? 8 : 60));
    }
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    for (const auto& record : records) {
        file->Append();
        for (int i = 0; i < static_cast<int>(record.size()); ++i) {
            const QString& value = record[static_cast<size_t>(i)].second;
            if (fields[static_cast<size_t>(i)].type == 'D' && QDate::fromString(value, Qt::ISODate).isValid())
                file->SetDate(i, QDate::fromString(value, Qt::ISODate));
            else if (fields[static_cast<size_t>(i)].type == 'D')
                file->SetString(i, value); // the characters as they stand: a date that is none
            else
                file->SetString(i, record[static_cast<size_t>(i)].second);
        }
        file->Post();
    }
    file->Close();
}

// Records in the real layout of the operation file: each value set by its field's name and type.
inline void WriteExchangeRecords(const QString& path,
                                 const std::vector<std::vector<std::pair<QString, QString>>>& records)
{
    const std::vector<DbfField> fields = ExchangeLayout();
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    for (const auto& record : records) {
        file->Append();
        for (const auto& [name, value] : record) {
            const int field = file->RequireField(name);
            const char type = fields[static_cast<size_t>(field)].type;
            if (type == 'D')
                file->SetDate(field, QDate::fromString(value, Qt::ISODate));
            else if (type == 'N' && fields[static_cast<size_t>(field)].decimals > 0)
                file->SetFloat(field, value.toDouble());
            else if (type == 'N')
                file->SetInteger(field, value.toLongLong());
            else
                file->SetString(field, value);
        }
        file->Post();
    }
    file->Close();
}
