#include "dayselect/PurposeKeys.h"
#include "FixedToday.h"
#include "common/Dates.h"

#include <gtest/gtest.h>

namespace {
// "" for no date, else ISO.
std::string DateText(const QDate& date)
{
    return date == ZeroDate() ? std::string() : date.toString(Qt::ISODate).toStdString();
}

// Two-digit years are read in the hundred years around today.
const QDate kToday(2026, 6, 15);

TEST(ExtractNumbersAndDates, PurposesOfPayment)
{
    const FixedToday today(kToday);
    const struct
    {
        const char* purpose;
        const char* number;
        const char* number2;
        const char* date;
        const char* date2;
    } cases[] = {
        // Numbers after their marks, then the date.
        {"Оплата по счету № 123 от 01.02.2026 за товар", "123", "", "2026-02-01", ""},
        {"оплата по счету N 125 от 12.03.2008 за товар", "125", "", "2008-03-12", ""},
        {"оплата по счету №123 от 01.02.2026", "123", "", "2026-02-01", ""},
        {"счет,15 и счет.16", "15", "16", "", ""},
        {"НДС не облагается", "", "", "", ""},
        {"Перевод собственных средств", "", "", "", ""},
        // A number keeps its digits only; the third number is not kept.
        {"счет 12-А/3 акт 4 накладная 5", "123", "4", "", ""},
        // Every date separator, one kind to a date.
        {"счет 7 от 01.02.2026", "7", "", "2026-02-01", ""},
        {"счет 7 от 01/02/2026", "7", "", "2026-02-01", ""},
        {"счет 7 от 01-02-2026", "7", "", "2026-02-01", ""},
        {"счет 7 от 01\\02\\2026", "7", "", "2026-02-01", ""},
        {"счет 7 от 01,02,2026", "7", "", "2026-02-01", ""},
        {"счет 7 от 1.2.2026", "7", "", "2026-02-01", ""},
        {"счет 7 от 01.02/2026", "7", "01022026", "", ""},
        // Two-digit years, on both sides of the hundred years around today; four digits make no date.
        {"счет 7 от 01.02.08", "7", "", "2008-02-01", ""},
        {"счет 7 от 01.02.76", "7", "", "1976-02-01", ""},
        {"счет 7 от 01.02.75", "7", "", "2075-02-01", ""},
        {"счет 7 от 1.2.26", "7", "1226", "", ""},
        {"счет 7 от 31.02.2026", "7", "31022026", "", ""},
        // Letters stuck to a date, a full stop after it, a date that opens the text.
        {"по счету 8 от 01.02.2026г. за товар", "8", "", "2026-02-01", ""},
        {"счет 8 от01.02.2026", "8", "", "2026-02-01", ""},
        {"01.02.2026 оплата", "", "", "2026-02-01", ""},
        // A date finished by its tail; a tail that would spoil the date is not taken.
        {"счет 7 от 01/02/ 2026 за товар", "7", "", "2026-02-01", ""},
        {"счет 7 от 01 .02.2026 за товар", "7", "", "2026-02-01", ""},
        {"счет 15 01.02.2026", "15", "", "2026-02-01", ""},
        // A date followed by " от " is the number of a document.
        {"по договору 12.03.08 от 15.03.2008", "120308", "", "2008-03-15", ""},
        {"дог. 12.03.08 от 15.03.2008 счет 45", "120308", "45", "2008-03-15", ""},
        // Month names: the day is the number word before, the year the four digits after.
        {"счет 45 от 5 марта 2008 г.", "45", "", "2008-03-05", ""},
        {"от N5 сентября 2026", "5", "", "2026-09-05", ""},
        {"по дог. б/н от 5 марта 2026г.", "5", "", "2026-03-05", ""},
        {"счет 1 от 01.02.2026 акт 7 от 3 ДЕКАБРЯ 2026", "1", "", "2026-02-01", "2026-12-03"},
        {"счет 5 кв 2026", "5", "2026", "", ""},
        // The stem of May is "май": its genitive names no month.
        {"от #15 мая 2026", "15", "2026", "", ""},
        // A "no number" mark between the day and the month is a word of its own, in any spelling.
        {"от 5 б/н марта 2026", "5", "2026", "", ""},
        {"от 5 Б\\Н марта 2026", "5", "2026", "", ""},
        {"от 5 б-н марта 2026", "5", "2026", "", ""},
        {"от 5 бН марта 2026", "5", "", "", ""},
        // The second date ends the walk: a third replaces nothing.
        {"счет 1 от 01.02.2026, акт 2 от 03.02.2026, накладная 3 от 05.02.2026", "1", "2", "2026-02-01", "2026-02-03"},
    };
    for (const auto& c : cases) {
        const PurposeKeys keys = ExtractNumbersAndDates(QString::fromUtf8(c.purpose));
        EXPECT_EQ(keys.number.toStdString(), c.number) << c.purpose;
        EXPECT_EQ(keys.number2.toStdString(), c.number2) << c.purpose;
        EXPECT_EQ(DateText(keys.date), c.date) << c.purpose;
        EXPECT_EQ(DateText(keys.date2), c.date2) << c.purpose;
    }
}

TEST(ParsePurposeDate, WordAloneOrWithItsTail)
{
    const FixedToday today(kToday);
    const struct
    {
        const char* word;
        const char* tail;
        int result;
        const char* date;
    } cases[] = {
        {"01.02.2026", "", 1, "2026-02-01"},
        {"01.02.2026", "03.04.2027", 1, "2026-02-01"}, // the tail is not needed
        {"1/2/2026", "", 1, "2026-02-01"},
        {"01.02.08", "", 1, "2008-02-01"},
        {"01.02.2026г", "", 1, "2026-02-01"},
        {"01.02.2026.", "", 1, "2026-02-01"}, // a third separator, but the part up to the last digit is a date
        {"от01.02.2026", "", 1, "2026-02-01"},
        {"01.02.2026-5", "", 1, "2026-02-01"},
        {"29.02.2024", "", 1, "2024-02-29"},
        {"01/02/", "2026 ", 2, "2026-02-01"},
        {"01", " .02.2026 ", 2, "2026-02-01"},
        {"01.02.", " 2026", 2, "2026-02-01"},
        {"01/02/", "   ", 0, ""},
        {"123", "01.02.2026", 0, ""},
        {"01.02-2026", "", 0, ""},
        {"01.02.x2026", "", 0, ""},
        {"1.2.26", "", 0, ""},
        {"01.02.226", "", 0, ""},
        {"001.02.2026", "", 0, ""},
        {"01.02.2026.15", "", 0, ""},
        {"29.02.2025", "", 0, ""},
        {"30.12.1899", "", 0, ""},
        {"б/н", "", 0, ""},
        {"", "", 0, ""},
    };
    for (const auto& c : cases) {
        const QDate untouched(2000, 1, 1);
        QDate date = untouched;
        EXPECT_EQ(ParsePurposeDate(QString::fromUtf8(c.word), QString::fromUtf8(c.tail), date), c.result)
            << c.word << " + " << c.tail;
        EXPECT_EQ(c.result == 0 ? std::string() : DateText(date), c.date) << c.word << " + " << c.tail;
        if (c.result == 0) {
            EXPECT_EQ(date, untouched) << c.word;
        }
    }
}
} // namespace
