#pragma once

#include "common/Dates.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>

enum class FieldKind { Text, Date, Check, List, Label };

// What one field of the message window shows: its value and its state. The message object keeps one for every
// field, page and button, and its rules change them; the editor window only reflects them.
struct FieldState
{
    QString name;
    FieldKind kind = FieldKind::Text;

    QString text;
    QDate date = ZeroDate();
    bool checked = false;
    int index = -1; // the chosen entry of a list, -1 for none
    QStringList items;

    bool enabled = true;
    bool visible = true;
    QString caption;
    int maxLength = 0;     // 0: no limit of its own
    bool marked = false;   // caption drawn in blue
    bool required = false; // blue caption (PRIZ6001) or red caption on yellow (PRU)
    QString mask;          // the account mask of ACC_B0 and ACC_B3, empty for none
};

// The field of that name among a message's fields. Throws std::logic_error for a name the window does not have.
inline FieldState& FieldNamed(QHash<QString, FieldState>& fields, const QString& name)
{
    auto it = fields.find(name);
    if (it == fields.end())
        throw std::logic_error("the message window has no field " + name.toStdString());
    return *it;
}

inline const FieldState& FieldNamed(const QHash<QString, FieldState>& fields, const QString& name)
{
    auto it = fields.constFind(name);
    if (it == fields.constEnd())
        throw std::logic_error("the message window has no field " + name.toStdString());
    return *it;
}
