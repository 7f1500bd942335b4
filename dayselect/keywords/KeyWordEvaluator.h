#pragma once

#include <QString>
#include <QStringList>

// The keyword language: words joined by "|" (or) and "&" (and), "^" before an operand negates it, parentheses
// group. Blanks belong to the words. Operands of a sequence are combined from left to right, each operator joining
// the value so far with the next operand, so "а|б&в" is "(а|б)&в": the keyword dialog builds expressions word by
// word and the officer reads them in that order.
//
// A word is looked for as a substring of the text. In whole-word mode an occurrence also needs a non-letter (or the
// text's edge) on each side; a "*" at that end of the word lifts the test for its side. Every occurrence is tried,
// so "ИВАНОВ" is found in "ИВАНОВА И ИВАНОВ".
//
// Evaluation never complains: a malformed expression yields what its readable part gives (an operator with no
// operand after it is passed over, an unclosed group ends at the end of the text, text after an unmatched ")" is
// ignored). An empty expression never matches.
//
// Groups nest at most kMaxDepth deep. A group that would open deeper is malformed: it is passed over like a missing
// operand, and reading goes on after its ")". Expressions come from files (the terrorist list) as well as from the
// officer, and the readers recurse once per level.
class KeyWordEvaluator
{
public:
    static constexpr int kMaxDepth = 200;

    bool WholeWord() const { return m_WholeWord; }
    void SetWholeWord(bool on) { m_WholeWord = on; }

    // Upper-cases text and expression (Cyrillic included) and evaluates.
    bool MatchKeyWords(const QString& text, const QString& expression) const;

    // The syntax check of the keyword dialog: the messages it shows, in order; empty when the expression is sound.
    static QStringList CheckSyntax(const QString& expression);

    // The position just past the group that opens at `open` (the ")" that closes it, read by the grammar), or the
    // position where the grammar ends it unclosed. Without recursion, so any depth is safe.
    static qsizetype EndOfGroup(QStringView expression, qsizetype open);

    // Letters for the word boundaries: A-Z, a-z, А-я, Ё and ё.
    static bool IsLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'А' && u <= u'я') || u == u'Ё'
               || u == u'ё';
    }

private:
    bool m_WholeWord = false;
};

// A one-off evaluation with a fresh evaluator.
bool MatchKeyWords(const QString& text, const QString& expression, bool wholeWord = false);
