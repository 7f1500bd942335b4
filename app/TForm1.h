#pragma once

#include "app/TLoadBanks.h"
#include "store/TableCursor.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class KeyedStore;
class QAction;
class QMenu;
class RegisterGrid;
class RegisterModel;
class TFindForm;
class TForm2;
class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QSpinBox;

// The register window: the message table under a date and file-number filter, and every command of the program.
// Its parts, each in a file of its own: TForm1.cpp builds the window, TForm1StartUp.cpp opens and closes the
// register, TForm1Browsing.cpp moves through it, TForm1Messages.cpp creates, edits and deletes messages,
// TForm1Batch.cpp runs the import, the export, the control and the spreadsheet, TForm1Prints.cpp holds the print
// commands, TForm1Archive.cpp starts a new year and opens an archive.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(KeyedStore& store, QWidget* parent = nullptr);
    ~TForm1() override;

    TableCursor& Table1() { return *tbTable1; }
    RegisterGrid* Grid() const { return m_Grid; }
    RegisterModel* Model() const { return m_Model; }
    TFindForm* FindForm() const { return m_FindForm; }
    bool DateFilterOn() const;
    bool ArchiveMode() const { return m_ArchiveMode; }

    // The selected messages as bookmarks, in the order of the grid's rows whatever the order of selecting; the
    // current message when nothing is selected.
    QList<qint64> SelectedBookmarks() const;
    // Clears the selection and makes the message current in the grid and in the browsing cursor.
    void MoveToMessage(qint64 bookmark);

    // Opens a workbook of "Передать в Excel" with the desktop's application; false when there is none. A test puts
    // its own in place.
    std::function<bool(const QString& path)> openBook;

public slots:
    void OnChangeFilter();
    // A new operation message, a new refusal, the current message: each in the message editor.
    void OnNewRec();
    void OnNewOtkaz();
    void OnEdit();
    void OnColClick(int column);
    void OnDel();
    // The export of the selected messages into an exchange file (F2).
    void OnSave();
    // The control of the selected messages (F5).
    void OnImport();
    void OnCheck();
    void OnFind();
    // "Печать реестра", "Статистика по операциям": the selected messages in the print preview.
    void OnPrintReestr();
    void OnPrintStat();
    // "Печать операций": the message form of each selected message, after one print dialog.
    void OnPrintOpers();
    // "Дизайнер отчетов": a template chosen by the officer, opened in the desktop's program for HTML.
    void OnDesign();
    // The documents of the accounting system's days and the operations marked in them (F3).
    void OnOpers();
    // The selected messages into a new workbook with the columns of the settings.
    void OnToExcel();
    // The year's messages into an archive file, the numbering from 1 again.
    void OnNewYear();
    // Opens an archive file in place of the message table, or closes the open one.
    void OnOpenArhFile();
    void OnProp();
    void OnAbout();
    void OnExit();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The INI section that keeps what the officer last chose (import folder, filter on) between runs.
    static inline const QString kLastProp = QStringLiteral("LastProp");

    void FormCreate();
    void FormShow();
    void BuildMenus();
    void BuildToolBar();
    QWidget* BuildFilter();
    QWidget* BuildBottomBar();
    QMenu* BuildGridMenu();
    // The three prints of the menu "Печать"; the actions are named prefix + "PrintReestr" ….
    void AddPrintCommands(QMenu* print, const QString& prefix);
    QAction* Command(const QString& caption, const QString& objectName, bool available);
    // Reads the rows again after the view or the records changed, keeping the browsing cursor's message current.
    void RefreshGrid(qint64 preferred);
    void OnGridCurrentChanged(const QModelIndex& current);
    // "Сообщений: N", or what the filter holds, so that an empty view says so.
    void ShowRecordCount();
    // Moves the find window off the register's row it has just found.
    void KeepFindFormClearOf(int row);
    // Kind 0 an operation, 1 a refusal.
    void NewRec(int kind);
    // Shows the editor on the message object; afterwards the register shows the saved message as its current row,
    // or keeps its selection and position when nothing was saved.
    void ShowEditor(TForm2& form);
    // The run over the selected messages; mode 1 the control, mode 2 the print of each message's form.
    void ProcessSelected(int mode);
    void ExportSelected();
    void ToExcelSelected();
    // The import of regulator-format files chosen by the officer.
    void ImportFiles();
    // "Импорт" in menu, tool bar and bottom bar: off while an import or a batch control lets input through.
    void SetImportCommandsEnabled(bool enabled);
    // Points the register's three cursors, and the find window, at another copy of the message table.
    void SwitchMessageTable(const QString& table);

    KeyedStore& m_Store;
    bool m_ArchiveMode = false;
    QString m_ArchivePath; // the archive file open in archive mode
    QAction* m_NewYear = nullptr;
    QAction* m_OpenArhFile = nullptr;
    bool m_Shown = false;

    std::unique_ptr<TableCursor> tbTable1;
    std::unique_ptr<TableCursor> tbTmpBase;
    std::unique_ptr<TableCursor> tbTmpBase2;
    std::array<std::unique_ptr<TableCursor>, 5> tbU;

    RegisterGrid* m_Grid = nullptr;
    RegisterModel* m_Model = nullptr;
    QMenu* m_GridMenu = nullptr;
    TFindForm* m_FindForm = nullptr;
    QCheckBox* m_DateFilterOn = nullptr;
    QDateEdit* DateFilter = nullptr;
    QSpinBox* m_NumFile = nullptr;
    QLabel* m_RecordCount = nullptr;
    QProgressBar* m_BatchProgress = nullptr;
    bool m_BatchRunning = false;
    TLoadBanks m_LoadBanks;
};
