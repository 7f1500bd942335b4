#pragma once

#include <QString>

// Turns a listed name into a keyword expression that tolerates aliases (in parentheses or after ";" and ","),
// separators and, for persons (type 3), Russian word endings. Matched in whole-word mode.
QString MakeTerrorExpression(const QString& name, int type);
