/*
 * Turns typed amounts into a double by dropping grouping marks and turning a comma into a full
 * stop before Qt's C-locale parse.
 */
#include "common/TypedAmount.h"

#include <cmath>

std::optional<double> ReadTypedAmount(const QString& text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        // isSpace also covers the no-break space, so "1 234,50" becomes "1234.50", which is
        // 1234.5.
        if (!c.isSpace() && c != u'\'')
            value.append(c == u',' ? QChar(u'.') : c);
    }
    if (value.isEmpty())
        return 0.0;
    bool ok = false;
    const double amount = value.toDouble(&ok);
    // Infinite and NaN results are refused even when the parse itself succeeded.
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}
