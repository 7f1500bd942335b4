#include "app/ProgramTables.h"
#include "common/Paths.h"
#include "tools/MirtaTool.h"
#include "tools/PrintCommand.h"
#include "tools/PrintingDialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    // The prints lay pages out with fonts, which needs a GUI application; without a display the offscreen platform
    // serves. Every other command stays on the core alone.
    const bool print = argc > 1 && std::strcmp(argv[1], "print") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (print) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    SetProgramDir(QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    QTextStream err(stderr);
    PrintingDialogs dialogs(err);
    InstallDialogs(&dialogs);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const int code = print ? PrintCommand(arguments.mid(1), out, err) : RunMirtaTool(arguments, out, err);
    out.flush();
    err.flush();
    InstallDialogs(nullptr);
    return code;
}
