#include "store/KeyedStore.h"

#include "store/DescriptionLocks.h"
#include "store/GatheredWalVfs.h"
#include "store/StoreError.h"
#include "store/TableDictionary.h"

#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace {
// mirta_contains(text, part): 1 when the text contains the part, ignoring case in any alphabet (SQLite's own LIKE
// folds Latin letters only, and names here are Cyrillic). The folded part is kept between rows of one statement.
void ContainsFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* part = static_cast<QString*>(sqlite3_get_auxdata(context, 1));
    if (!part) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
        part = new QString(QString::fromUtf8(text ? text : "", sqlite3_value_bytes(arguments[1])).toCaseFolded());
        sqlite3_set_auxdata(context, 1, part, [](void* p) { delete static_cast<QString*>(p); });
        part = static_cast<QString*>(sqlite3_get_auxdata(context, 1));
        if (!part) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QString haystack = QString::fromUtf8(text ? text : "", sqlite3_value_bytes(arguments[0]));
    sqlite3_result_int(context, haystack.contains(*part, Qt::CaseInsensitive) ? 1 : 0);
}

QString Quote(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

QString IndexName(const QString& table, const QStringList& columns)
{
    return table + QLatin1String("__") + columns.join(u'_');
}

StoreError::Cause CauseOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return StoreError::Cause::Record;
    default:
        return StoreError::Cause::Database;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------

Statement::~Statement()
{
    if (m_Stmt) {
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
    }
}

void Statement::BindNull(int index)
{
    sqlite3_bind_null(m_Stmt, index);
}

void Statement::BindInt(int index, qint64 value)
{
    sqlite3_bind_int64(m_Stmt, index, value);
}

void Statement::BindDouble(int index, double value)
{
    sqlite3_bind_double(m_Stmt, index, value);
}

void Statement::BindText(int index, const QString& value)
{
    if (m_Texts.empty())
        m_Texts.reserve(static_cast<size_t>(sqlite3_bind_parameter_count(m_Stmt)));
    // The bytes stay in m_Texts until the destructor has reset the statement; moving a QByteArray keeps its data.
    const QByteArray& utf8 = m_Texts.emplace_back(value.toUtf8());
    sqlite3_bind_text(m_Stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
}

bool Statement::Step()
{
    const int rc = sqlite3_step(m_Stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_Store->Handle()));
    sqlite3_reset(m_Stmt);
    m_Store->Throw(rc, QStringLiteral("Ошибка базы данных: %1").arg(message));
}

qint64 Statement::ColumnInt(int column) const
{
    return sqlite3_column_int64(m_Stmt, column);
}

double Statement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_Stmt, column);
}

QString Statement::ColumnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_Stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_Stmt, column)) : QString();
}

// ---------------------------------------------------------------------------------------------------------------

KeyedStore::KeyedStore(const QString& fileName) : m_FileName(fileName) {}

KeyedStore::~KeyedStore()
{
    for (sqlite3_stmt* stmt : std::as_const(m_Statements))
        sqlite3_finalize(stmt);
    if (m_Db)
        sqlite3_close(m_Db);
}

std::unique_ptr<KeyedStore> KeyedStore::Open(const QString& databaseFile)
{
    const QFileInfo file(databaseFile);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        throw StoreError(QStringLiteral("Папка базы данных \"%1\" не найдена.").arg(folder.filePath()));
    // The journal lives beside the database, so the folder must take new files even when the database exists.
    if (!folder.isWritable())
        throw StoreError(QStringLiteral("Нет прав на запись в папку базы данных \"%1\".").arg(folder.filePath()));
    if (file.exists() && (!file.isFile() || !file.isReadable() || !file.isWritable()))
        throw StoreError(
            QStringLiteral("Файл базы данных \"%1\" недоступен для чтения и записи.").arg(file.absoluteFilePath()));

    auto store =
        Connect(file.absoluteFilePath(), file.absoluteFilePath().toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        // WAL keeps a commit cheap; a folder that cannot hold the WAL files stays in the rollback journal.
        store->Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        store->Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Fewer checkpoints: each one syncs the database file, which is what a run of single-message saves waits on.
        store->Exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
        // A write inside a savepoint keeps the pages it changes in a statement journal, a temporary file that
        // every transaction would create, write and delete again; in memory it costs no system calls. Nothing of
        // it outlives the transaction, so a crash loses nothing that a file would have kept.
        store->Exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        store->EnsureSchema();
    } catch (const StoreError& error) {
        throw StoreError(
            QStringLiteral("Не удалось подготовить базу данных \"%1\".\n%2").arg(store->m_FileName, error.Message()),
            StoreError::Cause::Database);
    }
    return store;
}

std::unique_ptr<KeyedStore> KeyedStore::Connect(const QString& fileName, const QByteArray& path, int flags)
{
    // Without the list of tables a new database would be made empty and an old one read blind.
    if (AllTables().empty())
        throw StoreError(
            QStringLiteral("База данных \"%1\" не открыта: программе не передан список таблиц.").arg(fileName),
            StoreError::Cause::Database);
    if (!(flags & SQLITE_OPEN_MEMORY))
        RequireDescriptionLocks(fileName);
    std::unique_ptr<KeyedStore> store(new KeyedStore(fileName));
    // A connection is used by the thread that opened it alone (the loader thread reads files, never the store), so
    // SQLite need not lock it around every call.
    if (sqlite3_open_v2(path.constData(), &store->m_Db, flags | SQLITE_OPEN_NOMUTEX, GatheredWalVfs()) != SQLITE_OK)
        store->Fail(QStringLiteral("Не удалось открыть базу данных \"%1\"").arg(store->m_FileName));
    sqlite3_extended_result_codes(store->m_Db, 1);
    KeyedStore* self = store.get();
    sqlite3_update_hook(store->m_Db, &KeyedStore::RowChanged, self);
    // The write lock goes with the transaction: afterwards another connection may write.
    sqlite3_commit_hook(
        store->m_Db,
        [](void* p) {
            static_cast<KeyedStore*>(p)->Invalidate();
            return 0;
        },
        self);
    sqlite3_rollback_hook(
        store->m_Db, [](void* p) { static_cast<KeyedStore*>(p)->Invalidate(); }, self);
    sqlite3_create_function_v2(store->m_Db, "mirta_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               ContainsFunction, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(store->m_Db, 5000);
    try {
        // The first read tells a file that is not a database.
        store->Exec(QStringLiteral("PRAGMA schema_version"));
    } catch (const StoreError& error) {
        throw StoreError(QStringLiteral("Файл \"%1\" не является базой данных программы или поврежден.\n%2")
                             .arg(store->m_FileName, error.Message()),
                         StoreError::Cause::Database);
    }
    return store;
}

std::unique_ptr<KeyedStore> KeyedStore::OpenReadOnly(const QString& databaseFile, const QStringList& requiredTables)
{
    const QFileInfo file(databaseFile);
    if (!file.isFile() || !file.isReadable())
        throw StoreError(QStringLiteral("Файл базы данных \"%1\" недоступен для чтения.").arg(file.absoluteFilePath()));
    auto store = Connect(file.absoluteFilePath(), file.absoluteFilePath().toUtf8(), SQLITE_OPEN_READONLY);
    for (const QString& table : requiredTables) {
        Statement exists =
            store->Prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        exists.BindText(1, table);
        if (!exists.Step())
            throw StoreError(QStringLiteral("Файл \"%1\" не является базой данных программы: в нем нет таблицы \"%2\".")
                                 .arg(store->m_FileName, table));
    }
    return store;
}

std::unique_ptr<KeyedStore> KeyedStore::OpenInMemory()
{
    auto store = Connect(QStringLiteral(":memory:"), QByteArrayLiteral(":memory:"),
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
    try {
        // Sorts and temporary tables stay in memory too.
        store->Exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        store->EnsureSchema();
    } catch (const StoreError& error) {
        throw StoreError(QStringLiteral("Не удалось подготовить базу данных в памяти.\n%1").arg(error.Message()),
                         StoreError::Cause::Database);
    }
    return store;
}

void KeyedStore::Fail(const QString& context) const
{
    const QString message = m_Db ? QString::fromUtf8(sqlite3_errmsg(m_Db)) : QStringLiteral("нет памяти");
    throw StoreError(context.isEmpty() ? QStringLiteral("Ошибка базы данных: %1").arg(message)
                                       : QStringLiteral("%1: %2").arg(context, message),
                     m_Db ? CauseOf(sqlite3_errcode(m_Db)) : StoreError::Cause::Database);
}

void KeyedStore::Throw(int rc, const QString& message)
{
    if (m_LostBy.isEmpty() && TransactionLost())
        m_LostBy = message;
    throw StoreError(message, CauseOf(rc));
}

bool KeyedStore::TransactionLost() const
{
    // Every transaction of ours begins with a savepoint, which ends the autocommit mode until it is released.
    return m_SavepointDepth > 0 && sqlite3_get_autocommit(m_Db) != 0;
}

void KeyedStore::Exec(const QString& sql)
{
    // Whatever it does (a table emptied at once, a savepoint rolled back, a schema change) passes the update hook by.
    Invalidate();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_Db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    Invalidate();
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_Db));
        sqlite3_free(error);
        Throw(rc, QStringLiteral("Ошибка базы данных: %1").arg(message));
    }
}

void KeyedStore::ExecSavepoint(const QString& sql)
{
    // Two or four of these per saved message: prepared once, like the cursors' statements.
    Statement statement = Prepare(sql);
    statement.Step();
}

Statement KeyedStore::Prepare(const QString& sql)
{
    sqlite3_stmt*& stmt = m_Statements[sql];
    if (!stmt) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(m_Db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr)
            != SQLITE_OK) {
            m_Statements.remove(sql);
            Fail({});
        }
    }
    return Statement(stmt, this);
}

quint64 KeyedStore::Stamp()
{
    return sqlite3_txn_state(m_Db, "main") == SQLITE_TXN_WRITE ? ++m_Clock : 0;
}

int KeyedStore::TableSlot(const QString& table)
{
    const QByteArray name = table.toUtf8();
    for (size_t slot = 0; slot < m_SlotTables.size(); ++slot) {
        if (qstricmp(m_SlotTables[slot].constData(), name.constData()) == 0)
            return static_cast<int>(slot);
    }
    m_SlotTables.push_back(name);
    // Changes made before the slot existed were not noted: nothing stamped earlier counts.
    m_TableChanged.push_back(++m_Clock);
    return static_cast<int>(m_SlotTables.size() - 1);
}

void KeyedStore::RowChanged(void* self, int, const char*, const char* table, qint64)
{
    auto* store = static_cast<KeyedStore*>(self);
    // Identifiers are case-blind in SQL; the hook names the table as it was created.
    for (size_t slot = 0; slot < store->m_SlotTables.size(); ++slot) {
        if (qstricmp(store->m_SlotTables[slot].constData(), table) == 0) {
            store->m_TableChanged[slot] = ++store->m_Clock;
            return;
        }
    }
}

qint64 KeyedStore::ChangeCount() const
{
    return sqlite3_total_changes64(m_Db);
}

qint64 KeyedStore::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_Db);
}

qint64 KeyedStore::LastChanges() const
{
    return sqlite3_changes64(m_Db);
}

QString SqlColumnDecl(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::Text:
        return QStringLiteral("TEXT NOT NULL DEFAULT ''");
    case FieldType::Int16:
    case FieldType::Int32:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("REAL NOT NULL DEFAULT 0");
    case FieldType::Date:
        return QStringLiteral("TEXT NOT NULL DEFAULT '1899-12-30'");
    }
    return QStringLiteral("TEXT");
}

namespace {
// The names of the indexes EnsureTable makes for `def`: one per key order ending in ID, and the unique ones.
QStringList IndexNamesOf(const TableDef& def)
{
    QStringList names;
    for (const KeyOrderDef& order : def.keyOrders) {
        QStringList columns = SplitKeyFields(order.fields);
        if (columns.isEmpty()
            || (columns.size() == 1 && columns[0].compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0))
            continue;
        if (columns.last().compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            columns.append(QStringLiteral("ID"));
        names.append(IndexName(def.name, columns));
        if (order.unique)
            names.append(IndexName(def.name, SplitKeyFields(order.fields)) + QLatin1String("__unique"));
    }
    return names;
}
} // namespace

bool KeyedStore::SchemaComplete()
{
    QSet<QString> indexes;
    {
        Statement list = Prepare(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'index'"));
        while (list.Step())
            indexes.insert(list.ColumnText(0).toUpper());
    }
    for (const TableDef& def : AllTables()) {
        QSet<QString> existing;
        Statement info = Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
        info.BindText(1, def.name);
        info.BindText(2, QStringLiteral("main"));
        while (info.Step())
            existing.insert(info.ColumnText(0).toUpper());
        for (const FieldDef& field : def.fields) {
            if (!existing.contains(field.name.toUpper()))
                return false;
        }
        for (const QString& index : IndexNamesOf(def)) {
            if (!indexes.contains(index.toUpper()))
                return false;
        }
    }
    return true;
}

void KeyedStore::EnsureSchema()
{
    // A database that has everything is opened without the write lock, so that opening never waits on (or fails
    // for) another program's long write.
    if (SchemaComplete())
        return;
    // The write lock first, then the look at what is there: of programs opening a new database (or one a later
    // version adds to) at once, the others wait for the first to finish. Read first, a write would find the file
    // changed since and fail at once instead of waiting.
    Exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const TableDef& def : AllTables())
            EnsureTable(def, QStringLiteral("main"));
        Exec(QStringLiteral("COMMIT"));
    } catch (const StoreError&) {
        try {
            Exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError&) {
            // SQLite has rolled back already on a hard failure.
        }
        throw;
    }
}

void KeyedStore::EnsureTable(const TableDef& def, const QString& schema)
{
    QSet<QString> existing;
    {
        Statement info = Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
        info.BindText(1, def.name);
        info.BindText(2, schema);
        while (info.Step())
            existing.insert(info.ColumnText(0).toUpper());
    }
    const bool created = existing.isEmpty();
    const QString table = Quote(schema) + u'.' + Quote(def.name);
    if (created) {
        QStringList columns;
        for (const FieldDef& field : def.fields) {
            columns.append(field.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("\"ID\" INTEGER PRIMARY KEY")
                               : Quote(field.name) + u' ' + SqlColumnDecl(field));
        }
        Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QLatin1String(", "))));
    } else {
        for (const FieldDef& field : def.fields) {
            if (!existing.contains(field.name.toUpper()))
                Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                         .arg(table, Quote(field.name), SqlColumnDecl(field)));
        }
    }
    for (const KeyOrderDef& order : def.keyOrders) {
        QStringList columns = SplitKeyFields(order.fields);
        if (columns.isEmpty()
            || (columns.size() == 1 && columns[0].compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0))
            continue; // the primary key
        if (columns.last().compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            columns.append(QStringLiteral("ID"));
        QStringList quoted;
        for (const QString& column : columns)
            quoted.append(Quote(column));
        Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                 .arg(Quote(schema) + u'.' + Quote(IndexName(def.name, columns)), Quote(def.name),
                      quoted.join(QLatin1String(", "))));
        if (order.unique) {
            // The ordered index above ends in ID like every other; uniqueness is on the key's own fields.
            const QStringList keyColumns = SplitKeyFields(order.fields);
            quoted.resize(keyColumns.size());
            Exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                     .arg(Quote(schema) + u'.' + Quote(IndexName(def.name, keyColumns) + QLatin1String("__unique")),
                          Quote(def.name), quoted.join(QLatin1String(", "))));
        }
    }
    if (created && def.fill && schema == QLatin1String("main"))
        def.fill(*this);
}

void KeyedStore::Attach(const QString& file, const QString& schema)
{
    RequireDescriptionLocks(file);
    Invalidate();
    Statement attach = Prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(Quote(schema)));
    attach.BindText(1, file);
    attach.Step();
}

void KeyedStore::Detach(const QString& schema)
{
    Invalidate();
    Statement detach = Prepare(QStringLiteral("DETACH DATABASE %1").arg(Quote(schema)));
    detach.Step();
}

KeyedStore::Transaction::Transaction(KeyedStore& store) : m_Store(store)
{
    // The outermost level takes the write lock at its start, waiting out the busy time for another program's. Begun
    // deferred, a transaction that reads before it writes would hold a snapshot that another program's commit makes
    // stale, and SQLite refuses that snapshot the write lock at once: no wait can help it then.
    m_Store.ExecSavepoint(m_Store.m_SavepointDepth == 0
                              ? QStringLiteral("BEGIN IMMEDIATE")
                              : QStringLiteral("SAVEPOINT mirta_%1").arg(m_Store.m_SavepointDepth));
    ++m_Store.m_SavepointDepth;
}

KeyedStore::Transaction::~Transaction()
{
    if (m_Done)
        return;
    const bool lost = m_Store.TransactionLost();
    --m_Store.m_SavepointDepth;
    // Records read or written since the savepoint may be gone; the rollback hook does not see a savepoint's.
    m_Store.Invalidate();
    if (lost) {
        // SQLite has rolled everything back already; there is no savepoint left to roll back to.
        if (m_Store.m_SavepointDepth == 0)
            m_Store.m_LostBy.clear();
        return;
    }
    try {
        if (m_Store.m_SavepointDepth == 0) {
            m_Store.ExecSavepoint(QStringLiteral("ROLLBACK"));
        } else {
            const QString name = QStringLiteral("mirta_%1").arg(m_Store.m_SavepointDepth);
            m_Store.ExecSavepoint(QStringLiteral("ROLLBACK TO %1").arg(name));
            m_Store.ExecSavepoint(QStringLiteral("RELEASE %1").arg(name));
        }
    } catch (const StoreError&) {
        // Nothing more can be done in a destructor.
    }
}

void KeyedStore::Transaction::Commit()
{
    if (m_Done)
        return;
    if (m_Store.TransactionLost()) {
        // The writes this was to keep are gone: the caller hears why, not that a savepoint is missing.
        --m_Store.m_SavepointDepth;
        m_Done = true;
        const QString reason = m_Store.m_LostBy.isEmpty()
                                   ? QStringLiteral("Ошибка базы данных: транзакция отменена, изменения не сохранены.")
                                   : m_Store.m_LostBy;
        if (m_Store.m_SavepointDepth == 0)
            m_Store.m_LostBy.clear();
        throw StoreError(reason, StoreError::Cause::Database);
    }
    const int level = m_Store.m_SavepointDepth - 1;
    if (level == 0) {
        // A failed commit leaves the transaction open (or lost), for the destructor to end.
        m_Store.ExecSavepoint(QStringLiteral("COMMIT"));
        // Records read under the write lock were current only while it was held, written or not.
        m_Store.Invalidate();
    } else {
        m_Store.ExecSavepoint(QStringLiteral("RELEASE mirta_%1").arg(level));
    }
    --m_Store.m_SavepointDepth;
    m_Done = true;
}
