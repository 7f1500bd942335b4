/*
 * Shows the rules from the store as checkable rows, each carrying its rule's ID, and turns the
 * buttons into store calls: the rule editor for new and changed rules, CopyRule, DeleteRule, and
 * WriteEnabled for the check marks on OK. Copying and deleting rebuild every row from ListRules
 * through Reload, so check marks not yet written by OK give way to the listed ones. Creating and
 * changing touch only their own row. Change, Copy and Delete are enabled only while a row is
 * selected.
 */
#include "dayselect/TRulesForm.h"

#include "common/Dialogs.h"
#include "common/Guard.h"
#include "dayselect/RuleList.h"
#include "dayselect/TDescrRulesForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The ID rides in Qt::UserRole, where SelectedId, OnChange and OKBtnClick read it back, so a
// renamed row still names its rule.
QListWidgetItem* NewItem(const RuleEntry& entry)
{
    auto* item = new QListWidgetItem(entry.name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.enabled ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, entry.id);
    return item;
}
} // namespace

TRulesForm::TRulesForm(KeyedStore& store, QWidget* parent) : QDialog(parent), m_Store(store)
{
    setObjectName(QStringLiteral("TRulesForm"));
    setWindowTitle(QStringLiteral("Правила отбора"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("К документам, при отборе, будут применены следующие правила:"), this));

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    m_List = new QListWidget(this);
    m_List->setObjectName(QStringLiteral("RulesList"));
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    row->addWidget(m_List, 1);

    auto* side = new QVBoxLayout;
    row->addLayout(side);
    auto button = [&](const QString& caption, const char* name, void (TRulesForm::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
        side->addWidget(b);
        return b;
    };
    button(QStringLiteral("Создать..."), "NewBtn", &TRulesForm::OnNew);
    m_ChangeBtn = button(QStringLiteral("Изменить..."), "ChangeBtn", &TRulesForm::OnChange);
    m_CopyBtn = button(QStringLiteral("Копировать"), "CopyBtn", &TRulesForm::OnCopy);
    m_DelBtn = button(QStringLiteral("Удалить"), "DelBtn", &TRulesForm::OnDelRule);
    side->addStretch();
    QPushButton* ok = button(QStringLiteral("OK"), "OKBtn", &TRulesForm::OKBtnClick);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    // Cancel writes nothing, so check marks changed since the window opened are dropped.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(cancel);

    connect(m_List, &QListWidget::itemSelectionChanged, this, &TRulesForm::UpdateButtons);
    resize(560, 320);
    RunGuarded([this] { Reload(0); });
    // Run again after the first load so the buttons match the selection even when that load has
    // not reached SelectRow.
    UpdateButtons();
}

void TRulesForm::Reload(int row)
{
    m_List->clear();
    for (const RuleEntry& entry : ListRules(m_Store))
        m_List->addItem(NewItem(entry));
    // Clamped to the last row: with three rules, Reload(5) selects row 2; with none it gives -1
    // and nothing is selected.
    SelectRow(std::min(row, m_List->count() - 1));
}

void TRulesForm::SelectRow(int row)
{
    if (row < 0 || row >= m_List->count()) {
        UpdateButtons();
        return;
    }
    m_List->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_List->scrollToItem(m_List->item(row));
    UpdateButtons();
}

qint64 TRulesForm::SelectedId() const
{
    const QList<QListWidgetItem*> selected = m_List->selectedItems();
    // 0 means no selection; each caller returns on it.
    return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toLongLong();
}

void TRulesForm::UpdateButtons()
{
    const bool any = !m_List->selectedItems().isEmpty();
    m_ChangeBtn->setEnabled(any);
    m_CopyBtn->setEnabled(any);
    m_DelBtn->setEnabled(any);
}

void TRulesForm::OnNew()
{
    // ID 0 asks the editor for a new rule, named one past the rows shown: with three rules, "№ 4".
    TDescrRulesForm editor(m_Store, 0, QStringLiteral("Правило для отбора № %1").arg(m_List->count() + 1), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    // Appended without a reload, so the other rows keep their unsaved check marks; the new row
    // shows checked.
    m_List->addItem(NewItem(RuleEntry{editor.RuleId(), editor.Draft().name, true}));
    SelectRow(m_List->count() - 1);
}

void TRulesForm::OnChange()
{
    const qint64 id = SelectedId();
    if (id == 0)
        return;
    const int row = m_List->currentRow();
    TDescrRulesForm editor(m_Store, id, QString(), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    // Names only: the switches stay as the officer has set them in the list.
    const std::vector<RuleEntry> entries = ListRules(m_Store);
    // Rows are matched to the stored rules by ID; a row whose ID is not listed keeps its text.
    for (int i = 0; i < m_List->count(); ++i) {
        QListWidgetItem* item = m_List->item(i);
        for (const RuleEntry& entry : entries) {
            if (entry.id == item->data(Qt::UserRole).toLongLong())
                item->setText(entry.name);
        }
    }
    SelectRow(row);
}

void TRulesForm::OnCopy()
{
    const qint64 id = SelectedId();
    if (id == 0)
        return;
    CopyRule(m_Store, id);
    // The old count is the last row's index once the copy is listed, and Reload clamps it to the
    // last row in any case.
    Reload(m_List->count());
}

void TRulesForm::OnDelRule()
{
    const qint64 id = SelectedId();
    if (id == 0)
        return;
    // Taken before the question so Reload(row) keeps the position: deleting row 1 of three selects
    // row 1 of the two left, and deleting row 2 clamps to row 1.
    const int row = m_List->currentRow();
    if (!Ui().AskYesDefaultNo(QStringLiteral("Удаление"),
                              QStringLiteral("Удалить правило %1 ?").arg(m_List->currentItem()->text())))
        return;
    DeleteRule(m_Store, id);
    Reload(row);
}

void TRulesForm::OKBtnClick()
{
    std::vector<RuleEntry> entries;
    for (int i = 0; i < m_List->count(); ++i) {
        const QListWidgetItem* item = m_List->item(i);
        entries.push_back(
            RuleEntry{item->data(Qt::UserRole).toLongLong(), item->text(), item->checkState() == Qt::Checked});
    }
    WriteEnabled(m_Store, entries);
    accept();
}

void ShowRulesForm(QWidget* parent, KeyedStore& store)
{
    TRulesForm form(store, parent);
    form.exec();
}
