// The printed register of many messages: the data set read from the store, the template filled, the pages laid out
// into a PDF file, each timed on its own and then the whole; the process's processor time and peak memory after.
// Run: ./build/bench/report_bench   (MIRTA_BENCH_MESSAGES changes the count, default 10000)

#include "ProcessUsage.h"
#include "RegisterWorkingFolder.h"
#include "app/ProgramTables.h"
#include "reports/PrintedReports.h"
#include "reports/RegisterReport.h"
#include "reports/ReportTemplate.h"
#include "store/KeyedStore.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<KeyedStore> store;
    QList<qint64> ids;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        store = MakeRegisterFolder(QDir(dir.path()), RegisterMessageCount(), ids);
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_RegisterValues(benchmark::State& state)
{
    Fixture& data = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(RegisterReportValues(*data.store, data.ids));
    state.counters["messages"] = static_cast<double>(data.ids.size());
}
BENCHMARK(BM_RegisterValues)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RegisterTemplate(benchmark::State& state)
{
    Fixture& data = Data();
    const ReportValues values = RegisterReportValues(*data.store, data.ids);
    for (auto _ : state) {
        QString html;
        QString error;
        if (!ReportTemplate::InWorkingFolder(RegisterTemplateName()).Expand(values, html, error))
            state.SkipWithError(error.toStdString().c_str());
        benchmark::DoNotOptimize(html);
    }
}
BENCHMARK(BM_RegisterTemplate)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole print as the tool makes it: values, template, pages, file.
void BM_RegisterToPdf(benchmark::State& state)
{
    Fixture& data = Data();
    int pages = 0;
    long firstPeak = 0;
    for (auto _ : state) {
        QString error;
        const auto report = RegisterReport(*data.store, data.ids, error);
        if (firstPeak == 0)
            state.counters["filled_peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
        if (!report || !report->WritePdf(data.dir.filePath(QStringLiteral("reestr.pdf")), error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        pages = report->PageCount();
        // Memory is flat when later prints raise the peak no further than the first one did.
        if (firstPeak == 0)
            firstPeak = PeakKilobytes();
    }
    state.counters["pages"] = pages;
    state.counters["first_peak_MB"] = static_cast<double>(firstPeak) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_RegisterToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data();
    const double setUp = CpuSeconds();
    std::printf("%d messages stored in %.1f s of processor time\n", RegisterMessageCount(), setUp);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("processor time of the prints: %.1f s; peak resident memory: %ld MB\n", CpuSeconds() - setUp,
                PeakKilobytes() / 1024);
    benchmark::Shutdown();
    return 0;
}
