// Keyword expressions come from the officer and from files (the terrorist list). The first line of the input is the
// text, the rest are expressions. The compiled index must give the answer of evaluating each expression in turn,
// the syntax check and the group reader must stay inside the expression, and nothing may crash at any nesting.
#include "FuzzTarget.h"
#include "dayselect/keywords/KeyWordEvaluator.h"
#include "dayselect/keywords/KeyWordIndex.h"

MIRTA_FUZZ_TARGET(keywords)
{
    QStringList lines = FuzzLines(data, size);
    const QString text = lines.takeFirst();
    // The input's length chooses the mode, so both are reached from every seed.
    const bool wholeWord = (size & 1) != 0;
    // Many expressions make the pairwise evaluation slow without reaching anything new.
    if (lines.size() > 64)
        lines.resize(64);

    KeyWordEvaluator evaluator;
    evaluator.SetWholeWord(wholeWord);
    int expected = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& expression = lines[i];
        KeyWordEvaluator::CheckSyntax(expression);
        for (qsizetype at = expression.indexOf(u'('); at >= 0; at = expression.indexOf(u'(', at + 1)) {
            const qsizetype end = KeyWordEvaluator::EndOfGroup(expression, at);
            FUZZ_CHECK(end > at && end <= expression.size(),
                       QStringLiteral("group at %1 ends at %2 in \"%3\"").arg(at).arg(end).arg(expression));
        }
        if (expected < 0 && evaluator.MatchKeyWords(text, expression))
            expected = static_cast<int>(i);
    }
    const KeyWordIndex index(lines, wholeWord);
    FUZZ_CHECK(index.Size() == lines.size(),
               QStringLiteral("%1 expressions compiled of %2").arg(index.Size()).arg(lines.size()));
    const int found = index.FindFirst(text);
    FUZZ_CHECK(found == expected, QStringLiteral("index %1, evaluator %2, whole words %3, text \"%4\"")
                                      .arg(found)
                                      .arg(expected)
                                      .arg(wholeWord ? 1 : 0)
                                      .arg(text));
    return 0;
}
