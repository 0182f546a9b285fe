#pragma once
// What the server benchmarks share: the operator login that business methods need.
#include "server_access/DSConnection.h"
#include "server_access/pCCU.h"
#include <cstdio>
#include <ctime>

// Processor time of the whole process (client and server threads), in ms: on a machine shared with
// other work the wall time of a posting tells less.
inline double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Yz_use + czydl as admin on the proxy's connection; says so when the server refuses.
inline bool benchLogin(TServerMethods1Client& proxy, const QString& account, const QString& password, const QString& user)
{
    QString msg;
    tp::OleVariant row;
    if (proxy.Yz_use(account, QStringLiteral("admin"), password, msg, row) != 0 ||
        proxy.czydl(account, msg, QStringLiteral("admin"), user, 50) != 0) {
        std::printf("  admin login refused: %s\n", qPrintable(msg));
        return false;
    }
    return true;
}

// Opens `conn` to the benchmark's server on loopback as client `user`.
inline void openBenchConnection(tp::DSConnection& conn, int port, const QString& password, const QString& user)
{
    conn.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    conn.setParam(QStringLiteral("Port"), QString::number(port));
    conn.setParam(QStringLiteral("DSAuthenticationUser"), user);
    conn.setParam(QStringLiteral("DSAuthenticationPassword"), password);
    conn.open();
}
