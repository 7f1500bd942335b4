#pragma once

#include "message/TMCardDlg.h"

#include <QDialog>

class DateLineEdit;
class QLineEdit;

// The "Данные карты" tool window: a participant's migration card; the summary follows every change.
class MigrationCardWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MigrationCardWindow(TMCardDlg& card, QWidget* parent = nullptr);
    void Refresh();

private:
    TMCardDlg& m_Card;
    QLineEdit* m_Number = nullptr;
    DateLineEdit* m_Start = nullptr;
    DateLineEdit* m_End = nullptr;
};
