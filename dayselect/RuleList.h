#pragma once

#include <QString>
#include <vector>

class KeyedStore;

// A rule as the evaluation of a day's documents reads it. Flags strings are kept as stored, however long or short:
// a condition or action without its character counts as unchecked.
struct TRule
{
    qint64 ID = 0;
    QString EnRules; // at most 50 characters kept
    int Days = 0;
    QString Debet;
    QString Credit;
    QString Ground; // at most 254 characters kept each
    double Sum1 = 0;
    double Sum2 = 0;
    int OurPayer = 0;
    int OurReceiver = 0;
    int TypePayer = 0;
    int TypeReceiver = 0;
    int MonthReg = 0;
    int FirstOp = 0;
    QString Actions; // at most 50 characters kept
    QString ActionVO;
    QString ActionDESCR_1;
    QString ActionDESCR_2;
    QString ActionPRIZ6001;
    int ActionColor = 0;

    // Condition or action n, from 1.
    bool Condition(int n) const { return Flag(EnRules, n); }
    bool Action(int n) const { return Flag(Actions, n); }
    static bool Flag(const QString& flags, int n) { return n >= 1 && n <= flags.size() && flags[n - 1] == u'1'; }
};

// The enabled rules (Enable not 0), in the order of ID.
std::vector<TRule> LoadRules(KeyedStore& store);

// One line of the rule list.
struct RuleEntry
{
    qint64 id = 0;
    QString name;
    bool enabled = false; // Enable = 1
};

// Every rule, in the order of ID.
std::vector<RuleEntry> ListRules(KeyedStore& store);
// Adds a copy of the rule with every field but ID, named "Копия " + its name; the ID of the copy, 0 when the rule
// is gone.
qint64 CopyRule(KeyedStore& store, qint64 id);
void DeleteRule(KeyedStore& store, qint64 id);
// Writes Enable of each listed rule; a rule no longer in the table is skipped.
void WriteEnabled(KeyedStore& store, const std::vector<RuleEntry>& entries);
