/*
 * Tests how a rule draft is saved to the rules table of an in-memory store and read back, and how
 * the rule list reads, copies, deletes and enables stored rules. AddRule writes a record whose
 * every field holds a recognisable old value, so a save that should leave a field alone can be
 * seen keeping it. Stored reads one field back by the bookmark AddRule returned. Each test builds
 * a RuleDraft, marks condition and action boxes with Check by their 1-based numbers and sets
 * parameters by lower-case name. It then compares what Save writes, what Load, Shown and Value
 * give back, or the plain text of DescriptionHtml.
 */
#include "dayselect/RuleDraft.h"
#include "dayselect/RuleList.h"
#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {
class RuleDraftTest : public ::testing::Test
{
protected:
    // Each test gets its own fixture and so its own in-memory store, so rules added by one test
    // never reach another.
    std::unique_ptr<KeyedStore> store = KeyedStore::OpenInMemory();

    // A rule with every field set to something a save must not disturb unless its box is checked.
    qint64 AddRule(const std::map<QString, QVariant>& values = {})
    {
        TableCursor rules(*store, QString::fromLatin1(kRulesTable));
        rules.Append();
        // The old values differ from the fallbacks a new rule stores (Days 1, MonthReg 3, -1 for
        // the lists, empty texts). EnRules holds fifteen zeros and Actions five, one character to
        // each box, all unchecked.
        const std::map<QString, QVariant> base{
            {"Name", "старое"},
            {"Enable", 1},
            {"EnRules", "000000000000000"},
            {"Days", 7},
            {"Debet", "408"},
            {"Credit", "407"},
            {"Ground", "оплат"},
            {"Sum1", 100.0},
            {"Sum2", 200.0},
            {"OurPayer", 1},
            {"OurReceiver", 1},
            {"TypePayer", 4},
            {"TypeReceiver", 5},
            {"MonthReg", 6},
            {"FirstOp", 1},
            {"Actions", "00000"},
            {"ActionVO", "6001"},
            {"ActionDESCR_1", "старая информация"},
            {"ActionPRIZ6001", "1101"},
            {"ActionColor", 0xff0000},
        };
        for (const auto& [field, value] : base)
            rules.Field(field).SetAsVariant(value);
        // The caller's values are applied after the base, so they override a base field of the
        // same name; a field the base lacks, such as ActionDESCR_2, is set only here.
        for (const auto& [field, value] : values)
            rules.Field(field).SetAsVariant(value);
        rules.Post();
        // The bookmark is the record's ID: Load, Save and Stored take it back, and LoadRules
        // reports it as TRule::ID.
        return rules.Bookmark();
    }

    QVariant Stored(qint64 id, const char* field)
    {
        TableCursor rules(*store, QString::fromLatin1(kRulesTable), true);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(rules.GotoBookmark(id));
        return rules.Field(QString::fromLatin1(field)).AsVariant();
    }
};

// Box numbers are 1-based, so {1, 2, 6} sets conditions[0], [1] and [5]; it only sets boxes, never
// clears them, so a caller that needs the others off clears the arrays first.
void Check(RuleDraft& draft, std::initializer_list<int> conditions, std::initializer_list<int> actions)
{
    for (int n : conditions)
        draft.conditions[static_cast<size_t>(n - 1)] = true;
    for (int n : actions)
        draft.actions[static_cast<size_t>(n - 1)] = true;
}

// A new rule saved without touching a parameter stores the fallbacks, not the defaults the description shows.
TEST_F(RuleDraftTest, NewRuleWithoutParametersStoresFallbacks)
{
    RuleDraft draft;
    draft.name = QStringLiteral("Правило для отбора № 1");
    // Boxes 1, 2, 6 and 9 to 14 become the flag string 110001001111110, one character per box in
    // order; actions 1, 2, 3 and 5 become 11101.
    Check(draft, {1, 2, 6, 9, 10, 11, 12, 13, 14}, {1, 2, 3, 5});
    // An ID of zero makes a new record, whose ID must come back positive.
    const qint64 id = draft.Save(*store, 0);
    ASSERT_GT(id, 0);

    const std::map<const char*, QVariant> expected{
        {"Name", "Правило для отбора № 1"},
        {"Enable", 1},
        {"EnRules", "110001001111110"},
        {"Actions", "11101"},
        {"Days", 1},
        {"MonthReg", 3},
        {"OurPayer", -1},
        {"OurReceiver", -1},
        {"TypePayer", -1},
        {"TypeReceiver", -1},
        {"FirstOp", -1},
        {"Debet", ""},
        {"ActionVO", ""},
        {"ActionPRIZ6001", ""},
        {"ActionDESCR_1", ""},
        {"ActionDESCR_2", ""},
        {"ActionColor", kClWindow},
        {"Sum1", 0.0}, // never set does not convert: nothing written
    };
    // Compared through toString, so integer, double and text fields share one check.
    for (const auto& [field, value] : expected)
        EXPECT_EQ(Stored(id, field).toString(), value.toString()) << field;
}

// Each case sets the draft's values on an existing rule, checks the boxes named, and expects the fields; a field
// of an unchecked box keeps the old record's value.
TEST_F(RuleDraftTest, SaveWritesOnlyCheckedParameters)
{
    // 254 characters of one letter, then 46 of another, so the split shows which part landed in
    // which field: ActionDESCR_1 gets the first 254 and ActionDESCR_2 the other 46.
    const QString long300 = QString(254, u'а') + QString(46, u'б');
    const struct
    {
        const char* what;
        std::map<QString, QString> values;
        std::initializer_list<int> conditions;
        std::initializer_list<int> actions;
        // Only the listed fields are checked. In the list case OurReceiver gets -1 because "Наш"
        // matches no option exactly, while "наш" is the option shown for -1.
        std::map<const char*, QVariant> expected;
    } cases[] = {
        {"unchecked boxes keep their fields",
         {{"days", "30"}, {"ourpayer", "наш"}, {"actionvo", "1001"}},
         {},
         {},
         {{"Days", 7}, {"OurPayer", 1}, {"ActionVO", "6001"}, {"EnRules", "000000000000000"}}},
        {"lists store the exact option's index",
         {{"ourpayer", "чужой"},
          {"typepayer", "другое"},
          {"typereceiver", "юр.лицо"},
          {"firstop", "получателя"},
          {"ourreceiver", "Наш"}},
         {9, 10, 11, 12, 14},
         {},
         {{"OurPayer", 1}, {"OurReceiver", -1}, {"TypePayer", 6}, {"TypeReceiver", 0}, {"FirstOp", 2}}},
        {"numbers that do not convert fall back",
         {{"days", "неделя"}, {"monthreg", "12x"}},
         {1, 13},
         {},
         {{"Days", 1}, {"MonthReg", 3}}},
        {"a lower amount that does not convert writes neither",
         {{"sum1", "много"}, {"sum2", "5"}},
         {6},
         {},
         {{"Sum1", 100.0}, {"Sum2", 200.0}}},
        {"an upper amount that does not convert writes the lower alone",
         {{"sum1", QStringLiteral("600000") + DecimalSeparator() + "5"}, {"sum2", "много"}},
         {6},
         {},
         {{"Sum1", 600000.5}, {"Sum2", 200.0}}},
        {"additional information over two fields",
         {{"actiondescr", long300}},
         {1},
         {2},
         {{"ActionDESCR_1", QString(254, u'а')}, {"ActionDESCR_2", QString(46, u'б')}}},
        {"texts and a colour",
         {{"debet", "408,^40817"},
          {"ground", "счет&оплат"},
          {"actionpriz6001", "1101,1102"},
          {"actioncolor", "#00ff80"}},
         {2, 4},
         {3, 5},
         {{"Debet", "408,^40817"},
          {"Credit", "407"},
          {"Ground", "счет&оплат"},
          {"ActionPRIZ6001", "1101,1102"},
          {"ActionColor", 0x00ff80}}},
        {"a colour text that names none is the window's",
         {{"actioncolor", "зелёный"}},
         {1},
         {5},
         {{"ActionColor", kClWindow}}},
    };
    for (const auto& c : cases) {
        // A fresh rule per case, so one case's save never feeds the next case's old values.
        const qint64 id = AddRule();
        RuleDraft draft;
        ASSERT_TRUE(draft.Load(*store, id));
        // The base flags are all zeros already; clearing still makes each case's boxes exactly
        // those it lists.
        draft.conditions = {};
        draft.actions = {};
        // Values are set even for boxes left unchecked: the first case sets days, ourpayer and
        // actionvo with no box and expects 7, 1 and 6001 to stay.
        for (const auto& [param, value] : c.values)
            draft.SetValue(param, value);
        Check(draft, c.conditions, c.actions);
        // Saving under an existing ID returns that same ID.
        EXPECT_EQ(draft.Save(*store, id), id);
        for (const auto& [field, value] : c.expected) {
            // Amounts are compared as doubles, so 600000.5 is not checked through number
            // formatting.
            if (value.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(Stored(id, field).toDouble(), value.toDouble()) << c.what << ": " << field;
            else
                EXPECT_EQ(Stored(id, field).toString(), value.toString()) << c.what << ": " << field;
        }
    }
}

// Shortening a long additional information empties its second half; an unchecked box's value comes back.
TEST_F(RuleDraftTest, ReopenedRuleShowsWhatWasStored)
{
    // Action 2 is checked, so the additional information is written on save; conditions 1 and 14
    // are checked, and FirstOp 2 is later shown as получателя.
    const qint64 id = AddRule({{"Actions", "01000"}, {"EnRules", "100000000000010"}, {"FirstOp", 2}});
    RuleDraft draft;
    ASSERT_TRUE(draft.Load(*store, id));
    // 300 characters overflow the first field, so the save splits them and Load joins them back
    // into one value.
    draft.SetValue(QStringLiteral("actiondescr"), QString(300, u'x'));
    draft.Save(*store, id);
    ASSERT_TRUE(draft.Load(*store, id));
    EXPECT_EQ(draft.Value(QStringLiteral("actiondescr")), QString(300, u'x'));
    // 100 characters fit the first field; the second must be emptied, not left with the 46
    // characters the earlier save put there.
    draft.SetValue(QStringLiteral("actiondescr"), QString(100, u'y'));
    draft.Save(*store, id);
    EXPECT_EQ(Stored(id, "ActionDESCR_1").toString(), QString(100, u'y'));
    EXPECT_EQ(Stored(id, "ActionDESCR_2").toString(), QString());

    ASSERT_TRUE(draft.Load(*store, id));
    EXPECT_EQ(draft.Shown(QStringLiteral("firstop")), QStringLiteral("получателя"));
    // With condition 1 unchecked, the 5 typed for days is not saved: Days stays 7 and the reopened
    // draft shows 7.
    draft.conditions[0] = false;
    draft.SetValue(QStringLiteral("days"), QStringLiteral("5"));
    draft.Save(*store, id);
    ASSERT_TRUE(draft.Load(*store, id));
    EXPECT_FALSE(draft.conditions[0]);
    EXPECT_EQ(draft.Shown(QStringLiteral("days")), QStringLiteral("7"));
}

// What a stored value shows when the rule is opened, values out of range included.
TEST_F(RuleDraftTest, OpeningShowsStoredValuesAndOptions)
{
    // Amounts are shown with the locale's decimal separator, so the expected texts are built from
    // it.
    const QString sep = DecimalSeparator();
    const struct
    {
        // Shown is the text in the description, Value the parameter's own text. For TypePayer 7,
        // an empty ActionVO or an empty Debet the description shows a default while Value is
        // empty.
        std::map<QString, QVariant> fields;
        const char* param;
        QString shown;
        QString value;
    } cases[] = {
        {{{"Days", 0}}, "days", "1", "1"},
        {{{"Days", -2}}, "days", "-2", "-2"},
        {{{"OurPayer", 1}}, "ourpayer", "чужой", "чужой"},
        {{{"OurPayer", -1}}, "ourpayer", "наш", "наш"},
        {{{"OurReceiver", 2}}, "ourreceiver", "наш", "наш"},
        {{{"TypePayer", 6}}, "typepayer", "другое", "другое"},
        {{{"TypePayer", 7}}, "typepayer", "указанный тип лица", ""},
        {{{"TypeReceiver", 8}}, "typereceiver", "юр.лицо", "юр.лицо"},
        {{{"FirstOp", 3}}, "firstop", "плательщика или получателя", "плательщика или получателя"},
        {{{"Sum1", 1234.5}}, "sum1", "1234" + sep + "50", "1234" + sep + "50"},
        {{{"Sum2", 0.0}}, "sum2", "0" + sep + "00", "0" + sep + "00"},
        {{{"ActionVO", ""}}, "actionvo", "9999", ""},
        {{{"ActionPRIZ6001", ""}}, "actionpriz6001", "999", ""},
        {{{"ActionColor", 0}}, "actioncolor", "clWindow", "clWindow"},
        {{{"ActionColor", 0x0080ff}}, "actioncolor", "#0080ff", "#0080ff"},
        // The older program's "clWindow", a system colour, as rules carried over from it hold it.
        {{{"ActionColor", -16777211}}, "actioncolor", "clWindow", "clWindow"},
        {{{"Debet", ""}}, "debet", "указанные счета/бал. счета", ""},
        {{{"ActionDESCR_1", "первая"}, {"ActionDESCR_2", " вторая"}}, "actiondescr", "первая вторая", "первая вторая"},
    };
    for (const auto& c : cases) {
        const qint64 id = AddRule(c.fields);
        RuleDraft draft;
        ASSERT_TRUE(draft.Load(*store, id));
        // Both are checked for the same parameter, so a case also catches a shown default leaking
        // into the value.
        EXPECT_EQ(draft.Shown(QString::fromLatin1(c.param)), c.shown) << c.param;
        EXPECT_EQ(draft.Value(QString::fromLatin1(c.param)), c.value) << c.param;
    }
}

// Flags strings of any length open: characters beyond the boxes are ignored, missing ones are unchecked; the
// evaluation keeps up to fifty.
TEST_F(RuleDraftTest, FlagsOfAnyLength)
{
    // Sixty ones are more than the fifteen condition boxes and more than the fifty flags the
    // evaluation keeps.
    const QString longFlags = QString(60, u'1');
    for (const QString& flags : {QString(), QStringLiteral("1"), QStringLiteral("01"), longFlags}) {
        const qint64 id = AddRule();
        // The field's width cuts what the program writes; an older file may hold anything.
        store->Exec(QStringLiteral("UPDATE rules_dbt SET EnRules='%1', Actions='%1' WHERE ID=%2").arg(flags).arg(id));
        RuleDraft draft;
        ASSERT_TRUE(draft.Load(*store, id)) << flags.toStdString();
        // A box is checked only when its position exists in the string and holds '1', so a short
        // string leaves the rest unchecked.
        for (int i = 0; i < kConditionCount; ++i)
            EXPECT_EQ(draft.conditions[static_cast<size_t>(i)], i < flags.size() && flags[i] == u'1');
        for (int i = 0; i < kActionCount; ++i)
            EXPECT_EQ(draft.actions[static_cast<size_t>(i)], i < flags.size() && flags[i] == u'1');
        // A description is still built from empty or overlong flags.
        EXPECT_FALSE(draft.DescriptionHtml().isEmpty());
    }
    // All four rules are enabled by the base values, so LoadRules returns them in ID order.
    // rules[3] has its sixty ones cut to fifty, rules[2] holds "01", so condition 2 holds and 1
    // does not, and rules[0]'s empty flags give no action.
    const std::vector<TRule> rules = LoadRules(*store);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[3].EnRules, QString(50, u'1'));
    EXPECT_TRUE(rules[3].Condition(50));
    EXPECT_FALSE(rules[3].Condition(51));
    EXPECT_TRUE(rules[2].Condition(2));
    EXPECT_FALSE(rules[2].Condition(1));
    EXPECT_FALSE(rules[0].Action(1));
}

QString PlainText(const QString& html)
{
    QString text = html;
    // Line breaks become newlines before the tags are stripped, so the description keeps its
    // lines. Only &nbsp; is decoded, which is why the escaped &lt; and &amp; stay in the expected
    // text below.
    text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

TEST_F(RuleDraftTest, DescriptionLinesAndValues)
{
    RuleDraft draft;
    // A draft with no box checked describes nothing.
    EXPECT_EQ(PlainText(draft.DescriptionHtml()), QString());
    Check(draft, {1, 6, 8, 11, 15}, {2, 4});
    // The spaces around 3 are trimmed: the description shows "за 3 дней".
    draft.SetValue(QStringLiteral("days"), QStringLiteral(" 3 "));
    draft.SetValue(QStringLiteral("actiondescr"), QStringLiteral("<проверить> & сообщить"));
    const QString sep = DecimalSeparator();
    EXPECT_EQ(PlainText(draft.DescriptionHtml()),
              QStringLiteral("Отобрать документы со следующими условиями:\n"
                             "  за 3 дней\n"
                             "  на сумму от 0{sep}00 руб. до 0{sep}00 руб.\n"
                             "  c одного счета плательщика на один и тот же ИНН получателя\n"
                             "  если плательщик указанный тип лица\n"
                             "  если в операции содержаться данные из списка террористов\n"
                             "то:\n"
                             "  в дополнительной информации по операции указать &lt;проверить&gt; &amp; сообщить\n"
                             "  вывести в Excel в виде строки")
                  .replace(QStringLiteral("{sep}"), sep));
    const QString html = draft.DescriptionHtml();
    // Each value is a link whose href is its parameter name, coloured blue; sum2 and typepayer are
    // links too, though never set.
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"days\"><span style=\"color:#0000ff\">3</span></a>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"sum2\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"typepayer\">")));
    EXPECT_EQ(RuleParamDefault(QStringLiteral("nothing")), QStringLiteral("???"));

    // Only actions: the heading of the conditions goes.
    RuleDraft actionsOnly;
    Check(actionsOnly, {}, {5});
    // With only action 5 checked, the text begins at "то:", and the colour never set shows as
    // clWindow.
    EXPECT_EQ(PlainText(actionsOnly.DescriptionHtml()), QStringLiteral("то:\n  выделить цветом clWindow"));
}

TEST_F(RuleDraftTest, SaveRefusals)
{
    RuleDraft draft;
    // A name made only of spaces counts as no name.
    draft.name = QStringLiteral("   ");
    ASSERT_TRUE(draft.Check().has_value());
    EXPECT_EQ(draft.Check()->caption, QStringLiteral("Укажите название"));
    EXPECT_EQ(draft.Check()->text, QStringLiteral("Необходимо как-то назвать правило"));
    draft.name = QStringLiteral("Правило");
    EXPECT_FALSE(draft.Check().has_value()); // nothing checked selects every document
    // Action 4 with no condition checked is refused; checking condition 15 makes the same draft
    // acceptable.
    draft.actions[3] = true;
    ASSERT_TRUE(draft.Check().has_value());
    EXPECT_EQ(draft.Check()->caption, QStringLiteral("Укажите условия"));
    EXPECT_EQ(draft.Check()->text, QStringLiteral("Необходимо указать условия отбора"));
    draft.conditions[14] = true;
    EXPECT_FALSE(draft.Check().has_value());
}

// The list: enabled rules only for the evaluation, in ID order; copies keep Enable; Enable written for listed rules.
TEST_F(RuleDraftTest, RuleListOperations)
{
    const qint64 on = AddRule({{"Name", "первое"}, {"Enable", 1}});
    const qint64 off = AddRule({{"Name", "второе"}, {"Enable", 0}});
    // Enable 2 still reaches LoadRules, which returns on and odd and skips off.
    const qint64 odd = AddRule({{"Name", "третье"}, {"Enable", 2}});

    std::vector<TRule> loaded = LoadRules(*store);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].ID, on);
    EXPECT_EQ(loaded[1].ID, odd);
    EXPECT_EQ(loaded[0].Debet, QStringLiteral("408"));
    EXPECT_EQ(loaded[0].ActionDESCR_1, QStringLiteral("старая информация"));

    // The copy gets a new ID above the last, "Копия " before the name, and the source's Enable and
    // other fields; an ID with no rule gives 0.
    const qint64 copy = CopyRule(*store, off);
    EXPECT_GT(copy, odd);
    EXPECT_EQ(Stored(copy, "Name").toString(), QStringLiteral("Копия второе"));
    EXPECT_EQ(Stored(copy, "Enable").toInt(), 0);
    EXPECT_EQ(Stored(copy, "Ground").toString(), QStringLiteral("оплат"));
    EXPECT_EQ(CopyRule(*store, 999), 0);

    // Three rules plus the copy, in ID order.
    std::vector<RuleEntry> entries = ListRules(*store);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_FALSE(entries[2].enabled); // only 1 shows as checked
    // The rule is deleted before WriteEnabled gets the inverted list. The write skips the deleted
    // entry without bringing it back. It stores 1 for odd, which was shown unchecked and is now
    // checked.
    DeleteRule(*store, on);
    for (RuleEntry& entry : entries)
        entry.enabled = !entry.enabled;
    WriteEnabled(*store, entries); // the deleted rule is skipped
    entries = ListRules(*store);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_TRUE(entries[1].enabled);
    EXPECT_EQ(Stored(odd, "Enable").toInt(), 1);
    EXPECT_TRUE(entries[2].enabled);
}
} // namespace
