/*
 * Writes a small dBASE table through DbfFile and checks it two ways: with an external Python
 * process that reads it using the dbfread library, and by reading it back with DbfFile. The
 * embedded script dumps the table's encoding, field descriptors and records as one JSON object.
 * Expected turns each written QVariant into the JSON value that dump should hold, so both readers
 * are checked against the same truth. The test needs the system python3 with dbfread installed and
 * fails with a hint when either is missing.
 */
#include "DbfFixture.h"
#include "FixedToday.h"
#include "TempWorkDir.h"
#include "exchange/dbf/DbfFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Debian's own interpreter: the one first on PATH may not see Debian's Python packages.
const char* const kPython = "/usr/bin/python3";

// The script prints one JSON object on stdout. Dates become ISO text because json.dumps cannot
// serialise datetime.date. record.values() follows field order, so record entry i belongs to field
// i.
const char* const kDumpScript = R"(
import json, sys, datetime
from dbfread import DBF
table = DBF(sys.argv[1])
def plain(value):
    if isinstance(value, datetime.date):
        return value.isoformat()
    return value
print(json.dumps({
    "encoding": table.encoding,
    "fields": [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
    "records": [[plain(v) for v in record.values()] for record in table],
}))
)";

// Gives the JSON form dbfread's dump should hold for a written value. An invalid QVariant, meaning
// a field left unset, becomes null. A date becomes its ISO text.
QJsonValue Expected(const QVariant& value)
{
    if (!value.isValid())
        return QJsonValue::Null;
    // Bool, integer and double keep their own JSON kind; any other type, chiefly QString, falls
    // back to text.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

TEST(DbfInteropTest, DbfreadSeesWhatWeWrote)
{
    TempWorkDir work;
    FixedToday today(QDate(2026, 3, 15));
    const QString path = work.File("interop.dbf");
    // The seven fields cover character, numeric with and without decimals, date, logical and
    // float. The widths must hold the values below: SUM, 20 wide with 2 decimals, takes the
    // seven-digit amount with its cents.
    DbfFile::Create(path, {DbfFieldOf("NAMEU", 'C', 40), DbfFieldOf("SUM", 'N', 20, 2), DbfFieldOf("TU", 'N', 1),
                           DbfFieldOf("VO", 'N', 4), DbfFieldOf("DATA", 'D', 8), DbfFieldOf("OK", 'L', 1),
                           DbfFieldOf("RATE", 'F', 12, 4)});
    // Columns follow the field order. Cyrillic text and quotes test the encoding, the second row
    // tests negative and fractional numbers, and the third row leaves every field unset to test
    // how blanks read back.
    const std::vector<QVariantList> rows = {
        {QStringLiteral("Иванов Пётр Сергеевич"), 1234567.89, qint64(1), qint64(6001), QDate(2024, 2, 29), true, 0.125},
        {QStringLiteral("ООО \"Ромашка\" № 5"), -0.5, qint64(0), qint64(42), QDate(2099, 1, 1), false, -1.0},
        {QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    {
        // The block ends the writable handle's lifetime before the external reader and the later
        // Open see the file.
        auto file = DbfFile::Open({}, path, false);
        for (const QVariantList& row : rows) {
            // Append starts a record and Post commits it. Skipped fields keep whatever Append gave
            // them, which must read back as null, or as empty text for the first field.
            file->Append();
            for (int i = 0; i < static_cast<int>(row.size()); ++i) {
                const QVariant& v = row[static_cast<size_t>(i)];
                if (!v.isValid())
                    continue;
                switch (v.typeId()) {
                case QMetaType::QString:
                    file->SetString(i, v.toString());
                    break;
                case QMetaType::Double:
                    file->SetFloat(i, v.toDouble());
                    break;
                case QMetaType::LongLong:
                    file->SetInteger(i, v.toLongLong());
                    break;
                case QMetaType::QDate:
                    file->SetDate(i, v.toDate());
                    break;
                case QMetaType::Bool:
                    file->SetBoolean(i, v.toBool());
                    break;
                default:
                    // FAIL() is fatal and returns from the whole test, not just from the loop.
                    FAIL() << "unexpected value type";
                }
            }
            file->Post();
        }
    }

    QProcess python;
    // "-c" runs the script text as given, and the table path becomes sys.argv[1].
    python.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QString::fromLatin1(kDumpScript), path});
    ASSERT_TRUE(python.waitForFinished(30000)) << "cannot run " << kPython;
    ASSERT_EQ(python.exitCode(), 0)
        << "dbfread failed (is python3-dbfread installed? scripts/packages.sh installs it):\n"
        << python.readAllStandardError().toStdString();
    const QJsonObject theirs = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(theirs["encoding"].toString(), "cp866");

    auto file = DbfFile::Open({}, path);
    const QJsonArray fields = theirs["fields"].toArray();
    // Field descriptors must agree in count, then in name, type letter, length and decimal count
    // for each field.
    ASSERT_EQ(fields.size(), file->FieldCount());
    for (int i = 0; i < file->FieldCount(); ++i) {
        const DbfField& ours = file->Fields()[static_cast<size_t>(i)];
        const QJsonArray field = fields[i].toArray();
        EXPECT_EQ(field[0].toString(), ours.name);
        EXPECT_EQ(field[1].toString(), QString(QLatin1Char(ours.type)));
        EXPECT_EQ(field[2].toInt(), ours.length);
        EXPECT_EQ(field[3].toInt(), ours.decimals);
    }
    const QJsonArray records = theirs["records"].toArray();
    ASSERT_EQ(records.size(), static_cast<qsizetype>(rows.size()));
    // Steps through both readers together: r indexes dbfread's records while Next moves our
    // cursor. Eof must not come before the last written row.
    for (qsizetype r = 0; r < records.size(); ++r, file->Next()) {
        ASSERT_FALSE(file->Eof());
        const QJsonArray record = records[r].toArray();
        for (int i = 0; i < file->FieldCount(); ++i) {
            const QVariant written = rows[static_cast<size_t>(r)][i];
            // A blank text reads as empty text in both readers, not as null.
            const QJsonValue truth = i == 0 && !written.isValid() ? QJsonValue(QString()) : Expected(written);
            EXPECT_EQ(record[i], truth) << "dbfread, record " << r << ", field " << i;
            // Passing our own value through Expected puts it in the same JSON form, so one truth
            // checks both readers.
            EXPECT_EQ(Expected(file->Value(i)), truth) << "ours, record " << r << ", field " << i;
        }
    }
}

} // namespace
