// Makes a working folder for the export: make_export_folder DIR [MESSAGES], 3,000 unsent messages by default.
#include "ExportWorkingFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: make_export_folder DIR [MESSAGES]\n");
        return 2;
    }
    const QDir work(QString::fromLocal8Bit(argv[1]));
    if (!work.exists() && !QDir().mkpath(work.path())) {
        std::fprintf(stderr, "Cannot make %s\n", argv[1]);
        return 2;
    }
    MakeWorkingFolder(work, argc > 2 ? std::atoi(argv[2]) : 3000);
    return 0;
}
