#pragma once
// The client side of the benchmarks that drive windows: the settings in a folder of their own and
// the connection to the benchmark's server, logged in as admin.
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "protocol/IniFile.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"
#include "bench_pg.h"
#include "bench_spread.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace bench {

// The engine's own time for a statement: run it and read every value of every row.
inline double engineMs(srv::Database& db, const QString& sql, int& rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = db.exec(sql);
    const int cols = q.record().count();
    rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c) (void)q.value(c);
        ++rows;
    }
    return t.nsecsElapsed() / 1e6;
}

inline double engineMs(srv::Database& db, const QString& sql)
{
    int rows = 0;
    return engineMs(db, sql, rows);
}

// A window's query until its answer is shown (ms).
template <class Window>
double queryMs(Window& w)
{
    QElapsedTimer t;
    t.start();
    w.Query();
    QApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

// A window's time against the engine's own for the same statements, over `rounds` turns (or
// TP_BENCH_ROUNDS), the two in turn with their order swapped each turn: the median of each, and
// the turn-by-turn ratio with its spread, its median against the limit.
inline void compareInTurns(const QString& what, int rounds, double limit, const std::function<double()>& window,
                           const std::function<double()>& engine)
{
    const int asked = qEnvironmentVariableIntValue("TP_BENCH_ROUNDS");
    if (asked > 0) rounds = asked;
    std::vector<double> win, eng;
    for (int k = 0; k < rounds; ++k) inTurn(k, [&] { win.push_back(window()); }, [&] { eng.push_back(engine()); });
    const Spread r = spreadOf(ratiosOf(win, eng));
    std::printf("  %-60s window %.0f ms, engine %.0f ms, %d turns: %.2f× (%.2f–%.2f)  (limit %.1f×)  %s\n", qPrintable(what),
                spreadOf(win).median, spreadOf(eng).median, rounds, r.median, r.p10, r.p90, limit, r.median <= limit ? "ok" : "TOO SLOW");
    std::fflush(stdout);
}

// One figure against its limit, printed as it comes (the runs are long).
inline void report(const char* what, qint64 value, qint64 limit, const char* unit = "ms")
{
    std::printf("  %-60s %6lld %s  (limit %lld %s)  %s\n", what, static_cast<long long>(value), unit, static_cast<long long>(limit), unit,
                value <= limit ? "ok" : "TOO SLOW");
    std::fflush(stdout);
}

// The best of some runs of a timed step (milliseconds).
template <class F>
double bestOf(int runs, F f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}

// A window benchmark's run on SQLite and, when TP_TEST_PG names a server, on PostgreSQL; skipped
// without a QApplication (the windows need one).
inline void onEngines(const char* what, const std::function<void(const QString& engine)>& run)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::printf("%s benchmark skipped: no QApplication\n", what);
        return;
    }
    run(QStringLiteral("sqlite"));
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) run(QStringLiteral("postgresql"));
}

// Points the settings at settingsDir and connects as admin; false when no connection was made.
inline bool connectAsAdmin(const QString& settingsDir, const QString& password, quint16 port, const QString& account)
{
    qputenv("TP_SETTINGS_DIR", settingsDir.toUtf8());
    using namespace U_Public;
    tp::IniFile(SettingsPath("SysSetup.ini")).WriteString("user", "server_password", password);
    if (!Load_Server("127.0.0.1", QString::number(port))) return false;
    Client_Database = account;
    QString msg;
    tp::OleVariant row;
    _Server->Yz_use(Client_Database, QStringLiteral("admin"), QString(), msg, row);
    _Server->czydl(Client_Database, msg, QStringLiteral("admin"), sGUID, 50);
    return true;
}

// A server on loopback with one account set, filled by `fill` before the client connects to it as
// admin and analysed on PostgreSQL; or, with `bulk`, filled as a set is loaded in bulk with the
// servers stopped: not analysed, then opened by a server started after (openMs: that first open).
// The settings folder is let go with it.
class LoopbackServer {
public:
    LoopbackServer(const QString& engine, const QString& prefix, const std::function<void(srv::Database&)>& fill, bool bulk = false)
    {
        // TP_BENCH_KEEP: the account set stays on disk for a look at its plans afterwards
        if (qEnvironmentVariableIsSet("TP_BENCH_KEEP")) {
            m_dir.setAutoRemove(false);
            std::printf("  account set kept in %s\n", qPrintable(m_dir.path()));
        }
        m_settings = testkit::serverSettings(engine.toStdString(), m_dir.path(),
                                             prefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_'));
        m_server = std::make_unique<srv::AppServer>(m_settings);
        m_server->start();
        account = m_server->context().accounts->list().value(0).sName;
        {
            auto db = m_server->context().engine->open(account);
            fill(*db);
            if (!bulk && engine == u"postgresql") db->exec(QStringLiteral("analyze"));
        }
        if (bulk) {
            m_server->stop();
            m_server = std::make_unique<srv::AppServer>(m_settings);
            m_server->start();
            QElapsedTimer t;
            t.start();
            m_server->context().accounts->open(account);
            openMs = t.nsecsElapsed() / 1e6;
        }
        connected = connectAsAdmin(m_clientDir.path(), m_settings.password, m_server->port(), account);
    }
    // on PostgreSQL the account set's databases go with it, unless kept (TP_BENCH_KEEP)
    ~LoopbackServer()
    {
        qunsetenv("TP_SETTINGS_DIR");
        m_server->stop();
        if (m_settings.engine == u"postgresql" && m_dir.autoRemove()) dropBenchDatabases(m_settings);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // A connection of the server's own to the account set (the engine's time for a statement).
    auto engineDatabase() { return m_server->context().engine->open(account); }

    QString account;
    bool connected = false;
    double openMs = 0;
    // A connection of the benchmark's own to the account set (the engine's own time).
    std::unique_ptr<srv::Database> open() { return m_server->context().engine->open(account); }

private:
    QTemporaryDir m_dir, m_clientDir;
    srv::ServerSettings m_settings;
    std::unique_ptr<srv::AppServer> m_server;
};

} // namespace bench
