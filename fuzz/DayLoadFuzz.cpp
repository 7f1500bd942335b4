// Day files from the accounting system: any file given to the day load goes through the reader, the copy of its
// fields into the documents and the purpose keys. A load either refuses the file or stores each new document whole,
// with its one key record.
#include "FuzzTarget.h"
#include "common/Progress.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayTables.h"
#include "store/KeyedStore.h"

#include <memory>

namespace {
qint64 Count(KeyedStore& store, const char* table)
{
    Statement count = store.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    count.Step();
    return count.ColumnInt(0);
}

KeyedStore& CurrentStore()
{
    static std::unique_ptr<KeyedStore> store;
    static int inputs = 0;
    if (!store || ++inputs > 500) {
        store.reset();
        store = KeyedStore::OpenInMemory();
        inputs = 0;
    }
    return *store;
}
} // namespace

MIRTA_FUZZ_TARGET(day_load)
{
    FuzzWorkFolder();
    KeyedStore& store = CurrentStore();
    const qint64 documentsBefore = Count(store, kOpersTable);
    const qint64 keysBefore = Count(store, kKeywordsTable);

    DayLoad load(store);
    const DayLoad::Result result = load.LoadFile(FuzzScratchFile(data, size), CurrentProgress());

    const qint64 documents = Count(store, kOpersTable) - documentsBefore;
    const qint64 keys = Count(store, kKeywordsTable) - keysBefore;
    const QString counts = QStringLiteral("state %1: %2 read, %3 added; %4 documents and %5 keys stored")
                               .arg(static_cast<int>(result.state))
                               .arg(result.read)
                               .arg(result.added)
                               .arg(documents)
                               .arg(keys);
    FUZZ_CHECK(result.added <= result.read, counts);
    if (result.state == DayLoad::State::Loaded) {
        // Nothing of the day was there before (no question was answered "yes"), so every document is new.
        FUZZ_CHECK(documents == result.added && keys == result.added, counts);
    } else {
        FUZZ_CHECK(documents == keys, counts);
    }
    return 0;
}
