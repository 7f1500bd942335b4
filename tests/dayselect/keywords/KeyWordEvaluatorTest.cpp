#include "dayselect/keywords/KeyWordEvaluator.h"

#include <gtest/gtest.h>

namespace {
// Far deeper than a stack of one frame per level holds.
constexpr int kHuge = 100000;

QString Nested(int depth, const QString& inner)
{
    return QString(depth, u'(') + inner + QString(depth, u')');
}

struct Case
{
    const char* expression;
    const char* text;
    bool wholeWord;
    bool expected;
};

TEST(KeyWordEvaluator, Cases)
{
    const Case cases[] = {
        // case is ignored, Cyrillic included; substring mode finds word stems
        {"счет", "Оплата по СЧЕТУ 15", false, true},
        {"ёлка", "ЁЛКА", false, true},
        {"invoice", "Payment INVOICE", false, true},
        {"счет", "оплата по договору", false, false},
        // negation
        {"^бюджет", "перечисление налога", false, true},
        {"^бюджет", "перечисление в бюджет", false, false},
        // blanks belong to the words
        {"по счету", "оплата по счету", false, true},
        {"по счету", "оплата счету", false, false},
        // groups and the example of the dialog
        {"((счет|договор)&оплат)&^(бюджет|зарплат)", "оплата по договору", false, true},
        {"((счет|договор)&оплат)&^(бюджет|зарплат)", "оплата по договору в бюджет", false, false},
        {"((счет|договор)&оплат)&^(бюджет|зарплат)", "договор", false, false},
        // mixed operators go from left to right: "а|б&в" is "(а|б)&в", "а&б|в" is "(а&б)|в"
        {"а|б&в", "а", false, false},
        {"а|б&в", "а в", false, true},
        {"а|б&в", "б в", false, true},
        {"а&б|в", "в", false, true},
        {"а&б|в", "а", false, false},
        {"а&б|в|г&д", "г", false, false},
        {"а&б|в|г&д", "в д", false, true},
        // empty expression and lone asterisks never match
        {"", "что угодно", false, false},
        {"*", "что угодно", false, false},
        {"**", "что угодно", false, false},
        {"^*", "что угодно", false, true},
        // whole words
        {"ИВАНОВ", "ИВАНОВА", true, false},
        {"ИВАНОВ", "ИВАНОВА", false, true},
        {"ИВАНОВ*", "ИВАНОВА", true, true},
        {"*ОВ", "ПЕТРОВ", true, true},
        {"ОВ", "ПЕТРОВ", true, false},
        {"ИВАНОВ", "иванов-петров", true, true},
        {"ИВАНОВ", "Ивановым", true, false},
        {"ИВАНОВ", "ИВАНОВ1", true, true}, // a digit is no letter
        {"ИВАНОВ", "ИВАНОВЁ", true, false},
        {"ivanov", "ivanovich", true, false},
        // every occurrence is tried, not only the first
        {"ИВАНОВ", "ИВАНОВА И ИВАНОВ", true, true},
        {"ИВАН", "ИВАНОВ ИВАН", true, true},
        // malformed expressions give what their readable part gives
        {"(а", "а", false, true},
        {"а|", "а", false, true},
        {"а&", "а", false, true},
        {"а)б", "а", false, true},
        {"а)б", "б", false, false},
        {"а||б", "б", false, true},
        {"а&&б", "а", false, false},
        {"а&&б", "а б", false, true},
        {"^", "а", false, false},
        {"()", "а", false, false},
        {"^()", "а", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchKeyWords(QString::fromUtf8(c.text), QString::fromUtf8(c.expression), c.wholeWord), c.expected)
            << c.expression << " / " << c.text << (c.wholeWord ? " (whole words)" : "");
    }
}

// "а&^б&в" holds exactly when а and в occur and б does not; "а|^б|в" fails only when а and в are absent and б is
// present. Checked over all eight combinations.
TEST(KeyWordEvaluator, NegationInsideSequences)
{
    for (int bits = 0; bits < 8; ++bits) {
        const bool a = bits & 1, b = bits & 2, v = bits & 4;
        QString text;
        if (a)
            text += QStringLiteral("а ");
        if (b)
            text += QStringLiteral("б ");
        if (v)
            text += QStringLiteral("в ");
        EXPECT_EQ(MatchKeyWords(text, QStringLiteral("а&^б&в")), a && !b && v) << text.toStdString();
        EXPECT_EQ(MatchKeyWords(text, QStringLiteral("а|^б|в")), !(!a && b && !v)) << text.toStdString();
    }
}

TEST(KeyWordEvaluator, WholeWordSwitchIsKept)
{
    KeyWordEvaluator evaluator;
    EXPECT_TRUE(evaluator.MatchKeyWords(QStringLiteral("ИВАНОВА"), QStringLiteral("иванов")));
    evaluator.SetWholeWord(true);
    EXPECT_FALSE(evaluator.MatchKeyWords(QStringLiteral("ИВАНОВА"), QStringLiteral("иванов")));
    EXPECT_TRUE(evaluator.MatchKeyWords(QStringLiteral("к иванову, иванов"), QStringLiteral("иванов")));
}

TEST(KeyWordEvaluator, SyntaxMessages)
{
    const QString twoOps = QStringLiteral("Не допускается указывать два оператора подряд! Позиция: ");
    const QString noClose = QStringLiteral("Ожидается \")\" в позиции ");
    const QString badChar = QStringLiteral("Некорректный символ в позиции ");
    const QString end = QStringLiteral("Неожиданный конец строки");
    const struct
    {
        const char* expression;
        QStringList messages;
    } cases[] = {
        {"((счет|договор)&оплат)&^(бюджет|зарплат)", {}},
        {"", {}},
        {"а", {}},
        {"(а", {noClose + "3"}},
        {"а)б", {badChar + "2"}},
        {"а||б", {twoOps + "3"}},
        {"а&|б)", {twoOps + "3"}}, // the check stops at two operators
        {"а|", {end}},
        {"а&^", {end}},
        {"(", {end, noClose + "2"}},
        {"(а&(б)", {noClose + "7"}},
        {"а)(б", {badChar + "2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyWordEvaluator::CheckSyntax(QString::fromUtf8(c.expression)), c.messages) << c.expression;
}

// Groups deeper than the limit are the malformed part: passed over in evaluation (the groups around them are read and
// hold nothing), reported at their "(" by the check, which then goes on after their ")".
TEST(KeyWordEvaluator, DeepNesting)
{
    const int limit = KeyWordEvaluator::kMaxDepth;
    const QString badChar = QStringLiteral("Некорректный символ в позиции ");
    const QString tooDeep = badChar + QString::number(limit + 1);
    const struct
    {
        QString expression;
        QStringList texts;  // matched
        QStringList others; // not matched
        QStringList messages;
    } cases[] = {
        {Nested(limit, QStringLiteral("а")), {QStringLiteral("а")}, {QStringLiteral("б")}, {}},
        {Nested(limit + 1, QStringLiteral("а")), {}, {QStringLiteral("а")}, {tooDeep}},
        {Nested(kHuge, QStringLiteral("а")) + QStringLiteral("|б"),
         {QStringLiteral("б")},
         {QStringLiteral("а")},
         {tooDeep}},
        {QStringLiteral("б|") + Nested(kHuge, QStringLiteral("а")) + QStringLiteral("&в"),
         {QStringLiteral("б в")},
         {QStringLiteral("а в"), QStringLiteral("б")},
         {badChar + QString::number(limit + 3)}},
        // a word is read up to ")" even where it holds "(": the skipped group ends where the grammar ends it
        {Nested(limit, QStringLiteral("(а(б)|в")) + QStringLiteral("|г"),
         {QStringLiteral("в"), QStringLiteral("г")},
         {QStringLiteral("а б")},
         {tooDeep}},
        // unclosed: the groups around it end with the text
        {QString(kHuge, u'(') + QStringLiteral("а"),
         {},
         {QStringLiteral("а")},
         QStringList{tooDeep}
             + QStringList(limit, QStringLiteral("Ожидается \")\" в позиции ") + QString::number(kHuge + 2))},
    };
    for (const auto& c : cases) {
        const std::string shown =
            c.expression.left(40).toStdString() + "… (" + std::to_string(c.expression.size()) + ")";
        for (const QString& text : c.texts)
            EXPECT_TRUE(MatchKeyWords(text, c.expression, true)) << shown << " / " << text.toStdString();
        for (const QString& text : c.others)
            EXPECT_FALSE(MatchKeyWords(text, c.expression, true)) << shown << " / " << text.toStdString();
        EXPECT_EQ(KeyWordEvaluator::CheckSyntax(c.expression), c.messages) << shown;
    }
}
} // namespace
