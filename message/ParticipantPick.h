#pragma once

class OrganisationList;
class TForm2;
class TableCursor;

// The organisations list's type filter entry for participant n: the code of the page's type entry ("все" when
// the page has no type, or one the filter does not list).
int ParticipantFilterEntry(const TForm2& form, int n);

// Stands the list on the record that best matches what participant n's page already holds: the same INN (with the
// same BIK and account when the list has such a record), else a name that begins with the page's name, else the
// list's first record. True when a record matched.
bool PositionOnParticipant(OrganisationList& list, const TForm2& form, int n);

// Fills participant n's page from the current record of a cursor on "listorg_dbt" through the message object's
// setters, so that its rules run as if the officer had typed the values; then lays the page out for its type,
// which may clear what does not belong to it.
void FillParticipantFromList(TForm2& form, int n, TableCursor& record);
