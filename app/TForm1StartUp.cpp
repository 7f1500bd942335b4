#include "app/TForm1.h"

#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/StartUp.h"
#include "app/TFindForm.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/WindowPlacement.h"
#include "directories/CodeLists.h"
#include "store/MessageTables.h"
#include "update/NewVer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QHeaderView>
#include <QSettings>
#include <QUrl>

namespace {
const QString kFilterOn = QStringLiteral("FilterOn");

QSettings PlacementStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orsand"), QStringLiteral("Mirta"));
}
} // namespace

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
