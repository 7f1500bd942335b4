// The message object's life and the officer's commands on it: reset, a new message, the show step, the control,
// save, save as new, the request and closing.
#include "message/TForm2.h"

#include "message/FieldNames.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "control/ControlDirectories.h"
#include "control/MessageControl.h"
#include "control/TErrorsDlg.h"
#include "message/MessageLookups.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

namespace {
// Participants 0 and 3 are the only ones with bank fields (ACC_B, VP_, CARD_B); the loops over {0,
// 3} elsewhere in this file pick the same pair.
bool HasBank(int n)
{
    return n == 0 || n == 3;
}
} // namespace

// --- reset, new ------------------------------------------------------------------------------------------------

void TForm2::ResetMessageObject()
{
    m_StopFlag = false;
    m_UseMode = 0;
    m_Participants.ForgetStoredTypes();
    m_Settings = Shared();
    for (int n = 0; n < kParticipantCount; ++n) {
        // A participant cursor is created only when missing, so a reset keeps existing cursors and
        // the records they stand on.
        if (!m_Tables[static_cast<size_t>(n)])
            m_Tables[static_cast<size_t>(n)] = std::make_unique<TableCursor>(m_Store, ParticipantTable(n));
    }
    for (int n : {0, 3}) {
        FieldState& account = F(N("ACC_B", n));
        account.mask.clear();
        account.text.clear();
    }
    // Clears what a refusal reason kept from the previous message and switches the three amount
    // fields back on, so the next message does not start with them disabled.
    m_RememberedCode.clear();
    m_RememberedSumRub.clear();
    m_RememberedSumVal.clear();
    m_AmountsOff = false;
    for (const char* name : {"m_CodeVal", "m_SumRub", "m_SumVal"})
        F(QString::fromLatin1(name)).enabled = true;
    // The ticks are cleared, but the list keeps its length, so it stays aligned with UnusualCodes.
    std::fill(m_UnusualTicks.begin(), m_UnusualTicks.end(), false);
}

void TForm2::InitNewMessage()
{
    m_IsNew = true;
    m_Appended = false;
    // Zero IDs mean the message and its participants have no stored record yet.
    m_MessageId = 0;
    m_ParticipantId.fill(0);
    m_Participants.ForgetStoredTypes();
    m_StoredStatus = 0;
    const QDate today = Today();
    F(QStringLiteral("m_DateOP")).date = today;
    F(QStringLiteral("m_DATE_S")).date = today;
    F(QStringLiteral("m_B_PAYER")).index = 0;
    F(QStringLiteral("m_B_RECIP")).index = 2;
    F(QStringLiteral("m_PART")).index = 0;
    F(QStringLiteral("m_TERROR")).index = 0;
    for (int n = 0; n < kParticipantCount; ++n) {
        FillTypeList(n);
        F(N("GR", n)).date = today;
        // An index below 0 means FillTypeList left no entry chosen; only then is the first entry
        // taken, so a choice the list already holds is kept.
        if (F(N("TU", n)).index < 0)
            F(N("TU", n)).index = 0;
        if (HasBank(n)) {
            F(N("VP_", n)).index = 0;
            F(N("CARD_B", n)).index = 0;
        }
    }
    // The defaults are written directly, not through SetText and the other setters, so they are
    // not edits; clearing Modified lets Close shut an untouched new message without asking.
    m_Modified = false;
}

// --- the show step ---------------------------------------------------------------------------------------------

void TForm2::ApplyDisplayRules()
{
    // A loaded message has its values kept before the participants are laid out; a new one has its
    // values remembered after the layout.
    if (!m_IsNew)
        m_Participants.KeepLoadedValues();
    for (int n = 0; n < kParticipantCount; ++n)
        LayoutParticipant(n);
    if (m_IsNew) {
        m_Participants.RememberNewValues();
        F(QStringLiteral("m_DATE_P")).date = Today();
    }
    ApplyOperationCodeRules();
    ApplyBranchRule();
    ApplyConversionRule();
    ApplyStayDocRule(0, m_Participants.ParticipantOn(0));
    // The request button works only on a stored message whose STATUS is not 0.
    F(QStringLiteral("btnRequest")).enabled = !m_IsNew && m_StoredStatus != 0;

    // m_Loading is the same flag the participant rules hold by reference, so it is raised only
    // around the bank rules of participants 0 and 3.
    m_Loading = true;
    for (int n : {0, 3}) {
        m_Participants.ApplyServingBikRule(n);
        m_Participants.ApplyCardRule(n);
    }
    m_Loading = false;

    ApplyRefusalLayout();
    // The code and sums are taken before the refusal reason rule runs, so that the rule has values
    // to bring back if it switches them off.
    m_RememberedCode = F(QStringLiteral("m_CodeVal")).text;
    m_RememberedSumRub = F(QStringLiteral("m_SumRub")).text;
    m_RememberedSumVal = F(QStringLiteral("m_SumVal")).text;
    m_AmountsOff = false;
    ApplyRefusalReasonRule();
    m_Modified = false;
}

// --- commands --------------------------------------------------------------------------------------------------

void TForm2::UseControlDirectories(std::shared_ptr<const ControlDirectories> directories)
{
    m_ControlDirectories = std::move(directories);
}

bool TForm2::CheckMessage(bool interactive)
{
    // A run without directories handed in through UseControlDirectories opens them afresh each
    // time.
    const std::shared_ptr<const ControlDirectories> directories =
        m_ControlDirectories ? m_ControlDirectories : ControlDirectories::Open(m_Store);
    m_ControlErrors = ControlMessage(Data(), m_Control, *directories, ControlSettings::FromShared(), Today());
    if (m_ControlErrors.isEmpty())
        return true;
    if (!interactive)
        return false;
    TErrorsDlg dialog(m_ControlErrors, m_UseMode);
    const Answer answer = Ui().ShowErrorList(dialog);
    // This only ever sets the stop flag; ResetMessageObject is what clears it.
    if (dialog.StopFlag())
        m_StopFlag = true;
    return answer == Answer::Ok;
}

SaveOutcome TForm2::OnSave()
{
    // While the directories are still loading, the command does nothing and the window stays open.
    const auto& loading = CurrentMessageLookups().isDirectoryLoading;
    if (loading && loading())
        return SaveOutcome::StayOpen;
    // A failed control without a stop keeps the window open. With a stop in batch control (UseMode
    // 2), the window closes unsaved. A stop in editing or import falls through and saves.
    if (!CheckMessage(true)) {
        if (!m_StopFlag)
            return SaveOutcome::StayOpen;
        if (m_UseMode == 2)
            return SaveOutcome::CloseWithoutSaving;
    }
    // Only a stored message with STATUS 1 or 2 and ACTION 0 or 1 is asked about: Yes gives ACTION
    // 2, No gives 1, Cancel saves nothing. SendRequest's ACTION 2–4 skips the question.
    if (!m_IsNew && (m_StoredStatus == 1 || m_StoredStatus == 2) && m_ActionValue <= 1) {
        const Answer answer = Ui().Message(
            QStringLiteral("Что будем делать с этой операцией?"),
            QStringLiteral("Эта операция уже была выгружена в файл для КФМ. Если Вы хотите сохранить операцию с полем "
                           "ACTION=2 для исправления отправленной операции, тогда нажимайте \"Да\", если хотите просто "
                           "сохранить, но поле ACTION не трогать, то нажмите \"Нет\"."),
            MsgIcon::Question, BtnYesNoCancel);
        if (answer == Answer::Yes)
            m_ActionValue = 2;
        else if (answer == Answer::No)
            m_ActionValue = 1;
        else
            return SaveOutcome::StayOpen;
    }
    // SaveMessage throws on failure, so Modified stays as it was and no outcome is returned.
    SaveMessage();
    m_Modified = false;
    return SaveOutcome::Saved;
}

bool TForm2::SaveMessageAsNew()
{
    const auto& loading = CurrentMessageLookups().isDirectoryLoading;
    if (loading && loading())
        return false;
    if (!CheckMessage(true))
        return false;
    F(QStringLiteral("m_NUMB_P")).text = QStringLiteral("0");
    const bool wasNew = m_IsNew;
    // The old newness and participant IDs are put back if the save throws. After a save, the
    // object holds the copy just written as a stored message.
    const std::array<qint64, 5> ownIds = m_ParticipantId;
    m_IsNew = true;
    try {
        SaveMessage();
    } catch (...) {
        m_IsNew = wasNew;
        m_ParticipantId = ownIds;
        throw;
    }
    m_IsNew = false;
    m_Modified = false;
    return true;
}

SaveOutcome TForm2::SendRequest(int action)
{
    const auto& loading = CurrentMessageLookups().isDirectoryLoading;
    if (loading && loading())
        return SaveOutcome::StayOpen;
    // The currency code is checked before anything else, so a bad code stops the request even
    // before the directory check in OnSave.
    if (!IsValidCurrencyCode(F(QStringLiteral("m_CodeVal")).text)) {
        Ui().Info(QStringLiteral("Проверьте код валюты"), QStringLiteral("Неверно указан код валюты!"));
        return SaveOutcome::StayOpen;
    }
    m_ActionValue = action;
    m_Modified = false;
    return OnSave();
}

bool TForm2::Close()
{
    // A bad currency code keeps the window open even when nothing was changed.
    if (!IsValidCurrencyCode(F(QStringLiteral("m_CodeVal")).text)) {
        Ui().Info(QStringLiteral("Проверьте код валюты"), QStringLiteral("Неверно указан код валюты!"));
        return false;
    }
    if (!m_Modified)
        return true;
    const Answer answer =
        Ui().Message(QStringLiteral("Сохранить?"), QStringLiteral("Документ не был сохранен. Сохранить?"),
                     MsgIcon::Question, BtnYesNoCancel);
    // Yes closes unless OnSave keeps the window open, so CloseWithoutSaving also closes; No closes
    // without saving, and Cancel stays.
    if (answer == Answer::Yes)
        return OnSave() != SaveOutcome::StayOpen;
    return answer == Answer::No;
}
