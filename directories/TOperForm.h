#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

// "Виды операций": the kinds of operation of "oper.txt", group heads flush and the long words shortened.
// "Вставить" (or a double click) answers the current row. Cannot be created without the file
// (DirectoryFileError).
class TOperForm : public QDialog
{
    Q_OBJECT

public:
    explicit TOperForm(QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_Grid; }
    QPushButton* InsertButton() const { return m_Insert; }
    // The code of the current row, trimmed; empty when there is none.
    QString SelectedCode() const;

private:
    QTableWidget* m_Grid;
    QPushButton* m_Insert;
};
