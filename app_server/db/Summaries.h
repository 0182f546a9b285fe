#pragma once
// The report summaries: rows of sums over the movements and the sales heads by day (and by month
// for the large ones), kept by triggers in the transaction of whatever writes their sources, so a
// report over a year reads thousands of rows instead of millions. Money is summed in integer
// ten-thousandths, exact on both engines; a row goes when the last row it sums goes.
//
//   Sum_Goods_Day / Sum_Goods_Month  Sum_Day, W_Name, Chain_ID, P_ID, T_P_Unit, zt
//   Sum_Party_Day / Sum_Party_Month  Sum_Day, W_Name, DW_ID, DW_Name, zt
//   Sum_Staff_Day                    Sum_Day, W_Name, Personnel_Name, U_Name, zt
//   Sum_Head_Day (PJ_CK)             Sum_Day, W_Name, Chain_ID, U_Name, Dj_zt
// Sum_Day is the date text 'yyyy-MM-dd' (a month's first day on the month level); n counts the rows.
#include "Database.h"
#include <memory>
#include <vector>

namespace srv::Summaries {

// The summary tables (only the server writes them).
const QStringList& tables();

// Creates the tables that are missing and (re)creates the triggers.
void install(Database& db);

// Drops the triggers (the rows are then kept by no one until install and rebuild).
void dropTriggers(Database& db);

// For a bulk change of the sources inside a transaction: no triggers from here to finish(), which
// makes them again and rebuilds. A transaction that fails before it gets its triggers back by
// its rollback.
class Suspended {
public:
    explicit Suspended(Database& db);
    void finish();
    Suspended(const Suspended&) = delete;
    Suspended& operator=(const Suspended&) = delete;

private:
    Database& m_db;
};

// Every summary row made again from its sources.
void rebuild(Database& db);

// The rows that differ from a rebuild ("table: key values"), nothing written.
QStringList differences(Database& db);

// The summary rows of movement rows a writer adds itself: what the row triggers would add, summed
// per key in memory and written one statement a summary, with the movement triggers held for those
// rows (Held). A row whose amounts the engine could round otherwise than this sum does is refused
// by add(), and the writer then leaves its rows to the triggers.
struct Movement {
    QString dateTime, wName, chain, pid, unit, dwId, dwName, handler, user;
    int zt = 0;
    double sl = 0, dzl = 1;
    tp::Currency dj, cb;
};

class Added {
public:
    explicit Added(Engine engine);
    ~Added();
    // false: an amount out of the range this sum keeps exact, nothing of the row added
    bool add(const Movement& m);
    bool empty() const;
    // The upserts, their rows in key order (as the triggers lock them), each with its values.
    std::vector<std::pair<QString, QVariantList>> statements() const;

private:
    struct Rows;
    Engine m_engine;
    std::unique_ptr<Rows> m_rows;
};

// While it lives (inside a transaction) the movement triggers of the summaries add nothing on this
// connection: on SQLite a count on the one row of the hold table, on PostgreSQL a setting of the
// transaction that only the owner's own sessions are heeded for, so a generic statement cannot
// set it. The statements are sent without waiting where the engine can.
class Held {
public:
    explicit Held(Database& db);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // the statement that holds (`on`) or releases them, for a writer of its own
    static QString sql(Engine engine, bool on);

private:
    Database& m_db;
};

// The table of the hold (only the server writes it).
QString holdTable();

// The statements of the tables and triggers, for what depends on the schema as built.
QStringList definitionSql(Engine engine);

} // namespace srv::Summaries
