#pragma once

#include "common/Dialogs.h"

class QTextStream;

// The dialogs service of the headless tool: every box is printed to standard error; a box that only informs is
// answered OK, a question Cancel, and a file chooser gets nothing, since nobody is there to answer.
class PrintingDialogs final : public Dialogs
{
public:
    explicit PrintingDialogs(QTextStream& err) : m_Err(err) {}

    Answer Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons) override;
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& value) override;
    QStringList OpenFiles(const FileRequest& request) override;
    QString SaveFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& folder) override;
    Answer ShowErrorList(TErrorsDlg& dialog) override;

private:
    QTextStream& m_Err;
};
