#pragma once
// Everything in which the database engines differ, one object per engine. The rest of the server
// writes SQL that both engines run and asks the dialect for the rest.
#include "Schema.h"
#include "Statements.h"
#include "protocol/DataPacket.h"
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace srv {

class Database;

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

    // Table and column discovery: the catalogue query, and the name a table is stored under.
    virtual bool tableExists(Database& db, const QString& table) const = 0;
    virtual QString storedName(const QString& table) const = 0;

    // The statements a connection keeps prepared (Statements.h), nullptr when it keeps none: then
    // every statement with values goes through execBound.
    virtual std::unique_ptr<Statements> statements(Database& db) const { (void)db; return nullptr; }
    // Runs a server statement with "?" placeholders and their values (at least one) on q.
    virtual void execBound(Database& db, QSqlQuery& q, const QString& sql, const QVariantList& binds) const = 0;

    // The generic query (exactly one read-only SELECT, text values bound to its "?") and the
    // generic statement (exactly one INSERT, UPDATE or DELETE; gives the rows changed).
    // The query's packet comes as its CBOR item, written as the rows are read (ResultColumns::Writer).
    virtual QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds) const = 0;
    virtual int execute(Database& db, const QString& sql) const = 0;
    // The same two as a client sends them, on the connection the engine gives the generic calls
    // (DbEngine::openGeneric): before an operator logs in the password columns read as NULL; the
    // statement never changes the server's own tables, nor a column of Users other than U_Pass.
    virtual QByteArray genericSelect(Database& db, const QString& sql, bool loggedIn) const = 0;
    virtual int genericExecute(Database& db, const QString& sql) const = 0;

    // The helper functions of SqlFunctions.h (SQLite: per connection; PostgreSQL: per database).
    virtual void installFunctions(Database& db) const = 0;

    // A row trigger on `table` after `event` ("insert", "update" or "delete"; an update only of
    // `ofColumns` when given) that runs `statements` (each ending in ";") while `when` holds; NEW and
    // OLD name the row as in both engines. Gives the statements that (re)create it under `name`.
    virtual QStringList createTrigger(const QString& name, const QString& table, const QString& event,
                                      const QStringList& ofColumns, const QString& when, const QString& statements) const = 0;
    virtual QString dropTrigger(const QString& name, const QString& table) const = 0;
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
