#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <optional>

#include "dayselect/RuleParams.h"

class KeyedStore;

// The rule being edited: its check boxes, its name and the values of its parameters. A parameter without value
// (never set) shows its default in the description but is stored as empty, -1 or the field's fallback; a value
// survives unchecking its box, so checking it again brings it back.
class RuleDraft
{
public:
    std::array<bool, kConditionCount> conditions{};
    std::array<bool, kActionCount> actions{};
    QString name;

    // Fills the draft from the rule with this ID; false, leaving the draft as it was, when there is none. Flags
    // beyond the boxes are ignored and missing ones count as unchecked.
    bool Load(KeyedStore& store, qint64 id);

    // The value as set (trimmed), empty when never set.
    QString Value(const QString& param) const { return m_Values.value(param); }
    void SetValue(const QString& param, const QString& value) { m_Values.insert(param, value.trimmed()); }
    // What the description shows: the value, or the default when there is none.
    QString Shown(const QString& param) const;

    bool AnyCondition() const;
    bool AnyAction() const;

    // The description as rich text: a line per checked condition and action, each value a link whose address is
    // the parameter's name, in blue.
    QString DescriptionHtml() const;

    // Why the draft cannot be saved, as a box's caption and text; nothing when it can.
    struct Refusal
    {
        QString caption;
        QString text;
    };
    std::optional<Refusal> Check() const;

    // Writes the rule with this ID, or adds a new one (Enable 1) when id is 0 or the rule is gone; only the
    // parameters of checked boxes are written. Returns the rule's ID.
    qint64 Save(KeyedStore& store, qint64 id) const;

private:
    QHash<QString, QString> m_Values;
};
