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
const QStringList& FormEntries();        // RESRVn2
const QStringList& BeneficiaryEntries(); // VP_n
const QStringList& CardEntries();        // CARD_Bn
} // namespace MessageLists
