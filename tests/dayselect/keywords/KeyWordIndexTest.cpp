#include "dayselect/keywords/KeyWordIndex.h"
#include "dayselect/keywords/KeyWordEvaluator.h"

#include <gtest/gtest.h>
#include <random>

namespace {
// The plain way: every expression in turn.
int FirstByEvaluation(const QStringList& expressions, const QString& text, bool wholeWord)
{
    KeyWordEvaluator evaluator;
    evaluator.SetWholeWord(wholeWord);
    for (int i = 0; i < expressions.size(); ++i) {
        if (evaluator.MatchKeyWords(text, expressions[i]))
            return i;
    }
    return -1;
}

// Expressions and texts over a small alphabet, so that words often occur, overlap and touch letters: every
// operator, stray parentheses, asterisks, blanks, mixed case, Ё, digits and punctuation.
QString RandomText(std::mt19937& random, const QString& alphabet, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    QString text;
    for (int n = length(random); n > 0; --n)
        text += alphabet[pick(random)];
    return text;
}

TEST(KeyWordIndex, AgreesWithPlainEvaluationOnRandomExpressions)
{
    // Negations make many expressions hold for nearly any text; half of the rounds go without them.
    const QString withNegation = QStringLiteral("абвАБВabЁё1 *&|^()-");
    const QString withoutNegation = QStringLiteral("абвАБВabЁё1 *&|()-");
    const QString textAlphabet = QStringLiteral("абвАБВabЁёегджзк1 -.");
    std::mt19937 random(20261212);
    int matched = 0;
    int matchedLate = 0;
    for (int round = 0; round < 40; ++round) {
        QStringList expressions;
        for (int i = 0; i < 60; ++i)
            expressions.append(RandomText(random, round % 2 ? withNegation : withoutNegation, 14));
        for (const bool wholeWord : {false, true}) {
            const KeyWordIndex index(expressions, wholeWord);
            ASSERT_EQ(index.Size(), expressions.size());
            for (int t = 0; t < 200; ++t) {
                const QString text = RandomText(random, textAlphabet, 16);
                const int expected = FirstByEvaluation(expressions, text, wholeWord);
                ASSERT_EQ(index.FindFirst(text), expected) << text.toStdString() << (wholeWord ? " whole words" : "");
                matched += expected >= 0 ? 1 : 0;
                matchedLate += expected >= 5 ? 1 : 0;
            }
        }
    }
    // The generator must give both answers often enough for the comparison to mean something.
    EXPECT_GT(matched, 3000);
    EXPECT_LT(matched, 15000); // of 16,000
    EXPECT_GT(matchedLate, 1000);
}

TEST(KeyWordIndex, FirstMatchInListOrderWins)
{
    const QStringList expressions = {QStringLiteral("(ПЕТРОВ&ИВАН)"), QStringLiteral("(ИВАНОВ*)"),
                                     QStringLiteral("^(ВОЛКОВ)"), QStringLiteral("(ИВАН)")};
    const KeyWordIndex index(expressions, true);
    EXPECT_EQ(index.FindFirst(QStringLiteral("Иванову Ивану от Волкова")), 1);
    EXPECT_EQ(index.FindFirst(QStringLiteral("Ивану, Иван Петрову от волков")), 3);
    EXPECT_EQ(index.FindFirst(QStringLiteral("петров иван")), 0);
    EXPECT_EQ(index.FindFirst(QStringLiteral("кому-то")), 2); // the negation holds without any word
    EXPECT_EQ(KeyWordIndex({}, true).FindFirst(QStringLiteral("что угодно")), -1);
}

// Expressions nested far deeper than the readers' limit compile, and the index answers as the evaluator does.
TEST(KeyWordIndex, DeepNesting)
{
    const int huge = 100000;
    const int limit = KeyWordEvaluator::kMaxDepth;
    const QStringList expressions = {
        QString(huge, u'(') + QStringLiteral("а"),
        QString(huge, u'(') + QStringLiteral("а") + QString(huge, u')') + QStringLiteral("|б"),
        QString(limit, u'(') + QStringLiteral("в") + QString(limit, u')'),
        QString(limit + 1, u'(') + QStringLiteral("г") + QString(limit + 1, u')') + QStringLiteral("|д"),
    };
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {{"а", -1}, {"б", 1}, {"в", 2}, {"г", -1}, {"д", 3}};
    for (const bool wholeWord : {false, true}) {
        const KeyWordIndex index(expressions, wholeWord);
        for (const auto& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            EXPECT_EQ(index.FindFirst(text), c.expected) << c.text;
            EXPECT_EQ(FirstByEvaluation(expressions, text, wholeWord), c.expected) << c.text;
        }
    }
}
} // namespace
