#pragma once

#include "common/Dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

// The dialogs service of the tests. Installed for its lifetime. Each box the code shows must have been expected,
// in order: the text must contain the expected part, and the scripted answer is returned. Every box is recorded.
// A box nobody expected, or an expectation left over at the end, fails the test.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Box
    {
        QString caption;
        QString text;
        MsgIcon icon = MsgIcon::None;
        unsigned buttons = 0;
    };

    // A button of the error list window.
    enum class ErrorPress { Ok, Cancel, Stop };
    // An error list window as it was shown.
    struct ErrorList
    {
        int mode = 0;
        QStringList errors;
        QString okCaption;
        QString cancelCaption;
        bool stopVisible = false;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // The next message box: its text contains `textPart`; it is answered with `answer`.
    ScriptedDialogs& ExpectMessage(const QString& textPart, Answer answer = Answer::Ok);
    ScriptedDialogs& ExpectInput(std::optional<QString> answer);
    ScriptedDialogs& ExpectOpenFiles(const QStringList& answer);
    ScriptedDialogs& ExpectSaveFile(const QString& answer);
    ScriptedDialogs& ExpectFolder(const QString& answer);
    // The next error list window: the buttons are pressed in order until one closes it (a stop question they
    // raise must be expected with ExpectMessage after this).
    ScriptedDialogs& ExpectErrorList(std::vector<ErrorPress> presses);
    const std::vector<ErrorList>& ErrorLists() const { return m_ErrorLists; }

    const std::vector<Box>& Boxes() const { return m_Boxes; }
    // Every file chooser asked for, open and save.
    const std::vector<FileRequest>& FileRequests() const { return m_FileRequests; }
    // True when every expectation has been met.
    bool Done() const { return m_Script.empty(); }

    Answer Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& value) override;
    QStringList OpenFiles(const FileRequest& request) override;
    QString SaveFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& folder) override;
    Answer ShowErrorList(TErrorsDlg& dialog) override;

private:
    enum class Kind { Message, Input, OpenFiles, SaveFile, Folder, ErrorList };
    struct Step
    {
        Kind kind;
        QString textPart;
        Answer answer = Answer::Ok;
        std::optional<QString> text;
        QStringList files;
        std::vector<ErrorPress> presses;
    };
    // The next step, when it is of this kind; fails the test otherwise.
    std::optional<Step> Take(Kind kind, const QString& what);

    std::deque<Step> m_Script;
    std::vector<Box> m_Boxes;
    std::vector<FileRequest> m_FileRequests;
    std::vector<ErrorList> m_ErrorLists;
    Dialogs* m_Previous = nullptr;
};
