#pragma once

#include "numtext/numtext.h"

#include <QString>

// The account key of the control is computed by numtext, which lies beside the program and is bound by name when
// the program starts; without it the program does not start.
using CalcKeyFunction = decltype(&CalcKey);

inline constexpr const char* kNumtextLibrary = "libnumtext.so";

// Loads numtext from the folder and binds its CalcKey. Returns an empty text when bound; otherwise a message for the
// officer that names the file, and nothing stays bound.
QString BindCalcKey(const QString& folder);

// The bound CalcKey; nullptr before BindCalcKey succeeds.
CalcKeyFunction BoundCalcKey();
