// Speed of the DBF reader and writer on the operation exchange layout (244 fields). Reads the file named by
// MIRTA_DBF_BENCH_FILE, or writes one of 10,000 records into a temporary folder first. dbf_compare.sh runs it
// beside `cat` and dbfread.

#include "bench/ExchangeLayout.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int kRecords = 10000;

double MaxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& BenchFile()
{
    static const QString path = [] {
        if (const char* given = std::getenv("MIRTA_DBF_BENCH_FILE"))
            return QString::fromLocal8Bit(given);
        const QString made = Scratch().filePath(QStringLiteral("exchange.dbf"));
        WriteExchangeFile(made, kRecords);
        return made;
    }();
    return path;
}

// Every field of every record, decoded by its type.
void BM_ReadAllFields(benchmark::State& state)
{
    const QString path = BenchFile();
    const qint64 size = QFileInfo(path).size();
    qint64 values = 0;
    for (auto _ : state) {
        auto file = DbfFile::Open({}, path);
        const std::vector<DbfField>& fields = file->Fields();
        for (; !file->Eof(); file->Next()) {
            for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
                switch (fields[static_cast<size_t>(i)].type) {
                case 'C':
                    benchmark::DoNotOptimize(file->AsString(i));
                    break;
                case 'N':
                case 'F':
                    benchmark::DoNotOptimize(file->AsFloat(i));
                    break;
                case 'D':
                    benchmark::DoNotOptimize(file->AsDate(i));
                    break;
                default:
                    benchmark::DoNotOptimize(file->AsBoolean(i));
                }
                ++values;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["values"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
    state.counters["MaxRssMiB"] = MaxRssMiB();
}
BENCHMARK(BM_ReadAllFields)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file written record by record, every field set.
void BM_WriteFile(benchmark::State& state)
{
    const QString path = Scratch().filePath(QStringLiteral("written.dbf"));
    for (auto _ : state)
        WriteExchangeFile(path, kRecords);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["MaxRssMiB"] = MaxRssMiB();
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
