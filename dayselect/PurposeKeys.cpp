#include "dayselect/PurposeKeys.h"

#include "common/Dates.h"

#include <QVarLengthArray>
#include <array>

// A day holds up to a hundred thousand documents and every one of them is read here when the day is loaded, so the
// walk looks at each character once or twice and allocates nothing but the numbers it keeps.

namespace {
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsDateSeparator(char16_t c)
{
    return c == u',' || c == u'-' || c == u'.' || c == u'/' || c == u'\\';
}

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || (c >= 0x80 && QChar::isSpace(c));
}

QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && IsSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// Lower case for the searches that ignore it; Cyrillic and Latin letters without a table look-up.
char16_t Folded(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    if (c >= 0x0410 && c <= 0x042F)
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x0401) // Ё
        return 0x0451;
    return static_cast<char16_t>(QChar::toLower(c));
}

// "б/н", "б-н", "б\н" or "бн" (no number) among the three characters from p, when four remain.
bool StartsNoNumberMark(QStringView text, qsizetype p)
{
    if (text.size() - p < 4)
        return false;
    const char16_t a = Folded(text[p].unicode());
    const char16_t b = Folded(text[p + 1].unicode());
    const char16_t c = Folded(text[p + 2].unicode());
    const bool slashed = b == u'/' || b == u'-' || b == u'\\';
    return (a == u'б' && ((slashed && c == u'н') || b == u'н')) || (b == u'б' && c == u'н');
}

qsizetype DigitCount(QStringView word)
{
    qsizetype count = 0;
    for (const QChar c : word)
        count += IsDigit(c.unicode()) ? 1 : 0;
    return count;
}

QString Digits(QStringView word)
{
    QString digits;
    digits.reserve(word.size());
    for (const QChar c : word) {
        if (IsDigit(c.unicode()))
            digits.append(c);
    }
    return digits;
}

// The date of a word as day, month and year separated by one kind of separator: "01.02.2026", "1/2/26",
// "от01-02-2026г". Letters before the first separator are skipped; after it, anything but a digit or that
// separator ends the date when it has its three parts and spoils it otherwise.
bool DateOfWord(QStringView word, QDate& date)
{
    std::array<int, 3> count{};
    std::array<int, 3> value{};
    int group = 0;
    int separators = 0;
    char16_t separator = 0;
    for (const QChar qc : word) {
        const char16_t c = qc.unicode();
        if (IsDigit(c)) {
            if (group < 3) {
                // Only parts of up to four digits make a date; longer ones are counted, not valued.
                if (count[group] < 5)
                    value[group] = value[group] * 10 + (c - u'0');
                ++count[group];
            }
        } else if (separators == 0) {
            if (IsDateSeparator(c)) {
                separator = c;
                separators = 1;
                group = 1;
            }
        } else if (c == separator) {
            ++separators;
            ++group;
        } else if (separators >= 2) {
            break;
        } else {
            return false;
        }
    }
    if (separators != 2 || count[0] + count[1] + count[2] < 5 || count[0] < 1 || count[0] > 2 || count[1] < 1
        || count[1] > 2 || (count[2] != 2 && count[2] != 4))
        return false;
    const int year = count[2] == 2 ? ExpandTwoDigitYear(value[2]) : value[2];
    const QDate result(year, value[1], value[0]);
    if (!result.isValid() || result == ZeroDate())
        return false;
    date = result;
    return true;
}

// A word without its tail: "01.02.2026г" is tried as "01.02.2026" first.
bool DateOfWordAlone(QStringView word, QDate& date)
{
    if (!word.isEmpty() && !IsDigit(word.back().unicode())) {
        qsizetype last = word.size() - 1;
        while (last >= 0 && !IsDigit(word[last].unicode()))
            --last;
        if (last > 0 && DateOfWord(word.first(last + 1), date))
            return true;
    }
    return DateOfWord(word, date);
}

// The month whose stem the text holds, the first in the year's order; 0 when none. The stem of May is "май", so
// the genitive "мая" names no month.
int MonthIn(QStringView text)
{
    static const std::array<QStringView, 12> stems = {
        u"январ", u"феврал", u"март",   u"апрел", u"май",   u"июн",
        u"июл",   u"август", u"сентяб", u"октяб", u"ноябр", u"декаб",
    };
    for (size_t month = 0; month < stems.size(); ++month) {
        const QStringView stem = stems[month];
        for (qsizetype i = 0; i + stem.size() <= text.size(); ++i) {
            qsizetype j = 0;
            while (j < stem.size() && Folded(text[i + j].unicode()) == stem[j].unicode())
                ++j;
            if (j == stem.size())
                return static_cast<int>(month) + 1;
        }
    }
    return 0;
}

// "5" + "марта" + "2026": the day is the previous number word, which must be one or two digits to make a date.
QDate MonthDate(QStringView day, int month, QStringView yearWord)
{
    int dayValue = 0;
    for (const QChar c : day) {
        if (!IsDigit(c.unicode()))
            return ZeroDate();
        dayValue = dayValue * 10 + (c.unicode() - u'0');
    }
    int year = 0;
    for (const QChar c : yearWord) {
        if (IsDigit(c.unicode()))
            year = year * 10 + (c.unicode() - u'0');
    }
    const QDate date(year, month, dayValue);
    return date.isValid() ? date : ZeroDate();
}
} // namespace

int ParsePurposeDate(QStringView word, QStringView tail, QDate& date)
{
    if (DateOfWordAlone(word, date))
        return 1;
    const QStringView rest = Trimmed(tail);
    if (rest.isEmpty())
        return 0;
    QVarLengthArray<QChar, 128> joined;
    joined.append(word.data(), word.size());
    joined.append(rest.data(), rest.size());
    return DateOfWordAlone(QStringView(joined.data(), joined.size()), date) ? 2 : 0;
}

PurposeKeys ExtractNumbersAndDates(QStringView text)
{
    static const QDate noDate = ZeroDate();
    PurposeKeys keys;
    keys.date = noDate;
    keys.date2 = noDate;

    auto putNumber = [&keys](QStringView word) {
        if (!keys.number2.isEmpty())
            return;
        (keys.number.isEmpty() ? keys.number : keys.number2) = Digits(word);
    };
    auto putDate = [&keys](const QDate& date) { (keys.date == noDate ? keys.date : keys.date2) = date; };

    // The last word taken as a number, and where it ended: "5 марта 2026" is read back from "2026".
    QStringView previousWord;
    bool hasPrevious = false;
    qsizetype previousEnd = 0;

    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && keys.date2 == noDate) {
        if (!IsDigit(text[p].unicode()) && !StartsNoNumberMark(text, p)) {
            ++p;
            continue;
        }
        // The word runs from just after the blank, full stop or comma before p to the next blank, included.
        qsizetype start = p;
        for (qsizetype q = p - 1; q >= 0; --q) {
            const char16_t c = text[q].unicode();
            if (c == u' ' || c == u'.' || c == u',') {
                start = q + 1;
                break;
            }
        }
        qsizetype blank = p;
        while (blank < n && text[blank] != u' ')
            ++blank;
        const bool hasBlank = blank < n;
        const qsizetype wordEnd = hasBlank ? blank + 1 : n;

        QStringView word = Trimmed(text.sliced(start, wordEnd - start));
        if (!word.isEmpty()) {
            const char16_t first = word.front().unicode();
            if (first == u'N' || first == u'n' || first == u'№' || first == u'#')
                word = word.sliced(1);
        }
        if (!word.isEmpty() && word.back() == u'.')
            word.chop(1);

        qsizetype tailEnd = wordEnd;
        if (hasBlank) {
            while (tailEnd < n) {
                const char16_t c = text[tailEnd].unicode();
                if (c != u' ' && !IsDigit(c) && !IsDateSeparator(c))
                    break;
                ++tailEnd;
            }
        }

        QDate date;
        const int found = ParsePurposeDate(word, text.sliced(wordEnd, tailEnd - wordEnd), date);
        if (found != 0) {
            // "по договору 12.03.08 от 15.03.2008": the first is the contract's number.
            if (hasBlank && text.sliced(blank, std::min<qsizetype>(8, n - blank)).contains(u" от ")) {
                putNumber(word);
            } else {
                putDate(date);
                if (found == 2) {
                    p = tailEnd;
                    continue;
                }
            }
        } else {
            int month = 0;
            if (hasPrevious && (previousWord.size() == 1 || previousWord.size() == 2) && DigitCount(word) == 4)
                month = MonthIn(text.sliced(previousEnd, std::max<qsizetype>(0, start - previousEnd)));
            if (month != 0) {
                putDate(MonthDate(previousWord, month, word));
                keys.number2.clear();
            } else {
                putNumber(word);
                previousWord = word;
                hasPrevious = true;
                previousEnd = wordEnd;
            }
        }
        p = wordEnd;
    }
    return keys;
}
