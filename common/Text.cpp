/*
 * Text helpers that count only ASCII 0-9 as digits, so digits of other scripts are treated like
 * any other character.
 */
#include "common/Text.h"

namespace {
bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

bool IsDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

QString DigitsOnly(const QString& text)
{
    QString result;
    for (const QChar c : text.trimmed()) {
        if (IsAsciiDigit(c))
            result.append(c);
    }
    return result;
}

QString ZeroToEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    // " 0 " becomes empty, while "00" and "0.0" come back unchanged.
    return trimmed == QLatin1String("0") ? QString() : trimmed;
}
