#pragma once

#include "common/Dialogs.h"

#include <QDialog>
#include <optional>

class QListWidget;
class QPushButton;
class TErrorsDlg;

// The window of the error list: the texts one per line, "Сохранить так" / "Не сохранять" (or the captions of the
// import and the batch control) and the stop button "X". Accepted means Ok, rejected Cancel; what the buttons do
// is the dialog's.
class TErrorsDlgWindow : public QDialog
{
    Q_OBJECT

public:
    TErrorsDlgWindow(TErrorsDlg& dialog, QWidget* parent = nullptr);

private:
    void Close(const std::optional<Answer>& result);
    void reject() override;

    TErrorsDlg& m_Dialog;
    QListWidget* m_ListErr = nullptr;
    QPushButton* m_Ok = nullptr;
    QPushButton* m_Cancel = nullptr;
    QPushButton* m_Stop = nullptr;
};
