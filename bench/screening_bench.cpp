// Screening of a day's payments against the terrorist list, and the loading of the two background lists.
//
// A day holds up to 100,000 payments with three texts each (purpose, payer, recipient) against a list of 15,000 to
// 20,000 parties. The compiled index is timed over the whole day; the plain evaluation of every expression in turn
// is timed on a sample of the same texts and extrapolated, since over the whole day it would run for hours.

#include "app/ProgramTables.h"
#include "common/Settings.h"
#include "control/TerrorExpression.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"

#include "DbfFixture.h"
#include "PartyGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {
// 100,000 payments with three texts each give 300,000 texts. The plain sample takes every 1,500th
// of them (300,000 / 200).
constexpr int kPayments = 100000;
constexpr int kDayTexts = 3 * kPayments;
constexpr int kPlainSample = 200;

// One temporary folder for the whole run. Generated list and directory files stay in it and are
// reused.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

const std::vector<PartyGenerator::Party>& Parties(int count)
{
    // Parties are cached by count. std::map keeps the reference to each vector valid when other
    // counts are added. An empty vector is generated again, so a count of 0 regenerates its empty
    // list on every call.
    static std::map<int, std::vector<PartyGenerator::Party>> parties;
    auto& list = parties[count];
    if (list.empty()) {
        PartyGenerator generator(2026);
        for (int i = 0; i < count; ++i)
            list.push_back(generator.MakeParty());
    }
    return list;
}

const QStringList& DayTexts()
{
    static QStringList texts;
    // Built once: 300,000 texts made from the 20,000-party list, with their own seed.
    if (texts.isEmpty()) {
        PartyGenerator generator(1212);
        const auto& parties = Parties(20000);
        for (int i = 0; i < kDayTexts; ++i)
            texts.append(generator.MakeText(parties));
    }
    return texts;
}

// The list file: one record per party, a long name split into a continuation record as the list does.
QString ListFile(int count)
{
    const QString path = Folder().filePath(QStringLiteral("terror%1.dbf").arg(count));
    // An existing file is reused, so the load benchmarks time only the reading and never the
    // writing.
    if (QFileInfo::exists(path))
        return path;
    std::vector<QStringList> rows;
    int number = 0;
    for (const auto& party : Parties(count)) {
        const QString id = QString::number(++number);
        // A name over 40 characters becomes two records with the same NUMBER: the first 40
        // characters with the party's type, and the rest with type 0. A 55-character name gives 40
        // and 15.
        if (party.name.size() > 40) {
            rows.push_back({id, QString::number(party.type), party.name.left(40)});
            rows.push_back({id, QStringLiteral("0"), party.name.mid(40)});
        } else {
            rows.push_back({id, QString::number(party.type), party.name});
        }
    }
    WriteDbf(path, {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 120)}, rows);
    return path;
}

QString BankFile(int count)
{
    const QString path = Folder().filePath(QStringLiteral("bnkseek%1.dbf").arg(count));
    if (QFileInfo::exists(path))
        return path;
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        // The code is "04" plus i padded to seven digits, so i = 5 gives 040000005. The account
        // wraps it into 8 + 9 + 3 = 20 characters, the width of KSNP.
        const QString bik = QStringLiteral("04%1").arg(i, 7, 10, QLatin1Char('0'));
        rows.push_back({bik, QStringLiteral("30101810") + bik + QStringLiteral("000"),
                        QStringLiteral("БАНК НОМЕР %1").arg(i), QStringLiteral("УЛ. ЛЕНИНА, %1").arg(i),
                        QStringLiteral("Г. МОСКВА"), QString::number(i)});
    }
    WriteDbf(path,
             {TextField("NEWNUM", 9), TextField("KSNP", 20), TextField("NAMEP", 45), TextField("ADR", 30),
              TextField("NNP", 25), TextField("REGN", 9)},
             rows);
    return path;
}

void BM_LoadTerrorList(benchmark::State& state)
{
    const QString path = ListFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each pass points the shared setting at the file and loads the list again. A failure
        // skips the benchmark with its text. The entries counter reads the list left by the last
        // load.
        UpdateShared([&](SharedValues& shared) { shared.TerrorFile = path; });
        const auto failure = LoadTerrorListQuietly();
        if (failure)
            state.SkipWithError(failure->text.toStdString().c_str());
    }
    state.counters["entries"] = static_cast<double>(TerrorList::Current()->Entries().size());
}
BENCHMARK(BM_LoadTerrorList)->Arg(15000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadBankDirectory(benchmark::State& state)
{
    const QString path = BankFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The same pattern for the bank directory, using the Sprav setting.
        UpdateShared([&](SharedValues& shared) { shared.Sprav = path; });
        const auto failure = LoadBankDirectoryQuietly();
        if (failure)
            state.SkipWithError(failure->text.toStdString().c_str());
    }
    state.counters["entries"] = static_cast<double>(BankDirectory::Current()->Entries().size());
}
BENCHMARK(BM_LoadBankDirectory)->Arg(3000)->Unit(benchmark::kMillisecond);

// The day's 300,000 texts through the index; then a sample through the plain evaluation, for comparison.
void BM_ScreenDay(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The list is built from the parties once, before timing, with rows numbered from 0. Only the
    // Find calls over the day are timed.
    std::vector<TerrorEntry> entries;
    int row = 0;
    for (const auto& party : Parties(count))
        entries.push_back({row++, MakeTerrorExpression(party.name, party.type), party.name});
    const TerrorList list(std::move(entries));
    const QStringList& texts = DayTexts();

    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        // Find gives a row of 0 or more on a hit, so hits counts texts that matched any party.
        for (const QString& text : texts)
            hits += list.Find(text) >= 0 ? 1 : 0;
    }
    // Runs after the timed loop and is measured by its own clock. mismatches counts sample texts
    // for which evaluation and the index give different rows.
    QElapsedTimer timer;
    timer.start();
    int mismatches = 0;
    for (int i = 0; i < kPlainSample; ++i) {
        const QString& text = texts[i * (kDayTexts / kPlainSample)];
        mismatches += list.FindByEvaluation(text) != list.Find(text) ? 1 : 0;
    }
    const double plainPerText = static_cast<double>(timer.nsecsElapsed()) / 1e9 / kPlainSample;

    state.counters["texts_per_s"] =
        benchmark::Counter(static_cast<double>(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hits"] = hits;
    state.counters["plain_texts_per_s"] = 1.0 / plainPerText;
    // Scales the per-text time up. For example, 0.05 s a text gives 15,000 s for the day's texts
    // and 10,000 s for 200,000 texts.
    state.counters["plain_day_s_est"] = plainPerText * kDayTexts;
    state.counters["plain_200k_s_est"] = plainPerText * 200000;
    state.counters["sample_mismatches"] = mismatches;
}
BENCHMARK(BM_ScreenDay)->Arg(15000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments that the library did not consume end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
