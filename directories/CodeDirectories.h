#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

class KeyedStore;

// A reference file of the working folder that cannot be read.
class DirectoryFileError : public std::runtime_error
{
public:
    explicit DirectoryFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The tests that the control and the editor make on codes of a message.

// How a currency code is looked up: a three-character code beginning with "A" or "B" by its letters, another
// three-character code by its number when it reads as one; anything else is no currency.
struct CurrencyCodeKey
{
    enum Kind { None, Number, Letters } kind = None;
    int number = 0;
};
CurrencyCodeKey CurrencyKeyOf(const QString& code);
// Five characters ending in "00", "01" or "02": the form of a country code with its kind of territory.
bool HasCountryCodeShape(const QString& code);

// A known currency or metal: a numeric code of three characters ("036" finds 36), or a letter code of three
// characters beginning with "A" or "B" ("A98"), matched exactly. NotUse plays no part.
bool CheckCUR(KeyedStore& store, const QString& code);
// Five characters: a known three-digit country followed by "00", "01" or "02".
bool IsValidCountryCode(KeyedStore& store, const QString& code);
// The two letters are a known country and, when a five-character code is given, the same country as its first
// three digits.
bool SwiftCountryMatches(KeyedStore& store, const QString& letters, const QString& code);
// The country's name, or the code itself when no country has its first three characters.
QString CountryName(KeyedStore& store, const QString& code);

// A line of "okato.txt" in the working folder has exactly this code. Throws DirectoryFileError without the file.
bool IsTerritoryCode(const QString& code);
// A line of "oper.txt" in the working folder has exactly this code. Throws DirectoryFileError without the file.
bool IsOperationCode(const QString& code);

// The lines of a "code<TAB>name" file of the working folder, in order; blank lines are passed over, a line
// without a TAB is a code without a name. Throws DirectoryFileError when the file cannot be read.
struct CodeLine
{
    QString code;
    QString name;
};
std::vector<CodeLine> ReadCodeFile(const QString& name);
