#pragma once

#include "common/Dates.h"
#include "message/data/AddressData.h"
#include "message/data/MigrationCardData.h"
#include "message/data/StayDocData.h"

#include <QDate>
#include <QString>

// One participant as the message object holds it. List fields are entry positions, -1 when no entry is chosen,
// except the type: the code its entry begins with (0 none, 1 juridical, 2 natural person, 3 entrepreneur, 4 other,
// 5 foreign structure without juridical personality), whichever list the entry was chosen from.
struct ParticipantData
{
    int TU = 0;
    QString PRU;
    QString NAMEU;
    AddressData registration;
    AddressData location;
    int KD = -1; // entry of the ".\docspers.txt" list
    QString SD;
    QString VD1;
    QString VD2;
    QDate VD3 = ZeroDate();
    QString RG;
    QString ND;
    QDate GR = ZeroDate();
    QString BP;
    StayDocData stayDoc;
    MigrationCardData card;
    // The one-line summaries of the stay document and the migration card as the page shows them.
    QString staySummary;
    QString cardSummary;
    int RESRV2 = -1; // organisational form of a foreign structure
    // Payer (0) and recipient (3) only.
    int VP = -1;
    int CARD_B = -1;
    QString ACC_B; // as the field shows it, with the dots of the account mask when it carries one
    bool accountMasked = false;
    QString NAME_B;
    QString BIK_B;
    QString KODCN_B;
    QString ACC_COR_B;
    QString BIK_IS_B;
    QString NAME_IS_B;
    QString NAME_R;
    QString BIK_R;
    QString KODCN_R;

    bool IsForeignStructure() const { return TU == 5; }
    bool IsJuridical() const { return TU == 1; }
    bool HasType() const { return TU > 0; }

    bool operator==(const ParticipantData&) const = default;
};
