// The operations window: opened from the register, the loaded days with the marked operations of the selected one,
// loading a day file through the window, and clearing a day.

#include "dayselect/TOpersForm.h"
#include "../dayselect/DayFile.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "app/RegisterGrid.h"
#include "app/TForm1.h"
#include "common/IniFile.h"
#include "common/Progress.h"
#include "common/TSrch.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayTables.h"
#include "dayselect/OperationsList.h"
#include "dayselect/OpersItModel.h"
#include "dayselect/RuleTable.h"
#include "dayselect/RuleTransfer.h"
#include "dayselect/TSelBookForm.h"
#include "directories/CodeLists.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Every test loads this day; later days are derived from it with addDays, so their order is fixed.
const QDate kDay(2026, 3, 2);

// What the search prompt showed and what its field took of the text typed.
struct SearchPrompt
{
    bool shown = false;
    QString selected;
    // The search field's length limit as read from the prompt; it stays 0 until a prompt is seen.
    int maxLength = 0;
    // The field's text after the insert, which shows what the limit cut off.
    QString taken;
};

// Answers the search prompt once it is shown: types the text and presses "Поиск".
void AnswerSearch(const QString& text, SearchPrompt* seen)
{
    *seen = {};
    // A zero-delay single shot runs on the next pass of the event loop. Once F7 opens the prompt,
    // that pass is inside the prompt's own modal loop. *seen is reset first, so a prompt that
    // never appears leaves shown false.
    QTimer::singleShot(0, [=] {
        // The active modal widget is the prompt only if it opened before this callback ran.
        // Otherwise a failure is recorded and nothing is typed.
        auto* prompt = qobject_cast<TSrch*>(QApplication::activeModalWidget());
        if (!prompt) {
            ADD_FAILURE() << "no search prompt";
            return;
        }
        auto* edit = prompt->findChild<QLineEdit*>("SrchStr");
        seen->shown = true;
        // Read before the insert: this is the text the prompt had preselected from the previous
        // search.
        seen->selected = edit->selectedText();
        seen->maxLength = edit->maxLength();
        // Typed over the selection, as the keyboard would; the field's limit applies.
        edit->insert(text);
        seen->taken = edit->text();
        // Clicking the prompt's OK ends its modal loop and runs the search with the text taken.
        QTest::mouseClick(prompt->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    });
}

// Each test gets a fresh working directory with the document code lists, a new store, and cursors
// on the message table and on every participant table. These are handed to each form the test
// builds.
class TOpersFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        LoadDocumentCodeLists();
        store = KeyedStore::Open(work.File("mirta.db"));
        // Clears the stored user settings, so window geometry and column widths left by another
        // test do not leak into this one.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
        for (int n = 0; n < kParticipantCount; ++n)
            participants[static_cast<size_t>(n)] = new TableCursor(*store, ParticipantTable(n));
        messages = std::make_unique<TableCursor>(*store, kMessageTable);
    }
    void TearDown() override
    {
        for (TableCursor* cursor : participants)
            delete cursor;
    }

    // Writes the documents as a day file and loads it through DayLoad, expecting the "Загружено"
    // box. Each call overwrites day.dbf.
    void LoadDay(const std::vector<DayDocument>& documents)
    {
        WriteDayFile(work.File("day.dbf"), documents);
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Загружено");
        DayLoad(*store).LoadFile(work.File("day.dbf"), CurrentProgress());
    }

    // Marks a document as the rules would.
    void Mark(qint64 id, const QDate& forDate, int group, const QString& vo, int color = 0, int terrorIn = 0)
    {
        // Copies every field of the loaded operation at bookmark `id` into the marked-operations
        // table, then sets the marking fields. IDs follow the load order: in the next test the
        // first day's document is 1 and the later day's three documents are 2, 3 and 4.
        TableCursor opers(*store, kOpersTable);
        ASSERT_TRUE(opers.GotoBookmark(id));
        TableCursor marked(*store, kOpersItTable);
        marked.Append();
        for (const QString& field : opers.FieldNames())
            marked.Field(field).SetAsVariant(opers.Field(field).AsVariant());
        marked.Field("ForDate").SetAsDate(forDate);
        marked.Field("Group").SetAsInteger(group);
        marked.Field("VO").SetAsString(vo);
        marked.Field("Color").SetAsInteger(color);
        marked.Field("TerrorIn").SetAsInteger(terrorIn);
        // A non-zero terror flag also writes a name into Info, which the form shows under the
        // terror note.
        if (terrorIn != 0)
            marked.Field("Info").SetAsString("ИВАНОВ ИВАН");
        marked.Post();
    }

    // Reads a page field by object name, whether it is a line edit or a plain text edit; any other
    // kind of widget counts as a failure.
    QString Text(TOpersForm& form, const char* name)
    {
        if (auto* line = form.findChild<QLineEdit*>(name))
            return line->text();
        if (auto* edit = form.findChild<QPlainTextEdit*>(name))
            return edit->toPlainText();
        ADD_FAILURE() << "no field " << name;
        return {};
    }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
    // Value-initialised, so slots that are never filled stay null for TearDown.
    std::array<TableCursor*, 5> participants{};
};

TEST_F(TOpersFormTest, OpensFromTheRegisterByF3)
{
    ScriptedDialogs dialogs;
    TForm1 register1(*store);
    register1.show();
    QAction* menu = register1.findChild<QAction*>("OnOpers");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(menu->text().startsWith("Отобрать из опердня"));
    EXPECT_TRUE(menu->text().endsWith("F3"));
    QString title;
    // Queued before F3. The operations window opens modally, so this callback fires inside its
    // loop, records the title and rejects the window, which lets keyClick return.
    QTimer::singleShot(0, [&title] {
        if (auto* window = qobject_cast<TOpersForm*>(QApplication::activeModalWidget())) {
            title = window->windowTitle();
            window->reject();
        }
    });
    QTest::keyClick(register1.Grid(), Qt::Key_F3);
    EXPECT_EQ(title, "Операции");
}

TEST_F(TOpersFormTest, ShowsTheLatestDayWithItsMarkedOperations)
{
    LoadDay({{kDay, "A-1", "оплата по счету N 125 от 12.03.2008 за товар"}});
    DayDocument recipient{kDay.addDays(1), "B-1", "оплата по договору займа № 17 от 01.02.2026, НДС не облагается"};
    recipient.payer = "ООО \"Северная торговая компания\"";
    recipient.sume = "1250000.50";
    // The second load puts three documents on the day after kDay. They get IDs 2, 3 and 4, after
    // the first day's ID 1.
    LoadDay({recipient, {kDay.addDays(1), "B-2", "возврат"}, {kDay.addDays(1), "B-3", "за услуги"}});
    {
        // The participant data of B-3 (ID 4) is edited directly in the table, to check how the
        // pages build the address and the text of the document kind.
        TableCursor opers(*store, kOpersTable);
        opers.SetIndexFieldNames("ABSID");
        ASSERT_TRUE(opers.FindKey({"B-3"}));
        opers.Edit();
        opers.Field("AMR_G0").SetAsString("Москва");
        opers.Field("AMR_U0").SetAsString("ул. Тверская");
        opers.Field("AMR_D0").SetAsString("7");
        opers.Field("KD3").SetAsString("21");
        opers.Post();
    }
    // ID 1 is marked on kDay. The other three are marked on the later day, and not in the order
    // the grid shows them.
    Mark(1, kDay, 0, "1001");
    // The grid orders by group, then by kind of operation: the last row is group 2's.
    Mark(4, kDay.addDays(1), 2, "6001", 0, 1);
    // ID 2 is stored with the colour 0xFFE0E0, which the grid paints as the background (0xFF,
    // 0xE0, 0xE0).
    Mark(2, kDay.addDays(1), 1, "5002", 0xFFE0E0);
    Mark(3, kDay.addDays(1), 1, "1001");

    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    auto* days = form.findChild<QTableWidget*>("tbDates");
    // Two days are loaded. The latest one is selected when the window opens, so the grid shows
    // that day's three marks.
    ASSERT_EQ(days->rowCount(), 2);
    EXPECT_EQ(days->horizontalHeaderItem(0)->text(), "Даты");
    EXPECT_EQ(days->item(0, 0)->text(), "02.03.2026");
    EXPECT_EQ(form.SelectedDay(), kDay.addDays(1));

    OpersItModel* model = form.Model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 27);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Группа");
    EXPECT_EQ(model->headerData(13, Qt::Horizontal).toString(), "TU0");
    EXPECT_EQ(model->headerData(26, Qt::Horizontal).toString(), "БИК получателя");
    QStringList order;
    for (int row = 0; row < 3; ++row)
        order.append(model->index(row, 1).data().toString());
    // The grid shows group 1 before group 2, and within group 1 it orders by kind: 1001 comes
    // before 5002, although 5002 was marked first.
    EXPECT_EQ(order, (QStringList{"1001", "5002", "6001"}));
    // Only the row marked with a colour has a background role; the other rows return an invalid
    // variant.
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xE0, 0xE0));
    EXPECT_FALSE(model->index(0, 0).data(Qt::BackgroundRole).isValid());
    // When the window opens, the last row, ID 4, is current, so the pages show its fields.
    EXPECT_EQ(form.Grid()->currentIndex().row(), 2);

    // The current operation in the pages.
    EXPECT_EQ(Text(form, "m_VO"), "6001");
    EXPECT_EQ(Text(form, "m_PRIM"), "за услуги");
    EXPECT_EQ(form.findChild<QLabel*>("TerrorNote")->text(),
              "Назн. платежа возможно содержит слово из списка террористов: ");
    EXPECT_EQ(form.findChild<QLabel*>("Info")->text(), "ИВАНОВ ИВАН");
    // The participant types are shown as their text names.
    EXPECT_EQ(Text(form, "m_TU0"), "юр.лицо");
    EXPECT_EQ(Text(form, "m_TU3"), "физ.лицо");
    // The address parts are joined as city, street and "д." followed by the house.
    EXPECT_EQ(Text(form, "m_AMR0"), "Москва, ул. Тверская, д. 7");
    // The document kind is shown as its code followed by its name from the loaded code lists.
    EXPECT_EQ(Text(form, "m_KD3"), "21 - Паспорт гражданина РФ");
    form.Grid()->setCurrentIndex(model->index(1, 0));
    // The amount is formatted in the Russian locale with two decimals. The expected text is built
    // the same way instead of being written out, so the test does not depend on the locale's
    // separators.
    EXPECT_EQ(Text(form, "m_SUME"), QLocale(QLocale::Russian).toString(1250000.5, 'f', 2));
    EXPECT_EQ(Text(form, "m_NAMEU0"), "ООО \"Северная торговая компания\"");
    // Without a terror flag the note is blank.
    EXPECT_TRUE(form.findChild<QLabel*>("TerrorNote")->text().isEmpty());
    form.Grid()->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(Text(form, "m_PRIM"), "возврат");

    for (const char* name : {"OnRules", "LoadFromABS"})
        ASSERT_TRUE(form.findChild<QPushButton*>(name)) << name;
    EXPECT_TRUE(form.findChild<QPushButton*>("OnRules")->isEnabled());
    EXPECT_EQ(form.findChild<QPushButton*>("LoadFromABS")->text(), "Загрузить из АБС");
    for (const char* name : {"PopSend", "PopSearch", "PopExcel"})
        EXPECT_TRUE(form.findChild<QAction*>(name)->isEnabled()) << name;
    EXPECT_TRUE(form.findChild<QAction*>("OnClearDay")->isEnabled());
    EXPECT_TRUE(form.findChild<QAction*>("OnRecalc")->isEnabled());
    // The menu text carries the shortcut, padded with spaces.
    EXPECT_EQ(form.findChild<QAction*>("PopSend")->text(), "На отправку           F2");

    auto* pages = form.findChild<QTabWidget*>("Pages");
    // Saves one shot for each page of the tab widget.
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        SaveShot(&form, QStringLiteral("TOpersForm_%1").arg(page));
    }

    // The first day: nothing marked, nothing shown.
    days->setCurrentCell(0, 0);
    // The grid is reloaded for each day: one row for kDay, since ID 1 was marked there, and three
    // rows again for the later day.
    EXPECT_EQ(model->rowCount(), 1);
    days->setCurrentCell(1, 0);
    EXPECT_EQ(model->rowCount(), 3);
}

// A row takes the colour its rule gave it; without one, whether the rule left the default (0) or holds the older
// program's "clWindow" (a system colour, 0xFF000005 stored signed), it is painted with the grid's own background.
TEST_F(TOpersFormTest, RowsWithoutAColourShowTheGridsBackground)
{
    // Four documents on one day, IDs 1 to 4, each marked below with one colour case.
    LoadDay({{kDay, "A-1", "за услуги"}, {kDay, "A-2", "возврат"}, {kDay, "A-3", "заем"}, {kDay, "A-4", "аренда"}});
    // Each row gives the kind, the stored colour, the terror flag and whether a highlight is
    // expected. -16777211 is 0xFF000005 read as a signed 32-bit value (4278190085 − 2^32), and the
    // third row holds another negative value cast the same way.
    const struct
    {
        const char* vo;
        int color;
        int terrorIn;
        bool highlighted;
    } rows[] = {
        {"1001", 0, 1, false},
        {"1002", -16777211, 2, false},
        {"1003", static_cast<int>(0x80000005u), 3, false},
        {"1004", 0xFFE0E0, 0, true},
    };
    for (int i = 0; i < 4; ++i)
        Mark(i + 1, kDay, 0, rows[i].vo, rows[i].color, rows[i].terrorIn);

    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableView* grid = form.Grid();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    // Selection and current index are cleared, so no highlight paints over the cells being
    // sampled.
    grid->clearSelection();
    grid->setCurrentIndex({});
    // The whole viewport is grabbed once and then sampled cell by cell.
    const QImage painted = grid->viewport()->grab().toImage();
    const QColor base = grid->palette().color(QPalette::Base);
    // "Доп.коды" is empty in every row: only the background is painted there.
    const int column = 2;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(rows[row].vo);
        ASSERT_EQ(grid->model()->index(row, 1).data().toString(), rows[row].vo);
        const QVariant background = grid->model()->index(row, column).data(Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), rows[row].highlighted);
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        const QColor expected = rows[row].highlighted ? QColor(0xFF, 0xE0, 0xE0) : base;
        // Cell centres are in logical pixels. Multiplying by the image's device pixel ratio maps
        // them onto the grabbed image on high-DPI screens.
        EXPECT_EQ(painted.pixelColor(at * painted.devicePixelRatio()).rgb(), expected.rgb());
    }
    SaveShot(&form, QStringLiteral("TOpersForm_colours"));
}

TEST_F(TOpersFormTest, LoadsADayFileAndClearsTheDay)
{
    LoadDay({{kDay, "A-1", "счет 1"}});
    QDir().mkpath(work.File("in"));
    // A second file, five days after kDay with two documents, waits in a subfolder for the load
    // button.
    WriteDayFile(work.File("in/next.dbf"), {{kDay.addDays(5), "C-1", "счет 2"}, {kDay.addDays(5), "C-2", "счет 3"}});

    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    // Only kDay is loaded so far, so it is the selected day.
    EXPECT_EQ(form.SelectedDay(), kDay);

    dialogs.ExpectOpenFiles({work.File("in/next.dbf")});
    dialogs.ExpectMessage("Загружено 2 новых операций.");
    QTest::mouseClick(form.findChild<QPushButton*>("LoadFromABS"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Done());
    // After the load the new day is selected, its folder is remembered with a trailing slash, and
    // the file that was loaded is removed.
    EXPECT_EQ(form.SelectedDay(), kDay.addDays(5));
    EXPECT_EQ(form.findChild<QTableWidget*>("tbDates")->rowCount(), 2);
    EXPECT_EQ(IniFile(work.File("Mirta.ini")).ReadString("LastProp", "ABSDir"), work.File("in") + "/");
    EXPECT_FALSE(QFile::exists(work.File("in/next.dbf")));
    // The button's text and enabled state, the day list and the hidden progress bar together show
    // that the window is back to idle after loading.
    EXPECT_EQ(form.findChild<QPushButton*>("LoadFromABS")->text(), "Загрузить из АБС");
    EXPECT_TRUE(form.findChild<QPushButton*>("LoadFromABS")->isEnabled());
    EXPECT_TRUE(form.findChild<QTableWidget*>("tbDates")->isEnabled());
    EXPECT_TRUE(form.findChild<QProgressBar*>("ProgressBar")->isHidden());

    // ID 2 is the first document of the new file, since kDay's single document took ID 1.
    Mark(2, kDay.addDays(5), 0, "1001");
    // Selecting the day again refreshes the grid, so it picks up the mark written straight into
    // the table.
    form.SelectDay(kDay);
    form.SelectDay(kDay.addDays(5));
    EXPECT_EQ(form.Model()->rowCount(), 1);
    dialogs.ExpectMessage("Вы действительно хотите очистить 07.03.2026 от загруженных документов?", Answer::Yes);
    // Clearing empties the grid but keeps both days in the list, with the same day still selected.
    form.findChild<QAction*>("OnClearDay")->trigger();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(form.Model()->rowCount(), 0);
    EXPECT_EQ(form.SelectedDay(), kDay.addDays(5));
    EXPECT_EQ(form.findChild<QTableWidget*>("tbDates")->rowCount(), 2);
}

// A load killed or failed midway leaves its day started and its file not gone through: the list says so until the
// file is loaded again.
TEST_F(TOpersFormTest, ADayWhoseLoadStoppedMidwayIsMarkedUntilItsFileIsLoadedAgain)
{
    LoadDay({{kDay, "A-1", "счет 1"}});
    AddLoadedDay(*store, kDay.addDays(1)); // where a load stops once it has begun the day

    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    auto* days = form.findChild<QTableWidget*>("tbDates");
    ASSERT_EQ(days->rowCount(), 2);
    EXPECT_EQ(days->item(0, 0)->text(), "02.03.2026");
    // The day that was begun but not finished is listed with a second line marking it incomplete,
    // and its tooltip asks for the file again. As the latest day, it is the one selected.
    EXPECT_EQ(days->item(1, 0)->text(), "03.03.2026\n(неполный)");
    EXPECT_TRUE(days->item(1, 0)->toolTip().contains("Загрузите файл этого дня снова."));
    EXPECT_EQ(form.SelectedDay(), kDay.addDays(1));
    SaveShot(&form, QStringLiteral("TOpersForm_incomplete_day"));

    WriteDayFile(work.File("again.dbf"), {{kDay.addDays(1), "B-1", "счет 2"}});
    dialogs.ExpectOpenFiles({work.File("again.dbf")});
    dialogs.ExpectMessage("Загружено 1 новых операций.");
    // Loading a file for that day completes it: the mark and the tooltip go, and no new row is
    // added to the list.
    QTest::mouseClick(form.findChild<QPushButton*>("LoadFromABS"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Done());
    ASSERT_EQ(days->rowCount(), 2);
    EXPECT_EQ(days->item(1, 0)->text(), "03.03.2026");
    EXPECT_TRUE(days->item(1, 0)->toolTip().isEmpty());
}

TEST_F(TOpersFormTest, ProcessesALoadedDayAndProcessesItAgainFromNothing)
{
    // One enabled rule is imported from JSON; its "ActionPRIZ6001" entry gives the value 777 to
    // what it marks. An empty error string means the import succeeded.
    ASSERT_EQ(ImportRules(*store, R"([{"Name": "Схожие", "Enable": 1, "EnRules": "000010000000000",
                                       "Actions": "00100", "ActionPRIZ6001": "777"}])",
                          false)
                  .error,
              QString());
    // Three documents: the first two cite the same invoice number and date, and the third cites
    // another number.
    WriteDayFile(work.File("day.dbf"), {{kDay, "A-1", "счет 15 от 01.02.2026"},
                                        {kDay, "A-2", "по счету 15 от 01.02.2026"},
                                        {kDay, "A-3", "счет 16 от 01.02.2026"}});
    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    dialogs.ExpectOpenFiles({work.File("day.dbf")});
    dialogs.ExpectMessage("Загружено 3 новых операций.");
    QTest::mouseClick(form.findChild<QPushButton*>("LoadFromABS"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Done());
    OpersItModel* model = form.Model();
    // The column is found by field name instead of a fixed index, and stays -1 if it is absent.
    int prizColumn = -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->ColumnField(column) == "PRIZ6001")
            prizColumn = column;
    }
    // Each row is rendered as its group and its value, for example "2 777".
    auto marks = [&] {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + u' ' + model->index(row, prizColumn).data().toString();
        return rows;
    };
    // Two documents of one group, marked twice: the group of the second.
    EXPECT_EQ(marks(), (QStringList{"2 777", "2 777"}));

    // What was changed meanwhile goes; the marks come back as the rules make them.
    {
        // Bookmark 1 of the marked table is edited by hand, given the value "1" and group 9.
        TableCursor marked(*store, kOpersItTable);
        ASSERT_TRUE(marked.GotoBookmark(1));
        marked.Edit();
        marked.Field("PRIZ6001").SetAsString("1");
        marked.Field("Group").SetAsInteger(9);
        marked.Post();
    }
    // Recalc rebuilds the marks from nothing: both rows return to "2 777", so the hand edit is
    // gone.
    form.findChild<QAction*>("OnRecalc")->trigger();
    EXPECT_EQ(marks(), (QStringList{"2 777", "2 777"}));
    EXPECT_TRUE(form.findChild<QPushButton*>("LoadFromABS")->isEnabled());
    EXPECT_TRUE(form.findChild<QProgressBar*>("ProgressBar")->isHidden());
}

TEST_F(TOpersFormTest, KeepsItsPlacement)
{
    ScriptedDialogs dialogs;
    {
        // The first form is rejected and destroyed at the end of this scope, before the second
        // form is built. The second form then starts with the first form's size and column 8
        // width.
        TOpersForm form(*store, *messages, participants);
        form.show();
        form.setGeometry(120, 90, 900, 600);
        form.Grid()->setColumnWidth(8, 333);
        form.reject();
    }
    TOpersForm again(*store, *messages, participants);
    // Only the size is compared, not the position.
    EXPECT_EQ(again.geometry().size(), QSize(900, 600));
    EXPECT_EQ(again.Grid()->columnWidth(8), 333);
}

// The enabled rules are read as the window opens, and again when the rule list closes, whatever was done in it.
TEST_F(TOpersFormTest, ReadsTheEnabledRulesAgainAfterTheRuleList)
{
    // Appends a rule with the given name and enabled flag, and returns its bookmark for comparing
    // with the form's list.
    auto addRule = [&](const QString& name, int enable) {
        TableCursor rules(*store, kRulesTable);
        rules.Append();
        rules.Field("Name").SetAsString(name);
        rules.Field("Enable").SetAsInteger(enable);
        rules.Field("EnRules").SetAsString("100000000000000");
        rules.Post();
        return rules.Bookmark();
    };
    const qint64 first = addRule("Крупные суммы", 1);
    const qint64 second = addRule("Обналичивание", 0);
    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    // Only the enabled rule is read when the window opens.
    ASSERT_EQ(form.Rules().size(), 1u);
    EXPECT_EQ(form.Rules()[0].ID, first);

    bool listShown = false;
    // Runs inside the rule list's modal loop. It records that the list opened, enables the second
    // rule directly in the table, then rejects the list, so the rereading below follows even a
    // reject.
    QTimer::singleShot(0, [&] {
        QWidget* list = QApplication::activeModalWidget();
        listShown = list && list->objectName() == "TRulesForm";
        TableCursor rules(*store, kRulesTable);
        if (rules.GotoBookmark(second)) {
            rules.Edit();
            rules.Field("Enable").SetAsInteger(1);
            rules.Post();
        }
        if (auto* dialog = qobject_cast<QDialog*>(list))
            dialog->reject();
    });
    form.findChild<QPushButton*>("OnRules")->click();
    EXPECT_TRUE(listShown);
    // Both rules are enabled now, with the second rule at index 1.
    ASSERT_EQ(form.Rules().size(), 2u);
    EXPECT_EQ(form.Rules()[1].ID, second);
}

// F2 sends the selected rows in the grid's order, whatever the order of selecting; nothing selected is refused.
TEST_F(TOpersFormTest, SendsTheSelectedRowsByF2)
{
    LoadDay({{kDay, "A-1", "счет 1"}, {kDay, "A-2", "счет 2"}, {kDay, "A-3", "счет 3"}});
    Mark(1, kDay, 0, "1001");
    Mark(2, kDay, 0, "5002");
    Mark(3, kDay, 0, "6001");
    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    QTableView* grid = form.Grid();
    grid->clearSelection();
    // With nothing selected, sending shows a message and writes nothing.
    dialogs.ExpectMessage("Нет выделенных документов");
    form.findChild<QAction*>("PopSend")->trigger();
    ASSERT_TRUE(dialogs.Done());

    // Rows 2 and then 0 are selected. The saved messages still come in grid order, 1001 then 6001,
    // not in the order of selecting.
    grid->selectionModel()->select(form.Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(form.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.ExpectMessage("На отправку перенесено 2 операций");
    // The form is made active and the grid focused, so the F2 key press reaches the window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().back().caption, "Готово");
    EXPECT_EQ(form.findChild<QPushButton*>("LoadFromABS")->text(), "Загрузить из АБС");
    EXPECT_TRUE(form.findChild<QPushButton*>("LoadFromABS")->isEnabled());
    // Two messages are saved, and the first record of the message table is the top row of the
    // grid.
    TableCursor saved(*store, kMessageTable);
    ASSERT_EQ(saved.RecordCount(), 2);
    saved.First();
    EXPECT_EQ(saved.Field("VO").AsString(), "1001");
    saved.Next();
    EXPECT_EQ(saved.Field("VO").AsString(), "6001");
}

// "Передать в Excel": the chooser, a new book in the remembered folder, then rows added to it.
TEST_F(TOpersFormTest, ListsTheSelectedRowsInAWorkbook)
{
    LoadDay({{kDay, "A-1", "счет 1"}, {kDay, "A-2", "счет 2"}, {kDay, "A-3", "счет 3"}});
    Mark(1, kDay, 0, "1001");
    Mark(2, kDay, 0, "5002");
    Mark(3, kDay, 0, "6001");
    QDir().mkpath(work.File("books"));
    // The remembered book folder is written into the ini before the form is built.
    IniFile ini(work.File("Mirta.ini"));
    ini.WriteString("LastProp", "ExcelDir", work.File("books") + "/");
    ini.Save();
    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    QStringList opened;
    // openBook is replaced so that paths are recorded instead of books being opened.
    form.ExcelList().openBook = [&opened](const QString& path) { opened.append(path); };
    form.show();
    QTableView* grid = form.Grid();
    grid->selectAll();

    // Answers the chooser: the entries it offered, then the entry `row` by OK or by a double click.
    QStringList offered;
    // Queues a reply for the next chooser. It records every entry offered, checks the title and
    // that row 0 is current, then picks entry `row` either by OK or by emitting a double click.
    auto answer = [&](int row, bool doubleClick) {
        QTimer::singleShot(0, [&offered, row, doubleClick] {
            auto* chooser = qobject_cast<TSelBookForm*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            auto* list = chooser->findChild<QListWidget*>("BookList");
            offered.clear();
            for (int i = 0; i < list->count(); ++i)
                offered.append(list->item(i)->text());
            EXPECT_EQ(chooser->windowTitle(), "Укажите книгу");
            EXPECT_EQ(list->currentRow(), 0);
            SaveShot(chooser, QStringLiteral("TSelBookForm_%1").arg(list->count()));
            list->setCurrentRow(row);
            if (doubleClick)
                emit list->itemDoubleClicked(list->item(row));
            else
                chooser->findChild<QPushButton*>("OKBtn")->click();
        });
    };
    // First export: only "Новый файл" is offered, so a new book named after today's date is
    // created in the remembered folder and opened.
    answer(0, false);
    form.findChild<QAction*>("PopExcel")->trigger();
    EXPECT_EQ(offered, QStringList{"Новый файл"});
    const QString path = work.File("books/Операции " + QDate::currentDate().toString("dd.MM.yyyy") + ".xlsx");
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(QFile::exists(path));

    grid->clearSelection();
    grid->selectionModel()->select(form.Model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The second export picks entry 1, the book just created, by a double click. The single
    // selected row is added after the rows already in that book.
    answer(1, true);
    form.findChild<QAction*>("PopExcel")->trigger();
    EXPECT_EQ(offered, (QStringList{"Новый файл", QFileInfo(path).fileName()}));
    ASSERT_EQ(form.ExcelList().Books().size(), 1u);
    const XlsxBook& book = form.ExcelList().Books()[0]->book;
    // The book has one title row, the three rows of the first export end at row 4, and the row
    // added now is row 5, whose second column holds 5002.
    EXPECT_EQ(book.LastRow(), 5);
    EXPECT_EQ(book.Text(5, 2), "5002");
    EXPECT_EQ(opened.size(), 2);

    // Cancelling writes nothing.
    QTimer::singleShot(0, [] {
        if (auto* chooser = qobject_cast<TSelBookForm*>(QApplication::activeModalWidget()))
            chooser->findChild<QPushButton*>("CancelBtn")->click();
    });
    // Cancel in the chooser adds no row and opens nothing.
    form.findChild<QAction*>("PopExcel")->trigger();
    EXPECT_EQ(book.LastRow(), 5);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(dialogs.Done());
    SaveShot(&form, QStringLiteral("TOpersForm_excel"));
}

// The rules' spreadsheet action writes its rows into a new book of the window's list, without asking, and opens it.
TEST_F(TOpersFormTest, TheRulesSpreadsheetActionWritesANewBook)
{
    // One enabled rule with a spreadsheet action. Processing after the load writes its rows to a
    // book without showing the chooser.
    ASSERT_EQ(ImportRules(*store, R"([{"Name": "В Excel", "Enable": 1, "EnRules": "000010000000000",
                                       "Actions": "00010"}])",
                          false)
                  .error,
              QString());
    WriteDayFile(work.File("day.dbf"),
                 {{kDay, "A-1", "счет 15 от 01.02.2026"}, {kDay, "A-2", "по счету 15 от 01.02.2026"}});
    QDir().mkpath(work.File("books"));
    IniFile ini(work.File("Mirta.ini"));
    ini.WriteString("LastProp", "ExcelDir", work.File("books") + "/");
    ini.Save();
    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    QStringList opened;
    form.ExcelList().openBook = [&opened](const QString& path) { opened.append(path); };
    form.show();
    dialogs.ExpectOpenFiles({work.File("day.dbf")});
    dialogs.ExpectMessage("Загружено 2 новых операций.");
    QTest::mouseClick(form.findChild<QPushButton*>("LoadFromABS"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Done());
    // The book is named as in the previous test and placed in the folder from the ini.
    const QString path = work.File("books/Операции " + QDate::currentDate().toString("dd.MM.yyyy") + ".xlsx");
    EXPECT_EQ(opened, QStringList{path});
    ASSERT_EQ(form.ExcelList().Books().size(), 1u);
    EXPECT_GE(form.ExcelList().RowCounter(), 4); // the titles, then a row per marked document
    // The closing message says where the book went.
    EXPECT_TRUE(dialogs.Boxes().back().text.contains(QDir::toNativeSeparators(path)))
        << dialogs.Boxes().back().text.toStdString();

    // Processing the day again writes a second book and says so.
    dialogs.ExpectMessage(QFileInfo(path).completeBaseName() + " (2).xlsx");
    // Recalc writes a second book, whose name gets " (2)" before the extension, and the message
    // naming it is expected.
    form.findChild<QAction*>("OnRecalc")->trigger();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(opened.size(), 2);
}
} // namespace

// "Поиск" (F7): forward from the operation after the current one, in the current column, letter case ignored; the
// text of the last search comes back selected, and the field takes no more than the column's field holds.
TEST_F(TOpersFormTest, SearchesTheCurrentColumnFromTheNextOperation)
{
    DayDocument large{kDay, "A-3", "за услуги"};
    large.sume = "1250000.50";
    LoadDay(
        {{kDay, "A-1", "оплата по счету"}, {kDay, "A-2", "ВОЗВРАТ займа"}, large, {kDay, "A-4", "возврат средств"}});
    // The grid's order is that of the kinds of operation, not of the IDs.
    Mark(1, kDay, 0, "1001");
    // Kinds 1001 to 1004 on IDs 1 to 4 make grid row i hold document i + 1.
    Mark(2, kDay, 0, "1002");
    Mark(3, kDay, 0, "1003");
    Mark(4, kDay, 0, "1004");
    ScriptedDialogs dialogs;
    TOpersForm form(*store, *messages, participants);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView* grid = form.Grid();
    OpersItModel* model = form.Model();
    ASSERT_EQ(model->rowCount(), 4);
    // Grid column indexes of the purpose text, the kind, the date and the amount; the asserts
    // below confirm two of them by field name.
    const int purpose = 8, vo = 1, data = 3, sume = 4;
    ASSERT_EQ(model->ColumnField(purpose), "PRIM_1");
    ASSERT_EQ(model->ColumnField(sume), "SUME");
    // Moves the current cell and gives the grid focus, so the search starts from that cell.
    auto at = [&](int row, int column) {
        grid->setCurrentIndex(model->index(row, column));
        grid->setFocus();
    };
    SearchPrompt seen;
    // The answer is set up once the window is active again: waiting for that runs the pending events.
    auto pressF7 = [&](const QString& text) {
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        AnswerSearch(text, &seen);
        // F7 opens the prompt modally. The queued answer fills it inside that loop, so keyClick
        // returns with the search already done.
        QTest::keyClick(grid, Qt::Key_F7);
        ASSERT_TRUE(seen.shown);
    };

    // By the key: lower case finds the upper-case Cyrillic text of the second row.
    at(0, purpose);
    pressF7("возврат");
    EXPECT_EQ(seen.selected, "");
    // The purpose column's field holds 254 characters.
    EXPECT_EQ(seen.maxLength, 254);
    // From row 0 the search starts at row 1. "ВОЗВРАТ займа" matches the lower-case "возврат"
    // because letter case is ignored.
    EXPECT_EQ(grid->currentIndex(), model->index(1, purpose));
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(Text(form, "m_PRIM"), "ВОЗВРАТ займа");

    // Again: the text comes back selected, and the row found is not found again.
    pressF7("возврат");
    EXPECT_EQ(seen.selected, "возврат");
    // The next search starts after row 1, passes row 2 ("за услуги") and stops at row 3.
    EXPECT_EQ(grid->currentIndex(), model->index(3, purpose));

    // Nothing after the last match: the message, and the grid stays; the search does not start over at the top.
    dialogs.ExpectMessage("Не найдено.");
    pressF7("возврат");
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().back().text, "Не найдено.");
    // After the message the current cell stays at row 3.
    EXPECT_EQ(grid->currentIndex(), model->index(3, purpose));

    // From the menu, in the kind of operation: the field holds four characters, so "100399" is cut to "1003".
    at(0, vo);
    AnswerSearch("100399", &seen);
    form.findChild<QAction*>("PopSearch")->trigger();
    EXPECT_EQ(seen.maxLength, 4);
    // The kind column's field takes 4 characters, so "100399" is cut to "1003", which is found in
    // row 2.
    EXPECT_EQ(seen.taken, "1003");
    EXPECT_EQ(grid->currentIndex(), model->index(2, vo));

    // A date is searched as the grid shows it, an amount as shown or as typed plainly.
    at(0, data);
    pressF7("02.03.2026");
    // Every document has kDay's date, so from row 0 the next match is row 1.
    EXPECT_EQ(grid->currentIndex(), model->index(1, data));
    dialogs.ExpectMessage("Не найдено.");
    // The same date in ISO form matches nothing, since the grid shows dates day first.
    pressF7("2026-03");
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(grid->currentIndex(), model->index(1, data));
    // Both the locale-formatted amount and the plain decimal find row 2, the only document given
    // an amount.
    for (const QString& amount : {QStringLiteral("1 250 000,5"), QStringLiteral("1250000.5")}) {
        at(0, sume);
        pressF7(amount);
        EXPECT_EQ(grid->currentIndex(), model->index(2, sume)) << amount.toStdString();
    }
}
