#pragma once

#include <QDialog>

struct ControlOptions;
class QCheckBox;
class QListWidget;
class QListWidgetItem;

// The control-options dialog "Контроль": which control groups run and whether warnings are shown. It edits the
// control options of the settings dialog that owns it and writes nothing itself; they reach the file when that
// dialog is saved.
class TCtrlDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TCtrlDlg(ControlOptions& options, QWidget* parent = nullptr);

public slots:
    // Ticks every item from its flag.
    void FormActivate();
    // A tick or untick changes the item's flag at once.
    void CtrlListClickCheck(QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ControlOptions& m_Options;
    QListWidget* m_CtrlList = nullptr;
    QCheckBox* m_DisableWarning = nullptr;
};
