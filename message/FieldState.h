#pragma once

#include "common/Dates.h"

#include <QDate>
#include <QString>
#include <QStringList>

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
