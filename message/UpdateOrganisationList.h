#pragma once

#include "message/ParticipantData.h"

#include <QString>

class TableCursor;

struct OrganisationListContext
{
    QString ownBik;            // the message's BIK_S: the bank's own clients are kept without a BIK
    bool refusal = false;      // a refusal carries no documents, banks or card
    bool keepExisting = false; // "NotUpdateOrg" while the object runs an import or a batch control
};

// Adds participant n of a saved message to the organisations list, or refreshes its record. A participant is known
// by its INN, BIK and account, or, when it has none of them, by its type, name and account. `list` is a cursor on
// "listorg_dbt".
void UpdateOrganisationList(TableCursor& list, int n, const ParticipantData& p, const OrganisationListContext& context);
