#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// The document numbers and dates that a purpose of payment names, the search keys of documents that belong
// together ("по счету 15 от 01.02.2026" in several payments).
struct PurposeKeys
{
    QString number;  // digits only; empty when none
    QString number2; // the second number, digits only; empty when none
    QDate date;      // ZeroDate when none
    QDate date2;     // ZeroDate when none
};

// Walks the purpose (PRIM_1 immediately followed by PRIM_2) word by word: words with digits, and "б/н" words, are
// numbers or dates; a number followed by " от " that looks like a date is a number; "5 марта 2026" is a date; the
// second date ends the walk.
PurposeKeys ExtractNumbersAndDates(QStringView text);

// Whether a word of a purpose, alone or followed by its tail (the blanks, digits and date separators after it), is
// a date: 0 no date, 1 a date of the word alone, 2 a date of the word followed by the trimmed tail. The date is
// written into `date` on 1 and 2 only.
int ParsePurposeDate(QStringView word, QStringView tail, QDate& date);
