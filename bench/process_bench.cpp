// Processing a day by the selection rules: a day of 100,000 payment documents (after an earlier day of 20,000, so
// that the window of loaded days reaches back), ten rules that together use every condition, and a terrorist list of
// 15,000 parties. Prints the time of the load and of the run, the time and count of each condition kind, what the
// run marked with a digest of every mark (the same digest before and after a change to the processing says it marks
// the same), and the peak memory; then condition 15 done by evaluating every listed expression in turn on a sample
// of documents, extrapolated to the run's count. The goal is under 30 seconds for load and run, with memory that does
// not grow with the day.
//
// The collector day (--collector) is a large bank's ordinary day: a quarter of the documents are private payers
// without an INN paying a handful of collector accounts (a utility, a marketplace, the tax office), so a few groups
// of related payments hold thousands of documents each; its time must grow no faster than the day.
//
//   process_bench [DOCUMENTS] [--collector]   run under /usr/bin/time -v for the whole process's peak RSS
//   MIRTA_BENCH_KEEP=1 keeps the working folder (its path is printed) for a rerun by `mirta-tool day`

#include "app/ProgramTables.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/Progress.h"
#include "control/TerrorExpression.h"
#include "control/TerrorList.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayProcessor.h"
#include "dayselect/DayTables.h"
#include "dayselect/PurposeKeys.h"
#include "dayselect/RuleList.h"
#include "dayselect/RuleTransfer.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include "ExchangeLayout.h"
#include "PartyGenerator.h"
#include "PurposeGenerator.h"

#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>

namespace {
class PrintedDialogs final : public Dialogs
{
public:
    Answer Message(const QString& caption, const QString& text, MsgIcon, unsigned) override
    {
        if (caption != QStringLiteral("Загружено"))
            std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return Answer::No;
    }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QStringList OpenFiles(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    Answer ShowErrorList(TErrorsDlg&) override { return Answer::Cancel; }
};

const std::vector<PartyGenerator::Party>& Parties()
{
    static const std::vector<PartyGenerator::Party> parties = [] {
        PartyGenerator generator(2026);
        std::vector<PartyGenerator::Party> list;
        for (int i = 0; i < 15000; ++i)
            list.push_back(generator.MakeParty());
        return list;
    }();
    return parties;
}

// The purpose of a payment that names its own document: most payments of a day pay an invoice or a contract of
// their own, so the number and date of each are new; a few carry no document at all.
QString OwnPurpose(std::mt19937& random, PurposeGenerator& purposes, const QString& number, const QDate& day)
{
    const QString date = day.addDays(-static_cast<int>(random() % 60)).toString(QStringLiteral("dd.MM.yyyy"));
    switch (random() % 8) {
    case 0:
    case 1:
    case 2:
        return QStringLiteral("Оплата по счету № %1 от %2 за товар. В т.ч. НДС 20% - %3 руб.")
            .arg(number, date)
            .arg(random() % 100000);
    case 3:
        return QStringLiteral("Предоставление займа по договору № %1 от %2. НДС не облагается").arg(number, date);
    case 4:
        return QStringLiteral("Возврат займа по договору %1 от %2 Без налога (НДС)").arg(number, date);
    case 5:
        return QStringLiteral("Погашение кредита по договору № %1 от %2. НДС не облагается").arg(number, date);
    case 6:
        return QStringLiteral("Арендная плата по дог. N%1 от %2, в т.ч. НДС (20%)").arg(number, date);
    default: {
        // The generator's own texts, kept for those without a number or date.
        const QString text = purposes.MakePurpose();
        const PurposeKeys keys = ExtractNumbersAndDates(text);
        if (keys.number.isEmpty() && keys.date == ZeroDate())
            return text;
        return QStringLiteral("Оплата за услуги по сч. %1 от %2, НДС не облагается").arg(number, date);
    }
    }
}

// A day of payments among 20,000 clients, as a real day goes: most purposes are unique; one payment in twelve
// follows a recent one as a part of the same payment (the same purpose, payer and recipient), so groups of two to
// five related payments appear; one in ten more repeats an earlier document's payer and recipient (the same INN to
// the same account) with a purpose of its own; one in twenty is the first operation on an account, one in two
// hundred names a listed party somewhere.
// The collectors of the collector day and their shares of its private payers: groups of 5,000 to 15,000 documents in
// a day of 100,000.
struct Collector
{
    const char* inn;
    const char* account;
    const char* bik;
    const char* name;
    int share; // of 25,000
};
const Collector kCollectors[] = {
    {"7701000001", "40702810100000000001", "044525225", "ПАО \"Мосэнергосбыт\"", 13500},
    {"7701000002", "40702810200000000002", "044525974", "ООО \"Маркетплейс\"", 6500},
    {"7701000003", "40101810800000000003", "044525000", "УФК по г. Москве (ИФНС)", 5000},
};

// A private payer without an INN paying a collector: his own account, the collector's INN and account.
void WritePrivatePayment(
    DbfFile& file, const QHash<QString, int>& index, std::mt19937& random, const QDate& day, unsigned seed, int r)
{
    auto text = [&](const char* name, const QString& value) {
        file.SetString(index.value(QLatin1String(name)), value);
    };
    int pick = static_cast<int>(random() % 25000);
    const Collector* collector = &kCollectors[0];
    for (const Collector& each : kCollectors) {
        collector = &each;
        if (pick < each.share)
            break;
        pick -= each.share;
    }
    const int person = static_cast<int>(random() % 1000000);
    file.SetDate(index.value(QStringLiteral("DATA")), day);
    text("AMR_R4", QStringLiteral("%1-%2").arg(seed).arg(r));
    text("VO", QStringLiteral("1001"));
    text("CURREN", QStringLiteral("643"));
    file.SetFloat(index.value(QStringLiteral("SUME")), 100 + static_cast<double>(random() % 1000000) / 100);
    text("PRIM_1",
         QStringLiteral("Оплата по лицевому счету %1 за %2").arg(person).arg(day.toString(QStringLiteral("MM.yyyy"))));
    text("B_PAYER", QStringLiteral("1"));
    text("B_RECIP", QString::number(random() % 3));
    file.SetInteger(index.value(QStringLiteral("TU0")), 2);
    text("NAMEU0", QStringLiteral("Плательщик %1").arg(person));
    text("ND0", QString());
    text("ACC_B0", QStringLiteral("408178109%1").arg(person, 11, 10, QLatin1Char('0')));
    text("BIK_B0", QStringLiteral("0445%1").arg(person % 1000, 5, 10, QLatin1Char('0')));
    text("BIK_R0", random() % 20 == 0 ? QStringLiteral("1") : QString());
    file.SetInteger(index.value(QStringLiteral("TU3")), 1);
    text("NAMEU3", QString::fromUtf8(collector->name));
    text("ND3", QString::fromLatin1(collector->inn));
    text("ACC_B3", QString::fromLatin1(collector->account));
    text("BIK_B3", QString::fromLatin1(collector->bik));
    text("BIK_R3", QString());
    file.SetDate(index.value(QStringLiteral("GR3")), QDate(2005, 1, 1));
}

void WriteDay(const QString& path, const QDate& day, int documents, unsigned seed, bool collectors = false)
{
    const std::vector<DbfField> fields = ExchangeLayout();
    QHash<QString, int> index;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        index.insert(fields[static_cast<size_t>(i)].name, i);
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    PurposeGenerator purposes(seed);
    PartyGenerator texts(seed + 1);
    std::mt19937 random(seed + 2);
    // Every pair of clients so far, and how many documents each pair has: a pair stops being repeated at five, so
    // no group grows beyond a real one.
    std::vector<std::pair<int, int>> pairs;
    QHash<qint64, int> pairUses;
    auto pairKey = [](const std::pair<int, int>& pair) {
        return static_cast<qint64>(pair.first) * 100000 + pair.second;
    };
    // The recent payments a part may follow: purpose, clients and the size of their group.
    struct Recent
    {
        QString purpose;
        std::pair<int, int> clients;
        int parts = 1;
    };
    std::vector<Recent> recent;
    for (int r = 0; r < documents; ++r) {
        file->Append();
        if (collectors && random() % 4 == 0) {
            WritePrivatePayment(*file, index, random, day, seed, r);
            file->Post();
            continue;
        }
        auto text = [&](const QString& name, const QString& value) { file->SetString(index.value(name), value); };
        QString purpose;
        std::pair<int, int> clients(static_cast<int>(random() % 20000), static_cast<int>(random() % 20000));
        Recent* followed = recent.empty() || random() % 12 != 0 ? nullptr : &recent[random() % recent.size()];
        if (followed && followed->parts < 2 + static_cast<int>(random() % 4)) {
            ++followed->parts;
            purpose = followed->purpose;
            clients = followed->clients;
        } else {
            purpose =
                OwnPurpose(random, purposes, QStringLiteral("%1%2").arg(seed).arg(r, 6, 10, QLatin1Char('0')), day);
            if (!pairs.empty() && random() % 10 == 0) {
                const std::pair<int, int> earlier = pairs[random() % pairs.size()];
                if (pairUses.value(pairKey(earlier)) < 5)
                    clients = earlier;
            }
            if (recent.size() < 64)
                recent.push_back({purpose, clients});
            else
                recent[random() % recent.size()] = {purpose, clients};
        }
        pairs.push_back(clients);
        ++pairUses[pairKey(clients)];
        if (random() % 200 == 0)
            purpose += u' ' + texts.MakeText(Parties());
        file->SetDate(index.value(QStringLiteral("DATA")), day);
        text(QStringLiteral("AMR_R4"), QStringLiteral("%1-%2").arg(seed).arg(r));
        text(QStringLiteral("VO"), QStringLiteral("1001"));
        text(QStringLiteral("CURREN"), QStringLiteral("643"));
        file->SetFloat(index.value(QStringLiteral("SUME")), 1000 + static_cast<double>(random() % 100000000) / 100);
        text(QStringLiteral("PRIM_1"), purpose.left(254));
        text(QStringLiteral("PRIM_2"), purpose.mid(254));
        text(QStringLiteral("B_PAYER"), QString::number(random() % 3));
        text(QStringLiteral("B_RECIP"), QString::number(random() % 3));
        for (const int n : {0, 3}) {
            const QString d = QString::number(n);
            const int client = n == 0 ? clients.first : clients.second;
            file->SetInteger(index.value(QStringLiteral("TU") + d), 1 + client % 3);
            text(QStringLiteral("NAMEU") + d, QStringLiteral("ООО \"Клиент номер %1\"").arg(client));
            text(QStringLiteral("ND") + d, QStringLiteral("77%1").arg(client, 8, 10, QLatin1Char('0')));
            text(QStringLiteral("ACC_B") + d, QStringLiteral("407028109%1").arg(client, 11, 10, QLatin1Char('0')));
            text(QStringLiteral("BIK_B") + d, QStringLiteral("0445%1").arg(client % 1000, 5, 10, QLatin1Char('0')));
            text(QStringLiteral("BIK_R") + d, random() % 20 == 0 ? QStringLiteral("1") : QString());
            file->SetDate(index.value(QStringLiteral("GR") + d), QDate(2005, 1, 1).addDays(client % 7800));
        }
        if (random() % 200 == 0)
            text(QStringLiteral("NAMEU0"), texts.MakeText(Parties()));
        file->Post();
    }
    file->Close();
}

// Ten rules that between them check every condition, the grouping ones alone and together.
const char* const kRules = R"([
  {"Name": "1+5", "Enable": 1, "EnRules": "100010000000000", "Days": 3, "Actions": "10010", "ActionVO": "6001"},
  {"Name": "2+6", "Enable": 1, "EnRules": "010001000000000", "Debet": "40702,40802-40807,^40817", "Sum1": 600000,
   "Actions": "00100", "ActionPRIZ6001": "1101"},
  {"Name": "3+4", "Enable": 1, "EnRules": "001100000000000", "Credit": "407", "Ground": "(займ|кредит)&^возврат",
   "Actions": "01000", "ActionDESCR_1": "займ"},
  {"Name": "7+9", "Enable": 1, "EnRules": "000000101000000", "OurPayer": 0, "Actions": "00001", "ActionColor": 255},
  {"Name": "8+10", "Enable": 1, "EnRules": "000000010100000", "OurReceiver": 1, "Actions": "10000",
   "ActionVO": "5003"},
  {"Name": "11+12+6", "Enable": 1, "EnRules": "000001000011000", "TypePayer": 4, "TypeReceiver": 0, "Sum1": 100000,
   "Actions": "00100", "ActionPRIZ6001": "1102"},
  {"Name": "13", "Enable": 1, "EnRules": "000000000000100", "MonthReg": 6, "Actions": "00100",
   "ActionPRIZ6001": "1103"},
  {"Name": "14", "Enable": 1, "EnRules": "000000000000010", "FirstOp": 0, "Actions": "00100",
   "ActionPRIZ6001": "1104"},
  {"Name": "15", "Enable": 1, "EnRules": "000000000000001", "Actions": "00001", "ActionColor": 65280},
  {"Name": "1+4+5+7", "Enable": 1, "EnRules": "100110100000000", "Days": 2, "Ground": "оплат|счет",
   "Actions": "10000", "ActionVO": "7001"}
])";

// Every field of every mark, in the grid's order.
QByteArray MarksDigest(KeyedStore& store)
{
    TableCursor marked(store, QString::fromLatin1(kOpersItTable), true);
    marked.SetIndexFieldNames(QStringLiteral("ForDate;Group;VO"));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (marked.First(); !marked.Eof(); marked.Next()) {
        for (int i = 0; i < marked.FieldCount(); ++i)
            hash.addData(marked.Field(i).AsString().toUtf8().append('|'));
        hash.addData("\n");
    }
    return hash.result().toHex();
}

const char* const kConditionNames[] = {
    "marking",           "1 window",        "2 debit accounts",   "3 credit accounts",
    "4 keywords",        "5 number+date",   "6 amount",           "7 INN to account",
    "8 account to INN",  "9 payer ours",    "10 recipient ours",  "11 payer kind",
    "12 recipient kind", "13 registration", "14 first operation", "15 terrorist list"};
} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    PrintedDialogs dialogs;
    InstallDialogs(&dialogs);
    const QStringList arguments = app.arguments();
    const bool collector = arguments.contains(QStringLiteral("--collector"));
    const int documents = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 100000;
    QTemporaryDir folder;
    folder.setAutoRemove(qEnvironmentVariableIsEmpty("MIRTA_BENCH_KEEP"));
    if (!folder.autoRemove())
        std::printf("working folder: %s\n", qPrintable(folder.path()));
    const QDir work(folder.path());
    QDir::setCurrent(folder.path());
    auto store = KeyedStore::Open(work.filePath(QStringLiteral("mirta.db")));
    if (const RuleImportResult rules = ImportRules(*store, kRules, true); !rules.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(rules.error));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    std::vector<TerrorEntry> entries;
    for (const PartyGenerator::Party& party : Parties())
        entries.push_back({static_cast<int>(entries.size()), MakeTerrorExpression(party.name, party.type), party.name});
    auto terror = std::make_shared<const TerrorList>(std::move(entries));
    std::printf("terrorist list: %zu parties compiled in %.2f s\n", terror->Entries().size(),
                static_cast<double>(timer.elapsed()) / 1000.0);

    const QDate earlier(2026, 3, 2);
    const QDate day(2026, 3, 3);
    const QString path = work.filePath(QStringLiteral("day.dbf"));
    WriteDay(path, earlier, documents / 5, 1, collector);
    DayLoad(*store).LoadFile(path, CurrentProgress());
    WriteDay(path, day, documents, 2, collector);
    timer.restart();
    const DayLoad::Result loaded = DayLoad(*store).LoadFile(path, CurrentProgress());
    const double loadSeconds = static_cast<double>(timer.elapsed()) / 1000.0;
    std::printf("loaded %lld documents of the %s day in %.2f s (not counted below)\n",
                static_cast<long long>(loaded.read), collector ? "collector" : "realistic", loadSeconds);

    const std::vector<TRule> rules = LoadRules(*store);
    DayProcessor processor(*store, rules);
    processor.UseTerrorList(terror);
    int rows = 0;
    processor.writeRow = [&](TableCursor&, int) { ++rows; };
    DayProcessor::ConditionTimes times;
    processor.MeasureConditions(&times);
    const long before = PeakKilobytes();
    const double cpuBefore = CpuSeconds();
    timer.restart();
    const DayProcessor::Totals totals = processor.ProcessDay(day, loaded.read, CurrentProgress());
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("processed %lld documents by %zu rules: %.2f s wall, %.2f s processor; %lld marks, %d groups, %d "
                "rows; peak RSS %ld KB before the run, %ld KB after\n",
                static_cast<long long>(totals.documents), rules.size(), seconds, cpu,
                static_cast<long long>(totals.marks), totals.groups, rows, before, PeakKilobytes());
    std::printf("load and processing: %.2f s; marks digest %s\n", loadSeconds + seconds,
                MarksDigest(*store).constData());
    std::printf("%-20s %12s %10s %12s\n", "condition", "evaluations", "seconds", "us each");
    for (size_t n = 1; n <= 16; ++n) {
        const size_t i = n % 16; // the marking last
        const double spent = static_cast<double>(times.nanoseconds[i]) / 1e9;
        const qint64 count = times.evaluations[i];
        std::printf("%-20s %12lld %10.3f %12.2f\n", kConditionNames[i], static_cast<long long>(count), spent,
                    count > 0 ? spent * 1e6 / static_cast<double>(count) : 0.0);
    }

    // Condition 15 the plain way: every expression evaluated in turn, on the texts the condition screens.
    PurposeGenerator purposes(2);
    PartyGenerator texts(3);
    const int sample = 20;
    qint64 plainNs = 0;
    for (int i = 0; i < sample; ++i) {
        const QString purpose = purposes.MakePurpose();
        const QString payer = QStringLiteral("ООО \"Клиент номер %1\"").arg(i);
        const QString recipient = texts.MakeText(Parties());
        QElapsedTimer one;
        one.start();
        if (terror->FindByEvaluation(purpose) < 0 && terror->FindByEvaluation(payer) < 0)
            terror->FindByEvaluation(recipient);
        plainNs += one.nsecsElapsed();
    }
    const double perDocument = static_cast<double>(plainNs) / sample / 1e9;
    std::printf("condition 15 by plain evaluation: %.3f s per document on %d documents; x %lld evaluations = %.0f s "
                "(compiled: %.3f s)\n",
                perDocument, sample, static_cast<long long>(times.evaluations[15]),
                perDocument * static_cast<double>(times.evaluations[15]),
                static_cast<double>(times.nanoseconds[15]) / 1e9);
    return 0;
}
