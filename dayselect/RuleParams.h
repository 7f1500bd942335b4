#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The vocabulary of a selection rule: its fifteen conditions and five actions, each with the text of its check box
// and the line it adds to the rule's description, and the parameters those lines carry.

// How the officer edits a parameter: in place (Spin, List, Edit), through an input box of the program (Query), or
// in a dialog of its own (Dialog: accounts, keywords, colour).
enum class ParamKind { Spin, List, Edit, Query, Dialog };

struct RuleParam
{
    QString name; // "days", "ourpayer" …
    ParamKind kind = ParamKind::Dialog;
    QStringList options; // for a list
    QString defaultText; // shown while the parameter has no value
};

// A condition or an action. `line` names its parameters in braces: "за {days} дней".
struct RuleLine
{
    QString checkBox;
    QString line;
};

inline constexpr int kConditionCount = 15;
inline constexpr int kActionCount = 5;

const std::vector<RuleLine>& RuleConditions();
const std::vector<RuleLine>& RuleActions();

// nullptr for a name that is no parameter.
const RuleParam* FindRuleParam(const QString& name);
// The text shown for a parameter without value; "???" for an unknown name.
QString RuleParamDefault(const QString& name);

// The kinds of person of the type conditions, index 0 to 6.
const QStringList& KindsOfPerson();

// The decimal separator of amounts as the officer types and reads them.
QChar DecimalSeparator();
// An amount as the editor shows it: two decimals with the separator.
QString FormatAmount(double value);
// An amount as typed, with the separator and blanks between the thousands as the message editor takes them;
// nothing when it is no number or empty.
std::optional<double> ParseAmount(const QString& text);

// Colours of the "выделить цветом" action, as stored in ActionColor and in the marked operations' Color: 0 is the
// window's own colour, that is no highlight, written "clWindow"; any other value is 0xRRGGBB, written "#rrggbb".
// Pure black cannot be told from no colour; a black row would be unreadable anyway. Values beyond 0xFFFFFF (the older
// program's system colours, whose "clWindow" is 0xFF000005) are no highlight either and are written "clWindow".
inline constexpr int kClWindow = 0;
QString ColorText(int color);
// nothing when the text names no colour.
std::optional<int> ColorFromText(const QString& text);
