#pragma once

#include <QString>

// The folder of the program's executable, with a trailing separator. Set once at start.
QString ProgramDir();
void SetProgramDir(const QString& folder);

// A name written with a leading ".\" or "./" is relative to the working folder (the current folder).
QString WorkingFile(const QString& name);
