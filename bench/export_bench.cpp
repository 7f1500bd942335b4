// `mirta-tool export --unsent` end to end: a working folder whose database holds a day's worth of unsent operation
// messages, five participants each with every field filled, exported into one exchange file. Each run starts
// from the same state (the messages unnumbered and unsent, the counters at their start, no file), so every run
// numbers, writes and marks them all.
//
//   export_bench [--benchmark_...]   (MIRTA_BENCH_MESSAGES changes the count, default 10000)
//   /usr/bin/time -v build/bench/export_bench   for the peak memory of the whole process

#include "app/ProgramTables.h"
#include "common/Clock.h"
#include "common/Dates.h"
#include "control/AccountKeyLibrary.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "tools/MirtaTool.h"

#include "ExportWorkingFolder.h"
#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

int MessageCount()
{
    const char* value = std::getenv("MIRTA_BENCH_MESSAGES");
    return value ? std::atoi(value) : 10000;
}

// Back to where the first run starts: no file, the counters at their start, every message unnumbered and unsent.
void Reset(const QDir& work)
{
    QDir(work.filePath(QStringLiteral("out"))).removeRecursively();
    work.mkpath(QStringLiteral("out"));
    QFile ini(work.filePath(QStringLiteral("Mirta.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write(
        QStringLiteral("[Prop]\nBIC=044525999\nFileName=%1\n").arg(work.filePath(QStringLiteral("out"))).toUtf8());
    ini.close();
    auto store = KeyedStore::Open(work.filePath(QStringLiteral("mirta.db")));
    store->Exec(QStringLiteral("UPDATE mirta_dbt SET NUMB_P = 0, STATUS = 0, NUMFILE = 0, NAMEFILE = ''"));
}

void BM_ExportUnsent(benchmark::State& state)
{
    const int count = MessageCount();
    QTemporaryDir folder;
    const QDir work(folder.path());
    MakeWorkingFolder(work, count);
    SetFixedToday(kToday);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(work);
        state.ResumeTiming();
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int code = RunMirtaTool(
            {QStringLiteral("export"), QStringLiteral("--unsent"), QStringLiteral("--workdir"), work.path()}, outStream,
            errStream);
        outStream.flush();
        errStream.flush();
        if (code != 0 || !out.contains(QStringLiteral("\"records\": %1,").arg(count))) {
            state.SkipWithError(
                qPrintable(QStringLiteral("export failed (%1): %2 %3").arg(code).arg(out, err.left(400))));
            break;
        }
    }
    SetFixedToday(std::nullopt);
    state.counters["messages/s"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_ExportUnsent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    // The tool's commands bind numtext from beside the program, as the program does.
    if (const QString failure = BindCalcKey(QStringLiteral(NUMTEXT_DIR)); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
