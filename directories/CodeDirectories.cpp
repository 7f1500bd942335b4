/*
 * Checks codes typed into a message against reference data. Currency and country codes are looked
 * up in the store's currency and country tables through a cursor opened for each call. Territory
 * and operation codes are looked up in tab-separated text files of the working folder, which are
 * read again on every check. Each table check first tests the shape of the code, so a malformed
 * code is rejected without opening the table.
 */
#include "directories/CodeDirectories.h"

#include "common/Paths.h"
#include "directories/CodeDirectoryTables.h"
#include "store/TableCursor.h"

#include <QFile>

namespace {
// Only the Latin capitals count; any other first character goes on to the numeric test.
bool IsLatinAOrB(QChar c)
{
    return c == u'A' || c == u'B';
}

// Digits with an optional sign and nothing else, as a code typed by the officer must be to count as a number.
bool ReadsAsInteger(const QString& text, int& value)
{
    // A leading sign is skipped before the digit test, so "+5" and "-5" pass while " 5", "5 ", "-"
    // and "" fail; toInt then rejects values beyond the int range.
    const qsizetype start = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (text.size() <= start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool FindCountry(TableCursor& countries, const QString& field, const QString& value)
{
    // FindKey searches in the order chosen here, so the field has to be set before each lookup.
    countries.SetIndexFieldNames(field);
    return countries.FindKey({value});
}

bool FileHasCode(const QString& fileName, const QString& code)
{
    // The whole file is read for each check, and the first line whose code equals the given one
    // ends the scan.
    for (const CodeLine& line : ReadCodeFile(fileName)) {
        if (line.code == code)
            return true;
    }
    return false;
}
} // namespace

CurrencyCodeKey CurrencyKeyOf(const QString& code)
{
    // "A98" gives Letters, "036" gives Number 36, "36" and "0A6" give None.
    if (code.size() != 3)
        return {};
    if (IsLatinAOrB(code[0]))
        return {CurrencyCodeKey::Letters, 0};
    int number = 0;
    if (!ReadsAsInteger(code, number))
        return {};
    return {CurrencyCodeKey::Number, number};
}

bool HasCountryCodeShape(const QString& code)
{
    if (code.size() != 5)
        return false;
    // Only the fourth and fifth characters are tested here; IsValidCountryCode looks up the first
    // three in the country table.
    const QStringView tail = QStringView(code).mid(3);
    return tail == u"00" || tail == u"01" || tail == u"02";
}

bool CheckCUR(KeyedStore& store, const QString& code)
{
    const CurrencyCodeKey key = CurrencyKeyOf(code);
    if (key.kind == CurrencyCodeKey::None)
        return false;
    TableCursor currencies(store, QString::fromLatin1(kCurrencyTable), true);
    if (key.kind == CurrencyCodeKey::Number) {
        currencies.SetIndexFieldNames(QStringLiteral("IntCode"));
        // The number is searched as an integer, so "036" and "+36" both find IntCode 36.
        return currencies.FindKey({key.number});
    }
    currencies.SetIndexFieldNames(QStringLiteral("StrCode"));
    // A letter code is searched with the full typed text in the StrCode order.
    return currencies.FindKey({code});
}

bool IsValidCountryCode(KeyedStore& store, const QString& code)
{
    if (!HasCountryCodeShape(code))
        return false;
    TableCursor countries(store, QString::fromLatin1(kCountryTable), true);
    // Only the first three characters are looked up; the kind suffix has already passed the shape
    // test.
    return FindCountry(countries, QStringLiteral("CodeNum3"), code.left(3));
}

bool SwiftCountryMatches(KeyedStore& store, const QString& letters, const QString& code)
{
    // An empty code is allowed, and then only the two letters have to name a known country.
    if (letters.size() != 2 || (!code.isEmpty() && code.size() != 5))
        return false;
    TableCursor countries(store, QString::fromLatin1(kCountryTable), true);
    if (!FindCountry(countries, QStringLiteral("CodeLat2"), letters))
        return false;
    // The three-digit code of the row found by the letters must equal the first three characters
    // of the given code.
    return code.isEmpty() || countries.Field(QStringLiteral("CodeNum3")).AsString() == code.left(3);
}

QString CountryName(KeyedStore& store, const QString& code)
{
    // Codes of two characters or fewer come back unchanged, with no lookup.
    if (code.size() <= 2)
        return code;
    TableCursor countries(store, QString::fromLatin1(kCountryTable), true);
    if (!FindCountry(countries, QStringLiteral("CodeNum3"), code.left(3)))
        return code;
    return countries.Field(QStringLiteral("Name")).AsString();
}

bool IsTerritoryCode(const QString& code)
{
    // Shorter codes are rejected before the file is opened, so they never throw even when the file
    // is absent.
    if (code.size() < 2)
        return false;
    return FileHasCode(QStringLiteral("okato.txt"), code);
}

bool IsOperationCode(const QString& code)
{
    return FileHasCode(QStringLiteral("oper.txt"), code);
}

std::vector<CodeLine> ReadCodeFile(const QString& name)
{
    QFile file(WorkingFile(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw DirectoryFileError(
            QStringLiteral("Не удалось открыть файл %1 (%2).").arg(file.fileName(), file.errorString()));
    }
    std::vector<CodeLine> lines;
    while (!file.atEnd()) {
        // Both line-end characters are removed, so CR LF and LF files give the same codes.
        const QString line = QString::fromUtf8(file.readLine()).remove(u'\n').remove(u'\r');
        // A line of blanks alone is skipped, but kept lines are not trimmed, so blanks around a
        // code stay part of it.
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Only the first TAB splits the line: "12\tA\tB" gives code "12" and name "A\tB".
        lines.push_back(tab < 0 ? CodeLine{line, {}} : CodeLine{line.left(tab), line.mid(tab + 1)});
    }
    return lines;
}
