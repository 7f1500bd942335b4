#pragma once

#include "message/data/ParticipantData.h"

#include <QString>

class TableCursor;

struct OrganisationListContext
{
    QString ownBik;            // the message's BIK_S: the bank's own clients are kept without a BIK
    bool refusal = false;      // a refusal carries no documents, banks or card
    bool keepExisting = false; // "NotUpdateOrg" while the object runs an import or a batch control
};

// Adds participant n of a saved message to the organisations list, or refreshes its record. A participant is known
// by its INN, BIK and account, or, when it has none of them, by its type, name and account. `byName` and `byKey` are
// cursors on "listorg_dbt" that keep their key orders ("TU;NAMEU", "ND;BIK_B;ACC_B") between calls, so that a run of
// saves does not set them up again for every participant.
void UpdateOrganisationList(
    TableCursor& byName, TableCursor& byKey, int n, const ParticipantData& p, const OrganisationListContext& context);
