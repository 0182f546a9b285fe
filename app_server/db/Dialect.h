#pragma once
// Everything in which the database engines differ, one object per engine. The rest of the server
// writes SQL that both engines run and asks the dialect for the rest.
#include "Schema.h"
#include "Statements.h"
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace srv {

class Database;

// One rule the database holds for each row of a table (db/Rules.h).
struct RowRule {
    QString name;        // unique in the account set, lower case: the check's name
    QStringList columns; // what it reads of the row: an update that changes none of them is not checked
    QString condition;   // what must hold, SQL over the row, its columns written %1column ("NEW." or "")
    QString message;     // the refusal as the user reads it
    bool readsOtherTables = false;
};

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;

    // Column types: an identity primary key, and the type of every other column.
    virtual QString identityDecl() const = 0;
    QString columnType(const ColumnDef& column) const;
    // Whether ALTER TABLE can add an identity column (SQLite cannot).
    virtual bool canAddIdentity() const = 0;

    // The write transaction: one writer at a time per account set, or, for one begun with
    // Database::Locks::Rows, beside the others begun so where the engine has lockSql.
    virtual void beginWrite(Database& db) const = 0;
    // A statement taking the lock its one value names until the transaction ends; empty where
    // the engine has one writer at a time anyway.
    virtual QString lockSql() const { return {}; }
    // The statement that gives the planner new statistics of `table` (a plain name), after a bulk
    // change; empty where the engine plans without them as well (SQLite's plans get worse with them).
    virtual QString analyzeSql(const QString& table) const { (void)table; return {}; }
    // The tables whose statistics do not know their rows: never analysed since rows came (a set
    // loaded in bulk, restored or imported with the servers stopped), or changed by a tenth since,
    // as the engine's background analyse would judge; empty where the engine plans without them.
    virtual QStringList staleStatistics(Database& db) const { (void)db; return {}; }

    // Table and column discovery: the catalogue query, and the name a table is stored under.
    virtual bool tableExists(Database& db, const QString& table) const = 0;
    virtual QString storedName(const QString& table) const = 0;

    // The statements a connection keeps prepared (Statements.h), nullptr when it keeps none: then
    // every statement with values goes through execBound.
    virtual std::unique_ptr<Statements> statements(Database& db) const { (void)db; return nullptr; }
    // Runs a server statement with "?" placeholders and their values (at least one) on q.
    virtual void execBound(Database& db, QSqlQuery& q, const QString& sql, const QVariantList& binds) const = 0;

    // The generic query (exactly one read-only SELECT, text values bound to its "?"). Its packet
    // comes as its CBOR item, written as the rows are read (ResultColumns::Writer).
    virtual QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds) const = 0;
    // The query as a client sends it, on the connection the engine gives the generic calls
    // (DbEngine::openGeneric) under GenericRules: the password columns read as NULL, the data
    // files are not read. (A client's statement runs only as a declaration: StatementGate.)
    virtual QByteArray genericSelect(Database& db, const QString& sql, bool loggedIn) const = 0;

    // The helper functions of SqlFunctions.h (SQLite: per connection; PostgreSQL: per database).
    virtual void installFunctions(Database& db) const = 0;

    // A row trigger on `table` after `event` ("insert", "update" or "delete"; an update only of
    // `ofColumns` when given) that runs `statements` (each ending in ";") while `when` holds; NEW and
    // OLD name the row as in both engines. Gives the statements that (re)create it under `name`.
    virtual QStringList createTrigger(const QString& name, const QString& table, const QString& event,
                                      const QStringList& ofColumns, const QString& when, const QString& statements) const = 0;
    virtual QString dropTrigger(const QString& name, const QString& table) const = 0;
    // Whether the error a write transaction failed with is a conflict with another transaction that
    // undid the whole of it (a deadlock, a serialization failure), so that running it again may pass.
    virtual bool conflictUndidWrite(const QString& /*engineError*/) const { return false; }
    // Whether the engine runs a trigger once per statement and shows it the rows the statement
    // changed as tables; without it the caches keep row triggers.
    virtual bool hasStatementTriggers() const { return false; }
    // A statement trigger on `table` after `event` (one event, every column) that runs `statements`
    // while `when` holds. The rows inserted, or changed as they now are, form the table `newRows`;
    // the rows deleted, or changed as they were, form `oldRows`. Gives the statements that
    // (re)create it under `name`; none where the engine has no statement triggers.
    virtual QStringList createStatementTrigger(const QString& /*name*/, const QString& /*table*/, const QString& /*event*/,
                                               const QString& /*when*/, const QString& /*statements*/, const QString& /*newRows*/,
                                               const QString& /*oldRows*/) const
    {
        return {};
    }

    // The rules of one table, all of them (db/Rules.h): statements that replace whatever rules the
    // table held. A row that breaks a rule is refused with its message, or with the rule's name in
    // the engine's words; a row stored before the rule existed is kept, and checked again only by a
    // change of what the rule reads.
    virtual QStringList createRules(const QString& table, const std::vector<RowRule>& rules) const = 0;
    // The SQL condition that `x` (a text column) is a machine date (tp::Calendar::IsMachineDate);
    // false, never null, for a text that is not.
    virtual QString machineDateSql(const QString& x) const = 0;

    // Money as the engine stores it. The largest amount a money column keeps within the currency
    // range, as an SQL literal (SQLite keeps doubles: the largest double inside it).
    virtual QString moneyBoundSql() const = 0;
    // The amount that storing c keeps (SQLite: the nearest double, read back as moneyOf reads it).
    virtual tp::Currency asStored(tp::Currency c) const { return c; }
    // A stored amount `x` of one row as a balance counts it: one past the range (kept from before
    // the rules) as nothing, as the rebuild counts it.
    virtual QString moneyCountedSql(const QString& x) const = 0;
    // The same amount as a whole number of ten-thousandths (an integer the engine adds exactly);
    // none and one past the range give 0.
    virtual QString moneyTenThousandthsSql(const QString& x) const = 0;
    // SQL for a + b, a cache's stored amount and what rows bring it (counted), exact, as the cache
    // keeps it; a sum past the range breaks the cache column's rule.
    virtual QString moneySumSql(const QString& a, const QString& b) const = 0;
    // The aggregate columns that add `x` (a stored amount) exactly over a group's rows, and the
    // sum read from them at `at` in q; nullopt when the sum is past the range. An amount past the
    // range counts as nothing.
    virtual QStringList moneyTotalSql(const QString& x) const = 0;
    virtual std::optional<tp::Currency> moneyTotalOf(const QSqlQuery& q, int at) const = 0;
    // A stored amount in the form that reads back exactly through moneyOf (PostgreSQL: its text).
    virtual QString moneyTextSql(const QString& x) const { return x; }

    // An index that serves `column like '%…%'` over the rows where `where` holds, for the queries
    // whose condition repeats `where`. SQLite: none (a scan of the schema's partial b-tree index
    // with that condition serves it); PostgreSQL: a trigram index where pg_trgm is available.
    virtual void createFragmentIndex(Database& db, const QString& name, const QString& table, const QString& column,
                                     const QString& where) const = 0;

protected:
    // The types that differ: identity column (outside the key), floats, blobs.
    virtual QString integerType() const = 0;
    virtual QString floatType() const = 0;
    virtual QString blobType() const = 0;
};

const Dialect& dialectOf(Engine engine);

} // namespace srv
