// Exchange records from outside: any file given to the import goes through the reader, the mapping onto a new
// message and the message object's control. Whatever the file holds, each record either becomes a whole message
// (its five participants with it) or leaves nothing, and nothing escapes but the errors the import reports.
#include "FuzzTarget.h"
#include "control/ControlDirectories.h"
#include "exchange/ImportRun.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <array>
#include <memory>

namespace {
qint64 Count(KeyedStore& store, const QString& table)
{
    Statement count = store.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    count.Step();
    return count.ColumnInt(0);
}

std::array<qint64, 6> Counts(KeyedStore& store)
{
    std::array<qint64, 6> counts{Count(store, QString::fromLatin1(kMessageTable))};
    for (int n = 0; n < kParticipantCount; ++n)
        counts[static_cast<size_t>(n) + 1] = Count(store, ParticipantTable(n));
    return counts;
}

struct Session
{
    std::unique_ptr<KeyedStore> store;
    std::shared_ptr<const ControlDirectories> directories;
    int inputs = 0;
};

// A database in memory, opened again now and then so that a long run does not grow it without end.
Session& CurrentSession()
{
    static Session session;
    if (!session.store || ++session.inputs > 500) {
        session.directories.reset();
        session.store.reset();
        session.store = KeyedStore::OpenInMemory();
        session.directories = ControlDirectories::Open(*session.store);
        session.inputs = 0;
    }
    return session;
}
} // namespace

MIRTA_FUZZ_TARGET(import)
{
    FuzzWorkFolder();
    Session& session = CurrentSession();
    const auto before = Counts(*session.store);

    TableCursor messages(*session.store, QString::fromLatin1(kMessageTable));
    ImportOptions options;
    // The header's date of last change, which the reader passes over, chooses the settings too, so every
    // combination is reached.
    options.keepNumbers = size > 1 && (data[1] & 1) != 0;
    options.control = size > 2 && (data[2] & 1) == 0;
    ImportRun run(messages, options, session.directories);
    qint64 reported = 0;
    run.onRecord = [&](const ImportedRecord& record, TForm2&) {
        ++reported;
        FUZZ_CHECK(record.imported() || !record.errors.isEmpty(), QStringLiteral("record %1").arg(record.record));
    };
    const ImportRun::FileResult result = run.ImportFile(FuzzScratchFile(data, size));

    const auto after = Counts(*session.store);
    FUZZ_CHECK(
        result.loaded <= result.records && result.records == reported,
        QStringLiteral("%1 records, %2 loaded, %3 reported").arg(result.records).arg(result.loaded).arg(reported));
    FUZZ_CHECK(result.hadErrors == (result.loaded < result.records),
               QStringLiteral("%1 records, %2 loaded").arg(result.records).arg(result.loaded));
    for (size_t table = 0; table < after.size(); ++table) {
        FUZZ_CHECK(after[table] - before[table] == result.loaded, QStringLiteral("table %1 grew by %2 for %3 messages")
                                                                      .arg(table)
                                                                      .arg(after[table] - before[table])
                                                                      .arg(result.loaded));
    }
    return 0;
}
