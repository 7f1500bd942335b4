// Speed of the message store: writing messages with their five participants, and walking the register in its
// key orders. Run: ./build/bench/store_bench  (MIRTA_BENCH_MESSAGES changes the count, default 100000)

#include "app/ProgramTables.h"
#include "common/Dates.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <sys/resource.h>

namespace {

// Takes the count from MIRTA_BENCH_MESSAGES when it is set, otherwise 100000. A value that is not
// a number gives 0, and then no messages are inserted.
int MessageCount()
{
    const char* value = std::getenv("MIRTA_BENCH_MESSAGES");
    return value ? std::atoi(value) : 100000;
}

// The process's peak resident set. On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives
// MiB. It never falls, so it shows the highest point of the run so far.
double MaxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The second number in statm is the resident page count, and times four it gives KiB for 4 KiB
// pages, so 25600 pages give 102400 KiB. A missing file or a failed read gives 0.
long CurrentRssKiB()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (file) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * 4;
}

// One database shared by the benchmarks: filled by the insert benchmark, walked by the others.
struct Fixture
{
    QTemporaryDir dir;
    // dir is declared first, so it already exists when the database file is opened inside it.
    std::unique_ptr<KeyedStore> store = KeyedStore::Open(dir.filePath("mirta.db"));
};

std::map<int, Fixture>& Fixtures()
{
    // One fixture per batch size, default-built by operator[] on first use, each with its own
    // folder and database.
    static std::map<int, Fixture> fixtures;
    return fixtures;
}

Fixture& Shared(int batch)
{
    return Fixtures()[batch];
}

// The walks read the database the insert benchmarks filled (the first of them).
Fixture& Filled()
{
    // begin() holds the smallest batch, so the walks read the batch-1 database when that benchmark
    // ran. With no fixture yet, Shared(1) creates an empty one and the walks find no rows.
    return Fixtures().empty() ? Shared(1) : Fixtures().begin()->second;
}

// Fills participant n's fields. Each field name is a base name with n appended, so n = 3 writes
// NAMEU3, TU3 and so on.
void FillParticipant(TableCursor& u, int n, std::mt19937& random)
{
    const QString d = QString::number(n);
    u.Field("TU" + d).SetAsInteger(1 + static_cast<int>(random() % 3));
    u.Field("NAMEU" + d)
        .SetAsString(QStringLiteral("Общество с ограниченной ответственностью \"Ромашка-%1\"").arg(random() % 100000));
    u.Field("KODCR" + d).SetAsString("64300");
    u.Field("AMR_S" + d).SetAsString("45");
    u.Field("AMR_G" + d).SetAsString("Москва");
    u.Field("AMR_U" + d).SetAsString("Тверская");
    u.Field("AMR_D" + d).SetAsString(QString::number(random() % 200));
    u.Field("ND" + d).SetAsString(QString::number(7700000000ULL + random() % 99999999));
    u.Field("GR" + d).SetAsDate(QDate(1990, 1, 1).addDays(random() % 9000));
    u.Field("ACC_B" + d).SetAsString("40702810" + QString::number(100000000000ULL + random() % 899999999999ULL));
}

void BM_InsertMessages(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    Fixture& fixture = Shared(batch);
    const int count = MessageCount();
    std::mt19937 random(115);
    TableCursor message(*fixture.store, kMessageTable);
    // One cursor per participant table, kept for the whole run so that no cursor is opened per
    // message.
    std::vector<std::unique_ptr<TableCursor>> participants;
    for (int n = 0; n < kParticipantCount; ++n)
        participants.push_back(std::make_unique<TableCursor>(*fixture.store, ParticipantTable(n)));
    const QDate first(2026, 1, 1);
    const long rssBefore = CurrentRssKiB();
    std::unique_ptr<KeyedStore::Transaction> transaction;
    for (auto _ : state) {
        // Transactions open at i = 0, batch, 2·batch and so on, and commit after each full batch
        // or after the last message. For example, batch 1000 with 2,500 messages opens at 0, 1000
        // and 2000 and commits after 999, 1999 and the partial 2499.
        for (int i = 0; i < count; ++i) {
            // Batch 1: each message with its participants is one transaction, as the editor and the import commit.
            // Larger batches are how a day load commits.
            if (i % batch == 0)
                transaction = std::make_unique<KeyedStore::Transaction>(*fixture.store);
            qint64 ids[kParticipantCount];
            for (int n = 0; n < kParticipantCount; ++n) {
                TableCursor& u = *participants[static_cast<size_t>(n)];
                u.Append();
                // Only participants 0 and 3 get field values. The others are posted empty, so
                // every message still has a row, and a bookmark, for each participant.
                if (n == 0 || n == 3)
                    FillParticipant(u, n, random);
                u.Post();
                // The bookmark of the row just posted is kept and written into the message's IDU
                // fields below.
                ids[n] = u.Bookmark();
            }
            message.Append();
            message.Field("VO").SetAsString("6001");
            message.Field("DATA").SetAsDate(first.addDays(static_cast<int>(random() % 300)));
            message.Field("DATE_P").SetAsDate(first.addDays(static_cast<int>(random() % 300)));
            // Drawn below a million, so with 100,000 messages some numbers may repeat, and the
            // NUMB_P walk meets equal keys.
            message.Field("NUMB_P").SetAsInteger(static_cast<qint64>(random() % 1000000));
            message.Field("NUMFILE").SetAsInteger(static_cast<qint64>(random() % 5));
            message.Field("CURREN").SetAsString("643");
            message.Field("SUME").SetAsFloat(static_cast<double>(random() % 10000000) / 100.0);
            message.Field("PRIM_1").SetAsString(QStringLiteral("Оплата по договору поставки № %1 от 12.03.2026, "
                                                               "в т.ч. НДС 20%")
                                                    .arg(random() % 10000));
            for (int n = 0; n < kParticipantCount; ++n)
                message.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(ids[n]);
            message.Post();
            if ((i + 1) % batch == 0 || i == count - 1)
                transaction->Commit();
        }
    }
    // The program's database is checkpointed when it closes; the walks below read it as the next start would.
    fixture.store->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    // Each message writes its own row plus one row per participant. kIsRate divides this total by
    // the elapsed time.
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(count) * (1 + kParticipantCount), benchmark::Counter::kIsRate);
    // Growth of the resident set over the whole insert, from the sample taken before the loop.
    state.counters["rss_growth_MiB"] = static_cast<double>(CurrentRssKiB() - rssBefore) / 1024.0;
}
BENCHMARK(BM_InsertMessages)
    ->ArgName("batch")
    ->Arg(1)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void Walk(benchmark::State& state, const QString& order)
{
    Fixture& fixture = Filled();
    TableCursor table(*fixture.store, kMessageTable, true);
    // The key order is given as field names separated by ";". DATE_P;ID adds ID after the date.
    table.SetIndexFieldNames(order);
    qint64 steps = 0;
    const long rssBefore = CurrentRssKiB();
    // Wall-clock time over all passes, used only for the per-step counter.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        double sum = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            sum += table.Field("SUME").AsFloat();
            ++steps;
        }
        benchmark::DoNotOptimize(sum);
    }
    const double elapsedUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // steps adds up over every pass. For example, three walks of 100,000 rows in 600 ms give
    // 300,000 steps, 2 us a step and 100,000 steps per walk.
    state.counters["us_per_step"] = steps > 0 ? elapsedUs / static_cast<double>(steps) : 0.0;
    state.counters["steps_per_walk"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["rss_growth_MiB"] = static_cast<double>(CurrentRssKiB() - rssBefore) / 1024.0;
    // The peak for the whole process so far, which includes the inserts that ran before.
    state.counters["max_rss_MiB"] = MaxRssMiB();
}

void BM_WalkByDateP(benchmark::State& state)
{
    Walk(state, "DATE_P;ID");
}
BENCHMARK(BM_WalkByDateP)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WalkByNumbP(benchmark::State& state)
{
    Walk(state, "NUMB_P");
}
BENCHMARK(BM_WalkByNumbP)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    benchmark::Initialize(&argc, argv);
    // Arguments that the library did not consume end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
