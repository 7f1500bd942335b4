/*
 * Drives the code directory windows (currency, country, territory and operation type) through
 * their grids, actions and buttons, using a new keyed store in a temporary work folder. Each
 * window is built with a code, and the tests read back which row that made current. The currency
 * window also edits the store's table in edit mode. The territory and operation windows load text
 * files from the work folder and throw DirectoryFileError when the file is absent. Message boxes
 * are answered by scripted dialogs in the order they are expected, and a screenshot is saved of
 * each window.
 */
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "directories/CodeDirectories.h"
#include "directories/CodeDirectoryTables.h"
#include "directories/TCurForm.h"
#include "directories/TOkatoForm.h"
#include "directories/TOksmForm.h"
#include "directories/TOperForm.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects the horizontal header text of every column, left to right.
QStringList Titles(QAbstractItemModel* model)
{
    QStringList titles;
    for (int i = 0; i < model->columnCount(); ++i)
        titles << model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

// A single click first selects the row, then a double click at the centre of its first cell, which
// lies inside the viewport, triggers the view's activation.
void DoubleClickRow(QAbstractItemView* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

class CodeDirectoryWindowsTest : public ::testing::Test
{
protected:
    // A newly opened store already holds the currency and country tables, as the lookups below on
    // codes 8, 36, 98 and 64300 show.
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(CodeDirectoryWindowsTest, CurrencyWindowListsInUseFirstAndFindsTheGivenCode)
{
    {
        // The cursor lives only in this block, so it is destroyed before the window reads the
        // table.
        TableCursor currencies(*store, kCurrencyTable);
        currencies.SetIndexFieldNames("IntCode");
        // FindKey searches on the IntCode index just set; 8 is looked up as an integer.
        ASSERT_TRUE(currencies.FindKey({8}));
        currencies.Edit();
        currencies.Field("NotUse").SetAsInteger(1);
        currencies.Post();
    }
    ScriptedDialogs dialogs;
    // The code passed in picks the current row: "036" lands on AUD.
    TCurForm form(*store, "036");
    form.show();
    SaveShot(&form, "TCurForm");
    EXPECT_EQ(form.windowTitle(), "Валюта");
    EXPECT_EQ(Titles(form.Model()), QStringList({"Числ. код", "Симв. код", "Наименование", "Не используется"}));
    EXPECT_EQ(form.CurrentValue("StrCode"), "AUD");
    // Lek (8) is not in use: it comes after every currency in use.
    const int rows = form.Model()->rowCount();
    // The last row after sorting is the currency marked not in use, and its check column shows
    // Checked.
    EXPECT_EQ(form.Model()->Value(rows - 1, "IntCode").toInt(), 8);
    EXPECT_EQ(form.Model()->data(form.Model()->index(rows - 1, 3), Qt::CheckStateRole), Qt::Checked);

    // Letter codes such as A98 and RUR are found as well as digit codes. An unknown code such as
    // zzz leaves the first row current.
    EXPECT_EQ(TCurForm(*store, "A98").CurrentValue("Name"), "Золото");
    EXPECT_EQ(TCurForm(*store, "RUR").CurrentValue("IntCode").toInt(), 810);
    EXPECT_EQ(TCurForm(*store, "zzz").CurrentRow(), 0);

    // Double-clicking row 2 accepts the dialog and leaves row 2 as the current row.
    DoubleClickRow(form.Grid(), 2);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.CurrentRow(), 2);
}

TEST_F(CodeDirectoryWindowsTest, EditModeChangesAddsAndDeletesRowsOfTheTable)
{
    ScriptedDialogs dialogs;
    TCurForm form(*store, "A98");
    form.show();
    auto* editMode = form.findChild<QAction*>("EditModeAction");
    auto* add = form.findChild<QAction*>("AddAction");
    auto* remove = form.findChild<QAction*>("DeleteAction");
    ASSERT_TRUE(editMode && add && remove);
    EXPECT_EQ(editMode->text(), "Перейти в режим редактирования");
    EXPECT_FALSE(add->isEnabled());
    // Outside edit mode the Add action is disabled and cells are read-only.
    EXPECT_FALSE(form.Model()->flags(form.Model()->index(0, 2)) & Qt::ItemIsEditable);

    editMode->trigger();
    EXPECT_TRUE(form.EditMode());
    // In edit mode the grid selects single cells instead of whole rows.
    EXPECT_EQ(form.Grid()->selectionBehavior(), QAbstractItemView::SelectItems);
    SaveShot(&form, "TCurForm_editing");
    const int gold = form.CurrentRow();
    // Each setData is written to the store at once, as the separate cursor below reads.
    EXPECT_TRUE(form.Model()->setData(form.Model()->index(gold, 2), "Золото (г)", Qt::EditRole));
    EXPECT_TRUE(form.Model()->setData(form.Model()->index(gold, 3), Qt::Checked, Qt::CheckStateRole));

    TableCursor currencies(*store, kCurrencyTable);
    currencies.SetIndexFieldNames("StrCode");
    ASSERT_TRUE(currencies.FindKey({"A98"}));
    EXPECT_EQ(currencies.Field("Name").AsString(), "Золото (г)");
    EXPECT_EQ(currencies.Field("NotUse").AsInteger(), 1);

    // A value the field cannot hold: the store's message, and the row stays as the table has it.
    dialogs.ExpectMessage("");
    const int row = form.Model()->FindRow("StrCode", "A98");
    // "много" cannot go into the integer IntCode field, so setData returns false, a single message
    // box appears, and the row keeps 98.
    EXPECT_FALSE(form.Model()->setData(form.Model()->index(row, 0), "много", Qt::EditRole));
    EXPECT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(form.Model()->Value(row, "IntCode").toInt(), 98);

    const qint64 before = currencies.RecordCount();
    // Add appends a record to the store straight away and makes it the current row, so setting its
    // code then registers B99.
    add->trigger();
    EXPECT_EQ(currencies.RecordCount(), before + 1);
    const int added = form.CurrentRow();
    EXPECT_TRUE(form.Model()->setData(form.Model()->index(added, 1), "B99", Qt::EditRole));
    EXPECT_TRUE(CheckCUR(*store, "B99"));

    form.SelectRow(form.Model()->FindRow("StrCode", "B99"));
    // Deleting asks first: No keeps the record, and Yes removes it and brings the record count
    // back to where it started.
    dialogs.ExpectMessage("Удалить запись?", Answer::No);
    remove->trigger();
    EXPECT_TRUE(CheckCUR(*store, "B99"));
    dialogs.ExpectMessage("Удалить запись?", Answer::Yes);
    remove->trigger();
    EXPECT_FALSE(CheckCUR(*store, "B99"));
    EXPECT_EQ(currencies.RecordCount(), before);
    EXPECT_TRUE(dialogs.Done());
}

TEST_F(CodeDirectoryWindowsTest, CountryWindowByNameFindsTheFirstThreeCharacters)
{
    ScriptedDialogs dialogs;
    // The five-digit code 64300 makes Российская Федерация current, while row 0 stays Австралия,
    // so the search moved the current row.
    TOksmForm form(*store, "64300");
    form.show();
    SaveShot(&form, "TOksmForm");
    EXPECT_EQ(form.windowTitle(), "Коды стран");
    EXPECT_EQ(Titles(form.Model()), QStringList({"Код", "Наименование"}));
    EXPECT_EQ(form.CurrentValue("Name"), "Российская Федерация");
    EXPECT_EQ(form.Model()->data(form.Model()->index(0, 1), Qt::DisplayRole).toString(), "Австралия");
    EXPECT_EQ(TOksmForm(*store, "64").CurrentRow(), 0); // too short to look for
    EXPECT_NE(form.findChild<QAction*>("EditModeAction"), nullptr);

    // Escape rejects the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(CodeDirectoryWindowsTest, TerritoryWindowNeedsItsFileAndFindsTheCode)
{
    ScriptedDialogs dialogs;
    // okato.txt is not yet in the work folder, so building the window throws.
    EXPECT_THROW(TOkatoForm("45"), DirectoryFileError);
    work.CopyData("okato.txt");
    TOkatoForm form("45");
    form.show();
    SaveShot(&form, "TOkatoForm");
    EXPECT_EQ(form.windowTitle(), "ОКАТО");
    EXPECT_EQ(Titles(form.Grid()->model()), QStringList({"Код", "Наименование субъекта"}));
    EXPECT_EQ(form.SelectedCode(), "45");
    EXPECT_EQ(form.SelectedName(), "г. Москва");
    // A one-character code finds nothing and leaves the row with code 00 selected.
    EXPECT_EQ(TOkatoForm("4").SelectedCode(), "00");

    // Cancel rejects. The window is then shown again, and a double-click on row 3 accepts it and
    // leaves row 3 current.
    form.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.show();
    DoubleClickRow(form.Grid(), 3);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Grid()->currentRow(), 3);
}

TEST_F(CodeDirectoryWindowsTest, OperationWindowIndentsShortensAndInserts)
{
    ScriptedDialogs dialogs;
    // Without oper.txt the window throws. An empty file builds a window with no rows, a disabled
    // Insert button and an empty selected code.
    EXPECT_THROW(TOperForm(), DirectoryFileError);
    work.Write("oper.txt", "");
    {
        TOperForm empty;
        EXPECT_FALSE(empty.InsertButton()->isEnabled());
        EXPECT_EQ(empty.SelectedCode(), "");
    }
    // Each line holds a code and a name separated by a tab.
    work.Write("oper.txt", "1000\tОперации с наличными\n1001\tПокупка валюты физическим лицом\n");
    TOperForm form;
    form.show();
    SaveShot(&form, "TOperForm");
    EXPECT_EQ(form.windowTitle(), "Виды операций");
    EXPECT_EQ(Titles(form.Grid()->model()), QStringList({"Код", "Наименование операции"}));
    EXPECT_EQ(form.Grid()->item(0, 1)->text(), "Операции с наличными");
    // Code 1001 is shown with a five-space indent and its name shortened to "физ. лицом", while
    // code 1000 stays as written.
    EXPECT_EQ(form.Grid()->item(1, 1)->text(), "     Покупка валюты физ. лицом");
    // The first row is selected when the window opens.
    EXPECT_EQ(form.SelectedCode(), "1000");
    EXPECT_TRUE(form.InsertButton()->isEnabled());
    EXPECT_EQ(form.findChild<QPushButton*>("CloseButton")->text(), "Закрыть");

    DoubleClickRow(form.Grid(), 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedCode(), "1001");

    // The real file as shipped.
    work.CopyData("oper.txt");
    TOperForm shipped;
    shipped.show();
    SaveShot(&shipped, "TOperForm_shipped");
    // The shipped file loads with at least one row.
    EXPECT_GT(shipped.Grid()->rowCount(), 0);
}

} // namespace
