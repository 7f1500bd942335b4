// Purposes of payment come from the accounting system's files. Whatever they say, the keys taken from them are
// digits and real dates (or the empty date), and the date reader keeps to its three answers.
#include "FuzzTarget.h"
#include "common/Dates.h"
#include "dayselect/PurposeKeys.h"

namespace {
bool DigitsOnly(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

MIRTA_FUZZ_TARGET(purpose)
{
    const QString text = FuzzText(data, size);
    const PurposeKeys keys = ExtractNumbersAndDates(text);
    FUZZ_CHECK(DigitsOnly(keys.number) && DigitsOnly(keys.number2), keys.number + u' ' + keys.number2);
    FUZZ_CHECK(keys.date.isValid() && keys.date2.isValid(),
               keys.date.toString(Qt::ISODate) + u' ' + keys.date2.toString(Qt::ISODate));
    FUZZ_CHECK(keys.number2.isEmpty() || !keys.number.isEmpty(), keys.number2);
    FUZZ_CHECK(keys.date2 == ZeroDate() || keys.date != ZeroDate(), keys.date2.toString(Qt::ISODate));

    // The first word against the rest as its tail, as the walk asks.
    const qsizetype blank = text.indexOf(u' ');
    const QStringView word = blank < 0 ? QStringView(text) : QStringView(text).left(blank);
    const QStringView tail = blank < 0 ? QStringView() : QStringView(text).mid(blank);
    const QDate untouched(1901, 2, 3);
    QDate date = untouched;
    const int kind = ParsePurposeDate(word, tail, date);
    FUZZ_CHECK(kind >= 0 && kind <= 2, QString::number(kind));
    FUZZ_CHECK(kind == 0 ? date == untouched : date.isValid(),
               QString::number(kind) + u' ' + date.toString(Qt::ISODate));
    return 0;
}
