#pragma once

#include <QString>
#include <QStringList>
#include <optional>

enum class MsgIcon { None, Information, Question, Warning, Error };

// Buttons of a message box; combine with |.
enum MsgButton : unsigned {
    BtnOk = 1,
    BtnYes = 2,
    BtnNo = 4,
    BtnCancel = 8,
    BtnYesNoCancel = BtnYes | BtnNo | BtnCancel,
    // Not a button: "Нет" is the default, for questions whose "Да" deletes or overwrites.
    BtnDefaultNo = 16,
};

enum class Answer { Ok, Yes, No, Cancel };

class TErrorsDlg;

struct FileRequest
{
    QString title;
    QString folder; // where the chooser starts
    QString filter; // "Описание (*.dbf);;Все файлы (*)"
    bool multiple = false;
    QString defaultSuffix;        // a saved name typed without one gets it ("dbt")
    bool confirmOverwrite = true; // false where the caller asks its own question about an existing file
};

// Every message box, question, input box and file chooser of the program goes through this service, so that the
// program shows Qt's windows, a test scripts the answers, and a headless tool prints the texts.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual Answer Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons) = 0;
    // nullopt when the officer cancels.
    virtual std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& value) = 0;
    // Empty when cancelled.
    virtual QStringList OpenFiles(const FileRequest& request) = 0;
    virtual QString SaveFile(const FileRequest& request) = 0;
    virtual QString ChooseFolder(const QString& title, const QString& folder) = 0;
    // The error list of a control run, modal; answers Ok or Cancel as the window closes.
    virtual Answer ShowErrorList(TErrorsDlg& dialog) = 0;

    // Shorthands for the usual boxes.
    void Info(const QString& caption, const QString& text) { Message(caption, text, MsgIcon::Information, BtnOk); }
    void Warning(const QString& caption, const QString& text) { Message(caption, text, MsgIcon::Warning, BtnOk); }
    void Error(const QString& caption, const QString& text) { Message(caption, text, MsgIcon::Error, BtnOk); }
    // Yes, No, Cancel; true only for Yes.
    bool AskYes(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::Question)
    {
        return Message(caption, text, icon, BtnYesNoCancel) == Answer::Yes;
    }
    // The same for a question whose Yes deletes or overwrites: a stray Enter answers No.
    bool AskYesDefaultNo(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::Question)
    {
        return Message(caption, text, icon, BtnYesNoCancel | BtnDefaultNo) == Answer::Yes;
    }
};

// The service in force. The program installs the Qt one at start; until something is installed a silent one
// answers Cancel to every question.
Dialogs& Ui();

// Installs a service and returns the one it replaces; pass nullptr to go back to the silent one.
Dialogs* InstallDialogs(Dialogs* dialogs);
