#include "app/TForm1.h"

#include "app/ArchiveFiles.h"
#include "app/BarProgress.h"
#include "app/BatchControl.h"
#include "app/MessageDeletion.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/RegisterOrders.h"
#include "app/StartUp.h"
#include "app/TAboutBox.h"
#include "app/TFindForm.h"
#include "app/TPropDlg.h"
#include "app/TSaveDlg.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/WindowPlacement.h"
#include "control/ControlDirectories.h"
#include "dayselect/TOpersForm.h"
#include "directories/CodeLists.h"
#include "exchange/ExportRun.h"
#include "exchange/ImportRun.h"
#include "message/OwnBank.h"
#include "message/TForm2.h"
#include "message/TForm2Window.h"
#include "reports/MessageExcelExport.h"
#include "reports/PrintDialogs.h"
#include "reports/PrintedReports.h"
#include "reports/RegisterReport.h"
#include "reports/ReportTemplate.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "update/NewVer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kLastProp = QStringLiteral("LastProp");
const QString kFilterOn = QStringLiteral("FilterOn");

QSettings PlacementStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orsand"), QStringLiteral("Mirta"));
}
} // namespace

TForm1::TForm1(KeyedStore& store, QWidget* parent) : QMainWindow(parent), m_Store(store)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Mirta"));
    resize(1000, 640);
    BuildMenus();
    BuildToolBar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(BuildFilter());
    m_Grid = new RegisterGrid(central);
    layout->addWidget(m_Grid, 1);
    m_GridMenu = BuildGridMenu();
    connect(m_Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_GridMenu->popup(m_Grid->viewport()->mapToGlobal(at)); });
    connect(m_Grid, &RegisterGrid::DeleteRequested, this, &TForm1::OnDel);
    connect(m_Grid, &RegisterGrid::FindRequested, this, &TForm1::OnFind);
    connect(m_Grid, &RegisterGrid::NewRequested, this, &TForm1::OnNewRec);
    connect(m_Grid, &RegisterGrid::EditRequested, this, &TForm1::OnEdit);
    connect(m_Grid, &RegisterGrid::CheckRequested, this, &TForm1::OnCheck);
    connect(m_Grid, &RegisterGrid::ExportRequested, this, &TForm1::OnSave);
    connect(m_Grid, &RegisterGrid::OpersRequested, this, &TForm1::OnOpers);
    layout->addWidget(BuildBottomBar());
    setCentralWidget(central);

    openBook = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    FormCreate();
    RestorePlacement(*this);
}

TForm1::~TForm1() = default;

QAction* TForm1::Command(const QString& caption, const QString& objectName, bool available)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(objectName);
    action->setEnabled(available);
    return action;
}

void TForm1::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction* importFiles = Command(QStringLiteral("Импорт"), QStringLiteral("OnImport"), true);
    connect(importFiles, &QAction::triggered, this, &TForm1::OnImport);
    file->addAction(importFiles);
    m_NewYear = Command(QStringLiteral("Новый год (новый файл)"), QStringLiteral("OnNewYear"), true);
    connect(m_NewYear, &QAction::triggered, this, &TForm1::OnNewYear);
    file->addAction(m_NewYear);
    m_OpenArhFile = Command(QStringLiteral("Открыть архивный файл"), QStringLiteral("OnOpenArhFile"), true);
    connect(m_OpenArhFile, &QAction::triggered, this, &TForm1::OnOpenArhFile);
    file->addAction(m_OpenArhFile);
    file->addSeparator();
    QAction* exit = Command(QStringLiteral("Выход"), QStringLiteral("OnExit"), true);
    connect(exit, &QAction::triggered, this, &TForm1::OnExit);
    file->addAction(exit);

    QMenu* operation = menuBar()->addMenu(QStringLiteral("Операция"));
    QMenu* create = operation->addMenu(QStringLiteral("Новая"));
    QAction* newRec = Command(QStringLiteral("Сообщение об операции\tIns"), QStringLiteral("OnNewRec"), true);
    connect(newRec, &QAction::triggered, this, &TForm1::OnNewRec);
    create->addAction(newRec);
    QAction* newOtkaz = Command(QStringLiteral("Сообщение об отказе"), QStringLiteral("OnNewOtkaz"), true);
    connect(newOtkaz, &QAction::triggered, this, &TForm1::OnNewOtkaz);
    create->addAction(newOtkaz);
    QAction* edit = Command(QStringLiteral("Редактировать\tEnter"), QStringLiteral("OnEdit"), true);
    connect(edit, &QAction::triggered, this, &TForm1::OnEdit);
    operation->addAction(edit);
    QAction* del = Command(QStringLiteral("Удалить\tDel"), QStringLiteral("OnDel"), true);
    connect(del, &QAction::triggered, this, &TForm1::OnDel);
    operation->addAction(del);
    operation->addSeparator();
    QAction* save = Command(QStringLiteral("Выгрузить\tF2"), QStringLiteral("OnSave"), true);
    connect(save, &QAction::triggered, this, &TForm1::OnSave);
    operation->addAction(save);
    QAction* check = Command(QStringLiteral("Проверить\tF5"), QStringLiteral("OnCheck"), true);
    connect(check, &QAction::triggered, this, &TForm1::OnCheck);
    operation->addAction(check);
    QAction* find = Command(QStringLiteral("Поиск"), QStringLiteral("OnFind"), true);
    find->setShortcut(Qt::Key_F7);
    find->setShortcutContext(Qt::WindowShortcut);
    connect(find, &QAction::triggered, this, &TForm1::OnFind);
    operation->addAction(find);
    QAction* opers = Command(QStringLiteral("Отобрать из опердня\tF3"), QStringLiteral("OnOpers"), true);
    connect(opers, &QAction::triggered, this, &TForm1::OnOpers);
    operation->addAction(opers);
    QAction* toExcel = Command(QStringLiteral("Передать в Excel"), QStringLiteral("OnToExcel"), true);
    connect(toExcel, &QAction::triggered, this, &TForm1::OnToExcel);
    operation->addAction(toExcel);
    AddPrintCommands(operation->addMenu(QStringLiteral("Печать")), QStringLiteral("On"));

    QMenu* service = menuBar()->addMenu(QStringLiteral("Сервис"));
    QAction* prop = Command(QStringLiteral("Настройки"), QStringLiteral("OnProp"), true);
    connect(prop, &QAction::triggered, this, &TForm1::OnProp);
    service->addAction(prop);
    QAction* design = Command(QStringLiteral("Дизайнер отчетов"), QStringLiteral("OnDesign"), true);
    connect(design, &QAction::triggered, this, &TForm1::OnDesign);
    service->addAction(design);

    QAction* about = Command(QStringLiteral("О программе"), QStringLiteral("OnAbout"), true);
    connect(about, &QAction::triggered, this, &TForm1::OnAbout);
    menuBar()->addAction(about);
}

void TForm1::BuildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Команды"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto tool = [&](QStyle::StandardPixmap icon, const QString& text, const QString& hint, const QString& name,
                    bool available) {
        QAction* action = Command(text, name, available);
        action->setIcon(style()->standardIcon(icon));
        action->setToolTip(hint);
        bar->addAction(action);
        return action;
    };
    QAction* create = tool(QStyle::SP_FileIcon, QStringLiteral("Новая"), QStringLiteral("Ввод нового сообщения"),
                           QStringLiteral("ToolNew"), true);
    connect(create, &QAction::triggered, this, &TForm1::OnNewRec);
    auto* createMenu = new QMenu(this);
    createMenu->setObjectName(QStringLiteral("ToolNewMenu"));
    QAction* createRec = createMenu->addAction(QStringLiteral("Операция"));
    createRec->setObjectName(QStringLiteral("ToolNewRec"));
    connect(createRec, &QAction::triggered, this, &TForm1::OnNewRec);
    QAction* createOtkaz = createMenu->addAction(QStringLiteral("Отказ от совершения операции"));
    createOtkaz->setObjectName(QStringLiteral("ToolNewOtkaz"));
    connect(createOtkaz, &QAction::triggered, this, &TForm1::OnNewOtkaz);
    create->setMenu(createMenu);
    connect(tool(QStyle::SP_FileDialogDetailedView, QStringLiteral("Редактировать"),
                 QStringLiteral("Редактирование выделенного сообщения"), QStringLiteral("ToolEdit"), true),
            &QAction::triggered, this, &TForm1::OnEdit);
    connect(tool(QStyle::SP_TrashIcon, QStringLiteral("Удалить"), QStringLiteral("Удаление выделенного сообщения"),
                 QStringLiteral("ToolDel"), true),
            &QAction::triggered, this, &TForm1::OnDel);
    connect(tool(QStyle::SP_FileDialogContentsView, QStringLiteral("Поиск"), QStringLiteral("Поиск"),
                 QStringLiteral("ToolFind"), true),
            &QAction::triggered, this, &TForm1::OnFind);
    connect(tool(QStyle::SP_DialogSaveButton, QStringLiteral("Выгрузить"), QStringLiteral("Выгрузка в файл"),
                 QStringLiteral("ToolSave"), true),
            &QAction::triggered, this, &TForm1::OnSave);
    QAction* prop = tool(QStyle::SP_FileDialogListView, QStringLiteral("Настройки"),
                         QStringLiteral("Настройки программы"), QStringLiteral("ToolProp"), true);
    connect(prop, &QAction::triggered, this, &TForm1::OnProp);
    connect(tool(QStyle::SP_DialogOpenButton, QStringLiteral("Импорт"), QStringLiteral("Импорт данных из DBF файла"),
                 QStringLiteral("ToolImport"), true),
            &QAction::triggered, this, &TForm1::OnImport);
}

QWidget* TForm1::BuildFilter()
{
    auto* group = new QGroupBox(QStringLiteral("Фильтр"));
    group->setObjectName(QStringLiteral("FilterGroup"));
    auto* layout = new QHBoxLayout(group);
    m_DateFilterOn = new QCheckBox(QStringLiteral("Дата"), group);
    m_DateFilterOn->setObjectName(QStringLiteral("DateFilterOn"));
    DateFilter = new QDateEdit(group);
    DateFilter->setObjectName(QStringLiteral("DateFilter"));
    DateFilter->setCalendarPopup(true);
    DateFilter->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto* numLabel = new QLabel(QStringLiteral("№ файла"), group);
    m_NumFile = new QSpinBox(group);
    m_NumFile->setObjectName(QStringLiteral("m_NumFile"));
    m_NumFile->setRange(0, 32767);
    numLabel->setBuddy(m_NumFile);
    layout->addWidget(m_DateFilterOn);
    layout->addWidget(DateFilter);
    layout->addSpacing(16);
    layout->addWidget(numLabel);
    layout->addWidget(m_NumFile);
    layout->addStretch(1);
    m_RecordCount = new QLabel(group);
    m_RecordCount->setObjectName(QStringLiteral("RecordCount"));
    layout->addWidget(m_RecordCount);
    // Wired here, not where the start applies the stored filter: a start that stops early (a code list it cannot
    // read) still leaves a filter that works. Until the register is open the handler does nothing.
    connect(m_DateFilterOn, &QCheckBox::toggled, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    connect(DateFilter, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    connect(m_NumFile, &QSpinBox::valueChanged, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    return group;
}

QWidget* TForm1::BuildBottomBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("BottomBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* prop = new QPushButton(QStringLiteral("Настройки"), bar);
    prop->setObjectName(QStringLiteral("BtnProp"));
    connect(prop, &QPushButton::clicked, this, &TForm1::OnProp);
    auto* import = new QPushButton(QStringLiteral("Импорт"), bar);
    import->setObjectName(QStringLiteral("BtnImport"));
    connect(import, &QPushButton::clicked, this, &TForm1::OnImport);
    auto* save = new QPushButton(QStringLiteral("Выгрузить"), bar);
    save->setObjectName(QStringLiteral("BtnSave"));
    connect(save, &QPushButton::clicked, this, &TForm1::OnSave);
    layout->addWidget(prop);
    layout->addWidget(import);
    // The progress of a run over the selected messages, shown only while it lasts.
    m_BatchProgress = new QProgressBar(bar);
    m_BatchProgress->setObjectName(QStringLiteral("BatchProgress"));
    m_BatchProgress->setFixedWidth(320);
    m_BatchProgress->hide();
    layout->addWidget(m_BatchProgress);
    layout->addStretch(1); // "Выгрузить" stays at the right end whatever the width
    layout->addWidget(save);
    return bar;
}

QMenu* TForm1::BuildGridMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GridMenu"));
    QAction* save = Command(QStringLiteral("Выгрузить в файл\tF2"), QStringLiteral("PopSave"), true);
    connect(save, &QAction::triggered, this, &TForm1::OnSave);
    menu->addAction(save);
    QAction* check = Command(QStringLiteral("Проверить\tF5"), QStringLiteral("PopCheck"), true);
    connect(check, &QAction::triggered, this, &TForm1::OnCheck);
    menu->addAction(check);
    menu->addSeparator();
    QAction* create = Command(QStringLiteral("Новая\tIns"), QStringLiteral("PopNew"), true);
    connect(create, &QAction::triggered, this, &TForm1::OnNewRec);
    menu->addAction(create);
    QAction* edit = Command(QStringLiteral("Редактировать\tEnter"), QStringLiteral("PopEdit"), true);
    connect(edit, &QAction::triggered, this, &TForm1::OnEdit);
    menu->addAction(edit);
    QAction* del = Command(QStringLiteral("Удалить\tDel"), QStringLiteral("PopDel"), true);
    connect(del, &QAction::triggered, this, &TForm1::OnDel);
    menu->addAction(del);
    menu->addSeparator();
    QAction* find = Command(QStringLiteral("Поиск\tF7"), QStringLiteral("PopFind"), true);
    connect(find, &QAction::triggered, this, &TForm1::OnFind);
    menu->addAction(find);
    QAction* toExcel = Command(QStringLiteral("Передать в Excel"), QStringLiteral("PopExcel"), true);
    connect(toExcel, &QAction::triggered, this, &TForm1::OnToExcel);
    menu->addAction(toExcel);
    AddPrintCommands(menu->addMenu(QStringLiteral("Печать")), QStringLiteral("Pop"));
    return menu;
}

void TForm1::AddPrintCommands(QMenu* print, const QString& prefix)
{
    QAction* reestr = Command(QStringLiteral("Печать реестра"), prefix + QStringLiteral("PrintReestr"), true);
    connect(reestr, &QAction::triggered, this, &TForm1::OnPrintReestr);
    print->addAction(reestr);
    QAction* opers = Command(QStringLiteral("Печать операций"), prefix + QStringLiteral("PrintOpers"), true);
    connect(opers, &QAction::triggered, this, &TForm1::OnPrintOpers);
    print->addAction(opers);
    QAction* stat = Command(QStringLiteral("Статистика по операциям"), prefix + QStringLiteral("PrintStat"), true);
    connect(stat, &QAction::triggered, this, &TForm1::OnPrintStat);
    print->addAction(stat);
}

// Creation: settings and the shared values, then the branch that does not send on its own shows the reporting
// branch's number.
void TForm1::FormCreate()
{
    m_ArchiveMode = false;
    Settings settings;
    LoadSettings(settings);
    ApplyStartupBranchRule(settings);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_Shown)
        return;
    m_Shown = true;
    RunGuarded([this] { FormShow(); });
}

void TForm1::FormShow()
{
    {
        const QSignalBlocker blockDate(DateFilter);
        const QSignalBlocker blockCheck(m_DateFilterOn);
        DateFilter->setDate(Today());
        m_DateFilterOn->setChecked(false);
    }
    try {
        WriteVersionMark();
    } catch (const IniError& error) {
        // Not a reason to refuse work: the officer is told and the program goes on.
        Ui().Warning(QStringLiteral("Внимание"), error.Message());
    }

    tbTable1 = std::make_unique<TableCursor>(m_Store, QString::fromLatin1(kMessageTable));
    tbTable1->SetIndexFieldNames(QStringLiteral("DATE_P;ID"));
    tbTmpBase = std::make_unique<TableCursor>(m_Store, QString::fromLatin1(kMessageTable), true);
    tbTmpBase->SetIndexFieldNames(QStringLiteral("DATE_P;NUMFILE;NUMB_P"));
    tbTmpBase2 = std::make_unique<TableCursor>(m_Store, QString::fromLatin1(kMessageTable), true);
    tbTmpBase2->SetIndexFieldNames(QStringLiteral("NUMB_P"));
    for (int n = 0; n < kParticipantCount; ++n)
        tbU[static_cast<size_t>(n)] = std::make_unique<TableCursor>(m_Store, ParticipantTable(n));
    tbTable1->Last();

    m_Model = new RegisterModel(*tbTable1, this);
    m_Grid->setModel(m_Model);
    m_Grid->FitColumnsToContent();
    const QByteArray layout = PlacementStore().value(QStringLiteral("Placement/GridColumns")).toByteArray();
    if (!layout.isEmpty())
        m_Grid->horizontalHeader()->restoreState(layout);
    connect(m_Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([this, column] { OnColClick(column); }); });
    connect(m_Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { RunGuarded([this, current] { OnGridCurrentChanged(current); }); });
    RefreshGrid(tbTable1->Bookmark());

    // A code list that cannot be read stops the rest of the start: the error box tells why.
    LoadDocumentCodeLists();

    const IniFile ini(SettingsFilePath());
    if (ini.ReadInteger(kLastProp, kFilterOn, 0) == 1) {
        const QSignalBlocker blockCheck(m_DateFilterOn);
        m_DateFilterOn->setChecked(true);
    }
    OnChangeFilter();

    // The arrow keys move through the messages from the start, not through the filter's date.
    m_Grid->setFocus(Qt::OtherFocusReason);

    // The bank directory and the terrorist list load in the background while the officer starts work.
    m_LoadBanks.Start();

    // Once per start, without holding the window up; it ends on its own and says nothing when it fails.
    auto* check = new NewVer(
        NewVer::FromSettings(), [](const QUrl& url) { QDesktopServices::openUrl(url); }, this);
    connect(check, &NewVer::Finished, check, &QObject::deleteLater);
    check->Start();
}

bool TForm1::DateFilterOn() const
{
    return m_DateFilterOn->isChecked();
}

void TForm1::OnChangeFilter()
{
    if (!tbTable1)
        return;
    const qint64 current = tbTable1->Bookmark();
    if (!m_DateFilterOn->isChecked()) {
        m_NumFile->setEnabled(false);
        tbTable1->CancelRange();
    } else {
        m_NumFile->setEnabled(true);
        if (!tbTable1->IndexFieldNames().contains(QLatin1String("NUMFILE")))
            tbTable1->SetIndexFieldNames(QStringLiteral("DATE_P;NUMFILE"));
        const QDate date = DateFilter->date();
        const int number = m_NumFile->value();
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
    QModelIndexList rows = m_Grid->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        bookmarks.append(m_Model->BookmarkAt(index.row()));
    if (bookmarks.isEmpty() && m_Grid->currentIndex().isValid())
        bookmarks.append(m_Model->BookmarkAt(m_Grid->currentIndex().row()));
    return bookmarks;
}

void TForm1::MoveToMessage(qint64 bookmark)
{
    if (!tbTable1->GotoBookmark(bookmark))
        return;
    const int row = m_Model->RowOfBookmark(bookmark);
    m_Grid->clearSelection();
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
    const QRect cell = m_Grid->visualRect(m_Model->index(row, 0));
    const QRect rowArea(m_Grid->viewport()->mapToGlobal(QPoint(0, cell.top())),
                        QSize(m_Grid->viewport()->width(), cell.height()));
    const QRect frame = m_FindForm->frameGeometry();
    if (!frame.intersects(rowArea))
        return;
    constexpr int kGap = 8;
    const QRect screen = m_FindForm->screen() ? m_FindForm->screen()->availableGeometry() : QRect();
    // Below the row when it fits on the screen, above it otherwise; failing both, the row goes to the top of the
    // grid and the window below it.
    int top = rowArea.bottom() + 1 + kGap;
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

void TForm1::OnDel()
{
    RunGuarded([this] {
        if (!tbTable1 || tbTable1->IsEmpty())
            return;
        const bool dontDel =
            IniFile(SettingsFilePath()).ReadBool(QStringLiteral("Prop"), QStringLiteral("DontDel"), false);
        const QList<qint64> selected = SelectedBookmarks();
        if (selected.isEmpty())
            return;
        const QString sentText = QStringLiteral("В выделенных операциях есть операции с признаком \"отправлено\".");
        if (AnySentMessage(*tbTable1, selected)) {
            if (!dontDel) {
                Ui().Info(QStringLiteral("Удаление отправленных"), sentText);
            } else if (!Ui().AskYesDefaultNo(
                           QStringLiteral("Удаление"),
                           sentText
                               + QStringLiteral(" В программе стоит запрет на удаление таких документов. "
                                                "Удалять все выделенные, кроме выгруженных?"))) {
                return;
            }
        }
        if (!Ui().AskYesDefaultNo(QStringLiteral("Удаление"),
                                  QStringLiteral("Удалить выделенные операции (%1 шт.)?").arg(selected.size())))
            return;
        std::array<TableCursor*, 5> participants{};
        for (size_t n = 0; n < participants.size(); ++n)
            participants[n] = tbU[n].get();
        try {
            DeleteMessages(*tbTable1, participants, selected, dontDel);
        } catch (...) {
            RefreshGrid(tbTable1->Bookmark()); // what was deleted before the failure leaves the grid too
            throw;
        }
        m_Grid->clearSelection();
        RefreshGrid(tbTable1->Bookmark());
    });
}

void TForm1::OnNewRec()
{
    RunGuarded([this] { NewRec(0); });
}

void TForm1::OnNewOtkaz()
{
    RunGuarded([this] { NewRec(1); });
}

void TForm1::NewRec(int kind)
{
    if (!tbTable1)
        return;
    auto form = TForm2::CreateMessageObject(*tbTable1, kind == 1, true);
    Settings settings;
    LoadSettings(settings);
    FillOwnBank(*form, settings);
    form->SetControlOptions(settings.Control);
    form->InitNewMessage();
    ShowEditor(*form);
}

void TForm1::OnEdit()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_Model->rowCount() == 0)
            return;
        const QModelIndex current = m_Grid->currentIndex();
        if (current.isValid() && !tbTable1->GotoBookmark(m_Model->BookmarkAt(current.row())))
            return;
        if (!tbTable1->HasRecord())
            return;
        auto form = TForm2::CreateMessageObject(*tbTable1, false, false);
        Settings settings;
        LoadSettings(settings);
        form->SetControlOptions(settings.Control);
        form->LoadMessage();
        ShowEditor(*form);
    });
}

void TForm1::ShowEditor(TForm2& form)
{
    // Where the register stood: the current message, the selected rows, the scrolled place.
    const QModelIndex current = m_Grid->currentIndex();
    const qint64 before = current.isValid() ? m_Model->BookmarkAt(current.row()) : tbTable1->Bookmark();
    std::vector<std::pair<int, int>> selected;
    for (const QItemSelectionRange& range : m_Grid->selectionModel()->selection())
        selected.emplace_back(range.top(), range.bottom());
    const int scrolled = m_Grid->verticalScrollBar()->value();
    const int rowsBefore = m_Model->rowCount();

    auto restore = [&] {
        int row = before != 0 ? m_Model->RowOfBookmark(before) : -1;
        if (row < 0 && m_Model->rowCount() > 0)
            row = 0;
        if (row < 0)
            return;
        tbTable1->GotoBookmark(m_Model->BookmarkAt(row));
        const QSignalBlocker block(m_Grid->selectionModel());
        m_Grid->selectionModel()->setCurrentIndex(m_Model->index(row, 0), QItemSelectionModel::NoUpdate);
        // The same rows stand where they stood unless a copy was saved meanwhile.
        if (m_Model->rowCount() == rowsBefore && !selected.empty()) {
            const int lastColumn = m_Model->columnCount() - 1;
            for (const auto& [top, bottom] : selected)
                m_Grid->selectionModel()->select(
                    QItemSelection(m_Model->index(top, 0), m_Model->index(bottom, lastColumn)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            m_Grid->verticalScrollBar()->setValue(scrolled);
        } else {
            m_Grid->selectionModel()->select(m_Model->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_Grid->scrollTo(m_Model->index(row, 0));
        }
        m_Grid->viewport()->update();
    };

    int result = QDialog::Rejected;
    try {
        result = ExecuteMessageEditor(form, this);
    } catch (...) {
        m_Model->Refresh();
        restore();
        ShowRecordCount();
        throw;
    }
    // A save leaves the message cursor on the message it wrote; during a batch run the officer's selection stays.
    const qint64 saved = tbTable1->Bookmark();
    m_Model->Refresh();
    ShowRecordCount();
    if (!m_BatchRunning && result == QDialog::Accepted && saved != 0 && m_Model->RowOfBookmark(saved) >= 0) {
        MoveToMessage(saved);
        return;
    }
    restore();
}

void TForm1::SetImportCommandsEnabled(bool enabled)
{
    findChild<QPushButton*>(QStringLiteral("BtnImport"))->setEnabled(enabled);
    for (const char* name : {"OnImport", "ToolImport"})
        findChild<QAction*>(QLatin1String(name))->setEnabled(enabled);
}

void TForm1::OnImport()
{
    RunGuarded([this] { ImportFiles(); });
}

void TForm1::ImportFiles()
{
    if (!tbTable1 || !m_Model || m_BatchRunning)
        return;
    IniFile ini(SettingsFilePath());
    FileRequest request;
    request.title = QStringLiteral("Укажите файл импорта dbf (формат КФМ)");
    request.folder = ini.ReadString(kLastProp, QStringLiteral("ImportDir"), QString());
    request.filter = QStringLiteral("Все файлы (*);;Файл импорта (*.dbf *.DBF)");
    request.multiple = true;
    const QStringList files = Ui().OpenFiles(request);
    if (files.isEmpty())
        return;
    ini.WriteString(kLastProp, QStringLiteral("ImportDir"), QFileInfo(files.first()).absolutePath() + u'/');
    ini.Save();
    {
        const QSignalBlocker block(m_DateFilterOn);
        m_DateFilterOn->setChecked(false);
    }
    OnChangeFilter();

    m_BatchRunning = true;
    SetImportCommandsEnabled(false);
    const auto done = qScopeGuard([&] {
        SetImportCommandsEnabled(true);
        m_BatchRunning = false;
        m_Model->Refresh();
        RefreshGrid(tbTable1->Bookmark());
    });

    Settings settings;
    LoadSettings(settings);
    const ImportOptions options = ImportOptionsOf(settings);
    BarProgress progress(m_BatchProgress);
    BatchControl::WaitForDirectories(progress);
    ImportRun run(*tbTable1, options, ControlDirectories::Open(m_Store));
    // A record that fails the control is shown in the editor, which saves it by itself once shown.
    run.correct = [this](TForm2& form) { ShowEditor(form); };
    run.progress = [&progress](qint64 position, qint64 total) {
        if (position <= 1)
            progress.BeginProgress(QStringLiteral("Импорт"), total);
        progress.SetPosition(position);
        progress.PeekAndPump();
        return true;
    };

    bool stopped = false;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const ImportRun::FileResult result = run.ImportFile(path);
        progress.EndProgress();
        if (result.state == ImportRun::FileState::NotDbf) {
            Ui().Warning(QStringLiteral("Не dbf-файл"), QStringLiteral("Файл %1 не dbf-файл! Пропускаем...").arg(name));
            continue;
        }
        if (result.state == ImportRun::FileState::Unreadable) {
            // What the reader refused ends the import, as any other error of the reader does.
            Ui().Error(QStringLiteral("Ошибка"), result.error);
            stopped = true;
            break;
        }
        if (result.state == ImportRun::FileState::StoreFailed) {
            // Every further record would wait on the database and fail the same way.
            Ui().Error(QStringLiteral("Ошибка"), result.error);
            stopped = true;
            break;
        }
        if (result.state == ImportRun::FileState::Stopped) {
            stopped = true;
            break;
        }
        if (result.hadErrors
            && Ui().Message(QStringLiteral("Ошибка при импорте"),
                            QStringLiteral("При импорте файла %1 были обнаружены ошибки! Продолжить импорт?").arg(name),
                            MsgIcon::Error, BtnYesNoCancel)
                   != Answer::Yes) {
            stopped = true;
            break;
        }
        if (options.deleteFiles)
            ImportRun::DeleteImportedFile(path);
    }
    const QString counts =
        QStringLiteral("Загружено %1 записей. Обработано %2 файлов.").arg(run.Loaded()).arg(run.FilesDone());
    if (stopped)
        Ui().Info(QStringLiteral("Остановка операции импорта"), QStringLiteral("Импорт был прерван. ") + counts);
    else
        Ui().Info(QStringLiteral("Импорт завершен"), counts);
}

void TForm1::OnSave()
{
    RunGuarded([this] { ExportSelected(); });
}

void TForm1::ExportSelected()
{
    if (!tbTable1 || !m_Model || m_BatchRunning)
        return;
    const QList<qint64> selected = SelectedBookmarks();
    const qint64 current = tbTable1->Bookmark();
    Settings settings;
    LoadSettings(settings);
    ExportRun run(*tbTable1);
    run.archiveMode = m_ArchiveMode;
    run.askParameters = [this](const ExportParameters& proposed) { return TSaveDlg::Ask(this, proposed); };
    run.sign = SignAndArchive;
    run.readSplitSignAndCrypt = [] { return ReadSplitSignAndCrypt(WorkingFile(QStringLiteral(".\\Tamvel.ini"))); };
    run.bringToFront = [this] {
        raise();
        activateWindow();
    };
    // The numbers and marks show in the register whatever the end of the run.
    const auto refresh = qScopeGuard([&] { RefreshGrid(current); });
    run.Run(selected, ExportSettingsOf(settings));
}

void TForm1::OnCheck()
{
    RunGuarded([this] { ProcessSelected(1); });
}

void TForm1::ProcessSelected(int mode)
{
    // A second F5 let through while a run pumps input would start a run inside the run.
    if ((mode != 1 && mode != 2) || !tbTable1 || !m_Model || m_BatchRunning)
        return;
    m_BatchRunning = true;
    // The import cannot be started while the run lets input through.
    SetImportCommandsEnabled(false);
    const auto restore = qScopeGuard([&] {
        SetImportCommandsEnabled(true);
        m_BatchRunning = false;
    });

    BatchControl run(*tbTable1, [this](TForm2& form) { ShowEditor(form); });
    // The message under control is the grid's current row; the selection stays as the officer made it.
    run.OnMessageCurrent([this](qint64 bookmark) {
        const int row = m_Model->RowOfBookmark(bookmark);
        if (row < 0)
            return;
        const QSignalBlocker block(m_Grid->selectionModel());
        m_Grid->selectionModel()->setCurrentIndex(m_Model->index(row, 0), QItemSelectionModel::NoUpdate);
        m_Grid->scrollTo(m_Model->index(row, 0));
        m_Grid->viewport()->update();
    });
    BarProgress progress(m_BatchProgress);
    if (mode == 1) {
        run.ProcessSelected(SelectedBookmarks(), progress);
        return;
    }
    // One print dialog before the first message; its printer, copies and collation serve every message after.
    QPrinter printer(QPrinter::HighResolution);
    bool printerChosen = false;
    run.PrintSelected(SelectedBookmarks(), progress, [&](TForm2& form) {
        QString error;
        const std::optional<QString> page = MessageFormPage(form, error);
        if (!page) {
            Ui().Error(ReportTemplate::ErrorCaption(), error);
            return false;
        }
        const ReportPages pages({*page});
        if (!printerChosen) {
            printer.setPageOrientation(pages.Orientation());
            if (!Printing().SetupPrinter(this, printer))
                return false;
            printerChosen = true;
        }
        if (!pages.Paint(printer)) {
            Ui().Error(QStringLiteral("Печать"), QStringLiteral("Принтер не принял задание."));
            return false;
        }
        return true;
    });
}

void TForm1::OnPrintOpers()
{
    RunGuarded([this] { ProcessSelected(2); });
}

void TForm1::OnPrintReestr()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        QString error;
        const std::optional<ReportPages> pages =
            RegisterReport(m_Store, SelectedBookmarks(), error, tbTable1->TableName());
        if (!pages) {
            Ui().Error(ReportTemplate::ErrorCaption(), error);
            return;
        }
        Printing().Preview(this, QStringLiteral("Реестр сообщений"), *pages);
    });
}

void TForm1::OnPrintStat()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        QString error;
        const std::optional<ReportPages> pages =
            StatisticsReport(m_Store, SelectedBookmarks(), error, tbTable1->TableName());
        if (!pages) {
            Ui().Error(ReportTemplate::ErrorCaption(), error);
            return;
        }
        Printing().Preview(this, QStringLiteral("Статистика по операциям"), *pages);
    });
}

void TForm1::OnDesign()
{
    RunGuarded([this] {
        FileRequest request;
        request.title = QStringLiteral("Укажите шаблон отчета");
        request.folder = QDir::currentPath();
        request.filter = QStringLiteral("Шаблоны отчетов (%1 %2 %3);;Страницы HTML (*.html *.htm)")
                             .arg(RegisterTemplateName(), MessageTemplateName(), StatisticsTemplateName());
        const QStringList files = Ui().OpenFiles(request);
        if (files.isEmpty())
            return;
        const QString path = QFileInfo(files.first()).absoluteFilePath();
        // The desktop's own program for HTML files; a desktop without one gets told where the file is.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            Ui().Info(QStringLiteral("Дизайнер отчетов"),
                      QStringLiteral("Не найдена программа для правки страниц HTML. Откройте шаблон отчета в "
                                     "текстовом редакторе: %1")
                          .arg(QDir::toNativeSeparators(path)));
        }
    });
}

void TForm1::OnFind()
{
    RunGuarded([this] {
        if (!tbTable1)
            return;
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

void TForm1::OnOpers()
{
    RunGuarded([this] {
        // Not while a run over the register lets input through: the day window works on the same tables.
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        std::array<TableCursor*, 5> participants{};
        for (size_t n = 0; n < participants.size(); ++n)
            participants[n] = tbU[n].get();
        const auto refresh = qScopeGuard([this] { RefreshGrid(tbTable1->Bookmark()); });
        TOpersForm form(m_Store, *tbTable1, participants, this);
        form.exec();
    });
}

void TForm1::OnToExcel()
{
    RunGuarded([this] { ToExcelSelected(); });
}

void TForm1::ToExcelSelected()
{
    if (!tbTable1 || !m_Model || m_BatchRunning)
        return;
    // The rows the officer selected, and none when none is: the question then counts 0 and the book gets the
    // titles alone.
    QModelIndexList rows = m_Grid->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<qint64> selected;
    for (const QModelIndex& index : rows)
        selected.append(m_Model->BookmarkAt(index.row()));

    m_BatchRunning = true;
    SetImportCommandsEnabled(false);
    const auto restore = qScopeGuard([&] {
        SetImportCommandsEnabled(true);
        m_BatchRunning = false;
    });
    MessageExcelExport run(m_Store);
    run.messageTable = tbTable1->TableName();
    run.openBook = openBook;
    run.bringToFront = [this] {
        raise();
        activateWindow();
    };
    BarProgress progress(m_BatchProgress);
    run.OnToExcel(selected, progress);
}

void TForm1::OnNewYear()
{
    RunGuarded([this] {
        // Not on an open archive: the year moved is the working table's. Not while a run over the register lets
        // input through.
        if (!tbTable1 || !m_Model || m_ArchiveMode || m_BatchRunning)
            return;
        if (ArchiveFiles::NewYear(*tbTable1))
            RefreshGrid(0);
    });
}

void TForm1::OnOpenArhFile()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        if (!m_ArchiveMode) {
            const QString path = ArchiveFiles::OpenArchive(m_Store);
            if (path.isEmpty())
                return;
            SwitchMessageTable(MessageArchive::MessageTable());
            setWindowTitle(QStringLiteral("Mirta (Архив ") + path + u')');
            m_ArchiveMode = true;
            m_ArchivePath = path;
            m_OpenArhFile->setText(QStringLiteral("Закрыть архивный файл"));
            m_NewYear->setEnabled(false);
            return;
        }
        SwitchMessageTable(QString::fromLatin1(kMessageTable));
        setWindowTitle(QStringLiteral("Mirta"));
        m_ArchiveMode = false;
        m_OpenArhFile->setText(QStringLiteral("Открыть архивный файл"));
        m_NewYear->setEnabled(true);
        ArchiveFiles::CloseArchive(m_Store, m_ArchivePath);
        m_ArchivePath.clear();
    });
}

void TForm1::SwitchMessageTable(const QString& table)
{
    tbTable1->SwitchTable(table);
    tbTmpBase->SwitchTable(table);
    tbTmpBase2->SwitchTable(table);
    if (m_FindForm)
        m_FindForm->AttachTable(table);
    RefreshGrid(0);
}

void TForm1::OnProp()
{
    RunGuarded([this] { TPropDlg::Execute(this, &m_Store); });
}

void TForm1::OnAbout()
{
    TAboutBox box(this);
    box.exec();
}

void TForm1::OnExit()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] {
        IniFile ini(SettingsFilePath());
        ini.WriteString(kLastProp, kFilterOn, DateFilterOn() ? QStringLiteral("1") : QStringLiteral("0"));
        ini.Save();
    });
    if (m_Model)
        PlacementStore().setValue(QStringLiteral("Placement/GridColumns"), m_Grid->horizontalHeader()->saveState());
    SavePlacement(*this);
    if (m_FindForm)
        m_FindForm->hide();
    m_LoadBanks.Join();
    event->accept();
}
