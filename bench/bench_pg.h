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

// What a server's background vacuum does, which the test cluster switches off: a benchmark runs it
// between its timed rounds. Without it, a plan the server's connections made while a table was
// empty stays for the whole run (nothing analyses the table again), and dead rows pile up.
inline void vacuumAsAServerWould(srv::Database& db) { db.exec(QStringLiteral("vacuum analyze")); }
