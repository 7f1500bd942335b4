/*
 * Checks that FillOwnBank carries the bank's settings into a new message. It runs once without and
 * once with the branch setting. Each run creates, fills, initialises and saves a message with
 * control off, then reads the saved fields back.
 */
#include "message/OwnBank.h"
#include "MessageFixture.h"

namespace {

class OwnBankTest : public MessageFixture
{
};

// The order of the register's Ins: the bank's data first, then the new message's own defaults, then the save.
TEST_F(OwnBankTest, NewMessageKeepsTheBanksDataAndTheSendingBranchsOnlyForABranch)
{
    Settings settings;
    settings.OKATO = QStringLiteral("45");
    settings.RegNum = QStringLiteral("1481");
    settings.TelWorker = QStringLiteral("4951234567");
    settings.INN = QStringLiteral("7707083893");
    settings.BIC = QStringLiteral("044525999");
    settings.Filial = QStringLiteral("12");
    settings.BIK_SS = QStringLiteral("044525888");
    settings.KTU_SS = QStringLiteral("46");
    settings.NUMBF_SS = QStringLiteral("7");
    // The same sequence runs with BRANCH false and then true. The common fields must be equal in
    // both runs.
    for (const bool branch : {false, true}) {
        settings.BRANCH = branch;
        auto form = TForm2::CreateMessageObject(*messages, false, true);
        FillOwnBank(*form, settings);
        ControlOff(*form);
        form->InitNewMessage();
        form->SaveMessage();
        // The bookmark taken right after SaveMessage is used as the saved message's id.
        const qint64 id = messages->Bookmark();
        EXPECT_EQ(M(id, "KTU_S"), "45") << branch;
        EXPECT_EQ(M(id, "REGN"), "1481") << branch;
        EXPECT_EQ(M(id, "TEL"), "4951234567") << branch;
        EXPECT_EQ(M(id, "ND_KO"), "7707083893") << branch;
        EXPECT_EQ(M(id, "BIK_S"), "044525999") << branch;
        EXPECT_EQ(Open(id)->Field("m_BRANCH").checked, branch) << branch;
        // The three branch fields are empty exactly when BRANCH is false. KTU_SS is checked only
        // for emptiness.
        EXPECT_EQ(M(id, "BIK_SS").isEmpty(), !branch) << branch;
        EXPECT_EQ(M(id, "KTU_SS").isEmpty(), !branch) << branch;
        EXPECT_EQ(M(id, "NUMBF_SS").isEmpty(), !branch) << branch;
        if (branch) {
            EXPECT_EQ(M(id, "BIK_SS"), "044525888");
            EXPECT_EQ(M(id, "NUMBF_SS"), "7");
        }
    }
}

} // namespace
