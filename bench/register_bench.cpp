// Speed of the register window on a large message table: opening with the first screen drawn, paging, jumping to
// the end, the date filter on and off, and the column clicks that change the key order.
// Run: ./build/bench/register_bench   (MIRTA_BENCH_MESSAGES changes the count, default 100000)

#include "app/ProgramTables.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Takes the message count from MIRTA_BENCH_MESSAGES when it is set, otherwise 100000. atoi gives 0
// for text that is not a number, which leaves the table empty. The fixture's loop calls this on
// every pass, and each call returns the same value.
int MessageCount()
{
    const char* value = std::getenv("MIRTA_BENCH_MESSAGES");
    return value ? std::atoi(value) : 100000;
}

// The one message table that every register benchmark opens, built once through Data(). dir is
// declared before store, so the folder exists when the database is opened inside it.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<KeyedStore> store;
    const QDate first{2026, 1, 1};

    Fixture()
    {
        // The temporary folder becomes the working folder, and the two text files from
        // MIRTA_DATA_DIR are copied beside the database, so anything looked up relative to the
        // current folder is found there.
        QDir::setCurrent(dir.path());
        for (const char* name : {"docspers.txt", "docsstay.txt"})
            QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name)));
        store = KeyedStore::Open(dir.filePath("mirta.db"));
        // A fixed seed gives the same table on every run, so timings can be compared between runs.
        std::mt19937 random(7);
        // All rows go in under one transaction, which is committed once after the loop.
        KeyedStore::Transaction transaction(*store);
        TableCursor table(*store, kMessageTable);
        for (int i = 0; i < MessageCount(); ++i) {
            table.Append();
            // One row in twenty (i = 0, 20, 40, ...) gets "0000", and the rest get "6001".
            table.Field("VO").SetAsString(i % 20 ? "6001" : "0000");
            table.Field("STATUS").SetAsInteger(static_cast<qint64>(random() % 5));
            // DATA and DATE_P are drawn independently, each between first and first plus 299 days,
            // so sorting by one gives a different order from the other.
            table.Field("DATA").SetAsDate(first.addDays(static_cast<int>(random() % 300)));
            table.Field("DATE_P").SetAsDate(first.addDays(static_cast<int>(random() % 300)));
            // NUMB_P runs from 1 to the count in insertion order, one value per row.
            table.Field("NUMB_P").SetAsInteger(i + 1);
            table.Field("NUMFILE").SetAsInteger(static_cast<qint64>(random() % 4));
            // Sums lie between 0.00 and 99999.99, with two decimals, from an integer below
            // 10,000,000 divided by 100.
            table.Field("SUME").SetAsFloat(static_cast<double>(random() % 10000000) / 100.0);
            table.Field("PRIM_1").SetAsString(QStringLiteral("Оплата по договору № %1").arg(i));
            table.Post();
        }
        transaction.Commit();
    }
};

// A function-local static, built on the first call. main calls it before any benchmark runs, so
// filling the table falls inside no timing.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// repaint paints at once. processEvents then runs what is queued, so work the widget posts as
// events also falls inside the step being timed.
void Draw(QWidget& widget)
{
    widget.repaint();
    QApplication::processEvents();
}

// Each pass builds, sizes, shows and paints a fresh form over the shared store. Closing is paused
// out of the timing.
void BM_OpenRegister(benchmark::State& state)
{
    Fixture& data = Data();
    for (auto _ : state) {
        TForm1 form(*data.store);
        form.resize(1200, 800);
        form.show();
        Draw(form);
        benchmark::DoNotOptimize(form.Model()->rowCount());
        state.PauseTiming();
        form.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRegister)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

class OpenForm
{
public:
    // Opens the form once per benchmark, already drawn, with the grid focused so the key clicks
    // below reach it. The destructor closes it.
    OpenForm() : form(*Data().store)
    {
        form.resize(1200, 800);
        form.show();
        Draw(form);
        form.Grid()->setFocus();
    }
    ~OpenForm() { form.close(); }
    TForm1 form;
};

void BM_PageDown(benchmark::State& state)
{
    OpenForm open;
    RegisterGrid* grid = open.form.Grid();
    // Starts at the top. When a PageDown leaves the current row on the last one, the loop goes
    // back to row 0, so every timed press still moves by a screen.
    grid->setCurrentIndex(open.form.Model()->index(0, 0));
    for (auto _ : state) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        Draw(*grid);
        if (grid->currentIndex().row() >= open.form.Model()->rowCount() - 1)
            grid->setCurrentIndex(open.form.Model()->index(0, 0));
    }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(500);

void BM_JumpToEndAndBack(benchmark::State& state)
{
    OpenForm open;
    RegisterGrid* grid = open.form.Grid();
    for (auto _ : state) {
        // Ctrl+End and then Ctrl+Home, each followed by a paint, so one pass is a round trip over
        // the whole register.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        Draw(*grid);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        Draw(*grid);
    }
}
BENCHMARK(BM_JumpToEndAndBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Paging through the whole register, screen by screen, as a scroll bar drag would read it.
void BM_ScrollThroughAll(benchmark::State& state)
{
    OpenForm open;
    RegisterGrid* grid = open.form.Grid();
    QScrollBar* bar = grid->verticalScrollBar();
    for (auto _ : state) {
        // Steps the bar one page at a time from 0 up to its maximum, painting at each position.
        for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
            bar->setValue(value);
            Draw(*grid);
        }
    }
    // Counts screens as maximum divided by page step, plus one. For example, a maximum of 99970
    // and a page step of 30 give 3332 + 1 = 3333. The max keeps this division defined for a page
    // step of 0.
    state.counters["screens"] = static_cast<double>(bar->maximum() / std::max(1, bar->pageStep()) + 1);
}
BENCHMARK(BM_ScrollThroughAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FilterOnAndOff(benchmark::State& state)
{
    OpenForm open;
    auto* check = open.form.findChild<QCheckBox*>("DateFilterOn");
    // The filter date is set once, 100 days after first, so each pass turns the same filter on and
    // off.
    open.form.findChild<QDateEdit*>("DateFilter")->setDate(Data().first.addDays(100));
    for (auto _ : state) {
        check->setChecked(true);
        Draw(open.form);
        check->setChecked(false);
        Draw(open.form);
    }
}
BENCHMARK(BM_FilterOnAndOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ColumnClick(benchmark::State& state, const char* field)
{
    OpenForm open;
    const int column = open.form.Model()->ColumnOf(QLatin1String(field));
    // other is DATE_P, or DATA when the timed field is itself DATE_P. Clicking it untimed after
    // each timed click means the next timed click changes the key order again.
    const int other = open.form.Model()->ColumnOf(QLatin1String(field == std::string("DATE_P") ? "DATA" : "DATE_P"));
    for (auto _ : state) {
        // The header's signal is emitted directly, as a click on that section would emit it.
        emit open.form.Grid()->horizontalHeader()->sectionClicked(column);
        Draw(open.form);
        state.PauseTiming();
        emit open.form.Grid()->horizontalHeader()->sectionClicked(other);
        Draw(open.form);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_ColumnClick, DATA, "DATA")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_ColumnClick, NUMB_P, "NUMB_P")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_ColumnClick, DATE_P, "DATE_P")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_ColumnClick, STATUS, "STATUS")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Tables are installed before the application and the fixture exist. The offscreen platform is
    // set only when QT_QPA_PLATFORM is unset, so a platform given in the environment is kept.
    InstallTables(ProgramTables());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the fixture before the first benchmark, so its time counts in none of them.
    Data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
