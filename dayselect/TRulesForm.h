#pragma once

#include <QDialog>

class KeyedStore;
class QListWidget;
class QPushButton;

// The rule list "Правила отбора": every rule with its switch; new, change, copy and delete are saved at once, the
// switches only by OK.
class TRulesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRulesForm(KeyedStore& store, QWidget* parent = nullptr);

public slots:
    void OnNew();
    void OnChange();
    void OnCopy();
    void OnDelRule();
    void OKBtnClick();

private:
    // Lists every rule again and selects the row given (the last one when it is past the end).
    void Reload(int row);
    void SelectRow(int row);
    qint64 SelectedId() const;
    void UpdateButtons();

    KeyedStore& m_Store;
    QListWidget* m_List = nullptr;
    QPushButton* m_ChangeBtn = nullptr;
    QPushButton* m_CopyBtn = nullptr;
    QPushButton* m_DelBtn = nullptr;
};

// Shows the rule list modally. The caller reloads its rules (LoadRules) afterwards, whatever the answer.
void ShowRulesForm(QWidget* parent, KeyedStore& store);
