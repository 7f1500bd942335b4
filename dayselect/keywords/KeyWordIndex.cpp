/*
 * Finds, for a text, the first of many keyword expressions that holds, without evaluating each
 * one. The constructor compiles every upper-cased expression into a postfix program in the shared
 * m_Code and keeps each distinct word once as a pattern, with each starred form as a variant over
 * it. It files each program under trigger patterns, or in m_Always when it negates, and builds an
 * Aho–Corasick automaton over the patterns. FindFirst scans the upper-cased text once, getting a
 * boundary mask per pattern found, and evaluates only the programs filed under those patterns plus
 * m_Always, lowest index first.
 */
#include "dayselect/keywords/KeyWordIndex.h"

#include "dayselect/keywords/KeyWordEvaluator.h"

#include <algorithm>
#include <deque>

namespace {
// Mask bits of a found pattern: kAny for any occurrence, kLeftBounded and kRightBounded for an
// occurrence with a non-letter or the text's edge on that side, and kBounded for one occurrence
// bounded on both sides.
constexpr std::uint8_t kAny = 1;
constexpr std::uint8_t kLeftBounded = 2;
constexpr std::uint8_t kRightBounded = 4;
// kBounded needs its own bit because the masks of several occurrences are merged. In "ВАБ АБГ",
// "АБ" is right-bounded at 1 and left-bounded at 4, giving 7. So in whole-word mode "АБ*" and
// "*АБ" hold but "АБ" does not.
constexpr std::uint8_t kBounded = 8;

bool IsOperator(QChar c)
{
    return c == u'&' || c == u'|';
}

std::uint64_t Key(int node, char16_t c)
{
    // One map key per trie edge: the node in the upper bits and the UTF-16 unit in the low 16.
    return (static_cast<std::uint64_t>(node) << 16) | c;
}
} // namespace

// Reads an expression with the grammar of KeyWordEvaluator and writes it as a stack program. Operands that the
// evaluator passes over are left out here the same way.
class KeyWordIndex::Compiler
{
public:
    Compiler(KeyWordIndex& index, const QString& expression) : m_Index(index), m_Expr(expression) {}

    // Returns true when the program contains a negation.
    bool Run()
    {
        Sequence();
        return m_Negates;
    }

private:
    void Emit(Op op, int arg = 0) { m_Index.m_Code.push_back({op, arg}); }

    // Emits postfix in the evaluator's left-to-right order: "а|б&в" becomes а, б, Or, в, And.
    void Sequence()
    {
        bool any = false;
        QChar op = u'|';
        for (;;) {
            if (Operand()) {
                if (any)
                    Emit(op == u'&' ? And : Or);
                any = true;
            }
            if (m_Pos < m_Expr.size() && IsOperator(m_Expr[m_Pos])) {
                op = m_Expr[m_Pos++];
                continue;
            }
            break;
        }
        // A sequence with no operand still pushes one value, so every sequence, and with it every
        // program, leaves exactly one value on the stack.
        if (!any)
            Emit(PushFalse);
    }

    bool Operand()
    {
        bool negate = false;
        if (m_Pos < m_Expr.size() && m_Expr[m_Pos] == u'^') {
            negate = true;
            ++m_Pos;
        }
        // A trailing "^" or operator leaves no operand, and the "^" emits nothing.
        if (m_Pos >= m_Expr.size())
            return false;
        if (m_Expr[m_Pos] == u'(' && m_Depth >= KeyWordEvaluator::kMaxDepth) {
            m_Pos = KeyWordEvaluator::EndOfGroup(m_Expr, m_Pos);
            return false;
        }
        if (m_Expr[m_Pos] == u'(') {
            ++m_Pos;
            ++m_Depth;
            Sequence();
            --m_Depth;
            if (m_Pos < m_Expr.size() && m_Expr[m_Pos] == u')')
                ++m_Pos;
        } else {
            const qsizetype start = m_Pos;
            while (m_Pos < m_Expr.size() && !IsOperator(m_Expr[m_Pos]) && m_Expr[m_Pos] != u')')
                ++m_Pos;
            if (m_Pos == start)
                return false;
            QString word = m_Expr.mid(start, m_Pos - start);
            const bool rightStar = word.endsWith(u'*');
            if (rightStar)
                word.chop(1);
            const bool leftStar = word.startsWith(u'*');
            if (leftStar)
                word.remove(0, 1);
            // A word of stars only still counts as an operand that is always false, which is what
            // MatchWord gives for it.
            if (word.isEmpty())
                Emit(PushFalse);
            else
                Emit(PushWord, m_Index.AddVariant(word, leftStar, rightStar));
        }
        if (negate) {
            Emit(Not);
            m_Negates = true;
        }
        return true;
    }

    KeyWordIndex& m_Index;
    const QString& m_Expr;
    qsizetype m_Pos = 0;
    int m_Depth = 0;
    bool m_Negates = false;
};

KeyWordIndex::KeyWordIndex(const QStringList& expressions, bool wholeWord) : m_WholeWord(wholeWord)
{
    m_Programs.reserve(static_cast<size_t>(expressions.size()));
    std::vector<bool> negates;
    negates.reserve(static_cast<size_t>(expressions.size()));
    for (const QString& expression : expressions) {
        const auto begin = static_cast<std::uint32_t>(m_Code.size());
        // Programs are appended to one code vector, and each keeps its [begin, end) range. The
        // flag tells whether a Not occurs anywhere in the program, nested groups included.
        negates.push_back(Compiler(*this, expression.toUpper()).Run());
        m_Programs.push_back({begin, static_cast<std::uint32_t>(m_Code.size())});
    }
    // How many expressions use each word: an expression is filed under its rarer words where it can choose.
    std::vector<int> uses(static_cast<size_t>(m_Patterns.size()), 0);
    // Counted per PushWord, so a word used twice in one expression counts twice.
    for (const Instr& instr : m_Code) {
        if (instr.op == PushWord)
            ++uses[static_cast<size_t>(m_Variants[static_cast<size_t>(instr.arg)].pattern)];
    }
    for (size_t number = 0; number < m_Programs.size(); ++number) {
        // A negated word can make an expression hold with no word present, as "^а" does in a text
        // without "а", so such expressions are tried for every text.
        if (negates[number]) {
            m_Always.push_back(static_cast<int>(number));
            continue;
        }
        for (const int pattern : Triggers(m_Programs[number], uses)) {
            auto& posting = m_Postings[static_cast<size_t>(pattern)];
            // Triggers may list a pattern more than once. Numbers arrive in ascending order, so
            // comparing with the last entry keeps each posting sorted and free of repeats.
            if (posting.empty() || posting.back() != static_cast<int>(number))
                posting.push_back(static_cast<int>(number));
        }
    }
    BuildAutomaton();
}

// Words of an expression without negation such that, whenever the expression holds, one of them occurs in the
// text: of the operands of an "&" one is enough (the one with the rarest words), of an "|" all are needed. An
// expression that can never hold gets none.
std::vector<int> KeyWordIndex::Triggers(const Program& program, const std::vector<int>& uses) const
{
    // cost is the sum of uses over the patterns; an empty patterns list stands for an operand that
    // can never hold.
    struct Part
    {
        std::vector<int> patterns;
        long cost = 0;
    };
    std::vector<Part> stack;
    for (std::uint32_t i = program.begin; i < program.end; ++i) {
        const Instr& instr = m_Code[i];
        switch (instr.op) {
        case PushFalse:
            stack.push_back({});
            break;
        case PushWord: {
            const int pattern = m_Variants[static_cast<size_t>(instr.arg)].pattern;
            stack.push_back({{pattern}, uses[static_cast<size_t>(pattern)]});
            break;
        }
        case Not: // expressions with negation are always evaluated
            break;
        // Otherwise the cheaper side is kept, the left one on a tie: with uses а=5 and б=2, "а&б"
        // is filed under б alone. An impossible left side stays.
        case And: {
            Part right = std::move(stack.back());
            stack.pop_back();
            // An operand that can never hold makes the whole "&" impossible: no words are needed then.
            if (right.patterns.empty() || (!stack.back().patterns.empty() && right.cost < stack.back().cost))
                stack.back() = std::move(right);
            break;
        }
        case Or: {
            Part right = std::move(stack.back());
            stack.pop_back();
            // Either side holding makes the "|" hold, so the words of both sides are needed. An
            // impossible side adds none, so "а|()" is filed under а.
            stack.back().patterns.insert(stack.back().patterns.end(), right.patterns.begin(), right.patterns.end());
            stack.back().cost += right.cost;
            break;
        }
        }
    }
    return stack.empty() ? std::vector<int>{} : std::move(stack.back().patterns);
}

int KeyWordIndex::AddPattern(const QString& word)
{
    const auto [it, added] = m_PatternIds.try_emplace(word, static_cast<int>(m_Patterns.size()));
    if (added) {
        m_Patterns.append(word);
        m_Postings.emplace_back();
    }
    return it->second;
}

int KeyWordIndex::AddVariant(const QString& word, bool leftStar, bool rightStar)
{
    // The key puts the stars back, so "*ИВАН" and "ИВАН" are distinct variants over one pattern.
    const QString key =
        (leftStar ? QStringLiteral("*") : QString()) + word + (rightStar ? QStringLiteral("*") : QString());
    const auto found = m_VariantIds.find(key);
    if (found != m_VariantIds.end())
        return found->second;
    const int id = static_cast<int>(m_Variants.size());
    m_Variants.push_back({AddPattern(word), leftStar, rightStar});
    m_VariantIds.emplace(key, id);
    return id;
}

void KeyWordIndex::BuildAutomaton()
{
    // Node 0 is the root. m_Output holds the pattern ending at a node, or -1; patterns are unique,
    // so one per node is enough.
    m_Fail.assign(1, 0);
    m_Output.assign(1, -1);
    std::vector<std::vector<std::pair<char16_t, int>>> children(1);
    for (int p = 0; p < m_Patterns.size(); ++p) {
        int node = 0;
        for (const QChar c : m_Patterns[p]) {
            const auto [it, added] = m_Next.try_emplace(Key(node, c.unicode()), static_cast<int>(m_Fail.size()));
            if (added) {
                children[static_cast<size_t>(node)].emplace_back(c.unicode(), it->second);
                children.emplace_back();
                m_Fail.push_back(0);
                m_Output.push_back(-1);
            }
            node = it->second;
        }
        m_Output[static_cast<size_t>(node)] = p;
    }
    m_DictLink.assign(m_Fail.size(), -1);
    // Breadth-first, so a node's failure target, always shallower, is complete before the node is
    // dequeued; the root's children keep failure 0.
    std::deque<int> queue;
    for (const auto& [c, child] : children[0])
        queue.push_back(child);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        const int fail = m_Fail[static_cast<size_t>(node)];
        // The dictionary link points to the nearest proper suffix that ends a pattern, taking the
        // failure target's own link when that target ends none.
        m_DictLink[static_cast<size_t>(node)] =
            m_Output[static_cast<size_t>(fail)] >= 0 ? fail : m_DictLink[static_cast<size_t>(fail)];
        for (const auto& [c, child] : children[static_cast<size_t>(node)]) {
            int f = fail;
            int target = 0;
            // The fail chain is followed from the parent's target toward the root until a node has
            // an edge for c; with none, the child's failure target is the root.
            for (;;) {
                const auto it = m_Next.find(Key(f, c));
                if (it != m_Next.end() && it->second != child) {
                    target = it->second;
                    break;
                }
                if (f == 0)
                    break;
                f = m_Fail[static_cast<size_t>(f)];
            }
            m_Fail[static_cast<size_t>(child)] = target;
            queue.push_back(child);
        }
    }
}

void KeyWordIndex::Scan(const QString& text, std::vector<Found>& found) const
{
    found.clear();
    const qsizetype n = text.size();
    int node = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // Falls back along failure links until an edge for c exists; at the root an unknown
        // character keeps node 0.
        for (;;) {
            const auto it = m_Next.find(Key(node, c));
            if (it != m_Next.end()) {
                node = it->second;
                break;
            }
            if (node == 0)
                break;
            node = m_Fail[static_cast<size_t>(node)];
        }
        for (int at = m_Output[static_cast<size_t>(node)] >= 0 ? node : m_DictLink[static_cast<size_t>(node)]; at >= 0;
             at = m_DictLink[static_cast<size_t>(at)]) {
            const int pattern = m_Output[static_cast<size_t>(at)];
            const qsizetype start = i + 1 - m_Patterns[pattern].size();
            const bool left = start == 0 || !KeyWordEvaluator::IsLetter(text[start - 1]);
            const bool right = i + 1 == n || !KeyWordEvaluator::IsLetter(text[i + 1]);
            std::uint8_t mask = kAny;
            if (left)
                mask |= kLeftBounded;
            if (right)
                mask |= kRightBounded;
            if (left && right)
                mask |= kBounded;
            found.push_back({pattern, mask});
        }
    }
    // Sorting by pattern and OR-ing masks leaves one entry per pattern in ascending order, which
    // Evaluate searches with lower_bound.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.pattern < b.pattern; });
    size_t out = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        if (out > 0 && found[out - 1].pattern == found[i].pattern)
            found[out - 1].mask |= found[i].mask;
        else
            found[out++] = found[i];
    }
    found.resize(out);
}

bool KeyWordIndex::Evaluate(const Program& program, const std::vector<Found>& found, std::vector<char>& stack) const
{
    stack.clear();
    for (std::uint32_t i = program.begin; i < program.end; ++i) {
        const Instr& instr = m_Code[i];
        switch (instr.op) {
        case PushFalse:
            stack.push_back(0);
            break;
        case PushWord: {
            const Variant& variant = m_Variants[static_cast<size_t>(instr.arg)];
            const auto it = std::lower_bound(found.begin(), found.end(), variant.pattern,
                                             [](const Found& f, int pattern) { return f.pattern < pattern; });
            // A pattern not found gives mask 0, so its word is false.
            std::uint8_t mask = (it != found.end() && it->pattern == variant.pattern) ? it->mask : 0;
            std::uint8_t need = kAny;
            // Outside whole-word mode, or with both stars, kAny is enough. With no star kBounded
            // is needed, and with one star the bound on the unstarred side, so "АБ*" needs
            // kLeftBounded.
            if (m_WholeWord && !variant.leftStar && !variant.rightStar)
                need = kBounded;
            else if (m_WholeWord && !variant.leftStar)
                need = kLeftBounded;
            else if (m_WholeWord && !variant.rightStar)
                need = kRightBounded;
            stack.push_back((mask & need) != 0 ? 1 : 0);
            break;
        }
        case Not:
            stack.back() = stack.back() ? 0 : 1;
            break;
        case And: {
            const char right = stack.back();
            stack.pop_back();
            stack.back() = (stack.back() && right) ? 1 : 0;
            break;
        }
        case Or: {
            const char right = stack.back();
            stack.pop_back();
            stack.back() = (stack.back() || right) ? 1 : 0;
            break;
        }
        }
    }
    return !stack.empty() && stack.back() != 0;
}

int KeyWordIndex::FindFirst(const QString& text) const
{
    if (m_Programs.empty())
        return -1;
    // Upper-cased like the expressions at compile time, so matching ignores case.
    const QString upper = text.toUpper();
    std::vector<Found> found;
    Scan(upper, found);
    std::vector<int> candidates = m_Always;
    for (const Found& f : found) {
        const auto& posting = m_Postings[static_cast<size_t>(f.pattern)];
        candidates.insert(candidates.end(), posting.begin(), posting.end());
    }
    // Sorted and unique, so candidates are tried from the lowest index. The first that holds is
    // therefore the lowest index that holds at all, since an expression filed under no found
    // pattern cannot hold.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<char> stack;
    for (const int candidate : candidates) {
        if (Evaluate(m_Programs[static_cast<size_t>(candidate)], found, stack))
            return candidate;
    }
    return -1;
}
