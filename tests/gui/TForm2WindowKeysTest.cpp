// The message window driven from the keyboard alone: the page keys, the lists behind the "…" buttons, the tool
// windows of the summaries, and pasting into the payment document's number.
#include "../message/MessageFixture.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "directories/CodeLists.h"
#include "directories/TCurForm.h"
#include "directories/TOksmForm.h"
#include "directories/TOperForm.h"
#include "message/AddressEditorWindow.h"
#include "message/FieldBinder.h"
#include "message/FieldNames.h"
#include "message/MigrationCardWindow.h"
#include "message/StayDocWindow.h"
#include "message/TForm2Window.h"
#include "reports/PrintDialogs.h"

#include "FindWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <stdexcept>

namespace {

QString FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

class TForm2WindowKeysTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        QGuiApplication::clipboard()->clear();
    }

    // The window of a new message, shown and active, as the register opens it.
    void Open()
    {
        form = NewMessage();
        window = std::make_unique<TForm2Window>(*form, PreviewMessageForm);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Tab pressed in the field `from`; the field that has the cursor after it.
    QString TabFrom(const QString& from)
    {
        window->activateWindow(); // a list the officer picked from has closed
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* field = Find<QWidget>(*window, from);
        field->setFocus(Qt::ActiveWindowFocusReason); // as the cursor comes back to the window: opens nothing
        QTest::keyClick(field, Qt::Key_Tab);
        return FocusName();
    }

    // A box nobody expected fails the test: Esc or Enter reaching the window would ask or save.
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm2> form;
    std::unique_ptr<TForm2Window> window;
};

TEST_F(TForm2WindowKeysTest, PageKeysTurnThePageFromAnyFieldAndLeaveListsAlone)
{
    Open();
    QTabWidget* pages = window->Pages();
    auto* payer = Find<QComboBox>(*window, "m_B_PAYER");
    const int payerIndex = payer->currentIndex();

    struct Case
    {
        const char* field; // where the cursor is
        int page;          // on the page
        QKeyCombination key;
        int expected;
    };
    const Case cases[] = {
        {"m_B_PAYER", 0, Qt::CTRL | Qt::Key_PageDown, 1}, {"m_B_PAYER", 0, Qt::CTRL | Qt::Key_Tab, 1},
        {"m_TERROR", 0, Qt::CTRL | Qt::Key_PageUp, 5},    {"TU0", 1, Qt::CTRL | Qt::Key_PageDown, 2},
        {"TU0", 1, Qt::CTRL | Qt::Key_PageUp, 0},         {"TU0", 1, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 0},
        {"m_VO", 0, Qt::CTRL | Qt::Key_PageDown, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + QKeySequence(c.key).toString().toStdString());
        pages->setCurrentIndex(c.page);
        QWidget* field = Find<QWidget>(*window, c.field);
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(field->hasFocus());
        const auto* box = qobject_cast<QComboBox*>(field);
        const int index = box ? box->currentIndex() : -2;
        QTest::keyClick(field, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(pages->currentIndex(), c.expected);
        if (box) {
            EXPECT_EQ(box->currentIndex(), index);
            EXPECT_EQ(form->Field(c.field).index, index);
        }
        // The cursor goes along to the page shown.
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && pages->currentWidget()->isAncestorOf(focus)) << FocusName().toStdString();
    }
    EXPECT_EQ(payer->currentIndex(), payerIndex);
    EXPECT_FALSE(form->Modified());
}

TEST_F(TForm2WindowKeysTest, EveryListButtonIsReachedByTabAndOpensItsListOnEnter)
{
    Open();
    // The button comes right after its field; after it, the field that followed before.
    struct Step
    {
        const char* field;
        const char* button;
        const char* next;
        int page;
    };
    const Step steps[] = {
        {"m_VO", "btn_m_VO", "m_DOP_V", 0},
        {"m_CodeVal", "btn_m_CodeVal", "m_SumRub", 0},
        {"NAMEU0", "btnPick0", "", 1},
        {"NAME_B0", "btnNAME_B0", "BIK_B0", 1},
        {"KODCN_B0", "btnKODCN_B0", "ACC_B0", 1},
        {"NAME_R0", "btnNAME_R0", "BIK_R0", 1},
        {"KODCN_R0", "btnKODCN_R0", "", 1},
        {"NAMEU3", "btnPick3", "", 4},
        {"NAME_B3", "btnNAME_B3", "BIK_B3", 4},
    };
    form->SetIndex("m_B_PAYER", 2); // not the bank's client: the payer's bank is the officer's to fill
    form->SetIndex("m_B_RECIP", 2);
    for (int n : {0, 3})
        form->SetIndex(N("TU", n), 1);
    window->Binder().Reflect();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        window->Pages()->setCurrentIndex(s.page);
        ASSERT_EQ(TabFrom(s.field), s.button);
        if (*s.next) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(FocusName(), s.next);
        }
    }

    // Enter on a button opens its list, and not the window's default button (the save).
    window->Pages()->setCurrentIndex(0);
    ASSERT_EQ(TabFrom("m_VO"), "btn_m_VO");
    auto picked = WhenModal<TOperForm>([](TOperForm& list) {
        list.Grid()->setCurrentItem(list.Grid()->findItems("1002", Qt::MatchExactly).value(0));
        list.InsertButton()->click();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(*picked);
    EXPECT_EQ(form->Field("m_VO").text, "1002");
    EXPECT_TRUE(window->isVisible());

    ASSERT_EQ(TabFrom("m_CodeVal"), "btn_m_CodeVal");
    picked = WhenModal<TCurForm>([](TCurForm& list) {
        list.SelectRow(list.Model()->FindRow("StrCode", "USD"));
        list.accept();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(*picked);
    EXPECT_EQ(form->Field("m_CodeVal").text, "840");

    // In the address editor, the country and territory lists come after their codes.
    form->SetIndex("TU1", 2);
    window->Binder().Reflect();
    window->Pages()->setCurrentIndex(2);
    EXPECT_EQ(TabFrom("BP_1"), "AMR1");
    QPointer<AddressEditorWindow> editor;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = window->findChild<AddressEditorWindow*>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FocusName() == form->Address(1, false).FieldName(TAddress::KOD); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "btnKOD");
    picked = WhenModal<TOksmForm>([](TOksmForm& countries) {
        countries.SelectRow(countries.Model()->FindRow("CodeNum3", "398"));
        countries.accept();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(*picked);
    EXPECT_EQ(form->Address(1, false).PartText(TAddress::KOD), "39800");
    editor->activateWindow(); // the list closed; this platform leaves no window active
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.data()));
    EXPECT_EQ(FocusName(), form->Address(1, false).FieldName(TAddress::S));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "btnS");
    EXPECT_TRUE(editor);
}

TEST_F(TForm2WindowKeysTest, ToolWindowsTakeTheCursorAndEscClosesThemAlone)
{
    Open();
    form->SetIndex("TU0", 2);
    form->SetIndex("KD0", PersonDocIndex("91")); // a foreigner's document: the stay document and the card are on
    window->Binder().Reflect();
    window->Pages()->setCurrentIndex(1);

    struct Case
    {
        QString from;    // Tab from this field
        QString summary; // into this one
        std::function<QDialog*()> tool;
        QString first; // where the cursor goes
        QString typed;
        std::function<QString()> part; // the part the typing went to, and what it holds then
        QString expected;
    };
    const Case cases[] = {
        {"BP_0", StaySummaryName(0), [&] { return window->findChild<StayDocWindow*>(); }, "VD04", "33",
         [&] { return QString::number(form->StayDoc(0).Data().kindIndex); }, "1"},
        {StaySummaryName(0), "MC0", [&] { return window->findChild<MigrationCardWindow*>(); }, "MC_01", "4512",
         [&] { return form->MigrationCard(0).Data().number; }, "4512"},
        {"MC0", "AMR0", [&] { return window->findChild<AddressEditorWindow*>(); },
         form->Address(0, false).FieldName(TAddress::KOD), "398",
         [&] { return form->Address(0, false).PartText(TAddress::KOD); }, "398"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        EXPECT_EQ(TabFrom(c.from), c.summary);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.tool() != nullptr; }));
        const QPointer<QDialog> tool = c.tool();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FocusName() == c.first; })) << FocusName().toStdString();
        EXPECT_TRUE(tool->isActiveWindow());
        SaveShot(window.get(), "message_tool_" + c.first);
        const QString summaryBefore = Find<QLineEdit>(*window, c.summary)->text();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(c.part(), c.expected);
        EXPECT_NE(Find<QLineEdit>(*window, c.summary)->text(), summaryBefore);

        // Esc closes the tool window and asks nothing; the cursor is back in the summary.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.isNull(); }));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(dialogs.Boxes().empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return FocusName() == c.summary; })) << FocusName().toStdString();
        EXPECT_EQ(c.tool(), nullptr); // the cursor coming back does not open it again
    }

    // Back in the summary with its editor open, Esc there closes the editor too, not the message.
    Find<QToolButton>(*window, "btnAMR0")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<AddressEditorWindow*>() != nullptr; }));
    const QPointer<AddressEditorWindow> editor = window->findChild<AddressEditorWindow*>();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(FocusName(), "AMR0");
    ASSERT_FALSE(editor.isNull());
    QTest::keyClick(Find<QLineEdit>(*window, "AMR0"), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(TForm2WindowKeysTest, APastedPaymentReferenceKeepsItsSixteenCharacters)
{
    Open();
    auto* number = Find<QLineEdit>(*window, "NUM_PAY_D");
    struct Case
    {
        QString pasted;
        QString kept;
        bool byMenu;
    };
    const Case cases[] = {
        {"ПП-1234567890123", "ПП-1234567890123", false},
        {"A12345678901234", "A12345678901234", true},
        {"ПП-12345678901234567", "ПП-1234567890123", false},
        {"12345678901234", "123456789012", false}, // a number of digits alone has twelve
        {"1234567890123456", "123456789012", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString() + (c.byMenu ? " by the menu" : " by the keys"));
        number->setFocus(Qt::OtherFocusReason);
        number->selectAll();
        QTest::keyClick(number, Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(c.pasted);
        if (c.byMenu) {
            auto shown = std::make_shared<bool>(false);
            QTimer::singleShot(0, [shown] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                *shown = true;
                for (QAction* action : menu->actions()) {
                    if (action->text().contains("Ctrl+V")) {
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), number->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(number, &event);
            ASSERT_TRUE(*shown);
        } else {
            QTest::keyClick(number, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(number->text(), c.kept);
        EXPECT_EQ(form->Field("NUM_PAY_D").text, c.kept);
    }
}

} // namespace
