/*
 * Tests the display and input rules of the message object TForm2. It covers what a participant's
 * type clears, restores, enables and captions; the type lists; the account mask and bank lookups;
 * rules tied to the operation code; currency and sum cleaning; the refusal form; branch and
 * conversion switches; and closing and saving. The fixture injects a bank lookup that counts its
 * calls, so a test can prove that no lookup happened. ScriptedDialogs states which message box is
 * expected and with what answer, and records the boxes shown.
 */
#include "FixedToday.h"
#include "MessageFixture.h"
#include "ScriptedDialogs.h"
#include "message/MessageLists.h"

#include <algorithm>

namespace {

class TForm2RulesTest : public MessageFixture
{
protected:
    // A bank directory of one bank; counts the look-ups.
    void InstallBanks()
    {
        MessageLookups lookups;
        // Every call counts, found or not. Only 044525225 is known; any other BIK yields nothing.
        lookups.findBank = [this](const QString& bik) -> std::optional<BankInfo> {
            ++bankLookups;
            if (bik == "044525225")
                return BankInfo{"ПАО СБЕРБАНК", "30101810400000000225"};
            return std::nullopt;
        };
        InstallMessageLookups(lookups);
    }
    // A fresh fixture starts each test at zero. Tests compare the count before and after a step.
    int bankLookups = 0;
};

TEST_F(TForm2RulesTest, TypeZeroAndBackRestoresCountryCodesAndDate)
{
    FixedToday today(QDate(2026, 6, 1));
    // A stored message: the officer's values come back.
    auto form = NewMessage();
    form->SetIndex("TU1", 2);
    // The first part is the country code that PartText(KOD) reads back below.
    form->Address(1, false).SetData({"39800", "00", "", "Алматы", "", "", "", ""});
    form->Address(1, true).SetPart(TAddress::KOD, "64300");
    form->SetDate("GR1", QDate(1980, 2, 3));
    form->SaveMessage();
    // The message is reloaded and its display rules are applied before the type changes, so the
    // stored values are the ones remembered.
    auto loaded = Open(messages->Bookmark());
    loaded->ApplyDisplayRules();
    // Type 0 empties the country code and the birth date and disables the name. Switching back to
    // 2 restores all three.
    loaded->SetIndex("TU1", 0);
    EXPECT_EQ(loaded->Address(1, false).PartText(TAddress::KOD), "");
    EXPECT_EQ(loaded->Field("GR1").date, ZeroDate());
    EXPECT_FALSE(loaded->Field("NAMEU1").enabled);
    loaded->SetIndex("TU1", 2);
    EXPECT_EQ(loaded->Address(1, false).PartText(TAddress::KOD), "39800");
    EXPECT_EQ(loaded->Address(1, true).PartText(TAddress::KOD), "64300");
    EXPECT_EQ(loaded->Field("GR1").date, QDate(1980, 2, 3));
    EXPECT_TRUE(loaded->Field("NAMEU1").enabled);

    // A change between two types keeps what was typed since.
    loaded->Address(1, false).SetPart(TAddress::KOD, "11200");
    loaded->SetIndex("TU1", 3);
    EXPECT_EQ(loaded->Address(1, false).PartText(TAddress::KOD), "11200");

    // A new message: a participant switched on gets the home country and no date.
    auto fresh = NewMessage();
    // On a new message, switching a participant on gives both addresses 64300 and leaves the date
    // zero.
    fresh->SetIndex("TU2", 2);
    EXPECT_EQ(fresh->Address(2, false).PartText(TAddress::KOD), "64300");
    EXPECT_EQ(fresh->Address(2, true).PartText(TAddress::KOD), "64300");
    EXPECT_EQ(fresh->Field("GR2").date, ZeroDate());
}

TEST_F(TForm2RulesTest, OtherTypeIsOfferedOnlyForOutsideClientsKeepingTheChosenType)
{
    auto form = NewMessage();
    // The payer's list has 5 entries and the recipient's has 6. The 6-entry list is
    // TypeEntries(true), with "4 - иное" at index 4.
    EXPECT_EQ(form->Field("TU0").items.size(), 5);
    EXPECT_EQ(form->Field("TU3").items.size(), 6) << "a new recipient is not our client";
    auto chosen = [&] { return form->Field("TU0").items.value(form->Field("TU0").index); };
    // Index 3 stays "3 - ИП" after the payer's list becomes the longer one.
    form->SetIndex("TU0", 3);
    form->SetIndex("m_B_PAYER", 2);
    EXPECT_EQ(form->Field("TU0").items, MessageLists::TypeEntries(true));
    EXPECT_EQ(form->Field("TU0").items[4], "4 - иное");
    EXPECT_EQ(chosen(), "3 - ИП");
    // The foreign structure stays what it is as "4 - иное" comes and goes before it.
    form->SetIndex("TU0", 5);
    form->SetIndex("m_B_PAYER", 0);
    EXPECT_EQ(chosen(), "5 - ин. структура без юр. лица");
    form->SetIndex("m_B_PAYER", 2);
    EXPECT_EQ(chosen(), "5 - ин. структура без юр. лица");
    EXPECT_TRUE(form->Data().participants[0].IsForeignStructure());
    // "4 - иное" has no place in the list for m_B_PAYER 1, so the choice becomes -1.
    form->SetIndex("TU0", 4);
    form->SetIndex("m_B_PAYER", 1);
    EXPECT_EQ(form->Field("TU0").index, -1) << "the list for the bank itself has no \"иное\"";
}

TEST_F(TForm2RulesTest, JuridicalPayerHasNoPersonalDocuments)
{
    auto form = NewMessage();
    form->SetIndex("TU0", 2);
    form->SetText("BP_0", "г. Москва");
    form->SetText("VD01", "123");
    // A person with document kind "91" opens VD0407, the field that type 1 must then clear.
    form->SetIndex("KD0", PersonDocIndex("91"));
    EXPECT_TRUE(form->Field("VD0407").enabled);
    form->StayDoc(0).SetKind(0);
    form->MigrationCard(0).SetNumber("0012345");
    EXPECT_FALSE(form->Field("MC0").text.isEmpty());

    // Type 1 clears and disables the document kind, the birthplace, the document fields and the
    // migration card.
    form->SetIndex("TU0", 1);
    EXPECT_EQ(form->Field("KD0").index, -1);
    EXPECT_FALSE(form->Field("KD0").enabled);
    for (const char* name : {"BP_0", "VD01", "VD02", "VD0407", "MC0"}) {
        EXPECT_EQ(form->Field(name).text, "") << name;
        EXPECT_FALSE(form->Field(name).enabled) << name;
    }
    EXPECT_EQ(form->Field("VD03").date, ZeroDate());
    EXPECT_EQ(form->StayDoc(0).Data().kindIndex, -1);
    EXPECT_EQ(form->MigrationCard(0).Data().number, "");
    EXPECT_EQ(form->Field("NAMEU0").caption, "Наименование организации");
    EXPECT_EQ(form->Address(0, false).ApartmentCaption(), "оф.");
    // The INN length follows the type: 10 for type 1, 12 for type 2.
    EXPECT_EQ(form->Field("ND0").maxLength, 10) << "INN rule";
    form->SetIndex("TU0", 2);
    EXPECT_EQ(form->Field("ND0").maxLength, 12);
    EXPECT_FALSE(form->Field("RG0").enabled) << "a natural person has no OGRN";
    EXPECT_EQ(form->Field("NAMEU0").caption, "Фамилия Имя Отчество");
}

TEST_F(TForm2RulesTest, ForeignStructureShowsItsFormAndDropsTheRegistration)
{
    auto form = NewMessage();
    // After the address is set, switching to type 1 and back to 5 leaves the city empty and the
    // address field disabled.
    form->SetIndex("TU3", 5); // six entries: the last one
    form->Address(3, false).SetData({"84000", "00", "", "New York", "", "", "", ""});
    form->SetIndex("TU3", 1);
    form->SetIndex("TU3", 5);
    EXPECT_TRUE(form->Field("RESRV32").visible);
    EXPECT_FALSE(form->Field("AMR3").enabled);
    EXPECT_TRUE(form->Address(3, false).Data().G.isEmpty());
    EXPECT_EQ(form->Field("ND3").caption, "Код/ы регистр.");
    EXPECT_EQ(form->Field("ADRESS3").caption, "Место ведения деятельности");
    // Leaving the foreign structure hides its form field RESRV32 again.
    form->SetIndex("TU3", 4); // "4 - иное"
    EXPECT_FALSE(form->Field("RESRV32").visible);
    EXPECT_EQ(form->Field("NAMEU3").caption, "Наименование/ФИО");
}

TEST_F(TForm2RulesTest, ParticipantSignIsRequiredForCodesThreeAndSeven)
{
    auto form = NewMessage();
    form->SetIndex("TU0", 1);
    form->SetIndex("TU3", 2);
    // For both codes the type-1 payer's sign is required and the type-2 recipient's is enabled.
    // Participant 1 still has type 0, so its sign is not required.
    for (const char* vo : {"3001", "7001"}) {
        form->SetText("m_VO", vo);
        EXPECT_TRUE(form->Field("PRU0").required) << vo;
        EXPECT_TRUE(form->Field("PRU3").enabled) << vo;
        EXPECT_FALSE(form->Field("PRU1").required) << vo << ": type 0";
        // Filled so that the check under 1001 shows it is cleared.
        form->SetText("PRU0", "1");
    }
    form->SetText("m_VO", "1001");
    EXPECT_FALSE(form->Field("PRU0").required);
    EXPECT_FALSE(form->Field("PRU0").enabled);
    EXPECT_EQ(form->Field("PRU0").text, "");
}

TEST_F(TForm2RulesTest, ServingBankBikSetsTheMaskAndFillsTheBank)
{
    InstallBanks();
    auto form = NewMessage();
    form->SetIndex("m_B_PAYER", 2);
    form->SetIndex("TU0", 1);
    form->SetText("ACC_B0", "40702810000000000001");
    // An eight-digit and an eleven-character BIK both leave the account without a mask.
    for (const char* bik : {"12345678", "SABRRUMMXXX"}) {
        form->SetText("BIK_B0", bik);
        EXPECT_TRUE(form->Field("ACC_B0").mask.isEmpty()) << bik;
    }
    // The known BIK masks the account as 40702.810.0.00000000001 and fills the name, the
    // correspondent account and country 64300 from the lookup.
    form->SetText("BIK_B0", "044525225");
    EXPECT_EQ(form->Field("ACC_B0").text, "40702.810.0.00000000001");
    EXPECT_EQ(form->Field("NAME_B0").text, "ПАО СБЕРБАНК");
    EXPECT_EQ(form->Field("ACC_COR_B0").text, "30101810400000000225");
    EXPECT_EQ(form->Field("KODCN_B0").text, "64300");
    // An unknown BIK empties what the previous lookup filled.
    form->SetText("BIK_B0", "044525999");
    EXPECT_EQ(form->Field("NAME_B0").text, "") << "unknown to the directory";
    EXPECT_EQ(form->Field("ACC_COR_B0").text, "");

    // The mask's dots are not stored.
    form->SaveMessage();
    // The message table holds the account without the mask's dots.
    EXPECT_EQ(U(messages->Bookmark(), 0, "ACC_B0"), "40702810000000000001");

    // With the control group "Счет" off nothing of this happens.
    ControlOptions options;
    options[ControlGroup::Account] = false;
    // Built step by step so the options are set before InitNewMessage.
    auto other = TForm2::CreateMessageObject(*messages, false, true);
    other->SetControlOptions(options);
    other->InitNewMessage();
    other->ApplyDisplayRules();
    other->SetIndex("m_B_PAYER", 2);
    other->SetIndex("TU0", 1);
    // Unchanged counter: with the Account group off the BIK triggers no lookup, no name and no
    // mask.
    const int before = bankLookups;
    other->SetText("BIK_B0", "044525225");
    EXPECT_EQ(bankLookups, before);
    EXPECT_EQ(other->Field("NAME_B0").text, "");
    EXPECT_TRUE(other->Field("ACC_B0").mask.isEmpty());
}

TEST_F(TForm2RulesTest, RespondentAndIssuerBanksAreLookedUpButNotWhileLoading)
{
    InstallBanks();
    auto form = NewMessage();
    form->SetIndex("m_B_RECIP", 2);
    form->SetIndex("TU3", 1);
    // The respondent's BIK fills its name and country code.
    form->SetText("BIK_R3", "044525225");
    EXPECT_EQ(form->Field("NAME_R3").text, "ПАО СБЕРБАНК");
    EXPECT_EQ(form->Field("KODCN_R3").text, "64300");
    // CARD_B 1 opens the issuer's BIK, which is then looked up too.
    form->SetIndex("CARD_B3", 1);
    EXPECT_TRUE(form->Field("BIK_IS_B3").enabled);
    form->SetText("BIK_IS_B3", "044525225");
    EXPECT_EQ(form->Field("NAME_IS_B3").text, "ПАО СБЕРБАНК");
    form->SetText("BIK_B3", "044525225");
    // Typed after the BIK, so the stored name differs from the directory's.
    form->SetText("NAME_B3", "Банк как в платежке");
    form->SaveMessage();

    // Loading and showing a stored message must not replace the names it carries.
    const int before = bankLookups;
    auto loaded = Open(messages->Bookmark());
    loaded->ApplyDisplayRules();
    EXPECT_EQ(bankLookups, before);
    EXPECT_EQ(loaded->Field("NAME_B3").text, "Банк как в платежке");
    EXPECT_FALSE(loaded->Field("ACC_B3").mask.isEmpty());

    // The original form: CARD_B 0 disables the issuer's BIK and empties its name.
    form->SetIndex("CARD_B3", 0);
    EXPECT_FALSE(form->Field("BIK_IS_B3").enabled);
    EXPECT_EQ(form->Field("NAME_IS_B3").text, "");

    // Country codes of the banks are completed on leaving.
    form->SetText("KODCN_R3", "398");
    // Leaving pads the code with zeros to five digits: 398 becomes 39800, and 8400 becomes 84000.
    form->LeaveField("KODCN_R3");
    EXPECT_EQ(form->Field("KODCN_R3").text, "39800");
    form->SetText("KODCN_B3", "8400");
    form->LeaveField("KODCN_B3");
    EXPECT_EQ(form->Field("KODCN_B3").text, "84000");
}

TEST_F(TForm2RulesTest, OwnClientBankFieldsComeFromTheSettings)
{
    auto form = NewMessage();
    form->SetIndex("TU0", 1); // payer "1 - наш клиент"
    // With type 1 on the payer, the BIK is locked and the correspondent account comes from the
    // settings.
    EXPECT_FALSE(form->Field("BIK_B0").enabled);
    EXPECT_EQ(form->Field("ACC_COR_B0").text, "30101810000000000999");
    // With AllowEditBank the BIK opens and takes the value of m_BIK_SS.
    UpdateShared([](SharedValues& s) { s.AllowEditBank = true; });
    auto editable = NewMessage();
    editable->SetText("m_BIK_SS", "044525000");
    editable->SetIndex("TU0", 1);
    EXPECT_TRUE(editable->Field("BIK_B0").enabled);
    EXPECT_EQ(editable->Field("BIK_B0").text, "044525000");
}

TEST_F(TForm2RulesTest, DetectionDateAndUnusualCodesFollowTheOperationCode)
{
    auto form = NewMessage();
    // Code 6001 shows the detection date and requires the unusual codes.
    form->SetText("m_VO", "6001");
    EXPECT_TRUE(form->Field("m_DATE_S").visible);
    EXPECT_TRUE(form->Field("m_PRIZ6001").required);
    // Ticks 0 to 2 write "1101,1102,1103". Six codes take 6×4 digits plus 5 commas, 29 characters.
    for (int i = 0; i < 3; ++i)
        form->SetUnusualCodeTicked(i, true);
    EXPECT_EQ(form->Field("m_PRIZ6001").text, "1101,1102,1103");
    for (int i = 3; i < 6; ++i)
        form->SetUnusualCodeTicked(i, true);
    EXPECT_EQ(form->Field("m_PRIZ6001").text.size(), 29);
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Превышена максимально допустимая длина поля!");
        // Ticking code 10 would exceed the field's length. A warning box appears, the text stays
        // as it was and the tick is refused.
        form->SetUnusualCodeTicked(10, true);
        EXPECT_EQ(dialogs.Boxes().at(0).caption, "Превышен лимит знаков");
        EXPECT_EQ(dialogs.Boxes().at(0).icon, MsgIcon::Warning);
    }
    EXPECT_EQ(form->Field("m_PRIZ6001").text, "1101,1102,1103,1104,1105,1106");
    EXPECT_FALSE(form->UnusualCodeTicks()[10]);
    // Typed text is read back into ticks; two codes separated by a space give two ticks.
    form->SetText("m_PRIZ6001", "1199 2299");
    EXPECT_EQ(std::count(form->UnusualCodeTicks().begin(), form->UnusualCodeTicks().end(), true), 2);

    // 5003 keeps the date visible but disables and empties the codes. 6001 among the additional
    // codes in m_DOP_V requires them again.
    form->SetText("m_VO", "5003");
    EXPECT_TRUE(form->Field("m_DATE_S").visible);
    EXPECT_FALSE(form->Field("m_PRIZ6001").enabled);
    EXPECT_EQ(form->Field("m_PRIZ6001").text, "");
    form->SetText("m_DOP_V", "1001,6001");
    EXPECT_TRUE(form->Field("m_PRIZ6001").required);
    // 1001 hides the date and zeroes it.
    form->SetText("m_VO", "1001");
    EXPECT_FALSE(form->Field("m_DATE_S").visible);
    EXPECT_EQ(form->Field("m_DATE_S").date, ZeroDate());
}

TEST_F(TForm2RulesTest, CurrencyCodesAreCleanedAndChecked)
{
    auto form = NewMessage();
    // The letter comes out as upper-case A. A code beginning with A is a metal, hence the caption
    // and the visible metal code.
    form->SetText("m_CodeVal", "а98");
    EXPECT_EQ(form->Field("m_CodeVal").text, "A98");
    EXPECT_EQ(form->Field("m_CodeVal").caption, "Код металла");
    EXPECT_TRUE(form->Field("m_MetalCode").visible);
    // Spaces and the apostrophe are stripped. For a metal, the currency sum copies the rouble sum;
    // for 840 it no longer does.
    form->SetText("m_SumRub", "1 000'50");
    EXPECT_EQ(form->Field("m_SumRub").text, "100050");
    EXPECT_EQ(form->Field("m_SumVal").text, "100050") << "a metal's sum follows the roubles";
    form->SetText("m_CodeVal", "840");
    EXPECT_EQ(form->Field("m_CodeVal").caption, "Код валюты");
    EXPECT_FALSE(form->Field("m_MetalCode").visible);
    form->SetText("m_SumRub", "5");
    EXPECT_EQ(form->Field("m_SumVal").text, "100050");

    ScriptedDialogs dialogs;
    // "US$" is refused on leaving the field and again on closing, each time with its own caption.
    form->SetText("m_CodeVal", "US$");
    dialogs.ExpectMessage("Неверно указан код валюты!");
    EXPECT_FALSE(form->LeaveField("m_CodeVal"));
    EXPECT_EQ(dialogs.Boxes().back().caption, "Неизвестный код валюты");
    dialogs.ExpectMessage("Неверно указан код валюты!");
    EXPECT_FALSE(form->Close());
    EXPECT_EQ(dialogs.Boxes().back().caption, "Проверьте код валюты");

    // A choice writes the letter code into m_CodeVal but the number, padded to three digits, into
    // CURREN_CON. The metal code field refuses A99 with a warning and stays empty.
    form->ChooseCurrency("m_CodeVal", 98, "A98");
    EXPECT_EQ(form->Field("m_CodeVal").text, "A98");
    form->ChooseCurrency("CURREN_CON", 36, "AUD");
    EXPECT_EQ(form->Field("CURREN_CON").text, "036");
    dialogs.ExpectMessage("Недопустипа данная валюта в этом поле! Смотрите левее.");
    form->ChooseCurrency("m_MetalCode", 99, "A99");
    EXPECT_EQ(dialogs.Boxes().back().caption, "Драг.металлы и камни в соседнем поле");
    EXPECT_EQ(form->Field("m_MetalCode").text, "");
}

TEST_F(TForm2RulesTest, RefusalReasonsSwitchTheAmountsOffAndBack)
{
    // The refusal form: seven reasons, the recipient's page hidden, a four-entry type list
    // starting at index 1, and type 0 refused.
    auto form = NewMessage(true);
    EXPECT_EQ(form->Field("m_PART").items.size(), 7);
    EXPECT_EQ(form->Field("m_PART").caption, "Признак отказа");
    EXPECT_EQ(form->Field("tsU0").caption, "Сведения о клиенте");
    EXPECT_FALSE(form->Field("tsU3").visible);
    EXPECT_EQ(form->Field("TU0").items.size(), 4);
    EXPECT_EQ(form->Field("TU0").index, 1) << "the client of a refusal always has a type";
    form->SetIndex("TU0", 0);
    EXPECT_EQ(form->Field("TU0").index, 1);

    form->SetText("m_CodeVal", "840");
    form->SetText("m_SumRub", "100");
    form->SetText("m_SumVal", "2");
    // Reason 3 disables the amounts, empties the code and sets the sum to "0".
    form->SetIndex("m_PART", 3);
    EXPECT_FALSE(form->Field("m_SumRub").enabled);
    EXPECT_EQ(form->Field("m_CodeVal").text, "");
    EXPECT_EQ(form->Field("m_SumRub").text, "0");
    // Reason 0 brings back all three values from before reason 3, so switching from one off reason
    // to another keeps them.
    form->SetIndex("m_PART", 5); // another reason that switches them off must not forget them
    form->SetIndex("m_PART", 0);
    EXPECT_TRUE(form->Field("m_SumRub").enabled);
    EXPECT_EQ(form->Field("m_CodeVal").text, "840");
    EXPECT_EQ(form->Field("m_SumRub").text, "100");
    EXPECT_EQ(form->Field("m_SumVal").text, "2");
}

TEST_F(TForm2RulesTest, RefusalClientDocumentLineGoesIntoVD02)
{
    auto form = NewMessage(true);
    form->SetIndex("TU0", 2);
    // Kind index 2 opens VD0407. The stay document's line is copied into VD02.
    form->SetIndex("KD0", 2); // the third kind opens the refusal document
    ASSERT_TRUE(form->Field("VD0407").enabled);
    form->StayDoc(0).SetKind(StayDocIndex("34"));
    form->StayDoc(0).SetStart(QDate(2026, 1, 2));
    EXPECT_EQ(form->Field("VD0407").text, "2 0 02.01.26 00.00.00");
    EXPECT_EQ(form->Field("VD02").text, "2 0 02.01.26 00.00.00");
    EXPECT_EQ(form->Field("VD02").caption, "Кем и когда выдан документ");
    form->MigrationCard(0).SetNumber("77");
    // Giving a migration card number makes its line start with "1 ".
    EXPECT_TRUE(form->Field("MC0").text.startsWith("1 "));
}

TEST_F(TForm2RulesTest, BranchConversionAndTextsWithoutLineBreaks)
{
    auto form = NewMessage();
    // Turning the branch on empties the branch number and opens m_BIK_SS. Turning it off empties
    // and locks m_BIK_SS.
    form->SetText("m_NUMBF_S", "12");
    form->SetChecked("m_BRANCH", true);
    EXPECT_EQ(form->Field("m_NUMBF_S").text, "");
    EXPECT_TRUE(form->Field("m_BIK_SS").enabled);
    form->SetText("m_BIK_SS", "044525000");
    form->SetChecked("m_BRANCH", false);
    EXPECT_EQ(form->Field("m_BIK_SS").text, "");
    EXPECT_FALSE(form->Field("m_BIK_SS").enabled);

    // The conversion fields stay locked until ConversOper. Unticking it clears the currency and
    // sets the sum to "0".
    EXPECT_FALSE(form->Field("CURREN_CON").enabled);
    form->SetChecked("ConversOper", true);
    form->SetText("CURREN_CON", "840");
    form->SetText("SUM_CON", "10");
    form->SetChecked("ConversOper", false);
    EXPECT_EQ(form->Field("CURREN_CON").text, "");
    EXPECT_EQ(form->Field("SUM_CON").text, "0");

    // Carriage return, line feed and tab are removed without a replacement.
    form->SetText("m_Ground", "по\r\nдоговору\t1");
    EXPECT_EQ(form->Field("m_Ground").text, "подоговору1");
}

TEST_F(TForm2RulesTest, CloseAsksToSaveAChangedMessage)
{
    auto form = NewMessage();
    // With control off, an unchanged new message closes without a question.
    ControlOff(*form);
    EXPECT_TRUE(form->Close());
    form->SetText("NAMEU0", "x");
    ScriptedDialogs dialogs;
    // Cancel keeps the form open. Yes saves, leaving one record and no pending change, and closes.
    dialogs.ExpectMessage("Документ не был сохранен. Сохранить?", Answer::Cancel);
    EXPECT_FALSE(form->Close());
    dialogs.ExpectMessage("Документ не был сохранен. Сохранить?", Answer::Yes);
    EXPECT_TRUE(form->Close());
    EXPECT_EQ(Count(kMessageTable), 1);
    EXPECT_FALSE(form->Modified());
}

TEST_F(TForm2RulesTest, SaveWaitsForTheDirectories)
{
    // The lambda reads the flag by reference, so the test can flip it. While it is true, neither
    // save writes a record.
    bool loading = true;
    MessageLookups lookups;
    lookups.isDirectoryLoading = [&] { return loading; };
    InstallMessageLookups(lookups);
    auto form = NewMessage();
    ControlOff(*form);
    EXPECT_EQ(form->OnSave(), SaveOutcome::StayOpen);
    EXPECT_EQ(form->SaveMessageAsNew(), false);
    EXPECT_EQ(Count(kMessageTable), 0);
    loading = false;
    EXPECT_EQ(form->OnSave(), SaveOutcome::Saved);
    EXPECT_EQ(Count(kMessageTable), 1);
}

} // namespace
