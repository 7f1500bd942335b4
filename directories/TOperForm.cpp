/*
 * Builds a modal picker of the operation kinds that LoadOperationKinds returns, one read-only row
 * per kind with its code and its shown name. "Вставить" or a double click accepts the dialog and
 * "Закрыть" rejects it. After an accept, the caller reads SelectedCode, which takes the code from
 * the current row.
 */
#include "directories/TOperForm.h"

#include "directories/OperationKinds.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TOperForm::TOperForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TOperForm"));
    setWindowTitle(QStringLiteral("Виды операций"));
    // The kinds are loaded once here. Their count sets the row count of the grid and decides
    // whether "Вставить" starts enabled.
    const std::vector<OperationKind> kinds = LoadOperationKinds();

    m_Grid = new QTableWidget(static_cast<int>(kinds.size()), 2, this);
    m_Grid->setObjectName(QStringLiteral("Grid"));
    m_Grid->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование операции")});
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers the codes cannot be altered in the grid before SelectedCode reads them
    // back.
    m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Grid->setWordWrap(false);
    m_Grid->verticalHeader()->hide();
    m_Grid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(kinds.size()); ++row) {
        const OperationKind& kind = kinds[static_cast<size_t>(row)];
        m_Grid->setItem(row, 0, new QTableWidgetItem(kind.code));
        m_Grid->setItem(row, 1, new QTableWidgetItem(kind.shown));
    }
    // Column 0 is sized after every item is in, so it fits the longest code; the name column takes
    // the rest because the last section stretches.
    m_Grid->resizeColumnToContents(0);
    // The first row is made current so that "Вставить" answers a row without a click. With no
    // kinds there is no current row and SelectedCode returns empty.
    if (!kinds.empty())
        m_Grid->setCurrentCell(0, 0);
    // The lambda reads m_Insert only when a double click arrives, after the constructor has
    // created it. When the list is empty, Insert is disabled, so a double click does nothing.
    connect(m_Grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_Insert->isEnabled())
            accept();
    });

    m_Insert = new QPushButton(QStringLiteral("Вставить"), this);
    m_Insert->setObjectName(QStringLiteral("InsertButton"));
    m_Insert->setDefault(true);
    m_Insert->setEnabled(!kinds.empty());
    connect(m_Insert, &QPushButton::clicked, this, &QDialog::accept);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_Insert);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Grid);
    layout->addLayout(buttons);
    resize(720, 420);
}

QString TOperForm::SelectedCode() const
{
    const int row = m_Grid->currentRow();
    // currentRow is -1 when no row is current. Every row got a column-0 item in the loop, so
    // item(row, 0) exists for any row that is not negative.
    return row >= 0 ? m_Grid->item(row, 0)->text().trimmed() : QString();
}
