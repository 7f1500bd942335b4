#pragma once

#include <QString>
#include <vector>

// One row of the kinds-of-operation window: the code and its wording as shown.
struct OperationKind
{
    QString code;
    QString shown;
};

// The wording with the long words shortened, so that it fits the window's column ("физическое" → "физ.").
QString AbbreviateOperationName(const QString& name);

// The rows of "oper.txt": codes ending in "000" head their groups and stand flush; the others are indented by
// five blanks. Throws DirectoryFileError when the file cannot be read.
std::vector<OperationKind> LoadOperationKinds();
