/*
 * Lists the spreadsheet columns read from the store and lets the user reorder them with buttons or
 * by dragging, then writes the order and check boxes back. Every reorder, from either path, goes
 * through Move, which inserts a clone at the new index and then deletes the old item. The column
 * id rides along in column 0's user role and the check state in the item itself. OKBtnClick reads
 * the list top to bottom, so the saved order is exactly the visible one.
 */
#include "reports/TExcelPropForm.h"

#include "reports/ExcelColumns.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {
// The column's id is kept in this role of column 0 and read back when saving.
constexpr int kIdRole = Qt::UserRole;
// A drag this close to the top or bottom edge scrolls the list, so that a column can be carried past the view.
constexpr int kScrollEdge = 20;

// The column list: a drop moves the dragged item to the place of the item under the pointer.
class ColumnList final : public QTreeWidget
{
public:
    explicit ColumnList(QWidget* parent) : QTreeWidget(parent) {}

    // Set by the dialog; while it is empty a drop changes nothing.
    std::function<void(int from, int to)> move;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (Ours(event))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!Ours(event)) {
            event->ignore();
            return;
        }
        const int y = event->position().toPoint().y();
        // Each move event near an edge steps the scroll bar once, so holding the pointer there
        // keeps scrolling.
        if (y < kScrollEdge)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (y > viewport()->height() - kScrollEdge)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        event->acceptProposedAction();
    }
    // The base class's drop handling is never called, so the view inserts no rows of its own; only
    // `move` reorders, with the indices the items had before the drop. From 0 onto the item at 2
    // of A, B, C it gives B, A, C.
    void dropEvent(QDropEvent* event) override
    {
        if (!Ours(event)) {
            event->ignore();
            return;
        }
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* dragged = currentItem();
        // A drop on empty space below the items finds no target and moves nothing.
        if (target && dragged && move)
            move(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
        // A copy, so that the view does not take the dragged item away once more.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    bool Ours(const QDropEvent* event) const
    {
        // Only drags that carry the first format the list itself offers are taken, so data dragged
        // in from elsewhere is refused.
        return event->mimeData() && event->mimeData()->hasFormat(mimeTypes().value(0));
    }
};
} // namespace

TExcelPropForm::TExcelPropForm(KeyedStore& store, QWidget* parent) : QDialog(parent), m_Store(store)
{
    setObjectName(QStringLiteral("TExcelPropForm"));
    setWindowTitle(QStringLiteral("Колонки в Excel"));
    auto* layout = new QVBoxLayout(this);
    auto* list = new ColumnList(this);
    m_List = list;
    m_List->setObjectName(QStringLiteral("ListView1"));
    m_List->setColumnCount(2);
    m_List->setHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Наименование колонки")});
    m_List->setRootIsDecorated(false);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setDragEnabled(true);
    m_List->setAcceptDrops(true);
    m_List->setDropIndicatorShown(true);
    m_List->setDragDropMode(QAbstractItemView::DragDrop);
    m_List->setDefaultDropAction(Qt::CopyAction);
    m_List->setAutoScroll(false); // the list scrolls by its own edge rule
    m_List->header()->setStretchLastSection(true);
    m_List->setColumnWidth(0, 130);
    list->move = [this](int from, int to) { Move(from, to); };
    layout->addWidget(m_List);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& text, const QString& name) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(name);
        // Off, so that Enter goes to the default "Сохранить" button and not to whichever button
        // has focus.
        made->setAutoDefault(false);
        buttons->addWidget(made);
        return made;
    };
    connect(button(QStringLiteral("Вверх"), QStringLiteral("UpBtn")), &QPushButton::clicked, this,
            &TExcelPropForm::OnUp);
    connect(button(QStringLiteral("Вниз"), QStringLiteral("DownBtn")), &QPushButton::clicked, this,
            &TExcelPropForm::OnDown);
    buttons->addStretch(1);
    QPushButton* ok = button(QStringLiteral("Сохранить"), QStringLiteral("OKBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TExcelPropForm::OKBtnClick);
    connect(button(QStringLiteral("Отмена"), QStringLiteral("CancelBtn")), &QPushButton::clicked, this,
            &QDialog::reject);
    layout->addLayout(buttons);
    resize(760, 480);
    // The list is filled here. FormShow clears it first, so calling it again reloads from the
    // store and drops moves not yet saved.
    FormShow();
}

void TExcelPropForm::FormShow()
{
    m_List->clear();
    for (const ExcelColumn& column : ReadExcelColumns(m_Store)) {
        auto* item = new QTreeWidgetItem(m_List, {column.field, column.nameField});
        item->setData(0, kIdRole, column.id);
        // Items can be dragged but are not drop targets, so nothing is dropped into an item as its
        // child.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        item->setCheckState(0, column.enable ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(1, column.nameField);
    }
}

void TExcelPropForm::Move(int from, int to)
{
    const int count = m_List->topLevelItemCount();
    // `to` may equal count, meaning after the last item.
    if (from < 0 || to < 0 || from >= count || to > count)
        return;
    // The clone carries the id role and the check state with it.
    QTreeWidgetItem* copy = m_List->topLevelItem(from)->clone();
    m_List->insertTopLevelItem(to, copy);
    // Inserting at or before `from` shifts the old item down by one. With from 2 and to 0, A, B, C
    // becomes C, A, B, C, and the old C is deleted from index 3.
    delete m_List->takeTopLevelItem(to <= from ? from + 1 : from);
    m_List->setCurrentItem(copy);
    m_List->scrollToItem(copy);
}

void TExcelPropForm::OnUp()
{
    QTreeWidgetItem* item = m_List->currentItem();
    // A current item that is no longer selected is not moved.
    if (!item || !item->isSelected())
        return;
    const int at = m_List->indexOfTopLevelItem(item);
    // At the top, `to` is -1 and Move does nothing.
    Move(at, at - 1);
}

void TExcelPropForm::OnDown()
{
    QTreeWidgetItem* item = m_List->currentItem();
    if (!item || !item->isSelected())
        return;
    const int at = m_List->indexOfTopLevelItem(item);
    // Two ahead because the copy goes in before the old item leaves: from 0 in A, B, C the copy is
    // inserted at 2, and B ends up first. At the last item, `to` is count + 1 and Move refuses it.
    Move(at, at + 2);
}

void TExcelPropForm::OKBtnClick()
{
    // Pairs of column id and check state, in the list's current order.
    std::vector<std::pair<qint64, bool>> order;
    for (int i = 0; i < m_List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_List->topLevelItem(i);
        order.emplace_back(item->data(0, kIdRole).toLongLong(), item->checkState(0) == Qt::Checked);
    }
    SaveExcelColumns(m_Store, order);
    accept();
}
