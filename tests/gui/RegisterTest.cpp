/*
 * Drives the register window through its grid, date filter, column clicks, deletion and find
 * window, against a keyed store opened afresh for each test in a temporary directory. RegisterTest
 * copies the data files, opens the store and clears the saved user settings. Add then writes
 * exactly the message rows a test needs, each with its participant rows. Each test creates a
 * ScriptedDialogs object before the form: ExpectMessage queues the answers for boxes that the next
 * action shows, and Boxes records what was shown. FindTest adds opening the find window and
 * driving its fields and buttons, and SaveShot stores screenshots of chosen states.
 */
#include "FixedToday.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/RegisterOrders.h"
#include "app/TFindForm.h"
#include "app/TForm1.h"
#include "common/TSrch.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <map>

namespace {

using Fields = std::map<QString, QVariant>;

class RegisterTest : public ::testing::Test
{
protected:
    // The two text files are copied into the same work directory the store is opened in. Clearing
    // the user-scope settings keeps settings written by an earlier test, such as a saved column
    // layout, out of this one.
    void SetUp() override
    {
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        store = KeyedStore::Open(work.File("mirta.db"));
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    }

    // A message with its five participant records; `participants` fills some of them.
    qint64 Add(const Fields& message, const std::map<int, Fields>& participants = {}, bool linkAll = true)
    {
        // Each participant row is posted before its bookmark is stored in the message's IDU<n>
        // field. With linkAll false the link is 999 + n instead (IDU0 = 999 … IDU4 = 1003), which
        // the tests use as links that point nowhere.
        TableCursor table(*store, kMessageTable);
        table.Append();
        for (int n = 0; n < kParticipantCount; ++n) {
            TableCursor u(*store, ParticipantTable(n));
            u.Append();
            if (auto found = participants.find(n); found != participants.end()) {
                for (const auto& [name, value] : found->second)
                    u.Field(name).SetAsVariant(value);
            }
            u.Post();
            table.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(linkAll ? u.Bookmark() : 999 + n);
        }
        // Message fields are set after the links, so an IDU<n> entry in `message` would override
        // the link just written.
        for (const auto& [name, value] : message)
            table.Field(name).SetAsVariant(value);
        table.Post();
        // The message bookmark is returned so tests can compare it with the model's BookmarkAt and
        // the browsing cursor; in a fresh store the first message gets 1.
        return table.Bookmark();
    }

    // A new cursor is opened on each call, so the count includes rows posted or deleted since the
    // last call.
    qint64 Count(const QString& table) const { return TableCursor(*store, table).RecordCount(); }

    // Whole rows are selected through the selection model without moving the current index; the
    // rows may be given in any order.
    void SelectRows(TForm1& form, std::initializer_list<int> rows)
    {
        form.Grid()->clearSelection();
        for (int row : rows)
            form.Grid()->selectionModel()->select(form.Model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TempWorkDir work;
    // "Today" is pinned two days after `day`, so date-dependent behaviour repeats from run to run.
    FixedToday fixedToday{QDate(2026, 12, 12)};
    std::unique_ptr<KeyedStore> store;
    const QDate day{2026, 12, 10};
};

TEST(RegisterOrders, ColumnClicksChooseTheKeyOrder)
{
    struct Case
    {
        const char* field;
        bool filterOn;
        const char* current;
        const char* expected;
    };
    // Filter off: DATA gives DATA;ID, NUMB_P gives NUMB_P, and DATE_P or STATUS give DATE_P;ID.
    // Filter on: a date column stays first and NUMFILE second; clicking a date column swaps the
    // first key and keeps the third, NUMB_P makes the third key NUMB_P, and STATUS makes it ID. A
    // current order with only two keys gets ID third, e.g. DATA on "DATE_P;NUMFILE" gives
    // "DATA;NUMFILE;ID". VO and SUME give an empty string, meaning no sort.
    const Case cases[] = {
        {"DATA", false, "DATE_P;ID", "DATA;ID"},
        {"DATA", true, "DATE_P;NUMFILE;NUMB_P", "DATA;NUMFILE;NUMB_P"},
        {"DATA", true, "DATE_P;NUMFILE", "DATA;NUMFILE;ID"},
        {"NUMB_P", false, "DATA;ID", "NUMB_P"},
        {"NUMB_P", true, "DATA;NUMFILE;ID", "DATA;NUMFILE;NUMB_P"},
        {"NUMB_P", true, "DATE_P;NUMFILE", "DATE_P;NUMFILE;NUMB_P"},
        {"DATE_P", false, "NUMB_P", "DATE_P;ID"},
        {"DATE_P", true, "DATA;NUMFILE;NUMB_P", "DATE_P;NUMFILE;NUMB_P"},
        {"DATE_P", true, "DATA;NUMFILE;ID", "DATE_P;NUMFILE;ID"},
        {"STATUS", false, "DATA;ID", "DATE_P;ID"},
        {"STATUS", true, "DATA;NUMFILE;NUMB_P", "DATA;NUMFILE;ID"},
        {"STATUS", true, "DATE_P;NUMFILE", "DATE_P;NUMFILE;ID"},
        {"VO", true, "DATA;ID", ""},
        {"SUME", false, "NUMB_P", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyOrderForColumn(c.field, c.filterOn, c.current), c.expected)
            << c.field << " " << c.filterOn << " " << c.current;
}

TEST_F(RegisterTest, GridShowsEveryColumnAndReadsRowsLazily)
{
    // Row i gets DATE_P of day + i % 3, VO "0000" (a refusal) whenever i is a multiple of 7, and
    // STATUS i % 5.
    for (int i = 0; i < 600; ++i) // more than two blocks of rows
        Add({{"DATE_P", day.addDays(i % 3)},
             {"NUMB_P", i},
             {"VO", i % 7 ? "6001" : "0000"},
             {"STATUS", i % 5},
             {"SUME", 1234.5},
             {"DATA", day}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    RegisterModel* model = form.Model();
    ASSERT_NE(model, nullptr);
    // The tester checks the model's structure on every change and aborts the test on the first
    // inconsistency.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model->rowCount(), 600);
    EXPECT_EQ(model->columnCount(), 32);
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles.append(model->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(titles.mid(0, 8),
              (QStringList{"Стат", "Номер", "Т", "Оп.", "Дата", "Признак сделки", "Отправка", "Вал."}));
    EXPECT_EQ(titles.mid(17, 3), (QStringList{"ACTION", "DESCR_2", "PRIM_2"}));
    EXPECT_EQ(titles.last(), "PART");

    // The browsing cursor starts on the last message, and the grid with it.
    EXPECT_EQ(form.Grid()->currentIndex().row(), 599);
    // The grid's current row and the browsing cursor stay in step: row 599's bookmark is the one
    // the cursor stands on.
    EXPECT_EQ(model->BookmarkAt(599), form.Table1().Bookmark());

    // Rows in the key order DATE_P;ID across block boundaries, in either direction of reading.
    std::vector<qint64> ids;
    // All rows are read from the end backwards, then every 97th row is read forwards (0, 97, 194,
    // …). Both passes must agree wherever the row blocks start.
    for (int row = 599; row >= 0; --row)
        ids.push_back(model->BookmarkAt(row));
    std::reverse(ids.begin(), ids.end());
    for (int row = 0; row < 600; row += 97)
        EXPECT_EQ(model->BookmarkAt(row), ids[static_cast<size_t>(row)]);
    EXPECT_EQ(ids.front(), 1); // day: IDs 1, 4, 7 …
    EXPECT_EQ(ids[200], 2);    // day+1 starts at row 200

    const int status = model->ColumnOf("STATUS");
    const int sume = model->ColumnOf("SUME");
    const int vo = model->ColumnOf("VO");
    for (int row = 0; row < 10; ++row) {
        EXPECT_FALSE(model->data(model->index(row, status), Qt::DecorationRole).value<QPixmap>().isNull());
        // In DATE_P;ID order row 0 is ID 1 (i = 0, VO "0000", a refusal) and row 1 is ID 4 (i = 3,
        // not one). Only refusals get a background colour, while every row gets a status icon.
        const bool refusal = model->data(model->index(row, vo)).toString() == "0000";
        EXPECT_EQ(model->data(model->index(row, status), Qt::BackgroundRole).isValid(), refusal) << row;
    }
    // Amounts appear with two decimals in Russian locale form; DATA shows as day.month.year, and
    // an empty DATE_S shows as an empty string.
    EXPECT_EQ(model->data(model->index(0, sume)).toString(), QLocale(QLocale::Russian).toString(1234.5, 'f', 2));
    EXPECT_EQ(model->data(model->index(0, model->ColumnOf("DATA"))).toString(), "10.12.2026");
    EXPECT_EQ(model->data(model->index(0, model->ColumnOf("DATE_S"))).toString(), "");

    // Rows are selected before the screenshot so that it shows the selection highlight.
    SelectRows(form, {3, 4, 7});
    SaveShot(&form, "TForm1_rows");
}

TEST_F(RegisterTest, ColumnsShowWholeValuesAndCutOnesHaveATooltip)
{
    // The text runs to 228 characters, far wider than any default column.
    const QString longGround = QStringLiteral("Оплата по договору поставки ") + QString(200, u'ж');
    Add({{"DATE_P", day},
         {"DATA", QDate(2026, 12, 5)},
         {"SUME", 5573077.12},
         {"SUM", 100327012.5},
         {"SUM_CON", 88.0},
         {"BIK_S", "044525225"},
         {"DATE_S", QDate(2026, 11, 28)},
         {"PRIM_1", longGround}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.resize(1280, 700);
    form.show();
    RegisterGrid* grid = form.Grid();
    RegisterModel* model = form.Model();
    const QFontMetrics metrics = grid->fontMetrics();
    // Dates and amounts whole at the default width, whatever their size within hundreds of millions.
    for (const char* field : {"DATA", "DATE_P", "DATE_S", "SUME", "SUM", "BIK_S"}) {
        const int column = model->ColumnOf(field);
        const QString shown = model->index(0, column).data().toString();
        ASSERT_FALSE(shown.isEmpty()) << field;
        // Each formatted value must fit its column with room to spare, so no date or amount is cut
        // at the default widths.
        EXPECT_GT(grid->columnWidth(column), metrics.horizontalAdvance(shown) + 6)
            << field << " " << shown.toStdString();
    }
    const int sumCon = model->ColumnOf("SUM_CON");
    // SUM_CON holds only 88, yet its column is wide enough for the widest amount below a billion.
    EXPECT_GT(grid->columnWidth(sumCon),
              metrics.horizontalAdvance(QLocale(QLocale::Russian).toString(999999999.99, 'f', 2)));
    // The last column takes the room left when the window is wider than the columns.
    EXPECT_TRUE(grid->horizontalHeader()->stretchLastSection());

    // A ground longer than its column is cut, and the whole text shows in a tooltip; a whole value has none.
    const int ground = model->ColumnOf("PRIM_1");
    // Scrolling first puts the cell on screen, so visualRect gives viewport coordinates for the
    // help event.
    grid->scrollTo(model->index(0, ground));
    const QRect cell = grid->visualRect(model->index(0, ground));
    ASSERT_LT(grid->columnWidth(ground), metrics.horizontalAdvance(longGround));
    // The tooltip event is sent straight to the viewport instead of waiting for a mouse hover.
    QHelpEvent tip(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), longGround);
    QToolTip::hideText();
    // Hiding a tooltip can take a moment, so the loop waits up to 100 × 20 ms before the next
    // check.
    for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait)
        QTest::qWait(20);
    ASSERT_FALSE(QToolTip::isVisible());
    const int number = model->ColumnOf("DATA");
    grid->scrollTo(model->index(0, number));
    const QRect whole = grid->visualRect(model->index(0, number));
    QHelpEvent none(QEvent::ToolTip, whole.center(), grid->viewport()->mapToGlobal(whole.center()));
    QApplication::sendEvent(grid->viewport(), &none);
    // On failure the message prints any tooltip text and the cell's position and width.
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString() << " " << whole.x() << "," << whole.width();
    SaveShot(&form, "TForm1_widths");
}

TEST_F(RegisterTest, StartsWithTheGridFocusedAndCountsWhatTheFilterHolds)
{
    Add({{"DATE_P", day}});
    Add({{"DATE_P", day}, {"NUMFILE", 2}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    // Activating the window makes focusWidget report real focus, so the check shows the grid
    // starts focused.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.focusWidget(), form.Grid());
    auto* count = form.findChild<QLabel*>("RecordCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "Сообщений: 2");

    // The date is set before the filter is switched on, so the first filtered view already uses
    // the date after `day`, which holds no messages.
    form.findChild<QDateEdit*>("DateFilter")->setDate(day.addDays(1));
    form.findChild<QCheckBox*>("DateFilterOn")->setChecked(true);
    EXPECT_EQ(form.Model()->rowCount(), 0);
    EXPECT_EQ(count->text(), "За 11.12.2026 сообщений нет");
    SaveShot(&form, "TForm1_filter_empty");
    form.findChild<QDateEdit*>("DateFilter")->setDate(day);
    // Changing the date while the filter is on refreshes the count at once, and the file number
    // then narrows it to NUMFILE 2.
    EXPECT_EQ(count->text(), "Сообщений за 10.12.2026: 2");
    form.findChild<QSpinBox*>("m_NumFile")->setValue(2);
    EXPECT_EQ(count->text(), "Сообщений за 10.12.2026, файл № 2: 1");
}

TEST_F(RegisterTest, FilterThenColumnClickFiltersByTheClickedDate)
{
    // Only sentOn has DATE_P equal to `day`; doneOn has `day` in DATA, with file number 2; the
    // third message has the next day in both fields.
    const qint64 sentOn = Add({{"DATE_P", day}, {"DATA", day.addDays(-5)}});
    const qint64 doneOn = Add({{"DATE_P", day.addDays(3)}, {"DATA", day}, {"NUMFILE", 2}});
    Add({{"DATE_P", day.addDays(1)}, {"DATA", day.addDays(1)}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    form.findChild<QDateEdit*>("DateFilter")->setDate(day);
    form.findChild<QCheckBox*>("DateFilterOn")->setChecked(true);
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(form.Model()->BookmarkAt(0), sentOn);
    SaveShot(&form, "TForm1_filtered");

    // Emitting sectionClicked acts as a header click. With the filter on, the key order becomes
    // DATA;NUMFILE;ID, and the filter date now matches DATA, so doneOn is shown instead of sentOn.
    form.Grid()->horizontalHeader()->sectionClicked(form.Model()->ColumnOf("DATA"));
    EXPECT_EQ(form.Table1().IndexFieldNames(), "DATA;NUMFILE;ID");
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(form.Model()->BookmarkAt(0), doneOn);

    form.findChild<QSpinBox*>("m_NumFile")->setValue(3);
    EXPECT_EQ(form.Model()->rowCount(), 0); // a day with no such file: an empty grid
    form.findChild<QSpinBox*>("m_NumFile")->setValue(2);
    EXPECT_EQ(form.Model()->rowCount(), 1);

    // Filter off: the clicked column sorts the whole register.
    form.findChild<QCheckBox*>("DateFilterOn")->setChecked(false);
    // With the filter off, NUMB_P sorts all three messages, and a click on VO leaves the key order
    // as it was.
    form.Grid()->horizontalHeader()->sectionClicked(form.Model()->ColumnOf("NUMB_P"));
    EXPECT_EQ(form.Table1().IndexFieldNames(), "NUMB_P");
    EXPECT_EQ(form.Model()->rowCount(), 3);
    form.Grid()->horizontalHeader()->sectionClicked(form.Model()->ColumnOf("VO")); // does not sort
    EXPECT_EQ(form.Table1().IndexFieldNames(), "NUMB_P");
}

TEST_F(RegisterTest, ColumnLayoutIsKeptBetweenStarts)
{
    Add({{"DATE_P", day}});
    ScriptedDialogs dialogs;
    int numberColumn = 0;
    {
        // The first form lives in its own scope, so it is closed and destroyed before the second
        // form reads the layout back.
        TForm1 form(*store);
        form.show();
        QHeaderView* header = form.Grid()->horizontalHeader();
        numberColumn = form.Model()->ColumnOf("NUMB_P");
        // moveSection takes visual positions, hence the visualIndex lookup; sectionSize further
        // down takes the logical column.
        header->moveSection(header->visualIndex(numberColumn), 5);
        header->resizeSection(numberColumn, 211);
        form.close();
    }
    TForm1 form(*store);
    form.show();
    QHeaderView* header = form.Grid()->horizontalHeader();
    EXPECT_EQ(header->visualIndex(numberColumn), 5);
    EXPECT_EQ(header->sectionSize(numberColumn), 211);
}

TEST_F(RegisterTest, SelectionIsInGridOrderAndShiftEndWalksToTheEnd)
{
    for (int i = 0; i < 5; ++i)
        Add({{"DATE_P", day.addDays(-i)}}); // grid order: IDs 5, 4, 3, 2, 1
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    SelectRows(form, {3, 0, 1});
    // Rows 3, 0 and 1 are picked in that order, but the bookmarks come back in grid order: rows 0,
    // 1, 3 are IDs 5, 4, 2.
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{5, 4, 2}));

    // setCurrentIndex can select the row it moves to, so the selection is cleared again after it.
    form.Grid()->clearSelection();
    form.Grid()->setCurrentIndex(form.Model()->index(1, 0));
    form.Grid()->clearSelection();
    // Shift+End from row 1 selects rows 1 to 4 (IDs 4, 3, 2, 1) and moves the current row and the
    // browsing cursor to the last message.
    QTest::keyClick(form.Grid(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{4, 3, 2, 1}));
    EXPECT_EQ(form.Grid()->currentIndex().row(), 4);
    EXPECT_EQ(form.Table1().Bookmark(), 1);
    SaveShot(&form, "TForm1_selection");

    // Escape stops the walk: here it is already waiting when the walk starts, so only the first row is taken.
    form.Grid()->clearSelection();
    form.Grid()->setCurrentIndex(form.Model()->index(1, 0));
    form.Grid()->clearSelection();
    // The posted Escape waits in the event queue. The walk takes row 1 and moves to row 2 before
    // it sees the key.
    QCoreApplication::postEvent(form.Grid(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    form.Grid()->SelectWalk(true);
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{4}));
    EXPECT_EQ(form.Grid()->currentIndex().row(), 2);

    // On the last row it selects that row and stops.
    form.Grid()->setCurrentIndex(form.Model()->index(4, 0));
    form.Grid()->clearSelection();
    QTest::keyClick(form.Grid(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{1}));

    form.Grid()->clearSelection();
    form.Grid()->setCurrentIndex(form.Model()->index(2, 0));
    form.Grid()->clearSelection();
    // Shift+Home from row 2 selects rows 0 to 2 (IDs 5, 4, 3) and moves the current row to the
    // top.
    QTest::keyClick(form.Grid(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(form.SelectedBookmarks(), (QList<qint64>{5, 4, 3}));
    EXPECT_EQ(form.Grid()->currentIndex().row(), 0);
}

TEST_F(RegisterTest, DeleteWithTheLockKeepsExportedMessages)
{
    Add({{"DATE_P", day}, {"STATUS", 1}});
    Add({{"DATE_P", day}, {"STATUS", 2}});
    // The ini file in the work directory sets DontDel, which turns on the deletion lock.
    work.Write("Mirta.ini", "[Prop]\nDontDel=1\n");
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    SelectRows(form, {0, 1});
    dialogs
        .ExpectMessage("В программе стоит запрет на удаление таких документов. Удалять все выделенные, кроме "
                       "выгруженных?",
                       Answer::Yes)
        .ExpectMessage("Удалить выделенные операции (2 шт.)?", Answer::Yes);
    // The Delete key on the grid runs the same command as OnDel.
    QTest::keyClick(form.Grid(), Qt::Key_Delete);
    ASSERT_EQ(dialogs.Boxes().size(), 2u);
    // Both questions delete on "Да": a stray Enter must answer "Нет".
    EXPECT_TRUE(dialogs.Boxes()[0].buttons & BtnDefaultNo);
    EXPECT_TRUE(dialogs.Boxes()[1].buttons & BtnDefaultNo);
    EXPECT_TRUE(dialogs.Boxes()[0].text.startsWith("В выделенных операциях есть операции с признаком \"отправлено\"."));
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Удаление");
    // Both messages carry a non-zero STATUS; after two "Yes" answers the message count and each
    // participant count are still 2.
    EXPECT_EQ(Count(kMessageTable), 2);
    EXPECT_EQ(Count(ParticipantTable(0)), 2);

    // "No" to the lock question ends the command.
    dialogs.ExpectMessage("запрет на удаление", Answer::No);
    form.OnDel();
    // Only the lock question was shown this time; after "No" no deletion question follows.
    EXPECT_EQ(dialogs.Boxes().size(), 3u);
}

TEST_F(RegisterTest, DeleteRemovesMessagesWithTheirParticipants)
{
    const qint64 sent = Add({{"DATE_P", day}, {"STATUS", 1}});
    // This message's participant rows are still appended, but its links hold 999 + n, so deleting
    // it reaches no participant row.
    Add({{"DATE_P", day.addDays(1)}}, {}, false); // participant links point nowhere
    const qint64 kept = Add({{"DATE_P", day.addDays(2)}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    // In DATE_P order row 0 is `sent`, row 1 the message with dangling links and row 2 `kept`. The
    // first two are selected.
    SelectRows(form, {1, 0});
    // The information box about sent messages needs no answer; only the count question is
    // answered.
    dialogs.ExpectMessage("В выделенных операциях есть операции с признаком \"отправлено\".")
        .ExpectMessage("Удалить выделенные операции (2 шт.)?", Answer::Yes);
    form.OnDel();
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Удаление отправленных");
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Information);
    EXPECT_EQ(Count(kMessageTable), 1);
    // The first message's participants went with it; the second's links were dangling and nothing else was touched.
    for (int n = 0; n < kParticipantCount; ++n)
        EXPECT_EQ(Count(ParticipantTable(n)), 2) << n;
    TableCursor remaining(*store, ParticipantTable(0));
    // Bookmark 1 in the first participant table was the first message's participant, so it must no
    // longer be found.
    EXPECT_FALSE(remaining.GotoBookmark(1));
    EXPECT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(form.Model()->BookmarkAt(0), kept);
    EXPECT_NE(sent, kept);

    // A "No" deletes nothing.
    dialogs.ExpectMessage("Удалить выделенные операции (1 шт.)?", Answer::No);
    form.OnDel();
    EXPECT_EQ(Count(kMessageTable), 1);
}

class FindTest : public RegisterTest
{
protected:
    // Fails the test if the find window has no line edit with that object name.
    void Type(const char* field, const QString& text)
    {
        QLineEdit* edit = find->findChild<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
    }
    // Returns the bookmark the browsing cursor stands on after the search, which is unchanged when
    // nothing is found.
    qint64 Search()
    {
        find->findChild<QPushButton*>("OKBtn")->click();
        return form->Table1().Bookmark();
    }
    void Open()
    {
        form = std::make_unique<TForm1>(*store);
        form->show();
        // The current row is set to 0 so the search starts from the first message.
        form->Grid()->setCurrentIndex(form->Model()->index(0, 0));
        form->OnFind();
        find = form->FindForm();
        ASSERT_NE(find, nullptr);
    }
    // Starts the next search from the first message.
    void Rewind() { form->MoveToMessage(form->Model()->BookmarkAt(0)); }

    ScriptedDialogs dialogs;
    // The form is declared after `dialogs` and after the base class's store, so it is destroyed
    // before both.
    std::unique_ptr<TForm1> form;
    TFindForm* find = nullptr;
};

TEST_F(FindTest, CriteriaOnMessageFields)
{
    Add({{"DATE_P", day}, {"CURREN", "643"}, {"SUME", 100.0}});                     // 1
    const qint64 metal = Add({{"DATE_P", day}, {"METAL", "A98"}, {"SUME", 200.0}}); // 2
    // "Дого" ends PRIM_1 and "вор поставки" begins PRIM_2, so "договор" matches only across the
    // two fields joined.
    const qint64 spans = Add({{"DATE_P", day}, {"PRIM_1", QString(250, u'x') + "Дого"}, {"PRIM_2", "вор поставки"}});
    Open();
    auto* tabs = find->findChild<QTabWidget*>();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        SaveShot(find, QStringLiteral("TFindForm_tab%1").arg(tab));
    }
    tabs->setCurrentIndex(0);

    // The typed code has blanks around it and different letter case. It is normalised to the
    // stored "A98" before matching.
    Type("m_Cur", " а98 ");
    EXPECT_EQ(Search(), metal);
    EXPECT_EQ(find->findChild<QLineEdit*>("m_Cur")->text(), "A98"); // the normalised code is shown

    Rewind();
    Type("m_Cur", "");
    Type("m_SumE", "0"); // no restriction
    Type("m_Prim", "договор");
    EXPECT_EQ(Search(), spans);

    Rewind();
    Type("m_Prim", "");
    // A comma decimal amount matches the stored 200.0.
    Type("m_SumE", "200,00");
    EXPECT_EQ(Search(), metal);

    Type("m_SumE", "");
    // "1.1.2" is an incomplete date; the search is refused with a message, and the cursor stays on
    // message 1 after Rewind.
    Type("m_DateP", "1.1.2");
    Rewind();
    dialogs.ExpectMessage("Дата указана неверно");
    EXPECT_EQ(Search(), 1); // a half-typed date is refused, nothing moves
}

TEST_F(FindTest, ParticipantAddressesMatchAsJoinedParts)
{
    Add({{"DATE_P", day}});
    const qint64 target =
        Add({{"DATE_P", day}}, {{3, {{"AMR_U3", "Тверская"}, {"AMR_D3", "12"}, {"NAMEU3", "ООО Ромашка"}}}});
    Open();
    // The address parts "Тверская" and "12" are matched as one joined string, ignoring letter
    // case.
    Type("RegAdr3", "тверская12");
    EXPECT_EQ(Search(), target);

    Rewind();
    Type("RegAdr3", "Тверская 12"); // the parts are joined without a blank
    dialogs.ExpectMessage("Не найдено. Начать поиск с начала?", Answer::No);
    Search();
    EXPECT_EQ(dialogs.Boxes().back().caption, "Не найдено");

    Type("RegAdr3", "");
    // Names match on a trimmed fragment, ignoring case.
    Type("Name3", "  ромашка ");
    Rewind();
    EXPECT_EQ(Search(), target);
}

TEST_F(FindTest, RestartsFromTheTopAfterTheEnd)
{
    const qint64 first = Add({{"DATE_P", day}, {"VO", "6001"}});
    Add({{"DATE_P", day.addDays(1)}, {"VO", "5003"}});
    const qint64 second = Add({{"DATE_P", day.addDays(2)}, {"VO", "6001"}});
    Open();
    Type("m_VO", " 6001");
    // The cursor starts on row 0, which itself matches, yet the first hit is the third message:
    // the search looks past the current one.
    EXPECT_EQ(Search(), second); // from the first message on
    dialogs.ExpectMessage("Не найдено. Начать поиск с начала?", Answer::Yes);
    // Answering "Yes" past the end restarts from the top and lands on row 0.
    EXPECT_EQ(Search(), first);
    EXPECT_EQ(form->Grid()->currentIndex().row(), 0);
    EXPECT_EQ(find->findChild<QLineEdit*>("m_VO")->text(), "6001");

    // "Закрыть" hides the window and keeps the criteria; F7 brings it back.
    find->findChild<QPushButton*>("CloseBtn")->click();
    EXPECT_FALSE(find->isVisible());
    QTest::keyClick(form->Grid(), Qt::Key_F7);
    EXPECT_TRUE(find->isVisible());
    // F7 shows the same find window object again rather than a new one.
    EXPECT_EQ(form->FindForm(), find);
    EXPECT_EQ(find->findChild<QLineEdit*>("m_VO")->text(), "6001");
}

TEST_F(FindTest, EscapeClosesTheWindowWhereverTheCursorIs)
{
    Add({{"DATE_P", day}, {"VO", "5003"}});
    const qint64 found = Add({{"DATE_P", day}, {"VO", "6001"}});
    Open();
    Type("m_VO", "6001");
    EXPECT_EQ(Search(), found);
    auto* tabs = find->findChild<QTabWidget*>();
    // A plain field, a date field with its mask, the "Поиск" button after a search, a participant's field.
    for (const char* name : {"m_VO", "m_DateP", "OKBtn", "Name3"}) {
        SCOPED_TRACE(name);
        // Each round reopens the window, since the Escape of the round before has hidden it.
        form->OnFind();
        ASSERT_TRUE(find->isVisible());
        auto* widget = find->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr);
        // Name3 is on tab 4, the others on tab 0; the tab must be current before its field can
        // take focus.
        tabs->setCurrentIndex(QLatin1String(name) == QLatin1String("Name3") ? 4 : 0);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_FALSE(find->isVisible());
    }
    // Closed by Esc, it keeps the criteria as "Закрыть" does.
    form->OnFind();
    EXPECT_EQ(find->findChild<QLineEdit*>("m_VO")->text(), "6001");
}

TEST_F(FindTest, TheFoundRowIsSelectedAtOnceAndClearOfTheFindWindow)
{
    for (int i = 0; i < 80; ++i)
        Add({{"DATE_P", day}, {"VO", i == 47 ? "5003" : "6001"}});
    Open();
    form->resize(1000, 600);
    form->move(0, 0);
    // The find window sits over the middle of the grid, where a found row is scrolled to.
    const QPoint gridMiddle = form->Grid()->viewport()->mapToGlobal(form->Grid()->viewport()->rect().center());
    // Centring the find window on the grid's viewport puts it where the found row would otherwise
    // be scrolled to.
    find->move(gridMiddle.x() - find->width() / 2, gridMiddle.y() - find->height() / 2);
    Type("m_VO", "5003");
    const qint64 found = Search();
    const int row = form->Model()->RowOfBookmark(found);
    ASSERT_EQ(row, 47);
    // Selected at once, while the find window keeps the focus.
    EXPECT_TRUE(form->Grid()->selectionModel()->isRowSelected(row, {}));
    const QPalette& colours = form->Grid()->palette();
    // The inactive highlight matches the active one, so the selection stays visible while the find
    // window has focus.
    EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::Highlight),
              colours.color(QPalette::Active, QPalette::Highlight));
    const QRect cell = form->Grid()->visualRect(form->Model()->index(row, 0));
    ASSERT_TRUE(form->Grid()->viewport()->rect().contains(cell.center()));
    const QRect rowArea(form->Grid()->viewport()->mapToGlobal(QPoint(0, cell.top())),
                        QSize(form->Grid()->viewport()->width(), cell.height()));
    // The found row must be on screen and not under the find window's frame.
    EXPECT_FALSE(find->frameGeometry().intersects(rowArea));
    SaveShot(form.get(), "TForm1_found");
}

TEST_F(FindTest, EmptyRegisterAndBlankCriteria)
{
    Open();
    // Blanks only count as no criterion: nothing is found, and the field is shown empty
    // afterwards.
    Type("m_VO", "   ");
    dialogs.ExpectMessage("Не найдено", Answer::No);
    Search();
    EXPECT_EQ(find->findChild<QLineEdit*>("m_VO")->text(), "");
}

TEST(TSrchPrompt, GivesTheTypedText)
{
    TSrch prompt;
    prompt.SetText("БАНК");
    prompt.show();
    EXPECT_EQ(prompt.windowTitle(), "Поиск");
    // Focus is only checked when some application window is active; without one, no widget can
    // report focus.
    EXPECT_TRUE(prompt.findChild<QLineEdit*>("SrchStr")->hasFocus() || !QApplication::activeWindow());
    SaveShot(&prompt, "TSrch");
    prompt.findChild<QPushButton*>("OKBtn")->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.Text(), "БАНК");
}

} // namespace
