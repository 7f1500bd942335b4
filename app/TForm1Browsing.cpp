/*
 * Keeps the grid, its model and the browsing cursor tbTable1 on the same message. The date and
 * file-number filter sets a key range on the cursor; RefreshGrid rereads the model and restores
 * the current row; a grid click moves the cursor. Selected rows become bookmarks in row order. A
 * message found by the find window is made current, and the window is moved off the row it covers.
 */
#include "app/TForm1.h"

#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/RegisterOrders.h"
#include "app/TFindForm.h"
#include "common/Guard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>

bool TForm1::DateFilterOn() const
{
    return m_DateFilterOn->isChecked();
}

void TForm1::OnChangeFilter()
{
    if (!tbTable1)
        return;
    // Taken before the range changes, so the message stays current when the new view still holds
    // it.
    const qint64 current = tbTable1->Bookmark();
    if (!m_DateFilterOn->isChecked()) {
        m_NumFile->setEnabled(false);
        tbTable1->CancelRange();
    } else {
        m_NumFile->setEnabled(true);
        // An index whose field names already contain NUMFILE is kept as it is; any other is
        // replaced by DATE_P;NUMFILE before the range is set.
        if (!tbTable1->IndexFieldNames().contains(QLatin1String("NUMFILE")))
            tbTable1->SetIndexFieldNames(QStringLiteral("DATE_P;NUMFILE"));
        const QDate date = DateFilter->date();
        const int number = m_NumFile->value();
        // File number 0 means any file. With a date D and number 0 the range is D alone; with
        // number 7 it is D and file 7 on both ends.
        if (number != 0)
            tbTable1->SetRange({date, number}, {date, number});
        else
            tbTable1->SetRange({date}, {date});
    }
    RefreshGrid(current);
}

void TForm1::RefreshGrid(qint64 preferred)
{
    if (!m_Model)
        return;
    m_Model->Refresh();
    // The message that was current stays current when the view still holds it; otherwise the first one.
    int row = preferred != 0 ? m_Model->RowOfBookmark(preferred) : -1;
    if (row >= 0)
        tbTable1->GotoBookmark(preferred);
    else if (m_Model->rowCount() > 0) {
        row = 0;
        tbTable1->First();
    }
    if (row >= 0) {
        // The cursor was already moved above, so the grid follows with its signals blocked and
        // OnGridCurrentChanged is not called again.
        const QSignalBlocker block(m_Grid->selectionModel());
        m_Grid->selectionModel()->setCurrentIndex(m_Model->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_Grid->scrollTo(m_Model->index(row, 0));
    }
    ShowRecordCount();
}

void TForm1::ShowRecordCount()
{
    const int count = m_Model->rowCount();
    if (!m_DateFilterOn->isChecked()) {
        m_RecordCount->setText(count == 0 ? QStringLiteral("Сообщений нет")
                                          : QStringLiteral("Сообщений: %1").arg(count));
        return;
    }
    QString view = DateFilter->date().toString(QStringLiteral("dd.MM.yyyy"));
    if (m_NumFile->value() != 0)
        view += QStringLiteral(", файл № %1").arg(m_NumFile->value());
    m_RecordCount->setText(count == 0 ? QStringLiteral("За %1 сообщений нет").arg(view)
                                      : QStringLiteral("Сообщений за %1: %2").arg(view).arg(count));
}

void TForm1::OnGridCurrentChanged(const QModelIndex& current)
{
    if (current.isValid())
        tbTable1->GotoBookmark(m_Model->BookmarkAt(current.row()));
}

void TForm1::OnColClick(int column)
{
    // KeyOrderForColumn picks the order from the column's field, the filter state and the current
    // index; an empty answer keeps the order. The filter is applied again in every case, so the
    // range matches the index.
    const QString order = KeyOrderForColumn(m_Model->ColumnField(column), DateFilterOn(), tbTable1->IndexFieldNames());
    if (!order.isEmpty())
        tbTable1->SetIndexFieldNames(order);
    OnChangeFilter();
}

QList<qint64> TForm1::SelectedBookmarks() const
{
    QList<qint64> bookmarks;
    if (!m_Model)
        return bookmarks;
    // selectedRows gives the rows in the order they were selected; sorting puts them in grid
    // order.
    QModelIndexList rows = m_Grid->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        bookmarks.append(m_Model->BookmarkAt(index.row()));
    // With nothing selected, the current row alone, and an empty list when there is none.
    if (bookmarks.isEmpty() && m_Grid->currentIndex().isValid())
        bookmarks.append(m_Model->BookmarkAt(m_Grid->currentIndex().row()));
    return bookmarks;
}

void TForm1::MoveToMessage(qint64 bookmark)
{
    // A bookmark the cursor cannot reach leaves the grid and the selection untouched.
    if (!tbTable1->GotoBookmark(bookmark))
        return;
    const int row = m_Model->RowOfBookmark(bookmark);
    m_Grid->clearSelection();
    // The cursor may hold a message the filtered view does not show; then the selection is only
    // cleared.
    if (row >= 0) {
        // Not behind a signal blocker: the grid must hear of the new selection to paint the row at once.
        m_Grid->selectionModel()->setCurrentIndex(m_Model->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_Grid->scrollTo(m_Model->index(row, 0), QAbstractItemView::PositionAtCenter);
        KeepFindFormClearOf(row);
    }
}

void TForm1::KeepFindFormClearOf(int row)
{
    if (!m_FindForm || !m_FindForm->isVisible())
        return;
    // The row is measured in screen coordinates across the whole viewport width, so it can be
    // compared with the window's frame.
    const QRect cell = m_Grid->visualRect(m_Model->index(row, 0));
    const QRect rowArea(m_Grid->viewport()->mapToGlobal(QPoint(0, cell.top())),
                        QSize(m_Grid->viewport()->width(), cell.height()));
    const QRect frame = m_FindForm->frameGeometry();
    if (!frame.intersects(rowArea))
        return;
    constexpr int kGap = 8;
    // Without a screen the rectangle is invalid, and the window simply goes below the row.
    const QRect screen = m_FindForm->screen() ? m_FindForm->screen()->availableGeometry() : QRect();
    // Below the row when it fits on the screen, above it otherwise; failing both, the row goes to the top of the
    // grid and the window below it.
    int top = rowArea.bottom() + 1 + kGap;
    // For a row from 880 to 899, a gap of 8 and a frame 200 high, below means top 908; 908 + 200
    // passes a screen ending at 1080, so the window goes to 880 - 8 - 200 = 672.
    if (screen.isValid() && top + frame.height() > screen.bottom() + 1) {
        top = rowArea.top() - kGap - frame.height();
        if (top < screen.top()) {
            m_Grid->scrollTo(m_Model->index(row, 0), QAbstractItemView::PositionAtTop);
            const QRect moved = m_Grid->visualRect(m_Model->index(row, 0));
            top = m_Grid->viewport()->mapToGlobal(QPoint(0, moved.bottom() + 1)).y() + kGap;
        }
    }
    m_FindForm->move(frame.left(), top);
}

void TForm1::OnFind()
{
    RunGuarded([this] {
        if (!tbTable1)
            return;
        // The window is created once and kept; each call attaches it to the cursor's current
        // table, which may have become an archive. Focus goes to m_VO only on creation.
        const bool created = !m_FindForm;
        if (created) {
            m_FindForm = new TFindForm(
                m_Store, *tbTable1, [this](qint64 id) { MoveToMessage(id); }, this);
        } else if (m_FindForm->isMinimized()) {
            m_FindForm->showNormal();
        }
        m_FindForm->AttachTable(tbTable1->TableName());
        m_FindForm->show();
        m_FindForm->raise();
        m_FindForm->activateWindow();
        if (created)
            m_FindForm->findChild<QWidget*>(QStringLiteral("m_VO"))->setFocus();
    });
}
