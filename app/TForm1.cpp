#include "app/TForm1.h"

#include "app/CodeLists.h"
#include "app/Settings.h"
#include "app/StartUp.h"
#include "app/TPropDlg.h"
#include "app/WindowPlacement.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "store/MessageTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kLastProp = QStringLiteral("LastProp");
const QString kFilterOn = QStringLiteral("FilterOn");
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
    // The register grid takes this place.
    auto* gridArea = new QFrame(central);
    gridArea->setObjectName(QStringLiteral("GridArea"));
    gridArea->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(gridArea, 1);
    layout->addWidget(BuildBottomBar());
    setCentralWidget(central);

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
    file->addAction(Command(QStringLiteral("Импорт"), QStringLiteral("OnImport"), false));
    file->addAction(Command(QStringLiteral("Новый год (новый файл)"), QStringLiteral("OnNewYear"), false));
    file->addAction(Command(QStringLiteral("Открыть архивный файл"), QStringLiteral("OnOpenArhFile"), false));
    file->addSeparator();
    QAction* exit = Command(QStringLiteral("Выход"), QStringLiteral("OnExit"), true);
    connect(exit, &QAction::triggered, this, &TForm1::OnExit);
    file->addAction(exit);

    QMenu* operation = menuBar()->addMenu(QStringLiteral("Операция"));
    QMenu* create = operation->addMenu(QStringLiteral("Новая"));
    create->addAction(Command(QStringLiteral("Сообщение об операции\tIns"), QStringLiteral("OnNewRec"), false));
    create->addAction(Command(QStringLiteral("Сообщение об отказе"), QStringLiteral("OnNewOtkaz"), false));
    operation->addAction(Command(QStringLiteral("Редактировать\tEnter"), QStringLiteral("OnEdit"), false));
    operation->addAction(Command(QStringLiteral("Удалить\tDel"), QStringLiteral("OnDel"), false));
    operation->addSeparator();
    operation->addAction(Command(QStringLiteral("Выгрузить\tF2"), QStringLiteral("OnSave"), false));
    operation->addAction(Command(QStringLiteral("Проверить\tF5"), QStringLiteral("OnCheck"), false));
    operation->addAction(Command(QStringLiteral("Поиск\tF7"), QStringLiteral("OnFind"), false));
    operation->addAction(Command(QStringLiteral("Отобрать из опердня\tF3"), QStringLiteral("OnOpers"), false));
    operation->addAction(Command(QStringLiteral("Передать в Excel"), QStringLiteral("OnToExcel"), false));
    QMenu* print = operation->addMenu(QStringLiteral("Печать"));
    print->addAction(Command(QStringLiteral("Печать реестра"), QStringLiteral("OnPrintReestr"), false));
    print->addAction(Command(QStringLiteral("Печать операций"), QStringLiteral("OnPrintOpers"), false));
    print->addAction(Command(QStringLiteral("Статистика по операциям"), QStringLiteral("OnPrintStat"), false));

    QMenu* service = menuBar()->addMenu(QStringLiteral("Сервис"));
    QAction* prop = Command(QStringLiteral("Настройки"), QStringLiteral("OnProp"), true);
    connect(prop, &QAction::triggered, this, &TForm1::OnProp);
    service->addAction(prop);
    service->addAction(Command(QStringLiteral("Дизайнер отчетов"), QStringLiteral("OnDesign"), false));

    menuBar()->addAction(Command(QStringLiteral("О программе"), QStringLiteral("OnAbout"), false));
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
                           QStringLiteral("ToolNew"), false);
    auto* createMenu = new QMenu(this);
    createMenu->addAction(QStringLiteral("Операция"))->setEnabled(false);
    createMenu->addAction(QStringLiteral("Отказ от совершения операции"))->setEnabled(false);
    create->setMenu(createMenu);
    tool(QStyle::SP_FileDialogDetailedView, QStringLiteral("Редактировать"),
         QStringLiteral("Редактирование выделенного сообщения"), QStringLiteral("ToolEdit"), false);
    tool(QStyle::SP_TrashIcon, QStringLiteral("Удалить"), QStringLiteral("Удаление выделенного сообщения"),
         QStringLiteral("ToolDel"), false);
    tool(QStyle::SP_FileDialogContentsView, QStringLiteral("Поиск"), QStringLiteral("Поиск"),
         QStringLiteral("ToolFind"), false);
    tool(QStyle::SP_DialogSaveButton, QStringLiteral("Выгрузить"), QStringLiteral("Выгрузка в файл"),
         QStringLiteral("ToolSave"), false);
    QAction* prop = tool(QStyle::SP_FileDialogListView, QStringLiteral("Настройки"),
                         QStringLiteral("Настройки программы"), QStringLiteral("ToolProp"), true);
    connect(prop, &QAction::triggered, this, &TForm1::OnProp);
    tool(QStyle::SP_DialogOpenButton, QStringLiteral("Импорт"), QStringLiteral("Импорт данных из DBF файла"),
         QStringLiteral("ToolImport"), false);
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
    import->setEnabled(false);
    auto* save = new QPushButton(QStringLiteral("Выгрузить"), bar);
    save->setObjectName(QStringLiteral("BtnSave"));
    save->setEnabled(false);
    layout->addWidget(prop);
    layout->addWidget(import);
    layout->addStretch(1); // "Выгрузить" stays at the right end whatever the width
    layout->addWidget(save);
    return bar;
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

    // A code list that cannot be read stops the rest of the start: the error box tells why.
    LoadDocumentCodeLists();

    const IniFile ini(SettingsFilePath());
    if (ini.ReadInteger(kLastProp, kFilterOn, 0) == 1) {
        const QSignalBlocker blockCheck(m_DateFilterOn);
        m_DateFilterOn->setChecked(true);
    }
    connect(m_DateFilterOn, &QCheckBox::toggled, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    connect(DateFilter, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    connect(m_NumFile, &QSpinBox::valueChanged, this, [this] { RunGuarded([this] { OnChangeFilter(); }); });
    OnChangeFilter();
}

bool TForm1::DateFilterOn() const
{
    return m_DateFilterOn->isChecked();
}

void TForm1::OnChangeFilter()
{
    if (!tbTable1)
        return;
    if (!m_DateFilterOn->isChecked()) {
        m_NumFile->setEnabled(false);
        tbTable1->CancelRange();
        return;
    }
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

void TForm1::OnProp()
{
    RunGuarded([this] { TPropDlg::Execute(this); });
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
    SavePlacement(*this);
    event->accept();
}
