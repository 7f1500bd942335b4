#pragma once

#include <QString>
#include <optional>

// An amount as the officer types it: blanks and apostrophes between the digits group the thousands ("1 000 000",
// "1'000'000", also the no-break blanks a copied number brings) and a comma or a full stop separates the kopecks.
// A text that holds nothing else is 0, as an amount left empty is; nothing when the text is no number. The message
// editor and the rule editor both read amounts with it, so that an amount typed the same way means the same.
std::optional<double> ReadTypedAmount(const QString& text);
