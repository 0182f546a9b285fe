#pragma once
// One connection to one account set's database, used by one thread only.
#include "Dialect.h"
#include "Schema.h"
#include "Statements.h"
#include "WriterQueue.h"
#include "protocol/Currency.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QHash>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace srv {

class Database;

// Write transactions that several calls of one connection share, one call after another (the
// pool's SQLite writer, whose calls commit in groups). Each call's begin, commit and rollback go
// here; commit returns only once the call's rows are committed, and raises tp::Exception when they
// are not. A call that handed the connection on touches it no more: its rollback does nothing.
class SharedWrites {
public:
    virtual ~SharedWrites() = default;
    virtual void begin(Database& db) = 0;
    virtual void commit(Database& db) = 0;
    virtual void rollback(Database& db) = 0;
    // Whether the calling thread's call holds the connection now.
    virtual bool holds() const = 0;
};

class Database {
public:
    Database(QSqlDatabase db, Engine kind, QString accountName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine kind() const { return m_kind; }
    const Dialect& dialect() const { return *m_dialect; }
    const QString& accountName() const { return m_account; }
    QSqlDatabase& qdb() { return m_db; }
    sqlite3* sqliteHandle() const; // nullptr on other engines
    pg_conn* pgHandle() const;     // nullptr on other engines
    // Whether the engine has dropped the connection (a database restart) or it was closed: it cannot
    // serve again.
    bool lost() const;
    // Whether the engine holds a transaction open on this connection, whatever opened it (a failed
    // statement's or one begun outside begin()).
    bool engineInTransaction() const;
    // The most memory, in KiB, the engine may keep cached for this connection's pages (SQLite).
    void setPageCache(int kib);
    // A connection kept between calls belongs to no thread (release); the thread that uses it next
    // pulls its driver in (adopt).
    void release();
    void adopt();
    // Gives back the memory of the pages the engine keeps cached for this connection (SQLite; a
    // connection of another engine keeps none in this process).
    void dropCache();
    // Stops the statement this connection runs now; callable from any thread while it lives.
    std::function<void()> canceller() const;
    // While it lives, the engine itself ends this connection's statements at `deadline` (SQLite's
    // progress handler), whoever else watches them; on PostgreSQL the generic connections carry
    // statement_timeout instead (DbEngine::openGeneric).
    class Deadline {
    public:
        Deadline(Database& db, std::chrono::steady_clock::time_point deadline);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;
        // Whether the handler ended a statement.
        bool ended() const { return m_ended; }

    private:
        static int check(void* self);
        sqlite3* m_handle;
        std::chrono::steady_clock::time_point m_deadline;
        bool m_ended = false;
    };
    // Cache of PostgreSQL table and column names by their ids, for result columns.
    QHash<quint64, QString>& pgNameCache() { return m_pgNames; }

    // Runs one statement with positional bindings; raises tp::Exception with the engine's text.
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    // A statement with bound values is prepared once per connection (Statements.h) on engines
    // whose dialect keeps them.
    // A query whose rows are read later, by calling the function given back (once): inside a write
    // transaction on PostgreSQL it goes with the statements after it, in the round trip of the next
    // answer waited for (Statements::execLater); elsewhere it runs at once.
    std::function<QSqlQuery()> execLater(const QString& sql, const QVariantList& binds);
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    bool tableExists(const QString& table);
    QStringList columnsOf(const QString& table); // as stored, original spelling where known

    // Write transaction under the account set's posting lock (Dialect::beginWrite). Where the
    // engine gives a writer queue (setWriters), the transaction first waits its turn there, at most
    // kWriterWaitMs, and is refused as busy after that. A connection whose turns its user takes for
    // it (the pool's SQLite writer, for a whole call) has none set.
    // Locks::Rows: the posting lock is shared with the other transactions begun so, each locking
    // what it reads to change itself (lockLater), on an engine that has such locks (locksRows).
    enum class Locks { Posting, Rows };
    void begin(Locks locks = Locks::Posting);
    Locks locks() const { return m_locks; }
    bool locksRows() const;
    // Inside a transaction that locks rows: the lock named `what` (a warehouse's stock, a posting
    // key), taken with the statements after it and held until the transaction ends; nothing
    // elsewhere. Those after it that read what the lock guards see what its last holder committed.
    void lockLater(const QString& what);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTx; }
    // A check of answers still owed inside the write transaction (rows a change gave back, read with
    // the next answer waited for) that must pass before it commits: commit() runs the checks first,
    // in the order given, and one that raises leaves the transaction to the caller's rollback, which
    // drops them. Outside a transaction the check runs at once.
    void checkBeforeCommit(std::function<void()> check)
    {
        if (m_inTx) m_checks.push_back(std::move(check));
        else check();
    }
    void setWriters(std::shared_ptr<WriterQueue> q) { m_writers = std::move(q); }
    // Its write transactions shared by calls (nullptr: each is its own).
    void setShared(SharedWrites* s) { m_shared = s; }
    const std::shared_ptr<WriterQueue>& writers() const { return m_writers; }
    static constexpr int kWriterWaitMs = 15000;

    // While set, any statement that would change data or structure is refused: a method declared
    // as reading cannot write by mistake.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    // Raises tp::Exception when a statement that writes runs while read-only.
    void checkMayRun(const QString& sql) const;

    // A value as it is bound: empty texts are stored as '' rather than NULL; money (bindMoney) as
    // the REAL a NUMERIC column of SQLite keeps. PostgreSQL writes money as an exact numeric literal
    // before it gets here.
    static QVariant boundValue(const QVariant& v);

    // Reads the answers still owed by changes sent ahead inside the write transaction
    // (Statements::setDeferring) and raises the first error among them; whatever uses the engine's
    // connection other than through exec calls it first.
    void settle();
    // Sends a command without values ahead of the next statement (Statements::sendAhead); false
    // where it cannot go so (no statements kept yet, or an engine that sends nothing ahead).
    bool sendAhead(const char* command) { return m_statements && m_statements->sendAhead(command); }
    // Whether this connection has taken its account set's posting lock before (PgDialect then opens
    // the next write transaction with its first statement).
    bool& writeLockSeen() { return m_writeLockSeen; }

    // The statements this connection keeps prepared; nullptr on engines that keep none.
    const Statements* statements() const { return m_statements.get(); }

private:
    QSqlDatabase m_db;
    Engine m_kind;
    const Dialect* m_dialect;
    QString m_account;
    bool m_inTx = false;
    bool m_readOnly = false;
    std::vector<std::function<void()>> m_checks;
    std::shared_ptr<WriterQueue> m_writers;
    bool m_writerTurn = false;
    SharedWrites* m_shared = nullptr;
    void leaveWriters();
    QHash<quint64, QString> m_pgNames;
    std::unique_ptr<Statements> m_statements;
    bool m_statementsAsked = false;
    bool m_writeLockSeen = false;
    Locks m_locks = Locks::Posting;
    quint64 m_schemaSeen = 0;
    bool m_schemaChangedInTx = false;
};

// Money crosses the database boundary through these two: a value bound with bindMoney is written
// exactly by the engine's dialect; moneyOf reads a stored amount (or a packet cell) as money: the
// currency type and decimal text exactly, numbers rounded half away from zero to four decimals,
// null or bad text as 0.
inline QVariant bindMoney(tp::Currency c) { return QVariant::fromValue(c); }
tp::Currency moneyOf(const QVariant& v);

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
    void rollback() { m_db.rollback(); m_done = true; }

private:
    Database& m_db;
    bool m_done = false;
};

// Opens and creates account-set databases of one engine. Thread-safe.
class DbEngine {
public:
    virtual ~DbEngine() = default;
    virtual Engine kind() const = 0;
    virtual bool exists(const QString& sName) = 0;
    // Creates the empty database of a new account set (the schema is made by AccountDb).
    virtual void create(const QString& sName) = 0;
    virtual std::unique_ptr<Database> open(const QString& sName) = 0;
    virtual void drop(const QString& sName) = 0;
    // Where the registry of account sets lives.
    virtual std::unique_ptr<Database> openRegistry() = 0;
    virtual void dropRegistry() {}

    // The connection that the generic query and statement of a client run on, when it is not the
    // session's own (nullptr: SQLite, where the dialect holds them to the rules). On PostgreSQL a
    // connection as a login role without privileges beyond the business tables: one for a client
    // with an operator logged in, one that cannot read passwords for a client before login.
    virtual std::unique_ptr<Database> openGeneric(const QString& sName, bool loggedIn)
    {
        (void)sName; (void)loggedIn;
        return nullptr;
    }
    // Gives the generic calls' roles their privileges in an account set just built or brought up
    // to date (db: the server's own connection to it).
    virtual void grantGeneric(Database& db) { (void)db; }
    // Makes a generic connection that a client's call has used fit for the next client's (it may
    // have changed its session's settings); false: close it instead.
    virtual bool recycleGeneric(Database& db, bool loggedIn)
    {
        (void)db; (void)loggedIn;
        return true;
    }
};

std::unique_ptr<DbEngine> makeSqliteEngine(const QString& dataDir);
struct ServerSettings;
// One database per account set on the PostgreSQL server the settings name; the registry of
// account sets is the database "tavrix_accounts" there.
std::unique_ptr<DbEngine> makePostgresEngine(const ServerSettings& settings);

// Unique connection names for QSqlDatabase.
QString newConnectionName(const QString& stem);

} // namespace srv
