#pragma once

#include <QDialog>

class QTableWidget;

// "ОКАТО": the territories of "okato.txt", read-only. Cannot be created without the file (DirectoryFileError).
class TOkatoForm : public QDialog
{
    Q_OBJECT

public:
    // Positioned on the given code, when it has more than one character.
    explicit TOkatoForm(const QString& code = {}, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_Grid; }
    // The code of the current row; empty when there is none.
    QString SelectedCode() const;
    QString SelectedName() const;

private:
    QTableWidget* m_Grid;
};
