#pragma once

#include "store/TableCursor.h"

#include <QMainWindow>
#include <array>
#include <memory>

class KeyedStore;
class QAction;
class QCheckBox;
class QDateEdit;
class QSpinBox;

// The register window: the message table under a date and file-number filter, and every command of the program.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(KeyedStore& store, QWidget* parent = nullptr);
    ~TForm1() override;

    TableCursor& Table1() { return *tbTable1; }
    bool DateFilterOn() const;
    bool ArchiveMode() const { return m_ArchiveMode; }

public slots:
    void OnChangeFilter();
    void OnProp();
    void OnExit();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BuildMenus();
    void BuildToolBar();
    QWidget* BuildFilter();
    QWidget* BuildBottomBar();
    QAction* Command(const QString& caption, const QString& objectName, bool available);

    KeyedStore& m_Store;
    bool m_ArchiveMode = false;
    bool m_Shown = false;

    std::unique_ptr<TableCursor> tbTable1;
    std::unique_ptr<TableCursor> tbTmpBase;
    std::unique_ptr<TableCursor> tbTmpBase2;
    std::array<std::unique_ptr<TableCursor>, 5> tbU;

    QCheckBox* m_DateFilterOn = nullptr;
    QDateEdit* DateFilter = nullptr;
    QSpinBox* m_NumFile = nullptr;
};
