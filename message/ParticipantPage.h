#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class FieldBinder;
class QComboBox;
class QDialog;
class QLineEdit;
class QToolButton;
class TForm2;

// One participant page of the message window (payer, payer's representative, recipient's representative,
// recipient, principal): the participant's fields bound to the message object, the summaries of its addresses,
// stay document and migration card with their tool windows, and for the payer and the recipient the bank groups
// with their directories. The page holds no rule: it shows the object and forwards the officer's edits and keys.
class ParticipantPage : public QWidget
{
    Q_OBJECT

public:
    ParticipantPage(TForm2& form, FieldBinder& binder, int n, QWidget* parent = nullptr);
    ~ParticipantPage() override;

signals:
    // The page's pick button ("выбрать из списка"); the window connects it.
    void PickRequested(int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildPersonRows();
    void BuildBankGroups();
    void SetTabOrder();
    // The directory button of a field, reached by Tab after it.
    QToolButton* Picker(QLineEdit* edit, const QString& name, const QString& hint);

    // The tool window of a summary field (address, stay document, migration card), one at a time.
    void OpenTool(QLineEdit* summary);
    void CloseTool();
    void ToolClosed();
    void RefreshTool();
    bool IsSummary(const QObject* watched) const;

    // Keys of the address summaries: the clipboard form of the address, and Delete for clearing it.
    bool AddressKey(QLineEdit* edit, QKeyEvent* key);
    void CopyAddress(QLineEdit* edit);
    void PasteAddress(QLineEdit* edit);
    void AddressMenu(QLineEdit* edit, const QPoint& at);

    void ChooseBank(const QString& bikField, const QString& nameField, const QString& corrField);
    void ChooseCountry(const QString& field);
    void AfterEdit(const QString& name);
    void FitInnWidth();

    TForm2& m_Form;
    FieldBinder& m_Binder;
    int m_N;

    QLineEdit* m_Registration = nullptr;
    QLineEdit* m_Location = nullptr;
    QLineEdit* m_StayDoc = nullptr;
    QLineEdit* m_Card = nullptr;
    QLineEdit* m_Inn = nullptr;
    int m_InnWidth = 0;
    QComboBox* m_DocKind = nullptr;
    QLineEdit* m_ServingBik = nullptr;
    QLineEdit* m_Account = nullptr;
    QList<QWidget*> m_TabOrder;

    QPointer<QDialog> m_Tool;
    QLineEdit* m_ToolField = nullptr;
    int m_ToolsOpened = 0; // the calls of OpenTool so far
    QMetaObject::Connection m_FocusWatch;
};
