/*
 * Drives the three small editors a message opens for one participant: the address, the stay
 * document and the migration card. The test types into their fields and checks the summary line
 * that each one writes back into the message. Country and region names come from lookups installed
 * in SetUp. When the message is changed from outside, a window shows the new state only after
 * Refresh is called on it. The pages' type and document-kind indexes are set first, because the
 * captions and the parts that appear depend on them.
 */
#include "../message/MessageFixture.h"
#include "Shots.h"
#include "message/AddressEditorWindow.h"
#include "message/MigrationCardWindow.h"
#include "message/StayDocWindow.h"

#include "FindWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

namespace {

// Types into a field and leaves it, as the officer does.
void Type(QWidget& window, const QString& name, const QString& text)
{
    QLineEdit* edit = Find<QLineEdit>(window, name);
    edit->setFocus();
    // Selecting all first makes the typed text replace what the field already held.
    edit->selectAll();
    // Key by key with the character as the event's text, so that Cyrillic letters are typed too.
    for (const QChar c : text) {
        // Key_unknown carries no key of its own, so the character travels only as the event's
        // text; letters with no Qt key code arrive the same way as digits.
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // The field keeps the focus, so the end of editing that leaving it would bring is signalled by
    // hand.
    emit edit->editingFinished();
}

class MessageToolWindowsTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        MessageLookups lookups;
        // Only code 643 gets a country name and only 45 a region name; any other code gives an
        // empty string.
        lookups.countryName = [](const QString& code) { return code == "643" ? QStringLiteral("Россия") : QString(); };
        lookups.regionName = [](const QString& code) { return code == "45" ? QStringLiteral("Москва") : QString(); };
        InstallMessageLookups(lookups);
    }
};

TEST_F(MessageToolWindowsTest, AddressWindowEditsThePartsAndTheSummaryFollows)
{
    auto form = NewMessage();
    form->SetIndex("TU0", 2);
    AddressEditorWindow window(form->Address(0, false));
    window.show();
    EXPECT_EQ(window.windowTitle(), "Адрес");
    EXPECT_EQ(Find<QLineEdit>(window, "AMR_S0")->toolTip(), "AMR_S0");
    Type(window, "KODCR0", "643");
    // The three typed digits are shown as a five-character country code: "643" becomes "64300".
    EXPECT_EQ(Find<QLineEdit>(window, "KODCR0")->text(), "64300");
    EXPECT_EQ(Find<QLabel>(window, "CountryName")->text(), "Россия");
    Type(window, "AMR_S0", "45");
    EXPECT_EQ(Find<QLabel>(window, "RegionName")->text(), "Москва");
    Type(window, "AMR_G0", "Зеленоград");
    Type(window, "AMR_D0", "12");
    Type(window, "AMR_O0", "7");
    // The summary joins the named parts with commas and marks the house with "д." and the flat
    // with "кв."; the empty parts leave no gap.
    EXPECT_EQ(form->Field("AMR0").text, "Россия, Москва, Зеленоград, д. 12, кв. 7");
    SaveShot(&window, "message_address");

    // The page's type sets the apartment caption, and the window shows the address as it now is.
    form->SetIndex("TU0", 1);
    // The tab-separated pieces fill the parts in order: country, region, an empty part, then city.
    // The house and flat typed earlier stay.
    form->Address(0, false).PasteText("64300\t45\t\tМосква");
    // The window still shows the old parts until Refresh reads the address again.
    window.Refresh();
    EXPECT_EQ(Find<QLineEdit>(window, "AMR_G0")->text(), "Москва");
    // Under type 1 the same flat number is written as "оф." instead of "кв.".
    EXPECT_EQ(form->Field("AMR0").text, "Россия, Москва, Москва, д. 12, оф. 7");

    // The 40-character parts show 40 characters of text.
    for (const char* part : {"AMR_R0", "AMR_G0", "AMR_U0"}) {
        const QLineEdit* edit = Find<QLineEdit>(window, part);
        // Measured with 40 copies of one Cyrillic letter, so the field must be at least that wide.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QString(40, u'о'))) << part;
    }
}

TEST_F(MessageToolWindowsTest, StayDocumentWindowForAnOrdinaryAndARefusalClient)
{
    auto form = NewMessage();
    form->SetIndex("TU2", 2);
    form->SetIndex("KD2", PersonDocIndex("91"));
    StayDocWindow window(form->StayDoc(2));
    window.show();
    EXPECT_EQ(window.windowTitle(), "Данные о документе");
    // An ordinary client's window has no refusal text field; only the refusal message below gets
    // one.
    EXPECT_EQ(window.findChild<QLineEdit*>("VD_OTKAZ"), nullptr);
    QComboBox* kind = Find<QComboBox>(window, "VD04");
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    Type(window, "VD05", "ab 12 34");
    // Letters are raised to capitals and spaces dropped: "ab 12 34" becomes "AB1234".
    EXPECT_EQ(Find<QLineEdit>(window, "VD05")->text(), "AB1234");
    Type(window, "VD06", "01022025");
    // The eight digits "01022025" read as 01.02.25. The end date, never typed, shows as 00.00.00.
    EXPECT_EQ(form->Field("VD2427").text, "Вид на жительство AB1234 01.02.25-00.00.00");
    SaveShot(&window, "message_stay_document");
    kind->setFocus();
    // Delete in the kind list leaves no kind chosen, which the data holds as index -1.
    QTest::keyClick(kind, Qt::Key_Delete);
    EXPECT_EQ(form->StayDoc(2).Data().kindIndex, -1);

    // NewMessage(true) gives a refusal message, whose stay-document window offers the free-text
    // field.
    auto refusal = NewMessage(true);
    refusal->SetIndex("TU0", 2);
    refusal->SetIndex("KD0", 2);
    StayDocWindow refusalWindow(refusal->StayDoc(0));
    refusalWindow.show();
    Type(refusalWindow, "VD_OTKAZ", "Паспорт 4510 123456, выдан ОВД");
    EXPECT_EQ(refusal->Field("VD0407").text, "4 0 00.00.00 00.00.00 Паспорт 4510 123456, выдан ОВД");
    // In a refusal the issuing-body field carries the same text as the stay-document summary.
    EXPECT_EQ(refusal->Field("VD02").text, refusal->Field("VD0407").text);
    SaveShot(&refusalWindow, "message_refusal_document");
}

TEST_F(MessageToolWindowsTest, MigrationCardWindow)
{
    auto form = NewMessage();
    form->SetIndex("TU3", 2);
    form->SetIndex("KD3", PersonDocIndex("91"));
    MigrationCardWindow window(form->MigrationCard(3));
    window.show();
    EXPECT_EQ(window.windowTitle(), "Данные карты");
    Type(window, "MC_01", "4512 0012345");
    Type(window, "MC_02", "01062026");
    Type(window, "MC_03", "01092026");
    EXPECT_EQ(form->Field("MC3").text, "4512 0012345 01.06.26-01.09.26");
    SaveShot(&window, "message_migration_card");
    form->SetText("MC3", "");
    // Emptying the summary clears the card's parts, and Refresh brings the window's fields in line
    // with it.
    window.Refresh();
    EXPECT_EQ(Find<QLineEdit>(window, "MC_01")->text(), "");
}

} // namespace
