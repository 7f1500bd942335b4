#pragma once

#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

class FieldBinder;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TForm2;

// What "Печать (F7)" does with the message as the window shows it. The printed forms sit above the editor, so the
// register hands the editor their preview.
using PrintMessageHook = std::function<void(QWidget* window, TForm2& form)>;

// The editing window of one message: the main page, the five participant pages and the save buttons over the
// message object. It runs the object's show step when it is created, reflects the object's fields and forwards the
// officer's edits and commands to it; no rule of the message lives here.
class TForm2Window : public QDialog
{
    Q_OBJECT

public:
    TForm2Window(TForm2& form, PrintMessageHook print, QWidget* parent = nullptr);
    ~TForm2Window() override;

    TForm2& Form() const { return m_Form; }
    FieldBinder& Binder() const { return *m_Binder; }
    QTabWidget* Pages() const { return m_Pages; }
    QMenu* RequestMenu() const { return m_RequestMenu; }

    // The commands of the buttons and keys.
    void OnSave();
    void OnSaveAsNew();
    void OnRequest(int action);
    // "Печать (F7)": the message form of the message as it stands in the window, in the print preview.
    void OnPrint();

    // Esc and the window's close button: the object's close checks decide.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildMainPage();
    // The five participant pages, tsU0 … tsU4, in the page control.
    void AddParticipantPages();
    QWidget* BuildButtons();
    // The list button of a field, next after it in the tab order; a click leaves the cursor in the field.
    QToolButton* ListButton(QWidget* parent, const QString& name);
    void PickOperationCode();
    void PickCurrency(const QString& field);
    void ShowUnusualCodes(bool show);
    void SyncUnusualTicks();
    void ShowNumberHint(bool show);
    bool PayNumberPaste(QEvent* event);
    // The next (step 1) or previous (-1) page the officer can open, round from the last to the first.
    void TurnPage(int step);
    // Reflects the object and what the binder does not bind: the list buttons, the print button, the caption.
    void Refresh();

    TForm2& m_Form;
    PrintMessageHook m_PrintMessage;
    FieldBinder* m_Binder = nullptr;
    QTabWidget* m_Pages = nullptr;
    QWidget* m_MainPage = nullptr;
    QListWidget* m_UnusualList = nullptr;
    QLineEdit* m_UnusualField = nullptr;
    QLineEdit* m_NumberField = nullptr;
    QLabel* m_NumberHint = nullptr;
    QLineEdit* m_PayNumber = nullptr;
    QPushButton* m_Print = nullptr;
    QMenu* m_RequestMenu = nullptr;
    // Each list button follows its field: shown and enabled with it.
    std::vector<std::pair<QToolButton*, QString>> m_ListButtons;
    bool m_Shown = false;
    bool m_Closing = false;
};

// Shows the message object as its modal editor; QDialog::Accepted when the message was saved and the window closed.
int ExecuteMessageEditor(TForm2& form, const PrintMessageHook& print, QWidget* parent);
