// The printed register of many messages: the data set read from the store, the template filled, the pages laid out
// into a PDF file, each timed on its own and then the whole; the process's processor time and peak memory after.
// Run: ./build/bench/report_bench   (MIRTA_BENCH_MESSAGES changes the count, default 10000)

#include "ProcessUsage.h"
#include "app/ProgramTables.h"
#include "reports/PrintedReports.h"
#include "reports/RegisterReport.h"
#include "reports/ReportTemplate.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {
int MessageCount()
{
    const char* value = std::getenv("MIRTA_BENCH_MESSAGES");
    return value ? std::atoi(value) : 10000;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<KeyedStore> store;
    QList<qint64> ids;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/Reestr.html"), dir.filePath(QStringLiteral("Reestr.html")));
        QFile ini(dir.filePath(QStringLiteral("Mirta.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Prop]\nNameKO=АО \"Банк\"\nFIOBoss=Иванов И.И.\nFIOWorker=Петрова П.П.\n");
        ini.close();
        store = KeyedStore::Open(dir.filePath(QStringLiteral("mirta.db")));
        std::mt19937 random(7);
        KeyedStore::Transaction transaction(*store);
        TableCursor table(*store, QString::fromLatin1(kMessageTable));
        TableCursor payers(*store, ParticipantTable(0));
        TableCursor recipients(*store, ParticipantTable(3));
        for (int i = 0; i < MessageCount(); ++i) {
            payers.Append();
            payers.Field(QStringLiteral("TU0")).SetAsInteger(1);
            payers.Field(QStringLiteral("NAMEU0")).SetAsString(QStringLiteral("ООО \"Плательщик %1\"").arg(i));
            payers.Field(QStringLiteral("ACC_B0"))
                .SetAsString(QStringLiteral("40702810%1").arg(i, 12, 10, QChar(u'0')));
            payers.Field(QStringLiteral("BIK_B0")).SetAsString(QStringLiteral("044525225"));
            payers.Post();
            recipients.Append();
            recipients.Field(QStringLiteral("TU3")).SetAsInteger(2);
            recipients.Field(QStringLiteral("NAMEU3"))
                .SetAsString(QStringLiteral("Получатель Иван Иванович %1").arg(i));
            recipients.Field(QStringLiteral("ACC_B3"))
                .SetAsString(QStringLiteral("40817810%1").arg(i, 12, 10, QChar(u'0')));
            recipients.Field(QStringLiteral("BIK_B3")).SetAsString(QStringLiteral("044525593"));
            recipients.Post();
            table.Append();
            table.Field(QStringLiteral("VO")).SetAsString(i % 3 ? QStringLiteral("6001") : QStringLiteral("5003"));
            table.Field(QStringLiteral("DATE_P")).SetAsDate(QDate(2026, 1, 1).addDays(i / 50));
            table.Field(QStringLiteral("DATA")).SetAsDate(QDate(2026, 1, 1).addDays(i / 50));
            table.Field(QStringLiteral("NUMB_P")).SetAsInteger(i + 1);
            table.Field(QStringLiteral("SUME")).SetAsFloat(static_cast<double>(random() % 100000000) / 100.0);
            table.Field(QStringLiteral("CURREN")).SetAsString(QStringLiteral("643"));
            table.Field(QStringLiteral("IDU0")).SetAsInteger(payers.Bookmark());
            table.Field(QStringLiteral("IDU3")).SetAsInteger(recipients.Bookmark());
            table.Post();
            ids.append(table.Bookmark());
        }
        transaction.Commit();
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
    std::printf("%d messages stored in %.1f s of processor time\n", MessageCount(), setUp);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("processor time of the prints: %.1f s; peak resident memory: %ld MB\n", CpuSeconds() - setUp,
                PeakKilobytes() / 1024);
    benchmark::Shutdown();
    return 0;
}
