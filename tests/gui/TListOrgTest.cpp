// The window "Список участников" driven by its widgets' names, and the participant pick that opens it.

#include "directories/TListOrg.h"
#include "../message/MessageFixture.h"
#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "directories/OrganisationList.h"
#include "directories/OrganisationListTable.h"
#include "message/PickParticipant.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Types text key by key as the officer would; QTest::keyClicks takes Latin letters only.
void Type(QWidget* widget, const QString& text)
{
    // Key_unknown with the character as the event text makes the widget insert that text. Cyrillic
    // letters therefore arrive one at a time, and each one triggers whatever the field does on a
    // keystroke.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The fixture seeds the organisation list with seven participants of types 1, 2, 3 and 5. The
// tests rely on the order of these records and on which names share letters.
class TListOrgTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        // Records are appended in this order, and with no filter the grid shows them in the same
        // order. The searches below count their records from it, so the first record is "АРКА".
        TableCursor list(*store, kOrganisationListTable);
        // Records 2, 3, 5 and 7 contain "ЛУЧ", and the find-next test meets them in that order.
        // Two records have type 3, which lets the filtered search have a second record to land on.
        for (const auto& [type, name, inn, bik, account] :
             std::vector<std::tuple<int, QString, QString, QString, QString>>{
                 {1, "ООО \"АРКА\"", "7701000001", "044525225", "40702.810.0.00000000001"},
                 {1, "ООО \"ЛУЧ\"", "7701000002", "044525225", "40702.810.0.00000000002"},
                 {1, "ООО \"ЛУЧ-СЕРВИС\"", "7701000003", "044525593", "40702.810.0.00000000003"},
                 {2, "ИВАНОВ ИВАН ИВАНОВИЧ", "770100000004", "", ""},
                 {3, "ИП ЛУЧНИКОВ ПЕТР СЕРГЕЕВИЧ", "770100000005", "044525225", "40802.810.0.00000000005"},
                 {3, "ИП СИДОРОВА АННА", "770100000006", "", ""},
                 {5, "ФОНД \"ЛУЧ\"", "9909000007", "", ""}}) {
            list.Append();
            list.Field("TU").SetAsInteger(type);
            list.Field("NAMEU").SetAsString(name);
            list.Field("ND").SetAsString(inn);
            list.Field("BIK_B").SetAsString(bik);
            list.Field("ACC_B").SetAsString(account);
            // Every record gets the same city, which the pick test later reads back from the
            // filled address.
            list.Field("AMR_G").SetAsString("Москва");
            list.Post();
        }
    }

    // Reads column 0 of the grid's current row. When no row is current the result is an empty
    // string, so a comparison fails with a readable value instead of crashing.
    static QString CurrentName(TListOrg& window)
    {
        QTableView* grid = window.findChild<QTableView*>("Grid");
        const QModelIndex current = grid->currentIndex();
        return current.isValid() ? grid->model()->index(current.row(), 0).data().toString() : QString();
    }

    template <typename T> static T* Child(QWidget& window, const char* name)
    {
        T* child = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

// Runs `act` on the list window once it is shown modally; a window still open after that is closed, so that a
// failing test does not hang.
void OnListWindow(std::function<void(TListOrg&)> act)
{
    // The timer is created on the heap and deletes itself, because it must outlive this function.
    // The modal window it waits for is opened later by the caller and runs its own event loop, and
    // the timer fires inside that loop.
    auto* timer = new QTimer;
    // The counter is shared and captured by copy, so it keeps its value between timeouts. At 10 ms
    // per try, 300 tries give up after about three seconds.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* window = qobject_cast<TListOrg*>(QApplication::activeModalWidget());
        // Keeps polling while no list window is modal; on the 300th miss it falls through to
        // report the failure.
        if (!window && ++*tries < 300)
            return;
        // The timer is stopped before act runs, so a slow act cannot lead to a second entry.
        timer->stop();
        timer->deleteLater();
        if (!window) {
            ADD_FAILURE() << "no list window";
            return;
        }
        act(*window);
        // act is expected to close the window itself. A window still open is rejected so that its
        // modal loop ends and the test can go on.
        if (window->isVisible()) {
            ADD_FAILURE() << "the list window is still open";
            window->reject();
        }
    });
    timer->start(10);
}

TEST_F(TListOrgTest, SearchWhileTypingAndTheTypeFilter)
{
    TListOrg window(*store);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.windowTitle(), "Список участников");
    auto* grid = Child<QTableView>(window, "Grid");
    auto* search = Child<QLineEdit>(window, "m_Search");
    auto* filter = Child<QComboBox>(window, "FilterTU");
    // With the default settings the search runs while typing, so the Find button is hidden and OK
    // is the default button.
    EXPECT_FALSE(Child<QPushButton>(window, "FindBut")->isVisible()); // automatic search by default
    EXPECT_TRUE(Child<QPushButton>(window, "OKBtn")->isDefault());
    EXPECT_FALSE(Child<QProgressBar>(window, "Progress")->isVisible());
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Наименование/ФИО", "БИК/SWIFT", "Счет", "ИНН"}));
    // In fatal mode the tester aborts at the first inconsistency it finds in the model during the
    // filter and search changes that follow.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(grid->model()->rowCount(), 7);
    EXPECT_EQ(CurrentName(window), "ООО \"АРКА\"");

    // Each letter searches again from the second record; lower case finds capitals.
    Type(search, "луч-");
    // After "л", "у" and "ч" the first match from record 2 on is "ООО \"ЛУЧ\"". The hyphen then
    // rules that name out and leaves "ЛУЧ-СЕРВИС".
    EXPECT_EQ(CurrentName(window), "ООО \"ЛУЧ-СЕРВИС\"");
    search->clear();
    EXPECT_EQ(CurrentName(window), "ООО \"ЛУЧ\""); // empty: the second record
    Type(search, "сидоров");
    EXPECT_EQ(CurrentName(window), "ИП СИДОРОВА АННА");
    SaveShot(&window, "TListOrg");

    // "ИПэшники" shows the records of type 3 only; "все" every record, the foreign structure included.
    filter->setCurrentIndex(3);
    // Under this filter the current row moves to the first of the two remaining records. The text
    // "сидоров" is still in the search field.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(CurrentName(window), "ИП ЛУЧНИКОВ ПЕТР СЕРГЕЕВИЧ");
    // Adding "а" searches again among the filtered rows, starting from their second record, which
    // is the match.
    Type(search, "а"); // "сидорова": the second record of the filter
    EXPECT_EQ(CurrentName(window), "ИП СИДОРОВА АННА");
    SaveShot(&window, "TListOrg_filter");
    filter->setCurrentIndex(2);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    // A filter with no records empties the grid, and OK and Delete are disabled because there is
    // no current record to take or delete.
    filter->setCurrentIndex(4);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_FALSE(Child<QPushButton>(window, "OKBtn")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(window, "DelBtn")->isEnabled());
    // Index 0 brings back all seven records and enables OK again.
    filter->setCurrentIndex(0);
    EXPECT_EQ(grid->model()->rowCount(), 7);
    EXPECT_TRUE(Child<QPushButton>(window, "OKBtn")->isEnabled());

    // A click in the grid makes that record the current one, which OK takes.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 0)).center());
    // The clicked row becomes the current record of the list's cursor, so the name read through
    // the cursor matches the grid's current row.
    EXPECT_EQ(window.List().Cursor().Field("NAMEU").AsString(), CurrentName(window));
    QTest::mouseClick(Child<QPushButton>(window, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(TListOrgTest, WithAutomaticSearchOffFindGoesOnToTheEndOfTheList)
{
    // OffAutoSearch=1 in the [Prop] section turns off search while typing. It is written before
    // the window is built.
    work.Write("Mirta.ini", "[Prop]\nOffAutoSearch=1\n");
    TListOrg window(*store);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* find = Child<QPushButton>(window, "FindBut");
    // Find is shown and becomes the default button in place of OK.
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->isDefault());
    auto* search = Child<QLineEdit>(window, "m_Search");
    Type(search, "луч");
    EXPECT_EQ(CurrentName(window), "ООО \"АРКА\""); // typing only goes to the first record
    SaveShot(&window, "TListOrg_find");

    QTest::keyClick(search, Qt::Key_Return); // Enter searches
    // The first Enter finds the first match after record 1.
    EXPECT_EQ(CurrentName(window), "ООО \"ЛУЧ\"");
    QStringList found;
    // Each further Find goes on from the current record: records 3, 5 and 7, in the order they
    // were seeded.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(find, Qt::LeftButton);
        found << CurrentName(window);
    }
    EXPECT_EQ(found, (QStringList{"ООО \"ЛУЧ-СЕРВИС\"", "ИП ЛУЧНИКОВ ПЕТР СЕРГЕЕВИЧ", "ФОНД \"ЛУЧ\""}));
    ScriptedDialogs dialogs;
    // A Find after the last match shows this message. The current record stays on the last match
    // and does not wrap to the top.
    dialogs.ExpectMessage("Достигнут конец списка. Больше не найдено.");
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_EQ(CurrentName(window), "ФОНД \"ЛУЧ\"");
    EXPECT_TRUE(dialogs.Done());
    // The message box does not close the list window, so it has taken no record.
    EXPECT_EQ(window.result(), 0); // nothing taken
    EXPECT_TRUE(window.isVisible());
}

TEST_F(TListOrgTest, DeletionAsksFirstAndNoKeepsTheRecord)
{
    TListOrg window(*store);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Index 2 of the filter leaves a single record, which is the one to delete.
    Child<QComboBox>(window, "FilterTU")->setCurrentIndex(2);
    auto* del = Child<QPushButton>(window, "DelBtn");
    ScriptedDialogs dialogs;
    // Answered No: the box offers Yes, No and Cancel with No as the default, and the table keeps
    // all seven records.
    dialogs.ExpectMessage("Удалить выделенную запись?", Answer::No);
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Удаление");
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(dialogs.Boxes()[0].buttons, unsigned(BtnYesNoCancel | BtnDefaultNo));
    EXPECT_EQ(Count(kOrganisationListTable), 7);

    // The same question answered Yes deletes the record. The filtered grid is then empty, so
    // Delete is disabled.
    dialogs.ExpectMessage("Удалить выделенную запись?", Answer::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(Count(kOrganisationListTable), 6);
    EXPECT_EQ(window.findChild<QTableView*>("Grid")->model()->rowCount(), 0);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(TListOrgTest, ImportTakesAnOldListAndRefusesAnyOtherFile)
{
    // The two files have the same fields and differ in their names and their KD values. The import
    // takes the first and refuses the second.
    const std::vector<DbfField> fields{NumberField("TU", 2), TextField("NAMEU", 40), NumberField("KD", 2)};
    WriteDbf(work.File("list1.dbt"), fields, {{"2", "ПЕТРОВ", "0"}, {"1", "ООО НОВОЕ", "1"}});
    WriteDbf(work.File("other.dbf"), fields, {{"2", "ПЕТРОВ", "9"}});
    TListOrg window(*store);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* import = Child<QPushButton>(window, "Button1");

    ScriptedDialogs dialogs;
    // An empty file list plays a cancelled open dialog: no message is expected and the table is
    // left as it was.
    dialogs.ExpectOpenFiles({});
    QTest::mouseClick(import, Qt::LeftButton); // cancelled: nothing happens
    dialogs.ExpectOpenFiles({work.File("other.dbf")});
    dialogs.ExpectMessage(
        "Импорт предназначен для загрузки справочника организаций из старой версии программы Mirta 2");
    // The refused file raises a warning titled "Импорт невозможен" and adds nothing, so the table
    // still holds seven records.
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(dialogs.Boxes().back().caption, "Импорт невозможен");
    EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Warning);
    EXPECT_EQ(Count(kOrganisationListTable), 7);

    dialogs.ExpectOpenFiles({work.File("list1.dbt")});
    // Two rows are loaded, giving 7 + 2 = 9 in both the table and the grid. After the import the
    // progress bar is hidden again and the button is enabled again.
    dialogs.ExpectMessage("Загружено 2 записей");
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(Count(kOrganisationListTable), 9);
    EXPECT_EQ(window.findChild<QTableView*>("Grid")->model()->rowCount(), 9);
    EXPECT_FALSE(Child<QProgressBar>(window, "Progress")->isVisible());
    EXPECT_TRUE(import->isEnabled());
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(TListOrgTest, PickOpensOnTheBestMatchAndFillsThePage)
{
    auto form = NewMessage();
    // The page's recipient selector and participant 3's type and INN are set before the pick. The
    // INN 7701000003 belongs to the "ЛУЧ-СЕРВИС" record.
    form->SetIndex("m_B_RECIP", 2);
    form->SetIndex("TU3", 1);
    form->SetText("ND3", "7701000003");

    QString shownAt;
    int shownFilter = -1;
    // This is queued before PickParticipant, which opens the window modally and blocks until it
    // closes; the timer acts inside that modal loop.
    OnListWindow([&](TListOrg& window) {
        shownAt = CurrentName(window);
        shownFilter = window.findChild<QComboBox*>("FilterTU")->currentIndex();
        SaveShot(&window, "TListOrg_pick");
        // Up moves from the "ЛУЧ-СЕРВИС" row to the row above it, "ЛУЧ", and Return accepts that
        // row.
        QTest::keyClick(window.findChild<QTableView*>("Grid"), Qt::Key_Up);
        QTest::keyClick(window.findChild<QTableView*>("Grid"), Qt::Key_Return); // Enter takes the record
    });
    ASSERT_TRUE(PickParticipant(*form, 3, nullptr));
    EXPECT_EQ(shownAt, "ООО \"ЛУЧ-СЕРВИС\"");
    // The pick opened on filter index 1, with the record carrying the page's INN as the current
    // one.
    EXPECT_EQ(shownFilter, 1);
    EXPECT_EQ(form->Field("NAMEU3").text, "ООО \"ЛУЧ\"");
    EXPECT_EQ(form->Field("ND3").text, "7701000002");
    EXPECT_EQ(form->Field("ACC_B3").text, "40702.810.0.00000000002");
    // The address is filled from the record too: the city written into every seeded record.
    EXPECT_EQ(form->Address(3, false).PartText(TAddress::G), "Москва");

    // Closing the window changes nothing.
    OnListWindow([](TListOrg& window) { QTest::keyClick(&window, Qt::Key_Escape); });
    // Escape rejects the window, so PickParticipant returns false and the page keeps the earlier
    // pick.
    EXPECT_FALSE(PickParticipant(*form, 3, nullptr));
    EXPECT_EQ(form->Field("NAMEU3").text, "ООО \"ЛУЧ\"");

    // A double click takes the record under it.
    form->SetText("ND3", "");
    form->SetText("NAMEU3", "");
    OnListWindow([](TListOrg& window) {
        auto* grid = window.findChild<QTableView*>("Grid");
        const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
        // The single click makes the row current, then the double click accepts it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    });
    ASSERT_TRUE(PickParticipant(*form, 3, nullptr));
    EXPECT_EQ(form->Field("NAMEU3").text, "ООО \"АРКА\"");
}

} // namespace
