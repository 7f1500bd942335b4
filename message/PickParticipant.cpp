/*
 * Opens the organisations list filtered for participant n and placed on the record closest to the
 * page, then fills that page from the chosen record; cancelling leaves the page untouched.
 */
#include "message/PickParticipant.h"

#include "directories/OrganisationList.h"
#include "directories/TListOrg.h"
#include "message/ParticipantPick.h"
#include "message/TForm2.h"

bool PickParticipant(TForm2& form, int n, QWidget* parent)
{
    TListOrg window(form.Store(), parent);
    window.SetFilterEntry(ParticipantFilterEntry(form, n));
    PositionOnParticipant(window.List(), form, n);
    window.ShowCurrent();
    if (window.exec() != QDialog::Accepted || !window.List().Cursor().HasRecord())
        return false;
    FillParticipantFromList(form, n, window.List().Cursor());
    return true;
}
