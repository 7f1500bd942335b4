// Speed and memory of the organisations list window on a large list: opening it with the first screen drawn,
// typing a name into the search field, the look-up by INN that the participant pick makes, and the type filter.
// Run: ./build/bench/orglist_bench   (MIRTA_BENCH_ORGS changes the count, default 100000)

#include "PartyGenerator.h"
#include "app/ProgramTables.h"
#include "directories/OrganisationList.h"
#include "directories/OrganisationListTable.h"
#include "directories/TListOrg.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

int OrgCount()
{
    const char* value = std::getenv("MIRTA_BENCH_ORGS");
    return value ? std::atoi(value) : 100000;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What the process holds now, so that a run on 10,000 and one on 100,000 records can be compared.
double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<KeyedStore> store;
    QString deepInn; // a record far into the list's order
    double peakAfterFill = 0;

    Fixture()
    {
        QDir::setCurrent(dir.path());
        store = KeyedStore::Open(dir.filePath("mirta.db"));
        PartyGenerator parties(11);
        KeyedStore::Transaction transaction(*store);
        TableCursor table(*store, kOrganisationListTable);
        const int count = OrgCount();
        for (int i = 0; i < count; ++i) {
            const PartyGenerator::Party party = parties.MakeParty();
            // Persons spread over types 2 and 3, organisations over 1, 4 and now and then 5.
            const int type = party.type == 3 ? 2 + i % 2 : (i % 10 == 0 ? 4 : i % 97 == 0 ? 5 : 1);
            const QString inn = type == 1 || type == 4 ? QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0'))
                                                       : QStringLiteral("50%1").arg(i, 10, 10, QLatin1Char('0'));
            table.Append();
            table.Field("TU").SetAsInteger(type);
            table.Field("NAMEU").SetAsString(party.name);
            table.Field("ND").SetAsString(inn);
            table.Field("BIK_B").SetAsString(i % 3 ? QStringLiteral("044525225") : QString());
            table.Field("ACC_B").SetAsString(QStringLiteral("40702.810.0.%1").arg(i, 11, 10, QLatin1Char('0')));
            table.Field("AMR_G").SetAsString(QStringLiteral("Москва"));
            table.Field("AMR_U").SetAsString(QStringLiteral("Тверская"));
            table.Post();
        }
        // A name near the end of the list's order, and the INN of a record in the middle of the key.
        table.Append();
        table.Field("TU").SetAsInteger(4);
        table.Field("NAMEU").SetAsString(QStringLiteral("ЯКОРЬ ТРЕЙД ОБЩЕСТВО"));
        table.Field("ND").SetAsString(QStringLiteral("7799999999"));
        table.Post();
        transaction.Commit();
        deepInn = QStringLiteral("77%1").arg(count / 2 - count / 2 % 10 + 1, 8, 10, QLatin1Char('0'));
        peakAfterFill = PeakMegabytes();
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void Draw(QWidget& widget)
{
    widget.repaint();
    QApplication::processEvents();
}

void Report(benchmark::State& state)
{
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["resident_MB"] = ResidentMegabytes();
    state.counters["peak_after_fill_MB"] = Data().peakAfterFill;
}

void BM_OpenList(benchmark::State& state)
{
    for (auto _ : state) {
        TListOrg window(*Data().store);
        window.show();
        Draw(window);
        benchmark::DoNotOptimize(window.Grid()->model()->rowCount());
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

struct OpenWindow
{
    OpenWindow() : window(*Data().store)
    {
        window.show();
        Draw(window);
        search = window.findChild<QLineEdit*>("m_Search");
        filter = window.findChild<QComboBox*>("FilterTU");
    }
    ~OpenWindow() { window.close(); }
    TListOrg window;
    QLineEdit* search = nullptr;
    QComboBox* filter = nullptr;
};

// The text typed at once, as a paste does: one search from the second record to the match, drawn.
void BM_SearchName(benchmark::State& state, const char* text)
{
    OpenWindow open;
    QString reached;
    for (auto _ : state) {
        open.search->setText(QString::fromUtf8(text));
        Draw(open.window);
        state.PauseTiming();
        reached = open.window.List().Cursor().Field("NAMEU").AsString();
        open.search->clear();
        Draw(open.window);
        state.ResumeTiming();
    }
    state.SetLabel(reached.toStdString());
    Report(state);
}
// A prefix of the last organisation of type 4: the search reads past nearly every record.
BENCHMARK_CAPTURE(BM_SearchName, deep_prefix, "ЯКОРЬ ТР")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
// A text no record holds: the whole list is read and the list stands at its end.
BENCHMARK_CAPTURE(BM_SearchName, no_match, "ЪЪЪ")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_SearchName, near_prefix, "ООО")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The participant pick's look-up by INN, with the grid moved to the record found.
void BM_FindInn(benchmark::State& state)
{
    OpenWindow open;
    for (auto _ : state) {
        if (!open.window.List().FindInn({Data().deepInn}))
            state.SkipWithError("INN not found");
        open.window.ShowCurrent();
        Draw(open.window);
        state.PauseTiming();
        open.window.List().Cursor().First();
        open.window.ShowCurrent();
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_FindInn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The pick's look-up by the beginning of a name within a type.
void BM_FindNamePrefix(benchmark::State& state)
{
    OpenWindow open;
    for (auto _ : state) {
        if (!open.window.List().FindNamePrefix(QStringLiteral("якорь тр"), 4))
            state.SkipWithError("name not found");
        open.window.ShowCurrent();
        Draw(open.window);
    }
    Report(state);
}
BENCHMARK(BM_FindNamePrefix)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FilterType(benchmark::State& state)
{
    OpenWindow open;
    const int entry = static_cast<int>(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        open.filter->setCurrentIndex(entry);
        Draw(open.window);
        state.PauseTiming();
        rows = open.window.Grid()->model()->rowCount();
        open.filter->setCurrentIndex(entry == 0 ? 1 : 0);
        Draw(open.window);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    Report(state);
}
BENCHMARK(BM_FilterType)->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
