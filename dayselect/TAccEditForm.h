#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// The account-list dialog "Укажите счета/бал. счета" of a rule's payer or recipient accounts: one line of items with
// the example beneath; OK tidies the list and refuses it while an item is faulty.
class TAccEditForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 254;

    explicit TAccEditForm(QWidget* parent = nullptr);

    void SetAccounts(const QString& list);
    QString Accounts() const;

    // Shows the dialog modally on a list; the accepted list, or nothing when cancelled.
    static std::optional<QString> Edit(QWidget* parent, const QString& list);

public slots:
    void OnOKButton();

private:
    QLineEdit* m_Accounts = nullptr;
};
