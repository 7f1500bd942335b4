/*
 * Keeps the program folder in one global string, normalised to end in a slash, and resolves
 * working-folder names against the current folder.
 */
#include "common/Paths.h"

#include <QDir>

namespace {
QString g_ProgramDir;
}

QString ProgramDir()
{
    return g_ProgramDir;
}

void SetProgramDir(const QString& folder)
{
    g_ProgramDir = folder;
    // An empty folder stays empty instead of becoming "/".
    if (!g_ProgramDir.isEmpty() && !g_ProgramDir.endsWith(u'/'))
        g_ProgramDir.append(u'/');
}

QString WorkingFile(const QString& name)
{
    QString relative = name;
    // Either separator is accepted after the dot. Other relative names also resolve against the
    // current folder, and absolute names come back unchanged.
    if (relative.startsWith(QLatin1String(".\\")) || relative.startsWith(QLatin1String("./")))
        relative = relative.mid(2);
    return QDir::current().absoluteFilePath(relative);
}
