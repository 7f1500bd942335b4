/*
 * Evaluates a keyword expression against a text in one left-to-right pass that reads and computes
 * at once. The same pass, run against a single blank, collects the syntax messages. Walk keeps
 * only the read position and the group depth: Sequence folds operands from the left, Operand
 * handles "^", groups and words, and MatchWord tests one word. EndOfGroup gives the skip past a
 * group too deep to read.
 */
#include "dayselect/keywords/KeyWordEvaluator.h"

#include <optional>

namespace {
bool IsOperator(QChar c)
{
    return c == u'&' || c == u'|';
}

// A recursive-descent walk that evaluates as it reads. With `messages` set it also reports what is malformed.
class Walk
{
public:
    // Holds references, so the expression and text must outlive the walk; a null `messages` turns
    // reporting off.
    Walk(const QString& expression, const QString& text, bool wholeWord, QStringList* messages)
        : m_Expr(expression), m_Text(text), m_WholeWord(wholeWord), m_Messages(messages)
    {
    }

    bool Run()
    {
        // An empty expression is allowed (it selects nothing) and is no syntax error.
        if (m_Expr.isEmpty())
            return false;
        const bool value = Sequence();
        // Anything left unread is reported by its 1-based position: in "а)б" the value is that of
        // "а" and position 2 is reported.
        if (m_Pos < m_Expr.size())
            Report(QStringLiteral("Некорректный символ в позиции ") + QString::number(m_Pos + 1));
        return value;
    }

private:
    bool Sequence()
    {
        // Unset until an operand is read. A missing operand leaves it alone, and the operator
        // after it replaces the one before, so "а&|б" evaluates as "а|б".
        std::optional<bool> value;
        QChar op = u'|';
        for (;;) {
            const std::optional<bool> operand = Operand();
            if (operand)
                value = !value ? *operand : (op == u'&' ? *value && *operand : *value || *operand);
            if (m_Pos < m_Expr.size() && IsOperator(m_Expr[m_Pos])) {
                op = m_Expr[m_Pos++];
                continue;
            }
            // With no operand read at all, as in "()", the sequence is false.
            return value.value_or(false);
        }
    }

    // Nothing when no operand is there to read.
    std::optional<bool> Operand()
    {
        bool negate = false;
        if (m_Pos < m_Expr.size() && m_Expr[m_Pos] == u'^') {
            negate = true;
            ++m_Pos;
        }
        if (m_Pos >= m_Expr.size()) {
            // Reached after a trailing "^" or operator, as in "а|": the operand is missing and "а"
            // alone decides.
            Report(QStringLiteral("Неожиданный конец строки"));
            return std::nullopt;
        }
        bool value = false;
        // A group one level past kMaxDepth is skipped whole by EndOfGroup, without recursing, and
        // counts as a missing operand; any "^" before it goes with it.
        if (m_Expr[m_Pos] == u'(' && m_Depth >= KeyWordEvaluator::kMaxDepth) {
            Report(QStringLiteral("Некорректный символ в позиции ") + QString::number(m_Pos + 1));
            m_Pos = KeyWordEvaluator::EndOfGroup(m_Expr, m_Pos);
            return std::nullopt;
        }
        if (m_Expr[m_Pos] == u'(') {
            ++m_Pos;
            ++m_Depth;
            value = Sequence();
            --m_Depth;
            if (m_Pos < m_Expr.size() && m_Expr[m_Pos] == u')')
                ++m_Pos;
            else
                Report(QStringLiteral("Ожидается \")\" в позиции ") + QString::number(m_Pos + 1));
        } else {
            const qsizetype start = m_Pos;
            while (m_Pos < m_Expr.size() && !IsOperator(m_Expr[m_Pos]) && m_Expr[m_Pos] != u')')
                ++m_Pos;
            // An empty word, as at a ")" or an operator, is no operand and is not reported here.
            if (m_Pos == start)
                return std::nullopt;
            value = MatchWord(QStringView(m_Expr).sliced(start, m_Pos - start));
        }
        return negate ? !value : value;
    }

    bool MatchWord(QStringView word) const
    {
        // The right star comes off first, so a lone "*" leaves an empty word, which never matches.
        const bool rightStar = word.endsWith(u'*');
        if (rightStar)
            word.chop(1);
        const bool leftStar = word.startsWith(u'*');
        if (leftStar)
            word = word.sliced(1);
        if (word.isEmpty())
            return false;
        // Each search starts one past the last hit. In whole-word mode, "АБ" in "АБВ АБ" fails at
        // 0, where a letter follows, and holds at 4.
        for (qsizetype at = m_Text.indexOf(word); at >= 0; at = m_Text.indexOf(word, at + 1)) {
            if (!m_WholeWord)
                return true;
            const qsizetype end = at + word.size();
            const bool leftOk = leftStar || at == 0 || !KeyWordEvaluator::IsLetter(m_Text[at - 1]);
            const bool rightOk = rightStar || end == m_Text.size() || !KeyWordEvaluator::IsLetter(m_Text[end]);
            if (leftOk && rightOk)
                return true;
        }
        return false;
    }

    void Report(const QString& message)
    {
        if (m_Messages)
            m_Messages->append(message);
    }

    const QString& m_Expr;
    const QString& m_Text;
    bool m_WholeWord;
    QStringList* m_Messages;
    qsizetype m_Pos = 0;
    int m_Depth = 0;
};
} // namespace

// Example: in "((а)|б)в" from 0, the inner group closes at 3 with depth 1 left, and "|" asks for
// "б". The ")" at 6 brings the depth to 0, so 7 is returned. Without that last ")", the end of the
// text is returned.
qsizetype KeyWordEvaluator::EndOfGroup(QStringView expression, qsizetype open)
{
    const qsizetype size = expression.size();
    qsizetype pos = open + 1;
    int depth = 1;
    for (;;) {
        // An operand is expected: an optional "^", then a group or a word (possibly empty).
        if (pos < size && expression[pos] == u'^')
            ++pos;
        if (pos < size && expression[pos] == u'(') {
            ++pos;
            ++depth;
            continue;
        }
        while (pos < size && !IsOperator(expression[pos]) && expression[pos] != u')')
            ++pos;
        // After an operand: an operator asks for the next one, ")" closes a group, anything else ends them all.
        for (;;) {
            if (pos < size && IsOperator(expression[pos])) {
                ++pos;
                break;
            }
            if (pos < size && expression[pos] == u')') {
                ++pos;
                if (--depth == 0)
                    return pos;
                continue;
            }
            return pos;
        }
    }
}

bool KeyWordEvaluator::MatchKeyWords(const QString& text, const QString& expression) const
{
    const QString upperExpression = expression.toUpper();
    const QString upperText = text.toUpper();
    return Walk(upperExpression, upperText, m_WholeWord, nullptr).Run();
}

QStringList KeyWordEvaluator::CheckSyntax(const QString& expression)
{
    QStringList messages;
    // Checked first and alone: on two operators in a row only that message is given, with the
    // 1-based position of the second, so "а&|б" gives 3.
    for (qsizetype i = 1; i < expression.size(); ++i) {
        if (IsOperator(expression[i - 1]) && IsOperator(expression[i])) {
            messages.append(QStringLiteral("Не допускается указывать два оператора подряд! Позиция: ")
                            + QString::number(i + 1));
            return messages;
        }
    }
    const QString blank = QStringLiteral(" ");
    // Matched against a single blank: only the messages count, and the value is dropped.
    Walk(expression, blank, false, &messages).Run();
    return messages;
}

bool MatchKeyWords(const QString& text, const QString& expression, bool wholeWord)
{
    KeyWordEvaluator evaluator;
    evaluator.SetWholeWord(wholeWord);
    return evaluator.MatchKeyWords(text, expression);
}
