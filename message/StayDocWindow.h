#pragma once

#include "message/TVDDlg.h"

#include <QDialog>

class DateLineEdit;
class QComboBox;
class QLineEdit;

// The "Данные о документе" tool window: the document confirming the right to stay (and, for the client of a
// refusal, the text of its document). Every change goes to the message object's summary at once.
class StayDocWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StayDocWindow(TVDDlg& document, QWidget* parent = nullptr);
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TVDDlg& m_Document;
    QComboBox* m_Kind = nullptr;
    QLineEdit* m_Number = nullptr;
    DateLineEdit* m_Start = nullptr;
    DateLineEdit* m_End = nullptr;
    QLineEdit* m_RefusalText = nullptr;
};
