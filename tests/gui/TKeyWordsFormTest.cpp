/*
 * Drives the keyword-expression dialog through its named child widgets, as a user would: words
 * typed key by key and added with a condition, operator buttons writing at the caret, the syntax
 * check on OK with its message boxes, and the length cap. Child finds widgets by object name and
 * records a failure when one is missing. Type sends one press and one release per character, so
 * non-Latin text reaches the field. Click presses a button found by name. Each test builds its own
 * form, so no state passes between tests.
 */
#include "dayselect/TKeyWordsForm.h"

#include "ScriptedDialogs.h"
#include "Shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// findChild searches all descendants, not only direct children. A missing widget is reported by
// its name through a non-fatal expectation, and null is returned to the caller.
template <typename T> T* Child(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Types any text, Cyrillic included, as keys pressed in the widget.
void Type(QWidget* widget, const char* text)
{
    for (const QChar c : QString::fromUtf8(text)) {
        // Key code 0 with the character as the event text: the receiving widget inserts the text
        // itself, which works for any character that has no key code of its own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void Click(const QWidget& form, const char* name)
{
    // Resolving to QAbstractButton lets one helper click push buttons, check boxes and radio
    // buttons alike.
    QTest::mouseClick(Child<QAbstractButton>(form, name), Qt::LeftButton);
}

// Words added one by one with their conditions make the expression; Enter in the word field adds too.
TEST(TKeyWordsFormTest, AddBuildsTheExpressionWordByWord)
{
    TKeyWordsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* word = Child<QLineEdit>(form, "m_Word");
    auto* condition = Child<QGroupBox>(form, "m_Condition");
    // A fresh form with no expression keeps the condition group disabled, since there is no
    // earlier word to join the next one to.
    EXPECT_FALSE(condition->isEnabled());

    Type(word, "   ");
    Click(form, "AddBtn"); // an empty word does nothing
    // The expression is still empty, not a run of blanks.
    EXPECT_EQ(form.Expression(), QString());

    // The surrounding spaces are trimmed before the word is stored. After the add, the field is
    // emptied and refocused for the next word, and the condition group becomes usable.
    Type(word, " счет ");
    Click(form, "AddBtn");
    EXPECT_EQ(form.Expression(), QStringLiteral("счет"));
    EXPECT_TRUE(word->text().isEmpty());
    EXPECT_TRUE(word->hasFocus());
    EXPECT_TRUE(condition->isEnabled());

    Type(word, "договор");
    // Return in the word field adds the word with the default condition, which joins it to the
    // expression with "|".
    QTest::keyClick(word, Qt::Key_Return);
    // The AND radio and the exclude box apply to the next word added: it is joined by "&" and
    // prefixed by "^", which gives "&^бюджет".
    Child<QRadioButton>(form, "m_And")->setChecked(true);
    Child<QCheckBox>(form, "m_Exclude")->setChecked(true);
    Type(word, "бюджет");
    Click(form, "AddBtn");
    EXPECT_EQ(form.Expression(), QStringLiteral("счет|договор&^бюджет"));
    // The counter shows caret position over total length. Here 4 + 1 + 7 + 1 + 1 + 6 = 20
    // characters, with the caret at the end, so it reads 20/20.
    EXPECT_EQ(Child<QLabel>(form, "m_Counter")->text(), QStringLiteral("20/20"));
    SaveShot(&form, QStringLiteral("TKeyWordsForm"));

    // A first word that is excluded gets "^" alone.
    TKeyWordsForm other;
    // The form is never shown, yet the key events and the click still reach its widgets, so no
    // wait for the window is needed.
    Child<QCheckBox>(other, "m_Exclude")->setChecked(true);
    Type(Child<QLineEdit>(other, "m_Word"), "зарплат");
    Click(other, "AddBtn");
    // With no earlier word there is no operator to write, so the exclusion mark stands at the
    // start.
    EXPECT_EQ(other.Expression(), QStringLiteral("^зарплат"));
}

TEST(TKeyWordsFormTest, OperatorButtonsWriteAtTheCaretOfTheLastField)
{
    TKeyWordsForm form;
    // Setting an expression before showing the form enables the condition group, unlike the empty
    // form in the first test.
    form.SetExpression(QStringLiteral("ав"));
    form.show();
    // The test waits for an active window, not just an exposed one, so that setFocus below really
    // moves focus into the text edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(Child<QGroupBox>(form, "m_Condition")->isEnabled()); // opened on an expression
    auto* expression = Child<QPlainTextEdit>(form, "m_Expression");
    expression->setFocus();
    QTextCursor cursor = expression->textCursor();
    // The caret sits between the two letters, so AND inserts "&" at position 1 and the caret moves
    // past it to 2.
    cursor.setPosition(1);
    expression->setTextCursor(cursor);
    Click(form, "AndBtn");
    EXPECT_EQ(form.Expression(), QStringLiteral("а&в"));
    EXPECT_EQ(expression->textCursor().position(), 2);
    // The counter reads caret over length: 2 of 3.
    EXPECT_EQ(Child<QLabel>(form, "m_Counter")->text(), QStringLiteral("2/3"));
    // Enter is not taken into the expression.
    QTest::keyClick(expression, Qt::Key_Return);
    EXPECT_EQ(expression->toPlainText(), QStringLiteral("а&в"));
    // Return also does not fire the dialog's default button, so the form stays open.
    EXPECT_TRUE(form.isVisible());

    auto* word = Child<QLineEdit>(form, "m_Word");
    // Once focus moves to the word field, that field is the last one focused, so NOT writes "^"
    // after the typed letter there instead of into the expression.
    word->setFocus();
    Type(word, "б");
    Click(form, "NotBtn");
    EXPECT_EQ(word->text(), QStringLiteral("б^"));
    // In Qt button text, "&&" stands for a literal ampersand, because a single "&" marks a
    // mnemonic.
    EXPECT_EQ(Child<QPushButton>(form, "AndBtn")->text(), QStringLiteral("&&")); // shown as one ampersand
}

// OK checks the syntax: every message in an error box with an empty caption, and the dialog stays open.
TEST(TKeyWordsFormTest, OkChecksTheSyntax)
{
    // Each case pairs an expression with the messages it should raise, in order. Positions count
    // from 1: in "а)б" the stray ")" is character 2, in "а||б" the second "|" is 3, and for "(а"
    // the missing ")" is expected just past the end, at 3.
    const struct
    {
        const char* expression;
        QStringList messages;
    } cases[] = {
        {"(а", {QStringLiteral("Ожидается \")\" в позиции 3")}},
        {"а)б", {QStringLiteral("Некорректный символ в позиции 2")}},
        {"а||б", {QStringLiteral("Не допускается указывать два оператора подряд! Позиция: 3")}},
        {"(", {QStringLiteral("Неожиданный конец строки"), QStringLiteral("Ожидается \")\" в позиции 2")}},
    };
    for (const auto& c : cases) {
        TKeyWordsForm form;
        form.SetExpression(QString::fromUtf8(c.expression));
        form.show();
        // A new ScriptedDialogs is made for each case, so each check starts with no scripted
        // answers and no recorded boxes.
        ScriptedDialogs dialogs;
        for (const QString& message : c.messages)
            dialogs.ExpectMessage(message);
        Click(form, "OKBtn");
        ASSERT_EQ(dialogs.Boxes().size(), static_cast<size_t>(c.messages.size())) << c.expression;
        // Only the first box's caption and icon are checked; in the two-message case the second
        // box is counted but not inspected.
        EXPECT_EQ(dialogs.Boxes()[0].caption, QString());
        EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
        EXPECT_TRUE(form.isVisible()) << c.expression;
        // The dialog was not accepted, so a caller reading result() gets no expression.
        EXPECT_NE(form.result(), QDialog::Accepted);
    }

    // Lines are trimmed and joined; a sound expression closes the dialog.
    TKeyWordsForm form;
    // Each line is trimmed and the lines are joined with no separator. The leading blanks, the
    // newline and the trailing blanks all vanish, leaving "(счет|договор)&оплат".
    form.SetExpression(QStringLiteral("  (счет|договор)\n  &оплат  "));
    form.show();
    ScriptedDialogs dialogs;
    Click(form, "OKBtn");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Expression(), QStringLiteral("(счет|договор)&оплат"));

    // An empty expression takes the word typed but not added.
    TKeyWordsForm typed;
    typed.show();
    // The word is typed but Add is never pressed. OK with an empty expression then takes the word
    // as the whole expression.
    Type(Child<QLineEdit>(typed, "m_Word"), "аренда");
    Click(typed, "OKBtn");
    EXPECT_EQ(typed.result(), QDialog::Accepted);
    EXPECT_EQ(typed.Expression(), QStringLiteral("аренда"));
}

TEST(TKeyWordsFormTest, ExpressionIsLimited)
{
    TKeyWordsForm form;
    // 300 characters exceed the limit, so only kMaxLength of them are kept.
    form.SetExpression(QString(300, u'а'));
    EXPECT_EQ(form.Expression().size(), TKeyWordsForm::kMaxLength);
    auto* expression = Child<QPlainTextEdit>(form, "m_Expression");
    expression->moveCursor(QTextCursor::End);
    // Typed at the end of a full field, the two extra letters are refused and the length stays at
    // the cap.
    Type(expression, "бб");
    EXPECT_EQ(form.Expression().size(), TKeyWordsForm::kMaxLength);
}
} // namespace
