// `mirta-tool check` on a day's worth of operations: a 10,000-record operation file in the exchange layout, checked
// with a 3,000-bank directory and a 15,000-party terrorist list loaded from their files. Prints the time of the
// whole command, then the parts of one record's path timed apart: the import's mapping into the store, the load
// into the message object, and the control itself.
//
//   check_bench [RECORDS]

#include "app/ProgramTables.h"
#include "bench/ExchangeLayout.h"
#include "common/Clock.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "control/ControlDirectories.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "directories/CodeLists.h"
#include "exchange/ImportMapping.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "tools/MirtaTool.h"

#include "DbfFixture.h"
#include "OperationsBenchData.h"
#include "PartyGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <random>

namespace {
// Discards what the command prints, counting the lines.
class CountingDevice : public QIODevice
{
public:
    qint64 lines = 0;
    QByteArray first; // the first lines, to show what a record gets

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        lines += std::count(data, data + size, '\n');
        if (first.size() < 600)
            first.append(data, std::min<qint64>(size, 600));
        return size;
    }
};

double Seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}
} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (const QString failure = BindCalcKey(QStringLiteral(NUMTEXT_DIR)); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    QTemporaryDir folder;
    const QDir work(folder.path());
    std::vector<PartyGenerator::Party> parties;
    WriteLists(work, parties);
    WriteWorkingFolder(work);
    const QString operations = work.filePath(QStringLiteral("operations.dbf"));
    WriteOperations(operations, records, parties);

    // The whole command, as an officer runs it: settings, both lists read from their files, the file checked.
    CountingDevice sink;
    sink.open(QIODevice::WriteOnly);
    QTextStream out(&sink);
    QString errors;
    QTextStream err(&errors);
    QElapsedTimer timer;
    timer.start();
    const int code = RunMirtaTool({QStringLiteral("check"), operations, QStringLiteral("--workdir"), work.path(),
                                   QStringLiteral("--today"), QStringLiteral("2026-12-10")},
                                  out, err);
    out.flush();
    const double total = Seconds(timer);
    std::printf("mirta-tool check: %d records, %d banks, %d parties: %.2f s in all (%.0f records/s), exit %d, "
                "%lld lines\n",
                records, kBanks, kParties, total, records / total, code, static_cast<long long>(sink.lines));
    std::printf("%s\n", sink.first.left(sink.first.indexOf('\n', 300)).constData());
    err.flush();
    if (!errors.isEmpty())
        std::printf("stderr: %s\n", qPrintable(errors));

    // The same records again, each step timed apart (the lists are still loaded from the run above).
    auto store = KeyedStore::Open(work.filePath(QStringLiteral("bench.db")));
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    std::array<std::unique_ptr<TableCursor>, 5> participants;
    ImportMapping::Tables tables{messages, {}};
    for (int n = 0; n < 5; ++n) {
        participants[static_cast<size_t>(n)] = std::make_unique<TableCursor>(*store, ParticipantTable(n));
        tables.participants[static_cast<size_t>(n)] = participants[static_cast<size_t>(n)].get();
    }
    Settings settings;
    LoadSettings(settings);
    auto form = TForm2::CreateMessageObject(messages, false, false);
    form->SetControlOptions(settings.Control);
    form->UseControlDirectories(ControlDirectories::Open(*store));
    auto file = DbfFile::Open({}, operations);
    const ImportMapping mapping(*file);
    qint64 mapNs = 0;
    qint64 loadNs = 0;
    qint64 controlNs = 0;
    int failed = 0;
    KeyedStore::Transaction transaction(*store);
    for (; !file->Eof(); file->Next()) {
        timer.restart();
        mapping.ImportRecord(*file, tables, false, Today());
        mapNs += timer.nsecsElapsed();
        timer.restart();
        form->ResetMessageObject();
        form->SetUseMode(1);
        form->LoadMessage();
        loadNs += timer.nsecsElapsed();
        timer.restart();
        failed += form->CheckMessage(false) ? 0 : 1;
        controlNs += timer.nsecsElapsed();
    }
    transaction.Commit();
    auto rate = [&](qint64 ns) { return records / (static_cast<double>(ns) / 1e9); };
    std::printf("per step: mapping %.0f records/s, load %.0f records/s, control %.0f records/s; %d of %d failed\n",
                rate(mapNs), rate(loadNs), rate(controlNs), failed, records);
    return 0;
}
