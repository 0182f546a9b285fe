#pragma once
// The server's own settings: an ini file, section [server].
#include "protocol/Wire.h"
#include <QString>

namespace srv {

struct ServerSettings {
    quint16 port = tp::kDefaultServerPort;
    QString bind = QStringLiteral("127.0.0.1");
    QString password = QStringLiteral("quvemb");   // the connection password the clients send
    QString engine = QStringLiteral("sqlite");     // sqlite | postgresql
    QString dataDir;                               // folder of the SQLite files
    quint32 frameLimit = 64u * 1024 * 1024;
    // Connections and their time limits (seconds). The cap is lowered at start when the
    // descriptor limit cannot carry it.
    int maxConnections = 100;    // greeted connections
    // Connections that have not said hello yet, apart from the greeted ones: in all and from one
    // address; a newcomer over either closes the oldest of them.
    int helloLimit = 64;
    int helloLimitPerAddress = 8;
    int helloTimeout = 3;        // from connect to an accepted hello
    int frameTimeout = 60;       // from the first byte of a request to its last
    int idleTimeout = 3600;      // an authenticated connection with no request (0: never)
    // A greeted connection on which no operator logged in is closed after loginTimeout; from one
    // address at most loginLimitPerAddress of them stay once silent (a newcomer closes the oldest).
    int loginTimeout = 30;
    int loginLimitPerAddress = 8;
    qint64 sendLimit = 16ll * 1024 * 1024; // unsent answers above this stop the reading of requests
    int queryTimeout = 60;       // a generic query or statement is stopped after this long
    // Database connections shared by all sessions; half as many calls use the database at once,
    // and a call waits this long for a place before it is refused.
    int dbPool = 40;
    int dbWait = 30;
    // Connections of the generic query and statement, apart from those: they never take the
    // postings' and log-ins' places.
    int dbGeneric = 16;
    // MiB of temporary files one generic query may write on PostgreSQL.
    int tempFileLimit = 1024;
    // TLS: with both files named the server speaks TLS only
    QString tlsCert, tlsKey;
    QString adminPassword;                         // initial password of "admin" in a new account set
    QString logFile;
    // PostgreSQL server of the account sets
    QString pgHost = QStringLiteral("127.0.0.1");
    quint16 pgPort = 5432;
    QString pgUser = QStringLiteral("postgres");
    QString pgPassword;
    QString pgPrefix; // put before every database name, so several servers can share one PostgreSQL server

    // Reads the file; missing keys keep their defaults. Relative folders are taken beside the file.
    static ServerSettings load(const QString& iniPath);
};

} // namespace srv
