#include "common/Paths.h"
#include "tools/MirtaTool.h"
#include "tools/PrintingDialogs.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetProgramDir(QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    QTextStream err(stderr);
    PrintingDialogs dialogs(err);
    InstallDialogs(&dialogs);
    const int code = RunMirtaTool(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    InstallDialogs(nullptr);
    return code;
}
