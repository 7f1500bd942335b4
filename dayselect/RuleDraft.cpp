/*
 * Moves a rule between the rules table and the editor's draft, and renders the draft as rich text.
 * Load reads a record into the draft's flag arrays and its value map, turning stored numbers into
 * option texts, amounts and colour names. DescriptionHtml and Check work only on the draft. Save
 * turns the texts back into field values and writes them inside one transaction. The value map is
 * the state all of them share: Load clears it first, and Shown falls back to the parameter's
 * default wherever the map holds nothing.
 */
#include "dayselect/RuleDraft.h"

#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
const QString kRules = QString::fromLatin1(kRulesTable);
// ActionDESCR_1 and ActionDESCR_2 hold the additional information between them.
constexpr int kDescrPart = 254;

// Maps a stored list index to its option text. An index below 0 or above limit falls back to
// option 0, and an index at or past the end of the options gives an empty text, so the default
// shows. For example, with limit 1 and two options, a stored 5 becomes index 0 and shows the first
// option. param must name an entry of the parameter table, since the lookup result is used without
// a check.
QString OptionAt(const QString& param, qint64 index, qint64 limit)
{
    const QStringList& options = FindRuleParam(param)->options;
    if (index < 0 || index > limit)
        index = 0;
    return index < options.size() ? options[static_cast<int>(index)] : QString();
}

// Writes one '1' or '0' per box, in box order, which is the form Load and TRule::Flag read back:
// {true, false, true} gives "101".
QString Flags(const bool* boxes, int count)
{
    QString flags;
    for (int i = 0; i < count; ++i)
        flags += boxes[i] ? u'1' : u'0';
    return flags;
}

// The description's line with its parameters as blue links.
QString LineHtml(const RuleDraft& draft, const QString& line)
{
    static const QRegularExpression param(QStringLiteral("\\{(\\w+)\\}"));
    QString html;
    qsizetype from = 0;
    // Copies the text from the previous match's end up to this match, then appends the link, then
    // moves past the closing brace. For "за {days} дней" with days never set, this gives "за ", a
    // link reading 1, and then " дней".
    for (auto it = param.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        html += line.mid(from, match.capturedStart() - from).toHtmlEscaped();
        const QString name = match.captured(1);
        html += QStringLiteral("<a href=\"%1\"><span style=\"color:#0000ff\">%2</span></a>")
                    .arg(name, draft.Shown(name).toHtmlEscaped());
        from = match.capturedEnd();
    }
    return html + line.mid(from).toHtmlEscaped();
}
} // namespace

bool RuleDraft::Load(KeyedStore& store, qint64 id)
{
    TableCursor rules(store, kRules, true);
    // Returning before anything is written leaves the draft untouched when no record has this ID.
    if (!rules.GotoBookmark(id))
        return false;
    auto text = [&](const char* field) { return rules.Field(QString::fromLatin1(field)).AsString(); };
    auto number = [&](const char* field) { return rules.Field(QString::fromLatin1(field)).AsInteger(); };

    const QString enRules = text("EnRules");
    for (int i = 0; i < kConditionCount; ++i)
        conditions[static_cast<size_t>(i)] = i < enRules.size() && enRules[i] == u'1';
    const QString actionFlags = text("Actions");
    for (int i = 0; i < kActionCount; ++i)
        actions[static_cast<size_t>(i)] = i < actionFlags.size() && actionFlags[i] == u'1';

    // The map is cleared so that no value from an earlier load survives. Every parameter is then
    // set, so after Load a value is empty only where the stored text is empty or the option index
    // has no text.
    m_Values.clear();
    const qint64 days = number("Days");
    // A stored 0 shows as 1, the same as the spin's default.
    SetValue(QStringLiteral("days"), days == 0 ? QStringLiteral("1") : QString::number(days));
    SetValue(QStringLiteral("debet"), text("Debet"));
    SetValue(QStringLiteral("credit"), text("Credit"));
    SetValue(QStringLiteral("ground"), text("Ground"));
    SetValue(QStringLiteral("sum1"), FormatAmount(rules.Field(QStringLiteral("Sum1")).AsFloat()));
    SetValue(QStringLiteral("sum2"), FormatAmount(rules.Field(QStringLiteral("Sum2")).AsFloat()));
    // The our/foreign lists have two options, so limit 1 sends any other stored index to option 0.
    SetValue(QStringLiteral("ourpayer"), OptionAt(QStringLiteral("ourpayer"), number("OurPayer"), 1));
    SetValue(QStringLiteral("ourreceiver"), OptionAt(QStringLiteral("ourreceiver"), number("OurReceiver"), 1));
    // Index 7 is let through and has no text, so the default shows.
    SetValue(QStringLiteral("typepayer"), OptionAt(QStringLiteral("typepayer"), number("TypePayer"), 7));
    SetValue(QStringLiteral("typereceiver"), OptionAt(QStringLiteral("typereceiver"), number("TypeReceiver"), 7));
    // MonthReg is set as a number even when it is 0, so "0" shows rather than the default 3.
    SetValue(QStringLiteral("monthreg"), QString::number(number("MonthReg")));
    // firstop has three options, so indexes 0 to 2 are kept.
    SetValue(QStringLiteral("firstop"), OptionAt(QStringLiteral("firstop"), number("FirstOp"), 2));
    SetValue(QStringLiteral("actionvo"), text("ActionVO"));
    // The two halves are joined back into one text, the reverse of the split in Save.
    SetValue(QStringLiteral("actiondescr"), text("ActionDESCR_1") + text("ActionDESCR_2"));
    SetValue(QStringLiteral("actionpriz6001"), text("ActionPRIZ6001"));
    // ColorText turns the stored integer into "clWindow" or "#rrggbb", and Save reads it back
    // through ColorFromText.
    SetValue(QStringLiteral("actioncolor"), ColorText(static_cast<int>(number("ActionColor"))));
    name = text("Name");
    return true;
}

QString RuleDraft::Shown(const QString& param) const
{
    const QString value = Value(param);
    return value.isEmpty() ? RuleParamDefault(param) : value;
}

bool RuleDraft::AnyCondition() const
{
    return std::find(conditions.begin(), conditions.end(), true) != conditions.end();
}

bool RuleDraft::AnyAction() const
{
    return std::find(actions.begin(), actions.end(), true) != actions.end();
}

QString RuleDraft::DescriptionHtml() const
{
    // Items are joined with <br>. Each heading appears only when at least one box of its group is
    // checked, and each item is indented by two non-breaking spaces. Indexing the line lists by
    // box number relies on RuleConditions and RuleActions having kConditionCount and kActionCount
    // entries.
    QStringList lines;
    if (AnyCondition())
        lines << QStringLiteral("Отобрать документы со следующими условиями:");
    for (int i = 0; i < kConditionCount; ++i) {
        if (conditions[static_cast<size_t>(i)])
            lines << QStringLiteral("&nbsp;&nbsp;") + LineHtml(*this, RuleConditions()[static_cast<size_t>(i)].line);
    }
    if (AnyAction())
        lines << QStringLiteral("то:");
    for (int i = 0; i < kActionCount; ++i) {
        if (actions[static_cast<size_t>(i)])
            lines << QStringLiteral("&nbsp;&nbsp;") + LineHtml(*this, RuleActions()[static_cast<size_t>(i)].line);
    }
    return QStringLiteral("<html><body>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</body></html>");
}

std::optional<RuleDraft::Refusal> RuleDraft::Check() const
{
    // A name made only of blanks counts as no name.
    if (name.trimmed().isEmpty())
        return Refusal{QStringLiteral("Укажите название"), QStringLiteral("Необходимо как-то назвать правило")};
    // A rule without conditions and actions selects every document and may be kept.
    if (!AnyCondition() && AnyAction())
        return Refusal{QStringLiteral("Укажите условия"), QStringLiteral("Необходимо указать условия отбора")};
    return std::nullopt;
}

qint64 RuleDraft::Save(KeyedStore& store, qint64 id) const
{
    TableCursor rules(store, kRules);
    KeyedStore::Transaction transaction(store);
    // When the ID is 0 or its record is gone, a new record is first posted with its name and
    // Enable 1 so that it gets an ID. It is then edited like an existing record, and its bookmark
    // becomes the returned ID.
    if (id == 0 || !rules.GotoBookmark(id)) {
        rules.Append();
        rules.Field(QStringLiteral("Name")).SetAsString(name);
        rules.Field(QStringLiteral("Enable")).SetAsInteger(1);
        rules.Post();
        id = rules.Bookmark();
    }
    rules.Edit();
    auto setText = [&](const char* field, const QString& value) {
        rules.Field(QString::fromLatin1(field)).SetAsString(value);
    };
    auto setInt = [&](const char* field, qint64 value) { rules.Field(QString::fromLatin1(field)).SetAsInteger(value); };
    // A text that is not an integer, including a value never set, stores the fallback. The
    // fallbacks are days 1 and monthreg 3, the same numbers the description shows as defaults.
    auto toInt = [&](const char* param, int fallback) {
        bool ok = false;
        const int value = Value(QString::fromLatin1(param)).toInt(&ok);
        return ok ? value : fallback;
    };
    // The exact option; a list never set is no option and gives -1, whatever default the description shows.
    auto optionIndex = [&](const char* param) {
        const QString p = QString::fromLatin1(param);
        return FindRuleParam(p)->options.indexOf(Value(p));
    };
    // Boxes are numbered from 1, as in TRule::Condition, so condition(6) is conditions[5], the
    // amount line.
    auto condition = [&](int n) { return conditions[static_cast<size_t>(n - 1)]; };
    auto action = [&](int n) { return actions[static_cast<size_t>(n - 1)]; };

    // Both flag strings are always written. Parameter fields of unchecked boxes keep what the
    // record held, which Load brings back into the draft. Conditions 5, 7, 8 and 15 and action 4
    // carry no parameter, so only their flag records them.
    setText("EnRules", Flags(conditions.data(), kConditionCount));
    setText("Actions", Flags(actions.data(), kActionCount));
    if (condition(1))
        setInt("Days", toInt("days", 1));
    if (condition(2))
        setText("Debet", Value(QStringLiteral("debet")));
    if (condition(3))
        setText("Credit", Value(QStringLiteral("credit")));
    if (condition(4))
        setText("Ground", Value(QStringLiteral("ground")));
    if (condition(6)) {
        // Amounts that do not convert leave the stored ones: both when the lower fails, the upper alone otherwise.
        if (const auto sum1 = ParseAmount(Value(QStringLiteral("sum1")))) {
            rules.Field(QStringLiteral("Sum1")).SetAsFloat(*sum1);
            if (const auto sum2 = ParseAmount(Value(QStringLiteral("sum2"))))
                rules.Field(QStringLiteral("Sum2")).SetAsFloat(*sum2);
        }
    }
    if (condition(9))
        setInt("OurPayer", optionIndex("ourpayer"));
    if (condition(10))
        setInt("OurReceiver", optionIndex("ourreceiver"));
    if (condition(11))
        setInt("TypePayer", optionIndex("typepayer"));
    if (condition(12))
        setInt("TypeReceiver", optionIndex("typereceiver"));
    if (condition(13))
        setInt("MonthReg", toInt("monthreg", 3));
    if (condition(14))
        setInt("FirstOp", optionIndex("firstop"));
    if (action(1))
        setText("ActionVO", Value(QStringLiteral("actionvo")));
    if (action(2)) {
        // The text is split at 254 characters over two fields, so at most 508 characters are
        // stored. For example, a 300-character text puts 254 characters in ActionDESCR_1 and 46 in
        // ActionDESCR_2.
        const QString descr = Value(QStringLiteral("actiondescr"));
        setText("ActionDESCR_1", descr.left(kDescrPart));
        setText("ActionDESCR_2", descr.mid(kDescrPart, kDescrPart));
    }
    if (action(3))
        setText("ActionPRIZ6001", Value(QStringLiteral("actionpriz6001")));
    // A colour text that is neither "clWindow" nor "#" followed by six hex digits stores
    // kClWindow, which means no highlight.
    if (action(5))
        setInt("ActionColor", ColorFromText(Value(QStringLiteral("actioncolor"))).value_or(kClWindow));
    // The name is written again here so that a renamed existing record gets its new name too.
    setText("Name", name);
    rules.Post();
    // Nothing reaches the store unless the commit is reached, so the insert of a new record and
    // its parameters land together.
    transaction.Commit();
    return id;
}
