// The register's "Передать в Excel" without windows: messages with five participants each, every field filled,
// written into a new workbook in 30 columns (the eight shipped ones, amounts, dates, codes, composed addresses and
// participants' fields). The peak resident memory is taken for the write alone (the high-water mark is reset
// before it), at 1,000 and at 10,000 messages: a streamed book keeps it the same at both.
//
//   xlsx_bench [--benchmark_...]

#include "app/ProgramTables.h"
#include "common/Progress.h"
#include "reports/ExcelColumns.h"
#include "reports/MessageExcelExport.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>

namespace {

// The 30 columns: the shipped eight first.
const char* const kColumns[] = {
    "NUMB_P", "DATE_P", "DATA",    "VO",    "SUME",   "NAMEU0", "NAMEU3", "PRIM", "SUM",    "CURREN",
    "DESCR",  "DOP_V",  "DATE_S",  "BIK_S", "STATUS", "ND0",    "RG0",    "GR0",  "AMR0",   "ADRESS0",
    "ACC_B0", "BIK_B0", "NAME_B0", "ND3",   "AMR3",   "ACC_B3", "BIK_B3", "TU0",  "NAMEU1", "VD01",
};

// Builds the store at `file` inside one transaction. For each of `count` messages it appends five
// participant records and then one message record that links them through IDU0..IDU4, so 1,000
// messages give 5,000 participant records. Last, it switches on the 30 columns of kColumns.
void MakeDatabase(const QString& file, int count)
{
    auto store = KeyedStore::Open(file);
    KeyedStore::Transaction transaction(*store);
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    // One cursor per participant table, indexed by the participant digit n that ends every field
    // name of that table.
    std::array<std::unique_ptr<TableCursor>, 5> participants;
    for (int n = 0; n < 5; ++n)
        participants[static_cast<size_t>(n)] = std::make_unique<TableCursor>(*store, ParticipantTable(n));
    const QString name = QStringLiteral("Общество с ограниченной ответственностью «Торговый дом Северное сияние»");
    const QString ground = QStringLiteral("Оплата по договору поставки оборудования № 17/2026-П от 12.03.2026, "
                                          "счет на оплату 448, в том числе НДС 20 %");
    for (int r = 0; r < count; ++r) {
        std::array<qint64, 5> ids{};
        for (int n = 0; n < 5; ++n) {
            TableCursor& u = *participants[static_cast<size_t>(n)];
            const QString d = QString::number(n);
            u.Append();
            // Each text value is cut to the field's declared size, so the long company name plus
            // the record number still fits the column.
            auto text = [&](const QString& field, const QString& value) {
                u.Field(field).SetAsString(value.left(u.Field(field).Size()));
            };
            // TU cycles through 1, 2 and 3 over records and participants: r = 4, n = 1 gives 1 + 5
            // % 3 = 3.
            u.Field(QStringLiteral("TU") + d).SetAsInteger(1 + (r + n) % 3);
            text(QStringLiteral("NAMEU") + d, name + u' ' + QString::number(r));
            // The two address groups share one layout: the prefix, a part letter and the digit,
            // such as AMR_R0 or ADRESS_O4.
            for (const char* part : {"AMR_", "ADRESS_"}) {
                const QString prefix = QString::fromLatin1(part);
                text(prefix + u'R' + d, QStringLiteral("Тверской р-н"));
                text(prefix + u'G' + d, QStringLiteral("Москва"));
                text(prefix + u'U' + d, QStringLiteral("Тверская"));
                text(prefix + u'D' + d, QString::number(r % 200 + 1));
                text(prefix + u'O' + d, QString::number(r % 90 + 1));
            }
            // The record number is padded to six digits, so the numbers stay distinct per message:
            // r = 42 gives "7707000042".
            text(QStringLiteral("ND") + d, QStringLiteral("7707%1").arg(r, 6, 10, QLatin1Char('0')));
            text(QStringLiteral("RG") + d, QStringLiteral("1027700%1").arg(r, 6, 10, QLatin1Char('0')));
            text(QStringLiteral("VD") + d + u'1', QStringLiteral("45 01 %1").arg(r, 6, 10, QLatin1Char('0')));
            // Birth or registration dates cycle through 9,000 days counted from 1 January 1990.
            u.Field(QStringLiteral("GR") + d).SetAsDate(QDate(1990, 1, 1).addDays(r % 9000));
            // Bank fields are filled only for participants 0 and 3, which are the only ones
            // kColumns asks for (ACC_B0, BIK_B0, NAME_B0, ACC_B3, BIK_B3).
            if (n == 0 || n == 3) {
                text(QStringLiteral("ACC_B") + d, QStringLiteral("40702810%1").arg(r, 12, 10, QLatin1Char('0')));
                text(QStringLiteral("NAME_B") + d, QStringLiteral("ПАО СБЕРБАНК"));
                text(QStringLiteral("BIK_B") + d, QStringLiteral("044525225"));
            }
            u.Post();
            // The bookmark is taken after Post and is stored in the message's IDU field as the
            // link to this participant.
            ids[static_cast<size_t>(n)] = u.Bookmark();
        }
        messages.Append();
        messages.Field(QStringLiteral("NUMB_P")).SetAsInteger(r + 1);
        messages.Field(QStringLiteral("VO")).SetAsString(QStringLiteral("1001"));
        messages.Field(QStringLiteral("DOP_V")).SetAsString(QStringLiteral("0001"));
        // DATA falls 0 to 4 days before DATE_P, so messages carry five different dates.
        messages.Field(QStringLiteral("DATA")).SetAsDate(QDate(2026, 12, 10).addDays(-(r % 5)));
        messages.Field(QStringLiteral("DATE_P")).SetAsDate(QDate(2026, 12, 10));
        messages.Field(QStringLiteral("CURREN")).SetAsString(QStringLiteral("643"));
        // Amounts grow by 13.37 per message: r = 1000 gives 613370.
        messages.Field(QStringLiteral("SUME")).SetAsFloat(600000 + r * 13.37);
        messages.Field(QStringLiteral("SUM")).SetAsFloat(600000 + r * 13.37);
        messages.Field(QStringLiteral("PRIM_1")).SetAsString((ground + u' ' + QString::number(r)).left(254));
        messages.Field(QStringLiteral("DESCR_1")).SetAsString(name);
        messages.Field(QStringLiteral("BIK_S")).SetAsString(QStringLiteral("044525999"));
        // Five hundred messages share a file number: r = 0..499 gives 1, and r = 500 gives 2.
        messages.Field(QStringLiteral("NUMFILE")).SetAsInteger(1 + r / 500);
        for (int n = 0; n < 5; ++n)
            messages.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(ids[static_cast<size_t>(n)]);
        messages.Post();
    }

    // Maps each column's field name to its id; std::map::at below throws std::out_of_range if a
    // name in kColumns is not among the store's columns.
    std::map<QString, qint64> columnIds;
    for (const ExcelColumn& column : ReadExcelColumns(*store))
        columnIds[column.field] = column.id;
    // Pairs of column id and on-switch, in kColumns order, which becomes the order of the columns
    // in the book.
    std::vector<std::pair<qint64, bool>> order;
    for (const char* field : kColumns)
        order.emplace_back(columnIds.at(QString::fromLatin1(field)), true);
    SaveExcelColumns(*store, order); // the rest keep their switch: off
    // Nothing is committed until every record and the column order are in place.
    transaction.Commit();
}

// The resident high-water mark starts again from what the process holds now (Linux: /proc/self/clear_refs).
void ResetPeak()
{
    // If the file cannot be opened nothing is written, and the high-water mark then counts from
    // the start of the process.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// VmHWM of /proc/self/status in kilobytes; the getrusage peak when it cannot be read.
long PeakSinceReset()
{
    // A line such as "VmHWM:   95000 kB" loses its six-character label, is trimmed and split at
    // spaces, and its first word gives 95000.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return PeakKilobytes();
}

// Resident memory in kilobytes, parsed as in PeakSinceReset; 0 when unreadable, and the growth is
// then the whole peak.
long ResidentNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// The database is built and the message bookmarks are collected once per size, outside the
// measured loop. Each iteration then writes the whole book afresh, and the CPU time and the peak
// growth over the resident size just before the write are recorded.
void BM_MessagesToExcel(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QDir work(folder.path());
    MakeDatabase(work.filePath(QStringLiteral("mirta.db")), count);
    auto store = KeyedStore::Open(work.filePath(QStringLiteral("mirta.db")));
    // The reading cursor lives only in this block, so it is closed before the first measured
    // write.
    QList<qint64> ids;
    {
        TableCursor messages(*store, QString::fromLatin1(kMessageTable), true);
        for (messages.First(); !messages.Eof(); messages.Next())
            ids.append(messages.Bookmark());
    }
    const QString book = work.filePath(QStringLiteral("book.xlsx"));
    double cpu = 0;
    long growth = 0;
    for (auto _ : state) {
        const long before = ResidentNow();
        ResetPeak();
        const double start = CpuSeconds();
        MessageExcelExport run(*store);
        QString reason;
        // A failed write, or a book whose row count differs from the number of messages, ends the
        // run with the reason and leaves the counters with what was measured so far.
        if (!run.Write(ids, book, CurrentProgress(), &reason) || run.Rows() != count) {
            state.SkipWithError(qPrintable(QStringLiteral("the book was not written: %1").arg(reason)));
            break;
        }
        cpu += CpuSeconds() - start;
        // Growth is the peak minus the resident size before the write, and the largest of the
        // iterations is kept: a resident size of 80,000 kB before the write and a peak of 95,000
        // kB give 15,000 kB, reported as about 14.6 MiB.
        growth = std::max(growth, PeakSinceReset() - before);
    }
    // The divisor is at least 1, so a run skipped before its first iteration does not divide by
    // zero.
    state.counters["cpu_s"] = cpu / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["peak_growth_MiB"] = static_cast<double>(growth) / 1024.0;
    // The size of the book left by the last iteration.
    state.counters["book_KiB"] = static_cast<double>(QFile(book).size()) / 1024.0;
}
// Three fixed iterations at each size, timed by wall clock and reported in milliseconds.
BENCHMARK(BM_MessagesToExcel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The program's tables are installed before any benchmark opens a store.
    InstallTables(ProgramTables());
    QCoreApplication app(argc, argv);
    // Takes the --benchmark_ options off the command line before the runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
