#pragma once

#include <QDialog>

class KeyedStore;
class QTreeWidget;

// "Колонки в Excel": the columns of the spreadsheet export of messages, each with a check box, in the order they
// go into the book. "Вверх", "Вниз" and drag and drop move the selected column; "Сохранить" writes the order and
// the check boxes into "excelexp_dbt".
class TExcelPropForm : public QDialog
{
    Q_OBJECT

public:
    explicit TExcelPropForm(KeyedStore& store, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_List; }
    // Moves the item at `from` to `to` as a copy put in at `to` before the item leaves its old place; nothing
    // happens when either is negative or `to` is beyond the end.
    void Move(int from, int to);

public slots:
    void FormShow();
    void OnUp();
    void OnDown();
    void OKBtnClick();

private:
    KeyedStore& m_Store;
    QTreeWidget* m_List = nullptr;
};
