/*
 * GUI tests for the message editor window, TForm2Window, driven either from the register window
 * TForm1 or built directly on a message object. The fixture copies the data files, clears the
 * application's stored user settings and can write an ini with the bank's own data and every
 * control group on or off. StoredMessage saves a message through the message object. Each test
 * that opens a modal window gives WhenModal the body to run inside it before the key, action or
 * button that opens it, answers message boxes through ScriptedDialogs, and checks Done at the end.
 * FixedToday pins today to 12.12.2026, so date fields have known values.
 */
#include "message/TForm2Window.h"
#include "../message/MessageFixture.h"
#include "FixedToday.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "common/ControlOptions.h"
#include "directories/TCurForm.h"
#include "directories/TOperForm.h"
#include "message/FieldBinder.h"
#include "reports/PrintDialogs.h"

#include "FindWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <stdexcept>

namespace {
using Press = ScriptedDialogs::ErrorPress;

// The caption label that the binder gave the field.
QLabel* CaptionOf(const QWidget& window, const QString& name)
{
    // The first label whose buddy is the named field is taken as its caption; the result is null
    // when no label is that field's buddy.
    QWidget* field = Find<QWidget>(window, name);
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}

// Types into a field as the officer does, key by key, so that Cyrillic letters and refused keys behave as typed.
void Type(QWidget& window, const QString& name, const QString& text)
{
    QWidget* field = Find<QWidget>(window, name);
    // Tab focus and a full selection make the typed text replace what the field held, so retyping
    // m_CodeVal as "643" never appends to an earlier value.
    field->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
        edit->selectAll();
    // Each character goes as a press and a release with Key_unknown and the character as text, so
    // the field's own key filtering judges it. In "7х50 000" the Cyrillic letter and the space are
    // dropped, leaving "750000".
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Choose(QWidget& window, const QString& name, int index)
{
    auto* box = Find<QComboBox>(window, name);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted here to reach handlers bound to the officer's pick.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class TForm2WindowTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        // Both data files are copied into the working area before any form is built.
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        // The stored settings are cleared so nothing kept by an earlier run reaches the windows.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    }

    // The bank's own data, and the control groups on or off.
    void WriteSettings(bool control)
    {
        // These values reach the window when it opens: the first test reads 044525999 in m_BIK_S,
        // 1481 in m_RegNum, 12 in m_NUMBF_S and 4951234567 in TEL. OKATO 45 turns up in the saved
        // KTU_S.
        QString ini = "[Prop]\nBIC=044525999\nRegNum=1481\nOKATO=45\nINN=7707083893\nTelWorker=4951234567\n"
                      "Filial=12\n[Check]\n";
        // One key per control group under [Check], each 1 or 0 together; no mix is written.
        for (const ControlGroupInfo& group : ControlGroups())
            ini += group.key + (control ? "=1\n" : "=0\n");
        work.Write("Mirta.ini", ini);
    }

    // A stored ordinary message with a payer, as the officer saved it earlier.
    qint64 StoredMessage(const QString& ground, int status = 0)
    {
        // The values go in through the object, not through widgets. TU0 index 1 with NAMEU0 gives
        // the message its payer.
        auto form = NewMessage();
        form->SetText("m_VO", "1001");
        form->SetText("m_CodeVal", "643");
        form->SetText("m_SumRub", "700000");
        form->SetText("m_Ground", ground);
        form->SetIndex("TU0", 1);
        form->SetText("NAMEU0", "ООО Ромашка");
        form->SaveMessage();
        // The message cursor stands on the record just saved, so its bookmark is the new message's
        // id.
        const qint64 id = messages->Bookmark();
        // The status is changed after the save, directly on the cursor; the default 0 leaves the
        // record as saved. The request test passes 1.
        if (status != 0) {
            messages->Edit();
            messages->Field("STATUS").SetAsInteger(status);
            messages->Post();
        }
        return id;
    }

    QDate Date(qint64 id, const QString& field)
    {
        // A separate cursor reads the date, leaving the message cursor where the test put it. A
        // missed bookmark marks the test failed but still reads the field.
        TableCursor cursor(*store, kMessageTable);
        EXPECT_TRUE(cursor.GotoBookmark(id));
        return cursor.Field(field).AsDate();
    }

    // Pinned today: new messages show "12.12.2026", and "11122026" typed into a date field saves
    // as 11 December 2026.
    FixedToday fixedToday{QDate(2026, 12, 12)};
};

TEST_F(TForm2WindowTest, NewMessageTypedOnTheMainPageIsSavedByF2AndBecomesTheCurrentRow)
{
    WriteSettings(false);
    // One earlier message gives the register one row to start from, so after the save the table
    // counts 2.
    StoredMessage("Раньше сохраненная");
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    ASSERT_EQ(form.Model()->rowCount(), 1);

    // This body runs while the window opened by Insert below is modal; Insert returns only after
    // the body closes it with F2.
    WhenModal<TForm2Window>([&](TForm2Window& window) {
        EXPECT_EQ(window.windowTitle(), "Сведения об операции");
        // The focus opens on m_OKATO, the first field of the tab order checked in the last test.
        EXPECT_EQ(QApplication::focusWidget(), Find<QWidget>(window, "m_OKATO"));
        EXPECT_EQ(window.Pages()->count(), 6);
        EXPECT_EQ(window.Pages()->tabText(0), "Основные");
        EXPECT_EQ(window.Pages()->tabText(1), "Плательщик");
        EXPECT_EQ(window.Pages()->tabText(5), "Доверитель");
        // The bank's own fields come from the settings; today's dates are filled in.
        EXPECT_EQ(Find<QLineEdit>(window, "m_BIK_S")->text(), "044525999");
        EXPECT_EQ(Find<QLineEdit>(window, "m_RegNum")->text(), "1481");
        EXPECT_EQ(Find<QLineEdit>(window, "m_NUMBF_S")->text(), "12");
        EXPECT_EQ(Find<QLineEdit>(window, "TEL")->text(), "4951234567");
        EXPECT_EQ(Find<QLineEdit>(window, "m_DateOP")->text(), "12.12.2026");
        EXPECT_EQ(Find<QLineEdit>(window, "m_DATE_P")->text(), "12.12.2026");
        EXPECT_FALSE(Find<QWidget>(window, "m_BIK_SS")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(window, "btnPrint")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(window, "btnRequest")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(window, "btnSave")->isDefault());
        EXPECT_EQ(Find<QPushButton>(window, "btnSave")->text(), "Сохранить (F2)");
        EXPECT_EQ(Find<QPushButton>(window, "btnSaveAsNew")->text(), "Сохранить как новый (F5)");

        Type(window, "m_VO", "6001");
        // The detection date and the unusual codes follow the operation code.
        EXPECT_TRUE(Find<QWidget>(window, "m_DATE_S")->isVisible());
        EXPECT_TRUE(Find<QWidget>(window, "m_PRIZ6001")->isEnabled());
        Type(window, "m_PRIZ6001", "1101");
        // The digits are typed without separators; the field is expected to place the dots, and
        // the saved DATE_S is 11 December 2026.
        Type(window, "m_DATE_S", "11122026");
        Type(window, "m_CodeVal", "643");
        // Letters are refused where an amount is typed; the ruble amount is the amount in currency for 643.
        Type(window, "m_SumRub", "7х50 000");
        EXPECT_EQ(Find<QLineEdit>(window, "m_SumRub")->text(), "750000");
        EXPECT_EQ(Find<QLineEdit>(window, "m_SumVal")->text(), "750000");
        Type(window, "m_Ground", "Оплата по договору поставки № 7");
        Type(window, "NUM_PAY_D", "154");
        // A day the calendar does not have is refused as it is typed and does not stay in the field.
        Type(window, "DATE_PAY_D", "31022026");
        EXPECT_NE(Find<QLineEdit>(window, "DATE_PAY_D")->text(), "31.02.2026");
        EXPECT_EQ(window.Form().Field("DATE_PAY_D").date, ZeroDate());
        // Moving the focus off the date field must clear what is left of the refused date, so no
        // digit stays in it.
        Find<QWidget>(window, "NUM_PAY_D")->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(Find<QLineEdit>(window, "DATE_PAY_D")->text().contains(QRegularExpression("\\d")));
        Type(window, "DATE_PAY_D", "10122026");
        // Index 0 of m_B_RECIP is saved as "1" in B_RECIP.
        Choose(window, "m_B_RECIP", 0);
        // Until the participant pages are there, the payer is filled through the object.
        window.Form().SetIndex("TU0", 1);
        window.Form().SetText("NAMEU0", "ООО Ромашка");
        // Values set on the object do not reach the widgets by themselves; Reflect copies them
        // into the fields before the shot and the save.
        window.Binder().Reflect();
        SaveShot(&window, "TForm2_main");
        // F2 goes to whichever field has the focus, so the save key must work from inside a field,
        // not only from the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
    });
    form.findChild<RegisterGrid*>()->setFocus();
    // Insert on the register grid opens a new message; the grid needs the focus for the key to
    // reach it.
    QTest::keyClick(form.findChild<RegisterGrid*>(), Qt::Key_Insert);

    ASSERT_EQ(Count(kMessageTable), 2);
    const qint64 id = form.Table1().Bookmark();
    EXPECT_EQ(M(id, "STATUS"), "0");
    EXPECT_EQ(M(id, "VO"), "6001");
    EXPECT_EQ(M(id, "PRIZ6001"), "1101");
    EXPECT_EQ(Date(id, "DATE_S"), QDate(2026, 12, 11));
    EXPECT_EQ(Date(id, "DATE_PAY_D"), QDate(2026, 12, 10));
    EXPECT_EQ(M(id, "SUME").toDouble(), 750000.0);
    EXPECT_EQ(M(id, "PRIM_1"), "Оплата по договору поставки № 7");
    EXPECT_EQ(M(id, "NUM_PAY_D"), "154");
    EXPECT_EQ(M(id, "B_RECIP"), "1");
    EXPECT_EQ(M(id, "BIK_S"), "044525999");
    // KTU_S is filled from OKATO in the settings, which is 45.
    EXPECT_EQ(M(id, "KTU_S"), "45");
    EXPECT_EQ(U(id, 0, "NAMEU0"), "ООО Ромашка");
    // The register shows the saved message as its current row.
    ASSERT_EQ(form.Model()->rowCount(), 2);
    // After the save the register has moved its current row to the new record and selected it.
    EXPECT_EQ(form.Model()->BookmarkAt(form.Grid()->currentIndex().row()), id);
    EXPECT_TRUE(form.Grid()->selectionModel()->isRowSelected(form.Grid()->currentIndex().row()));
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(TForm2WindowTest, RefusalShowsItsOwnLayoutAndItsReasonSwitchesTheAmountsOff)
{
    WriteSettings(false);
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    // The refusal window is opened by the ToolNewOtkaz action below.
    WhenModal<TForm2Window>([&](TForm2Window& window) {
        EXPECT_EQ(window.windowTitle(), "Сведения об отказе от операции");
        const QTabWidget* pages = window.Pages();
        EXPECT_EQ(pages->tabText(1), "Сведения о клиенте");
        EXPECT_TRUE(pages->isTabVisible(1));
        // Only page 1 stays visible in a refusal, under its own title; pages 2 to 5 are hidden.
        for (int i = 2; i < 6; ++i)
            EXPECT_FALSE(pages->isTabVisible(i)) << i;
        for (const char* hidden : {"m_VO", "m_PRIZ6001", "m_DOP_V", "m_B_PAYER", "m_B_RECIP", "m_TERROR", "gbPayDoc",
                                   "gbConvers", "PRIZ_SD", "TEL", "ND_KO", "btnRequest", "btnPrint", "btn_m_VO"})
            EXPECT_FALSE(Find<QWidget>(window, hidden)->isVisible()) << hidden;
        for (const char* hidden : {"m_VO", "TEL", "ND_KO", "m_TERROR"})
            EXPECT_FALSE(CaptionOf(window, hidden)->isVisible()) << hidden;
        EXPECT_EQ(CaptionOf(window, "m_PART")->text(), "Признак отказа");
        EXPECT_EQ(Find<QComboBox>(window, "m_PART")->count(), 7);

        Type(window, "m_CodeVal", "840");
        Type(window, "m_SumRub", "1000");
        Type(window, "m_SumVal", "15");
        SaveShot(&window, "TForm2_refusal_main");
        // Reason index 3 disables the code and both amounts together with the code's list button,
        // and empties the code field.
        Choose(window, "m_PART", 3);
        for (const char* name : {"m_CodeVal", "m_SumRub", "m_SumVal"})
            EXPECT_FALSE(Find<QWidget>(window, name)->isEnabled()) << name;
        EXPECT_FALSE(Find<QToolButton>(window, "btn_m_CodeVal")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(window, "m_CodeVal")->text(), "");
        // Going back to reason 0 enables them again and brings back the values typed before, "840"
        // and "15", so they are kept while switched off.
        Choose(window, "m_PART", 0);
        EXPECT_TRUE(Find<QWidget>(window, "m_CodeVal")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(window, "m_CodeVal")->text(), "840");
        EXPECT_EQ(Find<QLineEdit>(window, "m_SumVal")->text(), "15");

        // Leaving with changes asks; "Нет" closes without a save.
        dialogs.ExpectMessage("Документ не был сохранен. Сохранить?", Answer::No);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Rejected);
    });
    form.findChild<QAction*>("ToolNewOtkaz")->trigger();
    // "Нет" closes without writing: the table stays empty.
    EXPECT_EQ(Count(kMessageTable), 0);
    ASSERT_FALSE(dialogs.Boxes().empty());
    EXPECT_EQ(dialogs.Boxes().back().caption, "Сохранить?");
    EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Question);
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(TForm2WindowTest, EditingAskedOnEscKeepsOrSavesTheMessageAsAnswered)
{
    struct Case
    {
        Answer answer;
        bool saved;
    };
    // The case No keeps the old ground; the case Yes saves the edit. Each pass stores a new
    // message and rebuilds the register, so the count is taken per pass.
    for (const Case& c : {Case{Answer::No, false}, Case{Answer::Yes, true}}) {
        SCOPED_TRACE(c.saved ? "Yes" : "No");
        WriteSettings(false);
        const qint64 id = StoredMessage("Прежнее основание");
        const qint64 count = Count(kMessageTable);
        ScriptedDialogs dialogs;
        TForm1 form(*store);
        form.show();
        // The register is moved to the stored message so that Return on the grid opens it.
        form.MoveToMessage(id);
        const int row = form.Grid()->currentIndex().row();
        WhenModal<TForm2Window>([&](TForm2Window& window) {
            EXPECT_EQ(Find<QLineEdit>(window, "m_VO")->text(), "1001");
            // Operation 1001 does not show the detection date, unlike 6001 in the first test.
            EXPECT_TRUE(Find<QWidget>(window, "m_DATE_S")->isHidden());
            Type(window, "m_Ground", "Исправленное основание");
            // "Отмена" keeps the window open with the officer's text.
            dialogs.ExpectMessage("Документ не был сохранен. Сохранить?", Answer::Cancel);
            // Cancel keeps the window open with the edited text, so the second Escape asks again.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(Find<QPlainTextEdit>(window, "m_Ground")->toPlainText(), "Исправленное основание");
            dialogs.ExpectMessage("Документ не был сохранен. Сохранить?", c.answer);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(window.result(), c.saved ? QDialog::Accepted : QDialog::Rejected);
        });
        // Return on the grid opens the editor on the current row; the body above runs while it is
        // modal.
        QTest::keyClick(form.Grid(), Qt::Key_Return);
        EXPECT_EQ(M(id, "PRIM_1"), c.saved ? "Исправленное основание" : "Прежнее основание");
        // A save answered Yes writes over the same record: the count does not grow.
        EXPECT_EQ(Count(kMessageTable), count);
        // Both the grid's current row and the table cursor are back on the edited message after
        // the window closes.
        EXPECT_EQ(form.Grid()->currentIndex().row(), row);
        EXPECT_EQ(form.Table1().Bookmark(), id);
        EXPECT_TRUE(dialogs.Done());
    }
}

TEST_F(TForm2WindowTest, ClosingTheEditorKeepsTheRegistersSelectionAndPosition)
{
    WriteSettings(false);
    // Four stored messages give rows 0 to 3; the test expects row 2 to hold "Основание 2".
    for (int i = 0; i < 4; ++i)
        StoredMessage(QStringLiteral("Основание %1").arg(i));
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    RegisterGrid* grid = form.Grid();
    auto* selection = grid->selectionModel();
    // ClearAndSelect on row 0, then Select on row 2, leaves two rows selected with row 2 current.
    selection->setCurrentIndex(form.Model()->index(0, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(form.Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const qint64 current = form.Model()->BookmarkAt(2);

    WhenModal<TForm2Window>([&](TForm2Window& window) {
        EXPECT_EQ(Find<QPlainTextEdit>(window, "m_Ground")->toPlainText(), "Основание 2");
        // Nothing was changed, so Escape closes without a question; the empty box list below
        // checks this.
        QTest::keyClick(&window, Qt::Key_Escape); // nothing changed: no question
    });
    // PopEdit opens the editor on the current row, row 2.
    form.findChild<QAction*>("PopEdit")->trigger();

    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(form.Table1().Bookmark(), current);
    // Closing the editor must not touch the multi-row selection: rows 0 and 2 stay selected.
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{form.Model()->BookmarkAt(0), current}));
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(TForm2WindowTest, InImportModeTheWindowSavesByItselfAndShowsTheErrorList)
{
    const qint64 id = StoredMessage("Импортированная");
    ASSERT_TRUE(messages->GotoBookmark(id));
    struct Case
    {
        Press press;
        int result;
        const char* ground; // the stored ground afterwards
    };
    for (const Case& c : {Case{Press::Cancel, QDialog::Rejected, "Импортированная"},
                          Case{Press::Ok, QDialog::Accepted, "Импортированная, проверенная"}}) {
        // A new message object is loaded from the stored record on each pass, so the Ok pass
        // starts from the original ground again.
        auto form = TForm2::CreateMessageObject(*messages, false, false);
        // Use mode 1 makes the window save by itself and show the error list, whose mode is
        // checked as 1 below.
        form->SetUseMode(1);
        form->LoadMessage();
        form->SetText("m_Ground", "Импортированная, проверенная");
        ScriptedDialogs dialogs;
        // The error list's Cancel ("Редактировать") leaves the window open; Ok accepts and saves.
        dialogs.ExpectErrorList({c.press});
        if (c.press == Press::Cancel) {
            // "Редактировать" leaves the officer in the window.
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.ErrorLists().size() == 1; }, 3000));
                auto* window = qobject_cast<TForm2Window*>(QApplication::activeModalWidget());
                ASSERT_NE(window, nullptr);
                EXPECT_TRUE(window->isVisible());
                window->done(QDialog::Rejected);
            });
        }
        // The run's result is the window's result: Rejected for Cancel, Accepted for Ok.
        EXPECT_EQ(ExecuteMessageEditor(*form, PreviewMessageForm, nullptr), c.result);
        ASSERT_EQ(dialogs.ErrorLists().size(), 1u);
        EXPECT_EQ(dialogs.ErrorLists()[0].mode, 1);
        EXPECT_FALSE(dialogs.ErrorLists()[0].errors.isEmpty());
        EXPECT_EQ(M(id, "PRIM_1"), c.ground);
    }
}

TEST_F(TForm2WindowTest, UnusualCodesAndTheNumberHintStandOverThePageWhileTheirFieldHasTheFocus)
{
    auto form = NewMessage();
    TForm2Window window(*form, PreviewMessageForm);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* list = Find<QListWidget>(window, "List6001");
    // 125 unusual codes; typing "1102" ticks item 1, so items run in code order from 1101.
    EXPECT_EQ(list->count(), 125);
    Type(window, "m_VO", "6001");
    Type(window, "m_PRIZ6001", "1102");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    SaveShot(&window, "TForm2_List6001");

    // The list must stay up while it has the focus itself, not only while m_PRIZ6001 has it.
    list->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(list->isVisible());
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    // Ticking items 0 and 2 rewrites the field as a comma list in item order.
    EXPECT_EQ(Find<QLineEdit>(window, "m_PRIZ6001")->text(), "1101,1102,1103");
    // Past 32 characters the tick is refused with the object's message.
    ScriptedDialogs dialogs;
    // Six codes fill 6*4 characters plus 5 commas, 29 in all; a seventh would make 34, past 32, so
    // its tick is refused and undone.
    for (int i = 3; i < 6; ++i)
        list->item(i)->setCheckState(Qt::Checked);
    dialogs.ExpectMessage("Превышена максимально допустимая длина поля!");
    list->item(6)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(6)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->Field("m_PRIZ6001").text, "1101,1102,1103,1104,1105,1106");

    // The focus moving to another field hides the list.
    Find<QWidget>(window, "m_DOP_V")->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(list->isVisible());

    // The number's hint stands beside its field while the field has the focus.
    auto* hint = Find<QLabel>(window, "NumbHint");
    Find<QWidget>(window, "m_NUMB_P")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(hint->isVisible());
    // The hint is 300 pixels wide while it shows beside m_NUMB_P.
    EXPECT_EQ(hint->width(), 300);
    EXPECT_TRUE(hint->text().startsWith("Это поле заполняется автоматически"));
    Find<QWidget>(window, "NUM_PAY_D")->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(TForm2WindowTest, SaveAsNewStaysOpenAndARequestSavesItsActionAndCloses)
{
    // Status 1 is what enables btnRequest; a new message in the first test has it disabled.
    const qint64 id = StoredMessage("Выгруженная", 1);
    ASSERT_TRUE(messages->GotoBookmark(id));
    auto form = TForm2::CreateMessageObject(*messages, false, false);
    form->LoadMessage();
    // ControlOff is called on the loaded object before the window is built.
    ControlOff(*form);
    ScriptedDialogs dialogs;
    TForm2Window window(*form, PreviewMessageForm);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* request = Find<QPushButton>(window, "btnRequest");
    EXPECT_TRUE(request->isEnabled());

    // F5: a copy under a new record; the window stays on the copy.
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Count(kMessageTable), 2);
    const qint64 copy = messages->Bookmark();
    EXPECT_NE(copy, id);

    QStringList entries;
    for (QAction* action : window.RequestMenu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{"Исправление записи (ACTION=2)", "Замена отправленной операции на эту (ACTION=3)",
                                    "Удаление этой операции (ACTION=4)"}));
    // The second entry is the ACTION=3 request. It writes ACTION 3 and STATUS 3 on the copy the
    // window stands on, then closes as Accepted.
    window.RequestMenu()->actions().at(1)->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The request is written on the record the window stands on, the copy; the original stays as exported.
    EXPECT_EQ(M(copy, "ACTION"), "3");
    EXPECT_EQ(M(copy, "STATUS"), "3");
    EXPECT_EQ(M(id, "STATUS"), "1");
    EXPECT_EQ(M(id, "ACTION"), "1");
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(TForm2WindowTest, ListButtonsFillTheOperationAndCurrencyCodes)
{
    auto form = NewMessage();
    TForm2Window window(*form, PreviewMessageForm);
    window.show();

    // This body runs in the operation list that btn_m_VO opens below. It picks 1002 and closes
    // with the insert button.
    WhenModal<TOperForm>([](TOperForm& list) {
        const auto found = list.Grid()->findItems("1002", Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        list.Grid()->setCurrentItem(found.first());
        list.InsertButton()->click();
    });
    Find<QToolButton>(window, "btn_m_VO")->click();
    // The pick reaches both the object's field and the widget.
    EXPECT_EQ(form->Field("m_VO").text, "1002");
    EXPECT_EQ(Find<QLineEdit>(window, "m_VO")->text(), "1002");

    // A metal goes to the code field as its letter code; the metal's currency field then asks for a currency.
    WhenModal<TCurForm>([](TCurForm& list) {
        list.SelectRow(list.Model()->FindRow("StrCode", "A98"));
        list.accept();
    });
    Find<QToolButton>(window, "btn_m_CodeVal")->click();
    EXPECT_EQ(Find<QLineEdit>(window, "m_CodeVal")->text(), "A98");
    EXPECT_EQ(CaptionOf(window, "m_CodeVal")->text(), "Код металла");
    ASSERT_TRUE(Find<QToolButton>(window, "btn_m_MetalCode")->isVisible());
    WhenModal<TCurForm>([](TCurForm& list) {
        list.SelectRow(list.Model()->FindRow("StrCode", "USD"));
        list.accept();
    });
    Find<QToolButton>(window, "btn_m_MetalCode")->click();
    // For the metal's currency the list gives the numeric code: USD goes in as 840.
    EXPECT_EQ(Find<QLineEdit>(window, "m_MetalCode")->text(), "840");
}

TEST_F(TForm2WindowTest, TheMainPageFitsTheScreenAndIsTabbedInReadingOrder)
{
    auto form = NewMessage();
    TForm2Window window(*form, PreviewMessageForm);
    window.show();
    // The window must fit 1366 by 768 with 40 pixels left below.
    EXPECT_LE(window.frameGeometry().width(), 1366);
    EXPECT_LE(window.frameGeometry().height(), 768 - 40);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    const QStringList expected{"m_OKATO",     "m_RegNum",   "m_BIK_S",  "m_NUMBF_S",  "ND_KO",       "TEL",
                               "m_BRANCH",    "m_KTU_SS",   "m_BIK_SS", "m_NUMBF_SS", "m_VO",        "m_DOP_V",
                               "m_PRIZ6001",  "m_DateOP",   "m_DATE_S", "m_CodeVal",  "m_MetalCode", "m_SumRub",
                               "m_SumVal",    "m_Ground",   "m_DESCR",  "m_B_PAYER",  "m_B_RECIP",   "PRIZ_SD",
                               "m_PART",      "m_TERROR",   "m_DATE_P", "m_NUMB_P",   "DATE_PAY_D",  "NUM_PAY_D",
                               "ConversOper", "CURREN_CON", "SUM_CON"};
    // Once round the focus chain from the first field, keeping the fields of the page.
    QStringList chain;
    QWidget* first = Find<QWidget>(window, "m_OKATO");
    QWidget* at = first;
    // The focus chain in Qt is a ring, so the walk stops when it comes back to m_OKATO. Widgets
    // outside the list, such as buttons and labels, are skipped, and the names kept must come in
    // exactly this order.
    do {
        if (expected.contains(at->objectName()))
            chain.append(at->objectName());
        at = at->nextInFocusChain();
    } while (at != first);
    EXPECT_EQ(chain, expected);
}

} // namespace
