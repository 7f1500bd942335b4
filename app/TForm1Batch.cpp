/*
 * Runs the long operations over the register: the import of chosen files, the export of the
 * selected messages, the control or print of each selected message, and the spreadsheet of the
 * selected rows. The import, control, print and spreadsheet runs set m_BatchRunning and disable
 * the import commands. A scope guard restores both however the run ends, since these runs let
 * input through while they work. Every entry point returns at once while the flag is set. The grid
 * shows the results through RefreshGrid afterwards.
 */
#include "app/TForm1.h"

#include "app/BarProgress.h"
#include "app/BatchControl.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TSaveDlg.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "control/ControlDirectories.h"
#include "exchange/ExchangeSigning.h"
#include "exchange/ExportRun.h"
#include "exchange/ImportRun.h"
#include "reports/MessageExcelExport.h"
#include "reports/PrintDialogs.h"
#include "reports/PrintedReports.h"
#include "reports/ReportTemplate.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

void TForm1::SetImportCommandsEnabled(bool enabled)
{
    // The button and the two actions are found by object name and used without a null check, so
    // each must exist under exactly that name.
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
    // The folder of the previous import, or empty on the first run.
    request.folder = ini.ReadString(kLastProp, QStringLiteral("ImportDir"), QString());
    request.filter = QStringLiteral("Все файлы (*);;Файл импорта (*.dbf *.DBF)");
    request.multiple = true;
    const QStringList files = Ui().OpenFiles(request);
    if (files.isEmpty())
        return;
    // The folder of the first chosen file is remembered even if the import stops later; choosing
    // /in/a.dbf stores /in/.
    ini.WriteString(kLastProp, QStringLiteral("ImportDir"), QFileInfo(files.first()).absolutePath() + u'/');
    ini.Save();
    {
        // The filter is switched off without firing its toggled signal and is then applied once by
        // hand, so the register shows all records, imported ones included, whatever their dates.
        const QSignalBlocker block(m_DateFilterOn);
        m_DateFilterOn->setChecked(false);
    }
    OnChangeFilter();

    m_BatchRunning = true;
    SetImportCommandsEnabled(false);
    // Runs on every exit, an exception out of the loop included: it re-enables the import, clears
    // the flag and rereads the rows, keeping the cursor's message current.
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
    // EndProgress closes the bar after each file, so the bar is opened again at a file's first
    // reports (position 0 or 1) with that file's total.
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
        // A file that is not dbf is only warned of and skipped: it is not deleted, and the loop
        // goes on with the next file.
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
        // Stopped ends the loop without a message of its own; the summary below tells the officer
        // the import was interrupted.
        if (result.state == ImportRun::FileState::Stopped) {
            stopped = true;
            break;
        }
        // Any answer but Yes, Cancel or a closed box included, stops the import. After Yes the
        // file with errors is still deleted when deleteFiles is set.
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
    // The counts come from the run, so after a stop they cover the files finished before it.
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
    // The selection and the current message are taken before the run, which may move the cursor;
    // the guard below returns the grid to that message.
    const QList<qint64> selected = SelectedBookmarks();
    const qint64 current = tbTable1->Bookmark();
    Settings settings;
    LoadSettings(settings);
    ExportRun run(*tbTable1);
    run.archiveMode = m_ArchiveMode;
    run.askParameters = [this](const ExportParameters& proposed) { return TSaveDlg::Ask(this, proposed); };
    run.sign = SignAndArchive;
    // The split, sign and encrypt options are read from the INI file of the working folder each
    // time the run calls for them.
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
    // Restores the import commands and the flag on every exit, exceptions included.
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
    // The callback returns false when the page cannot be built, the print dialog is cancelled or
    // the printer refuses the job; each case shows an error except the cancelled dialog.
    run.PrintSelected(SelectedBookmarks(), progress, [&](TForm2& form) {
        QString error;
        const std::optional<QString> page = MessageFormPage(form, error);
        if (!page) {
            Ui().Error(ReportTemplate::ErrorCaption(), error);
            return false;
        }
        const ReportPages pages({*page});
        // The first message's page decides the orientation, set before the dialog so that the
        // dialog shows it; later messages print with the same printer settings.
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
    // The table comes from the cursor, so with an archive open the archive's messages are
    // exported.
    run.messageTable = tbTable1->TableName();
    run.openBook = openBook;
    run.bringToFront = [this] {
        raise();
        activateWindow();
    };
    BarProgress progress(m_BatchProgress);
    run.OnToExcel(selected, progress);
}
