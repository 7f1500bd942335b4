// "Колонки в Excel": the columns listed with their check boxes, the exported ones on top; moving by the buttons and
// by drag and drop; "Сохранить" writing the order and the switches. Then the register's "Передать в Excel" and the
// settings' button that opens the dialog.

#include "reports/TExcelPropForm.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "app/TPropDlg.h"
#include "reports/ExcelColumns.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test opens a fresh keyed store inside its own temporary directory, and the dialog reads its
// columns from that store and writes them back to it.
class TExcelPropFormTest : public ::testing::Test
{
protected:
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // Gives the field names from column 0 of every top-level row in display order, which is the
    // order the tests compare against.
    static QStringList Fields(const TExcelPropForm& form)
    {
        QStringList fields;
        for (int i = 0; i < form.List()->topLevelItemCount(); ++i)
            fields.append(form.List()->topLevelItem(i)->text(0));
        return fields;
    }
    // Sets only the current item; the button tests below also check that a moved item ends up
    // selected.
    static void Select(TExcelPropForm& form, int row) { form.List()->setCurrentItem(form.List()->topLevelItem(row)); }
    static void Press(TExcelPropForm& form, const char* button) { form.findChild<QPushButton*>(button)->click(); }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(TExcelPropFormTest, ListsTheExportedColumnsFirstWithTheirSwitches)
{
    TExcelPropForm form(*store);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Колонки в Excel");
    QTreeWidget* list = form.List();
    EXPECT_EQ(list->topLevelItemCount(), static_cast<int>(ReadExcelColumns(*store).size()));
    EXPECT_EQ(Fields(form).mid(0, 9),
              (QStringList{"NUMB_P", "DATE_P", "DATA", "VO", "SUME", "NAMEU0", "NAMEU3", "PRIM", "STATUS"}));
    EXPECT_EQ(list->topLevelItem(5)->text(1), "Наименование (ФИО) (плательщик)");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), i < 8 ? Qt::Checked : Qt::Unchecked) << i;
    for (const char* button : {"UpBtn", "DownBtn", "OKBtn", "CancelBtn"})
        EXPECT_TRUE(form.findChild<QPushButton*>(button)->isVisible()) << button;
    SaveShot(&form, "TExcelPropForm");
}

TEST_F(TExcelPropFormTest, UpAndDownMoveTheSelectedColumnByOne)
{
    TExcelPropForm form(*store);
    form.show();
    const QStringList start = Fields(form);
    // Index of the bottom row, used for the cases that try to move past the end.
    const int last = static_cast<int>(start.size()) - 1;
    struct Case
    {
        int selected; // -1: nothing selected
        const char* button;
        int landsAt; // -1: nothing moves
    };
    // The cases cover moving past the top, past the bottom and with nothing chosen, where the
    // order must stay as it was, and three one-step moves. For example, {3, "UpBtn", 2} swaps rows
    // 3 and 2.
    const Case cases[] = {
        {0, "UpBtn", -1},  {last, "DownBtn", -1}, {-1, "UpBtn", -1},           {-1, "DownBtn", -1},
        {0, "DownBtn", 1}, {3, "UpBtn", 2},       {last - 1, "DownBtn", last},
    };
    for (const Case& c : cases) {
        // Called before each case; every case compares against the starting order, so the list has
        // to be back in that order before the next button press.
        form.FormShow();
        // Both the selection and the current item are cleared, so the cases with -1 really have
        // nothing for the buttons to act on.
        form.List()->clearSelection();
        form.List()->setCurrentItem(nullptr);
        if (c.selected >= 0)
            Select(form, c.selected);
        Press(form, c.button);
        QStringList expected = start;
        if (c.landsAt >= 0) {
            // QStringList::move gives the order expected after the move; the moved item must also
            // be current and selected.
            expected.move(c.selected, c.landsAt);
            EXPECT_EQ(form.List()->currentItem()->text(0), start[c.selected]);
            EXPECT_TRUE(form.List()->currentItem()->isSelected());
        }
        EXPECT_EQ(Fields(form), expected) << c.selected << " " << c.button;
    }
}

// Trace: row 0 dropped on row 3 gives move(0, 2), and row 4 dropped on row 1 gives move(4, 1). In
// both cases the dropped column ends up directly above the row it was dropped on.
TEST_F(TExcelPropFormTest, ADroppedColumnTakesThePlaceOfTheOneUnderThePointer)
{
    TExcelPropForm form(*store);
    form.show();
    const QStringList start = Fields(form);
    struct Case
    {
        int from;
        int onto;
        int landsAt;
    };
    for (const Case& c : {Case{0, 3, 2}, Case{4, 1, 1}}) {
        form.FormShow();
        Select(form, c.from);
        QTreeWidget* list = form.List();
        // What a drag of the item carries, carried in and dropped on the middle of the target's row.
        std::unique_ptr<QMimeData> data(list->model()->mimeData({list->currentIndex()}));
        const QPointF at = list->visualItemRect(list->topLevelItem(c.onto)).center();
        // Enter, move and drop are sent in the order a real drag produces them, all at the centre
        // of the target row.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        QStringList expected = start;
        expected.move(c.from, c.landsAt);
        EXPECT_EQ(Fields(form), expected) << c.from << " onto " << c.onto;
        EXPECT_EQ(list->currentItem()->text(0), start[c.from]);
    }
}

// Trace: DATE_P is unchecked and STATUS checked, then STATUS is moved above PRIM. That leaves
// eight enabled columns, ending with STATUS then PRIM.
TEST_F(TExcelPropFormTest, SaveWritesThePositionsAndTheSwitches)
{
    QStringList saved;
    {
        TExcelPropForm form(*store);
        form.show();
        form.List()->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // DATE_P off
        form.List()->topLevelItem(8)->setCheckState(0, Qt::Checked);   // STATUS on
        Select(form, 8);
        Press(form, "UpBtn"); // STATUS before PRIM
        saved = Fields(form);
        Press(form, "OKBtn");
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    QStringList enabled;
    for (const ExcelColumn& column : EnabledExcelColumns(*store))
        enabled.append(column.field);
    EXPECT_EQ(enabled, (QStringList{"NUMB_P", "DATA", "VO", "SUME", "NAMEU0", "NAMEU3", "STATUS", "PRIM"}));
    // Every column has the place it had in the list.
    for (const ExcelColumn& column : ReadExcelColumns(*store))
        EXPECT_EQ(column.pos, saved.indexOf(column.field) + 1) << column.field.toStdString();

    // "Отмена" keeps nothing.
    TExcelPropForm form(*store);
    form.show();
    form.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Press(form, "CancelBtn");
    // Still the eight columns left by the save above, so the column unchecked before Cancel was
    // not written.
    EXPECT_EQ(EnabledExcelColumns(*store).size(), 8u);
}

// The queued check runs inside the modal loop that the click starts, then rejects the form so that
// click can return.
TEST_F(TExcelPropFormTest, TheSettingsOpenTheDialog)
{
    ScriptedDialogs dialogs;
    work.Write("Mirta.ini", "");
    TPropDlg dialog(Settings{}, nullptr);
    dialog.SetStore(store.get());
    auto* button = dialog.findChild<QPushButton*>("ExcelBtn");
    ASSERT_TRUE(button->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* form = qobject_cast<TExcelPropForm*>(QApplication::activeModalWidget());
        shown = form != nullptr;
        if (form)
            form->reject();
    });
    button->click();
    EXPECT_TRUE(shown);
}

// Three messages with NUMB_P 1 to 3 are appended. Rows 2 and 0 are then selected, which is why the
// confirmation counts 2 operations.
TEST_F(TExcelPropFormTest, TheRegisterPassesTheSelectedRows)
{
    for (int i = 1; i <= 3; ++i) {
        TableCursor table(*store, kMessageTable);
        table.Append();
        table.Field("NUMB_P").SetAsInteger(i);
        table.Field("VO").SetAsString("1001");
        table.Field("DATE_P").SetAsDate(QDate(2026, 12, 12));
        table.Post();
    }
    // The register window reads these two code lists when it starts.
    for (const char* name : {"docspers.txt", "docsstay.txt"})
        work.CopyData(QString::fromLatin1(name));
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    QStringList opened;
    // Replaced so the test records the path of the book to open instead of opening it.
    form.openBook = [&opened](const QString& path) {
        opened.append(path);
        return true;
    };
    form.show();
    auto* menu = form.findChild<QAction*>("OnToExcel");
    ASSERT_TRUE(menu->isEnabled());
    EXPECT_TRUE(form.findChild<QAction*>("PopExcel")->isEnabled());

    form.Grid()->clearSelection();
    form.Grid()->selectionModel()->select(form.Model()->index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.Grid()->selectionModel()->select(form.Model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The save-file answer has no extension; the book is expected under that name with ".xlsx"
    // added.
    dialogs.ExpectMessage("Передать в Excel 2 операций?", Answer::Yes).ExpectSaveFile(work.File("book"));
    menu->trigger();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(opened, QStringList{work.File("book.xlsx")});
    EXPECT_TRUE(QFile::exists(work.File("book.xlsx")));
}

} // namespace
