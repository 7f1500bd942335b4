// Makes a working folder for whole-process runs of `mirta-tool import` beside its peer (bench/import_compare.sh):
// settings that keep the imported file, the 3,000-bank directory and 15,000-party terrorist list of import_bench,
// and operations.dbf of RECORDS operations (10,000 by default).
//
//   make_import_folder DIR [RECORDS]

#include "common/IniFile.h"

#include "OperationsBenchData.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: make_import_folder DIR [RECORDS]\n");
        return 2;
    }
    const QDir work(QString::fromLocal8Bit(argv[1]));
    if (!work.exists() && !QDir().mkpath(work.path())) {
        std::fprintf(stderr, "Cannot make %s\n", argv[1]);
        return 2;
    }
    std::vector<PartyGenerator::Party> parties;
    WriteLists(work, parties);
    WriteWorkingFolder(work);
    // Every run imports the same file: it stays where it is.
    IniFile ini(work.filePath(QStringLiteral("Mirta.ini")));
    ini.WriteString(QStringLiteral("Prop"), QStringLiteral("DelImportFile"), QStringLiteral("0"));
    ini.Save();
    WriteOperations(work.filePath(QStringLiteral("operations.dbf")), argc > 2 ? std::atoi(argv[2]) : 10000, parties);
    return 0;
}
