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

// The statements of the tables and triggers, for what depends on the schema as built.
QStringList definitionSql(Engine engine);

} // namespace srv::Summaries
