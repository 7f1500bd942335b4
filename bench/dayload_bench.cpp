// Loading a day of the accounting system: a file of 100,000 payment documents in the full exchange layout, with
// purposes of every usual shape, loaded into a fresh database (documents and their purpose keys), then loaded again
// (every document known). Prints the time of each load and the peak memory; the goal is under 20 seconds for the
// first load, with memory that does not grow with the file.
//
//   dayload_bench [DOCUMENTS]
//   dayload_bench --write FILE [DOCUMENTS]   only writes the day's file (for bench/dayload_compare.sh)

#include "app/ProgramTables.h"
#include "common/Dialogs.h"
#include "common/Progress.h"
#include "dayselect/DayLoad.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"

#include "ExchangeLayout.h"
#include "PurposeGenerator.h"

#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {
// Any box the load shows goes to stderr: a failing load says why.
class PrintedDialogs final : public Dialogs
{
public:
    // The caption and text go to stderr and Cancel is returned, so a load that asks a question
    // takes the refusing answer.
    Answer Message(const QString& caption, const QString& text, MsgIcon, unsigned) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return Answer::Cancel;
    }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QStringList OpenFiles(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    Answer ShowErrorList(TErrorsDlg&) override { return Answer::Cancel; }
};

// Writes a day's file of `documents` records in the exchange layout. Fixed seeds for the purposes
// and the numbers make every call with the same count write the same records, which is why the
// second load in main finds every document already known.
void WriteDay(const QString& path, int documents)
{
    const std::vector<DbfField> fields = ExchangeLayout();
    // The index maps each field name to its column position, so the setters below can address
    // fields by name.
    QHash<QString, int> index;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i)
        index.insert(fields[static_cast<size_t>(i)].name, i);
    DbfFile::Create(path, fields);
    auto file = DbfFile::Open({}, path, false);
    PurposeGenerator purposes(20260302);
    std::mt19937 random(11);
    const QDate day(2026, 3, 2);
    for (int r = 0; r < documents; ++r) {
        file->Append();
        auto text = [&](const QString& name, const QString& value) { file->SetString(index.value(name), value); };
        const QString purpose = purposes.MakePurpose();
        file->SetDate(index.value(QStringLiteral("DATA")), day);
        // This number is unique per document: document 0 gets "900000000" and document 5 gets
        // "900000005".
        text(QStringLiteral("AMR_R4"), QStringLiteral("%1").arg(900000000 + r));
        text(QStringLiteral("VO"), QStringLiteral("1001"));
        text(QStringLiteral("CURREN"), QStringLiteral("643"));
        // The amount runs from 1000.00 up to 100999.99, since random() % 10000000 divided by 100
        // gives 0 to 99999.99.
        file->SetFloat(index.value(QStringLiteral("SUME")), 1000 + static_cast<double>(random() % 10000000) / 100);
        // The purpose is split across two fields. A 300-character purpose puts 254 characters in
        // PRIM_1 and the remaining 46 in PRIM_2. A purpose of 254 characters or fewer leaves
        // PRIM_2 empty.
        text(QStringLiteral("PRIM_1"), purpose.left(254));
        text(QStringLiteral("PRIM_2"), purpose.mid(254));
        text(QStringLiteral("B_PAYER"), QString::number(random() % 3));
        text(QStringLiteral("B_RECIP"), QString::number(random() % 3));
        // The same set of fields is filled for the participant suffixes 0 and 3, each time with
        // its own random client.
        for (const int n : {0, 3}) {
            const QString d = QString::number(n);
            // Client 12345 traces as follows. TU is 1 + 0 = 1. ND is "7700012345". ACC_B is
            // "40702810900000012345". BIK_B is "044500345". GR is 1 January 2005 plus 5345 days.
            const int client = static_cast<int>(random() % 20000);
            file->SetInteger(index.value(QStringLiteral("TU") + d), 1 + client % 3);
            text(QStringLiteral("NAMEU") + d, QStringLiteral("ООО \"Клиент номер %1\"").arg(client));
            text(QStringLiteral("ND") + d, QStringLiteral("77%1").arg(client, 8, 10, QLatin1Char('0')));
            text(QStringLiteral("ACC_B") + d, QStringLiteral("407028109%1").arg(client, 11, 10, QLatin1Char('0')));
            text(QStringLiteral("BIK_B") + d, QStringLiteral("0445%1").arg(client % 1000, 5, 10, QLatin1Char('0')));
            text(QStringLiteral("AMR_G") + d, QStringLiteral("Москва"));
            text(QStringLiteral("AMR_U") + d, QStringLiteral("Тверская"));
            file->SetDate(index.value(QStringLiteral("GR") + d), QDate(2005, 1, 1).addDays(client % 7000));
        }
        file->Post();
    }
    file->Close();
}
} // namespace

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    PrintedDialogs dialogs;
    InstallDialogs(&dialogs);
    // The write mode needs both the flag and a path. A lone "--write" falls through to the
    // benchmark, where atoi turns it into 0 documents.
    if (argc > 2 && std::strcmp(argv[1], "--write") == 0) {
        WriteDay(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 100000);
        return 0;
    }
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir folder;
    const QDir work(folder.path());
    // The current folder is moved to the temporary one, so anything the load writes beside its
    // file stays there.
    QDir::setCurrent(folder.path());
    const QString path = work.filePath(QStringLiteral("day.dbf"));
    auto store = KeyedStore::Open(work.filePath(QStringLiteral("mirta.db")));

    // Both runs use the same store. The second run's file repeats the first one's documents, so it
    // measures loading documents that are already present.
    for (const char* run : {"first load", "second load (all known)"}) {
        // The load deletes its file.
        WriteDay(path, documents);
        // The peak printed before the load is compared with the peak printed after it. Memory that
        // grows with the file shows up as the gap between the two.
        const long before = PeakKilobytes();
        const double cpuBefore = CpuSeconds();
        QElapsedTimer timer;
        timer.start();
        // A fresh DayLoad is made for each run on the shared store.
        const DayLoad::Result result = DayLoad(*store).LoadFile(path, CurrentProgress());
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
        const double cpu = CpuSeconds() - cpuBefore;
        std::printf("%s: %lld documents read, %lld new, %.2f s wall, %.2f s processor (%.0f documents/s); peak RSS "
                    "%ld KB before, %ld KB after\n",
                    run, static_cast<long long>(result.read), static_cast<long long>(result.added), seconds, cpu,
                    static_cast<double>(result.read) / seconds, before, PeakKilobytes());
        // Only the read count is checked. The new-document count is printed but never compared.
        if (result.read != documents) {
            std::fprintf(stderr, "the load stopped in state %d\n", static_cast<int>(result.state));
            return 1;
        }
    }
    return 0;
}
