#include "control/CheckDigits.h"

#include "control/AccountKeyLibrary.h"

#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool AllDigits(QStringView text)
{
    for (const QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

// True for one or more zeros: a value that reads as the number zero.
bool ReadsAsZero(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c != u'0')
            return false;
    }
    return true;
}

// The digit at a position counted from 1; -1 when the position cannot be read (not a digit, or past the end).
int DigitAt(QStringView text, qsizetype position)
{
    if (position < 1 || position > text.size() || !IsAsciiDigit(text[position - 1]))
        return -1;
    return text[position - 1].unicode() - u'0';
}

QChar CheckDigitOf(int sum)
{
    return QChar(u'0' + sum % 11 % 10);
}

// A short string of numtext (length byte, then code page 1251) made from the text; false when it does not fit.
bool ToShortString(QStringView text, unsigned char (&out)[256])
{
    // One converter per thread, kept: building one costs more than the conversion itself.
    thread_local QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    if (!encoder.isValid() || encoder.requiredSpace(text.size()) > 255)
        return false;
    char* const begin = reinterpret_cast<char*>(out + 1);
    const char* const end = encoder.appendToBuffer(begin, text);
    out[0] = static_cast<unsigned char>(end - begin);
    return true;
}

// The account writes letters of metal codes in either alphabet and either case.
QChar LatinCodeLetter(QChar c)
{
    switch (c.unicode()) {
    case u'a':
    case u'А': // Cyrillic
    case u'а':
        return u'A';
    case u'b':
    case u'В':
        return u'B';
    default:
        return c;
    }
}

// Positions 6–8 of the account (as many of them as it has) equal the code.
bool AccountCarriesCode(QStringView account, QStringView code)
{
    const qsizetype available = std::clamp<qsizetype>(account.size() - 5, 0, 3);
    if (code.size() != available)
        return false;
    for (qsizetype i = 0; i < available; ++i) {
        if (LatinCodeLetter(account[5 + i]) != code[i])
            return false;
    }
    return true;
}

} // namespace

bool CheckInnLength(const QString& inn, int participantType, bool resident)
{
    if (inn.isEmpty())
        return true;
    switch (participantType) {
    case 1:
        return inn.size() == 10 || (!resident && inn.size() == 5); // five: the code of a foreign organisation
    case 2:
    case 3:
        return inn.size() == 12;
    default:
        return true;
    }
}

bool CheckInnDigits(const QString& inn)
{
    const qsizetype length = inn.size();
    if (length == 5)
        return true;
    if (length != 10 && length != 12)
        return ReadsAsZero(inn);
    // A letter among the digits is no INN, even where the sums below would not notice it (a weight of zero, or a
    // letter O where a 0 belongs).
    if (!AllDigits(inn))
        return false;

    // S10 weighs positions 1–10 for a ten-digit INN, S11 and S12 positions 1–10 and 1–11 for a twelve-digit one, all
    // with the one row shifted. Positions are read one at a time; one that cannot be read (past the end of a
    // ten-digit INN) drops the rest of its step.
    static constexpr int kWeights[10] = {2, 4, 10, 3, 5, 9, 4, 6, 8, 0};
    int s10 = 0;
    int s11 = 0;
    int s12 = 0;
    if (const int d1 = DigitAt(inn, 1); d1 >= 0) {
        s11 += 7 * d1;
        if (const int d2 = DigitAt(inn, 2); d2 >= 0)
            s12 += 3 * d1 + 7 * d2;
    }
    for (int k = 1; k <= 10; ++k) {
        const int weight = kWeights[k - 1];
        const int first = DigitAt(inn, k);
        if (first < 0)
            continue;
        s10 += weight * first;
        const int second = DigitAt(inn, k + 1);
        if (second < 0)
            continue;
        s11 += weight * second;
        const int third = DigitAt(inn, k + 2);
        if (third < 0)
            continue;
        s12 += weight * third;
    }
    if (length == 10)
        return inn[9] == CheckDigitOf(s10);
    return inn[10] == CheckDigitOf(s11) && inn[11] == CheckDigitOf(s12);
}

bool CheckOkpoDigits(const QString& okpo)
{
    if (okpo == u"00000000")
        return true;
    if (okpo.size() != 8)
        return false;
    const QStringView number = QStringView(okpo).first(7);
    if (!AllDigits(number) || ReadsAsZero(number))
        return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (i + 1) * DigitAt(number, i + 1);
    int remainder = sum % 11;
    if (remainder == 10) {
        // The second row of weights, 3 to 9; a second remainder of 10 makes the check digit 0.
        sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += (i + 3) * DigitAt(number, i + 1);
        remainder = sum % 11 % 10;
    }
    return okpo[7] == QChar(u'0' + remainder);
}

bool CheckOgrnDigits(const QString& ogrn)
{
    const qsizetype length = ogrn.size();
    if ((length != 13 && length != 15) || !AllDigits(ogrn))
        return false;
    std::uint64_t number = 0; // up to fourteen digits
    for (qsizetype i = 0; i + 1 < length; ++i)
        number = number * 10 + static_cast<std::uint64_t>(ogrn[i].unicode() - u'0');
    int remainder = static_cast<int>(number % (length == 13 ? 11 : 13));
    if (remainder > 9)
        remainder -= 10;
    return ogrn.back() == QChar(u'0' + remainder);
}

bool CheckAccountKey(const QString& account, const QString& bik)
{
    if (account.size() != 20 || bik.size() != 9)
        return true;
    const CalcKeyFunction calcKey = BoundCalcKey();
    unsigned char accountText[256];
    unsigned char bikText[256];
    if (calcKey == nullptr || !ToShortString(account, accountText) || !ToShortString(bik, bikText)
        || accountText[0] != 20 || bikText[0] != 9)
        return false;

    // The key position weighs nothing while the key is computed; neither does the letter of a currency or metal
    // code in position 6, which comes back before the comparison.
    unsigned char work[256];
    std::memcpy(work, accountText, 21);
    work[9] = '0';
    const unsigned char letter = work[6];
    const bool hasLetter = letter < '0' || letter > '9';
    if (hasLetter)
        work[6] = '0';

    // The bank part is the end of the BIK; a settlement centre's BIK ends in "00x" and gives "0" and positions 5–6.
    unsigned char bankPart[4] = {3, bikText[7], bikText[8], bikText[9]};
    if (bikText[7] == '0' && bikText[8] == '0') {
        bankPart[1] = '0';
        bankPart[2] = bikText[5];
        bankPart[3] = bikText[6];
    }

    unsigned char keyed[256];
    calcKey(keyed, bankPart, work);
    if (keyed[0] != 20) // a non-digit in the bank part or the account
        return false;
    if (hasLetter)
        keyed[6] = letter;
    return std::memcmp(keyed, accountText, 21) == 0;
}

bool CheckAccountCurrency(const QString& account, const QString& firstCode, const std::optional<QString>& metalCurrency)
{
    if (account.isEmpty())
        return true;
    const bool letterAt6 = account.size() < 6 || !IsAsciiDigit(LatinCodeLetter(account[5]));
    if (letterAt6 && !AccountCarriesCode(account, firstCode))
        return false;
    QStringView expected = firstCode;
    if (!letterAt6 && metalCurrency)
        expected = *metalCurrency;
    if (expected == u"643")
        expected = u"810"; // the rouble in account numbers
    return AccountCarriesCode(account, expected);
}
