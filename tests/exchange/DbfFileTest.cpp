/*
 * Tests DbfFile, the reader and writer of dBASE-family tables used for exchange files, and its
 * text codec DbfTextCodec. Files are made by DbfFile::Create from DbfFieldOf descriptors. They are
 * filled through Open with false and the sequence Append, Set calls, Post, then reopened read-only
 * and walked with First, Next and Eof. Many tests read the bytes back or patch header and record
 * bytes directly. This checks the stored layout, lenient parsing, code-page choice, and which
 * DbfFault each damaged header raises at Open. FixedToday pins the date the writer puts into the
 * header's last-update bytes.
 */
#include "exchange/dbf/DbfFile.h"
#include "DbfFixture.h"
#include "FileSizeLimit.h"
#include "FixedToday.h"
#include "TempWorkDir.h"
#include "common/Dates.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads the whole file. A failed open records a test failure and yields an empty array.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Truncate makes a shorter patched buffer replace the file completely. A failing ASSERT only
// returns from this function, not from the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Little-endian, as dBASE header fields are stored: 97 becomes the bytes 0x61, 0x00.
void Put16(QByteArray& bytes, int at, int value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low 16 bits first, then high, giving four little-endian bytes. 0xFFFFFFFF writes four 0xFF
// bytes.
void Put32(QByteArray& bytes, int at, qint64 value)
{
    Put16(bytes, at, static_cast<int>(value & 0xFFFF));
    Put16(bytes, at + 2, static_cast<int>((value >> 16) & 0xFFFF));
}

// The raw characters of one field of record `record` (0-based) in a file without deleted-record tricks.
QByteArray RawField(const QString& path, int record, int field)
{
    auto file = DbfFile::Open({}, path);
    const QByteArray bytes = ReadBytes(path);
    // Header and record sizes are little-endian 16-bit values at bytes 8 to 9 and 10 to 11. For
    // WriteSmall's file they are 97 and 8.
    const int headerSize = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const int recordSize = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    const DbfField& f = file->Fields()[static_cast<size_t>(field)];
    // The field's offset comes from the reader and counts within one record. The record index
    // counts stored records, deleted ones included.
    return bytes.mid(headerSize + record * recordSize + f.offset, f.length);
}

class DbfFileTest : public ::testing::Test
{
protected:
    // Two fields, two records "ab"/"cd", as our writer makes them: the base of the damaged files.
    QString WriteSmall(const QString& name)
    {
        const QString path = work.File(name);
        // Each record is one flag byte plus 2 and 5 field bytes, 8 in all, after a 97-byte header.
        DbfFile::Create(path, {DbfFieldOf("CODE", 'C', 2), DbfFieldOf("NUM", 'N', 5, 1)});
        auto file = DbfFile::Open({}, path, false);
        for (const char* code : {"ab", "cd"}) {
            file->Append();
            file->SetString(0, QString::fromLatin1(code));
            file->SetFloat(1, 1.5);
            file->Post();
        }
        return path;
    }

    TempWorkDir work;
    FixedToday today{QDate(2026, 3, 15)};
};

TEST_F(DbfFileTest, StoresEachTypeAsTheExchangeFilesNeedIt)
{
    const QString path = work.File("types.dbf");
    DbfFile::Create(path, {DbfFieldOf("N3", 'N', 3), DbfFieldOf("N8", 'N', 8, 2), DbfFieldOf("N4", 'N', 4),
                           DbfFieldOf("N10", 'N', 10), DbfFieldOf("F6", 'F', 6, 1), DbfFieldOf("D", 'D', 8),
                           DbfFieldOf("C5", 'C', 5), DbfFieldOf("L", 'L', 1)});
    struct Case
    {
        int field;
        std::function<void(DbfFile&)> write;
        const char* stored;
    };
    // Case i is written as record i, so RawField reads record i, field cases[i].field, to check
    // what was stored. The cases show the rules. Numbers without decimals are zero-padded to the
    // width, and a negative sign takes one place. Too many digits keep only the last ones: 12345
    // in three places gives 345. A tiny negative rounds to an unsigned zero. EmptyDate is stored
    // as 20990101 while ZeroDate and an invalid QDate are blank. Text is cut or blank-padded to
    // the width.
    const std::vector<Case> cases = {
        {0, [](DbfFile& f) { f.SetInteger(0, 42); }, "042"},
        {1, [](DbfFile& f) { f.SetInteger(1, 42); }, "   42.00"},
        {1, [](DbfFile& f) { f.SetFloat(1, -3.005); }, "   -3.00"}, // binary 3.005 lies below the half
        {1, [](DbfFile& f) { f.SetFloat(1, -0.001); }, "    0.00"},
        {2, [](DbfFile& f) { f.SetInteger(2, -42); }, "-042"},
        {0, [](DbfFile& f) { f.SetInteger(0, 12345); }, "345"},
        {3, [](DbfFile& f) { f.SetInteger(3, 1234567890); }, "1234567890"},
        {4, [](DbfFile& f) { f.SetFloat(4, 2.25); }, "   2.2"},
        {5, [](DbfFile& f) { f.SetDate(5, EmptyDate()); }, "20990101"},
        {5, [](DbfFile& f) { f.SetDate(5, ZeroDate()); }, "        "},
        {5, [](DbfFile& f) { f.SetDate(5, QDate()); }, "        "},
        {6, [](DbfFile& f) { f.SetString(6, QStringLiteral("abcdefg")); }, "abcde"},
        {6, [](DbfFile& f) { f.SetString(6, QStringLiteral("ab")); }, "ab   "},
        {7, [](DbfFile& f) { f.SetBoolean(7, true); }, "T"},
        {7, [](DbfFile& f) { f.SetBoolean(7, false); }, "F"},
        {1, [](DbfFile& f) { f.SetBlank(1); }, "        "},
    };
    {
        auto file = DbfFile::Open({}, path, false);
        for (const Case& c : cases) {
            file->Append();
            c.write(*file);
            file->Post();
        }
    }
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(RawField(path, static_cast<int>(i), cases[i].field), QByteArray(cases[i].stored)) << "case " << i;

    // and what the reader makes of them
    auto file = DbfFile::Open({}, path);
    EXPECT_EQ(file->AsInteger(0), 42);
    // A numeric field with no decimals reads back as a qint64.
    EXPECT_EQ(file->Value(0), QVariant(qint64(42)));
    file->Next();
    EXPECT_DOUBLE_EQ(file->AsFloat(1), 42.0);
    // Six steps from record 1 reach record 7, the F field written from 2.25; AsString drops the
    // leading blanks.
    for (int i = 0; i < 6; ++i)
        file->Next();
    EXPECT_EQ(file->AsString(4), "2.2");
    file->Next();
    EXPECT_EQ(file->AsDate(5), EmptyDate());
    file->Next();
    // Record 9 holds a blank date, which reads as ZeroDate with no valid Value.
    EXPECT_TRUE(file->IsBlank(5));
    EXPECT_EQ(file->AsDate(5), ZeroDate());
    EXPECT_FALSE(file->Value(5).isValid());
    file->Next();
    file->Next();
    // Two more steps pass record 10 and reach record 11, where "abcdefg" was cut to five
    // characters. Record 12 then shows trailing blanks dropped.
    EXPECT_EQ(file->AsString(6), "abcde");
    file->Next();
    EXPECT_EQ(file->AsString(6), "ab");
    file->Next();
    EXPECT_EQ(file->Value(7), QVariant(true));
    file->Next();
    EXPECT_EQ(file->Value(7), QVariant(false));
    file->Next();
    // Record 15, emptied by SetBlank, has no valid Value. After it the 16 records are used up.
    EXPECT_FALSE(file->Value(1).isValid());
    file->Next();
    EXPECT_TRUE(file->Eof());
}

TEST_F(DbfFileTest, RefusesANumberWiderThanItsField)
{
    const QString path = work.File("wide.dbf");
    DbfFile::Create(path, {DbfFieldOf("SUM", 'N', 8, 2)});
    auto file = DbfFile::Open({}, path, false);
    file->Append();
    try {
        // 123456.78 needs nine characters in a field eight wide, so it is refused rather than cut,
        // unlike the integer case above.
        file->SetFloat(0, 123456.78);
        FAIL() << "no error";
    } catch (const DbfError& error) {
        EXPECT_EQ(error.Fault(), DbfFault::ValueDoesNotFit);
        EXPECT_TRUE(error.Message().contains("SUM"));
    }
    // 99999.99 is exactly eight characters.
    file->SetFloat(0, 99999.99); // the widest that fits
    file->Post();
}

TEST_F(DbfFileTest, ReadsTextLeniently)
{
    // Values other programs write: leading blanks, signs, junk, impossible dates, two-digit years, lower-case "t".
    const QString path = work.File("lenient.dbf");
    DbfFile::Create(
        path, {DbfFieldOf("N", 'N', 8, 2), DbfFieldOf("D", 'D', 8), DbfFieldOf("L", 'L', 1), DbfFieldOf("C", 'C', 6)});
    struct Case
    {
        const char* number;
        const char* date;
        const char* logical;
        double asFloat;
        QDate asDate;
        bool asBoolean;
    };
    // Of the numbers, only an optional sign and a point-decimal form are read; comma, nan, inf,
    // hex and an overflowing exponent give 0. A date that does not exist, like 2023-02-29, a
    // dashed date and all zeros give ZeroDate. Leading blanks before a six-digit date mark a
    // two-digit year: 99 gives 1999 and 25 gives 2025. Only T and t read as true; Y does not.
    const std::vector<Case> cases = {
        {"  +12.50", "20240229", "t", 12.5, QDate(2024, 2, 29), true},
        {"   -0.50", "20230229", "Y", -0.5, ZeroDate(), false},
        {"   12,50", "  991231", "?", 0.0, QDate(1999, 12, 31), false},
        {"     nan", "  250101", " ", 0.0, QDate(2025, 1, 1), false},
        {"     inf", "2024-1-1", "F", 0.0, ZeroDate(), false},
        {"   0x1F ", "    0101", "T", 0.0, ZeroDate(), true},
        {"1e999999", "00000000", "T", 0.0, ZeroDate(), true},
    };
    {
        auto file = DbfFile::Open({}, path, false);
        for (size_t i = 0; i < cases.size(); ++i) {
            file->Append();
            file->SetString(3, QStringLiteral("x"));
            file->Post();
        }
    }
    QByteArray bytes = ReadBytes(path);
    // Header of 32 bytes, four 32-byte descriptors and the terminator, 161 in all. Each record has
    // a flag byte plus 8, 8, 1 and 6 bytes, 24 in all. Inside a record the fields start at 1, 9,
    // 17 and 18.
    const int headerSize = 32 + 4 * 32 + 1;
    const int recordSize = 1 + 8 + 8 + 1 + 6;
    for (size_t i = 0; i < cases.size(); ++i) {
        const int at = headerSize + static_cast<int>(i) * recordSize;
        bytes.replace(at + 1, 8, cases[i].number);
        bytes.replace(at + 9, 8, cases[i].date);
        bytes.replace(at + 17, 1, cases[i].logical);
    }
    // Replaces the first record's text field with a NUL, an x and four NULs.
    bytes.replace(headerSize + 18, 6, "\0x\0\0\0\0", 6); // NUL padding, which some writers use
    WriteBytes(path, bytes);

    auto file = DbfFile::Open({}, path);
    for (const Case& c : cases) {
        ASSERT_FALSE(file->Eof());
        EXPECT_DOUBLE_EQ(file->AsFloat(0), c.asFloat) << c.number;
        EXPECT_EQ(file->AsDate(1), c.asDate) << c.date;
        EXPECT_EQ(file->AsBoolean(2), c.asBoolean) << c.logical;
        file->Next();
    }
    file->First();
    EXPECT_EQ(file->AsString(3).size(), 2); // leading NUL kept as a character, trailing ones dropped
}

TEST_F(DbfFileTest, Cp866TextRoundTripsAndCodePagesFollowTheLanguageDriver)
{
    const QString surname = QStringLiteral("Иванов-Щёкин");
    struct Case
    {
        unsigned char driver;
        int codePage;
        QByteArray stored;
    };
    // The header's language-driver byte picks the code page. Under 1252 and 437, each Cyrillic
    // letter has no byte and is stored as a question mark, one per character.
    const std::vector<Case> cases = {
        {0x26, 866, QByteArray("\x88\xA2\xA0\xAD\xAE\xA2-\x99\xF1\xAA\xA8\xAD")},
        {0x00, 866, QByteArray("\x88\xA2\xA0\xAD\xAE\xA2-\x99\xF1\xAA\xA8\xAD")},
        {0x65, 866, QByteArray("\x88\xA2\xA0\xAD\xAE\xA2-\x99\xF1\xAA\xA8\xAD")},
        {0xC9, 1251, QByteArray("\xC8\xE2\xE0\xED\xEE\xE2-\xD9\xB8\xEA\xE8\xED")},
        {0x57, 1252, QByteArray(6, '?') + "-" + QByteArray(5, '?')},
        {0x86, 437, QByteArray(6, '?') + "-" + QByteArray(5, '?')},
    };
    for (const Case& c : cases) {
        const QString path = work.File(QStringLiteral("cp%1.dbf").arg(c.driver));
        DbfCreateOptions options;
        options.languageDriver = c.driver;
        DbfFile::Create(path, {DbfFieldOf("NAME", 'C', 20)}, options);
        {
            auto file = DbfFile::Open({}, path, false);
            file->Append();
            file->SetString(0, surname);
            file->Post();
        }
        // Stored text is blank-padded to the field's width of 20.
        EXPECT_EQ(RawField(path, 0, 0), c.stored.leftJustified(20, ' ')) << int(c.driver);
        auto file = DbfFile::Open({}, path);
        EXPECT_EQ(file->CodePage(), c.codePage) << int(c.driver);
        // The text is compared on reading only when every character could be stored.
        if (!c.stored.contains('?')) {
            EXPECT_EQ(file->AsString(0), surname) << int(c.driver);
        }
    }
}

// Files come marked with code-page bytes that say nothing true of their text: the Visual FoxPro marks other than the
// Cyrillic ones, and bytes no table names, read as DOS Cyrillic; the marks that name a code page keep it.
TEST_F(DbfFileTest, CodePageMarksWithoutAMeaningHereReadAsDosCyrillic)
{
    const QString surname = QStringLiteral("Иванов-Щёкин");
    const QByteArray dos("\x88\xA2\xA0\xAD\xAE\xA2-\x99\xF1\xAA\xA8\xAD");
    const QString path = work.File(QStringLiteral("marked.dbf"));
    DbfFile::Create(path, {DbfFieldOf("NAME", 'C', 20)});
    {
        auto file = DbfFile::Open({}, path, false);
        file->Append();
        file->SetString(0, surname);
        file->Post();
    }
    ASSERT_EQ(RawField(path, 0, 0), dos.leftJustified(20, ' '));

    // MarkLanguageDriver rewrites the mark in the same file, so each call reopens the one record
    // written above under a new mark.
    auto open = [&](unsigned char mark) {
        EXPECT_TRUE(MarkLanguageDriver(path, mark));
        return DbfFile::Open({}, path);
    };
    // Visual FoxPro marks of other code pages, then bytes no table names.
    for (const unsigned char mark :
         {0x01, 0x02, 0x03, 0x04, 0x64, 0x66, 0x67, 0x68, 0x6A, 0x6B, 0x6C, 0x78, 0x79, 0x7A, 0x7B,
          0x7C, 0x7D, 0x7E, 0x96, 0x97, 0x98, 0xC8, 0xCA, 0xCB, 0xCC, 0x00, 0x05, 0x27, 0xFF}) {
        auto file = open(mark);
        EXPECT_EQ(file->CodePage(), 866) << std::hex << int(mark);
        EXPECT_EQ(file->AsString(0), surname) << std::hex << int(mark);
    }
    // Marks that name a code page, the Cyrillic ones among them.
    const std::pair<unsigned char, int> named[] = {{0x26, 866},  {0x65, 866}, {0xC9, 1251}, {0x57, 1252}, {0x86, 437},
                                                   {0x9B, 1250}, {0x88, 857}, {0x1C, 863},  {0x4D, 936},  {0x69, 620}};
    for (const auto& [mark, codePage] : named)
        EXPECT_EQ(open(mark)->CodePage(), codePage) << std::hex << int(mark);
}

// Bytes 00h … 7Fh are the same characters in every single-byte code page, control characters included: what the
// writer puts into a field comes back byte for byte, and raw bytes read as the characters of their numbers.
TEST_F(DbfFileTest, BytesBelow80hRoundTripAsThemselves)
{
    QByteArray bytes;
    QString text;
    // Builds every value below 0x80 both as bytes and as characters. The 0x80-wide field holds all
    // 128 exactly.
    for (int byte = 0; byte < 0x80; ++byte) {
        bytes.append(static_cast<char>(byte));
        text.append(QChar(byte));
    }
    for (const unsigned char driver : {0x26, 0xC9}) {
        const QString path = work.File(QStringLiteral("low%1.dbf").arg(driver));
        DbfCreateOptions options;
        options.languageDriver = driver;
        DbfFile::Create(path, {DbfFieldOf("TEXT", 'C', 0x80)}, options);
        {
            auto file = DbfFile::Open({}, path, false);
            file->Append();
            file->SetString(0, text);
            file->Post();
        }
        EXPECT_EQ(RawField(path, 0, 0), bytes) << int(driver);
        auto file = DbfFile::Open({}, path);
        EXPECT_EQ(file->AsString(0), text) << int(driver);
    }
    for (const int codePage : {0, 866, 1251, 437, 850, 1252}) {
        // Code page 0 is included and maps these bytes the same way.
        const DbfTextCodec codec(codePage);
        EXPECT_EQ(codec.Decode(bytes.constData(), bytes.size()), text) << codePage;
        EXPECT_EQ(codec.Encode(text), bytes) << codePage;
    }
}

TEST_F(DbfFileTest, DeletedRecordsAreNeverSeen)
{
    const QString path = work.File("deleted.dbf");
    DbfFile::Create(path, {DbfFieldOf("CODE", 'C', 2)});
    {
        auto file = DbfFile::Open({}, path, false);
        for (const char* code : {"aa", "bb", "cc", "dd"}) {
            file->Append();
            file->SetString(0, QString::fromLatin1(code));
            file->Post();
        }
    }
    QByteArray bytes = ReadBytes(path);
    // The header is 32 bytes plus one descriptor plus the terminator, 65 in all, and each record
    // is 3 bytes. So 65 is record 0's deletion flag and 71 is record 2's.
    bytes[32 + 32 + 1] = '*';         // aa
    bytes[32 + 32 + 1 + 2 * 3] = '*'; // cc
    WriteBytes(path, bytes);

    auto file = DbfFile::Open({}, path);
    QStringList seen;
    // The field is asked for in lower case and still found.
    for (file->First(); !file->Eof(); file->Next())
        seen << file->AsString(QStringLiteral("code"));
    EXPECT_EQ(seen, QStringList({"bb", "dd"}));
    EXPECT_EQ(file->RecordCount(), 2);
    // RecordCount counts only records not marked deleted, while StoredRecordCount counts every
    // record in the file.
    EXPECT_EQ(file->StoredRecordCount(), 4);
}

TEST_F(DbfFileTest, ReadsTheDbase7Layout)
{
    const QString path = work.File("level7.dbf");
    DbfCreateOptions options;
    // Version 0x04 with a driver name gives the dBASE 7 header: 68 bytes, and a 48-byte descriptor
    // per field.
    options.version = 0x04;
    options.languageDriver = 0x00;
    options.driverName = "DB866RU0";
    DbfFile::Create(
        path, {DbfFieldOf("SURNAME_OF_THE_PERSON", 'C', 10), DbfFieldOf("SUM", 'N', 10, 2), DbfFieldOf("D", 'D', 8)},
        options);
    {
        auto file = DbfFile::Open({}, path, false);
        file->Append();
        file->SetString(0, QStringLiteral("Петров"));
        file->SetFloat(1, 1234.5);
        file->SetDate(2, QDate(2024, 5, 31));
        file->Post();
    }
    const QByteArray bytes = ReadBytes(path);
    // 68 header bytes, three descriptors, the terminator, one record of 1+10+10+8 = 29 bytes, and
    // the end-of-file byte.
    ASSERT_EQ(bytes.size(), 68 + 3 * 48 + 1 + 29 + 1);
    EXPECT_EQ(bytes.mid(68 + 32, 3), QByteArray("C\x0A\x00", 3)); // type, length, decimals at 32..34

    auto file = DbfFile::Open({}, path);
    // A name of 21 characters survives whole, longer than the 11-byte names of the older layout.
    EXPECT_EQ(file->FieldName(0), "SURNAME_OF_THE_PERSON");
    // With language byte 0, the code page comes from the driver name: DB866RU0 gives 866 and
    // DBWINUS0 gives 1252.
    EXPECT_EQ(file->CodePage(), 866);
    EXPECT_EQ(file->AsString(0), QStringLiteral("Петров"));
    EXPECT_DOUBLE_EQ(file->AsFloat(1), 1234.5);
    EXPECT_EQ(file->AsDate(2), QDate(2024, 5, 31));

    options.driverName = "DBWINUS0";
    DbfFile::Create(work.File("level7win.dbf"), {DbfFieldOf("A", 'C', 1)}, options);
    EXPECT_EQ(DbfFile::Open({}, work.File("level7win.dbf"))->CodePage(), 1252);
}

TEST_F(DbfFileTest, AppendKeepsTheHeaderAndTheEndOfFileByteRight)
{
    // The refusal template ends right after its header.
    const QString path = work.File("otkaz.dbf");
    DbfCreateOptions options;
    options.endOfFileByte = false;
    DbfFile::Create(path, {DbfFieldOf("CODE", 'C', 3)}, options);
    QByteArray bytes = ReadBytes(path);
    // Header, one descriptor and terminator, with no end-of-file byte after them.
    ASSERT_EQ(bytes.size(), 32 + 32 + 1);
    bytes[1] = 99; // an old date of last update
    WriteBytes(path, bytes);
    {
        // Opening with false is a writable open. The empty file starts at Eof with no records.
        auto file = DbfFile::Open({}, path, false);
        EXPECT_TRUE(file->Eof());
        EXPECT_EQ(file->RecordCount(), 0);
        file->Append();
        file->SetString(0, QStringLiteral("one"));
        file->Post();
        EXPECT_EQ(file->RecordCount(), 1);
    }
    {
        auto file = DbfFile::Open({}, path, false);
        file->Append();
        file->SetString(0, QStringLiteral("two"));
        file->Post();
    }
    bytes = ReadBytes(path);
    // 65 header bytes, two records of one flag byte plus three, and the end-of-file byte that Post
    // put back.
    ASSERT_EQ(bytes.size(), 65 + 2 * 4 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    // Each record starts with a blank, the flag of a live record.
    EXPECT_EQ(bytes.mid(65), QByteArray(" one two\x1A"));
    // The year is stored as years since 1900, 0x7E being 126, followed by month and day. Then come
    // the four bytes of the record count, 2. The 99 set above is replaced.
    EXPECT_EQ(bytes.mid(1, 7), QByteArray("\x7E\x03\x0F\x02\x00\x00\x00", 7)); // 2026-03-15, two records

    auto file = DbfFile::Open({}, path);
    EXPECT_EQ(file->LastUpdate(), QDate(2026, 3, 15));
    EXPECT_EQ(file->RecordCount(), 2);
    // Open without false is read-only, so Append throws.
    EXPECT_THROW(file->Append(), DbfError); // read-only
}

TEST_F(DbfFileTest, ReadsByTheHeadersRecordSizeWhenRecordsCarryPadding)
{
    const QString path = WriteSmall("padded.dbf");
    QByteArray bytes = ReadBytes(path);
    const int headerSize = 32 + 2 * 32 + 1;
    QByteArray padded = bytes.left(headerSize);
    // The header claims 12-byte records, four more than the fields cover.
    Put16(padded, 10, 1 + 2 + 5 + 4);
    for (int record = 0; record < 2; ++record)
        padded += bytes.mid(headerSize + record * 8, 8) + "PAD!";
    padded += '\x1A';
    WriteBytes(path, padded);

    auto file = DbfFile::Open({}, path);
    EXPECT_EQ(file->AsString(0), "ab");
    file->Next();
    EXPECT_EQ(file->AsString(0), "cd");
    EXPECT_DOUBLE_EQ(file->AsFloat(1), 1.5);
    file->Next();
    EXPECT_TRUE(file->Eof());
}

TEST_F(DbfFileTest, FieldsAreFoundByNameWhateverTheCase)
{
    // The directory and the bare file name are joined by Open.
    auto file = DbfFile::Open(work.Path(), QFileInfo(WriteSmall("names.dbf")).fileName());
    EXPECT_EQ(file->FieldIndex(QStringLiteral("num")), 1);
    EXPECT_EQ(file->FieldIndex(QStringLiteral("Code")), 0);
    EXPECT_EQ(file->FieldIndex(QStringLiteral("NOPE")), -1);
    // FieldIndex gives -1 for an unknown name, while Value throws for one.
    EXPECT_THROW(file->Value(QStringLiteral("NOPE")), DbfError);
    // A numeric field with one decimal reads as a double.
    EXPECT_EQ(file->Value(QStringLiteral("num")), QVariant(1.5));
}

TEST_F(DbfFileTest, AMissingFileIsNamed)
{
    try {
        DbfFile::Open(work.Path(), QStringLiteral("absent.dbf"));
        FAIL() << "no error";
    } catch (const DbfError& error) {
        EXPECT_EQ(error.Fault(), DbfFault::Missing);
        EXPECT_TRUE(error.Message().contains("absent.dbf"));
    }
}

// Each damaged header ends in a clear error at Open; under the sanitizer build, also without a stray read.
TEST_F(DbfFileTest, RefusesDamagedFiles)
{
    const int headerSize = 32 + 2 * 32 + 1;
    struct Case
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
        DbfFault fault;
    };
    // Offsets refer to WriteSmall's 97-byte file with two descriptors, at 32 and 64. Cutting to 74
    // bytes leaves the second descriptor partial, and cutting to 96 removes only the terminator. A
    // header size of 64 covers fewer bytes than the descriptors and terminator need. A record size
    // of 7 is below the 8 the fields take. Bytes 64, 75 and 80 are the second descriptor's name,
    // type and length.
    const std::vector<Case> cases = {
        {"empty.dbf", [](QByteArray& b) { b.clear(); }, DbfFault::TruncatedHeader},
        {"truncated_header.dbf", [](QByteArray& b) { b.truncate(20); }, DbfFault::TruncatedHeader},
        {"bad_version.dbf", [](QByteArray& b) { b[0] = 0x02; }, DbfFault::BadVersion},
        {"descriptors_past_file.dbf", [](QByteArray& b) { b.truncate(32 + 32 + 10); }, DbfFault::DescriptorsPastFile},
        {"no_terminator_before_end.dbf", [](QByteArray& b) { b.truncate(32 + 2 * 32); }, DbfFault::NoTerminator},
        {"no_terminator.dbf", [=](QByteArray& b) { b[headerSize - 1] = ' '; }, DbfFault::NoTerminator},
        {"descriptors_past_header.dbf", [](QByteArray& b) { Put16(b, 8, 32 + 32); }, DbfFault::DescriptorsPastHeader},
        {"header_past_file.dbf", [](QByteArray& b) { Put16(b, 8, 60000); }, DbfFault::TruncatedHeader},
        {"bad_record_length.dbf", [](QByteArray& b) { Put16(b, 10, 7); }, DbfFault::RecordSizeTooSmall},
        {"empty_field_name.dbf", [](QByteArray& b) { b.replace(64, 11, QByteArray(11, '\0')); },
         DbfFault::EmptyFieldName},
        {"blank_field_name.dbf", [](QByteArray& b) { b.replace(64, 3, "   "); }, DbfFault::EmptyFieldName},
        {"unknown_field_type.dbf", [](QByteArray& b) { b[64 + 11] = 'X'; }, DbfFault::UnknownFieldType},
        {"zero_length_field.dbf", [](QByteArray& b) { b[64 + 16] = 0; }, DbfFault::BadFieldLength},
        {"no_fields.dbf",
         [](QByteArray& b) {
             // Only the 32 fixed bytes and a terminator, with the header size set to 33, so there
             // is no field at all.
             b = b.left(32) + "\x0D";
             Put16(b, 8, 33);
         },
         DbfFault::EmptyFieldName},
        {"records_past_file.dbf", [](QByteArray& b) { Put32(b, 4, 3); }, DbfFault::RecordsPastFile},
        {"huge_record_count.dbf", [](QByteArray& b) { Put32(b, 4, 0xFFFFFFFF); }, DbfFault::RecordsPastFile},
        {"too_many_fields.dbf",
         [](QByteArray& b) {
             QByteArray descriptor = b.mid(32, 32);
             b = b.left(32);
             for (int i = 0; i < 4096; ++i)
                 b += descriptor;
             b += '\x0D';
             // 4096 descriptors need 32 + 4096 × 32 + 1 = 131105 header bytes, more than the
             // 0xFFFF a 16-bit header size can name.
             Put16(b, 8, 0xFFFF);
         },
         DbfFault::TooManyFields},
    };
    for (const Case& c : cases) {
        const QString path = WriteSmall(QString::fromLatin1(c.name));
        QByteArray bytes = ReadBytes(path);
        c.damage(bytes);
        WriteBytes(path, bytes);
        try {
            DbfFile::Open({}, path);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const DbfError& error) {
            EXPECT_EQ(error.Fault(), c.fault) << c.name << ": " << error.what();
            // Every header fault shares this message prefix, and the detail names the file.
            EXPECT_TRUE(error.Message().startsWith("Invalid DBF file")) << c.name;
            EXPECT_TRUE(error.Detail().contains(QString::fromLatin1(c.name))) << c.name;
        }
    }
}

TEST_F(DbfFileTest, AcceptsTheVersionsOfTheDbaseFamily)
{
    // Only the version byte changes, and the same two records must read back under each accepted
    // value.
    for (unsigned char version : {0x03, 0x83, 0x8B, 0xCB, 0x43, 0x63, 0xFB, 0x30, 0xF5}) {
        const QString path = WriteSmall(QStringLiteral("v%1.dbf").arg(version));
        QByteArray bytes = ReadBytes(path);
        bytes[0] = static_cast<char>(version);
        WriteBytes(path, bytes);
        auto file = DbfFile::Open({}, path);
        EXPECT_EQ(file->RecordCount(), 2) << int(version);
        EXPECT_EQ(file->AsString(0), "ab") << int(version);
    }
    for (unsigned char version : {0x00, 0x02, 0x05, 0x31, 0xF0, 0xFF}) {
        const QString path = WriteSmall(QStringLiteral("bad%1.dbf").arg(version));
        QByteArray bytes = ReadBytes(path);
        bytes[0] = static_cast<char>(version);
        WriteBytes(path, bytes);
        EXPECT_THROW(DbfFile::Open({}, path), DbfError) << int(version);
    }
}

// Each record is 1 + 250 + 7 = 258 bytes, so 3000 records fill about 774000 bytes.
TEST_F(DbfFileTest, StreamsAFileLargerThanOneReadBlock)
{
    // Records cross the read block's border: each must come back whole and in order.
    const QString path = work.File("long.dbf");
    DbfFile::Create(path, {DbfFieldOf("TEXT", 'C', 250), DbfFieldOf("NO", 'N', 7)});
    const int count = 3000;
    {
        auto file = DbfFile::Open({}, path, false);
        for (int i = 0; i < count; ++i) {
            file->Append();
            file->SetString(0, QStringLiteral("запись %1").arg(i));
            file->SetInteger(1, i);
            file->Post();
        }
    }
    auto file = DbfFile::Open({}, path);
    int expected = 0;
    for (; !file->Eof(); file->Next(), ++expected) {
        ASSERT_EQ(file->AsInteger(1), expected);
        ASSERT_EQ(file->AsString(0), QStringLiteral("запись %1").arg(expected));
    }
    EXPECT_EQ(expected, count);
}

TEST_F(DbfFileTest, AppendedRecordsAreReadInTheSameFileAndCountedAfterClose)
{
    // 258-byte records: a thousand fill one write block, so the appends below cross several.
    const QString path = work.File("appended.dbf");
    DbfFile::Create(path, {DbfFieldOf("TEXT", 'C', 250), DbfFieldOf("NO", 'N', 7)});
    const int headerSize = 32 + 2 * 32 + 1;
    const int recordSize = 1 + 250 + 7;
    auto file = DbfFile::Open({}, path, false);
    int appended = 0;
    // Numbering continues from appended, so each call adds the next records in order.
    const auto append = [&](int count) {
        for (int end = appended + count; appended < end; ++appended) {
            file->Append();
            file->SetString(0, QStringLiteral("запись %1").arg(appended));
            file->SetInteger(1, appended);
            file->Post();
        }
    };
    // Every record, in order, with what was written into it.
    const auto expectAll = [&](const char* when) {
        int seen = 0;
        for (file->First(); !file->Eof(); file->Next(), ++seen) {
            ASSERT_EQ(file->AsInteger(1), seen) << when;
            ASSERT_EQ(file->AsString(0), QStringLiteral("запись %1").arg(seen)) << when;
        }
        EXPECT_EQ(seen, appended) << when;
        // StoredRecordCount already includes records posted but not yet written to disk.
        EXPECT_EQ(file->StoredRecordCount(), appended) << when;
    };

    append(10);
    expectAll("a few appended");
    EXPECT_EQ(file->RecordCount(), 10);
    append(2500);
    expectAll("several blocks appended");
    EXPECT_EQ(file->RecordCount(), 2510);

    // A walk under way reaches a record posted during it.
    file->First();
    append(1);
    int walked = 0;
    for (; !file->Eof(); file->Next())
        ++walked;
    EXPECT_EQ(walked, appended);

    file->Close();
    const QByteArray bytes = ReadBytes(path);
    // With 2511 records: 97 + 2511 × 258 + 1 = 647936 bytes, the last being the end-of-file byte.
    ASSERT_EQ(bytes.size(), headerSize + appended * recordSize + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    QByteArray dateAndCount("\x7E\x03\x0F\0\0\0\0", 7); // 2026-03-15
    // The count field starts at offset 3 of this slice, which is file byte 4.
    Put32(dateAndCount, 3, appended);
    EXPECT_EQ(bytes.mid(1, 7), dateAndCount);
    auto reread = DbfFile::Open({}, path);
    EXPECT_EQ(reread->RecordCount(), appended);
}

TEST_F(DbfFileTest, AWriteThatFailsIsReportedByCloseAndPostButNotByTheDestructor)
{
    const QString path = work.File("full.dbf");
    DbfFile::Create(path, {DbfFieldOf("TEXT", 'C', 250)});
    // Caps the process file size at the empty file's size, so no record can reach the disk.
    FileSizeLimit limit(QFileInfo(path).size()); // not one record more fits
    if (!limit.Lowered())
        GTEST_SKIP() << "the file size limit cannot be lowered here";

    const auto appendTo = [](DbfFile& file, int count) {
        for (int i = 0; i < count; ++i) {
            file.Append();
            file.SetString(0, QStringLiteral("запись"));
            file.Post();
        }
    };
    {
        auto file = DbfFile::Open({}, path, false);
        // All three are still in the write buffer, so Close is the first write and must throw with
        // the path in its message. The destructor then runs on the closed file without throwing
        // again.
        appendTo(*file, 3); // collected, not yet written
        try {
            file->Close();
            ADD_FAILURE() << "Close did not report the failed write";
        } catch (const DbfError& error) {
            EXPECT_EQ(error.Fault(), DbfFault::Io);
            EXPECT_TRUE(error.Message().contains(path)) << error.what();
        }
    }
    {
        // Posting past a full block writes it; the record that found no room is not posted.
        auto file = DbfFile::Open({}, path, false);
        qint64 posted = 0;
        bool refused = false;
        // The bound of 2000 ends the loop if no write is ever refused.
        while (!refused && posted < 2000) {
            try {
                appendTo(*file, 1);
                ++posted;
            } catch (const DbfError& error) {
                refused = true;
                EXPECT_EQ(error.Fault(), DbfFault::Io);
            }
        }
        ASSERT_TRUE(refused);
        EXPECT_GT(posted, 0);
        // After the refused write the file stays in append mode, and it counts only the records
        // actually posted.
        EXPECT_TRUE(file->Appending());
        EXPECT_EQ(file->StoredRecordCount(), posted);
    }
    auto file = DbfFile::Open({}, path, false);
    appendTo(*file, 3);
    // The destructor cannot write these three records either, yet it must not throw.
    EXPECT_NO_THROW(file.reset());
}

TEST(DbfTextCodecTest, CharactersOutsideTheCodePageBecomeQuestionMarksWithinTheCapacity)
{
    const DbfTextCodec codec(866);
    struct Case
    {
        QString text;
        qsizetype capacity;
        QByteArray bytes;
    };
    // Each character missing from code page 866 becomes one question mark, the emoji's two UTF-16
    // units included. Output stops at the capacity: "Иванов" gives three bytes under capacity 3.
    for (const Case& c : {Case{QStringLiteral("Иван"), 10, QByteArray("\x88\xA2\xA0\xAD")},
                          Case{QStringLiteral("Ив€ан"), 10, QByteArray("\x88\xA2?\xA0\xAD")},
                          Case{QStringLiteral("x\U0001F600y"), 10, QByteArray("x?y")},
                          Case{QStringLiteral("Иванов"), 3, QByteArray("\x88\xA2\xA0")},
                          Case{QStringLiteral("€€€€"), 2, QByteArray("??")}}) {
        // Filled with '*' so that any byte written past the returned count would show up before
        // the truncate.
        QByteArray out(c.capacity, '*');
        out.truncate(codec.EncodeInto(c.text, out.data(), c.capacity));
        EXPECT_EQ(out, c.bytes) << c.text.toStdString();
    }
}

} // namespace
