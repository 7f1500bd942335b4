#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct TableDef;

// A prepared statement borrowed from the store's cache; reset and unbound when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3_stmt* stmt, class KeyedStore* store) : m_Stmt(stmt), m_Store(store) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    sqlite3_stmt* Handle() const { return m_Stmt; }
    void BindNull(int index);
    void BindInt(int index, qint64 value);
    void BindDouble(int index, double value);
    void BindText(int index, const QString& value);
    // true while a row is there; throws StoreError on failure.
    bool Step();
    qint64 ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    QString ColumnText(int column) const;

private:
    sqlite3_stmt* m_Stmt;
    class KeyedStore* m_Store;
    // The bound texts: SQLite reads them where they are until the statement is reset, instead of copying each.
    std::vector<QByteArray> m_Texts;
};

// One SQLite database that holds every table of the program. Creates what the table dictionary lists and the
// file lacks (tables, indexes, columns added by later versions); never drops anything.
class KeyedStore
{
public:
    // Opens the database file, creating it only when its folder exists and is writable. Throws StoreError with a
    // Russian message naming the folder or the file.
    static std::unique_ptr<KeyedStore> Open(const QString& databaseFile);
    // Opens an existing database to read it alone: nothing is created, added or switched in the file, so a database
    // that is not ours stays as it was. Throws StoreError when the file cannot be read, is no database, or lacks one
    // of the tables named.
    static std::unique_ptr<KeyedStore> OpenReadOnly(const QString& databaseFile, const QStringList& requiredTables);
    // A database in memory with every table of the dictionary, for work that keeps nothing: it leaves no file behind,
    // whatever ends the process.
    static std::unique_ptr<KeyedStore> OpenInMemory();
    ~KeyedStore();
    KeyedStore(const KeyedStore&) = delete;
    KeyedStore& operator=(const KeyedStore&) = delete;

    const QString& FileName() const { return m_FileName; }
    sqlite3* Handle() const { return m_Db; }

    // Runs a statement that returns no rows.
    void Exec(const QString& sql);
    // A cached prepared statement.
    Statement Prepare(const QString& sql);
    // A number that changes with every write through this connection; lets readers keep what they fetched.
    qint64 ChangeCount() const;
    qint64 LastInsertId() const;
    // Rows changed by the last statement.
    qint64 LastChanges() const;

    // Writes that belong together: nothing is kept unless Commit() is called. The outermost holds the write lock
    // throughout; nested ones are savepoints inside it. When a failure makes SQLite roll the whole transaction back
    // (a full disk, an I/O error), the savepoints are gone with it: the enclosing ones end without touching them, and
    // a Commit() of one throws that first failure again, since what it was to keep is lost.
    class Transaction
    {
    public:
        explicit Transaction(KeyedStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        KeyedStore& m_Store;
        bool m_Done = false;
    };

    // Another database file on this connection under `schema`: cursors name its tables "schema.table", and one
    // transaction may write there and here. A missing file is created. Not inside a transaction.
    void Attach(const QString& file, const QString& schema);
    void Detach(const QString& schema);
    // The dictionary table with its indexes in the database under `schema` ("main" or an attached one): created,
    // or given the columns and indexes it lacks. Reference data is filled in "main" alone.
    void EnsureTable(const TableDef& def, const QString& schema);

    // Throws StoreError with SQLite's message for a failed call.
    [[noreturn]] void Fail(const QString& context) const;

    // What lets a cursor keep a record it has read or written instead of reading it again. A stamp taken while
    // this connection holds the write lock (in a Transaction, from its start) stays current until a row of the
    // record's table changes, a savepoint is rolled back, the transaction ends or Exec runs a statement; no other
    // connection can write meanwhile. Outside a write transaction Stamp() is 0, which is never current. Rows
    // changed by statements from Prepare are seen; anything else that changes data goes through Exec.
    quint64 Stamp();
    // A number for a table, to ask IsCurrent about it.
    int TableSlot(const QString& table);
    bool IsCurrent(quint64 stamp, int tableSlot) const
    {
        return stamp > m_Epoch && stamp > m_TableChanged[static_cast<size_t>(tableSlot)];
    }

private:
    friend class Statement;
    explicit KeyedStore(const QString& fileName);
    // Throws the failure of a call that returned `rc`, noting it when it ended the transaction.
    [[noreturn]] void Throw(int rc, const QString& message);
    // SQLite rolled back the transaction our savepoints were in.
    bool TransactionLost() const;
    // A connection to `path` with `flags`, its first read done: a file that is no database fails here.
    static std::unique_ptr<KeyedStore> Connect(const QString& fileName, const QByteArray& path, int flags);
    void EnsureSchema();
    bool SchemaComplete();
    // Runs a savepoint statement; unlike Exec it leaves the stamps alone (what rolls back says so itself).
    void ExecSavepoint(const QString& sql);
    // Every stamp taken so far stops being current.
    void Invalidate() { m_Epoch = ++m_Clock; }
    static void RowChanged(void* self, int operation, const char* database, const char* table, qint64 rowid);

    QString m_FileName;
    sqlite3* m_Db = nullptr;
    QHash<QString, sqlite3_stmt*> m_Statements;
    int m_SavepointDepth = 0;
    QString m_LostBy; // the failure that ended the transaction, while savepoints of ours are still open

    quint64 m_Clock = 0;
    quint64 m_Epoch = 0;                  // the clock at the last commit, rollback or Exec
    std::vector<QByteArray> m_SlotTables; // the table of each slot, as SQLite names it to the update hook
    std::vector<quint64> m_TableChanged;  // per slot: the clock at the last row change
};

// The column type and default of a dictionary field in SQL.
QString SqlColumnDecl(const struct FieldDef& field);
