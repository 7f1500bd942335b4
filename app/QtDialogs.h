#pragma once

#include "common/Dialogs.h"

class QWidget;

// The program's dialogs service: Qt message boxes and file choosers, owned by the active window.
class QtDialogs final : public Dialogs
{
public:
    Answer Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& value) override;
    QStringList OpenFiles(const FileRequest& request) override;
    QString SaveFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& folder) override;
    Answer ShowErrorList(TErrorsDlg& dialog) override;
};
