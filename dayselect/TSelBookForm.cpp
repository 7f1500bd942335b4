/*
 * A modal chooser over the given entries whose answer is the current row's position; Choose
 * returns nothing when cancelled or when there is no row.
 */
#include "dayselect/TSelBookForm.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelBookForm::TSelBookForm(const QStringList& entries, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSelBookForm"));
    setWindowTitle(QStringLiteral("Укажите книгу"));
    auto* layout = new QVBoxLayout(this);
    m_List = new QListWidget(this);
    m_List->setObjectName(QStringLiteral("BookList"));
    m_List->addItems(entries);
    // With the first row current, OK alone answers 0; an empty list leaves the current row at -1.
    m_List->setCurrentRow(0);
    int widest = 0;
    for (const QString& entry : entries)
        widest = std::max(widest, m_List->fontMetrics().horizontalAdvance(entry));
    // Wide enough for the longest entry plus 40 pixels and never under 260: a widest entry of 300
    // gives 340.
    m_List->setMinimumWidth(std::max(260, widest + 40));
    connect(m_List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(m_List);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(sizeHint().width(), 240);
}

int TSelBookForm::Chosen() const
{
    return m_List->currentRow();
}

std::optional<int> TSelBookForm::Choose(QWidget* parent, const QStringList& entries)
{
    TSelBookForm form(entries, parent);
    // Chosen() is -1 when the list was empty, so accepting an empty list also yields nothing.
    if (form.exec() != QDialog::Accepted || form.Chosen() < 0)
        return std::nullopt;
    return form.Chosen();
}
