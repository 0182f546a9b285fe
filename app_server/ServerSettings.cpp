/*
 * Builds the server's settings from one ini section, laying what the file gives over the defaults
 * that a fresh ServerSettings carries. Small local readers do the trimming, the range checks and
 * the path resolving, so a number that is missing or unusable falls back quietly instead of
 * stopping the load.
 */
#include "ServerSettings.h"
#include "protocol/IniFile.h"
#include <QDir>
#include <QFileInfo>

namespace srv {

ServerSettings ServerSettings::load(const QString& iniPath)
{
    ServerSettings s;
    // Relative paths hang on the ini file's own directory, so the directory the process was
    // started from doesn't matter.
    const QString base = QFileInfo(iniPath).absolutePath();
    tp::IniFile ini(iniPath);
    const QString sec = QStringLiteral("server");
    auto str = [&](const char* key, const QString& def) { return ini.ReadString(sec, QLatin1String(key), def).trimmed(); };
    // Out of range means the default, not the nearest bound: port=70000 keeps the default port.
    // The check runs on 64 bits before the caller narrows, so 65536 can't wrap to 0.
    auto num = [&](const char* key, qint64 def, qint64 lo, qint64 hi) {
        bool ok = false;
        qint64 v = str(key, QString()).toLongLong(&ok);
        return ok && v >= lo && v <= hi ? v : def;
    };
    s.port = quint16(num("port", s.port, 0, 65535)); // 0: any free port
    s.bind = str("bind", s.bind);
    // Passwords bypass str(), which would trim spaces that may belong to them.
    s.password = ini.ReadString(sec, QStringLiteral("password"), s.password);
    s.engine = str("engine", s.engine).toLower();
    s.dataDir = str("data", QStringLiteral("data"));
    if (QDir::isRelativePath(s.dataDir)) s.dataDir = QDir(base).filePath(s.dataDir);
    s.frameLimit = quint32(num("frame_limit", s.frameLimit, 1024, 0xFFFFFFF0LL));
    s.maxConnections = int(num("max_connections", s.maxConnections, 1, 100000));
    s.helloLimit = int(num("hello_limit", s.helloLimit, 1, 100000));
    s.helloLimitPerAddress = int(num("hello_limit_per_address", s.helloLimitPerAddress, 1, 100000));
    s.helloTimeout = int(num("hello_timeout", s.helloTimeout, 1, 3600));
    s.frameTimeout = int(num("frame_timeout", s.frameTimeout, 1, 86400));
    // Zero is accepted here, while the other timeouts start at 1.
    s.idleTimeout = int(num("idle_timeout", s.idleTimeout, 0, 30 * 86400));
    s.loginTimeout = int(num("login_timeout", s.loginTimeout, 1, 86400));
    s.loginLimitPerAddress = int(num("login_limit_per_address", s.loginLimitPerAddress, 1, 100000));
    s.sendLimit = num("send_limit", s.sendLimit, 65536, 1ll << 40);
    s.queryTimeout = int(num("query_timeout", s.queryTimeout, 1, 86400));
    s.dbPool = int(num("db_pool", s.dbPool, 2, 10000));
    s.dbWait = int(num("db_wait", s.dbWait, 1, 3600));
    s.dbGeneric = int(num("db_generic", s.dbGeneric, 1, 10000));
    s.tempFileLimit = int(num("temp_file_limit", s.tempFileLimit, 1, 1 << 24));
    auto path = [&](const char* key) {
        QString v = str(key, QString());
        // An empty value stays empty; joined to base it would name the directory itself and look
        // like a configured file.
        if (!v.isEmpty() && QDir::isRelativePath(v)) v = QDir(base).filePath(v);
        return v;
    };
    s.tlsCert = path("tls_cert");
    s.tlsKey = path("tls_key");
    s.adminPassword = ini.ReadString(sec, QStringLiteral("admin_password"), QString());
    s.logFile = str("log", QStringLiteral("Tavrix_Pelmo.log"));
    if (QDir::isRelativePath(s.logFile)) s.logFile = QDir(base).filePath(s.logFile);
    s.pgHost = str("pg_host", s.pgHost);
    s.pgPort = quint16(num("pg_port", s.pgPort, 1, 65535));
    s.pgUser = str("pg_user", s.pgUser);
    s.pgPassword = ini.ReadString(sec, QStringLiteral("pg_password"), QString());
    s.pgPrefix = str("pg_prefix", QString()).toLower();
    return s;
}

} // namespace srv
