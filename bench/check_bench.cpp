// `mirta-tool check` on a day's worth of operations: a 10,000-record operation file in the exchange layout, checked
// with a 3,000-bank directory and a 15,000-party terrorist list loaded from their files. Prints the time of the
// whole command, then the parts of one record's path timed apart: the import's mapping into the store, the load
// into the message object, and the control itself.
//
//   check_bench [RECORDS]

#include "app/CodeLists.h"
#include "app/Settings.h"
#include "bench/ExchangeLayout.h"
#include "common/Clock.h"
#include "control/AccountKeyLibrary.h"
#include "control/ControlDirectories.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "exchange/ImportMapping.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "tools/MirtaTool.h"

#include "DbfFixture.h"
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
constexpr int kBanks = 3000;
constexpr int kParties = 15000;

QString Bik(int i)
{
    return QStringLiteral("04%1").arg(i, 7, 10, QLatin1Char('0'));
}

void WriteLists(const QDir& work, std::vector<PartyGenerator::Party>& parties)
{
    std::vector<QStringList> banks;
    for (int i = 0; i < kBanks; ++i)
        banks.push_back({Bik(i), QStringLiteral("30101810%1").arg(i, 12, 10, QLatin1Char('0')),
                         QStringLiteral("БАНК НОМЕР %1").arg(i)});
    WriteDbf(work.filePath(QStringLiteral("bnkseek.dbf")),
             {TextField("NEWNUM", 9), TextField("KSNP", 20), TextField("NAMEP", 45)}, banks);

    PartyGenerator generator(2026);
    std::vector<QStringList> rows;
    for (int i = 0; i < kParties; ++i) {
        parties.push_back(generator.MakeParty());
        rows.push_back({QString::number(i + 1), QString::number(parties.back().type), parties.back().name.left(120)});
    }
    WriteDbf(work.filePath(QStringLiteral("terror.dbf")),
             {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 120)}, rows);
}

void WriteWorkingFolder(const QDir& work)
{
    QFile ini(work.filePath(QStringLiteral("Mirta.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write(QStringLiteral("[Prop]\nBIC=044525999\nRegNum=1481\nOKATO=45\nINN=7707083893\n"
                             "KSKO=30101810400000000999\nSprav=%1\n[Otbor]\nTerrorFile=%2\n")
                  .arg(work.filePath(QStringLiteral("bnkseek.dbf")), work.filePath(QStringLiteral("terror.dbf")))
                  .toUtf8());
    for (const char* name : {"oper.txt", "okato.txt", "docspers.txt", "docsstay.txt"}) {
        const QString file = QString::fromLatin1(name);
        QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/") + file, work.filePath(file));
    }
}

// Operations as a bank's system writes them: mostly sound, a name of the list now and then, and the usual slips
// (a wrong account key, a missing INN, a date out of order) in every tenth record or so.
void WriteOperations(const QString& path, int records, const std::vector<PartyGenerator::Party>& parties)
{
    const std::vector<DbfField> fields = ExchangeLayout();
    QHash<QString, int> index;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        index.insert(fields[static_cast<size_t>(i)].name, i);
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    PartyGenerator generator(77);
    std::mt19937 random(5);
    const QDate today(2026, 12, 10);
    for (int r = 0; r < records; ++r) {
        file->Append();
        auto text = [&](const char* name, const QString& value) { file->SetString(index.value(name), value); };
        auto date = [&](const char* name, const QDate& value) { file->SetDate(index.value(name), value); };
        const int slip = static_cast<int>(random() % 40);
        text("VO", slip == 0 ? QStringLiteral("9999") : QStringLiteral("1001"));
        date("DATA", today.addDays(-static_cast<int>(random() % 8)));
        text("CURREN", QStringLiteral("643"));
        file->SetFloat(index.value("SUME"), 600000 + r);
        file->SetFloat(index.value("SUM"), 600000 + r);
        text("PRIM_1", generator.MakeText(parties));
        text("B_PAYER", QStringLiteral("1"));
        text("B_RECIP", QStringLiteral("0"));
        text("PART", QStringLiteral("0"));
        text("BIK_S", QStringLiteral("044525999"));
        text("REGN", QStringLiteral("1481"));
        text("KTU_S", QStringLiteral("45"));
        text("ND_KO", QStringLiteral("7707083893"));
        text("TEL", QStringLiteral("4951234567"));
        file->SetInteger(index.value("TU0"), 1);
        text("NAMEU0", slip == 1 ? parties[static_cast<size_t>(r) % parties.size()].name.left(254)
                                 : QStringLiteral("ООО Ромашка"));
        text("ND0", slip == 2 ? QString() : QStringLiteral("7712345671"));
        text("SD0", QStringLiteral("12345678"));
        text("RG0", QStringLiteral("1027700132195"));
        date("GR0", QDate(2005, 3, 1));
        for (const char* prefix : {"AMR", "ADRESS"}) {
            const QString p = QString::fromLatin1(prefix);
            text((p + QStringLiteral("_S0")).toLatin1().constData(), QStringLiteral("45"));
            text((p + QStringLiteral("_G0")).toLatin1().constData(), QStringLiteral("Москва"));
            text((p + QStringLiteral("_U0")).toLatin1().constData(), QStringLiteral("Тверская"));
        }
        text("KODCR0", QStringLiteral("64300"));
        text("KODCN0", QStringLiteral("64300"));
        text("ACC_B0", slip == 3 ? QStringLiteral("40702810000000001234") : QStringLiteral("40702810900000001234"));
        file->SetInteger(index.value("TU3"), 1);
        text("NAMEU3", generator.MakeText(parties).left(60));
        text("ND3", QStringLiteral("5027123457"));
        text("KODCR3", QStringLiteral("64300"));
        text("KODCN3", QStringLiteral("64300"));
        text("AMR_S3", QStringLiteral("50"));
        text("ADRESS_S3", QStringLiteral("50"));
        const int bank = static_cast<int>(random() % kBanks);
        text("BIK_B3", Bik(bank));
        text("NAME_B3", QStringLiteral("БАНК НОМЕР %1").arg(bank));
        text("ACC_COR_B3", QStringLiteral("30101810%1").arg(bank, 12, 10, QLatin1Char('0')));
        text("KODCN_B3", QStringLiteral("64300"));
        file->Post();
    }
    file->Close();
}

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
