// The organisations list as its window drives it: search while typing, "Найти", the type filter, the INN and name
// look-ups of the participant pick, and deletion.

#include "TempWorkDir.h"
#include "directories/OrganisationList.h"
#include "directories/OrganisationListTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <gtest/gtest.h>

namespace {

struct Org
{
    int type;
    QString name;
    QString inn = {};
    QString bik = {};
    QString account = {};
};

class OrganisationListSearchTest : public ::testing::Test
{
protected:
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    void Add(const std::vector<Org>& orgs)
    {
        TableCursor table(*store, kOrganisationListTable);
        for (const Org& org : orgs) {
            table.Append();
            table.Field("TU").SetAsInteger(org.type);
            table.Field("NAMEU").SetAsString(org.name);
            table.Field("ND").SetAsString(org.inn);
            table.Field("BIK_B").SetAsString(org.bik);
            table.Field("ACC_B").SetAsString(org.account);
            table.Post();
        }
    }

    static QString Current(OrganisationList& list) { return list.Cursor().Field("NAMEU").AsString(); }

    // Every name the list shows, in its order.
    static QStringList Names(OrganisationList& list)
    {
        QStringList names;
        TableCursor& cursor = list.Cursor();
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            names << cursor.Field("NAMEU").AsString();
        return names;
    }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(OrganisationListSearchTest, TypingSearchesFromTheSecondRecordAndStopsAtTheEnd)
{
    // In the list's order (type, then name): АЛЬФА, БЕТА, ВЕГА омега, ГАММА.
    Add({{1, "ГАММА"}, {1, "АЛЬФА"}, {1, "ВЕГА омега"}, {1, "БЕТА"}});
    struct Case
    {
        QString text;
        bool autoSearch;
        QString expected;
    };
    const Case cases[] = {
        {"", true, "БЕТА"},   // empty text: the second record
        {"", false, "АЛЬФА"}, // automatic search off: the first record, nothing more
        {"ОМЕГА", false, "АЛЬФА"},
        {"ОМЕГА", true, "ВЕГА омега"}, // the third record; letter case does not count, Cyrillic included
        {"бета", true, "БЕТА"},        // the second record itself matches
        {"Альфа", true, "ГАММА"},      // only the first record holds it: the search passes it and ends at the last
        {"ГАММ", true, "ГАММА"},
    };
    OrganisationList list(*store);
    for (const Case& c : cases) {
        list.SearchWhileTyping(c.text, c.autoSearch);
        EXPECT_EQ(Current(list), c.expected) << c.text.toStdString() << " auto " << c.autoSearch;
    }
}

TEST_F(OrganisationListSearchTest, FindGoesThroughEqualNamesAndReturnsAtTheEnd)
{
    // Three records under the same type and name differ only by their ID: each must be found in turn.
    Add({{2, "ИВАНОВ ИВАН", "111"},
         {2, "ПЕТРОВ"},
         {2, "ИВАНОВ ИВАН", "222"},
         {2, "ИВАНОВ ИВАН", "333"},
         {1, "ООО ИВАНОВ И КО", "444"}});
    OrganisationList list(*store);
    list.SearchWhileTyping({}, false);
    ASSERT_EQ(list.Cursor().Field("ND").AsString(), "444"); // type 1 comes first
    QStringList found;
    while (list.FindNext(QStringLiteral("иванов")))
        found << list.Cursor().Field("ND").AsString();
    EXPECT_EQ(found, (QStringList{"111", "222", "333"}));
    // At the end the list stands where the last press left it.
    EXPECT_EQ(list.Cursor().Field("ND").AsString(), "333");

    // An empty text steps to the next record.
    list.Cursor().First();
    EXPECT_TRUE(list.FindNext({}));
    EXPECT_EQ(list.Cursor().Field("ND").AsString(), "111");
}

TEST_F(OrganisationListSearchTest, TypeFilterShowsOneTypeAndAllShowsEvery)
{
    Add({{1, "ООО А"}, {3, "ИП Б"}, {2, "В"}, {3, "ИП Г"}, {5, "ФОНД Д"}, {4, "Е"}});
    OrganisationList list(*store);
    struct Case
    {
        int entry;
        QStringList names;
    };
    const Case cases[] = {
        {3, {"ИП Б", "ИП Г"}},
        {1, {"ООО А"}},
        {4, {"Е"}},
        {0, {"ООО А", "В", "ИП Б", "ИП Г", "Е", "ФОНД Д"}}, // type 5 only under "все"
        {7, {"ООО А", "В", "ИП Б", "ИП Г", "Е", "ФОНД Д"}}, // a position the filter has not: every record
    };
    for (const Case& c : cases) {
        list.SetTypeFilter(c.entry);
        EXPECT_EQ(Names(list), c.names) << c.entry;
        EXPECT_TRUE(list.HasRecords());
    }
    list.SetTypeFilter(2);
    list.SearchWhileTyping(QStringLiteral("ИП"), true); // the search keeps to the filter
    EXPECT_EQ(Current(list), "В");
}

TEST_F(OrganisationListSearchTest, InnAndNameLookUpsKeepToTheFilter)
{
    Add({{1, "ООО РОМАШКА", "7701", "044525225", "40702.810.0.00000000001"},
         {1, "ООО РОМАШКА", "7701", "044525225", "40702.810.0.00000000002"},
         {3, "ИП РОМАШКИН", "7702"},
         {1, "ооо лютик", "7703"}});
    OrganisationList list(*store);
    ASSERT_TRUE(list.FindInn({"7701", "044525225", "40702.810.0.00000000002"}));
    EXPECT_EQ(list.Cursor().Field("ACC_B").AsString(), "40702.810.0.00000000002");
    ASSERT_TRUE(list.FindInn({"7701"}));
    EXPECT_EQ(list.Cursor().Field("ACC_B").AsString(), "40702.810.0.00000000001");
    EXPECT_FALSE(list.FindInn({"7701", "044525225", "407"}));
    EXPECT_EQ(list.Cursor().Field("ACC_B").AsString(), "40702.810.0.00000000001"); // stays

    // Names: as typed, in capitals, and in any case when the index cannot tell.
    ASSERT_TRUE(list.FindNamePrefix(QStringLiteral("ип ром"), 3));
    EXPECT_EQ(Current(list), "ИП РОМАШКИН");
    ASSERT_TRUE(list.FindNamePrefix(QStringLiteral("ООО ЛЮТ")));
    EXPECT_EQ(Current(list), "ооо лютик");
    EXPECT_FALSE(list.FindNamePrefix(QStringLiteral("РОМАШКА")));

    list.SetTypeFilter(3);
    EXPECT_FALSE(list.FindInn({"7701"}));
    EXPECT_FALSE(list.FindNamePrefix(QStringLiteral("ООО")));
    EXPECT_TRUE(list.FindInn({"7702"}));
}

TEST_F(OrganisationListSearchTest, DeletionMovesToTheNeighbourUntilTheListIsEmpty)
{
    Add({{1, "А"}, {1, "Б"}, {3, "В"}});
    OrganisationList list(*store);
    list.SetTypeFilter(1);
    list.DeleteCurrent();
    EXPECT_EQ(Current(list), "Б");
    list.DeleteCurrent();
    EXPECT_FALSE(list.HasRecords());
    list.DeleteCurrent(); // nothing to delete: nothing happens
    list.SetTypeFilter(0);
    EXPECT_EQ(Names(list), QStringList{"В"});
}

} // namespace
