#pragma once

#include "directories/BankDirectory.h"

#include <QDialog>
#include <optional>
#include <vector>

class QStandardItemModel;
class QTableView;

// The bank window "Справочник банков": the records of the bank directory file in a grid, from which the editor
// picks a bank. The file is read when the window opens and is not kept open.
class TBanksFrm : public QDialog
{
    Q_OBJECT

public:
    // Reads the file; throws DbfError when it cannot be read.
    explicit TBanksFrm(const QString& path, QWidget* parent = nullptr);

    // The editor's bank chooser: refuses when no directory file is set; the chosen bank, or nothing.
    static std::optional<BankEntry> Choose(QWidget* parent);

    QTableView* Grid() const { return m_Grid; }
    // The bank of the current row.
    std::optional<BankEntry> Current() const;

public slots:
    void OnSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableView* m_Grid = nullptr;
    QStandardItemModel* m_Model = nullptr;
    std::vector<int> m_FieldWidths; // per column, the width of its field in the file
    QString m_LastSearch;
};
