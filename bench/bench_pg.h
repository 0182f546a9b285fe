#pragma once
// Drops what a PostgreSQL benchmark made: its account sets and their registry (named with the
// run's prefix, so other runs' databases stay).
#include "app_server/AccountRegistry.h"
#include "app_server/db/Database.h"
#include <cstdio>
#include <exception>

inline void dropBenchDatabases(const srv::ServerSettings& st)
{
    try {
        auto pg = srv::makePostgresEngine(st);
        srv::AccountRegistry reg(*pg, st);
        for (const srv::AccountInfo& a : reg.list()) pg->drop(a.sName);
        pg->dropRegistry();
    } catch (const std::exception& e) {
        std::printf("  cleanup failed: %s\n", e.what());
    }
}

// The cluster's durability and background vacuum, which a PostgreSQL figure depends on: a shop's
// server runs with both (scripts/pg-test-cluster.sh starts one so with TP_PG_SHOP=1).
inline QString clusterSettings(srv::Database& db)
{
    return QStringLiteral("fsync %1, synchronous_commit %2, autovacuum %3")
        .arg(db.scalar(QStringLiteral("show fsync")).toString(), db.scalar(QStringLiteral("show synchronous_commit")).toString(),
             db.scalar(QStringLiteral("show autovacuum")).toString());
}

// What a server's background vacuum does, which the tests' cluster switches off: a benchmark runs it
// between its timed rounds. Without it, a plan the server's connections made while a table was
// empty stays for the whole run (nothing analyses the table again), and dead rows pile up.
inline void vacuumAsAServerWould(srv::Database& db) { db.exec(QStringLiteral("vacuum analyze")); }
