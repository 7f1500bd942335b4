/*
 * Drives the account-list dialog through its named child widgets and checks what OK and Cancel do
 * to the typed list. Each case fills the field with SetAccounts, shows the form and clicks a
 * button. A ScriptedDialogs object made before the click records every message box, so an expected
 * error text must be registered with ExpectMessage first. A tidy list is accepted with no box, a
 * faulty one keeps the dialog open with the fault selected, and Cancel returns the text untouched.
 */
#include "dayselect/TAccEditForm.h"

#include "ScriptedDialogs.h"
#include "Shots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A missing child is only a non-fatal failure naming the object, and the null pointer is still
// returned to the caller.
template <typename T> T* Child(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void ClickOk(const TAccEditForm& form)
{
    QTest::mouseClick(Child<QPushButton>(form, "OKBtn"), Qt::LeftButton);
}

// Trace: " 408 , ^40817 , 406-407-," loses its spaces, the dash ending the last range and the
// trailing comma, which leaves "408,^40817,406-407".
TEST(TAccEditFormTest, OkTidiesTheListAndKeepsTheCaret)
{
    TAccEditForm form;
    form.SetAccounts(QStringLiteral(" 408 , ^40817 , 406-407-,"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Укажите счета/бал. счета"));
    EXPECT_EQ(Child<QLabel>(form, "Example")->text(),
              QStringLiteral("Пример: 405,406-407,40806-40807,40702810,^40817"));
    auto* field = Child<QLineEdit>(form, "m_Accounts");
    EXPECT_EQ(field->maxLength(), 254);
    // The caret is set inside the text so the test can see that rewriting the field on OK leaves
    // it at the same position.
    field->setCursorPosition(6);
    SaveShot(&form, QStringLiteral("TAccEditForm"));

    // Made just before the click, so only boxes raised by OK are recorded, and an empty record
    // means OK raised none.
    ScriptedDialogs dialogs;
    ClickOk(form);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Accounts(), QStringLiteral("408,^40817,406-407"));
    EXPECT_EQ(field->cursorPosition(), 6);
    EXPECT_TRUE(dialogs.Boxes().empty());
}

// A faulty item is selected and its position told; the dialog stays open until the list is mended.
TEST(TAccEditFormTest, OkRefusesAFaultyItem)
{
    // Each case has the text typed, the text the field holds after OK (letters upper-cased, spaces
    // dropped), the position the message reports, and the part left selected. The positions are
    // checked as given, not derived from the text.
    const struct
    {
        const char* typed;
        const char* shown;
        int position;
        const char* selected;
    } cases[] = {
        {"408, 40a ,409", "408,40A,409", 8, "40A"},
        {"408,401-402-403", "408,401-402-403", 12, "401-402"},
        {"40-408", "40-408", 7, "40-408"},
        {",408", ",408", 1, ""},
    };
    for (const auto& c : cases) {
        TAccEditForm form;
        form.SetAccounts(QString::fromUtf8(c.typed));
        form.show();
        ScriptedDialogs dialogs;
        // Registered before the click, because the box appears inside the click's handling.
        dialogs.ExpectMessage(QStringLiteral("Ошибка в позиции %1").arg(c.position));
        ClickOk(form);
        ASSERT_EQ(dialogs.Boxes().size(), 1u) << c.typed;
        EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(dialogs.Boxes()[0].text, QStringLiteral("Ошибка в позиции %1").arg(c.position));
        EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
        EXPECT_TRUE(form.isVisible()) << c.typed;
        EXPECT_NE(form.result(), QDialog::Accepted);
        auto* field = Child<QLineEdit>(form, "m_Accounts");
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(field->selectedText(), QString::fromUtf8(c.selected)) << c.typed;
        if (c.position == 8)
            SaveShot(&form, QStringLiteral("TAccEditForm_error"));
    }
}

// The check reads the list with an account of twenty nines: it stops at an item that takes it, so a fault behind
// such an item passes, and an exclusion-only list is accepted.
TEST(TAccEditFormTest, CheckStopsAtAnItemThatTakesTwentyNines)
{
    // "9" takes the account of nines and hides "40A". "^40817" only excludes. "408-999" covers the
    // nines, so the three-part "4-5-6" is never read, although the same form is refused when read.
    for (const char* list : {"9,40A", "^40817", "408-999,4-5-6"}) {
        TAccEditForm form;
        form.SetAccounts(QString::fromUtf8(list));
        form.show();
        ScriptedDialogs dialogs;
        ClickOk(form);
        EXPECT_EQ(form.result(), QDialog::Accepted) << list;
    }

    // Cancel keeps the text exactly as typed, spaces and lower-case included, unlike the rewriting
    // done on OK.
    TAccEditForm cancelled;
    cancelled.SetAccounts(QStringLiteral(" 40A "));
    cancelled.show();
    QTest::mouseClick(Child<QPushButton>(cancelled, "CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.Accounts(), QStringLiteral(" 40A "));
}
} // namespace
