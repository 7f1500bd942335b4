#pragma once

#include "common/ControlOptions.h"
#include "common/Settings.h"
#include "message/FieldState.h"
#include "message/TAddress.h"
#include "message/TMCardDlg.h"
#include "message/TVDDlg.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <vector>

// The rules of the five participant pages of one message: the captions and the fields each page switches on or off
// by the participant's type, its documents, its banks and their look-ups in the bank directory. They work on the
// message's fields and on the editors whose summaries those fields show; the message object owns both and runs the
// rules as the officer edits.
class ParticipantRules
{
public:
    // What the rules work on. The message object owns all of it and outlives its rules; its modes change as the
    // message is loaded and saved, and the rules read them as they stand.
    struct Message
    {
        QHash<QString, FieldState>& fields;
        std::vector<std::unique_ptr<TAddress>>& addresses; // registration and location of each participant
        std::array<std::unique_ptr<TVDDlg>, 5>& stayDocs;
        std::array<TMCardDlg, 5>& cards;
        const bool& refusal;
        const bool& isNew;
        const bool& loading;
        const ControlOptions& control;
        const SharedValues& settings;
    };
    explicit ParticipantRules(Message message) : m_Message(message) {}

    TAddress& Address(int participant, bool location);
    // The code of participant n's chosen type entry, -1 when none is chosen.
    int Type(int n) const;
    void TypeChanged(int n);
    void LayoutParticipant(int n);
    void EnableParticipant(int n, bool on);
    void ApplyStayDocRule(int n, bool on);
    void FillTypeList(int n);
    void ApplyBankRules(int n);
    void ApplyPruRule();
    void ApplyCardRule(int n);
    void ApplyServingBikRule(int n);
    void ApplyRespondentBikRule(int n);
    void ApplyIssuerBikRule(int n);
    void SetAccountMask(int n, bool on);
    void RefreshStaySummary(int n);
    void RefreshSummaries(int n);

    // The country codes and date that participant n's page brings back when it is switched on again.
    void RememberParticipant(int n, const QString& kodcr, const QString& kodcn, const QDate& gr);
    // A loaded message: the values each page shows are the ones in force, and switching a page on must not
    // replace them.
    void KeepLoadedValues();
    // A new message: a page switched on brings back the bank's country and no date.
    void RememberNewValues();
    bool ParticipantOn(int n) const { return m_ParticipantOn[static_cast<size_t>(n)]; }
    // The type list's entry chosen last, which a refusal's client goes back to when its type is cleared.
    void SetPreviousType(int n, int index) { m_PreviousType[static_cast<size_t>(n)] = index; }
    // Each participant's type code as its record holds it, kept while the list has no entry for it.
    int StoredType(int n) const { return m_StoredType[static_cast<size_t>(n)]; }
    void SetStoredType(int n, int code) { m_StoredType[static_cast<size_t>(n)] = code; }
    void ForgetStoredTypes() { m_StoredType.fill(0); }

private:
    FieldState& F(const QString& name) { return FieldNamed(m_Message.fields, name); }
    const FieldState& F(const QString& name) const { return FieldNamed(m_Message.fields, name); }
    TVDDlg& StayDoc(int n) { return *m_Message.stayDocs[static_cast<size_t>(n)]; }
    TMCardDlg& MigrationCard(int n) { return m_Message.cards[static_cast<size_t>(n)]; }
    bool IsForeignStructure(int n) const;
    void ApplyInnRule(int n);
    void ClearStaySummaries(int n);

    Message m_Message;

    // Remembered while a participant's fields are switched off.
    struct Remembered
    {
        QString KODCR;
        QString KODCN;
        QDate GR = ZeroDate();
    };
    std::array<Remembered, 5> m_Remembered;
    std::array<bool, 5> m_ParticipantOn{};
    std::array<int, 5> m_PreviousType{};
    std::array<int, 5> m_StoredType{};
};
