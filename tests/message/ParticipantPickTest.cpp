// The participant pick without its window: where the organisations list opens, and how the chosen record fills
// the page through the message object's rules.

#include "message/ParticipantPick.h"
#include "MessageFixture.h"
#include "directories/OrganisationList.h"
#include "directories/OrganisationListTable.h"

#include <map>

namespace {

using Values = std::map<QString, QVariant>;

class ParticipantPickTest : public MessageFixture
{
protected:
    // Appends a list record and leaves `record` on it.
    void AddRecord(const Values& values)
    {
        if (!record)
            record = std::make_unique<TableCursor>(*store, kOrganisationListTable);
        record->Append();
        for (const auto& [field, value] : values)
            record->Field(field).SetAsVariant(value);
        record->Post();
    }

    // The bank directory knows 044525225 under another name than the list does.
    static void InstallBanks()
    {
        MessageLookups lookups;
        lookups.findBank = [](const QString& bik) -> std::optional<BankInfo> {
            if (bik == "044525225")
                return BankInfo{"ПАО СБЕРБАНК", "30101810400000000225"};
            return std::nullopt;
        };
        InstallMessageLookups(lookups);
    }

    std::unique_ptr<TableCursor> record;
};

TEST_F(ParticipantPickTest, RecipientTakesTheRecordAndTheTypeRulesClearWhatIsNotItsOwn)
{
    InstallBanks();
    AddRecord({{"TU", 1},
               {"NAMEU", "ООО ЛУЧ"},
               {"ND", "7701234567"},
               {"SD", "12345678"},
               {"RG", "1027700000000"},
               {"GR", QDate(2001, 2, 3)},
               {"KODCR", "64300"},
               {"AMR_S", "77"},
               {"AMR_G", "Москва"},
               {"AMR_U", "Тверская"},
               {"KODCN", "64300"},
               {"KD", 21},
               {"VD1", "4509 123456"},
               {"MC_1", "МК1"},
               {"PRU", "X"},
               {"BIK_B", "044525225"},
               {"NAME_B", "ЛУЧ-БАНК"},
               {"ACC_B", "40702810000000000001"},
               {"ACC_COR_B", "30101810400000000999"},
               {"KODCN_B", "64300"},
               {"CARD_B", 1},
               {"BIK_IS_B", "044525225"},
               {"NAME_IS_B", "ЭМИТЕНТ"},
               {"BIK_R", "044525225"},
               {"NAME_R", "РЕСПОНДЕНТ"},
               {"KODCN_R", "64300"},
               {"VP", 1}});
    auto form = NewMessage();
    form->SetIndex("m_B_RECIP", 2); // another bank's client: the bank fields are the officer's

    FillParticipantFromList(*form, 3, *record);

    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->Field("TU3").index, 1);
    EXPECT_EQ(form->Field("NAMEU3").text, "ООО ЛУЧ");
    EXPECT_EQ(form->Field("ND3").text, "7701234567");
    EXPECT_EQ(form->Field("SD3").text, "12345678");
    EXPECT_EQ(form->Field("RG3").text, "1027700000000");
    EXPECT_EQ(form->Field("GR3").date, QDate(2001, 2, 3));
    EXPECT_EQ(form->Address(3, false).PartText(TAddress::G), "Москва");
    EXPECT_TRUE(form->Field("AMR3").text.contains("Тверская"));
    // The record's bank values win over the directory's, which the BIK's own rule looked up first.
    EXPECT_EQ(form->Field("BIK_B3").text, "044525225");
    EXPECT_EQ(form->Field("NAME_B3").text, "ЛУЧ-БАНК");
    EXPECT_EQ(form->Field("ACC_COR_B3").text, "30101810400000000999");
    EXPECT_EQ(form->Field("ACC_B3").text, "40702.810.0.00000000001"); // the account mask of a BIK
    EXPECT_EQ(form->Field("NAME_R3").text, "РЕСПОНДЕНТ");
    EXPECT_EQ(form->Field("CARD_B3").index, 1);
    EXPECT_EQ(form->Field("NAME_IS_B3").text, "ЭМИТЕНТ");
    EXPECT_EQ(form->Field("VP_3").index, 1);
    // A juridical person has no identity document, stay document or migration card; no sign without its VO.
    EXPECT_EQ(form->Field("KD3").index, -1);
    EXPECT_EQ(form->Field("VD31").text, "");
    EXPECT_EQ(form->MigrationCard(3).Data().number, "");
    EXPECT_EQ(form->Field("MC3").text, "");
    EXPECT_EQ(form->Field("PRU3").text, "");
}

TEST_F(ParticipantPickTest, PersonGetsDocumentsByTheirTwoDigitCodes)
{
    AddRecord({{"TU", 2},
               {"NAMEU", "SMITH JOHN"},
               {"KD", 91},
               {"VD1", "N123"},
               {"VD2", "USA"},
               {"VD3", QDate(2015, 1, 2)},
               {"VD4", "33"},
               {"VD5", "AB1"},
               {"VD6", QDate(2024, 1, 1)},
               {"VD7", QDate(2027, 1, 1)},
               {"MC_1", "МК1"},
               {"MC_2", QDate(2024, 1, 1)},
               {"MC_3", QDate(2024, 6, 1)},
               {"BP", "Нью-Йорк"},
               {"GR", QDate(1980, 1, 15)},
               {"KODCR", "84000"}});
    auto form = NewMessage();
    FillParticipantFromList(*form, 1, *record);
    EXPECT_EQ(form->Field("KD1").index, PersonDocIndex("91"));
    EXPECT_EQ(form->Field("VD11").text, "N123");
    EXPECT_EQ(form->Field("VD12").text, "USA");
    EXPECT_EQ(form->Field("VD13").date, QDate(2015, 1, 2));
    EXPECT_EQ(form->StayDoc(1).Data().kindIndex, StayDocIndex("33"));
    EXPECT_EQ(form->StayDoc(1).Data().VD05, "AB1");
    EXPECT_EQ(form->StayDoc(1).Data().VD07, QDate(2027, 1, 1));
    EXPECT_FALSE(form->Field(StaySummaryName(1)).text.isEmpty());
    EXPECT_EQ(form->MigrationCard(1).Data().number, "МК1");
    EXPECT_FALSE(form->Field("MC1").text.isEmpty());
    EXPECT_EQ(form->Field("BP_1").text, "Нью-Йорк");
    EXPECT_EQ(form->Address(1, false).PartText(TAddress::KOD), "84000");

    // The list's small integer loses the leading zero of "03".
    AddRecord({{"TU", 2}, {"NAMEU", "МАЛЫШ"}, {"KD", 3}});
    FillParticipantFromList(*form, 2, *record);
    EXPECT_EQ(form->Field("KD2").index, PersonDocIndex("03"));
    EXPECT_GE(form->Field("KD2").index, 0);
}

TEST_F(ParticipantPickTest, ARecordWithoutTypeIsRememberedForWhenThePageIsSwitchedOn)
{
    AddRecord({{"TU", 0}, {"NAMEU", "БЕЗ ТИПА"}, {"KODCR", "39800"}, {"KODCN", "11200"}, {"GR", QDate(1990, 3, 4)}});
    auto form = NewMessage();
    FillParticipantFromList(*form, 4, *record);
    EXPECT_EQ(form->Field("TU4").index, 0);
    EXPECT_EQ(form->Address(4, false).PartText(TAddress::KOD), "");
    EXPECT_EQ(form->Field("GR4").date, ZeroDate());
    form->SetIndex("TU4", 2);
    EXPECT_EQ(form->Address(4, false).PartText(TAddress::KOD), "39800");
    EXPECT_EQ(form->Address(4, true).PartText(TAddress::KOD), "11200");
    EXPECT_EQ(form->Field("GR4").date, QDate(1990, 3, 4));
}

TEST_F(ParticipantPickTest, RefusalClientComposesItsDocumentLineAndTakesNoBank)
{
    AddRecord({{"TU", 2},
               {"NAMEU", "ИВАНОВ"},
               {"KD", 21},
               {"VD2", "ОВД ТВЕРСКОЙ"},
               {"VD3", QDate(2010, 5, 1)},
               {"PRU", "ABC"},
               {"BP", "Москва"},
               {"BIK_B", "044525225"},
               {"NAME_B", "БАНК"}});
    auto form = NewMessage(true);
    FillParticipantFromList(*form, 0, *record);
    EXPECT_EQ(form->Field("VD02").text, "Паспорт гражданина РФ, выдан ОВД ТВЕРСКОЙ 01.05.2010");
    EXPECT_EQ(form->Field("BP_0").text, "");
    EXPECT_EQ(form->Field("BIK_B0").text, "");
    EXPECT_EQ(form->Field("NAME_B0").text, "");

    // Without an issuer or a date only the kind remains; a kind from 31 on leaves the line as it was.
    AddRecord({{"TU", 2}, {"NAMEU", "ПЕТРОВ"}, {"KD", 21}});
    FillParticipantFromList(*form, 0, *record);
    EXPECT_EQ(form->Field("VD02").text, "Паспорт гражданина РФ");
    form->SetText("VD02", "вид на жительство, выдан УФМС");
    AddRecord({{"TU", 2}, {"NAMEU", "SMITH"}, {"KD", 91}, {"VD2", "USA"}});
    FillParticipantFromList(*form, 0, *record);
    EXPECT_EQ(form->Field("VD02").text, "вид на жительство, выдан УФМС");
}

TEST_F(ParticipantPickTest, ListOpensOnTheBestMatchOfThePage)
{
    for (const auto& [type, name, inn, bik, account] : std::vector<std::tuple<int, QString, QString, QString, QString>>{
             {1, "ООО АРКА", "", "", ""},
             // Accounts as the masked field shows them, which is how saving keeps them.
             {1, "ООО ЛУЧ", "7701", "044525225", "40702.810.0.00000000001"},
             {1, "ООО ЛУЧ", "7701", "044525225", "40702.810.0.00000000002"},
             {1, "ООО ЛУЧ СВОЙ", "7701", "", "40702.810.0.00000000003"},
             {2, "ЛУЧНИКОВ", "", "", ""}})
        AddRecord({{"TU", type}, {"NAMEU", name}, {"ND", inn}, {"BIK_B", bik}, {"ACC_B", account}});
    auto form = NewMessage();
    form->SetIndex("m_B_RECIP", 2);
    OrganisationList list(*store);
    auto at = [&] { return list.Cursor().Field("NAMEU").AsString() + "|" + list.Cursor().Field("ACC_B").AsString(); };

    // Nothing on the page: the first record, no match.
    EXPECT_FALSE(PositionOnParticipant(list, *form, 3));
    EXPECT_EQ(at(), "ООО АРКА|");
    EXPECT_EQ(ParticipantFilterEntry(*form, 3), 0);

    form->SetIndex("TU3", 1);
    form->SetText("ND3", "7701");
    form->SetText("BIK_B3", "044525225");
    form->SetText("ACC_B3", "40702810000000000002");
    list.SetTypeFilter(ParticipantFilterEntry(*form, 3));
    EXPECT_EQ(list.TypeFilter(), 1);
    ASSERT_TRUE(PositionOnParticipant(list, *form, 3));
    EXPECT_EQ(at(), "ООО ЛУЧ|40702.810.0.00000000002");

    // An account the list does not hold: the INN and BIK still find the client.
    form->SetText("ACC_B3", "40702810000000000009");
    ASSERT_TRUE(PositionOnParticipant(list, *form, 3));
    EXPECT_EQ(at(), "ООО ЛУЧ|40702.810.0.00000000001");

    // The bank's own client is kept without its BIK.
    form->SetText("m_BIK_S", "044525000");
    form->SetText("BIK_B3", "044525000");
    form->SetText("ACC_B3", "40702810000000000003");
    ASSERT_TRUE(PositionOnParticipant(list, *form, 3));
    EXPECT_EQ(at(), "ООО ЛУЧ СВОЙ|40702.810.0.00000000003");

    // Without an INN the name decides, typed in any case; the filter keeps to the page's type.
    form->SetText("ND3", "");
    form->SetText("NAMEU3", "ооо луч");
    ASSERT_TRUE(PositionOnParticipant(list, *form, 3));
    EXPECT_EQ(at(), "ООО ЛУЧ|40702.810.0.00000000001");
    form->SetText("NAMEU3", "ЛУЧНИК");
    EXPECT_FALSE(PositionOnParticipant(list, *form, 3));
    form->SetIndex("TU3", 2);
    list.SetTypeFilter(ParticipantFilterEntry(*form, 3));
    ASSERT_TRUE(PositionOnParticipant(list, *form, 3));
    EXPECT_EQ(at(), "ЛУЧНИКОВ|");

    // A type the filter does not list opens every record.
    form->SetIndex("TU3", 5);
    EXPECT_EQ(ParticipantFilterEntry(*form, 3), 0);
}

} // namespace
