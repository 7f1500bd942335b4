// The control as the save commands meet it: the error list window in its three modes, its stop question, and what
// the save does with the answer.

#include "MessageFixture.h"
#include "ScriptedDialogs.h"
#include "directories/CodeDirectories.h"

#include <QFile>

namespace {
using Press = ScriptedDialogs::ErrorPress;

// Adds nothing to MessageFixture. Every new message fails the control for a missing payer, and
// each test scripts the error-list presses and question answers through ScriptedDialogs.
class ControlSaveTest : public MessageFixture
{
};

TEST_F(ControlSaveTest, ErrorListCaptionsFollowTheMode)
{
    struct Case
    {
        int mode;
        const char* ok;
        const char* cancel;
        bool stop;
    };
    // Mode 0 offers saving as is or not saving and hides Stop. Modes 1 and 2 return to editing on
    // Cancel and show Stop, and mode 2 labels OK as stopping the control. Pressing Cancel makes
    // CheckMessage return false without setting the stop flag.
    for (const Case& c :
         {Case{0, "Сохранить так", "Не сохранять", false}, Case{1, "Сохранить так", "Редактировать", true},
          Case{2, "Прервать контроль", "Редактировать", true}}) {
        SCOPED_TRACE(c.mode);
        auto form = NewMessage();
        form->SetUseMode(c.mode);
        ScriptedDialogs dialogs;
        dialogs.ExpectErrorList({Press::Cancel});
        EXPECT_FALSE(form->CheckMessage(true));
        ASSERT_EQ(dialogs.ErrorLists().size(), 1u);
        const ScriptedDialogs::ErrorList& shown = dialogs.ErrorLists()[0];
        EXPECT_EQ(shown.okCaption, c.ok);
        EXPECT_EQ(shown.cancelCaption, c.cancel);
        EXPECT_EQ(shown.stopVisible, c.stop);
        // The list shown holds exactly the errors the form keeps in ControlErrors.
        EXPECT_EQ(shown.errors, form->ControlErrors());
        EXPECT_TRUE(shown.errors.contains("Отсутствует информация по плательщику!"));
        EXPECT_FALSE(form->StopFlag());
    }
}

TEST_F(ControlSaveTest, EditingSavesAnywayOrStaysOpen)
{
    auto form = NewMessage();
    ScriptedDialogs dialogs;
    dialogs.ExpectErrorList({Press::Cancel});
    // Cancel returns to the editor and stores nothing; OK then saves the message despite its
    // errors, adding one row.
    EXPECT_EQ(form->OnSave(), SaveOutcome::StayOpen);
    EXPECT_EQ(Count(kMessageTable), 0);
    dialogs.ExpectErrorList({Press::Ok});
    EXPECT_EQ(form->OnSave(), SaveOutcome::Saved);
    EXPECT_EQ(Count(kMessageTable), 1);
}

TEST_F(ControlSaveTest, StoppingAnImportSavesTheMessageAsItStands)
{
    auto form = NewMessage();
    form->SetUseMode(1);
    ScriptedDialogs dialogs;
    // Stop is pressed twice and each press asks the question. No returns to the list; Yes sets the
    // stop flag and saves the message as it stands.
    dialogs.ExpectErrorList({Press::Stop, Press::Stop})
        .ExpectMessage("Вы действительно хотите остановить процедуру импорта?", Answer::No)
        .ExpectMessage("Вы действительно хотите остановить процедуру импорта?", Answer::Yes);
    EXPECT_EQ(form->OnSave(), SaveOutcome::Saved);
    EXPECT_TRUE(form->StopFlag());
    EXPECT_EQ(Count(kMessageTable), 1);
    EXPECT_EQ(dialogs.Boxes().at(0).caption, "Прервать операцию импорта?");
    EXPECT_EQ(dialogs.Boxes().at(0).icon, MsgIcon::Question);
}

TEST_F(ControlSaveTest, BatchControlStopClosesWithoutSaving)
{
    auto form = NewMessage();
    form->SetUseMode(2);
    ScriptedDialogs dialogs;
    // "Прервать контроль" asks; No leaves the window open, and "Редактировать" then returns to the editor.
    dialogs.ExpectErrorList({Press::Ok, Press::Cancel})
        .ExpectMessage("Вы действительно хотите остановить процедуру контроля?", Answer::Cancel);
    EXPECT_EQ(form->OnSave(), SaveOutcome::StayOpen);
    EXPECT_FALSE(form->StopFlag());

    dialogs.ExpectErrorList({Press::Ok}).ExpectMessage("остановить процедуру контроля?", Answer::Yes);
    // In mode 2, Yes to the question closes the form without storing anything and sets the stop
    // flag.
    EXPECT_EQ(form->OnSave(), SaveOutcome::CloseWithoutSaving);
    EXPECT_TRUE(form->StopFlag());
    EXPECT_EQ(Count(kMessageTable), 0);
}

TEST_F(ControlSaveTest, NonInteractiveRunShowsNothing)
{
    auto form = NewMessage();
    ScriptedDialogs dialogs;
    // With false the check still fills ControlErrors, but no list or box is shown.
    EXPECT_FALSE(form->CheckMessage(false));
    EXPECT_FALSE(form->ControlErrors().isEmpty());
    EXPECT_TRUE(dialogs.Boxes().empty());
    EXPECT_TRUE(dialogs.ErrorLists().empty());
}

TEST_F(ControlSaveTest, WithoutTheOperationCodesOrTheTerritoriesTheCheckAndTheSaveAreAbandoned)
{
    // Each directory file is renamed away in turn. The check and the save both throw
    // DirectoryFileError, and no message row is stored. The file is renamed back before the next
    // name is tried.
    for (const char* name : {"oper.txt", "okato.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::rename(work.File(name), work.File("kept.txt")));
        auto form = NewMessage();
        EXPECT_THROW(form->CheckMessage(false), DirectoryFileError);
        EXPECT_THROW(form->OnSave(), DirectoryFileError);
        EXPECT_EQ(Count(kMessageTable), 0);
        ASSERT_TRUE(QFile::rename(work.File("kept.txt"), work.File(name)));
    }
}
} // namespace
