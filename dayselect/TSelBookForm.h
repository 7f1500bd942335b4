#pragma once

#include <QDialog>
#include <optional>

class QListWidget;

// "Укажите книгу": the workbook the operations list goes into, "Новый файл" first; a double click is OK.
class TSelBookForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelBookForm(const QStringList& entries, QWidget* parent = nullptr);

    int Chosen() const;

    // Shows the chooser modally with the first entry selected; the position chosen, nothing when cancelled.
    static std::optional<int> Choose(QWidget* parent, const QStringList& entries);

private:
    QListWidget* m_List;
};
