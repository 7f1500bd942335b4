#include "app/RegisterGrid.h"

#include "app/RegisterModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// A selected refusal row is drawn in the desktop colour instead of the usual highlight.
class RefusalRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const RegisterModel*>(index.model());
        if (model && (option.state & QStyle::State_Selected) && model->IsRefusal(index.row())) {
            QStyleOptionViewItem copy(option);
            copy.palette.setColor(QPalette::Highlight, QColor(0x3A, 0x6E, 0xA5));
            copy.palette.setColor(QPalette::HighlightedText, Qt::white);
            QStyledItemDelegate::paint(painter, copy, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

constexpr int kRowsPerChunk = 64;
} // namespace

RegisterGrid::RegisterGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("RegisterGrid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setItemDelegate(new RefusalRowDelegate(this));
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTableView::doubleClicked, this, &RegisterGrid::EditRequested);
}

void RegisterGrid::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_End:
    case Qt::Key_Home:
        if (shift) {
            SelectWalk(event->key() == Qt::Key_End);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit EditRequested();
        return;
    case Qt::Key_Delete:
        emit DeleteRequested();
        return;
    case Qt::Key_Insert:
        emit NewRequested();
        return;
    case Qt::Key_F2:
        emit ExportRequested();
        return;
    case Qt::Key_F3:
        emit OpersRequested();
        return;
    case Qt::Key_F5:
        emit CheckRequested();
        return;
    case Qt::Key_F7:
        emit FindRequested();
        return;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

bool RegisterGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_StopWalk = true;
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void RegisterGrid::SelectWalk(bool forward)
{
    QAbstractItemModel* source = model();
    const QModelIndex current = currentIndex();
    if (!source || !current.isValid())
        return;
    const int last = forward ? source->rowCount() - 1 : 0;
    const int step = forward ? 1 : -1;
    const int lastColumn = source->columnCount() - 1;
    m_StopWalk = false;
    qApp->installEventFilter(this);
    int row = current.row();
    int chunkStart = row;
    auto commit = [&](int upTo) {
        const int top = std::min(chunkStart, upTo);
        const int bottom = std::max(chunkStart, upTo);
        selectionModel()->select(QItemSelection(source->index(top, 0), source->index(bottom, lastColumn)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Pending input is let through after every row; the selection itself is applied a stretch of rows at a time,
    // which keeps it one range instead of thousands.
    for (;;) {
        const bool atEnd = row == last;
        if (atEnd || (row - chunkStart) * step + 1 >= kRowsPerChunk) {
            commit(row);
            selectionModel()->setCurrentIndex(source->index(atEnd ? row : row + step, current.column()),
                                              QItemSelectionModel::NoUpdate);
            chunkStart = row + step;
        }
        QApplication::processEvents();
        if (atEnd || m_StopWalk) {
            if (!atEnd && chunkStart != row + step) {
                commit(row);
                selectionModel()->setCurrentIndex(source->index(row + step, current.column()),
                                                  QItemSelectionModel::NoUpdate);
            }
            break;
        }
        row += step;
    }
    qApp->removeEventFilter(this);
    scrollTo(currentIndex());
}
