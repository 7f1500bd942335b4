#pragma once

#include "common/Dialogs.h"

#include <QString>
#include <QStringList>
#include <optional>

// The error list window ("Возможно, ошибки") of one control run: what it shows and what its buttons do. The
// dialogs service shows it (Dialogs::ShowErrorList); the Qt window and the tests' script only press the buttons.
//
// Modes, as the message object's UseMode: 0 editing, 1 import, 2 batch control.
class TErrorsDlg
{
public:
    TErrorsDlg(QStringList errors, int mode);

    static QString Caption() { return QStringLiteral("Возможно, ошибки"); }
    const QStringList& Errors() const { return m_Errors; }
    int Mode() const { return m_Mode; }

    // Activation: the captions of the mode, the stop button, the stop flag cleared.
    void FormActivate();
    const QString& OkCaption() const { return m_OkCaption; }
    const QString& CancelCaption() const { return m_CancelCaption; }
    bool StopVisible() const { return m_StopVisible; }

    // The buttons. Each answers the result the window closes with, or nullopt while it stays open.
    // OKBtn: "Сохранить так" (Ok), or in the batch control "Прервать контроль" (the stop question).
    std::optional<Answer> OKBtnClick();
    // CancelBtn, Escape and the close box.
    std::optional<Answer> CancelBtnClick() { return Answer::Cancel; }
    // "X": the stop question; Yes sets the stop flag and closes as the cancel button does.
    std::optional<Answer> OnCancelImport();

    bool StopFlag() const { return m_StopFlag; }

private:
    QStringList m_Errors;
    int m_Mode = 0;
    QString m_OkCaption = QStringLiteral("Сохранить так");
    QString m_CancelCaption = QStringLiteral("Не сохранять");
    bool m_StopVisible = false;
    bool m_StopFlag = false;
};
