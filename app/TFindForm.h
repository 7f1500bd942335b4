#pragma once

#include "app/MessageSearch.h"

#include <QDialog>
#include <functional>

class KeyedStore;
class QLineEdit;
class QTabWidget;
class TableCursor;

// The find window "Поиск": criteria over the message and its five participants; each "Поиск" moves the register to
// the next message that meets them all. Non-modal, on top of the register; "Закрыть" only hides it.
class TFindForm : public QDialog
{
    Q_OBJECT

public:
    // `moveRegister` clears the register's selection and makes the message with this ID current.
    TFindForm(KeyedStore& store,
              TableCursor& registerCursor,
              std::function<void(qint64)> moveRegister,
              QWidget* parent = nullptr);

    void AttachTable(const QString& tableName);
    // The criteria as typed (before normalisation).
    FindCriteria Criteria(bool* datesValid = nullptr) const;

public slots:
    void OKBtnClick();

private:
    QWidget* BuildMainTab();
    QWidget* BuildParticipantTab(int n);
    QLineEdit* AddField(class QFormLayout* form, const QString& label, const QString& name, int maxLength = 0);
    void ShowCriteria(const FindCriteria& criteria);
    QLineEdit* Edit(const QString& name) const;

    TableCursor& m_Register;
    std::function<void(qint64)> m_MoveRegister;
    MessageSearch m_Search;
    bool m_Restart = false;
    QTabWidget* m_Tabs = nullptr;
};
