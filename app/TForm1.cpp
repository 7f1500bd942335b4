/*
 * Builds the main window around the register grid: menus, a toolbar, a filter box above the grid,
 * a context menu on the grid and a row of buttons below. It then loads its state through
 * FormCreate and restores the saved placement. Most commands reach the same On* slots from several
 * places: the main menu, the toolbar, the grid's context menu, the bottom buttons and the grid's
 * own request signals. Each action gets its own object name so the places can be told apart. All
 * three filter controls lead to OnChangeFilter.
 */
#include "app/TForm1.h"

#include "app/RegisterGrid.h"
#include "app/TAboutBox.h"
#include "app/TPropDlg.h"
#include "common/Guard.h"
#include "common/WindowPlacement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

TForm1::TForm1(KeyedStore& store, QWidget* parent) : QMainWindow(parent), m_Store(store)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Mirta"));
    // This is the window's size until RestorePlacement runs at the end of the constructor.
    resize(1000, 640);
    BuildMenus();
    BuildToolBar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The filter, grid, menus and toolbar are all built before FormCreate runs, so every widget
    // exists by then.
    layout->addWidget(BuildFilter());
    // The grid is a child of the central widget and has stretch 1, so it takes the height the
    // filter box and the bottom bar leave over.
    m_Grid = new RegisterGrid(central);
    layout->addWidget(m_Grid, 1);
    m_GridMenu = BuildGridMenu();
    connect(m_Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_GridMenu->popup(m_Grid->viewport()->mapToGlobal(at)); });
    // The grid's request signals lead to the same slots as the menu and toolbar commands.
    connect(m_Grid, &RegisterGrid::DeleteRequested, this, &TForm1::OnDel);
    connect(m_Grid, &RegisterGrid::FindRequested, this, &TForm1::OnFind);
    connect(m_Grid, &RegisterGrid::NewRequested, this, &TForm1::OnNewRec);
    connect(m_Grid, &RegisterGrid::EditRequested, this, &TForm1::OnEdit);
    connect(m_Grid, &RegisterGrid::CheckRequested, this, &TForm1::OnCheck);
    connect(m_Grid, &RegisterGrid::ExportRequested, this, &TForm1::OnSave);
    connect(m_Grid, &RegisterGrid::OpersRequested, this, &TForm1::OnOpers);
    layout->addWidget(BuildBottomBar());
    setCentralWidget(central);

    // Opens a file with the desktop's default handler and returns false when none could be
    // started.
    openBook = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    FormCreate();
    // Runs last, after every widget exists and FormCreate has loaded the window's state.
    RestorePlacement(*this);
}

TForm1::~TForm1() = default;

// Each action is a child of the window and lives as long as it does. The object name identifies
// the action, and `available` sets whether it starts enabled; every call in this file passes true.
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
    // m_NewYear and m_OpenArhFile are kept as members, unlike the other actions, so they stay
    // reachable after the menus are built.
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
    // The text after the tab is only shown as a shortcut label in the menu and binds no key. Among
    // these commands, only F7 for "Поиск" is a real shortcut.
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
    // Bound as a window shortcut, F7 works whichever child of the main window has the focus.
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
    // The prefix keeps object names apart: "On" gives OnPrintReestr here, and "Pop" gives
    // PopPrintReestr in the grid's menu.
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
    // Added straight to the menu bar, "О программе" runs at once instead of opening a menu.
    menuBar()->addAction(about);
}

void TForm1::BuildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Команды"));
    // QMainWindow::saveState identifies toolbars by their object name.
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Makes an action with a standard style icon and a tooltip, appends it to the toolbar, and
    // returns it for connecting. The text shows beside the icon.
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
    // The drop-down's items have their own names, ToolNewRec and ToolNewOtkaz, separate from the
    // main menu's actions.
    QAction* createRec = createMenu->addAction(QStringLiteral("Операция"));
    createRec->setObjectName(QStringLiteral("ToolNewRec"));
    connect(createRec, &QAction::triggered, this, &TForm1::OnNewRec);
    QAction* createOtkaz = createMenu->addAction(QStringLiteral("Отказ от совершения операции"));
    createOtkaz->setObjectName(QStringLiteral("ToolNewOtkaz"));
    connect(createOtkaz, &QAction::triggered, this, &TForm1::OnNewOtkaz);
    // With a menu attached, the toolbar button still starts a new message from its face and gains
    // a drop-down to choose between a message and a refusal.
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
    // Left without text here; the count is set elsewhere.
    m_RecordCount = new QLabel(group);
    m_RecordCount->setObjectName(QStringLiteral("RecordCount"));
    layout->addWidget(m_RecordCount);
    // Wired here, not where the start applies the stored filter: a start that stops early (a code list it cannot
    // read) still leaves a filter that works. Until the register is open the handler does nothing.
    connect(m_DateFilterOn, &QCheckBox::toggled, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    connect(DateFilter, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    // Each of the three controls re-runs OnChangeFilter on every change, through RunGuarded like
    // the other handlers.
    connect(m_NumFile, &QSpinBox::valueChanged, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    return group;
}

QWidget* TForm1::BuildBottomBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("BottomBar"));
    auto* layout = new QHBoxLayout(bar);
    // With no margins, the bar lines up with the filter box and the grid above it.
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
    // Fixed at 320 pixels. When it appears, the stretch after it gives up the room, so the buttons
    // keep their places.
    m_BatchProgress->setFixedWidth(320);
    m_BatchProgress->hide();
    layout->addWidget(m_BatchProgress);
    layout->addStretch(1); // "Выгрузить" stays at the right end whatever the width
    layout->addWidget(save);
    return bar;
}

// Built once and kept in m_GridMenu, so every right-click shows the same menu with its own Pop*
// object names.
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

// Adds the three print commands (register, operations and statistics) to the given submenu. They
// are wired to the same slots wherever they appear.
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

void TForm1::OnProp()
{
    // The settings dialog gets the same store the window uses.
    RunGuarded([this] { TPropDlg::Execute(this, &m_Store); });
}

void TForm1::OnAbout()
{
    // The box is modal and lives on the stack, so it and its scrolling timer are gone as soon as
    // it closes.
    TAboutBox box(this);
    box.exec();
}

void TForm1::OnExit()
{
    // Goes through the same close event as the window's title-bar button.
    close();
}
