/*
 * Keeps the dialog service in force in a global pointer that starts at a silent fallback. The
 * silent service shows nothing: questions get the most negative answer their buttons allow, and
 * inputs and choosers return nothing.
 */
#include "common/Dialogs.h"

namespace {
class SilentDialogs final : public Dialogs
{
public:
    Answer Message(const QString&, const QString&, MsgIcon, unsigned buttons) override
    {
        // Cancel if offered, else No, else Ok: BtnYesNoCancel gives Cancel, and BtnOk gives Ok.
        return (buttons & BtnCancel) ? Answer::Cancel : (buttons & BtnNo) ? Answer::No : Answer::Ok;
    }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QStringList OpenFiles(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    Answer ShowErrorList(TErrorsDlg&) override { return Answer::Cancel; }
};

SilentDialogs g_Silent;
Dialogs* g_Current = &g_Silent;
} // namespace

Dialogs& Ui()
{
    return *g_Current;
}

Dialogs* InstallDialogs(Dialogs* dialogs)
{
    // While the silent service is in force the caller gets nullptr, never a pointer to it.
    Dialogs* previous = g_Current == &g_Silent ? nullptr : g_Current;
    g_Current = dialogs ? dialogs : &g_Silent;
    return previous;
}
