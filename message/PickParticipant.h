#pragma once

class QWidget;
class TForm2;

// The pick button of participant n's page: opens the organisations list on the record that best matches what the
// page holds and fills the page from the record the officer chooses. False when the officer cancelled.
bool PickParticipant(TForm2& form, int n, QWidget* parent);
