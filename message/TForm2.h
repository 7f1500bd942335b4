#pragma once

#include "common/ControlOptions.h"
#include "common/Settings.h"
#include "message/FieldNames.h"
#include "message/FieldState.h"
#include "message/ParticipantRules.h"
#include "message/TAddress.h"
#include "message/TMCardDlg.h"
#include "message/TVDDlg.h"
#include "message/data/MessageData.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class ControlDirectories;
class KeyedStore;
class TableCursor;

// What the save command did, and so what the window does next.
enum class SaveOutcome {
    StayOpen,          // nothing saved; the window stays open for correction
    Saved,             // saved; the window closes with the result OK
    CloseWithoutSaving // the batch control was stopped: the window closes and the message stays as it was
};

// The message object: one message of the register in memory, with the value and the state of every field of its
// editing window, and every rule that keeps them consistent while the officer types. The import, the batch control
// and the transfer drive it without any window; the editor window only reflects this state and forwards edits.
//
// Fields are named as the window's fields: "m_VO", "m_CodeVal", "NUM_PAY_D", "TU0", "NAMEU3", "VD0407", "MC2",
// "ACC_B0" …; pages "tsMain", "tsU0" … "tsU4"; buttons "btnSave", "btnSaveAsNew", "btnPrint", "btnRequest"; group
// captions "gbNumber", "gbPayDoc", "gbConvers", "gbBranch", and "gbBankB", "gbBankR", "gbBankIS" plus the digit.
class TForm2
{
public:
    // The object works on the current record of `source`, a cursor on "mirta_dbt" that the caller owns. When the
    // message is not new, a stored VO "0000" also makes it a refusal.
    static std::unique_ptr<TForm2> CreateMessageObject(TableCursor& source, bool refusal, bool isNew);
    // As the transfer builds it: not a refusal, not new.
    explicit TForm2(TableCursor& source);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // --- state of the object ---
    bool IsNew() const { return m_IsNew; }
    bool RefusalMode() const { return m_RefusalMode; }
    int ActionValue() const { return m_ActionValue; }
    void SetActionValue(int value) { m_ActionValue = value; }
    // 0 editing, 1 import, 2 batch control.
    int UseMode() const { return m_UseMode; }
    void SetUseMode(int mode) { m_UseMode = mode; }
    bool StopFlag() const { return m_StopFlag; }
    void SetStopFlag(bool stop) { m_StopFlag = stop; }
    bool Modified() const { return m_Modified; }
    bool Loading() const { return m_Loading; }
    // STATUS of the stored record (0 for a new message).
    int StoredStatus() const { return m_StoredStatus; }
    const ControlOptions& Control() const { return m_Control; }
    // The store the message lives in, for the directories and the organisations list its window opens.
    KeyedStore& Store() const { return m_Store; }
    void SetControlOptions(const ControlOptions& options);
    QString WindowCaption() const;

    // --- fields ---
    bool HasField(const QString& name) const { return m_Fields.contains(name); }
    // Throws std::logic_error for a name the window does not have.
    const FieldState& Field(const QString& name) const;
    QStringList FieldNames() const { return m_Fields.keys(); }

    // The officer's edits. Each runs the rules bound to the field and sets Modified.
    void SetText(const QString& name, const QString& text);
    void SetDate(const QString& name, const QDate& date);
    void SetChecked(const QString& name, bool checked);
    void SetIndex(const QString& name, int index);
    // Chooses the entry of participant n's type list that carries `code` (none when the list has no such entry).
    void SetType(int n, int code);
    // The code of participant n's chosen type entry, -1 when none is chosen.
    int Type(int n) const;
    // Leaving a field: completions and checks. False when the field keeps the focus (its message was shown).
    bool LeaveField(const QString& name);
    // The Delete key: clears the choice of KDn, or the address of AMRn / ADRESSn.
    void DeleteKey(const QString& name);
    // Before a text is pasted into a field: a payment-document reference that is not digits alone gets its longer
    // limit first, so that the paste is not cut to a number's length.
    void BeforePaste(const QString& name, const QString& pasted);

    // The list behind m_PRIZ6001: entries "code - wording", bare codes and ticks in the same order.
    const QStringList& UnusualCodeEntries() const;
    const QStringList& UnusualCodes() const;
    const std::vector<bool>& UnusualCodeTicks() const { return m_UnusualTicks; }
    void SetUnusualCodeTicked(int index, bool ticked);

    // The currency list's choice for the field whose button was pressed (m_CodeVal, CURREN_CON, m_MetalCode).
    void ChooseCurrency(const QString& field, int intCode, const QString& strCode);
    static bool IsValidCurrencyCode(const QString& code);

    // The editors of addresses, stay documents and migration cards; their summaries follow their changes. The
    // payer's stay document is replaced when a load switches the refusal mode, so a window takes it afresh each
    // time it opens.
    TAddress& Address(int participant, bool location);
    TVDDlg& StayDoc(int participant) { return *m_StayDocs[static_cast<size_t>(participant)]; }
    TMCardDlg& MigrationCard(int participant) { return m_Cards[static_cast<size_t>(participant)]; }

    // --- the message ---
    // The object's cursor on the table of participant n. A caller that writes a message's participants itself
    // (the import) writes them through these, so that LoadMessage finds each record where it was written.
    TableCursor& ParticipantCursor(int n) { return *m_Tables[static_cast<size_t>(n)]; }
    void ResetMessageObject();
    void LoadMessage();
    // Loads the new message that the caller appended to the object's cursors (the source and the participant
    // cursors) and has not posted: SaveMessage then writes each of those records once, as new records holding
    // whatever the caller filled and the object does not set. For records whose values read back from the store as
    // they are held (TableCursor::ReadsBackAsHeld); a failed save cancels them.
    void LoadAppendedMessage();
    void InitNewMessage();
    // The show step of the window; the transfer runs it between LoadMessage and SaveMessage.
    void ApplyDisplayRules();
    // Writes the message and its five participants in one transaction, then the organisations list; a failure
    // leaves the tables as they were and is thrown.
    void SaveMessage();
    // "Сохранить как новый (F5)"; false when the save did not happen.
    bool SaveMessageAsNew();
    // "Сохранить (F2)": control, the ACTION question, save.
    SaveOutcome OnSave();
    // The entries of "Запрос в КФМ": ACTION 2, 3 or 4.
    SaveOutcome SendRequest(int action);
    // Closing the window: false while it must stay open.
    bool Close();
    // True when the window, once shown, presses "Сохранить (F2)" by itself (import and batch control).
    bool SavesWhenShown() const { return m_UseMode != 0; }

    // The control of the message. Not interactive: passes only when no check fails, and shows nothing.
    // Interactive: passes at once without errors; otherwise shows the error list and passes when the officer
    // saves anyway; a stop confirmed there sets StopFlag. Throws DirectoryFileError when "oper.txt" or
    // "okato.txt" cannot be read.
    bool CheckMessage(bool interactive);
    // The texts of the last control run, in the order of the checks.
    const QStringList& ControlErrors() const { return m_ControlErrors; }
    // A run over many messages reads the directories once and hands them to every check; without them each
    // check reads them afresh.
    void UseControlDirectories(std::shared_ptr<const ControlDirectories> directories);

    // A plain copy of the message as the object holds it.
    MessageData Data() const;

    // --- rules, also run by the window's commands ---
    bool VoNeedsDetectionDate(const QString& vo) const;
    void LayoutParticipant(int n);
    void EnableParticipant(int n, bool on);
    void ApplyStayDocRule(int n, bool on);
    void FillTypeList(int n);
    void ApplyBankRules(int n);
    void ApplyPruRule();
    // The country codes and date that participant n's page brings back when it is switched on again.
    void RememberParticipant(int n, const QString& kodcr, const QString& kodcn, const QDate& gr);

private:
    void BuildFields();
    FieldState& F(const QString& name);
    const FieldState& F(const QString& name) const;
    void BindRules();
    void FieldChanged(const QString& name);

    // Main page.
    void ApplyOperationCodeRules();
    void ApplyBranchRule();
    void ApplyConversionRule();
    void NormaliseCurrencyField(const QString& name);
    void ApplyMetalRule();
    void CleanAmount(const QString& name);
    void ApplyPayDocLimit();
    void RemoveLineBreaks(const QString& name);
    void TickFromText();
    void ApplyRefusalLayout();
    void ApplyRefusalReasonRule();
    void SetPartEntries();
    void SetRefusalMode(bool refusal);

    // Load and save.
    void Load(bool appended);
    void LoadHeader(TableCursor& record);
    void LoadParticipant(int n, TableCursor& table);
    void WriteHeader(TableCursor& record, const MessageData& data);
    void WriteParticipant(int n, TableCursor& table, const ParticipantData& p);
    void RestoreCursorsAfterFailure(qint64 sourceId);

    TableCursor& m_Source;
    KeyedStore& m_Store;
    std::array<std::unique_ptr<TableCursor>, 5> m_Tables;
    std::unique_ptr<TableCursor> m_ListByName; // "listorg_dbt"
    std::unique_ptr<TableCursor> m_ListByKey;
    // ID of each participant's own record, 0 when it has none yet (a new message, or a record not found).
    std::array<qint64, 5> m_ParticipantId{};
    qint64 m_MessageId = 0;
    // The message loaded is one not yet posted (LoadAppendedMessage).
    bool m_Appended = false;

    QHash<QString, FieldState> m_Fields;
    QHash<QString, std::function<void()>> m_Rules;
    std::vector<std::unique_ptr<TAddress>> m_Addresses; // registration and location of each participant
    std::array<std::unique_ptr<TVDDlg>, 5> m_StayDocs;
    std::array<TMCardDlg, 5> m_Cards;
    std::vector<bool> m_UnusualTicks;

    bool m_IsNew = false;
    bool m_RefusalMode = false;
    int m_ActionValue = 0;
    int m_UseMode = 0;
    bool m_StopFlag = false;
    bool m_Modified = false;
    bool m_Loading = false;
    int m_StoredStatus = 0;
    ControlOptions m_Control;
    SharedValues m_Settings;
    std::shared_ptr<const ControlDirectories> m_ControlDirectories;
    QStringList m_ControlErrors;

    // The currency code and sums, kept while a refusal reason switches them off.
    QString m_RememberedCode;
    QString m_RememberedSumRub;
    QString m_RememberedSumVal;
    bool m_AmountsOff = false;

    // Declared last: the rules work on the members above.
    ParticipantRules m_Participants{
        {m_Fields, m_Addresses, m_StayDocs, m_Cards, m_RefusalMode, m_IsNew, m_Loading, m_Control, m_Settings}};
};
