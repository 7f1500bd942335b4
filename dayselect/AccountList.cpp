#include "dayselect/AccountList.h"

#include <QVarLengthArray>
#include <algorithm>

namespace {
// Ranges compare at most the first five digits of the account, as a number.
constexpr qsizetype kNumberDigits = 5;

bool IsNumber(QStringView text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The value of at most kNumberDigits digits.
int Value(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

enum class ItemTest { Faulty, Takes, Passes };

// One item, without its "^", against the account.
ItemTest TestItem(QStringView item, QStringView account)
{
    const qsizetype dash = item.indexOf(u'-');
    const QStringView lo = dash < 0 ? item : item.first(dash);
    const qsizetype length = lo.size();
    const qsizetype k = std::min(length, kNumberDigits);
    if (!IsNumber(lo.first(k)) || !IsNumber(account.first(std::min(k, account.size()))))
        return ItemTest::Faulty;
    if (dash < 0)
        return account.first(std::min(length, account.size())) == lo ? ItemTest::Takes : ItemTest::Passes;

    const QStringView hi = item.sliced(dash + 1);
    if (hi.size() != length || !IsNumber(hi.first(k)) || Value(hi.first(k)) < Value(lo.first(k)))
        return ItemTest::Faulty;
    if (length <= kNumberDigits) {
        const int number = Value(account.first(std::min(length, account.size())));
        return number >= Value(lo) && number <= Value(hi) ? ItemTest::Takes : ItemTest::Passes;
    }
    // Bounds longer than five digits: the account's leading digits of the bounds' length lie between them. Such
    // bounds must be digits throughout and in order, or the range could never be read.
    if (!IsNumber(lo) || !IsNumber(hi) || hi < lo)
        return ItemTest::Faulty;
    const QStringView leading = account.first(std::min(length, account.size()));
    return leading.size() == length && IsNumber(leading) && leading >= lo && leading <= hi ? ItemTest::Takes
                                                                                           : ItemTest::Passes;
}
} // namespace

int MatchAccount(QStringView list, QStringView account)
{
    const qsizetype n = list.size();
    if (n == 0)
        return -1;
    QVarLengthArray<QChar, 64> body;
    for (qsizetype start = 0; start <= n;) {
        qsizetype end = list.indexOf(u',', start);
        if (end < 0)
            end = n;
        const QStringView item = list.sliced(start, end - start);
        const int position = static_cast<int>(end) + 1; // the "," that ends the item, or the length plus one

        const qsizetype firstDash = item.indexOf(u'-');
        const qsizetype secondDash = firstDash < 0 ? -1 : item.indexOf(u'-', firstDash + 1);
        if (secondDash >= 0)
            return static_cast<int>(start + secondDash) + 1;

        body.clear();
        bool exclusion = false;
        for (const QChar c : item) {
            if (c == u'^')
                exclusion = true;
            else
                body.append(c);
        }
        switch (TestItem(QStringView(body.data(), body.size()), account)) {
        case ItemTest::Faulty:
            return position;
        case ItemTest::Takes:
            return exclusion ? -1 : 0;
        case ItemTest::Passes:
            break;
        }
        start = end + 1;
    }
    return -1;
}

QString NormaliseAccountList(const QString& list)
{
    QString text;
    text.reserve(list.size());
    for (const QChar c : list) {
        if (!c.isSpace())
            text.append(c);
    }
    text = text.toUpper();
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u',' || text[end - 1] == u'-'))
        --end;
    text.truncate(end);
    return text;
}
