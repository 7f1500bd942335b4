/*
 * Shows one checkable item per control group plus a warning switch, and all of them edit the
 * ControlOptions passed in by reference. FormActivate loads the ticks from those options with
 * signals blocked, once on construction and again on every show. After that, each tick or toggle
 * writes straight into the options, so a change stays even if the dialog is closed with Esc.
 */
#include "app/TCtrlDlg.h"

#include "common/ControlOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TCtrlDlg::TCtrlDlg(ControlOptions& options, QWidget* parent) : QDialog(parent), m_Options(options)
{
    setObjectName(QStringLiteral("TCtrlDlg"));
    setWindowTitle(QStringLiteral("Контроль"));

    auto* group = new QGroupBox(QStringLiteral("Контролировать след. поля:"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_CtrlList = new QListWidget(group);
    m_CtrlList->setObjectName(QStringLiteral("CtrlList"));
    for (const ControlGroupInfo& info : ControlGroups()) {
        auto* item = new QListWidgetItem(info.caption, m_CtrlList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // These first ticks are placeholders only; FormActivate replaces them with the options'
        // values before the dialog is first shown.
        item->setCheckState(Qt::Checked);
    }
    // Room for every item without a scroll bar.
    m_CtrlList->setMinimumHeight(m_CtrlList->sizeHintForRow(0) * (kControlGroupCount + 1));
    m_CtrlList->setMinimumWidth(m_CtrlList->sizeHintForColumn(0) + 32);
    groupLayout->addWidget(m_CtrlList);

    m_DisableWarning = new QCheckBox(QStringLiteral("Отключить предупреждения (сообщения об ошибках останутся)"), this);
    m_DisableWarning->setObjectName(QStringLiteral("DisableWarning"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(m_DisableWarning);
    layout->addLayout(buttons);

    connect(m_CtrlList, &QListWidget::itemChanged, this, &TCtrlDlg::CtrlListClickCheck);
    // The warning switch writes into the options at once, just as the list does.
    connect(m_DisableWarning, &QCheckBox::toggled, this, [this](bool on) { m_Options.DisableWarning = on; });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    FormActivate();
}

void TCtrlDlg::showEvent(QShowEvent* event)
{
    // The ticks are reloaded on every show because the same dialog can be shown again after its
    // options have changed.
    FormActivate();
    QDialog::showEvent(event);
}

void TCtrlDlg::FormActivate()
{
    // Without the blockers, setting the ticks would emit itemChanged and toggled, and the values
    // being loaded would be written straight back into the options.
    const QSignalBlocker blockList(m_CtrlList);
    const QSignalBlocker blockWarning(m_DisableWarning);
    for (int row = 0; row < m_CtrlList->count(); ++row) {
        QListWidgetItem* item = m_CtrlList->item(row);
        // An item whose caption maps to no group keeps whatever tick it already has.
        const int group = ControlGroupForCaption(item->text());
        if (group >= 0)
            item->setCheckState(m_Options.flags[static_cast<size_t>(group)] ? Qt::Checked : Qt::Unchecked);
    }
    m_DisableWarning->setChecked(m_Options.DisableWarning);
}

void TCtrlDlg::CtrlListClickCheck(QListWidgetItem* item)
{
    // Bound by caption, not by row, so that the list may be reordered without mixing up the flags.
    const int group = ControlGroupForCaption(item->text());
    if (group >= 0)
        m_Options.flags[static_cast<size_t>(group)] = item->checkState() == Qt::Checked;
}
