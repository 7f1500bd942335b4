/*
 * Implements the headless dialogs: each request's caption, text or title is written to the error
 * stream, and the answer returned declines the request.
 */
#include "tools/PrintingDialogs.h"

#include "control/TErrorsDlg.h"

#include <QTextStream>

Answer PrintingDialogs::Message(const QString& caption, const QString& text, MsgIcon, unsigned buttons)
{
    m_Err << caption << ": " << text << Qt::endl;
    // A box counts as answered only when its buttons are exactly BtnOk; any other button set, a
    // question for example, gets Cancel.
    return buttons == BtnOk ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> PrintingDialogs::Input(const QString& caption, const QString& prompt, const QString&)
{
    m_Err << caption << ": " << prompt << Qt::endl;
    return std::nullopt;
}

QStringList PrintingDialogs::OpenFiles(const FileRequest& request)
{
    m_Err << request.title << Qt::endl;
    return {};
}

QString PrintingDialogs::SaveFile(const FileRequest& request)
{
    m_Err << request.title << Qt::endl;
    return {};
}

QString PrintingDialogs::ChooseFolder(const QString& title, const QString&)
{
    m_Err << title << Qt::endl;
    return {};
}

Answer PrintingDialogs::ShowErrorList(TErrorsDlg& dialog)
{
    m_Err << TErrorsDlg::Caption() << ':' << Qt::endl;
    for (const QString& error : dialog.Errors())
        m_Err << "  " << error << Qt::endl;
    return Answer::Cancel;
}
