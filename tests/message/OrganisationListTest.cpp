/*
 * Tests how UpdateOrganisationList keeps the organisations list table. A participant whose INN,
 * BIK and account match a record updates that record, and a new account adds a record. The bank's
 * own client is found without its BIK. Persons without keys are matched by type and full name. An
 * import context adds records but does not change them, and saving a message refreshes the list.
 * Update hands the update two cursors and a context, and Rows reads every record back as one
 * string each.
 */
#include "MessageFixture.h"
#include "directories/OrganisationListTable.h"
#include "message/UpdateOrganisationList.h"

namespace {

class OrganisationListTest : public MessageFixture
{
protected:
    // Builds a type-1 participant whose name, bank name, registration and CARD_B are fixed, so
    // only the INN, BIK and account, the keys the tests vary, differ between calls.
    static ParticipantData Recipient(const QString& inn, const QString& bik, const QString& account)
    {
        ParticipantData p;
        p.TU = 1;
        p.NAMEU = "ООО Ромашка";
        p.ND = inn;
        p.BIK_B = bik;
        p.ACC_B = account;
        p.NAME_B = "Банк";
        // The fourth part is the city that the first test reads back as AMR_G.
        p.registration = {"64300", "45", "", "Москва", "Тверская", "1", "", "5"};
        p.CARD_B = 2;
        return p;
    }

    // The default context carries the bank's own BIK 044525000 and two false flags. The import
    // test sets the third flag to true.
    void Update(int n, const ParticipantData& p, const OrganisationListContext& context = {"044525000", false, false})
    {
        // Two separate cursors over the same table, so the update can position each one on its
        // own.
        TableCursor byName(*store, kOrganisationListTable);
        TableCursor byKey(*store, kOrganisationListTable);
        UpdateOrganisationList(byName, byKey, n, p, context);
    }

    // The list as "name|BIK|account|INN" lines in ID order.
    QStringList Rows()
    {
        TableCursor list(*store, kOrganisationListTable);
        QStringList rows;
        for (list.First(); !list.Eof(); list.Next())
            rows << QStringList{list.Field("NAMEU").AsString(), list.Field("BIK_B").AsString(),
                                list.Field("ACC_B").AsString(), list.Field("ND").AsString()}
                        .join(u'|');
        return rows;
    }
};

TEST_F(OrganisationListTest, KnownInnBikAndAccountIsUpdatedInPlaceAndANewAccountAdded)
{
    // The first call creates the record. The renamed call below has the same three keys, so it
    // replaces the name in place and leaves one row.
    Update(3, Recipient("7701234567", "044525225", "40702810000000000001"));
    ParticipantData renamed = Recipient("7701234567", "044525225", "40702810000000000001");
    renamed.NAMEU = "ООО Ромашка (новое)";
    Update(3, renamed);
    EXPECT_EQ(Rows(), QStringList{"ООО Ромашка (новое)|044525225|40702810000000000001|7701234567"});
    // Same INN and BIK with another account: a second record.
    Update(3, Recipient("7701234567", "044525225", "40702810000000000002"));
    EXPECT_EQ(Rows().size(), 2);

    // The first record still holds the type, the city and CARD_B that Recipient set.
    TableCursor list(*store, kOrganisationListTable);
    list.First();
    EXPECT_EQ(list.Field("TU").AsInteger(), 1);
    EXPECT_EQ(list.Field("AMR_G").AsString(), "Москва");
    EXPECT_EQ(list.Field("CARD_B").AsInteger(), 2);
}

TEST_F(OrganisationListTest, OwnBankClientKeepsItsRecordWithoutBik)
{
    // Stored with an empty BIK. The next call carries the context's own BIK, finds this record and
    // leaves its BIK empty.
    Update(0, Recipient("7701234567", "", "40702810000000000001"));
    Update(0, Recipient("7701234567", "044525000", "40702810000000000001"));
    EXPECT_EQ(Rows(), QStringList{"ООО Ромашка||40702810000000000001|7701234567"});
    // Another bank's BIK is another record.
    Update(0, Recipient("7701234567", "044525225", "40702810000000000001"));
    EXPECT_EQ(Rows().size(), 2);
}

TEST_F(OrganisationListTest, PersonsWithoutKeysAreKnownByTypeAndFullName)
{
    ParticipantData person;
    person.TU = 2;
    // The namesake shares these first 30 characters and still counts as another person, so the
    // match looks past 30 characters.
    person.NAMEU = QString(30, u'А') + "вич";
    Update(1, person);
    Update(1, person);
    EXPECT_EQ(Rows().size(), 1);
    ParticipantData namesake = person;
    namesake.NAMEU = QString(30, u'А') + "вна";
    Update(1, namesake);
    EXPECT_EQ(Rows().size(), 2) << "the same first 30 characters, another person";
    ParticipantData entrepreneur = person;
    entrepreneur.TU = 3;
    Update(1, entrepreneur);
    EXPECT_EQ(Rows().size(), 3) << "another type";
    // Type 0 and a participant without a name add nothing: the count stays at 3.
    ParticipantData none = person;
    none.TU = 0;
    Update(1, none);
    ParticipantData nameless;
    nameless.TU = 2;
    Update(1, nameless);
    EXPECT_EQ(Rows().size(), 3);
}

TEST_F(OrganisationListTest, ImportWithNotUpdateOrgAddsButDoesNotChange)
{
    Update(3, Recipient("7701234567", "044525225", "40702810000000000001"));
    ParticipantData renamed = Recipient("7701234567", "044525225", "40702810000000000001");
    renamed.NAMEU = "Другое имя";
    // Import context: the renamed participant keeps the old name, while the unknown INN is added.
    const OrganisationListContext import{"044525000", false, true};
    Update(3, renamed, import);
    Update(3, Recipient("7709999999", "044525225", "40702810000000000009"), import);
    EXPECT_EQ(Rows(), (QStringList{"ООО Ромашка|044525225|40702810000000000001|7701234567",
                                   "ООО Ромашка|044525225|40702810000000000009|7709999999"}));
}

TEST_F(OrganisationListTest, EverySaveRefreshesTheListWithTheMaskedAccount)
{
    // The payer is stored with its BIK and its masked account. The recipient, a person with only a
    // name, gets a row with empty keys.
    auto form = NewMessage();
    form->SetText("m_BIK_S", "044525000");
    form->SetIndex("TU0", 1);
    form->SetText("NAMEU0", "ООО Плательщик");
    form->SetText("ND0", "7700000001");
    form->SetText("BIK_B0", "044525000");
    form->SetText("ACC_B0", "40702810000000000001");
    form->SetIndex("TU3", 2);
    form->SetText("NAMEU3", "Петров Петр");
    form->SaveMessage();
    EXPECT_EQ(Rows(), (QStringList{"ООО Плательщик|044525000|40702.810.0.00000000001|7700000001", "Петров Петр|||"}));
    // Batch control with NotUpdateOrg: the list stays as it is.
    form->SetUseMode(2);
    form->SetText("NAMEU3", "Петров Петр Петрович");
    form->SetText("NAMEU0", "ООО Плательщик и К");
    form->SaveMessage();
    EXPECT_EQ(Rows().size(), 3) << "a new name is a new person";
    EXPECT_EQ(Rows().front(), "ООО Плательщик|044525000|40702.810.0.00000000001|7700000001");
}

} // namespace
