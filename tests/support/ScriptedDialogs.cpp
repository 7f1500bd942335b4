/*
 * Replaces the program's dialogs with a script for the length of a test. The constructor installs
 * this object and keeps the dialogs it displaced, and the Expect methods queue steps. Each dialog
 * call first records what it was asked, then passes its kind to Take, which pops the front step
 * only when the kinds match. The step's stored answer goes back to the code under test. A mismatch
 * or an empty queue fails the test and yields a cancel or an empty result. The destructor
 * reinstalls the earlier dialogs and reports every step still queued.
 */
#include "ScriptedDialogs.h"

#include "control/TErrorsDlg.h"

#include <gtest/gtest.h>

// The value InstallDialogs hands back is kept so the destructor can reinstall it. Nested instances
// therefore restore in reverse order of construction.
ScriptedDialogs::ScriptedDialogs() : m_Previous(InstallDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    InstallDialogs(m_Previous);
    // Each leftover step is reported by its textPart. For steps other than messages, this is the
    // placeholder text its Expect method set, such as <folder>.
    for (const Step& step : m_Script)
        ADD_FAILURE() << "expected dialog never shown: " << step.textPart.toStdString();
}

ScriptedDialogs& ScriptedDialogs::ExpectMessage(const QString& textPart, Answer answer)
{
    // Only message steps carry a text part that is compared. The answer is the button the box
    // reports back.
    m_Script.push_back(Step{Kind::Message, textPart, answer, {}, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectInput(std::optional<QString> answer)
{
    // A nullopt answer is handed back unchanged by Input, which is the same value Input returns
    // for a prompt nobody expected.
    m_Script.push_back(Step{Kind::Input, QStringLiteral("<input>"), Answer::Ok, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectOpenFiles(const QStringList& answer)
{
    m_Script.push_back(Step{Kind::OpenFiles, QStringLiteral("<open files>"), Answer::Ok, {}, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectSaveFile(const QString& answer)
{
    // The single path is stored as a one-entry files list. SaveFile and ChooseFolder read its
    // first entry.
    m_Script.push_back(Step{Kind::SaveFile, QStringLiteral("<save file>"), Answer::Ok, {}, {answer}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectFolder(const QString& answer)
{
    m_Script.push_back(Step{Kind::Folder, QStringLiteral("<folder>"), Answer::Ok, {}, {answer}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectErrorList(std::vector<ErrorPress> presses)
{
    // The presses are moved in after construction, so the brace list leaves that member empty.
    Step step{Kind::ErrorList, QStringLiteral("<error list>"), Answer::Ok, {}, {}, {}};
    step.presses = std::move(presses);
    m_Script.push_back(std::move(step));
    return *this;
}

std::optional<ScriptedDialogs::Step> ScriptedDialogs::Take(Kind kind, const QString& what)
{
    // Only the front step is ever compared, so expectations must be queued in the exact order the
    // dialogs appear. A step of another kind is not popped; it stays queued, and the destructor
    // reports it again.
    if (m_Script.empty() || m_Script.front().kind != kind) {
        ADD_FAILURE() << "unexpected dialog: " << what.toStdString()
                      << (m_Script.empty() ? std::string()
                                           : " (expected: " + m_Script.front().textPart.toStdString() + ")");
        return std::nullopt;
    }
    // The step is copied out before pop_front destroys the front element.
    Step step = m_Script.front();
    m_Script.pop_front();
    return step;
}

Answer ScriptedDialogs::Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons)
{
    // The box is recorded before Take, so Boxes() also lists boxes that failed the test.
    m_Boxes.push_back(Box{caption, text, icon, buttons});
    const auto step = Take(Kind::Message, caption + QStringLiteral(": ") + text);
    if (!step)
        return Answer::Cancel;
    // A box of the right kind whose text lacks the part still fails the test, but the scripted
    // answer is returned anyway.
    if (!text.contains(step->textPart)) {
        ADD_FAILURE() << "box \"" << text.toStdString() << "\" does not contain \"" << step->textPart.toStdString()
                      << "\"";
    }
    return step->answer;
}

std::optional<QString> ScriptedDialogs::Input(const QString& caption, const QString& prompt, const QString&)
{
    // Input prompts are recorded as boxes with no icon and no buttons, so Boxes() holds both kinds
    // in call order.
    m_Boxes.push_back(Box{caption, prompt, MsgIcon::None, 0});
    const auto step = Take(Kind::Input, caption + QStringLiteral(": ") + prompt);
    return step ? step->text : std::nullopt;
}

QStringList ScriptedDialogs::OpenFiles(const FileRequest& request)
{
    m_FileRequests.push_back(request);
    const auto step = Take(Kind::OpenFiles, request.title);
    return step ? step->files : QStringList();
}

QString ScriptedDialogs::SaveFile(const FileRequest& request)
{
    m_FileRequests.push_back(request);
    const auto step = Take(Kind::SaveFile, request.title);
    // QStringList::value yields an empty string for a missing index, so the first entry is read
    // without a bounds check.
    return step ? step->files.value(0) : QString();
}

QString ScriptedDialogs::ChooseFolder(const QString& title, const QString&)
{
    // Folder choices are not added to FileRequests. Only Take sees them.
    const auto step = Take(Kind::Folder, title);
    return step ? step->files.value(0) : QString();
}

Answer ScriptedDialogs::ShowErrorList(TErrorsDlg& dialog)
{
    // FormActivate is called before the snapshot is taken, so what ErrorLists() records is the
    // window's state after that call.
    dialog.FormActivate();
    m_ErrorLists.push_back(
        ErrorList{dialog.Mode(), dialog.Errors(), dialog.OkCaption(), dialog.CancelCaption(), dialog.StopVisible()});
    // The errors are joined with '|' only to name the window in a failure message.
    const auto step = Take(Kind::ErrorList, TErrorsDlg::Caption() + QStringLiteral(": ") + dialog.Errors().join(u'|'));
    if (!step)
        return Answer::Cancel;
    // Each handler returns an optional Answer. An empty one means the window stayed open and the
    // next press is tried. The first filled one is what ShowErrorList returns.
    for (const ErrorPress press : step->presses) {
        std::optional<Answer> result;
        switch (press) {
        case ErrorPress::Ok:
            result = dialog.OKBtnClick();
            break;
        case ErrorPress::Cancel:
            result = dialog.CancelBtnClick();
            break;
        case ErrorPress::Stop:
            // A hidden stop button fails the test, but the stop handler is still called.
            if (!dialog.StopVisible())
                ADD_FAILURE() << "the stop button of the error list is hidden";
            result = dialog.OnCancelImport();
            break;
        }
        if (result)
            return *result;
    }
    ADD_FAILURE() << "the error list window is still open after the scripted presses";
    return Answer::Cancel;
}
