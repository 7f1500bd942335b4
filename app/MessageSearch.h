#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <memory>

class KeyedStore;
class TableCursor;

// What the officer looks for in one participant; empty texts and an invalid date are not tested.
struct ParticipantCriteria
{
    QString name;         // NAMEU: contains
    QString regAddress;   // AMR_S..AMR_O joined without separators: contains
    QString stayAddress;  // ADRESS_S..ADRESS_O joined: contains
    QString series;       // SD: contains
    QString ogrn;         // RG: contains
    QString inn;          // ND: contains
    QDate birthDate;      // GR: equal
    QString document;     // VD?1: contains
    QString account;      // ACC_B (payer and recipient): contains
    QString bankBik;      // BIK_B: contains
    QString bankName;     // NAME_B: contains

    bool IsEmpty() const;
};

struct FindCriteria
{
    QString vo;           // equal
    QString number;       // NUMB_P as text: equal
    QDate dateP;          // equal
    QDate data;           // equal
    QString currency;     // CURREN or METAL: equal to either
    double sume = 0;      // 0: not tested
    double sum = 0;       // 0: not tested
    QString priz6001;     // contains
    QString dopV;         // contains
    QString prim;         // PRIM_1 followed by PRIM_2: contains
    QString descr;        // DESCR_1 followed by DESCR_2: contains
    std::array<ParticipantCriteria, 5> participants;
};

// Trims the criteria that are compared trimmed, and writes currency codes typed with Cyrillic or small letters as
// the Latin capitals the tables hold ("А98" -> "A98").
void NormalizeCriteria(FindCriteria& criteria);

// The message criteria against the message cursor's current record.
bool MatchMessageFields(TableCursor& message, const FindCriteria& criteria);

// The criteria of participant n against its record `id`; empty criteria and a missing record match.
bool MatchParticipant(TableCursor& participants, int n, qint64 id, const ParticipantCriteria& criteria);

// The find window's search over the register: its own cursors on the message table the register shows and on the
// five participant tables.
class MessageSearch
{
public:
    explicit MessageSearch(KeyedStore& store);
    ~MessageSearch();

    // Points the message cursor at another table of the same structure (the working table or an archive copy).
    void AttachTable(const QString& tableName);

    // The next message after the register's current one (or the first, with `fromStart`) in the register's order,
    // range and filter that meets every criterion; its ID, or 0 at the end.
    qint64 FindNext(TableCursor& registerCursor, const FindCriteria& criteria, bool fromStart);

private:
    KeyedStore& m_Store;
    std::unique_ptr<TableCursor> m_Messages;
    std::array<std::unique_ptr<TableCursor>, 5> m_Participants;
};
