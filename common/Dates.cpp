/*
 * Date helpers of the program: the two sentinel dates that mean "no date", reading of dates that
 * officers type, with two-digit years placed in a window around today, and the fixed "yyyy-MM-dd"
 * text the store keeps, written and read by hand on the common path.
 */
#include "common/Dates.h"

#include "common/Clock.h"

#include <QRegularExpression>

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

QDate EmptyDate()
{
    return QDate(2099, 1, 1);
}

bool IsEmptyDate(const QDate& date)
{
    return !date.isValid() || date == ZeroDate() || date == EmptyDate();
}

QDate ParseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const auto match = pattern.match(text.trimmed());
    // Any text not shaped as day.month.year gives ZeroDate, never an invalid date.
    if (!match.hasMatch())
        return ZeroDate();
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    int year = match.captured(3).toInt();
    if (match.capturedLength(3) == 2)
        year = ExpandTwoDigitYear(year);
    const QDate date(year, month, day);
    // A well-formed but impossible date such as "31.02.2024" also gives ZeroDate.
    return date.isValid() ? date : ZeroDate();
}

int ExpandTwoDigitYear(int year)
{
    // The window starts fifty years before today's year: in 2025 it starts at 1975, so 80 gives
    // 1900 + 80 = 1980, while 30 gives 1930, which is before 1975 and becomes 2030.
    const int windowStart = Today().year() - 50;
    year += windowStart - windowStart % 100;
    return year < windowStart ? year + 100 : year;
}

QString ShortDateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString DateToStoreText(const QDate& date)
{
    // Every date of every record written passes here; the general formatter costs a hundred times more.
    const QDate value = date.isValid() ? date : ZeroDate();
    int year = 0;
    int month = 0;
    int day = 0;
    value.getDate(&year, &month, &day);
    // Four fixed digits can hold only years 1 to 9999; other years go through the general ISO
    // formatter.
    if (year < 1 || year > 9999)
        return value.toString(Qt::ISODate);
    // Each digit is computed directly: 5 March 2026 gives '2','0','2','6','-','0','3','-','0','5'.
    const char16_t text[10] = {char16_t(u'0' + year / 1000),
                               char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),
                               u'-',
                               char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),
                               u'-',
                               char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QDate DateFromStoreText(const QString& text)
{
    // The store writes exactly "yyyy-MM-dd"; reading it by hand is several times cheaper than the general parser,
    // and every record read carries a few dates.
    auto digit = [&](int i) { return text[i].unicode() - u'0'; };
    // The hand-written path runs only for exactly ten characters with dashes at positions 4 and 7;
    // any other shape goes to the general ISO parser.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && digit(i) >= 0 && digit(i) <= 9;
        if (digits) {
            const QDate date(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                             digit(8) * 10 + digit(9));
            return date.isValid() ? date : ZeroDate();
        }
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? date : ZeroDate();
}
