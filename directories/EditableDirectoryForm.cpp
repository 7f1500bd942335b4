/*
 * Builds a dialog around a DirectoryTableModel and a QTableView and switches both between a browse
 * mode and an edit mode. In browse mode whole rows are selected, nothing can be edited, and a
 * double click accepts the dialog. In edit mode single cells are selected and edited, and the
 * Insert and Ctrl+Delete keys or the context actions add and delete records through the model.
 * Callers read the chosen row afterwards through CurrentRow or CurrentValue.
 */
#include "directories/EditableDirectoryForm.h"

#include "common/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

EditableDirectoryForm::EditableDirectoryForm(KeyedStore& store,
                                             const QString& table,
                                             const QString& keyOrder,
                                             std::vector<DirectoryTableModel::Column> columns,
                                             const QString& caption,
                                             QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    // The model is a child of the dialog and is deleted with it.
    m_Model = new DirectoryTableModel(store, table, keyOrder, std::move(columns), this);
    m_Grid = new QTableView(this);
    m_Grid->setObjectName(QStringLiteral("Grid"));
    m_Grid->setModel(m_Model);
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Grid->verticalHeader()->hide();
    m_Grid->horizontalHeader()->setStretchLastSection(true);
    m_Grid->resizeColumnsToContents();
    for (int column = 0; column < m_Model->columnCount(); ++column) // long names must not hide the flags
        m_Grid->setColumnWidth(column, std::min(m_Grid->columnWidth(column), 280));
    connect(m_Grid, &QTableView::doubleClicked, this, [this] {
        // In edit mode a double click opens the cell editor instead of closing the dialog.
        if (!EditMode())
            accept();
    });

    m_EditModeAction = new QAction(QStringLiteral("Перейти в режим редактирования"), this);
    m_EditModeAction->setObjectName(QStringLiteral("EditModeAction"));
    connect(m_EditModeAction, &QAction::triggered, this, [this] { SetEditMode(true); });
    m_AddAction = new QAction(QStringLiteral("Добавить запись\tIns"), this);
    m_AddAction->setObjectName(QStringLiteral("AddAction"));
    connect(m_AddAction, &QAction::triggered, this, &EditableDirectoryForm::AddRecord);
    m_DeleteAction = new QAction(QStringLiteral("Удалить запись\tCtrl+Del"), this);
    m_DeleteAction->setObjectName(QStringLiteral("DeleteAction"));
    connect(m_DeleteAction, &QAction::triggered, this, &EditableDirectoryForm::DeleteRecord);
    m_Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu the right-click menu shows these actions, and SetEditMode enables
    // either the first one or the other two.
    m_Grid->addActions({m_EditModeAction, m_AddAction, m_DeleteAction});

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Grid);
    layout->addLayout(buttons);
    resize(560, 420);

    // This call comes after the actions exist, because SetEditMode enables and disables them.
    SetEditMode(false);
    // This does nothing for an empty table, since SelectRow checks the range.
    SelectRow(0);
}

void EditableDirectoryForm::SetEditMode(bool on)
{
    m_Model->SetEditable(on);
    m_Grid->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // In edit mode any key pressed starts editing, so typing replaces a cell's text directly.
    m_Grid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    m_EditModeAction->setEnabled(!on);
    m_AddAction->setEnabled(on);
    m_DeleteAction->setEnabled(on);
}

int EditableDirectoryForm::CurrentRow() const
{
    const QModelIndex current = m_Grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void EditableDirectoryForm::SelectRow(int row)
{
    if (row < 0 || row >= m_Model->rowCount())
        return;
    const QModelIndex index = m_Model->index(row, 0);
    m_Grid->setCurrentIndex(index);
    // setCurrentIndex only moves the focus cell. selectRow also highlights the whole row, and the
    // view is then scrolled so the row sits in the centre.
    m_Grid->selectRow(row);
    m_Grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QVariant EditableDirectoryForm::CurrentValue(const QString& field) const
{
    return m_Model->Value(CurrentRow(), field);
}

void EditableDirectoryForm::keyPressEvent(QKeyEvent* event)
{
    // These keys are handled here only in edit mode. Otherwise they, and every other key including
    // Escape, go to QDialog.
    if (EditMode() && event->key() == Qt::Key_Insert) {
        AddRecord();
        return;
    }
    if (EditMode() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        DeleteRecord();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditableDirectoryForm::AddRecord()
{
    const int row = m_Model->AddRecord();
    // A refused record (-1) leaves the current row where it was.
    if (row >= 0)
        m_Grid->setCurrentIndex(m_Model->index(row, 0));
}

void EditableDirectoryForm::DeleteRecord()
{
    const int row = CurrentRow();
    if (row < 0 || !Ui().AskYesDefaultNo(windowTitle(), QStringLiteral("Удалить запись?")))
        return;
    m_Model->DeleteRecord(row);
    // After a delete the selection stays on the same position, or moves to the new last row. For
    // example, deleting row 4 of 5 leaves 4 rows and selects row 3. For a table that is now empty
    // the row is -1 and nothing is selected.
    SelectRow(std::min(row, m_Model->rowCount() - 1));
}
