/*
 * Builds the participants window around an OrganisationList, whose cursor holds the current
 * record; the grid only mirrors that cursor. Each action that changes the filter or the records
 * runs the same steps in order: set the filter on the list, Refresh the model, update the buttons,
 * then ShowCurrent to move the grid onto the cursor's record. When the officer moves the grid row,
 * the flow runs the other way: the cursor is sent to that row's ID. m_Showing stops the two
 * directions from setting each other off. Each action runs inside RunGuarded.
 */
#include "directories/TListOrg.h"

#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "directories/OldListImport.h"
#include "directories/OrganisationList.h"
#include "directories/OrganisationListModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TListOrg::TListOrg(KeyedStore& store, QWidget* parent)
    : QDialog(parent), m_List(std::make_unique<OrganisationList>(store))
{
    setObjectName(QStringLiteral("TListOrg"));
    setWindowTitle(QStringLiteral("Список участников"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Поиск:"), this);
    m_Search = new QLineEdit(this);
    m_Search->setObjectName(QStringLiteral("m_Search"));
    searchLabel->setBuddy(m_Search);
    m_FindBut = new QPushButton(QStringLiteral("Найти"), this);
    m_FindBut->setObjectName(QStringLiteral("FindBut"));
    m_FilterTU = new QComboBox(this);
    m_FilterTU->setObjectName(QStringLiteral("FilterTU"));
    // Each position in the combo is a type filter entry; OnChangeFilter passes the current index
    // straight to SetTypeFilter.
    m_FilterTU->addItems(OrganisationList::TypeFilterEntries());
    top->addWidget(searchLabel);
    top->addWidget(m_Search, 1);
    top->addWidget(m_FindBut);
    top->addSpacing(12);
    top->addWidget(m_FilterTU);
    layout->addLayout(top);

    m_Model = new OrganisationListModel(m_List->Cursor(), this);
    m_Grid = new QTableView(this);
    m_Grid->setObjectName(QStringLiteral("Grid"));
    m_Grid->setModel(m_Model);
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Grid->verticalHeader()->setDefaultSectionSize(m_Grid->fontMetrics().height() + 6);
    m_Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_Grid->verticalHeader()->hide();
    // Widths are measured in digit widths: the name column gets 44, the БИК/SWIFT column 12 plus
    // 16 pixels, and the account column 24 plus 16. The last column (ИНН) stretches.
    const int digit = m_Grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_Grid->setColumnWidth(0, digit * 44);
    m_Grid->setColumnWidth(1, digit * 12 + 16);
    m_Grid->setColumnWidth(2, digit * 24 + 16);
    m_Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_Grid, 1);

    m_Progress = new QProgressBar(this);
    m_Progress->setObjectName(QStringLiteral("Progress"));
    m_Progress->hide();
    layout->addWidget(m_Progress);

    auto* bottom = new QHBoxLayout;
    m_DelBtn = new QPushButton(QStringLiteral("Удалить"), this);
    m_DelBtn->setObjectName(QStringLiteral("DelBtn"));
    m_Button1 = new QPushButton(QStringLiteral("Импорт"), this);
    m_Button1->setObjectName(QStringLiteral("Button1"));
    m_OKBtn = new QPushButton(QStringLiteral("OK"), this);
    m_OKBtn->setObjectName(QStringLiteral("OKBtn"));
    m_CancelBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    m_CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // None of the buttons is auto-default, so only the default that OnActivate sets answers Enter.
    for (QPushButton* button : {m_FindBut, m_DelBtn, m_Button1, m_OKBtn, m_CancelBtn})
        button->setAutoDefault(false);
    bottom->addWidget(m_DelBtn);
    bottom->addWidget(m_Button1);
    bottom->addStretch(1);
    bottom->addWidget(m_OKBtn);
    bottom->addWidget(m_CancelBtn);
    layout->addLayout(bottom);

    connect(m_Search, &QLineEdit::textChanged, this, &TListOrg::OnChangeSearch);
    connect(m_FindBut, &QPushButton::clicked, this, &TListOrg::OnFind);
    connect(m_FilterTU, &QComboBox::currentIndexChanged, this, &TListOrg::OnChangeFilter);
    connect(m_Grid, &QTableView::doubleClicked, this, &TListOrg::OnInsert);
    connect(m_DelBtn, &QPushButton::clicked, this, &TListOrg::OnDel);
    connect(m_Button1, &QPushButton::clicked, this, &TListOrg::Button1Click);
    // OK accepts only while the cursor stands on a record; on an empty list the press does
    // nothing.
    connect(m_OKBtn, &QPushButton::clicked, this, [this] {
        if (m_List->Cursor().HasRecord())
            accept();
    });
    connect(m_CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Row changes made by the officer move the cursor. Those made by ShowCurrent are ignored,
    // because GridRowChanged checks m_Showing.
    connect(m_Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { GridRowChanged(current.row()); });

    setTabOrder(m_Search, m_FindBut);
    setTabOrder(m_FindBut, m_FilterTU);
    setTabOrder(m_FilterTU, m_Grid);
    setTabOrder(m_Grid, m_DelBtn);
    setTabOrder(m_DelBtn, m_Button1);
    setTabOrder(m_Button1, m_OKBtn);
    setTabOrder(m_OKBtn, m_CancelBtn);

    // OnActivate reads the setting and applies the filter, which loads the rows and places the
    // grid before the window first shows.
    OnActivate();
    // The window is 100 digit widths plus 120 pixels wide, capped at 1300.
    resize(std::min(digit * 100 + 120, 1300), 560);
}

TListOrg::~TListOrg() = default;

// Automatic search unless the settings turn it off; then "Найти" shows and Enter searches instead of taking the
// record. The filter is applied afresh.
void TListOrg::OnActivate()
{
    m_AutoSearch =
        !IniFile(SettingsFilePath()).ReadBool(QStringLiteral("Prop"), QStringLiteral("OffAutoSearch"), false);
    m_FindBut->setVisible(!m_AutoSearch);
    m_FindBut->setDefault(!m_AutoSearch);
    m_OKBtn->setDefault(m_AutoSearch);
    OnChangeFilter();
}

void TListOrg::SetFilterEntry(int entry)
{
    // Entries outside 1..count-1 fall back to 0; for example, 7 with five entries gives 0. If that
    // position is already current, setCurrentIndex would emit no currentIndexChanged, so
    // OnChangeFilter is called directly to apply the filter anyway.
    const int position = entry > 0 && entry < m_FilterTU->count() ? entry : 0;
    if (m_FilterTU->currentIndex() == position)
        OnChangeFilter();
    else
        m_FilterTU->setCurrentIndex(position);
}

void TListOrg::ShowCurrent()
{
    // The flag is set while the grid moves, so the currentRowChanged handler does not send the
    // cursor back to the row it came from.
    m_Showing = true;
    const int row = m_Model->CurrentRow();
    if (row >= 0) {
        const QModelIndex index = m_Model->index(row, 0);
        m_Grid->setCurrentIndex(index);
        m_Grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } else {
        // With no current record the grid's current index is cleared; GridRowChanged ignores the
        // change both because of the flag and because the row is negative.
        m_Grid->setCurrentIndex({});
    }
    m_Showing = false;
}

void TListOrg::GridRowChanged(int row)
{
    if (m_Showing || row < 0)
        return;
    // The row's record ID is used as the bookmark; a row with no record gives 0.
    RunGuarded([&] { m_List->Cursor().GotoBookmark(m_Model->BookmarkAt(row)); });
}

void TListOrg::UpdateButtons()
{
    // OK and Delete need at least one row under the current filter.
    const bool records = m_Model->rowCount() > 0;
    m_OKBtn->setEnabled(records);
    m_DelBtn->setEnabled(records);
}

void TListOrg::OnChangeFilter()
{
    RunGuarded([&] {
        // Refresh must follow SetTypeFilter, so that the model reads the count again under the new
        // filter.
        m_List->SetTypeFilter(m_FilterTU->currentIndex());
        m_Model->Refresh();
        UpdateButtons();
        ShowCurrent();
    });
}

void TListOrg::OnChangeSearch()
{
    RunGuarded([&] {
        // The auto-search flag goes to the list together with the text; ShowCurrent then moves the
        // grid to whatever record the cursor ends on.
        m_List->SearchWhileTyping(m_Search->text(), m_AutoSearch);
        ShowCurrent();
    });
}

void TListOrg::OnFind()
{
    RunGuarded([&] {
        // The grid follows the cursor whether or not a match was found; only a miss shows the
        // end-of-list message.
        const bool found = m_List->FindNext(m_Search->text());
        ShowCurrent();
        if (!found)
            Ui().Message(QStringLiteral("Mirta"), QStringLiteral("Достигнут конец списка. Больше не найдено."),
                         MsgIcon::None, BtnOk);
    });
}

void TListOrg::OnInsert()
{
    // A double click accepts only when there are rows and the cursor stands on a record.
    if (m_Model->rowCount() > 0 && m_List->Cursor().HasRecord())
        accept();
}

void TListOrg::OnDel()
{
    RunGuarded([&] {
        // This is the same check as in OnInsert, so nothing happens on an empty list or when there
        // is no current record.
        if (m_Model->rowCount() == 0 || !m_List->Cursor().HasRecord())
            return;
        if (!Ui().AskYesDefaultNo(QStringLiteral("Удаление"), QStringLiteral("Удалить выделенную запись?"),
                                  MsgIcon::None))
            return;
        // After the deletion the model is reset and the grid moves to wherever the list leaves its
        // cursor.
        m_List->DeleteCurrent();
        m_Model->Refresh();
        UpdateButtons();
        ShowCurrent();
    });
}

void TListOrg::Button1Click()
{
    RunGuarded([&] {
        FileRequest request;
        request.title = QStringLiteral("Укажите файл list1.dbt для импорта");
        request.folder = QDir::currentPath();
        request.filter = QStringLiteral("list1.dbt файл (list1.dbt list1.DBT);;Все файлы (*)");
        const QStringList files = Ui().OpenFiles(request);
        // Only the first selected file is imported; cancelling the file dialog returns without any
        // change.
        if (files.isEmpty())
            return;

        // The import runs to its end: the window takes no input meanwhile, and only the bar moves.
        const QList<QWidget*> controls{m_Search, m_FindBut, m_FilterTU, m_Grid,
                                       m_DelBtn, m_Button1, m_OKBtn,    m_CancelBtn};
        for (QWidget* control : controls)
            control->setEnabled(false);
        m_Progress->setValue(0);
        m_Progress->show();
        OldListImportResult result;
        try {
            result = ImportOldList(m_List->Store(), files.first(), [this](qint64 done, qint64 total) {
                m_Progress->setMaximum(static_cast<int>(std::max<qint64>(total, 1)));
                m_Progress->setValue(static_cast<int>(done));
                // Paint and other non-input events are processed so the bar moves, while user
                // input is held back. A total of 0 is raised to 1, so the bar never gets a maximum
                // of 0; for example, 0 done of 0 shows as 0 of 1.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        } catch (...) {
            m_Progress->hide();
            for (QWidget* control : controls)
                control->setEnabled(true);
            UpdateButtons();
            throw;
        }
        m_Progress->hide();
        for (QWidget* control : controls)
            control->setEnabled(true);
        // A refused import skips the refresh and shows the refusal text instead of a count.
        if (result.refused) {
            UpdateButtons();
            Ui().Warning(OldListRefusalCaption(), OldListRefusalText());
            return;
        }
        // The filter is set again before Refresh, so the imported records are read under the
        // current type filter.
        m_List->SetTypeFilter(m_FilterTU->currentIndex());
        m_Model->Refresh();
        UpdateButtons();
        ShowCurrent();
        Ui().Message(QStringLiteral("Mirta"), QStringLiteral("Загружено %1 записей").arg(result.imported),
                     MsgIcon::None, BtnOk);
    });
}
