#include "TempWorkDir.h"
#include "common/OwnTemporaryFile.h"
#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "store/ReadSnapshot.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {
qint64 Count(KeyedStore& store, const QString& table)
{
    Statement count = store.Prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    count.Step();
    return count.ColumnInt(0);
}

void AddMessage(KeyedStore& store, const QString& table, int number)
{
    store.Exec(QStringLiteral("INSERT INTO %1 (NUMB_P) VALUES (%2)").arg(table).arg(number));
}

// The files this process has open under `folder`, as /proc shows them: an unlinked one ends in " (deleted)".
QStringList OpenFilesUnder(const QString& folder)
{
    QStringList files;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& descriptor : descriptors.entryList(QDir::Files | QDir::System)) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(descriptors.filePath(descriptor)).constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        const QString file = QFile::decodeName(QByteArray(target, length));
        if (file.startsWith(folder + u'/'))
            files.append(file);
    }
    return files;
}

// Another process writing the same database: mirta-tool importing one more rule.
int ImportRuleElsewhere(const TempWorkDir& work)
{
    QProcess tool;
    tool.start(QStringLiteral(MIRTA_TOOL), {QStringLiteral("rules"), QStringLiteral("import"), work.File("rule.json"),
                                            QStringLiteral("--workdir"), work.Path()});
    if (!tool.waitForFinished(60000))
        return -1;
    const QByteArray errors = tool.readAllStandardError();
    EXPECT_EQ(errors, QByteArray());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Any code of the process may open and close the database, its log and its shared memory (a file dialog telling
// their type does). Another program's writes must still go into the same log as ours, and its close must not take
// the log for unused and delete it from under us: both programs' writes stay, whoever closes last.
TEST(DescriptionLocks, OtherCodeOfTheProcessClosingTheFilesKeepsTheLogShared)
{
    TempWorkDir work;
    work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Bases]\nMirta=.\\\n"));
    work.Write(QStringLiteral("rule.json"), QStringLiteral(R"([{"Name": "Схожие", "Enable": 1,
        "EnRules": "000010000000000", "Actions": "10000", "ActionVO": "6001"}])"));
    const QString database = work.File(QStringLiteral("mirta.db"));
    const QString messages = QString::fromLatin1(kMessageTable);
    const QString rules = QString::fromLatin1(kRulesTable);
    auto store = KeyedStore::Open(database);
    AddMessage(*store, messages, 1);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile file(database + QLatin1String(suffix));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << suffix;
        EXPECT_FALSE(file.read(16).isEmpty()) << suffix;
        file.close();
    }
    ASSERT_EQ(ImportRuleElsewhere(work), 0);
    EXPECT_EQ(Count(*store, rules), 1);
    AddMessage(*store, messages, 2);
    for (const QString& file : OpenFilesUnder(work.Path()))
        EXPECT_FALSE(file.endsWith(QLatin1String(" (deleted)"))) << file.toStdString();
    ASSERT_EQ(ImportRuleElsewhere(work), 0);
    EXPECT_EQ(Count(*store, rules), 2);
    EXPECT_EQ(Count(*store, messages), 2);
    store.reset();

    auto reopened = KeyedStore::Open(database);
    EXPECT_EQ(Count(*reopened, rules), 2);
    EXPECT_EQ(Count(*reopened, messages), 2);
}

// Two connections of one process share the locks of a file as the process's own: whichever of them takes a lock,
// drops it or closes, the other reads and writes on, in the database (its log) as in an attached archive (its
// rollback journal), beside a connection that only reads. Once all are closed nothing of the store stays open, and the
// last close removes the log.
TEST(DescriptionLocks, ConnectionsOfOneProcessWorkTogether)
{
    TempWorkDir work;
    const QString database = work.File(QStringLiteral("mirta.db"));
    KeyedStore::Open(database)->Exec(QStringLiteral("INSERT INTO mirta_dbt (NUMB_P) VALUES (0)"));
    // A reader locks first, the file open for reading alone, and closes before the writers.
    std::unique_ptr<KeyedStore> reader = KeyedStore::OpenReadOnly(database, {});
    EXPECT_EQ(Count(*reader, QString::fromLatin1(kMessageTable)), 1);
    std::unique_ptr<KeyedStore> a = KeyedStore::Open(database);
    const QString archive = work.File(QStringLiteral("2025.dbt"));
    {
        OwnTemporaryFile file(archive);
        ASSERT_TRUE(file.Create());
        ASSERT_EQ(MessageArchive::WriteInto(*a, file).messages, 1);
        ASSERT_TRUE(file.RenameOver());
    }
    const QString copy = work.File(QStringLiteral("mirtaarh.dbt"));
    MessageArchive::ReplaceFile(archive, copy);
    std::unique_ptr<KeyedStore> b = KeyedStore::Open(database);
    MessageArchive::Attach(*a, copy);
    MessageArchive::Attach(*b, copy);

    // Steps of "connection action": a statement, "+" to add a message, "=N" to find N messages, "close" and "open".
    // SQLite moves a lock shared by both connections through whichever of them takes it first or drops it last.
    const char* const phases[] = {
        // Readers overlapping, the first to start ending first; then the other one writes first.
        "a BEGIN; a =1; b BEGIN; b =1; a COMMIT; b COMMIT; b +; a =2; a +; b =3",
        "b BEGIN; b =3; a BEGIN; a =3; b COMMIT; a COMMIT; a +; b =4; b +; a =5",
        // The last to start ending first.
        "a BEGIN; a =5; b BEGIN; b =5; b COMMIT; a COMMIT; b +; a =6; a +; b =7",
        // A writer with a reader beside it.
        "a BEGIN IMMEDIATE; a +; b =7; a COMMIT; b =8",
        // A connection closed while the other reads, then opened again; the one open longer closes first.
        "b BEGIN; b =8; a close; b COMMIT; b +; a open; a =9; a +; b close; a +; b open; b =11; b +; a =12",
    };
    for (const QString& table : {QString::fromLatin1(kMessageTable), MessageArchive::MessageTable()}) {
        // Each table starts with the one message the archive was written with.
        int number = 1;
        for (const char* phase : phases) {
            for (const QString& step : QString::fromLatin1(phase).split(QLatin1String("; "))) {
                const std::string where = table.toStdString() + ": " + step.toStdString();
                std::unique_ptr<KeyedStore>& store = step[0] == u'a' ? a : b;
                const QString action = step.mid(2);
                try {
                    if (action == QLatin1String("close")) {
                        store.reset();
                    } else if (action == QLatin1String("open")) {
                        store = KeyedStore::Open(database);
                        MessageArchive::Attach(*store, copy);
                    } else if (action == QLatin1String("+")) {
                        AddMessage(*store, table, number++);
                    } else if (action.startsWith(u'=')) {
                        EXPECT_EQ(Count(*store, table), action.mid(1).toLongLong()) << where;
                    } else {
                        store->Exec(action);
                    }
                } catch (const StoreError& error) {
                    FAIL() << where << ": " << error.Message().toStdString();
                }
            }
        }
    }
    EXPECT_EQ(Count(*reader, QString::fromLatin1(kMessageTable)), 12);
    reader.reset();
    a.reset();
    b.reset();
    EXPECT_EQ(OpenFilesUnder(work.Path()), QStringList());
    EXPECT_FALSE(QFile::exists(database + QLatin1String("-wal")));
    EXPECT_FALSE(QFile::exists(copy + QLatin1String("-journal")));
}
} // namespace

namespace {
// A program opening a new database (or one a later version adds to) while another is writing it waits for the
// write to end, then completes the tables, instead of failing on finding the file changed since it looked.
TEST(SharedDatabase, OpeningWaitsForAnotherWriter)
{
    TempWorkDir work;
    const QString database = work.File(QStringLiteral("mirta.db"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE; CREATE TABLE notes(text);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    QString failure;
    std::thread opening([&] {
        try {
            KeyedStore::Open(database);
        } catch (const StoreError& error) {
            failure = error.Message();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    opening.join();
    sqlite3_close(other);
    EXPECT_EQ(failure.toStdString(), "");
    auto store = KeyedStore::Open(database);
    EXPECT_EQ(Count(*store, QString::fromLatin1(kMessageTable)), 0);
    EXPECT_EQ(Count(*store, QStringLiteral("notes")), 0);
}
} // namespace

namespace {
// Where the system has no open-file-description locks the store cannot keep its locks from the rest of the process,
// and refuses the database, naming it, before anything is written.
TEST(DescriptionLocks, RefusedWhereTheSystemHasNone)
{
    TempWorkDir work;
    work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Bases]\nMirta=.\\\n"));
    work.Write(QStringLiteral("rule.json"), QStringLiteral(R"([{"Name": "Схожие"}])"));
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_DESCRIPTION_LOCKS));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(MIRTA_TOOL), {QStringLiteral("rules"), QStringLiteral("import"), work.File("rule.json"),
                                            QStringLiteral("--workdir"), work.Path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 2);
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("не поддерживает блокировки"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(work.File(QStringLiteral("mirta.db")))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(work.File(QStringLiteral("mirta.db"))));
}
} // namespace

namespace {
// Stands in for a connection's busy time: counts how often it found the database locked and gives up after `tries`
// waits of 5 ms, so that a test knows when the connection is waiting for another's lock.
struct BusyWatch
{
    explicit BusyWatch(KeyedStore& store, int limit) : tries(limit)
    {
        sqlite3_busy_handler(store.Handle(), &BusyWatch::Wait, this);
    }
    static int Wait(void* self, int count)
    {
        auto* watch = static_cast<BusyWatch*>(self);
        ++watch->waits;
        if (count >= watch->tries)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    }
    int tries;
    std::atomic<int> waits{0};
};

std::vector<qint64> Numbers(KeyedStore& store)
{
    std::vector<qint64> numbers;
    Statement select = store.Prepare(QStringLiteral("SELECT NUMB_P FROM %1 ORDER BY NUMB_P").arg(kMessageTable));
    while (select.Step())
        numbers.push_back(select.ColumnInt(0));
    return numbers;
}

// A writer that reads before it writes (a rule import, a message save) while another program commits in between:
// its write must wait for the other one or come first, never find its snapshot stale and fail at once.
TEST(SharedDatabase, AWriterThatReadsFirstKeepsItsWriteWhenAnotherCommitsMeanwhile)
{
    TempWorkDir work;
    const QString database = work.File(QStringLiteral("mirta.db"));
    const QString messages = QString::fromLatin1(kMessageTable);
    auto a = KeyedStore::Open(database);
    auto b = KeyedStore::Open(database);
    BusyWatch bWaits(*b, 2000);
    QString aFailure;
    QString bFailure;
    {
        KeyedStore::Transaction transaction(*a);
        EXPECT_EQ(Count(*a, messages), 0);
        std::atomic<bool> bDone{false};
        std::thread other([&] {
            try {
                AddMessage(*b, messages, 2);
            } catch (const StoreError& error) {
                bFailure = error.Message();
            }
            bDone = true;
        });
        // B commits at once unless A holds the write lock already; then it waits for A.
        while (!bDone && bWaits.waits == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        try {
            AddMessage(*a, messages, 1);
            transaction.Commit();
        } catch (const StoreError& error) {
            aFailure = error.Message();
        }
        other.join();
    }
    EXPECT_EQ(aFailure.toStdString(), "");
    EXPECT_EQ(bFailure.toStdString(), "");
    EXPECT_EQ(Numbers(*a), (std::vector<qint64>{1, 2}));
}

// A transaction waits for another program's write lock as long as the busy time lasts: it gets the lock when the
// other lets go in time, and the honest "locked" error when it does not, after which the connection works on.
TEST(SharedDatabase, ATransactionWaitsForAnotherWriterThenSaysItIsLocked)
{
    struct Case
    {
        const char* name;
        int tries;        // the waiting transaction's busy time, in waits of 5 ms
        bool letGoInTime; // the holder commits once the other has begun to wait
    };
    const Case cases[] = {
        {"let go within the busy time", 2000, true},
        {"held longer than the busy time", 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir work;
        const QString database = work.File(QStringLiteral("mirta.db"));
        const QString messages = QString::fromLatin1(kMessageTable);
        auto holder = KeyedStore::Open(database);
        auto waiter = KeyedStore::Open(database);
        BusyWatch waits(*waiter, c.tries);
        auto held = std::make_unique<KeyedStore::Transaction>(*holder);
        AddMessage(*holder, messages, 1);
        QString failure;
        bool failedOnDatabase = false;
        std::atomic<bool> done{false};
        std::thread writing([&] {
            try {
                KeyedStore::Transaction transaction(*waiter);
                EXPECT_EQ(Count(*waiter, messages), c.letGoInTime ? 1 : 0);
                AddMessage(*waiter, messages, 2);
                transaction.Commit();
            } catch (const StoreError& error) {
                failure = error.Message();
                failedOnDatabase = error.AboutDatabase();
            }
            done = true;
        });
        if (c.letGoInTime) {
            while (!done && waits.waits == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            held->Commit();
            held.reset();
        }
        writing.join();
        if (held) {
            held->Commit();
            held.reset();
        }
        if (c.letGoInTime) {
            EXPECT_EQ(failure.toStdString(), "");
            EXPECT_EQ(Numbers(*waiter), (std::vector<qint64>{1, 2}));
        } else {
            EXPECT_TRUE(failure.contains(QLatin1String("database is locked"))) << failure.toStdString();
            EXPECT_TRUE(failedOnDatabase);
            EXPECT_EQ(Numbers(*waiter), (std::vector<qint64>{1}));
            // Nothing of the refused transaction stays open on the connection.
            KeyedStore::Transaction next(*waiter);
            AddMessage(*waiter, messages, 3);
            next.Commit();
            EXPECT_EQ(Numbers(*holder), (std::vector<qint64>{1, 3}));
        }
    }
}

// The transactions nested in the outermost one are savepoints inside its write lock: each rolls back alone, what it
// keeps goes with the outermost one, and another connection sees nothing before the outermost commit.
TEST(SharedDatabase, NestedTransactionsRollBackAloneInsideTheOutermost)
{
    TempWorkDir work;
    const QString database = work.File(QStringLiteral("mirta.db"));
    const QString messages = QString::fromLatin1(kMessageTable);
    auto store = KeyedStore::Open(database);
    auto reader = KeyedStore::OpenReadOnly(database, {});
    {
        KeyedStore::Transaction outer(*store);
        AddMessage(*store, messages, 1);
        {
            KeyedStore::Transaction abandoned(*store);
            AddMessage(*store, messages, 2);
        }
        {
            KeyedStore::Transaction kept(*store);
            AddMessage(*store, messages, 3);
            {
                KeyedStore::Transaction innermost(*store);
                AddMessage(*store, messages, 4);
            }
            kept.Commit();
        }
        EXPECT_EQ(Numbers(*store), (std::vector<qint64>{1, 3}));
        EXPECT_EQ(Numbers(*reader), std::vector<qint64>());
        outer.Commit();
    }
    EXPECT_EQ(Numbers(*reader), (std::vector<qint64>{1, 3}));
    {
        KeyedStore::Transaction outer(*store);
        AddMessage(*store, messages, 5);
        KeyedStore::Transaction inner(*store);
        AddMessage(*store, messages, 6);
        inner.Commit();
    }
    EXPECT_EQ(Numbers(*store), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(Numbers(*reader), (std::vector<qint64>{1, 3}));
}

// Reads under one snapshot see the database as it was when they began, whatever another program commits meanwhile;
// the snapshot ends so that the connection writes again, and inside a write transaction it leaves that one alone.
TEST(ReadSnapshot, ReadsSeeOneStateAndWritingGoesOnAfterIt)
{
    TempWorkDir work;
    const QString database = work.File(QStringLiteral("mirta.db"));
    const QString messages = QString::fromLatin1(kMessageTable);
    auto reader = KeyedStore::Open(database);
    auto writer = KeyedStore::Open(database);
    AddMessage(*writer, messages, 1);
    {
        const ReadSnapshot snapshot(*reader);
        EXPECT_TRUE(snapshot.Opened());
        EXPECT_EQ(Count(*reader, messages), 1);
        AddMessage(*writer, messages, 2);
        EXPECT_EQ(Count(*reader, messages), 1) << "a commit elsewhere stays out of the snapshot";
    }
    EXPECT_EQ(Count(*reader, messages), 2);

    {
        KeyedStore::Transaction transaction(*reader); // refused if the snapshot were still open
        AddMessage(*reader, messages, 3);
        {
            const ReadSnapshot inner(*reader);
            EXPECT_FALSE(inner.Opened());
            EXPECT_EQ(Count(*reader, messages), 3) << "the transaction's own write is read";
        }
        AddMessage(*reader, messages, 4);
        transaction.Commit(); // fails if the inner snapshot had ended the transaction
    }
    EXPECT_EQ(Count(*writer, messages), 4);
}
} // namespace
