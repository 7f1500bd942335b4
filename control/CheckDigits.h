#pragma once

#include <QString>
#include <optional>

// Check digits of the identifiers and accounts of a message. Each test takes the text as it stands in the message,
// trimmed, with the lone "0" of regulator files already turned into empty, and answers yes or no; the control
// decides what a no means.

// Participant type as the control numbers it: 0 no data, 1 juridical person, 2 natural person, 3 entrepreneur.
bool CheckInnLength(const QString& inn, int participantType, bool resident);
bool CheckInnDigits(const QString& inn);
bool CheckOkpoDigits(const QString& okpo);
// OGRN (13 characters) or OGRNIP (15 characters).
bool CheckOgrnDigits(const QString& ogrn);
// Through numtext's CalcKey as BindCalcKey bound it; no when nothing is bound.
bool CheckAccountKey(const QString& account, const QString& bik);
// firstCode: the operation's currency, or the metal code of a precious-metal operation; metalCurrency: the
// operation's currency when firstCode is a metal code, else nullopt.
bool CheckAccountCurrency(const QString& account,
                          const QString& firstCode,
                          const std::optional<QString>& metalCurrency);
