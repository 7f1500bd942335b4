/*
 * Binds one widget of each kind to fields of a new message, pushes the message into them with
 * Reflect, and then drives the widgets by hand. The checks follow edits into the message object
 * and the object's rules back out to other widgets: a field switched on, captions relabelled, line
 * breaks dropped. Every Bind call comes before Reflect, so the first checks see the state taken
 * from the message.
 */
#include "../message/MessageFixture.h"
#include "message/DateLineEdit.h"
#include "message/FieldBinder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class FieldBinderTest : public MessageFixture
{
};

TEST_F(FieldBinderTest, EditsReachTheObjectAndItsRulesReachEveryWidget)
{
    auto form = NewMessage();
    QWidget window;
    FieldBinder binder(*form);
    auto* vo = new QLineEdit(&window);
    auto* voCaption = new QLabel(&window);
    auto* unusual = new QLineEdit(&window);
    auto* type = new QComboBox(&window);
    auto* name = new QLineEdit(&window);
    auto* nameCaption = new QLabel(&window);
    auto* ground = new QPlainTextEdit(&window);
    auto* day = new DateLineEdit(&window);
    binder.BindText(vo, "m_VO", voCaption);
    binder.BindText(unusual, "m_PRIZ6001");
    binder.BindList(type, "TU0");
    binder.BindText(name, "NAMEU0", nameCaption);
    binder.BindPlainText(ground, "m_Ground");
    binder.BindDate(day, "m_DateOP");
    // Reflect runs after all the Bind calls, so the name, caption, length limit, enabled state and
    // date checked below are the ones taken from the message.
    binder.Reflect();
    window.show();

    EXPECT_EQ(vo->objectName(), "m_VO");
    EXPECT_EQ(voCaption->text(), "Код вида операции:");
    EXPECT_EQ(vo->maxLength(), 4);
    EXPECT_NE(voCaption->palette().color(QPalette::WindowText), window.palette().color(QPalette::WindowText));
    EXPECT_FALSE(unusual->isEnabled());
    EXPECT_EQ(day->Date(), form->Field("m_DateOP").date);

    // The operation code's rule switches the unusual codes on; the window follows at once.
    QTest::keyClicks(vo, "6001");
    EXPECT_EQ(form->Field("m_VO").text, "6001");
    EXPECT_TRUE(unusual->isEnabled());

    // A type chosen in the list changes the captions of the page.
    type->setCurrentIndex(1);
    // setCurrentIndex raises only currentIndexChanged in Qt, not activated, so the signal a user's
    // choice would send is emitted by hand.
    emit type->activated(1);
    EXPECT_EQ(form->Field("TU0").index, 1);
    EXPECT_EQ(nameCaption->text(), form->Field("NAMEU0").caption);
    EXPECT_EQ(nameCaption->text(), "Наименование организации");

    // A line break typed into the ground does not stay.
    ground->setPlainText("Оплата\nпо договору");
    // The text is set straight into the widget, so the check is on the object's copy, and the next
    // line expects the widget to show that copy back.
    EXPECT_FALSE(form->Field("m_Ground").text.contains(u'\n'));
    EXPECT_EQ(ground->toPlainText(), form->Field("m_Ground").text);
}

} // namespace
