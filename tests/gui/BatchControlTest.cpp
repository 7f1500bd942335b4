// The control of the register's selected messages (F5): the editor on each failing message, the stop through the
// error list, the progress in the bottom bar, and the closing message.

#include "../message/MessageFixture.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "common/ControlOptions.h"
#include "message/TForm2Window.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>

namespace {
using Press = ScriptedDialogs::ErrorPress;

class BatchControlTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
        // Every control group off: only the branch check, which no group switches off, can fail a message.
        QString ini = "[Check]\n";
        for (const ControlGroupInfo& group : ControlGroups())
            ini += group.key + "=0\n";
        work.Write("Mirta.ini", ini);
    }

    // A stored message; a failing one claims a branch without giving the branch's territory and number.
    qint64 Stored(const QString& ground, bool failing)
    {
        auto form = NewMessage();
        form->SetText("m_VO", "1001");
        form->SetText("m_Ground", ground);
        form->SetChecked("m_BRANCH", failing);
        form->SaveMessage();
        return messages->Bookmark();
    }

    // Selects the grid's rows, last first, so that only the grid's order can give the order of the run.
    static void SelectRows(TForm1& form, std::initializer_list<int> rows)
    {
        auto* selection = form.Grid()->selectionModel();
        selection->clearSelection();
        for (auto row = std::rbegin(rows); row != std::rend(rows); ++row)
            selection->setCurrentIndex(form.Model()->index(*row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Runs `drive` on each editor the run opens, once its own save has shown the error list; the editor is closed
    // when `drive` leaves it open, so that the test cannot hang.
    void OnEachEditor(const ScriptedDialogs& dialogs, std::function<void(TForm2Window&)> drive)
    {
        auto* poll = new QTimer(QApplication::instance());
        size_t seen = 0;
        QObject::connect(poll, &QTimer::timeout, poll, [&dialogs, drive, seen]() mutable {
            auto* window = qobject_cast<TForm2Window*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible() || dialogs.ErrorLists().size() <= seen)
                return;
            seen = dialogs.ErrorLists().size();
            drive(*window);
            if (window->isVisible())
                window->done(QDialog::Rejected);
        });
        poll->start(10);
        m_Polls.emplace_back(poll);
    }

    void TearDown() override
    {
        m_Polls.clear();
        MessageFixture::TearDown();
    }

    std::vector<std::unique_ptr<QTimer>> m_Polls;
};

TEST_F(BatchControlTest, FailingMessagesOpenTheEditorInGridOrder)
{
    const qint64 a = Stored("A", false);
    const qint64 b = Stored("B", true);
    const qint64 c = Stored("C", false);
    const qint64 d = Stored("D", true);
    Stored("E", true); // not selected
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    ASSERT_EQ(form.Model()->rowCount(), 5);
    SelectRows(form, {0, 1, 2, 3});
    ASSERT_EQ(form.SelectedBookmarks(), (QList<qint64>{a, b, c, d}));

    auto* bar = form.findChild<QProgressBar*>("BatchProgress");
    auto* import = form.findChild<QPushButton*>("BtnImport");
    ASSERT_TRUE(bar && import);
    EXPECT_FALSE(bar->isVisible());
    const bool importBefore = import->isEnabled();

    // B is corrected and saved; D is closed as it stands.
    dialogs.ExpectErrorList({Press::Cancel}).ExpectErrorList({Press::Cancel});
    QStringList shown;
    std::vector<int> progressShown;
    OnEachEditor(dialogs, [&](TForm2Window& window) {
        shown.append(window.Form().Field("m_Ground").text);
        EXPECT_EQ(window.Form().UseMode(), 2);
        progressShown.push_back(bar->value());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(import->isEnabled());
        EXPECT_FALSE(form.findChild<QAction*>("OnImport")->isEnabled());
        EXPECT_EQ(form.Table1().Bookmark(), window.Form().Field("m_Ground").text == "B" ? b : d);
        if (shown.size() == 1) {
            SaveShot(&form, "TForm1_BatchControl");
            window.Form().SetChecked("m_BRANCH", false);
            window.OnSave();
            EXPECT_FALSE(window.isVisible());
        }
    });
    dialogs.ExpectMessage("Контроль завершен. Проверено 4 операций, из них 2 содержат ошибки.");
    QTest::keyClick(form.Grid(), Qt::Key_F5);

    EXPECT_EQ(shown, (QStringList{"B", "D"}));
    EXPECT_EQ(progressShown, (std::vector<int>{1, 3})); // A, then A to C controlled
    ASSERT_EQ(dialogs.ErrorLists().size(), 2u);
    EXPECT_EQ(dialogs.ErrorLists()[0].mode, 2);
    EXPECT_EQ(dialogs.ErrorLists()[0].okCaption, "Прервать контроль");
    const ScriptedDialogs::Box& closing = dialogs.Boxes().back();
    EXPECT_EQ(closing.caption, "Контроль закончен");
    EXPECT_EQ(closing.icon, MsgIcon::Warning);
    EXPECT_EQ(M(b, "BRANCH"), "0");
    EXPECT_EQ(M(d, "BRANCH"), "1");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(import->isEnabled(), importBefore);
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{a, b, c, d}));
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(BatchControlTest, StopInTheErrorListEndsTheRunWithTheCountSoFar)
{
    struct Case
    {
        std::array<bool, 3> failing;
        const char* text;
    };
    // Stopped while the third message is open, and at the very first one.
    for (const Case& c : {Case{{false, true, true}, "Контроль был прерван. Проверено 2 записей."},
                          Case{{true, true, true}, "Контроль был прерван. Проверено 0 записей."}}) {
        SCOPED_TRACE(c.text);
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids.append(Stored(QString::number(i), c.failing[static_cast<size_t>(i)]));
        ScriptedDialogs dialogs;
        TForm1 form(*store);
        form.show();
        const int rows = form.Model()->rowCount();
        SelectRows(form, {rows - 3, rows - 2, rows - 1});
        ASSERT_EQ(form.SelectedBookmarks(), ids);

        if (!c.failing[0]) {
            // "Прервать контроль" answered No keeps the error list open; "Редактировать" then goes back to the
            // editor, which is closed, and the run goes on.
            dialogs.ExpectErrorList({Press::Ok, Press::Cancel})
                .ExpectMessage("Вы действительно хотите остановить процедуру контроля?", Answer::No);
            dialogs.ExpectErrorList({Press::Ok, Press::Stop})
                .ExpectMessage("остановить процедуру контроля?", Answer::Cancel)
                .ExpectMessage("остановить процедуру контроля?", Answer::Yes);
        } else {
            dialogs.ExpectErrorList({Press::Ok}).ExpectMessage("остановить процедуру контроля?", Answer::Yes);
        }
        int editorsLeftOpen = 0;
        OnEachEditor(dialogs, [&](TForm2Window&) { ++editorsLeftOpen; });
        dialogs.ExpectMessage(c.text);
        form.findChild<QAction*>("PopCheck")->trigger();

        EXPECT_TRUE(dialogs.Done());
        // Only the error list answered No and then "Редактировать" leaves an editor open; the stopped one closes.
        EXPECT_EQ(editorsLeftOpen, c.failing[0] ? 0 : 1);
        const ScriptedDialogs::Box& closing = dialogs.Boxes().back();
        EXPECT_EQ(closing.caption, "Контроль остановлен");
        EXPECT_EQ(closing.icon, MsgIcon::Warning);
        EXPECT_EQ(dialogs.Boxes().at(0).caption, "Прервать операцию контроля?");
        // Nothing was saved: the failing messages keep their fault.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(M(ids[i], "BRANCH"), c.failing[static_cast<size_t>(i)] ? "1" : "0");
        EXPECT_FALSE(form.findChild<QProgressBar*>("BatchProgress")->isVisible());
        m_Polls.clear();
        form.close();
    }
}

TEST_F(BatchControlTest, PassingSelectionAndEmptyRegisterGiveTheirMessagesAlone)
{
    ScriptedDialogs dialogs;
    {
        TForm1 form(*store);
        form.show();
        dialogs.ExpectMessage("Нет выделенных операций. Выделите и попробуйте еще раз.");
        form.findChild<QAction*>("OnCheck")->trigger();
        ASSERT_EQ(dialogs.Boxes().size(), 1u);
        EXPECT_EQ(dialogs.Boxes()[0].caption, "Нет выделенных операций");
        EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Information);
    }
    for (const char* ground : {"1", "2", "3"})
        Stored(ground, false);
    TForm1 form(*store);
    form.show();
    form.Grid()->selectAll();
    dialogs.ExpectMessage("Контроль успешен. Проверено 3 операций, ошибки отсутствуют");
    form.findChild<QAction*>("OnCheck")->trigger();
    EXPECT_TRUE(dialogs.ErrorLists().empty());
    EXPECT_EQ(dialogs.Boxes().back().caption, "Контроль закончен");
    EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Information);
    EXPECT_EQ(dialogs.Boxes().back().text, "Контроль успешен. Проверено 3 операций, ошибки отсутствуют");
    EXPECT_TRUE(dialogs.Done());
}
} // namespace
