/*
 * Reads and changes the rules table record by record, for the rule list and for the evaluation.
 * LoadRules and ListRules walk the table in ID order: LoadRules copies each enabled record into a
 * TRule, and ListRules keeps only the ID, name and Enable of every record. CopyRule, DeleteRule
 * and WriteEnabled find a record by its bookmark, which serves as the rule's ID. CopyRule and
 * WriteEnabled each commit their changes in a single transaction.
 */
#include "dayselect/RuleList.h"

#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

namespace {
const QString kRules = QString::fromLatin1(kRulesTable);

int Int(TableCursor& rules, const char* field)
{
    return static_cast<int>(rules.Field(QString::fromLatin1(field)).AsInteger());
}

// A keep below 0 returns the whole text; otherwise at most keep characters are returned, so keep
// 50 cuts a 60-character flag string to 50.
QString Text(TableCursor& rules, const char* field, int keep = -1)
{
    const QString text = rules.Field(QString::fromLatin1(field)).AsString();
    return keep < 0 ? text : text.left(keep);
}

TRule ReadRule(TableCursor& rules)
{
    TRule rule;
    // The bookmark is taken as the ID, the same value that CopyRule and RuleDraft::Save return.
    rule.ID = rules.Bookmark();
    rule.EnRules = Text(rules, "EnRules", 50);
    rule.Days = Int(rules, "Days");
    rule.Debet = Text(rules, "Debet", 254);
    rule.Credit = Text(rules, "Credit", 254);
    rule.Ground = Text(rules, "Ground", 254);
    rule.Sum1 = rules.Field(QStringLiteral("Sum1")).AsFloat();
    rule.Sum2 = rules.Field(QStringLiteral("Sum2")).AsFloat();
    rule.OurPayer = Int(rules, "OurPayer");
    rule.OurReceiver = Int(rules, "OurReceiver");
    rule.TypePayer = Int(rules, "TypePayer");
    rule.TypeReceiver = Int(rules, "TypeReceiver");
    rule.MonthReg = Int(rules, "MonthReg");
    rule.FirstOp = Int(rules, "FirstOp");
    rule.Actions = Text(rules, "Actions", 50);
    rule.ActionVO = Text(rules, "ActionVO");
    rule.ActionDESCR_1 = Text(rules, "ActionDESCR_1");
    rule.ActionDESCR_2 = Text(rules, "ActionDESCR_2");
    rule.ActionPRIZ6001 = Text(rules, "ActionPRIZ6001");
    rule.ActionColor = Int(rules, "ActionColor");
    return rule;
}
} // namespace

std::vector<TRule> LoadRules(KeyedStore& store)
{
    std::vector<TRule> list;
    TableCursor rules(store, kRules, true);
    rules.SetIndexFieldNames(QStringLiteral("ID"));
    for (rules.First(); !rules.Eof(); rules.Next()) {
        // Any nonzero Enable counts as enabled here.
        if (rules.Field(QStringLiteral("Enable")).AsInteger() != 0)
            list.push_back(ReadRule(rules));
    }
    return list;
}

std::vector<RuleEntry> ListRules(KeyedStore& store)
{
    std::vector<RuleEntry> entries;
    TableCursor rules(store, kRules, true);
    rules.SetIndexFieldNames(QStringLiteral("ID"));
    for (rules.First(); !rules.Eof(); rules.Next()) {
        // Only an Enable of exactly 1 shows as enabled in the list.
        entries.push_back(RuleEntry{rules.Bookmark(), rules.Field(QStringLiteral("Name")).AsString(),
                                    rules.Field(QStringLiteral("Enable")).AsInteger() == 1});
    }
    return entries;
}

qint64 CopyRule(KeyedStore& store, qint64 id)
{
    TableCursor rules(store, kRules);
    if (!rules.GotoBookmark(id))
        return 0;
    // All values are copied out before Append, because after Append the cursor's fields are those
    // of the new record.
    std::vector<QVariant> values;
    for (int i = 0; i < rules.FieldCount(); ++i)
        values.push_back(rules.Field(i).AsVariant());
    const QString name = rules.Field(QStringLiteral("Name")).AsString();

    KeyedStore::Transaction transaction(store);
    rules.Append();
    for (int i = 0; i < rules.FieldCount(); ++i) {
        // ID is skipped in any letter case, so the copy gets its own ID from the store.
        if (rules.Field(i).Name().compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
            rules.Field(i).SetAsVariant(values[static_cast<size_t>(i)]);
    }
    rules.Field(QStringLiteral("Name")).SetAsString(QStringLiteral("Копия ") + name);
    rules.Post();
    transaction.Commit();
    // After Post the cursor stands on the copy, so its bookmark is the new ID.
    return rules.Bookmark();
}

void DeleteRule(KeyedStore& store, qint64 id)
{
    TableCursor rules(store, kRules);
    // An ID with no record leaves the table as it is.
    if (rules.GotoBookmark(id))
        rules.Delete();
}

void WriteEnabled(KeyedStore& store, const std::vector<RuleEntry>& entries)
{
    TableCursor rules(store, kRules);
    KeyedStore::Transaction transaction(store);
    // Each found record is edited and posted on its own, and the single commit at the end covers
    // all of them.
    for (const RuleEntry& entry : entries) {
        if (!rules.GotoBookmark(entry.id))
            continue;
        rules.Edit();
        rules.Field(QStringLiteral("Enable")).SetAsInteger(entry.enabled ? 1 : 0);
        rules.Post();
    }
    transaction.Commit();
}
