/*
 * Shows the territory codes read from okato.txt in a two-column read-only grid and reports the
 * code and name of the row left current. The grid is filled once in the constructor. SelectedCode
 * and SelectedName only read the cells of the current row, so they are meant to be read after exec
 * returns Accepted.
 */
#include "directories/TOkatoForm.h"

#include "directories/CodeDirectories.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TOkatoForm::TOkatoForm(const QString& code, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOkatoForm"));
    setWindowTitle(QStringLiteral("ОКАТО"));
    const std::vector<CodeLine> lines = ReadCodeFile(QStringLiteral("okato.txt"));

    m_Grid = new QTableWidget(static_cast<int>(lines.size()), 2, this);
    m_Grid->setObjectName(QStringLiteral("Grid"));
    m_Grid->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование субъекта")});
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Grid->verticalHeader()->hide();
    m_Grid->horizontalHeader()->setStretchLastSection(true);
    // The first row is current by default, and a matching code overrides it; an empty file leaves
    // no current row.
    int current = lines.empty() ? -1 : 0;
    for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
        const CodeLine& line = lines[static_cast<size_t>(row)];
        m_Grid->setItem(row, 0, new QTableWidgetItem(line.code));
        m_Grid->setItem(row, 1, new QTableWidgetItem(line.name));
        // A code of one character or less is ignored. For example, "4" leaves the first row
        // current, while "45" selects the row whose code is exactly "45"; if several rows match,
        // the last one wins.
        if (code.size() > 1 && line.code == code)
            current = row;
    }
    // Only the code column is sized to its contents; the name column stretches to fill the rest.
    m_Grid->resizeColumnToContents(0);
    if (current >= 0) {
        m_Grid->setCurrentCell(current, 0);
        m_Grid->scrollToItem(m_Grid->item(current, 0), QAbstractItemView::PositionAtCenter);
    }
    // A double click accepts the dialog with the clicked row already current.
    connect(m_Grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    // OK is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Grid);
    layout->addLayout(buttons);
    resize(480, 420);
}

QString TOkatoForm::SelectedCode() const
{
    const int row = m_Grid->currentRow();
    // currentRow is -1 when there is no current row, which gives an empty string.
    return row >= 0 ? m_Grid->item(row, 0)->text() : QString();
}

QString TOkatoForm::SelectedName() const
{
    const int row = m_Grid->currentRow();
    return row >= 0 ? m_Grid->item(row, 1)->text() : QString();
}
