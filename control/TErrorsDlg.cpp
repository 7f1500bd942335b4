/*
 * Holds the state behind the error list window. FormActivate sets the captions and the stop button
 * by mode, and each button handler answers how the window closes, with nullopt keeping it open.
 */
#include "control/TErrorsDlg.h"

TErrorsDlg::TErrorsDlg(QStringList errors, int mode) : m_Errors(std::move(errors)), m_Mode(mode) {}

void TErrorsDlg::FormActivate()
{
    // Mode 0, editing, keeps the default captions and the hidden stop button.
    if (m_Mode != 0) {
        m_StopVisible = true;
        m_CancelCaption = QStringLiteral("Редактировать");
        if (m_Mode == 2)
            m_OkCaption = QStringLiteral("Прервать контроль");
    }
    m_StopFlag = false;
}

std::optional<Answer> TErrorsDlg::OKBtnClick()
{
    if (m_Mode == 2)
        return OnCancelImport();
    return Answer::Ok;
}

std::optional<Answer> TErrorsDlg::OnCancelImport()
{
    const QString run = m_Mode == 1 ? QStringLiteral("импорта") : QStringLiteral("контроля");
    const Answer answer = Ui().Message(QStringLiteral("Прервать операцию %1?").arg(run),
                                       QStringLiteral("Вы действительно хотите остановить процедуру %1?").arg(run),
                                       MsgIcon::Question, BtnYesNoCancel);
    // "No" or "Cancel" keeps the list open and leaves the stop flag unset.
    if (answer != Answer::Yes)
        return std::nullopt;
    m_StopFlag = true;
    return Answer::Cancel;
}
