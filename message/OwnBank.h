#pragma once

class TForm2;
struct Settings;

// A new message carries the reporting bank's own data from the settings: its OKATO code, registration number,
// telephone, INN, BIK and branch number, and the sending branch's when the branch does not send on its own.
void FillOwnBank(TForm2& form, const Settings& settings);
