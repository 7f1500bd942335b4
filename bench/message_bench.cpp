// Speed of the message object as the transfer and the import drive it: ResetMessageObject, LoadMessage,
// ApplyDisplayRules and SaveMessage for every stored message, each save with its organisations-list update.
// Run: ./build/bench/message_bench  (MIRTA_BENCH_MESSAGES changes the count, default 10000)

#include "app/ProgramTables.h"
#include "directories/CodeLists.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

int MessageCount()
{
    const char* value = std::getenv("MIRTA_BENCH_MESSAGES");
    return value ? std::atoi(value) : 10000;
}

// Messages with a juridical payer who is our client and a natural person as recipient, most with an account, some
// with addresses and documents, as a day's transfer makes them.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;

    Fixture()
    {
        LoadCodeList(QStringLiteral(MIRTA_DATA_DIR "/docspers.txt"), PersonDocs());
        LoadCodeList(QStringLiteral(MIRTA_DATA_DIR "/docsstay.txt"), StayDocs());
        // MIRTA_BENCH_DB keeps the generated database between runs (for profiling the run alone).
        const QString kept = qEnvironmentVariable("MIRTA_BENCH_DB");
        const bool reuse = !kept.isEmpty() && QFile::exists(kept);
        store = KeyedStore::Open(kept.isEmpty() ? dir.filePath(QStringLiteral("mirta.db")) : kept);
        messages = std::make_unique<TableCursor>(*store, kMessageTable);
        if (reuse)
            return;
        const int count = MessageCount();
        KeyedStore::Transaction transaction(*store);
        for (int i = 0; i < count; ++i) {
            auto form = TForm2::CreateMessageObject(*messages, false, true);
            form->InitNewMessage();
            form->ApplyDisplayRules();
            form->SetText(QStringLiteral("m_BIK_S"), QStringLiteral("044525000"));
            form->SetText(QStringLiteral("m_VO"), i % 5 == 0 ? QStringLiteral("6001") : QStringLiteral("1001"));
            form->SetText(QStringLiteral("m_CodeVal"), QStringLiteral("643"));
            form->SetText(QStringLiteral("m_SumRub"), QString::number(600000 + i));
            form->SetText(QStringLiteral("m_Ground"),
                          QStringLiteral("Оплата по договору поставки № %1 от 01.02.2026, в т.ч. НДС").arg(i));
            form->SetIndex(QStringLiteral("TU0"), 1);
            form->SetText(QStringLiteral("NAMEU0"), QStringLiteral("ООО Поставщик %1").arg(i % 700));
            form->SetText(QStringLiteral("ND0"), QStringLiteral("77%1").arg(i % 700, 8, 10, QLatin1Char('0')));
            form->Address(0, false).SetData(AddressData{QStringLiteral("64300"), QStringLiteral("45"), QString(),
                                                        QStringLiteral("Москва"), QStringLiteral("Тверская"),
                                                        QString::number(i % 90 + 1), QString(), QString()});
            form->SetIndex(QStringLiteral("TU3"), 2);
            form->SetText(QStringLiteral("NAMEU3"), QStringLiteral("Иванов Иван Иванович %1").arg(i % 3000));
            form->SetIndex(QStringLiteral("KD3"), PersonDocIndex(QStringLiteral("21")));
            form->SetText(QStringLiteral("VD31"), QString::number(100000 + i));
            form->SetText(QStringLiteral("BIK_B3"), QStringLiteral("044525225"));
            form->SetText(QStringLiteral("ACC_B3"),
                          QStringLiteral("408178100%1").arg(i % 3000, 11, 10, QLatin1Char('0')));
            form->SaveMessage();
        }
        transaction.Commit();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The runs go through a selection of messages by their bookmarks, as the batch control walks the register's
// selection and the transfer its own new records.
std::vector<qint64> Selection(TableCursor& messages)
{
    std::vector<qint64> ids;
    for (messages.First(); !messages.Eof(); messages.Next())
        ids.push_back(messages.Bookmark());
    return ids;
}

// Reset, load, show step and (with `save`) save over every stored message, as the transfer and import drive it.
void RunMessages(benchmark::State& state, bool save)
{
    Fixture& fixture = Shared();
    TableCursor& messages = *fixture.messages;
    const std::vector<qint64> ids = Selection(messages);
    TForm2 form(messages);
    qint64 done = 0;
    for (auto _ : state) {
        for (const qint64 id : ids) {
            messages.GotoBookmark(id);
            form.ResetMessageObject();
            form.LoadMessage();
            form.ApplyDisplayRules();
            if (save)
                form.SaveMessage();
            ++done;
        }
    }
    state.SetItemsProcessed(done);
    state.counters["messages_per_second"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

void BM_TransferRun(benchmark::State& state)
{
    RunMessages(state, true);
}
BENCHMARK(BM_TransferRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same run without the save: what the reading and the rules cost on their own.
void BM_LoadAndShow(benchmark::State& state)
{
    RunMessages(state, false);
}
BENCHMARK(BM_LoadAndShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
