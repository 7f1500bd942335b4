/*
 * Tests saving and loading messages through TForm2 against the fixture's store. Each test fills
 * form fields by name, saves, checks the stored message and participant columns, and often reopens
 * the record to check the round trip. SaveSample gives a baseline message. Several tests first
 * edit its rows directly through table cursors so the form meets data it would not write itself.
 * Failing SQL triggers and scripted dialog answers drive the error and question paths, and the
 * looping tests remove what each case adds so every case starts from the same row counts.
 */
#include "MessageFixture.h"
#include "ScriptedDialogs.h"
#include "directories/OrganisationListTable.h"
#include "store/StoreError.h"

namespace {

// Fixture adding one ready-made message that tests can alter through cursors before opening it
// again.
class TForm2SaveTest : public MessageFixture
{
protected:
    // A saved ordinary message with a payer who is a natural person and a juridical recipient.
    qint64 SaveSample()
    {
        auto form = NewMessage();
        form->SetText("m_VO", "1001");
        form->SetText("m_CodeVal", "840");
        form->SetText("m_SumRub", "1000.50");
        form->SetText("m_SumVal", "12.5");
        form->SetText("m_Ground", "Оплата по договору");
        // The payer and recipient types are chosen by list position, not by stored code.
        form->SetIndex("TU0", 2);
        form->SetText("NAMEU0", "Иванов Иван Иванович");
        form->SetIndex("TU3", 1);
        form->SetText("NAMEU3", "ООО Ромашка");
        form->SetText("ND3", "7701234567");
        form->SaveMessage();
        // The save leaves the message cursor on the saved record, so its bookmark serves as the
        // message id in every later check.
        return messages->Bookmark();
    }
};

// The ground is split at 254 characters into PRIM_1 and PRIM_2, and a "0" in PRIM_2 marks an empty
// second part. With 255 characters, PRIM_1 holds the 254 Б and PRIM_2 the single Я that is left.
TEST_F(TForm2SaveTest, GroundsSplitAtTheFieldWidthAndJoinBack)
{
    struct Case
    {
        int length;
        QString prim2;
    };
    // The lengths are exactly one field, one character more, and exactly two fields.
    for (const Case& c : {Case{254, "0"}, Case{255, "Я"}, Case{508, QString(254, u'Я')}}) {
        // The first 254 characters differ from the rest, so a split at the wrong place shows in
        // PRIM_1.
        const QString ground = QString(254, u'Б') + QString(c.length - 254, u'Я');
        auto form = NewMessage();
        form->SetText("m_Ground", ground);
        form->SaveMessage();
        const qint64 id = messages->Bookmark();
        EXPECT_EQ(M(id, "PRIM_1"), QString(254, u'Б')) << c.length;
        EXPECT_EQ(M(id, "PRIM_2"), c.prim2) << c.length;
        EXPECT_EQ(Open(id)->Field("m_Ground").text, ground) << "a stored \"0\" is not appended";
    }
}

// A number of digits only goes to NUM_PAY_D. Any other character sends the whole text to REFER_R2
// and leaves NUM_PAY_D empty.
TEST_F(TForm2SaveTest, PaymentNumberGoesToTheFieldItsCharactersAllow)
{
    struct Case
    {
        QString typed;
        QString numPayD;
        QString referR2;
    };
    for (const Case& c : {Case{"123456", "123456", ""}, Case{"12-45", "", "12-45"}, Case{"A17", "", "A17"}}) {
        auto form = NewMessage();
        form->SetText("NUM_PAY_D", c.typed);
        // The field's length limit follows what has been typed: 12 while only digits are present,
        // 16 once another character appears.
        EXPECT_EQ(form->Field("NUM_PAY_D").maxLength, c.numPayD.isEmpty() ? 16 : 12) << c.typed.toStdString();
        form->SaveMessage();
        const qint64 id = messages->Bookmark();
        EXPECT_EQ(M(id, "NUM_PAY_D"), c.numPayD);
        EXPECT_EQ(M(id, "REFER_R2"), c.referR2);
        // On load the number is shown in NUM_PAY_D again, whichever column held it.
        EXPECT_EQ(Open(id)->Field("NUM_PAY_D").text, c.typed);
    }
    // REFER_R2 wins over NUM_PAY_D on load unless it is "0".
    messages->Append();
    // Written straight through the cursor, so that REFER_R2 holds "0" as a file might give it.
    messages->Field("NUM_PAY_D").SetAsString("777");
    messages->Field("REFER_R2").SetAsString("0");
    messages->Post();
    EXPECT_EQ(Open(messages->Bookmark())->Field("NUM_PAY_D").text, "777");
}

// A code starting with a letter is a metal. It goes to METAL and the metal-code field's value goes
// to CURREN. A numeric currency code goes to CURREN and METAL stays empty.
TEST_F(TForm2SaveTest, MetalCodeAndItsCurrencySwapBothWays)
{
    auto form = NewMessage();
    form->SetText("m_CodeVal", "А98"); // Cyrillic first letter
    form->SetText("m_MetalCode", "643");
    form->SaveMessage();
    const qint64 metal = messages->Bookmark();
    // The Cyrillic А typed above is stored as the Latin A.
    EXPECT_EQ(M(metal, "METAL"), "A98");
    EXPECT_EQ(M(metal, "CURREN"), "643");
    auto loaded = Open(metal);
    EXPECT_EQ(loaded->Field("m_CodeVal").text, "A98");
    EXPECT_EQ(loaded->Field("m_MetalCode").text, "643");
    // Loading a metal message shows the metal-code field again.
    EXPECT_TRUE(loaded->Field("m_MetalCode").visible);

    form = NewMessage();
    form->SetText("m_CodeVal", "840");
    form->SetText("m_MetalCode", "643"); // hidden, left over
    form->SaveMessage();
    const qint64 money = messages->Bookmark();
    EXPECT_EQ(M(money, "CURREN"), "840");
    EXPECT_EQ(M(money, "METAL"), "");
}

// A participant whose type is reset to 0 after being filled in stores empty texts and zero codes,
// although the form still shows what was typed.
TEST_F(TForm2SaveTest, ParticipantOfTypeZeroIsStoredEmptyWhateverItShows)
{
    auto form = NewMessage();
    form->SetIndex("TU0", 2);
    form->SetText("NAMEU0", "Петров");
    form->SetIndex("KD0", PersonDocIndex("21"));
    form->SetText("VD01", "123456");
    form->Address(0, false).SetData({"64300", "45", "", "Москва", "Тверская", "1", "", "5"});
    form->SetIndex("CARD_B0", 2);
    form->SetIndex("VP_0", 1);
    form->SetText("ACC_B0", "40817810000000000001");
    // The type is changed last, after every other field of the participant has a value.
    form->SetIndex("TU0", 0);
    EXPECT_EQ(form->Field("NAMEU0").text, "Петров") << "the page keeps its texts";
    form->SaveMessage();
    const qint64 id = messages->Bookmark();
    // The list covers name, document, address and account columns, all of which are cleared.
    for (const char* field : {"NAMEU0", "VD01", "KODCR0", "AMR_G0", "KD0", "ACC_B0", "GR0"})
        EXPECT_EQ(U(id, 0, field), "") << field;
    EXPECT_EQ(U(id, 0, "TU0"), "0");
    EXPECT_EQ(U(id, 0, "VP_0"), "0");
    EXPECT_EQ(U(id, 0, "CARD_B0"), "0");
    // RESRV02 is stored as "9" even for the empty participant.
    EXPECT_EQ(U(id, 0, "RESRV02"), "9");
    EXPECT_EQ(form->Field("KD0").index, -1) << "the choice is cleared first";
}

TEST_F(TForm2SaveTest, ParticipantWhoseStoredTypeNamesNoEntryKeepsItsDataAndType)
{
    // A file's type 7 for the recipient, whose list ends in position 5: no entry is chosen, but the participant is
    // there and a save must not drop it.
    const qint64 id = SaveSample();
    {
        // The participant row is found through the IDU3 column of the message.
        TableCursor recipient(*store, ParticipantTable(3));
        ASSERT_TRUE(recipient.GotoBookmark(M(id, "IDU3").toLongLong()));
        recipient.Edit();
        recipient.Field("TU3").SetAsInteger(7);
        recipient.Post();
    }
    auto form = Open(id);
    // Position -1 means the stored type matches no entry of the list.
    EXPECT_EQ(form->Field("TU3").index, -1);
    form->SetText("m_Ground", "Оплата по договору № 2");
    form->SaveMessage();
    // The save keeps the unmatched type 7 and the participant's other data, not an empty
    // participant.
    EXPECT_EQ(U(id, 3, "TU3"), "7");
    EXPECT_EQ(U(id, 3, "NAMEU3"), "ООО Ромашка");
    EXPECT_EQ(U(id, 3, "ND3"), "7701234567");

    // Once the officer chooses a type, that is what is stored.
    auto again = Open(id);
    again->SetIndex("TU3", 1);
    again->SaveMessage();
    EXPECT_EQ(U(id, 3, "TU3"), "1");
}

// Chosen positions are stored as codes and come back as the same positions on load, including the
// last entries of each list.
TEST_F(TForm2SaveTest, ListEntriesRoundTripIncludingTheLastCardEntry)
{
    auto form = NewMessage();
    form->SetIndex("m_B_PAYER", 2); // "0 - не наш клиент": the type list gains "4 - иное"
    form->SetIndex("TU0", 5);
    form->SetIndex("RESRV02", 3);
    form->SetIndex("CARD_B0", 3);
    form->SetIndex("VP_0", 2);
    form->SetIndex("m_TERROR", 1);
    form->SaveMessage();
    const qint64 id = messages->Bookmark();
    EXPECT_EQ(M(id, "B_PAYER"), "0");
    EXPECT_EQ(U(id, 0, "TU0"), "5");
    EXPECT_EQ(U(id, 0, "RESRV02"), "3");
    EXPECT_EQ(U(id, 0, "CARD_B0"), "3");
    auto loaded = Open(id);
    EXPECT_EQ(loaded->Field("CARD_B0").index, 3);
    EXPECT_EQ(loaded->Field("CARD_B0").items[3], "3 - иное");
    EXPECT_EQ(loaded->Field("TU0").index, 5);
    EXPECT_EQ(loaded->Field("RESRV02").index, 3);
    EXPECT_EQ(loaded->Field("VP_0").index, 2);
    EXPECT_EQ(loaded->Field("m_TERROR").index, 1);
    // After a load the payer with these choices reports the foreign structure.
    EXPECT_TRUE(loaded->Data().participants[0].IsForeignStructure());
}

// A message whose STATUS is 1 asks before a changed save. No keeps ACTION and STATUS at 1, Yes
// writes 2 to both, and Cancel stores nothing, so the old ground stays.
TEST_F(TForm2SaveTest, SentMessageAsksWhatToDoWithAction)
{
    struct Case
    {
        Answer answer;
        bool saved;
        QString action;
        QString status;
    };
    for (const Case& c :
         {Case{Answer::No, true, "1", "1"}, Case{Answer::Yes, true, "2", "2"}, Case{Answer::Cancel, false, "1", "1"}}) {
        const qint64 id = SaveSample();
        messages->Edit();
        // STATUS is set directly to make the sample look already sent.
        messages->Field("STATUS").SetAsInteger(1);
        messages->Post();
        auto form = Open(id);
        form->SetText("m_Ground", "Новое основание");
        ControlOff(*form);
        ScriptedDialogs dialogs;
        // The scripted dialog answers the box whose text contains this phrase with the case's
        // answer.
        dialogs.ExpectMessage("уже была выгружена в файл для КФМ", c.answer);
        EXPECT_EQ(form->OnSave() == SaveOutcome::Saved, c.saved);
        EXPECT_EQ(dialogs.Boxes().at(0).caption, "Что будем делать с этой операцией?");
        EXPECT_EQ(M(id, "ACTION"), c.action);
        EXPECT_EQ(M(id, "STATUS"), c.status);
        // Only a completed save writes the new ground.
        EXPECT_EQ(M(id, "PRIM_1") == "Новое основание", c.saved);
    }
}

// SendRequest writes its code into ACTION and STATUS without the question that a plain save of a
// sent message asks, and it leaves the form unmodified.
TEST_F(TForm2SaveTest, RequestWritesItsActionWithoutAsking)
{
    const qint64 id = SaveSample();
    messages->Edit();
    messages->Field("STATUS").SetAsInteger(1);
    messages->Post();
    auto form = Open(id);
    ControlOff(*form);
    ScriptedDialogs dialogs; // no question: the request's ACTION is not asked about
    EXPECT_EQ(form->SendRequest(4), SaveOutcome::Saved);
    EXPECT_EQ(M(id, "ACTION"), "4");
    EXPECT_EQ(M(id, "STATUS"), "4");
    EXPECT_FALSE(form->Modified());

    // An invalid currency code stops the request with a message box. The form stays open and the
    // stored ACTION keeps its earlier value.
    form->SetText("m_CodeVal", "US$");
    dialogs.ExpectMessage("Неверно указан код валюты!");
    EXPECT_EQ(form->SendRequest(3), SaveOutcome::StayOpen);
    EXPECT_EQ(M(id, "ACTION"), "4");
}

// On a message that has never been saved, an action value of 3 is not stored: the first save
// writes 1 to ACTION and STATUS.
TEST_F(TForm2SaveTest, RequestOnNewMessageIsSavedAsNewAndSent)
{
    auto form = NewMessage();
    form->SetActionValue(3);
    form->SaveMessage();
    EXPECT_EQ(M(messages->Bookmark(), "ACTION"), "1");
    EXPECT_EQ(M(messages->Bookmark(), "STATUS"), "1");
}

// Saving as new writes a second message with fresh participant rows, NUMB_P 0 and ACTION and
// STATUS 1. The loaded message and its participants keep their values.
TEST_F(TForm2SaveTest, SaveAsNewLeavesTheLoadedRecordsAlone)
{
    const qint64 id = SaveSample();
    messages->Edit();
    messages->Field("ACTION").SetAsString("3");
    messages->Field("STATUS").SetAsInteger(3);
    messages->Field("NUMB_P").SetAsInteger(42);
    messages->Post();
    // The participant ids of the original are recorded to prove that the copy gets new ones and
    // the original keeps its own.
    std::vector<QString> before;
    for (int n = 0; n < kParticipantCount; ++n)
        before.push_back(M(id, QStringLiteral("IDU%1").arg(n)));

    auto form = Open(id);
    form->SetText("NAMEU3", "ООО Ромашка-2");
    ControlOff(*form);
    ASSERT_TRUE(form->SaveMessageAsNew());
    const qint64 copy = messages->Bookmark();
    ASSERT_NE(copy, id);
    EXPECT_EQ(M(copy, "NUMB_P"), "0");
    EXPECT_EQ(M(copy, "ACTION"), "1");
    EXPECT_EQ(M(copy, "STATUS"), "1");
    for (int n = 0; n < kParticipantCount; ++n) {
        EXPECT_NE(M(copy, QStringLiteral("IDU%1").arg(n)), before[static_cast<size_t>(n)]);
        EXPECT_EQ(M(id, QStringLiteral("IDU%1").arg(n)), before[static_cast<size_t>(n)]);
    }
    EXPECT_EQ(U(id, 3, "NAMEU3"), "ООО Ромашка");
    EXPECT_EQ(U(copy, 3, "NAMEU3"), "ООО Ромашка-2");
    EXPECT_EQ(M(id, "NUMB_P"), "42");
    EXPECT_EQ(Count(kMessageTable), 2);

    // The object now stands on the copy: a later save updates it instead of adding a third message.
    form->SetText("NAMEU3", "ООО Ромашка-3");
    form->SaveMessage();
    EXPECT_EQ(Count(kMessageTable), 2);
    EXPECT_EQ(U(copy, 3, "NAMEU3"), "ООО Ромашка-3");
    // One row for the original's recipient and one for the copy's, so the second save updated the
    // copy's row.
    EXPECT_EQ(Count(ParticipantTable(3)), 2);
}

// A refusal form stores VO as "0000" whatever was typed, along with its document text. An ordinary
// message loaded into the same object neither shows nor overwrites a VD_OTKAZ text found in its
// row.
TEST_F(TForm2SaveTest, RefusalWritesItsCodeAndDocumentTextAndAnOrdinaryMessageDoesNot)
{
    auto refusal = NewMessage(true);
    EXPECT_EQ(refusal->WindowCaption(), "Сведения об отказе от операции");
    refusal->SetText("m_VO", "1001");
    refusal->StayDoc(0).SetRefusalText("ОГРН 1027700000000");
    refusal->SaveMessage();
    const qint64 refusalId = messages->Bookmark();
    EXPECT_EQ(M(refusalId, "VO"), "0000");
    EXPECT_EQ(U(refusalId, 0, "VD_OTKAZ"), "ОГРН 1027700000000");

    const qint64 ordinaryId = SaveSample();
    {
        // A text left in an ordinary message's record is none of the object's business.
        TableCursor payer(*store, ParticipantTable(0));
        ASSERT_TRUE(payer.GotoBookmark(M(ordinaryId, "IDU0").toLongLong()));
        payer.Edit();
        payer.Field("VD_OTKAZ").SetAsString("чужой текст");
        payer.Post();
    }
    ASSERT_TRUE(messages->GotoBookmark(refusalId));
    // One object is reused for both messages, so refusal mode and the list of m_PART must change
    // with each load.
    auto form = TForm2::CreateMessageObject(*messages, false, false);
    form->LoadMessage();
    EXPECT_TRUE(form->RefusalMode());
    EXPECT_EQ(form->StayDoc(0).Data().VD_OTKAZ, "ОГРН 1027700000000");
    ASSERT_TRUE(messages->GotoBookmark(ordinaryId));
    form->ResetMessageObject();
    form->LoadMessage();
    EXPECT_FALSE(form->RefusalMode());
    // The ordinary message has three entries in m_PART.
    EXPECT_EQ(form->Field("m_PART").items.size(), 3);
    EXPECT_EQ(form->StayDoc(0).Data().VD_OTKAZ, "");
    form->SaveMessage();
    EXPECT_EQ(M(ordinaryId, "VO"), "1001");
    EXPECT_EQ(U(ordinaryId, 0, "VD_OTKAZ"), "чужой текст");
}

// A trigger makes one write of the save fail. The save throws StoreError and every table,
// including the organisation list, keeps its earlier rows. After the trigger is dropped, the same
// object saves exactly once.
TEST_F(TForm2SaveTest, FailureHalfWayLeavesTheTablesAsTheyWere)
{
    const qint64 id = SaveSample();
    const qint64 listBefore = Count(kOrganisationListTable);
    struct Case
    {
        const char* trigger;
        bool newMessage;
    };
    // Two cases update the sample message and two insert a new one, each failing on a different
    // table.
    for (const Case& c : {Case{"BEFORE UPDATE ON u3_dbt", false}, Case{"BEFORE INSERT ON mirta_dbt", true},
                          Case{"BEFORE INSERT ON listorg_dbt", true}, Case{"BEFORE UPDATE ON listorg_dbt", false}}) {
        // The trigger aborts the statement it fires on with an error, which is what the store
        // turns into the exception.
        store->Exec(QStringLiteral("CREATE TRIGGER fail %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                        .arg(QLatin1String(c.trigger)));
        // For a new message the recipient gets a type and name first, so that it is also written.
        std::unique_ptr<TForm2> form = c.newMessage ? NewMessage() : Open(id);
        if (c.newMessage) {
            form->SetIndex("TU3", 1);
            form->SetText("NAMEU3", "ЗАО Новое");
        }
        form->SetText("NAMEU0", "Сидоров Сидор");
        form->SetText("NAMEU3", "ООО Ромашка и К");
        EXPECT_THROW(form->SaveMessage(), StoreError) << c.trigger;
        EXPECT_EQ(Count(kMessageTable), 1) << c.trigger;
        for (int n = 0; n < kParticipantCount; ++n)
            EXPECT_EQ(Count(ParticipantTable(n)), 5 / 5) << c.trigger;
        EXPECT_EQ(U(id, 0, "NAMEU0"), "Иванов Иван Иванович") << c.trigger;
        EXPECT_EQ(U(id, 3, "NAMEU3"), "ООО Ромашка") << c.trigger;
        EXPECT_EQ(Count(kOrganisationListTable), listBefore) << c.trigger;

        // Once the fault is gone the same object saves, once.
        store->Exec(QStringLiteral("DROP TRIGGER fail"));
        form->SaveMessage();
        // A repeated save must not add a second copy: one new message, or none when the sample was
        // updated.
        EXPECT_EQ(Count(kMessageTable), c.newMessage ? 2 : 1) << c.trigger;
        if (c.newMessage) {
            // Take the new message away again for the next case.
            const qint64 added = messages->Bookmark();
            // The new message's participant rows are deleted through its IDU columns before the
            // message itself.
            for (int n = 0; n < kParticipantCount; ++n) {
                TableCursor participant(*store, ParticipantTable(n));
                ASSERT_TRUE(participant.GotoBookmark(M(added, QStringLiteral("IDU%1").arg(n)).toLongLong()));
                participant.Delete();
            }
            ASSERT_TRUE(messages->GotoBookmark(added));
            messages->Delete();
        } else {
            EXPECT_EQ(U(id, 0, "NAMEU0"), "Сидоров Сидор");
            // The sample's names are restored so the next case checks against the same values.
            form->SetText("NAMEU0", "Иванов Иван Иванович");
            form->SetText("NAMEU3", "ООО Ромашка");
            form->SaveMessage();
        }
        // Entries that the successful save added to the organisation list are removed, and only
        // the sample's two names are kept. Only a kept row calls Next.
        TableCursor list(*store, kOrganisationListTable);
        list.First();
        while (!list.Eof()) {
            const QString name = list.Field("NAMEU").AsString();
            if (name == "ООО Ромашка" || name == "Иванов Иван Иванович")
                list.Next();
            else
                list.Delete();
        }
    }
}

// When a message's participant id points at no row, the save creates a new row for it. It does not
// reuse the row the object's cursor last stood on, which here is the first message's
// representative.
TEST_F(TForm2SaveTest, ParticipantRecordNotFoundGetsARecordOfItsOwn)
{
    const qint64 first = SaveSample();
    const qint64 second = SaveSample();
    messages->GotoBookmark(second);
    messages->Edit();
    // 99999 names no row of the representative table.
    messages->Field("IDU2").SetAsInteger(99999);
    messages->Post();
    const QString firstRepresentative = M(first, "IDU2");

    // One object for both, as a batch run does: after the first message its cursor on "u2_dbt" stands on the first
    // message's record.
    messages->GotoBookmark(first);
    auto form = TForm2::CreateMessageObject(*messages, false, false);
    form->LoadMessage();
    messages->GotoBookmark(second);
    form->ResetMessageObject();
    form->LoadMessage();
    form->SetIndex("TU2", 2);
    form->SetText("NAMEU2", "Представитель");
    form->SaveMessage();

    // The first message's representative row is untouched by the second save.
    EXPECT_EQ(M(first, "IDU2"), firstRepresentative);
    EXPECT_EQ(U(first, 2, "NAMEU2"), "");
    EXPECT_NE(M(second, "IDU2"), "99999");
    EXPECT_EQ(U(second, 2, "NAMEU2"), "Представитель");
    // Two rows from the samples and the new one.
    EXPECT_EQ(Count(ParticipantTable(2)), 3);
}

// A decimal comma is accepted. A text that is not a number throws before anything is written, so
// the counts stay at the first message's rows.
TEST_F(TForm2SaveTest, AmountThatIsNotANumberStopsTheSaveBeforeAnyWrite)
{
    auto form = NewMessage();
    form->SetText("m_SumRub", "12,50");
    form->SaveMessage();
    EXPECT_EQ(M(messages->Bookmark(), "SUME"), "12.5") << "a decimal comma is read";
    form = NewMessage();
    form->SetText("m_SumRub", "12р");
    EXPECT_THROW(form->SaveMessage(), StoreError);
    EXPECT_EQ(Count(kMessageTable), 1);
    EXPECT_EQ(Count(ParticipantTable(0)), 1);
}

// A message made straight through the cursor is loaded into a form built on that cursor, display
// rules are applied, and it is saved. DATE_S survives only for VO 6001 and 5003, and PRIZ6001 only
// for codes starting with 6.
TEST_F(TForm2SaveTest, TransferRunKeepsDetectionDateOnlyForListedCodes)
{
    struct Case
    {
        QString vo;
        bool kept;
    };
    for (const Case& c : {Case{"6001", true}, Case{"5003", true}, Case{"1001", false}}) {
        messages->Append();
        messages->Field("VO").SetAsString(c.vo);
        messages->Field("DATE_S").SetAsDate(QDate(2026, 5, 4));
        messages->Field("PRIZ6001").SetAsString("1101");
        messages->Post();
        const qint64 id = messages->Bookmark();
        TForm2 form(*messages);
        form.ResetMessageObject();
        form.LoadMessage();
        form.ApplyDisplayRules();
        form.SaveMessage();
        // The expected text is the date set above in day.month.year form.
        EXPECT_EQ(M(id, "DATE_S"), c.kept ? "04.05.2026" : "") << c.vo.toStdString();
        EXPECT_EQ(M(id, "PRIZ6001"), c.vo.startsWith('6') ? "1101" : "") << c.vo.toStdString();
    }
}

} // namespace
