/*
 * Tests the `dbf dump` command of the tool and its refusal of paths that are not regular files.
 * Each test calls Tool with an argument list and checks the exit code, stdout and stderr it gets
 * back. The fixture builds one DBF file with five fields of different types and three records: one
 * filled, one left blank, and one marked deleted afterwards by patching its flag byte in place.
 * The JSON and CSV tests read that same file, so both show that the deleted record is left out and
 * how blank fields come out.
 */
#include "tools/MirtaTool.h"
#include "DbfFixture.h"
#include "FixedToday.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "exchange/dbf/DbfFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class MirtaToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One field of each type the dump handles (character, numeric with decimals, numeric
        // without, date, logical), so every conversion is exercised by a single record.
        DbfFile::Create(path, {DbfFieldOf("NAMEU", 'C', 20), DbfFieldOf("SUM", 'N', 10, 2), DbfFieldOf("VO", 'N', 4),
                               DbfFieldOf("DATA", 'D', 8), DbfFieldOf("OK", 'L', 1)});
        auto file = DbfFile::Open({}, path, false);
        file->Append();
        // A comma and double quotes in one value, so the CSV quoting and the JSON escaping are
        // both tested on it.
        file->SetString(0, QStringLiteral("Иванов, \"Пётр\""));
        file->SetFloat(1, 1234.5);
        file->SetInteger(2, 6001);
        file->SetDate(3, QDate(2024, 2, 29));
        file->SetBoolean(4, true);
        file->Post();
        file->Append(); // every field blank
        file->Post();
        file->Append();
        file->SetString(0, QStringLiteral("deleted"));
        file->Post();
        // The DbfFile is let go before the same file is opened a second time for the raw patch
        // below.
        file.reset();
        QFile raw(path);
        ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
        // The deletion flag of the third record: a 32-byte header, five 32-byte field descriptors
        // and a 1-byte terminator give 193, and each record is 1 flag byte plus 20+10+4+8+1 = 44
        // bytes, so two records add 88, making offset 281.
        raw.seek(32 + 5 * 32 + 1 + 2 * (1 + 20 + 10 + 4 + 8 + 1));
        raw.write("*");
    }

    TempWorkDir work;
    FixedToday today{QDate(2026, 3, 15)};
    QString path = work.File("dump.dbf");
};

TEST_F(MirtaToolTest, DumpsLiveRecordsAsJson)
{
    const ToolRun run = Tool({"dbf", "dump", path});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonObject dump = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    // The header bytes are printed as hex text, while the codepage is a plain number.
    EXPECT_EQ(dump["version"], "0x03");
    EXPECT_EQ(dump["language_driver"], "0x26");
    EXPECT_EQ(dump["codepage"], 866);
    EXPECT_EQ(dump["fields"].toArray()[1].toObject(),
              QJsonObject({{"name", "SUM"}, {"type", "N"}, {"length", 10}, {"decimals", 2}}));
    EXPECT_EQ(dump["fields"].toArray().size(), 5);
    const QJsonArray records = dump["records"].toArray();
    // Three records were written, but the one flagged "*" is dropped, so only two are expected.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toArray(), QJsonArray({QStringLiteral("Иванов, \"Пётр\""), 1234.5, 6001, "2024-02-29", true}));
    // A blank character field dumps as an empty string, while blank numeric, date and logical
    // fields dump as null.
    EXPECT_EQ(records[1].toArray(),
              QJsonArray({"", QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null}));
    EXPECT_TRUE(run.out.contains(QStringLiteral(", 6001, "))); // an integer, not 6001.0
}

TEST_F(MirtaToolTest, DumpsCsvWithAHeaderLine)
{
    const ToolRun run = Tool({"dbf", "dump", "--csv", path});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The CSV form wraps the value in quotes and doubles its inner quotes; the blank record gives
    // four commas and nothing else.
    EXPECT_EQ(run.out, QStringLiteral("NAMEU,SUM,VO,DATA,OK\n"
                                      "\"Иванов, \"\"Пётр\"\"\",1234.5,6001,2024-02-29,true\n"
                                      ",,,,\n"));
}

TEST_F(MirtaToolTest, ABadFileGivesTheReadersMessageAndExitCodeTwo)
{
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadWrite));
    // ReadWrite does not truncate, so this overwrites only the first byte, the version byte, and
    // leaves the rest of the file as it was.
    raw.write("\x02");
    raw.close();
    ToolRun run = Tool({"dbf", "dump", path});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.startsWith("Invalid DBF file.")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    run = Tool({"dbf", "dump", work.File("absent.dbf")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("absent.dbf"));

    // Command lines the tool cannot use: no subcommand, no path, an unknown option, and two paths.
    for (const QStringList& wrong :
         {QStringList{"dbf"}, QStringList{"dbf", "dump"}, QStringList{"dbf", "dump", "--xml", path},
          QStringList{"dbf", "dump", path, path}}) {
        run = Tool(wrong);
        EXPECT_EQ(run.code, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("Usage"));
    }
}

// A FIFO (or a folder) named where a file is read would keep the tool waiting for ever: refused by name, exit 2.
TEST_F(MirtaToolTest, WhatIsNotARegularFileIsRefusedByName)
{
    const QString fifo = work.File("fifo.dbf");
    // A named pipe, which opens but never delivers data, so a reader of it would block.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString folder = work.Path();
    const struct
    {
        QStringList command;
        QString refused;
    } cases[] = {
        {{"dbf", "dump", fifo}, fifo},
        {{"dbf", "dump", "--csv", folder}, folder},
        {{"check", fifo, "--workdir", work.Path()}, fifo},
        {{"screen", fifo, path}, fifo},
        {{"screen", path, fifo}, fifo},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.command);
        EXPECT_EQ(run.code, 2) << c.command.join(' ').toStdString();
        // The whole stderr text is compared, so the message must name exactly the path that was
        // refused, with one trailing newline.
        EXPECT_EQ(run.err, QStringLiteral("Not a regular file: ") + c.refused + u'\n');
        EXPECT_TRUE(run.out.isEmpty());
    }
}
} // namespace
