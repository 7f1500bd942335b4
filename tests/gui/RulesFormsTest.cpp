/*
 * Drives the rule list and rule editor dialogs through Qt Test and GoogleTest against an in-memory
 * keyed store, checking the notices they raise, the description text they build and the fields
 * they write. The fixture gives each test a fresh store and a temporary working directory. AddRule
 * seeds rule rows, and Stored reads a field back by bookmark, so a test can compare what a form
 * saved with what it was given. Helpers find named children, click description anchors with the
 * mouse, and answer modal windows from a timer, since a modal exec blocks the test until it
 * closes. ScriptedDialogs is told the message and input boxes to expect with their answers, and
 * Boxes records what each shown box carried.
 */
#include "dayselect/RuleList.h"
#include "dayselect/RuleTable.h"
#include "dayselect/TAccEditForm.h"
#include "dayselect/TDescrRulesForm.h"
#include "dayselect/TKeyWordsForm.h"
#include "dayselect/TRulesForm.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Looks a descendant up by object name. A missing one is reported as a non-fatal failure that
// names it, and null is still returned.
template <typename T> T* Child(const QWidget& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

// Runs `act` on the modal window of type T once it shows; a window left open after that is closed, so that a
// failing test does not hang.
template <typename T> void OnModal(std::function<void(T&)> act)
{
    // The timer has no parent and deletes itself after its one run of act. Polling every 10 ms, it
    // gives up after 300 ticks, about three seconds.
    auto* timer = new QTimer;
    // A plain captured int could not be changed inside this non-mutable lambda, so the count lives
    // behind a shared pointer.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        // qobject_cast yields null both when no modal window is open and when the open one is of
        // another type, so both cases keep waiting.
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window && ++*tries < 300)
            return;
        // Stopped before act runs, so the timer cannot fire again while act processes events.
        timer->stop();
        timer->deleteLater();
        if (!window) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        act(*window);
        // act is expected to close the window. If it did not, rejecting it ends the modal exec the
        // test is blocked in.
        if (window->isVisible()) {
            ADD_FAILURE() << "the modal window is still open";
            window->reject();
        }
    });
    timer->start(10);
}

// Each test gets its own temporary directory and its own in-memory store, so rules added in one
// test are not seen by another.
class RulesFormsTest : public ::testing::Test
{
protected:
    TempWorkDir workDir;
    std::unique_ptr<KeyedStore> store = KeyedStore::OpenInMemory();

    // Appends one rule row with Days set to 5 and returns its bookmark, which the forms take as
    // the rule id. Position n-1 of EnRules stands for the box named Condition n: "000000000000011"
    // opens with Condition14 and Condition15 checked.
    qint64 AddRule(const QString& name, int enable, const QString& enRules = QStringLiteral("100000000000000"))
    {
        TableCursor rules(*store, QString::fromLatin1(kRulesTable));
        rules.Append();
        rules.Field(QStringLiteral("Name")).SetAsString(name);
        rules.Field(QStringLiteral("Enable")).SetAsInteger(enable);
        rules.Field(QStringLiteral("EnRules")).SetAsString(enRules);
        rules.Field(QStringLiteral("Days")).SetAsInteger(5);
        rules.Post();
        return rules.Bookmark();
    }

    // A fresh cursor on each call reads what the store holds now, not what a form has in its
    // widgets. A failed GotoBookmark is reported, but the field is still read.
    QVariant Stored(qint64 id, const char* field)
    {
        TableCursor rules(*store, QString::fromLatin1(kRulesTable), true);
        EXPECT_TRUE(rules.GotoBookmark(id));
        return rules.Field(QString::fromLatin1(field)).AsVariant();
    }
};

QCheckBox* Condition(const QWidget& form, int n)
{
    return Child<QCheckBox>(form, QStringLiteral("Condition%1").arg(n));
}

QCheckBox* Action(const QWidget& form, int n)
{
    return Child<QCheckBox>(form, QStringLiteral("Action%1").arg(n));
}

QString Description(const QWidget& form)
{
    // Non-breaking spaces in the rendered text become plain spaces, so expected strings can be
    // written with ordinary blanks.
    return Child<QTextBrowser>(form, QStringLiteral("Description"))->toPlainText().replace(QChar::Nbsp, u' ');
}

// The in-place editor open now; those closed before are gone first.
template <typename T> T* ParamEditor(const QWidget& form)
{
    // Flushing DeferredDelete events is what makes closed editors gone. A null result therefore
    // means no editor is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.findChild<T*>(QStringLiteral("ParamEditor"));
}

// Clicks the value of a parameter in the description with the mouse.
void ClickValue(const QWidget& form, const QString& param)
{
    auto* browser = Child<QTextBrowser>(form, QStringLiteral("Description"));
    QTextDocument* document = browser->document();
    // Walks every fragment of every block for the one whose anchor href equals the parameter name.
    // The first match is clicked and the search ends.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() != param)
                continue;
            // The middle of the value's first character.
            QTextCursor cursor(document);
            cursor.setPosition(it.fragment().position());
            // The point lies halfway between the cursor rectangles before and after the first
            // character, so it falls inside the glyph rather than on its edge. For example, cursor
            // lefts of 40 and 48 give x 44.
            const QRect before = browser->cursorRect(cursor);
            cursor.setPosition(it.fragment().position() + 1);
            const QPoint at((before.left() + browser->cursorRect(cursor).left()) / 2, before.center().y());
            // Checks that the point hits the anchor before clicking, so a miss shows as a wrong
            // href rather than a silent click on plain text.
            EXPECT_EQ(browser->anchorAt(at), param);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return;
        }
    }
    ADD_FAILURE() << "no value " << param.toStdString();
}

// A new rule's editor: the checkbox texts, the notices raised when certain boxes are checked, and
// the description built from the checked boxes.
TEST_F(RulesFormsTest, EditorBoxesAndNotices)
{
    TDescrRulesForm form(*store, 0, QStringLiteral("Правило для отбора № 1"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Правила отбора"));
    EXPECT_EQ(Child<QLineEdit>(form, QStringLiteral("m_Name"))->text(), QStringLiteral("Правило для отбора № 1"));
    EXPECT_EQ(Condition(form, 15)->text(),
              QStringLiteral("Если плательщик, получатель или назначение платежа содержит слово из списка "
                             "террористов/экстремистов"));
    EXPECT_EQ(Action(form, 4)->text(), QStringLiteral("Вывести в Excel в виде строки"));
    EXPECT_EQ(Description(form), QString());

    ScriptedDialogs dialogs;
    // Actions before conditions: the first checked one goes again.
    dialogs.ExpectMessage(QStringLiteral("Сначала необходимо указать условия отбора, а затем действия"));
    // No condition is checked yet, so the action click raises a notice and the box ends unchecked.
    Action(form, 3)->click();
    EXPECT_FALSE(Action(form, 3)->isChecked());
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Укажите условия"));

    // Checking Condition14 shows a notice but keeps the box checked.
    dialogs.ExpectMessage(QStringLiteral("в полях BIK_R0 и BIK_R3 проставить \"1\", если это первая операция"));
    Condition(form, 14)->click();
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Требуются единички"));
    EXPECT_TRUE(Condition(form, 14)->isChecked());

    // No list file is configured yet, so Condition15 asks for a path but still stays checked.
    dialogs.ExpectMessage(QStringLiteral("(закладка \"Отбор\") указать путь к файлу со списком террористов"));
    Condition(form, 15)->click();
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Требуется путь к файлу"));
    EXPECT_TRUE(Condition(form, 15)->isChecked());

    // With a list file that exists nothing is said; unchecking says nothing either.
    workDir.Write(QStringLiteral("terror.dbf"), QStringLiteral("x"));
    // Only after this ini names an existing file do the two clicks below pass without a scripted
    // message.
    workDir.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Otbor]\nTerrorFile=terror.dbf\n"));
    Condition(form, 15)->click();
    // The two clicks uncheck and recheck the box, leaving it checked.
    Condition(form, 15)->click();
    EXPECT_TRUE(Condition(form, 15)->isChecked());

    Action(form, 4)->click();
    EXPECT_TRUE(Action(form, 4)->isChecked());
    // Checked conditions come under the heading in box order (14, then 15), and checked actions
    // follow after the "то:" line.
    EXPECT_EQ(Description(form), QStringLiteral("Отобрать документы со следующими условиями:\n"
                                                "  если это первая операция по счету плательщика или получателя\n"
                                                "  если в операции содержаться данные из списка террористов\n"
                                                "то:\n"
                                                "  вывести в Excel в виде строки"));
    SaveShot(&form, QStringLiteral("TDescrRulesForm_new"));
    EXPECT_TRUE(dialogs.Done());

    // A rule opened with those boxes checked raises no notice.
    const qint64 id = AddRule(QStringLiteral("старое"), 1, QStringLiteral("000000000000011"));
    // Not shown and not clicked: the boxes are set from the stored row, and no notice is expected
    // while they are.
    TDescrRulesForm opened(*store, id, QString());
    EXPECT_TRUE(Condition(opened, 14)->isChecked());
    EXPECT_TRUE(Condition(opened, 15)->isChecked());
    EXPECT_EQ(Child<QLineEdit>(opened, QStringLiteral("m_Name"))->text(), QStringLiteral("старое"));
}

// Every kind of value: in place (spin, list, edit), the input boxes with the amount asked again, the account and
// keyword dialogs and the colour; OK stores what was set.
TEST_F(RulesFormsTest, ValuesEditedByClickAndSaved)
{
    TDescrRulesForm form(*store, 0, QStringLiteral("Правило"));
    // The colour chooser is replaced so that no real colour dialog opens. It checks that kClWindow
    // is passed as the current colour and returns 0x00ff80, which the description shows as #00ff80
    // and OK stores as that integer.
    form.SetColorChooser([](QWidget*, int current) -> std::optional<int> {
        EXPECT_EQ(current, kClWindow);
        return 0x00ff80;
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Each clicked box number becomes a 1 at that position of the stored strings read back at the
    // end.
    for (int n : {1, 2, 4, 6, 9, 11})
        Condition(form, n)->click();
    for (int n : {1, 2, 3, 5})
        Action(form, n)->click();
    SaveShot(&form, QStringLiteral("TDescrRulesForm_defaults"));

    // Spin in place, with the mouse on the value.
    ClickValue(form, QStringLiteral("days"));
    // Lets the click's queued handling run so the editor exists before it is looked up.
    QApplication::processEvents();
    auto* spin = ParamEditor<QSpinBox>(form);
    ASSERT_NE(spin, nullptr);
    // A new rule shows 1 day.
    EXPECT_EQ(spin->value(), 1);
    SaveShot(&form, QStringLiteral("TDescrRulesForm_spin"));
    // Selecting first makes the typed digits replace the 1 already shown.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("30"));
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_TRUE(Description(form).contains(QStringLiteral("за 30 дней")));

    // Escape leaves the value as it was.
    form.OnParamClick(QStringLiteral("actionvo"));
    spin = ParamEditor<QSpinBox>(form);
    ASSERT_NE(spin, nullptr);
    // A new rule shows 9999 here.
    EXPECT_EQ(spin->value(), 9999);
    spin->setValue(1001);
    QTest::keyClick(spin, Qt::Key_Escape);
    // Lets the editor's closing after Escape take effect before the description is read.
    QApplication::processEvents();
    EXPECT_TRUE(Description(form).contains(QStringLiteral("равный 9999")));
    // Reopened and confirmed with Return, so 6001 is what OK stores as ActionVO.
    form.OnParamClick(QStringLiteral("actionvo"));
    spin = ParamEditor<QSpinBox>(form);
    ASSERT_NE(spin, nullptr);
    spin->setValue(6001);
    QTest::keyClick(spin, Qt::Key_Return);

    form.OnParamClick(QStringLiteral("typepayer"));
    auto* list = ParamEditor<QComboBox>(form);
    ASSERT_NE(list, nullptr);
    // The list's index is stored as it stands: index 4 is saved as TypePayer 4.
    EXPECT_EQ(list->count(), 7);
    SaveShot(&form, QStringLiteral("TDescrRulesForm_list"));
    list->setCurrentIndex(4);
    // setCurrentIndex emits no activated signal, so the signal is emitted by hand to commit the
    // choice.
    emit list->activated(4);
    EXPECT_TRUE(Description(form).contains(QStringLiteral("если плательщик физ.лицо и ИП")));

    form.OnParamClick(QStringLiteral("actionpriz6001"));
    auto* line = ParamEditor<QLineEdit>(form);
    ASSERT_NE(line, nullptr);
    // The blanks around the typed code are trimmed: both the description and the stored
    // ActionPRIZ6001 show 1101.
    QTest::keyClicks(line, QStringLiteral(" 1101 "));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(Description(form).contains(QStringLiteral("указать код необычных операций равный 1101")));

    ScriptedDialogs dialogs;
    // The separator shown in amounts follows the locale, so the expected texts are built with it.
    const QString sep = DecimalSeparator();
    // A wrong amount is asked again; the signs typed for the separator are taken.
    dialogs.ExpectInput(QStringLiteral("сто"))
        .ExpectMessage(QStringLiteral("Неверно указана сумма!"))
        .ExpectInput(QStringLiteral("600000-5"));
    // The first answer is no number, so an error box follows and the input box is asked again. The
    // second answer, 600000-5, is read with the minus as the separator, giving 600000.5 in Sum1.
    ClickValue(form, QStringLiteral("sum1"));
    // Entry 0 is the first input box and entry 1 the error box shown after it.
    ASSERT_GE(dialogs.Boxes().size(), 2u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Укажите сумму"));
    EXPECT_EQ(dialogs.Boxes()[0].text, QStringLiteral("Укажите минимальную сумму (включительно)"));
    EXPECT_EQ(dialogs.Boxes()[1].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(Description(form).contains(QStringLiteral("на сумму от 600000") + sep + QStringLiteral("5 руб.")));
    // Cancelling keeps the value shown.
    dialogs.ExpectInput(std::nullopt);
    // A nullopt answer cancels the input box, so Sum2 keeps 0 and is stored as 0.
    form.OnParamClick(QStringLiteral("sum2"));
    EXPECT_EQ(dialogs.Boxes().back().text, QStringLiteral("Укажите максимальную сумму (включительно)"));
    EXPECT_TRUE(Description(form).contains(QStringLiteral("руб. до 0") + sep + QStringLiteral("00 руб.")));

    // The blanks around the text are trimmed before it is shown and stored as ActionDESCR_1.
    dialogs.ExpectInput(QStringLiteral("  проверить документы  "));
    form.OnParamClick(QStringLiteral("actiondescr"));
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Укажите текст"));
    EXPECT_TRUE(Description(form).contains(QStringLiteral("указать проверить документы")));

    // Armed before the click, because the account dialog runs modally and the click does not
    // return until it closes.
    OnModal<TAccEditForm>([](TAccEditForm& accounts) {
        EXPECT_EQ(accounts.Accounts(), QString());
        // The blank after the comma is dropped: the description and Debet both read 408,^40817.
        accounts.SetAccounts(QStringLiteral("408, ^40817"));
        QTest::mouseClick(Child<QPushButton>(accounts, QStringLiteral("OKBtn")), Qt::LeftButton);
    });
    ClickValue(form, QStringLiteral("debet"));
    EXPECT_TRUE(Description(form).contains(QStringLiteral("содержащие по дебету 408,^40817")));

    OnModal<TKeyWordsForm>([](TKeyWordsForm& keywords) {
        keywords.SetExpression(QStringLiteral("счет&оплат"));
        QTest::mouseClick(Child<QPushButton>(keywords, QStringLiteral("OKBtn")), Qt::LeftButton);
    });
    // The keyword dialog's expression is stored as Ground. The colour click that follows uses the
    // chooser set above.
    form.OnParamClick(QStringLiteral("ground"));
    form.OnParamClick(QStringLiteral("actioncolor"));
    EXPECT_TRUE(Description(form).contains(QStringLiteral("выделить цветом #00ff80")));
    SaveShot(&form, QStringLiteral("TDescrRulesForm_values"));

    // OK saves a new row, so RuleId becomes positive, and a new rule is stored with Enable 1.
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const qint64 id = form.RuleId();
    ASSERT_GT(id, 0);
    // Conditions 1, 2, 4, 6, 9 and 11 give 1 1 0 1 0 1 0 0 1 0 1 0 0 0 0; actions 1, 2, 3 and 5
    // give 11101.
    EXPECT_EQ(Stored(id, "EnRules").toString(), QStringLiteral("110101001010000"));
    EXPECT_EQ(Stored(id, "Actions").toString(), QStringLiteral("11101"));
    EXPECT_EQ(Stored(id, "Days").toInt(), 30);
    EXPECT_EQ(Stored(id, "Debet").toString(), QStringLiteral("408,^40817"));
    EXPECT_EQ(Stored(id, "Ground").toString(), QStringLiteral("счет&оплат"));
    EXPECT_DOUBLE_EQ(Stored(id, "Sum1").toDouble(), 600000.5);
    EXPECT_DOUBLE_EQ(Stored(id, "Sum2").toDouble(), 0);
    EXPECT_EQ(Stored(id, "OurPayer").toInt(), -1); // never set, whatever "наш" the description shows
    EXPECT_EQ(Stored(id, "TypePayer").toInt(), 4);
    EXPECT_EQ(Stored(id, "ActionVO").toString(), QStringLiteral("6001"));
    EXPECT_EQ(Stored(id, "ActionPRIZ6001").toString(), QStringLiteral("1101"));
    EXPECT_EQ(Stored(id, "ActionDESCR_1").toString(), QStringLiteral("проверить документы"));
    EXPECT_EQ(Stored(id, "ActionColor").toInt(), 0x00ff80);
    EXPECT_EQ(Stored(id, "Enable").toInt(), 1);
}

// Enter in a value's editor takes that value and leaves the rule open: nothing is saved until OK.
TEST_F(RulesFormsTest, EnterEndsTheValueEditOnly)
{
    // The stored row has conditions 1 and 12 set, so the action click below is allowed.
    const qint64 id = AddRule(QStringLiteral("старое"), 1, QStringLiteral("100000000001000"));
    TDescrRulesForm form(*store, id, QString());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Focus goes only to widgets in the active window; without this, the hasFocus check below
    // would fail.
    QApplication::setActiveWindow(&form);
    Action(form, 3)->click();
    // The name change is not written until OK; each case checks that the store still holds the old
    // name.
    Child<QLineEdit>(form, QStringLiteral("m_Name"))->setText(QStringLiteral("новое"));

    // Each case names the parameter anchor, how to put a value into its editor, and the text the
    // description must then contain.
    struct Case
    {
        const char* param;
        std::function<void(QWidget*)> type;
        const char* shown;
    };
    const Case cases[] = {
        {"days",
         [](QWidget* editor) {
             static_cast<QSpinBox*>(editor)->selectAll();
             QTest::keyClicks(editor, QStringLiteral("30"));
         },
         "за 30 дней"},
        {"actionpriz6001", [](QWidget* editor) { QTest::keyClicks(editor, QStringLiteral("1101")); }, "равный 1101"},
        {"typereceiver",
         [](QWidget* editor) {
             auto* list = static_cast<QComboBox*>(editor);
             // Chosen by text rather than index. TypeReceiver is then stored as index 2.
             list->setCurrentIndex(list->findText(QStringLiteral("ИП")));
         },
         "если получатель ИП"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        ClickValue(form, QString::fromLatin1(c.param));
        auto* editor = ParamEditor<QWidget>(form);
        ASSERT_NE(editor, nullptr);
        // The editor must take focus when it opens, so the user's typing reaches it.
        ASSERT_TRUE(editor->hasFocus());
        c.type(editor);
        // Return must be consumed by the editor and not reach the dialog as an accept: the form
        // stays visible and its result stays Rejected.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(ParamEditor<QWidget>(form), nullptr);
        EXPECT_TRUE(Description(form).contains(QString::fromUtf8(c.shown))) << Description(form).toStdString();
        EXPECT_EQ(Stored(id, "Name").toString(), QStringLiteral("старое"));
    }
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(id, "Days").toInt(), 30);
    EXPECT_EQ(Stored(id, "ActionPRIZ6001").toString(), QStringLiteral("1101"));
    EXPECT_EQ(Stored(id, "TypeReceiver").toInt(), 2);
}

// Amounts are read as the message editor reads them: blanks and apostrophes between the thousands are no fault.
TEST_F(RulesFormsTest, AmountsTypedWithBlanks)
{
    // Outer blanks are trimmed and inner blanks, non-breaking spaces and apostrophes are dropped.
    // A minus or comma is taken as the separator, so " 2 500 000-50 " becomes 2500000.5.
    const struct
    {
        QString typed;
        double stored;
    } cases[] = {
        {QStringLiteral("1 000 000"), 1000000},
        {QStringLiteral(" 2 500 000-50 "), 2500000.5},
        {QStringLiteral("1'000'000,25"), 1000000.25},
        {QStringLiteral("15") + QChar::Nbsp + QStringLiteral("000"), 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh form per case saves its own new rule, so RuleId points at that case's row.
        TDescrRulesForm form(*store, 0, QStringLiteral("Сумма"));
        form.show();
        // Condition 6 is checked first, since the amount parameter is clicked next.
        Condition(form, 6)->click();
        ScriptedDialogs dialogs;
        dialogs.ExpectInput(c.typed);
        form.OnParamClick(QStringLiteral("sum1"));
        EXPECT_TRUE(dialogs.Done());
        QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("OKBtn")), Qt::LeftButton);
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(Stored(form.RuleId(), "Sum1").toDouble(), c.stored);
    }
    // What is no number is still asked again.
    TDescrRulesForm form(*store, 0, QStringLiteral("Сумма"));
    Condition(form, 6)->click();
    ScriptedDialogs dialogs;
    dialogs.ExpectInput(QStringLiteral("1 000 руб"))
        .ExpectMessage(QStringLiteral("Неверно указана сумма!"))
        .ExpectInput(QStringLiteral("1 000"));
    // The trailing word makes the first answer no number. The accepted 1 000 keeps its blank in
    // the description, while the stored value drops it.
    form.OnParamClick(QStringLiteral("sum1"));
    EXPECT_TRUE(dialogs.Done());
    EXPECT_TRUE(Description(form).contains(QStringLiteral("на сумму от 1 000 руб.")));
}

TEST_F(RulesFormsTest, EditorOkRefusesWithoutNameOrConditions)
{
    // Only five positions are stored; Condition5 opens checked from them, and OK writes back all
    // fifteen.
    const qint64 id = AddRule(QStringLiteral("старое"), 0, QStringLiteral("00001"));
    TDescrRulesForm form(*store, id, QString());
    form.show();
    ScriptedDialogs dialogs;
    auto* name = Child<QLineEdit>(form, QStringLiteral("m_Name"));
    // A name of blanks only counts as no name.
    name->setText(QStringLiteral("  "));
    dialogs.ExpectMessage(QStringLiteral("Необходимо как-то назвать правило"));
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("OKBtn")), Qt::LeftButton);
    // A refused OK leaves the form open and writes nothing.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Укажите название"));

    // The only condition unchecked while an action stays: refused too.
    name->setText(QStringLiteral("новое"));
    EXPECT_TRUE(Condition(form, 5)->isChecked());
    // Allowed, because Condition5 is still checked. Unchecking it next leaves the action with no
    // condition.
    Action(form, 4)->click();
    Condition(form, 5)->click();
    dialogs.ExpectMessage(QStringLiteral("Необходимо указать условия отбора"));
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Stored(id, "Name").toString(), QStringLiteral("старое"));

    // Any change to the actions without a condition is told off.
    dialogs.ExpectMessage(QStringLiteral("Сначала необходимо указать условия отбора"));
    // After the notice the action ends unchecked, so nothing at all is checked when OK is pressed.
    Action(form, 4)->click();
    EXPECT_FALSE(Action(form, 4)->isChecked());
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("OKBtn")), Qt::LeftButton);
    // With neither conditions nor actions, OK is accepted. The row keeps its id, Enable 0 and Days
    // 5, and EnRules becomes fifteen zeros.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.RuleId(), id);
    EXPECT_EQ(Stored(id, "Name").toString(), QStringLiteral("новое"));
    EXPECT_EQ(Stored(id, "EnRules").toString(), QStringLiteral("000000000000000"));
    EXPECT_EQ(Stored(id, "Enable").toInt(), 0);
    EXPECT_EQ(Stored(id, "Days").toInt(), 5);
    EXPECT_TRUE(dialogs.Done());
}

QListWidget* RulesList(const QWidget& form)
{
    return Child<QListWidget>(form, QStringLiteral("RulesList"));
}

QStringList Names(const QWidget& form)
{
    QStringList names;
    for (int i = 0; i < RulesList(form)->count(); ++i)
        names << RulesList(form)->item(i)->text();
    return names;
}

void Press(const QWidget& form, const char* button)
{
    QTest::mouseClick(Child<QPushButton>(form, QString::fromLatin1(button)), Qt::LeftButton);
}

TEST_F(RulesFormsTest, RuleListCommands)
{
    // One rule switched on and one switched off; the list shows them in the order they were added.
    const qint64 first = AddRule(QStringLiteral("Крупные суммы"), 1);
    const qint64 second = AddRule(QStringLiteral("Выключенное"), 0);
    TRulesForm form(*store);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Правила отбора"));
    EXPECT_EQ(Names(form), (QStringList{"Крупные суммы", "Выключенное"}));
    QListWidget* list = RulesList(form);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    // The first row is selected when the form opens.
    EXPECT_TRUE(list->item(0)->isSelected());
    SaveShot(&form, QStringLiteral("TRulesForm"));

    // New: the editor comes with the next number in the name.
    OnModal<TDescrRulesForm>([](TDescrRulesForm& editor) {
        // With two rules stored, the proposed name ends in № 3.
        EXPECT_EQ(Child<QLineEdit>(editor, QStringLiteral("m_Name"))->text(), QStringLiteral("Правило для отбора № 3"));
        SaveShot(&editor, QStringLiteral("TDescrRulesForm_fromList"));
        Press(editor, "OKBtn");
    });
    // NewBtn opens the editor modally, so the OnModal above was armed before the press.
    Press(form, "NewBtn");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Правило для отбора № 3"));
    // The new rule is appended at the end, switched on, and selected.
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_TRUE(list->item(2)->isSelected());

    // Change the first: its name is read back, the selection stays.
    list->setCurrentRow(0);
    OnModal<TDescrRulesForm>([](TDescrRulesForm& editor) {
        EXPECT_TRUE(Condition(editor, 1)->isChecked());
        Child<QLineEdit>(editor, QStringLiteral("m_Name"))->setText(QStringLiteral("Очень крупные суммы"));
        Press(editor, "OKBtn");
    });
    Press(form, "ChangeBtn");
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Очень крупные суммы"));
    EXPECT_TRUE(list->item(0)->isSelected());

    // A switched-off rule copies switched off; the copy is selected.
    list->setCurrentRow(1);
    // The copy is appended at the end, with the prefix shown here before the source's name.
    Press(form, "CopyBtn");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Копия Выключенное"));
    EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(list->item(3)->isSelected());

    ScriptedDialogs dialogs;
    list->setCurrentRow(1);
    // The question names the rule. Answering No leaves all four rows.
    dialogs.ExpectMessage(QStringLiteral("Удалить правило Выключенное ?"), Answer::No);
    Press(form, "DelBtn");
    EXPECT_EQ(list->count(), 4);
    dialogs.ExpectMessage(QStringLiteral("Удалить правило Выключенное ?"), Answer::Yes);
    Press(form, "DelBtn");
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Удаление"));
    // The delete question is asked with No as its default button.
    EXPECT_TRUE(dialogs.Boxes().back().buttons & BtnDefaultNo);
    EXPECT_EQ(Names(form), (QStringList{"Очень крупные суммы", "Правило для отбора № 3", "Копия Выключенное"}));
    // After row 1 goes, the selection moves to the row now at index 1.
    EXPECT_TRUE(list->item(1)->isSelected());
    // As with the notices above, the expected message is given by a part of its text, here the
    // copy's name.
    dialogs.ExpectMessage(QStringLiteral("Копия Выключенное"), Answer::Yes);
    list->setCurrentRow(2);
    Press(form, "DelBtn");
    EXPECT_TRUE(list->item(1)->isSelected()); // the last one, when the last went
    // The deleted rule is gone from the store, not only from the list.
    for (const RuleEntry& entry : ListRules(*store))
        EXPECT_NE(entry.id, second);

    // Switches are written by OK only.
    list->item(0)->setCheckState(Qt::Unchecked);
    // Cancel discards the unchecked switch, so the store still has Enable 1.
    Press(form, "CancelBtn");
    EXPECT_EQ(Stored(first, "Enable").toInt(), 1);
    // A fresh form rereads the store, so its first row is the first rule again.
    TRulesForm again(*store);
    RulesList(again)->item(0)->setCheckState(Qt::Unchecked);
    Press(again, "OKBtn");
    EXPECT_EQ(Stored(first, "Enable").toInt(), 0);
    // Two rules remain and only one of them is still switched on; LoadRules is expected to return
    // that one.
    EXPECT_EQ(LoadRules(*store).size(), 1u);
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(RulesFormsTest, ButtonsNeedASelection)
{
    // With an empty store nothing can be selected, so only NewBtn is enabled.
    TRulesForm empty(*store);
    EXPECT_FALSE(Child<QPushButton>(empty, QStringLiteral("ChangeBtn"))->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(empty, QStringLiteral("CopyBtn"))->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(empty, QStringLiteral("DelBtn"))->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(empty, QStringLiteral("NewBtn"))->isEnabled());
}
} // namespace
