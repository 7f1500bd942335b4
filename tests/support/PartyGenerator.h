/*
 * Builds made-up parties and payment texts from one Mersenne Twister seeded in the constructor, so
 * the same seed and the same sequence of calls give the same output. MakeParty returns either a
 * person assembled from surname, first name and patronymic, or a company name, with its type.
 * MakeText strings together words from a fixed vocabulary and sometimes splices in a bent form of
 * one of the given parties. Every random choice goes through Between, so adding, removing or
 * reordering any Chance or Pick call shifts every later result for a seed. The word lists are
 * static and shared by all instances.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <random>
#include <vector>

// Made-up listed parties and payment texts for screening tests and benchmarks: persons with Russian names (type 3),
// organisations with aliases after ";" and "," or in parentheses (type 1), and texts that now and then name a party
// in another grammatical case, in other letter case, or with a near-miss word.
class PartyGenerator
{
public:
    struct Party
    {
        QString name;
        // Set to 3 for persons and 1 for companies; MakeText adds case endings only to type 3
        // names.
        int type;
    };

    explicit PartyGenerator(unsigned seed) : m_Random(seed) {}

    Party MakeParty()
    {
        // Between(0, 99) < 60 accepts 60 of its 100 values, so about 60 percent of parties are
        // persons.
        if (Chance(60)) {
            const bool female = Chance(40);
            QString surname = Surname();
            QString first = Pick(female ? kFemaleNames : kMaleNames);
            // The patronymic is a male name plus a suffix, e.g. ИВАН becomes ИВАНОВНА for a woman
            // and ИВАНОВИЧ for a man.
            QString patronymic = Pick(kMaleNames) + (female ? QStringLiteral("ОВНА") : QStringLiteral("ОВИЧ"));
            if (female)
                surname += u'А';
            QString name = surname + u' ' + first + u' ' + patronymic;
            if (Chance(10))
                name += QStringLiteral(" (") + Surname() + u')';
            if (Chance(5))
                name += QStringLiteral(", 1975 г. р.");
            return {name, 3};
        }
        QString name = Company();
        if (Chance(30))
            name += QStringLiteral("; ") + Company();
        if (Chance(20))
            name += QStringLiteral(" (") + Syllables(2) + u')';
        // The quotes are added last, so they enclose any alias already appended after "; " or in
        // parentheses.
        if (Chance(10))
            name = QStringLiteral("\"") + name + QStringLiteral("\", LTD");
        return {name, 1};
    }

    // A purpose of payment or a party's name; `parties` are the listed ones to cite now and then.
    QString MakeText(const std::vector<Party>& parties)
    {
        QStringList words;
        // Both bounds are inclusive, giving from 2 to 10 vocabulary words.
        const int count = Between(2, 10);
        for (int i = 0; i < count; ++i)
            words.append(Pick(kCommonWords));
        // With an empty list, short-circuiting skips the Chance(15) draw, so the random sequence
        // differs from a call with parties. The else branch draws its own Chance(30) only when the
        // first test fails.
        if (!parties.empty() && Chance(15)) {
            const Party& party = parties[static_cast<size_t>(Between(0, static_cast<int>(parties.size()) - 1))];
            QStringList nameWords = party.name.split(u' ', Qt::SkipEmptyParts);
            for (QString& word : nameWords) {
                // Only person names get case endings, e.g. ИВАН plus У gives ИВАНУ.
                if (party.type == 3 && Chance(50))
                    word += Pick(kEndings);
                if (Chance(30))
                    word = word.toLower();
            }
            // The chance is drawn even for a one-word name, and the last word is dropped only when
            // at least two remain.
            if (Chance(20) && nameWords.size() > 1)
                nameWords.removeLast();
            // The position ranges from 0 to words.size(), so the name can also land after the last
            // word.
            words.insert(Between(0, static_cast<int>(words.size())), nameWords.join(u' '));
        } else if (Chance(30)) {
            words.insert(Between(0, static_cast<int>(words.size())), Surname() + Pick(kEndings));
        }
        return words.join(Chance(80) ? QStringLiteral(" ") : QStringLiteral(", "));
    }

    // Both ends are inclusive, and low must not exceed high.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }
    // Chance(0) is never true and Chance(100) is always true.
    bool Chance(int percent) { return Between(0, 99) < percent; }

private:
    // Needs a non-empty list, since an empty one would ask Between for the range 0 to -1.
    QString Pick(const QStringList& list) { return list[Between(0, static_cast<int>(list.size()) - 1)]; }
    QString Syllables(int count)
    {
        QString word;
        for (int i = 0; i < count; ++i)
            word += Pick(kSyllables);
        return word;
    }
    // One to three syllables plus an ending, e.g. КО, РО and ОВ give КОРООВ.
    QString Surname() { return Syllables(Between(1, 3)) + Pick(kSurnameEnds); }
    QString Company()
    {
        QString name = Pick(kCompanyWords) + u' ' + Syllables(Between(2, 3)).toUpper();
        if (Chance(40))
            name += u' ' + Pick(kCompanyWords);
        return name;
    }

    inline static const QStringList kSyllables = {
        QStringLiteral("КО"),  QStringLiteral("РО"),  QStringLiteral("ВИ"),  QStringLiteral("ПЕТ"),
        QStringLiteral("СИ"),  QStringLiteral("ДО"),  QStringLiteral("МА"),  QStringLiteral("ЛИ"),
        QStringLiteral("ГА"),  QStringLiteral("ЗА"),  QStringLiteral("ТУ"),  QStringLiteral("БЕ"),
        QStringLiteral("НИ"),  QStringLiteral("ША"),  QStringLiteral("ХА"),  QStringLiteral("ЧЕ"),
        QStringLiteral("ЮР"),  QStringLiteral("ЯК"),  QStringLiteral("ФЕ"),  QStringLiteral("ЖУ"),
        QStringLiteral("ЛЕ"),  QStringLiteral("РУ"),  QStringLiteral("САР"), QStringLiteral("ТИМ"),
        QStringLiteral("ВАЛ"), QStringLiteral("ГОР"), QStringLiteral("МИР"), QStringLiteral("КАР"),
        QStringLiteral("ЕЛ"),  QStringLiteral("ОС")};
    inline static const QStringList kSurnameEnds = {QStringLiteral("ОВ"),   QStringLiteral("ЕВ"),
                                                    QStringLiteral("ИН"),   QStringLiteral("СКИЙ"),
                                                    QStringLiteral("ЕНКО"), QStringLiteral("ЯН")};
    inline static const QStringList kMaleNames = {
        QStringLiteral("ИВАН"),    QStringLiteral("ПЕТР"),    QStringLiteral("ПАВЕЛ"), QStringLiteral("СЕРГЕЙ"),
        QStringLiteral("АЛЕКСЕЙ"), QStringLiteral("НИКОЛАЙ"), QStringLiteral("ОЛЕГ"),  QStringLiteral("РУСЛАН")};
    inline static const QStringList kFemaleNames = {QStringLiteral("АННА"),  QStringLiteral("МАРИЯ"),
                                                    QStringLiteral("ЕЛЕНА"), QStringLiteral("ОЛЬГА"),
                                                    QStringLiteral("ЯНА"),   QStringLiteral("ИРИНА")};
    inline static const QStringList kEndings = {QStringLiteral("У"),  QStringLiteral("А"), QStringLiteral("ОЙ"),
                                                QStringLiteral("ЫМ"), QStringLiteral("Е"), QStringLiteral("ИЧ")};
    inline static const QStringList kCompanyWords = {
        QStringLiteral("ООО"),   QStringLiteral("АО"),       QStringLiteral("TRADING"), QStringLiteral("GROUP"),
        QStringLiteral("ФОНД"),  QStringLiteral("ДВИЖЕНИЕ"), QStringLiteral("CAPITAL"), QStringLiteral("ALFA"),
        QStringLiteral("ЦЕНТР"), QStringLiteral("СОЮЗ")};
    inline static const QStringList kCommonWords = {
        QStringLiteral("оплата"),  QStringLiteral("по"),     QStringLiteral("счету"),      QStringLiteral("договору"),
        QStringLiteral("№"),       QStringLiteral("15"),     QStringLiteral("от"),         QStringLiteral("12.12.2026"),
        QStringLiteral("НДС"),     QStringLiteral("не"),     QStringLiteral("облагается"), QStringLiteral("перевод"),
        QStringLiteral("средств"), QStringLiteral("ООО"),    QStringLiteral("ИП"),         QStringLiteral("заработная"),
        QStringLiteral("плата"),   QStringLiteral("за"),     QStringLiteral("ноябрь"),     QStringLiteral("товары"),
        QStringLiteral("услуги"),  QStringLiteral("аренда"), QStringLiteral("займ"),       QStringLiteral("возврат"),
        QStringLiteral("TRADING"), QStringLiteral("ФОНД"),   QStringLiteral("ЦЕНТР"),      QStringLiteral("ИВАН"),
        QStringLiteral("АННА"),    QStringLiteral("сумма"),  QStringLiteral("руб."),       QStringLiteral("в т.ч.")};

    // The only source of randomness; each helper draws from it in call order.
    std::mt19937 m_Random;
};
