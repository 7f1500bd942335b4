/*
 * Tests loading a DBF table of terrorist and extremist parties into TerrorList and screening texts
 * against it. Each fixture test writes a table with NUMBER, TU and NAMEU fields into a temporary
 * directory, puts its path into the shared TerrorFile setting, calls LoadTerrorList, and then
 * reads TerrorList::Current(). Screening is checked through both FindInTerrorList and
 * TerrorList::FindByEvaluation, and the generated-list test checks that Find agrees with
 * FindByEvaluation. TearDown empties the setting and loads again, so the list loaded by one test
 * does not reach the next.
 */
#include "control/TerrorList.h"
#include "common/Settings.h"
#include "control/TerrorExpression.h"

#include "DbfFixture.h"
#include "PartyGenerator.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"

#include <gtest/gtest.h>

namespace {
// The fields each list table here carries: the party's number, its type (the type code that
// MakeTerrorExpression takes), and a piece of the name of up to 120 characters.
const std::vector<DbfField> kListFields = {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 120)};

// LoadTerrorList takes the path from the shared settings, so this has to run before each load.
void SetTerrorFile(const QString& path)
{
    UpdateShared([&](SharedValues& shared) { shared.TerrorFile = path; });
}

class TerrorListTest : public ::testing::Test
{
protected:
    // Loading with an empty path leaves TerrorList::Current() empty instead of holding the list
    // the test loaded.
    void TearDown() override
    {
        SetTerrorFile({});
        LoadTerrorList();
    }
    // Holds the test's DBF files for the fixture's lifetime.
    TempWorkDir m_Dir;
};

TEST_F(TerrorListTest, RecordsMakeEntriesInFileOrder)
{
    // Pieces of one party are trimmed and then joined with nothing between them. "МЕЖДУНАРОДНОЕ
    // ДВИЖЕНИЕ " plus " ЗА СВОБОДУ" gives "МЕЖДУНАРОДНОЕ ДВИЖЕНИЕЗА СВОБОДУ", and "ФОНД ", "ПОМОЩИ
    // ", "ГОРОДУ" give "ФОНДПОМОЩИГОРОДУ". A type 0 record under a new number is a party of its
    // own and takes the type last met, so "ПЕТРОВ ИВАН" gets no "*" endings.
    WriteDbf(m_Dir.File("terror.dbf"), kListFields,
             {
                 {"1", "3", "КОРОВИНА АННА СЕРГЕЕВНА"},
                 {"2", "1", "ВОЛКОВ"},
                 {"3", "1", "МЕЖДУНАРОДНОЕ ДВИЖЕНИЕ "}, // a name too long for one record
                 {"3", "0", " ЗА СВОБОДУ"},
                 {"4", "2", "ФОНД "}, // three records of one party
                 {"4", "0", "ПОМОЩИ "},
                 {"4", "0", "ГОРОДУ"},
                 {"5", "0", "ПЕТРОВ ИВАН"}, // no type of its own: the last one met (2)
                 {"6", "3", "0"},           // an empty name yields no entry
                 {"7", "3", "ИВАНОВ ПЕТР"},
                 {"7", "1", "ИВАНОВ-ЛЕС"}, // one Number, but no continuation: an entry of its own
             });
    // The path in double quotes loads as without them.
    SetTerrorFile(QStringLiteral("\"") + m_Dir.File("terror.dbf") + QStringLiteral("\""));
    // With no message expected, the load is meant to show no box.
    ScriptedDialogs dialogs;
    LoadTerrorList();
    const auto list = TerrorList::Current();
    // Eleven records make seven entries: the continuations of parties 3 and 4 fold into one entry
    // each, and the empty name of party 6 is dropped.
    ASSERT_EQ(list->Entries().size(), 7u);
    // row is the zero-based index of the entry's last record in the file: party 3 spans records 2
    // and 3 and gets 3, and party 4 spans records 4 to 6 and gets 6.
    const struct
    {
        int row;
        const char* name;
        const char* expression;
    } expected[] = {
        {0, "КОРОВИНА АННА СЕРГЕЕВНА", "(КОРОВИН*&АНН*&СЕРГЕЕВН*)"},
        {1, "ВОЛКОВ", "(ВОЛКОВ)"},
        {3, "МЕЖДУНАРОДНОЕ ДВИЖЕНИЕЗА СВОБОДУ", "(МЕЖДУНАРОДНОЕ&ДВИЖЕНИЕЗА&СВОБОДУ)"},
        {6, "ФОНДПОМОЩИГОРОДУ", "(ФОНДПОМОЩИГОРОДУ)"},
        {7, "ПЕТРОВ ИВАН", "(ПЕТРОВ&ИВАН)"},
        {9, "ИВАНОВ ПЕТР", "(ИВАНОВ*&ПЕТР*)"},
        {10, "ИВАНОВ-ЛЕС", "(ИВАНОВ-ЛЕС)"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TerrorEntry& entry = list->Entries()[i];
        EXPECT_EQ(entry.row, expected[i].row) << i;
        EXPECT_EQ(entry.name.toStdString(), expected[i].name);
        EXPECT_EQ(entry.expression.toStdString(), expected[i].expression);
    }

    // index is the position in Entries() that the screening returns, -1 when no entry matches.
    // "ВОЛКОВА" misses the starless "(ВОЛКОВ)" in whole-word mode, while "Волков" hits it whatever
    // the case of its letters.
    const struct
    {
        const char* text;
        int index;
    } screened[] = {
        {"Перевод КОРОВИНОЙ АННЕ СЕРГЕЕВНЕ по договору", 0},
        {"оплата ВОЛКОВА", -1},
        {"оплата Волков И.И.", 1},
        {"Иванову Петру за лес", 5},
        {"ООО Иванов-лес", 6}, // "ИВАНОВ*" holds, but the person needs "ПЕТР*" too
        {"", -1},
    };
    // Both ways of screening must give the same index for every text, and the empty text matches
    // nothing.
    for (const auto& s : screened) {
        EXPECT_EQ(FindInTerrorList(QString::fromUtf8(s.text)), s.index) << s.text;
        EXPECT_EQ(list->FindByEvaluation(QString::fromUtf8(s.text)), s.index) << s.text;
    }
}

TEST_F(TerrorListTest, LoadErrorsClearThePathInMemory)
{
    WriteDbf(m_Dir.File("terror.dbf"), kListFields, {{"1", "1", "ВОЛКОВ"}});
    WriteDbf(m_Dir.File("empty.dbf"), kListFields, {});
    m_Dir.Write("broken.dbf", QStringLiteral("not a table"));
    // A missing file, a table with no records, and a file that is not a table, each with the
    // message that ends in the path.
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {m_Dir.File("нет.dbf"), QStringLiteral("Не удается загрузить файл со списком террористов/экстремистов! "
                                               "Проверьте путь указанный в настройках: ")},
        {m_Dir.File("empty.dbf"), QStringLiteral("Ошибка открытия файла со списком террористов/экстремистов! Возможно "
                                                 "файл открыт в другой программе или нет доступа к файлу: ")},
        {m_Dir.File("broken.dbf"), QStringLiteral("Ошибка открытия файла со списком террористов/экстремистов! "
                                                  "Возможно файл открыт в другой программе или нет доступа к файлу: ")},
    };
    // Each case first loads a good list, so that the failed load is seen to empty a list that was
    // full rather than one that was never loaded.
    for (const auto& c : cases) {
        SetTerrorFile(m_Dir.File("terror.dbf"));
        LoadTerrorList();
        ASSERT_EQ(TerrorList::Current()->Entries().size(), 1u);
        SetTerrorFile(c.path);
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(c.message + c.path);
        LoadTerrorList();
        ASSERT_EQ(dialogs.Boxes().size(), 1u);
        EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка загрузки справочника террористов"));
        EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
        // The failed path is cleared from the shared settings as well as the list, so nothing is
        // screened until a new path is set.
        EXPECT_TRUE(Shared().TerrorFile.isEmpty());
        EXPECT_TRUE(TerrorList::Current()->Entries().empty());
        EXPECT_EQ(FindInTerrorList(QStringLiteral("ВОЛКОВ")), -1);
    }
}

// A name of nearly 100,000 "(" over a few hundred continuation records: the list loads, and the screening
// (compiled and evaluated) finds the other parties.
TEST_F(TerrorListTest, DeeplyNestedNameLoads)
{
    // One party made of 801 records of 120 "(" each: the first carries type 1 and the 800
    // continuations carry type 0, which adds up to 96,120 characters.
    std::vector<QStringList> rows = {{"1", "1", QString(120, u'(')}};
    for (int i = 0; i < 800; ++i)
        rows.push_back({"1", "0", QString(120, u'(')});
    rows.push_back({"2", "1", "ВОЛКОВ"});
    // A word behind 100 unclosed "(" must still be found by the screening.
    rows.push_back({"3", "1", QString(100, u'(') + QStringLiteral("ОРЕЛ")});
    WriteDbf(m_Dir.File("terror.dbf"), kListFields, rows);
    SetTerrorFile(m_Dir.File("terror.dbf"));
    ScriptedDialogs dialogs;
    LoadTerrorList();
    const auto list = TerrorList::Current();
    ASSERT_EQ(list->Entries().size(), 3u);
    EXPECT_EQ(list->Entries()[0].name.size(), 801 * 120);
    // "(((" matches nothing, although the first party's name is made only of that character.
    for (const auto& [text, index] : std::vector<std::pair<QString, int>>{
             {QStringLiteral("оплата Волков"), 1}, {QStringLiteral("орел"), 2}, {QStringLiteral("((("), -1}}) {
        EXPECT_EQ(FindInTerrorList(text), index) << text.toStdString();
        EXPECT_EQ(list->FindByEvaluation(text), index) << text.toStdString();
    }
}

// The compiled screening gives what evaluating each expression in turn gives, on generated lists and texts; the
// lists also hold names with the operator characters of the keyword language.
TEST(TerrorListScreening, IndexAgreesWithEvaluation)
{
    PartyGenerator generator(115);
    for (int round = 0; round < 3; ++round) {
        std::vector<PartyGenerator::Party> parties;
        std::vector<TerrorEntry> entries;
        for (int i = 0; i < 1000; ++i) {
            PartyGenerator::Party party = generator.MakeParty();
            // Some names get keyword operators and parentheses appended, so some expressions are
            // built from names that hold these characters.
            if (generator.Chance(3))
                party.name += QStringLiteral(" ^ (A|B) & C*");
            parties.push_back(party);
            // Each entry's row is the party's index, and its name is kept next to its expression.
            entries.push_back({i, MakeTerrorExpression(party.name, party.type), party.name});
        }
        // The list is built straight from the entries, with no file, so Find runs over these
        // entries alone.
        const TerrorList list(std::move(entries));
        int hits = 0;
        for (int t = 0; t < 700; ++t) {
            const QString text = generator.MakeText(parties);
            const int expected = list.FindByEvaluation(text);
            // ASSERT ends the test at the first text on which the two screenings differ, and
            // prints that text.
            ASSERT_EQ(list.Find(text), expected) << text.toStdString();
            hits += expected >= 0 ? 1 : 0;
        }
        // Of the 700 texts, more than 50 and fewer than 650 must hit, so that the agreement is
        // tested on both hits and misses.
        EXPECT_GT(hits, 50);
        EXPECT_LT(hits, 650);
    }
}
} // namespace
