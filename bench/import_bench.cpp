// `mirta-tool import` of a day's worth of operations: a 10,000-record operation file in the exchange layout
// imported into a fresh database, once without the control and once with it (3,000-bank directory and
// 15,000-party terrorist list loaded from their files). Prints records per second, by the wall clock and per
// second of the process's own CPU time, and the peak memory.
//
//   import_bench [RECORDS]

#include "app/ProgramTables.h"
#include "common/Clock.h"
#include "control/AccountKeyLibrary.h"
#include "tools/MirtaTool.h"

#include "OperationsBenchData.h"

#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (const QString failure = BindCalcKey(QStringLiteral(NUMTEXT_DIR)); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    SetFixedToday(QDate(2026, 12, 10));
    QTemporaryDir folder;
    const QDir work(folder.path());
    std::vector<PartyGenerator::Party> parties;
    WriteLists(work, parties);
    WriteWorkingFolder(work);
    const QString operations = work.filePath(QStringLiteral("operations.dbf"));

    for (const bool control : {false, true}) {
        // The file goes after a clean import, and each run starts from an empty database.
        WriteOperations(operations, records, parties);
        QFile::remove(work.filePath(QStringLiteral("mirta.db")));
        QString output;
        QString errors;
        QTextStream out(&output);
        QTextStream err(&errors);
        QStringList arguments{QStringLiteral("import"), operations, QStringLiteral("--workdir"), work.path()};
        if (!control)
            arguments << QStringLiteral("--no-control");
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = CpuSeconds();
        const int code = RunMirtaTool(arguments, out, err);
        out.flush();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const double cpu = CpuSeconds() - cpuBefore;
        std::printf("mirta-tool import%s: %d records in %.2f s (%.0f records/s; CPU %.2f s, %.0f records per CPU "
                    "second), exit %d, %lld lines, peak memory %ld KB\n",
                    control ? "" : " --no-control", records, seconds, records / seconds, cpu, records / cpu, code,
                    static_cast<long long>(output.count(u'\n')), PeakKilobytes());
        err.flush();
        if (!errors.isEmpty())
            std::printf("stderr: %s\n", qPrintable(errors.left(600)));
    }
    return 0;
}
