// Reading document numbers and dates from purposes of payment, as a day's load does for every document.
//
// A million purposes made in the shapes the accounting systems write them: invoices and contracts with numbers and
// dates in every spelling, month names, "б/н", salary registers, taxes with their long codes, and purposes that
// name no document at all; the longer ones run into PRIM_2. The target is at least 500,000 purposes a second.

#include "common/Dates.h"
#include "dayselect/PurposeKeys.h"

#include "PurposeGenerator.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

namespace {
constexpr int kPurposes = 1000000;

const QStringList& Purposes()
{
    static const QStringList purposes = [] {
        QStringList list;
        list.reserve(kPurposes);
        PurposeGenerator generator(20260301);
        for (int i = 0; i < kPurposes; ++i)
            list.append(generator.MakePurpose());
        return list;
    }();
    return purposes;
}

void BM_ExtractNumbersAndDates(benchmark::State& state)
{
    const QStringList& purposes = Purposes();
    qint64 characters = 0;
    for (const QString& purpose : purposes)
        characters += purpose.size();
    int withNumber = 0;
    int withDate = 0;
    int withDate2 = 0;
    for (auto _ : state) {
        withNumber = withDate = withDate2 = 0;
        for (const QString& purpose : purposes) {
            const PurposeKeys keys = ExtractNumbersAndDates(purpose);
            withNumber += keys.number.isEmpty() ? 0 : 1;
            withDate += keys.date == ZeroDate() ? 0 : 1;
            withDate2 += keys.date2 == ZeroDate() ? 0 : 1;
            benchmark::DoNotOptimize(keys);
        }
    }
    state.SetItemsProcessed(state.iterations() * purposes.size());
    state.counters["purposes_per_s"] =
        benchmark::Counter(static_cast<double>(purposes.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mean_length"] = static_cast<double>(characters) / static_cast<double>(purposes.size());
    state.counters["with_number"] = withNumber;
    state.counters["with_date"] = withDate;
    state.counters["with_date2"] = withDate2;
}
BENCHMARK(BM_ExtractNumbersAndDates)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
