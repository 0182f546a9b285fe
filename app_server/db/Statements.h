#pragma once
// Statements a connection prepares once and runs again with new values: a posting runs the same
// few statements for every line, and parsing them again each time was most of its cost.
// Database::exec uses them for every statement with bound values; callers see the QSqlQuery
// they always got.
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;
struct pg_conn;
class QSqlDriver;

namespace srv {

// A query already run, as a read given back for later (execLater where nothing is sent ahead).
inline std::function<QSqlQuery()> readLaterOf(QSqlQuery q)
{
    // held, not copied: a QSqlQuery is only moved
    auto held = std::make_shared<QSqlQuery>(std::move(q));
    return [held] { return std::move(*held); };
}

class Statements {
public:
    virtual ~Statements() = default;
    // Runs sql with "?" placeholders and their values; raises tp::Exception with the engine's text.
    virtual QSqlQuery exec(const QString& sql, const QVariantList& binds) = 0;
    // Whether sql is run here; a statement of another kind goes through Dialect::execBound.
    virtual bool takes(const QString& sql) const { (void)sql; return true; }
    // The schema changed: statements prepared before are prepared again when next run.
    virtual void forgetAll() {}

    // Inside a write transaction (on): a change that gives no rows may be sent without waiting for
    // its answer, which is read with the next statement whose answer is wanted, with the count of
    // rows it changed when that is asked, or at the end of the transaction, all in one round trip.
    // Its error is raised there, in the words it would have raised alone, and the transaction is
    // rolled back as after any failed statement.
    virtual void setDeferring(bool on) { (void)on; }
    // Reads the answers still owed; raises the first error among them. Before anything else uses
    // the connection.
    virtual void settle() {}
    // Runs `command` (COMMIT or ROLLBACK) in the round trip that reads the answers still owed, and
    // raises the first error among them; false when none is owed (the caller runs it itself). A
    // COMMIT after a failed change ends the transaction as a rollback.
    virtual bool finish(const char* command) { (void)command; return false; }
    // Whether answers are owed: then a query or change without values that takes() runs through
    // execText, in the round trip that reads them.
    virtual bool owes() const { return false; }
    virtual QSqlQuery execText(const QString& sql) { return exec(sql, {}); }
    // A query whose rows are wanted later: inside a write transaction sent at once where it can go
    // so, its answer read with the next answer waited for (or when the function is called); run at
    // once otherwise. The function gives its rows, once; an error of the query is raised where its
    // answer is read, in the words it would have raised alone.
    virtual std::function<QSqlQuery()> execLater(const QString& sql, const QVariantList& binds)
    {
        return readLaterOf(exec(sql, binds));
    }
    // Sends a command without values whose answer is read with the next statement (the write
    // transaction's BEGIN and lock); false where it cannot go so. Its error is raised in the
    // words the command alone gives.
    virtual bool sendAhead(const char* command) { (void)command; return false; }
    // How many prepared statements are kept, and how many times one was prepared (for tests).
    virtual int kept() const = 0;
    virtual qint64 prepared() const = 0;
};

// SQLite: each text prepared once per connection and reset after use. A statement still held by
// an earlier query (the same text run again while its rows are read) is prepared once more for
// that run alone. A statement outdated by a change of the schema is prepared again by SQLite
// itself. At most `capacity` texts are kept, the least recently used go first.
std::unique_ptr<Statements> makeSqliteStatements(sqlite3* handle, const QSqlDriver* driver, int capacity = 256);

// PostgreSQL: each text prepared once per connection for the types of its values (PgStatements.cpp),
// its rows read at once, so a statement may run while an earlier one's rows are read. A statement
// outdated by a change of the schema, or dropped by the server, is prepared again; outside a
// transaction it is also run again. At most `capacity` kept, the least recently used go first.
// While deferring, a text whose last run gave no rows is sent in libpq's pipeline mode and its
// answer read later (setDeferring); the first run of a text on a connection always waits.
std::unique_ptr<Statements> makePgStatements(pg_conn* conn, const QSqlDriver* driver, int capacity = 256);

// How many times this process's PostgreSQL connections have waited for the server's answer (a
// statement run alone, the answers read after a pipeline, a command without values): a count of
// round trips, for tests of how many a call takes. countPgRoundTrip adds one.
qint64 pgRoundTrips();
void countPgRoundTrip();

} // namespace srv
