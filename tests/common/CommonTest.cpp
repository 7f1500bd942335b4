/*
 * Unit tests for date parsing and storage text, the empty-date markers, the digit helpers and the
 * INI reader and writer. The date tests fix today through FixedToday, so two-digit years resolve
 * against a known date. The INI tests write files into a TempWorkDir and read them back. They
 * check that loading and then saving gives back the file byte for byte, that edits change keys in
 * place or add them at the end of their section, and that a failed save throws IniError naming the
 * file.
 */
#include "FixedToday.h"
#include "TempWorkDir.h"
#include "common/Dates.h"
#include "common/IniFile.h"
#include "common/Text.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(Dates, ParseDateTakesShortThenLongYearElseZeroDate)
{
    // Today is fixed so that the century chosen for a two-digit year does not change with the
    // clock: with today in 2026, "76" reads as 1976 and "75" as 2075, as the cases below expect.
    const FixedToday today(QDate(2026, 12, 12));
    struct Case
    {
        const char* text;
        QDate expected;
    };
    // A day that does not exist (29 February 2025), ISO text, a three-digit year, letters and
    // empty text all give ZeroDate rather than an invalid QDate, while blanks around the text are
    // accepted.
    const Case cases[] = {
        {"05.03.26", QDate(2026, 3, 5)},   {"05.03.2026", QDate(2026, 3, 5)}, {" 1.2.99 ", QDate(1999, 2, 1)},
        {"01.01.76", QDate(1976, 1, 1)},   {"01.01.75", QDate(2075, 1, 1)},   {"29.02.2024", QDate(2024, 2, 29)},
        {"29.02.2025", ZeroDate()},        {"2026-03-05", ZeroDate()},        {"", ZeroDate()},
        {"05.03.026", ZeroDate()},         {"aa.bb.cc", ZeroDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDate(c.text), c.expected) << c.text;
}

TEST(Dates, StoreTextIsIsoAndReadsBack)
{
    struct Case
    {
        QDate date;
        const char* text;
    };
    const Case cases[] = {
        {QDate(2024, 2, 29), "2024-02-29"},  {QDate(1, 1, 1), "0001-01-01"}, {QDate(987, 10, 5), "0987-10-05"},
        {QDate(9999, 12, 31), "9999-12-31"}, {ZeroDate(), "1899-12-30"},     {QDate(), "1899-12-30"},
    };
    // Each date must format to its text and the text must read back; an invalid QDate formats like
    // ZeroDate and reads back as ZeroDate, so both are stored as the same text.
    for (const Case& c : cases) {
        EXPECT_EQ(DateToStoreText(c.date), QLatin1String(c.text)) << c.text;
        EXPECT_EQ(DateFromStoreText(QLatin1String(c.text)), c.date.isValid() ? c.date : ZeroDate()) << c.text;
    }
    // Years the text cannot hold go through the general formatter as before.
    EXPECT_EQ(DateToStoreText(QDate(10000, 1, 1)), QDate(10000, 1, 1).toString(Qt::ISODate));
    EXPECT_EQ(DateToStoreText(QDate(-5, 1, 1)), QDate(-5, 1, 1).toString(Qt::ISODate));
}

TEST(Dates, EmptyDates)
{
    // ZeroDate and EmptyDate are two fixed marker dates; IsEmptyDate treats both, and a null
    // QDate, as empty, so callers need not know which marker a field holds.
    EXPECT_EQ(ZeroDate(), QDate(1899, 12, 30));
    EXPECT_EQ(EmptyDate(), QDate(2099, 1, 1));
    EXPECT_TRUE(IsEmptyDate(ZeroDate()));
    EXPECT_TRUE(IsEmptyDate(EmptyDate()));
    EXPECT_TRUE(IsEmptyDate(QDate()));
    EXPECT_FALSE(IsEmptyDate(QDate(2026, 1, 1)));
}

TEST(Text, Helpers)
{
    EXPECT_TRUE(IsDigits(""));
    EXPECT_TRUE(IsDigits("0123456789"));
    EXPECT_FALSE(IsDigits("12 3"));
    EXPECT_FALSE(IsDigits("١٢")); // other scripts' digits are not decimal digits here
    EXPECT_EQ(DigitsOnly(" 40-702.810 "), "40702810");
    // ZeroToEmpty trims first and then blanks only a lone "0"; "00" comes back trimmed, so this is
    // a text test, not a numeric one.
    EXPECT_EQ(ZeroToEmpty(" 0 "), "");
    EXPECT_EQ(ZeroToEmpty(" 00 "), "00");
    EXPECT_EQ(ZeroToEmpty(" abc "), "abc");
}

TEST(IniFile, KeepsOrderValuesAndForeignLinesOnRoundTrip)
{
    TempWorkDir work;
    // The file mixes a comment line, a value with a leading blank, a line without '=', a value
    // holding '=' and quotes, and a duplicate key, so the round trip below covers each of these
    // kinds of line.
    const QString original = "; настройки\n"
                             "[Bases]\n"
                             "Mirta= /data/base\n"
                             "\n"
                             "[Prop]\n"
                             "VO_DATE_S=6001,5003\n"
                             "garbage line without equals\n"
                             "NameKO=ООО \"Банк\" = лучший\n"
                             "NameKO=второй\n"
                             "\n"
                             "[Check]\n"
                             "Bank=1\n";
    work.Write("Mirta.ini", original);

    IniFile ini(work.File("Mirta.ini"));
    EXPECT_EQ(ini.ReadString("Bases", "Mirta"), " /data/base");           // leading blank kept
    EXPECT_EQ(ini.ReadString("prop", "vo_date_s"), "6001,5003");           // names ignore case, commas stay
    EXPECT_EQ(ini.ReadString("Prop", "NameKO"), "ООО \"Банк\" = лучший");  // the first of duplicates, quotes kept
    EXPECT_EQ(ini.ReadString("Prop", "Missing", "def"), "def");
    EXPECT_EQ(ini.Sections(), (QStringList{"Bases", "Prop", "Check"}));

    // Saving with nothing changed must give back the exact bytes, so comments, blank lines and
    // lines without '=' have to be kept beside the parsed keys.
    ini.Save();
    EXPECT_EQ(work.Read("Mirta.ini"), original); // nothing moved or lost

    // An existing key is replaced in place, a new key goes to the end of its section and a new
    // section is added; both NameKO lines stay.
    ini.WriteString("Prop", "VO_DATE_S", "9001");
    ini.WriteString("Prop", "New", "x");
    ini.WriteString("Other", "Ver", "300");
    ini.Save();
    const IniFile reread(work.File("Mirta.ini"));
    EXPECT_EQ(reread.Keys("Prop"), (QStringList{"VO_DATE_S", "NameKO", "NameKO", "New"}));
    EXPECT_EQ(reread.ReadString("Prop", "VO_DATE_S"), "9001");
    EXPECT_EQ(reread.ReadString("Other", "Ver"), "300");
    EXPECT_TRUE(work.Read("Mirta.ini").contains("garbage line without equals\n"));
}

TEST(IniFile, NumbersAndSwitchesFallBackToDefaults)
{
    TempWorkDir work;
    // Values are trimmed before they are read as numbers (" 12 " gives 12), while trailing letters
    // ("12x") or an empty value fall back to the default.
    work.Write("a.ini", "[S]\nN= 12 \nBad=12x\nOn=5\nOff=0\nEmpty=\r\n");
    const IniFile ini(work.File("a.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "N", 1), 12);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 1), 1);
    EXPECT_EQ(ini.ReadInteger("S", "Empty", 7), 7);
    // ReadBool takes a nonzero whole number as true and 0 as false; a non-numeric value gives the
    // default, as Bad shows with the default true.
    EXPECT_TRUE(ini.ReadBool("S", "On", false));
    EXPECT_FALSE(ini.ReadBool("S", "Off", true));
    EXPECT_TRUE(ini.ReadBool("S", "Bad", true));
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));

    // A file that does not exist loads as empty instead of throwing, and reads then return their
    // defaults.
    const IniFile missing(work.File("none.ini"));
    EXPECT_TRUE(missing.Sections().isEmpty());
    EXPECT_EQ(missing.ReadInteger("S", "N", 3), 3);
}

TEST(IniFile, FailedSaveSaysWhichFile)
{
    TempWorkDir work;
    // A folder at the file's path makes the save fail; the test then checks that the exception
    // names the file and that the folder is still there.
    QDir().mkpath(work.File("Mirta.ini")); // something that cannot be replaced by a file
    IniFile ini(work.File("Mirta.ini"));
    ini.WriteString("S", "K", "new");
    try {
        ini.Save();
        ADD_FAILURE() << "saved over a folder";
    } catch (const IniError& error) {
        EXPECT_TRUE(error.Message().contains("Mirta.ini")) << error.Message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(work.File("Mirta.ini")).isDir());
}

} // namespace
