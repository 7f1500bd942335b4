#pragma once

#include <QString>

// True when every character is a decimal digit 0-9; true for an empty text.
bool IsDigits(const QString& text);

// The trimmed text without any character that is not a decimal digit.
QString DigitsOnly(const QString& text);

// The trimmed text; "0", which regulator-format files carry for an empty value, becomes empty.
QString ZeroToEmpty(const QString& text);
