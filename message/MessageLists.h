#pragma once

#include <QStringList>

// The fixed entries of the message window's lists.
namespace MessageLists {
const QStringList& ClientKinds();    // m_B_PAYER, m_B_RECIP
const QStringList& PartEntries();    // m_PART of an ordinary message
const QStringList& RefusalReasons(); // m_PART of a refusal
const QStringList& TerrorEntries();  // m_TERROR
// The participant types; with "4 - иное" for a payer or recipient who is not the bank's client.
QStringList TypeEntries(bool withOther);
// A participant's type is kept and exchanged as the code its entry begins with, not as the entry's position: "5 -
// ин. структура без юр. лица" is the fifth entry of a list without "4 - иное" and the sixth of one with it.
// The code of the entry at `index`, -1 for no entry; the entry of `code`, -1 when the list has none.
int TypeCode(const QStringList& entries, int index);
int TypeIndex(const QStringList& entries, int code);
// The type a participant record holds. Records written before types were kept as codes hold the entry's position,
// which differs from the code only for a foreign structure chosen in a list without "4 - иное": stored as 4, and
// the only 4 that ever carried an organisational form (RESRVn2 "0" … "4"; every other participant is written with
// "9"). Such a record is read as 5; every other value as it is.
int StoredTypeCode(qint64 stored, const QString& organisationalForm);
const QStringList& FormEntries();        // RESRVn2
const QStringList& BeneficiaryEntries(); // VP_n
const QStringList& CardEntries();        // CARD_Bn
} // namespace MessageLists
