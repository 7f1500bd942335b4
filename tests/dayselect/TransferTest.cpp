// "На отправку": marked operations of a day become messages of the register, through the message object.

#include "dayselect/Transfer.h"
#include "DayFile.h"
#include "FixedToday.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/Progress.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayTables.h"
#include "directories/CodeLists.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <gtest/gtest.h>

namespace {
// kDay is the day the operations belong to and goes into each message's DATA field. kToday, fixed
// through FixedToday, goes into DATE_P, so the two dates tell those fields apart.
const QDate kDay(2026, 3, 2);
const QDate kToday(2026, 3, 5);

// Each test starts with the code lists loaded, a settings file and a store with cursors on the
// message table and the marked-operations table. It also starts with three day documents already
// loaded; the tests expect these as operations 1, 2 and 3 in the day file's order.
class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        LoadDocumentCodeLists();
        // The message header is checked against these settings. OKATO gives KTU_S, RegNum gives
        // REGN and BIC gives BIK_S. With BRANCH=1 the three *_SS values are carried into the
        // message and Filial is left out of NUMBF_S.
        work.Write("Mirta.ini", "[Prop]\nOKATO=45\nRegNum=1481\nBIC=044525225\nFilial=12\nBRANCH=1\n"
                                "BIK_SS=044525999\nKTU_SS=46\nNUMBF_SS=3\n");
        store = KeyedStore::Open(work.File("mirta.db"));
        messages = std::make_unique<TableCursor>(*store, kMessageTable);
        operations = std::make_unique<TableCursor>(*store, kOpersItTable);
        // Only the second document has its own payer and sum, so its message can be found among
        // the others. The other two documents keep the defaults the assertions expect: the other
        // payer and a sum of 150000.
        DayDocument second{kDay, "A-2", "возврат займа по договору 7"};
        second.payer = "ООО \"Север\"";
        second.sume = "2500000.00";
        WriteDayFile(
            work.File("day.dbf"),
            {{kDay, "A-1", "оплата по счету N 125 от 12.03.2008 за товар"}, second, {kDay, "A-3", "за услуги"}});
        // Loading ends with a box containing "Загружено", so the script expects it before the load
        // runs.
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Загружено");
        DayLoad(*store).LoadFile(work.File("day.dbf"), CurrentProgress());
    }

    // Marks a document as the rules would, with the fields a message does not have.
    void Mark(qint64 id, const QString& vo, int group)
    {
        // Reads the loaded operation by its bookmark. If the id is absent, ASSERT_TRUE returns
        // from Mark only, and the test goes on without that mark.
        TableCursor opers(*store, kOpersTable);
        ASSERT_TRUE(opers.GotoBookmark(id));
        operations->Append();
        // Every field of the loaded row is copied across by name. The fields set after this loop
        // are the ones the marking adds.
        for (const QString& field : opers.FieldNames())
            operations->Field(field).SetAsVariant(opers.Field(field).AsVariant());
        operations->Field("ForDate").SetAsDate(kDay);
        operations->Field("Group").SetAsInteger(group);
        operations->Field("VO").SetAsString(vo);
        // Color, Info and TerrorIn get values that are not defaults, so the assertions can show
        // these fields do not reach the message. For example, TERROR stays "0" even though
        // TerrorIn is 2.
        operations->Field("Color").SetAsInteger(0xFFE0E0);
        operations->Field("Info").SetAsString("ИВАНОВ ИВАН");
        operations->Field("TerrorIn").SetAsInteger(2);
        operations->Post();
    }

    // Members are destroyed in reverse order, so the cursors and the store close before the
    // temporary directory is removed.
    TempWorkDir work;
    FixedToday today{kToday};
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
    std::unique_ptr<TableCursor> operations;
};

TEST_F(TransferTest, ThreeSelectedRowsBecomeThreeMessagesInGridOrder)
{
    Mark(1, "1001", 0);
    Mark(2, "6001", 1); // a rule changed its kind of operation
    Mark(3, "5002", 1);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("На отправку перенесено 3 операций");
    // The grid's order, not the documents' order.
    EXPECT_EQ(OnSend(*messages, *operations, {2, 3, 1}, CurrentProgress()), 3);
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().back().caption, "Готово");

    // A new cursor reads back what was posted, independent of the cursor state OnSend left behind.
    TableCursor saved(*store, kMessageTable);
    ASSERT_EQ(saved.RecordCount(), 3);
    saved.First();
    // With grid order {2, 3, 1}, the first message comes from the second document. So vo[0] is its
    // mark "6001", payers[0] is its own payer, and only i == 0 expects the sum 2500000.
    const QStringList vo{"6001", "5002", "1001"};
    const QStringList payers{"ООО \"Север\"", "ООО \"Ромашка\"", "ООО \"Ромашка\""};
    for (int i = 0; i < 3; ++i, saved.Next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved.Field("VO").AsString(), vo[i]);
        EXPECT_EQ(saved.Field("ACTION").AsString(), "1");
        EXPECT_EQ(saved.Field("STATUS").AsInteger(), 0);
        EXPECT_EQ(saved.Field("DATE_P").AsDate(), kToday);
        EXPECT_EQ(saved.Field("DATA").AsDate(), kDay);
        EXPECT_EQ(saved.Field("KTU_S").AsString(), "45");
        EXPECT_EQ(saved.Field("REGN").AsString(), "1481");
        EXPECT_EQ(saved.Field("BIK_S").AsString(), "044525225");
        // The editor's rules ran: a branch that reports through another one leaves its own number empty.
        EXPECT_EQ(saved.Field("NUMBF_S").AsString(), "");
        EXPECT_EQ(saved.Field("BRANCH").AsString(), "1");
        EXPECT_EQ(saved.Field("BIK_SS").AsString(), "044525999");
        EXPECT_EQ(saved.Field("KTU_SS").AsString(), "46");
        EXPECT_EQ(saved.Field("NUMBF_SS").AsString(), "3");
        // Saved by the message object: a short purpose leaves PRIM_2 as "0".
        EXPECT_EQ(saved.Field("PRIM_2").AsString(), "0");
        EXPECT_EQ(saved.Field("TERROR").AsString(), "0");
        EXPECT_DOUBLE_EQ(saved.Field("SUME").AsFloat(), i == 0 ? 2500000.0 : 150000.0);

        // Each message has its own five participants; the payer and the recipient carry the document's.
        for (int n = 0; n < kParticipantCount; ++n) {
            TableCursor participant(*store, ParticipantTable(n));
            // IDUn holds the bookmark of this message's row in participant table n. A zero or
            // dangling link fails the ASSERT, which ends the whole test body.
            const qint64 link = saved.Field(QStringLiteral("IDU%1").arg(n)).AsInteger();
            ASSERT_TRUE(link > 0 && participant.GotoBookmark(link)) << n;
            if (n == 0) {
                EXPECT_EQ(participant.Field("NAMEU0").AsString(), payers[i]);
                EXPECT_EQ(participant.Field("ACC_B0").AsString(), "40702810900000000001");
                EXPECT_EQ(participant.Field("TU0").AsInteger(), 1);
            }
            if (n == 3) {
                EXPECT_EQ(participant.Field("NAMEU3").AsString(), "Иванов Иван Иванович");
                EXPECT_EQ(participant.Field("ND3").AsString(), "770100000001");
                // The bank of "наш клиент" is the reporting bank: the editor's rule clears the document's.
                EXPECT_EQ(participant.Field("BIK_B3").AsString(), "");
            }
        }
    }
    // Three messages with a row of their own in each participant table means every table holds
    // exactly three rows; no row is shared between messages.
    for (int n = 0; n < kParticipantCount; ++n)
        EXPECT_EQ(TableCursor(*store, ParticipantTable(n)).RecordCount(), 3) << n;
    // The marks stay as they were; sending again makes further messages.
    EXPECT_EQ(operations->RecordCount(), 3);
    // Operation 2 still holds the marked Info value, so sending did not rewrite the marked rows.
    ASSERT_TRUE(operations->GotoBookmark(2));
    EXPECT_EQ(operations->Field("Info").AsString(), "ИВАНОВ ИВАН");
    dialogs.ExpectMessage("На отправку перенесено 1 операций");
    OnSend(*messages, *operations, {2}, CurrentProgress());
    // Sending operation 2 a second time adds a fourth message rather than replacing the first one.
    EXPECT_EQ(TableCursor(*store, kMessageTable).RecordCount(), 4);
}

TEST_F(TransferTest, WithoutTheBranchSwitchTheBranchFieldsAreNotFilled)
{
    // The settings are rewritten after SetUp, and the result differs, so the send reads them at
    // that point. With BRANCH=0, NUMBF_S gets Filial 12, and BIK_SS stays empty even though it is
    // set.
    work.Write("Mirta.ini", "[Prop]\nOKATO=45\nRegNum=1481\nBIC=044525225\nFilial=12\nBRANCH=0\nBIK_SS=044525999\n");
    Mark(1, "1001", 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("На отправку перенесено 1 операций");
    OnSend(*messages, *operations, {1}, CurrentProgress());
    TableCursor saved(*store, kMessageTable);
    saved.First();
    EXPECT_EQ(saved.Field("BRANCH").AsString(), "0");
    EXPECT_EQ(saved.Field("NUMBF_S").AsString(), "12");
    EXPECT_EQ(saved.Field("BIK_SS").AsString(), "");
}

TEST_F(TransferTest, NothingSelectedAsksForASelection)
{
    Mark(1, "1001", 0);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Нет выделенных документов");
    // With no ids, OnSend returns 0, shows a box captioned "Выделите документ" and writes no
    // message.
    EXPECT_EQ(OnSend(*messages, *operations, {}, CurrentProgress()), 0);
    EXPECT_EQ(dialogs.Boxes().back().caption, "Выделите документ");
    EXPECT_EQ(TableCursor(*store, kMessageTable).RecordCount(), 0);
}

// A failure stops the run with the store's message; the messages made before it stay whole.
TEST_F(TransferTest, AFailureKeepsTheMessagesMadeBefore)
{
    Mark(1, "1001", 0);
    Mark(2, "1001", 0);
    ScriptedDialogs dialogs;
    // Id 99 was never loaded. Operation 1 is sent in full, the send of 99 throws StoreError, and
    // operation 2 is never reached. That leaves one message and one row in each participant table.
    EXPECT_THROW(OnSend(*messages, *operations, {1, 99, 2}, CurrentProgress()), StoreError);
    EXPECT_EQ(TableCursor(*store, kMessageTable).RecordCount(), 1);
    for (int n = 0; n < kParticipantCount; ++n)
        EXPECT_EQ(TableCursor(*store, ParticipantTable(n)).RecordCount(), 1) << n;
}
} // namespace
