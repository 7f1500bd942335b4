#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Many keyword expressions compiled together, so that a text is screened against all of them in one pass: the words
// of every expression go into one multi-pattern automaton, and only the expressions whose words occur in the text
// are evaluated (with those that contain "^", which can hold without any word). The answer is always the one that
// evaluating each expression in turn with KeyWordEvaluator gives: the first matching expression in list order.
// Immutable once built, so any number of threads may screen at once.
class KeyWordIndex
{
public:
    KeyWordIndex() = default;
    KeyWordIndex(const QStringList& expressions, bool wholeWord);

    int Size() const { return static_cast<int>(m_Programs.size()); }
    // The position of the first expression that matches the text, or -1.
    int FindFirst(const QString& text) const;

private:
    enum Op : std::uint8_t { PushFalse, PushWord, Not, And, Or };
    struct Instr
    {
        Op op;
        int arg; // PushWord: the variant
    };
    struct Program
    {
        std::uint32_t begin;
        std::uint32_t end;
    };
    // A word with the ends its asterisks freed.
    struct Variant
    {
        int pattern;
        bool leftStar;
        bool rightStar;
    };
    struct Found
    {
        int pattern;
        std::uint8_t mask; // kAny, kLeftBounded, kRightBounded, kBounded
    };

    class Compiler;

    int AddPattern(const QString& word);
    int AddVariant(const QString& word, bool leftStar, bool rightStar);
    std::vector<int> Triggers(const Program& program, const std::vector<int>& uses) const;
    void BuildAutomaton();
    void Scan(const QString& text, std::vector<Found>& found) const;
    bool Evaluate(const Program& program, const std::vector<Found>& found, std::vector<char>& stack) const;

    bool m_WholeWord = false;
    std::vector<Instr> m_Code;
    std::vector<Program> m_Programs;
    std::vector<int> m_Always; // expressions that may hold with none of their words present

    QStringList m_Patterns;
    std::unordered_map<QString, int> m_PatternIds;
    std::vector<Variant> m_Variants;
    std::unordered_map<QString, int> m_VariantIds; // keyed by the word with its asterisks
    std::vector<std::vector<int>> m_Postings;      // pattern → expressions using it, ascending

    // The automaton: node 0 is the root.
    std::unordered_map<std::uint64_t, int> m_Next; // (node << 16 | character) → node
    std::vector<int> m_Fail;
    std::vector<int> m_Output;   // the pattern ending at the node, or -1
    std::vector<int> m_DictLink; // the nearest node on the failure chain that ends a pattern, or -1
};
