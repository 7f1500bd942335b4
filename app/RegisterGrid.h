#pragma once

#include <QTableView>

// The register's grid: whole-row multi-selection, the register's keys, the selection walks of Shift+End and
// Shift+Home, and refusal rows that keep standing out when selected.
class RegisterGrid : public QTableView
{
    Q_OBJECT

public:
    explicit RegisterGrid(QWidget* parent = nullptr);

    // Selects from the current row to the last (or first) one, moving the current row along; pending input is let
    // through as it goes and Escape stops it.
    void SelectWalk(bool forward);
    // Widens every column to its title and to the values of a sample of rows (the first and the last ones), with
    // room for any date and for amounts up to hundreds of millions whatever the sample holds.
    void FitColumnsToContent();

signals:
    void EditRequested();
    void DeleteRequested();
    void NewRequested();
    void ExportRequested();
    void OpersRequested();
    void CheckRequested();
    void FindRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_StopWalk = false;
};
