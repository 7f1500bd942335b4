#include "control/TerrorExpression.h"
#include "dayselect/keywords/KeyWordEvaluator.h"

#include <gtest/gtest.h>

namespace {
TEST(MakeTerrorExpression, Examples)
{
    const struct
    {
        const char* name;
        int type;
        const char* expression;
    } cases[] = {
        {"КОРОВИНА АННА СЕРГЕЕВНА", 3, "(КОРОВИН*&АНН*&СЕРГЕЕВН*)"},
        {"ВОЛКОВ ПАВЕЛ", 3, "(ВОЛКОВ*&ПАВЕЛ*)"},
        {"ВОЛКОВ ПАВЕЛ", 1, "(ВОЛКОВ&ПАВЕЛ)"},
        {"ALFA TRADING; ALFA TRADE, BETA", 1, "(ALFA&TRADING)|(ALFA&TRADE)|(BETA)"},
        {"VOLKOV (WOLKOW) PAVEL", 1, "(((VOLKOV)|(WOLKOW))&PAVEL)"},
        {"АБВ (Х) ГДЕ", 1, "(АБВ)|(ГДЕ)"},
        {"KRAFT, LTD", 1, "(KRAFT)"},
        // clean-up, blanks and control characters
        {"  \"РОМАШКА\"   <ООО>\t", 1, "(РОМАШКА&ООО)"},
        {"ИВАНОВА дев. ПЕТРОВА", 1, "(ИВАНОВА&ПЕТРОВА)"},
        {"ACME A.K.A. ROADRUNNER, INC", 1, "(ACME&ROADRUNNER)"},
        // a group with a blank inside is left as it is
        {"ВОЛКОВ (ОН ЖЕ) ПАВЕЛ", 1, "(ВОЛКОВ)|((ОН&ЖЕ)&ПАВЕЛ)"},
        // unbalanced parentheses are balanced
        {"БЕЗ (СКОБКИ", 1, "(БЕЗ)|((СКОБКИ))"},
        {"СКОБКИ) ЛИШНИЕ)", 1, "((СКОБКИ)&ЛИШНИЕ)"},
        // endings of persons: short words ending in a vowel are freed too
        {"ЛИ ЯНА", 3, "(ЛИ*&ЯНА*)"},
        {"SMITH JOHN", 3, "(SMITH&JOHN)"},
        // a final vowel goes from words of four letters and more, the first word counted as the others
        {"ЛИЗА ПЕТРОВА", 3, "(ЛИЗ*&ПЕТРОВ*)"},
        {"ЛИЗА", 3, "(ЛИЗ*)"},
        {"ЮЛИЯ КИМ", 3, "(ЮЛИ*&КИМ*)"},
        {"ОЛЯ ЖУКОВА", 3, "(ОЛЯ*&ЖУКОВ*)"},
        {"ЦОЙ ВИКТОР", 3, "(ЦОЙ*&ВИКТОР*)"},
        {"ПЁТР ЛИСА", 3, "(ПЁТР*&ЛИС*)"},
        {"ОРЛОВА ЯНА", 3, "(ОРЛОВ*&ЯНА*)"},
        {"ANNA ДУБОВА", 3, "(ANNA&ДУБОВ*)"},
        {"ЛИЗА ПЕТРОВА", 1, "(ЛИЗА&ПЕТРОВА)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeTerrorExpression(QString::fromUtf8(c.name), c.type).toStdString(), c.expression) << c.name;
}

// What the expressions catch in whole-word mode, as the screening uses them.
TEST(MakeTerrorExpression, Matching)
{
    const struct
    {
        const char* name;
        int type;
        const char* text;
        bool expected;
    } cases[] = {
        {"КОРОВИНА АННА СЕРГЕЕВНА", 3, "перевод КОРОВИНОЙ АННЕ СЕРГЕЕВНЕ по договору", true},
        {"КОРОВИНА АННА СЕРГЕЕВНА", 3, "перевод Коровиной Анне", false},
        {"ВОЛКОВ", 1, "оплата ВОЛКОВА", false},
        {"ВОЛКОВ", 1, "оплата волков", true},
        {"ALFA TRADING; ALFA TRADE, BETA", 1, "payment to beta ltd", true},
        {"ALFA TRADING; ALFA TRADE, BETA", 1, "trade with alfa", true},
        {"ALFA TRADING; ALFA TRADE, BETA", 1, "alfa trading", true},
        {"ALFA TRADING; ALFA TRADE, BETA", 1, "alfa", false},
        {"VOLKOV (WOLKOW) PAVEL", 1, "Pavel Wolkow", true},
        {"VOLKOV (WOLKOW) PAVEL", 1, "Pavel Volkov", true},
        {"VOLKOV (WOLKOW) PAVEL", 1, "Wolkow", false},
        {"ЛИЗА ПЕТРОВА", 3, "перевод ЛИЗЕ ПЕТРОВОЙ", true},
        {"ЛИЗА ПЕТРОВА", 3, "от Лизы Петровой", true},
        {"ЛИЗА ПЕТРОВА", 3, "от Петровой", false},
        {"ЮЛИЯ КИМ", 3, "для Юлии Ким", true},
    };
    for (const auto& c : cases) {
        const QString expression = MakeTerrorExpression(QString::fromUtf8(c.name), c.type);
        EXPECT_EQ(MatchKeyWords(QString::fromUtf8(c.text), expression, true), c.expected)
            << c.name << " / " << c.text << " / " << expression.toStdString();
    }
}
} // namespace
