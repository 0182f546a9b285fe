#pragma once
// The terminal's local database data/POS_Date.dat: an SQLite file with the server's table and
// column names, so that the routed queries run the same SQL text here as on the server. It is made
// at the current schema when missing and is readable by its owner only.
#include "protocol/DataPacket.h"
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct sqlite3;

namespace pos {

class LocalDb {
public:
    LocalDb() = default;
    ~LocalDb();
    LocalDb(const LocalDb&) = delete;
    LocalDb& operator=(const LocalDb&) = delete;

    // Opens the file, creating it (and its folder) at the current schema when missing, with the
    // helper SQL functions defined. False with the engine's message when it cannot be opened.
    bool open(const QString& path, QString* error);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // One statement; values bound to its "?" placeholders. Raise tp::Exception with the engine's
    // message on failure. Result fields are typed from the columns' declared types.
    tp::DataPacket select(const QString& sql, const QVariantList& binds = {}) const;
    int exec(const QString& sql, const QVariantList& binds = {}) const; // rows changed
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const; // invalid when no row
    // One statement prepared once and run for each of count rows, row(i) giving its values.
    void execEach(const QString& sql, int count, const std::function<QVariantList(int)>& row) const;

    void begin() const;
    void commit() const;
    void rollback() const; // never raises

    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// Rolls back unless committed.
class LocalTransaction {
public:
    explicit LocalTransaction(const LocalDb& db) : m_db(db) { m_db.begin(); }
    ~LocalTransaction() { if (!m_done) m_db.rollback(); }
    void commit() { m_db.commit(); m_done = true; }
private:
    const LocalDb& m_db;
    bool m_done = false;
};

namespace LocalSchema {
// CREATE TABLE of every table the terminal keeps, at the current schema.
QStringList createStatements();
// The indexes of the lookups made at every scan and posting; made on every open, so a table
// replaced by a download gets them back.
QStringList indexStatements();
// The tables the terminal keeps.
QStringList tables();
// The numbered upgrade of an older file: the statements of one step (empty for steps without
// any), each with its fill statement (may be empty) that runs only right after it succeeded.
struct Step { QString statement; QString fill; QVariantList fillBinds; };
QList<Step> stepStatements(int step);
inline constexpr int kLastStep = 51;
}

// Runs one numbered upgrade step in a transaction: each statement is tried on its own and a
// failing one is skipped (the column or table exists already, or the table is missing).
void Update_Data(int step, const LocalDb& db);
// Every step from 1 through the last, in order.
void upgradeAll(const LocalDb& db);

// The file's place below the program's folder.
QString localDbPath();

// The account set (S_Name) the file's copies of server tables were downloaded from; empty when no
// download recorded one. Sales made off-line on those copies belong to that account set.
QString localSource(const LocalDb& db);
void setLocalSource(const LocalDb& db, const QString& sName);

// The working connection of the data module (ADOConnection1).
LocalDb& workingDb();

// Points the working connection at the file. Result text "连接本地数据库成功！", or
// "更新数据失败：连接本地数据库失败！" and the engine's message. Shows nothing.
bool Conn_ClientADO(QString& result);

} // namespace pos
