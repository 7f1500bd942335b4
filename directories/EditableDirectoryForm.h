#pragma once

#include "directories/DirectoryTableModel.h"

#include <QDialog>

class QAction;
class QTableView;

// The window of an editable code table: a grid in one key order, "OK" (or a double click) answers the current
// row, Escape closes. The context command "Перейти в режим редактирования" makes the grid editable, so that the
// officer changes, adds and deletes rows of the table directly.
class EditableDirectoryForm : public QDialog
{
    Q_OBJECT

public:
    EditableDirectoryForm(KeyedStore& store,
                          const QString& table,
                          const QString& keyOrder,
                          std::vector<DirectoryTableModel::Column> columns,
                          const QString& caption,
                          QWidget* parent = nullptr);

    QTableView* Grid() const { return m_Grid; }
    DirectoryTableModel* Model() const { return m_Model; }
    bool EditMode() const { return m_Model->Editable(); }
    void SetEditMode(bool on);
    // The current row; -1 when the table is empty.
    int CurrentRow() const;
    void SelectRow(int row);
    // A field of the current row.
    QVariant CurrentValue(const QString& field) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRecord();
    void DeleteRecord();

    DirectoryTableModel* m_Model;
    QTableView* m_Grid;
    QAction* m_EditModeAction;
    QAction* m_AddAction;
    QAction* m_DeleteAction;
};
