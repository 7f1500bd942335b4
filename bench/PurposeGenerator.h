/*
 * Each call to MakePurpose draws one of fourteen templates and fills its placeholders from small
 * helpers. All the helpers draw from one Mersenne Twister, so the sequence of purposes follows
 * from the seed alone. Dates, numbers, sums, months and goods are drawn anew for each placeholder,
 * so one purpose can hold several different dates.
 */
#pragma once

// Purposes of payment made in the shapes the accounting systems write them: invoices and contracts with numbers and
// dates in every spelling, month names, "б/н", salary registers, taxes with their long codes, and purposes that name
// no document at all; the longer ones run past one field of 254 characters.

#include <QString>
#include <QStringList>
#include <random>

class PurposeGenerator
{
public:
    explicit PurposeGenerator(unsigned seed) : m_Random(seed) {}

    QString MakePurpose()
    {
        // Below(14) gives 0..13, and 13 falls to the default case, so each of the fourteen
        // templates has the same chance.
        switch (Below(14)) {
        case 0:
            // A percent sign not followed by a digit, as in "20% -", is not a placeholder and
            // stays in the text. C++ leaves the evaluation order of these arguments open, so which
            // draw lands in which placeholder depends on the compiler.
            return QStringLiteral("Оплата по счету № %1 от %2 за %3. В т.ч. НДС 20% - %4 руб.")
                .arg(Number(), Date(), Goods(), Sum());
        case 1:
            return QStringLiteral("Оплата по дог. б/н от %1 за %2, НДС не облагается").arg(MonthDate(), Goods());
        case 2:
            return QStringLiteral("НДС не облагается");
        case 3:
            return QStringLiteral("Перечисление заработной платы за %1 %2 г. по реестру № %3 от %4")
                .arg(Month(), QString::number(2020 + Below(7)), Number(), Date());
        case 4:
            return QStringLiteral("Возврат займа по договору %1/%2 от %3 Сумма %4 Без налога (НДС)")
                .arg(Number(), QString::number(20 + Below(7)), Date(), Sum());
        case 5:
            return QStringLiteral("Оплата по сч.%1 от %2 за услуги связи").arg(Number(), ShortDate());
        case 6:
            return QStringLiteral("Арендная плата за %1 %2г. по дог. N%3 от %4. Сумма %5, в т.ч. НДС (20%) %6")
                .arg(Month(), QString::number(2020 + Below(7)), Number(), Date(), Sum(), Sum());
        case 7:
            return QStringLiteral("Налог на доходы физических лиц за %1 %2 г. ОКТМО 45383000 КБК 18210102010011000110 "
                                  "ИНН 7707083893 КПП 773601001")
                .arg(Month(), QString::number(2020 + Below(7)));
        case 8:
            return QStringLiteral("По договору %1 от %2 за %3").arg(Date(), Date(), Goods());
        case 9:
            // The integer overload pads to 12 digits with zeros; for example, 1234 gives an
            // account ending in 000000001234, 20 digits in all.
            return QStringLiteral("Перевод собственных средств на счет 40702810%1")
                .arg(Below(1000000000), 12, 10, QLatin1Char('0'));
        case 10:
            return QStringLiteral("Оплата по счету-фактуре №%1 от %2 за товар согласно накладной № %3 от %4, акт %5 "
                                  "от %6. Сумма %7 руб., в том числе НДС 20% %8 руб.")
                .arg(Number(), Date(), Number(), Date(), Number(), Date(), Sum(), Sum());
        case 11:
            return QStringLiteral("Погашение кредита по кредитному договору № %1-КЛ от %2 г. Проценты за период с %3 "
                                  "по %4. НДС не облагается.")
                .arg(Number(), MonthDate(), Date(), Date());
        case 12:
            return QStringLiteral("Предоплата по счету #%1 от %2 %3 (%4), без НДС")
                .arg(Number(), QString::number(1 + Below(28)), MonthOf(), Goods());
        default:
            return QStringLiteral("Оплата за %1 по сч. %2 от %3 // Сумма %4 // НДС не облагается")
                .arg(Goods(), Number(), Date(), Sum());
        }
    }

private:
    // Uniform over 0 to bound - 1; bound must be at least 1.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_Random); }

    // First picks one of two ranges, so 1..999 and 1..99999 are equally likely.
    QString Number() { return QString::number(1 + Below(Below(2) ? 999 : 99999)); }
    // An integer part of 1..999999 and a two-digit part joined by a hyphen, for example "4521-07".
    QString Sum() { return QString::number(1 + Below(999999)) + u'-' + Padded(Below(100)); }

    QString Date()
    {
        // The dot appears three times in the array, so it is picked with chance 3/5, against 1/5
        // each for slash and hyphen.
        static const QChar separators[] = {u'.', u'.', u'.', u'/', u'-'};
        const QChar s = separators[Below(5)];
        // Days stop at 28, so every day fits every month. A date looks like "07/03/2019", and "г."
        // follows with chance 1/4.
        const QString text = Padded(1 + Below(28)) + s + Padded(1 + Below(12)) + s + QString::number(2015 + Below(12));
        return Below(4) == 0 ? text + QStringLiteral("г.") : text;
    }
    static QString Padded(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
    QString ShortDate()
    {
        // Uses no padding and a two-digit year, for example "7.3.19".
        return QString::number(1 + Below(28)) + u'.' + QString::number(1 + Below(12)) + u'.'
               + QString::number(15 + Below(12));
    }
    // Gives nominative month names, used after "за"; MonthOf gives the genitive forms used after a
    // day number.
    QString Month()
    {
        static const QStringList months = {
            QStringLiteral("январь"),   QStringLiteral("февраль"), QStringLiteral("март"),   QStringLiteral("апрель"),
            QStringLiteral("май"),      QStringLiteral("июнь"),    QStringLiteral("июль"),   QStringLiteral("август"),
            QStringLiteral("сентябрь"), QStringLiteral("октябрь"), QStringLiteral("ноябрь"), QStringLiteral("декабрь"),
        };
        return months[Below(12)];
    }
    QString MonthDate()
    {
        return QStringLiteral("%1 %2 %3г.")
            .arg(QString::number(1 + Below(28)), MonthOf(), QString::number(2015 + Below(12)));
    }
    QString MonthOf()
    {
        static const QStringList months = {
            QStringLiteral("января"),   QStringLiteral("февраля"), QStringLiteral("марта"),  QStringLiteral("апреля"),
            QStringLiteral("мая"),      QStringLiteral("июня"),    QStringLiteral("июля"),   QStringLiteral("августа"),
            QStringLiteral("сентября"), QStringLiteral("октября"), QStringLiteral("ноября"), QStringLiteral("декабря"),
        };
        return months[Below(12)];
    }
    QString Goods()
    {
        static const QStringList goods = {
            QStringLiteral("товар"),
            QStringLiteral("строительные материалы"),
            QStringLiteral("транспортные услуги"),
            QStringLiteral("канцелярские товары согласно спецификации"),
            QStringLiteral("оказанные консультационные услуги по абонентскому договору"),
            QStringLiteral("поставку оборудования и пусконаладочные работы на объекте заказчика, г. Москва, ул. "
                           "Тверская, д. 7, стр. 2"),
        };
        return goods[Below(static_cast<int>(goods.size()))];
    }

    // This is the only state: every helper advances it, so adding or reordering a draw changes
    // every later purpose for a given seed.
    std::mt19937 m_Random;
};
