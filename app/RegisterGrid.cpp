/*
 * Builds the register's table view. A delegate recolours selected refusal rows and shows the full
 * text of clipped cells as a tooltip. Key handling turns the register's keys into signals.
 * Shift+End and Shift+Home start a selection walk that keeps the program responsive, and column
 * widths are fitted to a sample of rows. The delegate asks RegisterModel whether a row is a
 * refusal, so the recolouring needs that model. The walk relies on an application-wide event
 * filter, installed only while it runs, to catch Escape during processEvents.
 */
#include "app/RegisterGrid.h"

#include "app/RegisterModel.h"
#include "app/StatusPictures.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {
// A selected refusal row is drawn in the desktop colour instead of the usual highlight.
class RefusalRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only a copy's palette is changed, so unselected rows keep the model's own refusal colours.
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

    // A value that does not fit its column shows whole in a tooltip.
    bool helpEvent(QHelpEvent* event,
                   QAbstractItemView* view,
                   const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // Other help events, and tooltips over no cell, go to the base class.
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // The fit test adds the same padding that FitColumnsToContent allows. A value that fits,
        // or an empty one, returns true with any tooltip hidden, so a tooltip left from a
        // neighbouring cell does not stay up.
        if (text.isEmpty() || option.fontMetrics.horizontalAdvance(text) + CellPadding(view) <= option.rect.width()) {
            QToolTip::hideText();
            return true;
        }
        // Passing the cell's rectangle makes Qt hide the tooltip once the pointer leaves that
        // cell.
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        return true;
    }

    // The room a cell's text needs beside the text itself: the margins the style draws it within.
    static int CellPadding(const QWidget* view)
    {
        // Adds the focus frame margin on each side plus one pixel per side; a margin of 1 gives 4
        // pixels.
        return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    }
};

// Number of rows the walk selects in one step, keeping the selection a few large ranges.
constexpr int kRowsPerChunk = 64;
// Number of rows FitColumnsToContent measures at each end of the register.
constexpr int kSampleRows = 200;
// Texts of a sentence's length are not allowed to push the other columns out of sight.
constexpr int kMaxTextWidth = 320;

// The widest value a column must show whole even when the sample does not hold it.
QString WidestExpected(const QString& field)
{
    // The function-static lists are built once, on the first call.
    static const QStringList dates = {QStringLiteral("DATA"), QStringLiteral("DATE_P"), QStringLiteral("DATE_S"),
                                      QStringLiteral("DATE_PAY_D")};
    static const QStringList amounts = {QStringLiteral("SUME"), QStringLiteral("SUM"), QStringLiteral("SUM_CON")};
    if (dates.contains(field))
        return QStringLiteral("00.00.0000");
    if (amounts.contains(field))
        return QLocale(QLocale::Russian).toString(888888888.88, 'f', 2);
    // Covers every field whose name starts with BIK, such as BIK_S and BIK_SS.
    if (field.startsWith(QLatin1String("BIK")))
        return QStringLiteral("000000000");
    // Other fields get no minimum: an empty string measures zero.
    return {};
}
} // namespace

RegisterGrid::RegisterGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("RegisterGrid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    // The view is the delegate's parent, so Qt deletes the delegate with the view.
    setItemDelegate(new RefusalRowDelegate(this));
    // The current message stays plainly marked while the find window or another window has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one line plus 6 pixels, which the user cannot change.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A double-click on any cell requests editing, as Enter does; the clicked index is dropped
    // because EditRequested takes no argument.
    connect(this, &QTableView::doubleClicked, this, &RegisterGrid::EditRequested);
}

void RegisterGrid::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_End:
    case Qt::Key_Home:
        // Home and End without Shift keep QTableView's own navigation; only with Shift does the
        // walk replace the built-in range selection.
        if (shift) {
            SelectWalk(event->key() == Qt::Key_End);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // These keys emit their signal and return without reaching the base class, so the view
        // does not also act on them.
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
    // Unhandled keys, including arrows and Home or End without Shift, keep the view's default
    // behaviour.
    QTableView::keyPressEvent(event);
}

// Installed on the whole application only during SelectWalk. An Escape press sent to any object
// sets the stop flag and is swallowed, so it reaches no other widget.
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
    // Without a model or a current row nothing is selected and the filter is never installed.
    if (!source || !current.isValid())
        return;
    // The target row: the last row going forward, row 0 going back.
    const int last = forward ? source->rowCount() - 1 : 0;
    const int step = forward ? 1 : -1;
    const int lastColumn = source->columnCount() - 1;
    m_StopWalk = false;
    // The loop leaves only through its break, so the removal below always follows this
    // installation.
    qApp->installEventFilter(this);
    int row = current.row();
    int chunkStart = row;
    // Selects whole rows between chunkStart and upTo in either direction, adding to the selection
    // already present.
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
        // Forward from row 10: (row - 10) + 1 reaches 64 at row 73. Rows 10 to 73 are then
        // selected, the current row moves to 74 and the next chunk starts at 74. Going back, step
        // -1 keeps the product positive.
        if (atEnd || (row - chunkStart) * step + 1 >= kRowsPerChunk) {
            commit(row);
            // The current row moves one past the chunk so it leads the selection, except at the
            // end, where it stays on the last row; NoUpdate keeps this move from changing the
            // selection.
            selectionModel()->setCurrentIndex(source->index(atEnd ? row : row + step, current.column()),
                                              QItemSelectionModel::NoUpdate);
            chunkStart = row + step;
        }
        // Lets the view repaint and lets an Escape press reach eventFilter; other queued events
        // also run here, in the middle of the walk.
        QApplication::processEvents();
        if (atEnd || m_StopWalk) {
            // On Escape the rows since the last chunk are selected, unless this very row closed a
            // chunk just now and chunkStart is already past it.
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
    // The view scrolls to the final current row once, not at every step.
    scrollTo(currentIndex());
}

void RegisterGrid::FitColumnsToContent()
{
    // Only a RegisterModel can supply the field names the widths depend on.
    auto* source = qobject_cast<RegisterModel*>(model());
    if (!source)
        return;
    const QFontMetrics cell = fontMetrics();
    const QFontMetrics title = horizontalHeader()->fontMetrics();
    // A few pixels to spare, and the grid line that a cell's rectangle does not include.
    const int padding = RefusalRowDelegate::CellPadding(this) + 4 + (showGrid() ? 1 : 0);
    // Room for the header margin on both sides, the sort indicator and 4 spare pixels.
    const int titlePadding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this)
                             + style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + 4;
    std::vector<int> rows;
    const int count = source->rowCount();
    // The first 200 rows and the last 200 are measured. The second loop starts no lower than 200,
    // so no row is measured twice: 250 rows give 0 to 249, and 1000 rows give 0 to 199 and 800 to
    // 999.
    for (int row = 0; row < std::min(count, kSampleRows); ++row)
        rows.push_back(row);
    for (int row = std::max(kSampleRows, count - kSampleRows); row < count; ++row)
        rows.push_back(row);
    for (int column = 0; column < source->columnCount(); ++column) {
        const QString field = source->ColumnField(column);
        int width = title.horizontalAdvance(source->headerData(column, Qt::Horizontal).toString()) + titlePadding;
        // The status column shows a picture instead of text, so its width comes from the picture
        // of status 0.
        if (field == QLatin1String("STATUS")) {
            width = std::max(width, StatusPicture(0).width() + padding);
        } else {
            int content = cell.horizontalAdvance(WidestExpected(field));
            for (int row : rows)
                content = std::max(content, cell.horizontalAdvance(source->index(row, column).data().toString()));
            // Only the content width is capped at kMaxTextWidth; a long title can still make a
            // column wider than 320 pixels.
            width = std::max(width, std::min(content + padding, kMaxTextWidth));
        }
        setColumnWidth(column, width);
    }
}
