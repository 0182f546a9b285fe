#pragma once
// The pages one posting writes to SQLite's log, by b-tree: each is written, synced and later copied
// into the database file, so their number is most of a posting's cost on disk.
#include "app_server/db/Database.h"
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <algorithm>
#include <functional>

struct LogPages {
    int pages = -1; // -1: not counted
    QString byTree;
};

// Empties the log of `dbFile` through `db`, runs `posting`, and counts the pages its commit wrote.
inline LogPages countLogPages(srv::Database& db, const QString& dbFile, const std::function<void()>& posting)
{
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QFile wal(dbFile + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0) return {}; // a reader held the log
    posting();
    if (!wal.open(QIODevice::ReadOnly)) return {};
    const QByteArray log = wal.readAll();
    if (log.size() < 32) return {};
    const auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(log.constData() + at); };
    const quint32 pageSize = u32(8), salt1 = u32(16), salt2 = u32(20);
    QList<quint32> pages, committed;
    for (qsizetype at = 32; at + 24 + pageSize <= quint32(log.size()); at += 24 + pageSize) {
        if (u32(at + 8) != salt1 || u32(at + 12) != salt2) break;
        pages.append(u32(at));
        if (u32(at + 4) != 0) committed = pages; // a commit frame
    }
    QMap<QString, int> byTree;
    {
        QSqlDatabase stat = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_wal_pages"));
        stat.setDatabaseName(dbFile);
        stat.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (stat.open()) {
            QSqlQuery q(stat);
            q.prepare(QStringLiteral("select name from dbstat where pageno = ?"));
            for (quint32 p : committed) {
                q.addBindValue(p);
                const QString tree = q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("(free list)");
                ++byTree[tree];
            }
        }
        stat.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_wal_pages"));
    QList<std::pair<int, QString>> sorted;
    for (auto it = byTree.cbegin(); it != byTree.cend(); ++it) sorted.append({-it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (const auto& [n, tree] : sorted) parts << QStringLiteral("%1 %2").arg(tree).arg(-n);
    return {int(committed.size()), parts.join(QStringLiteral(", "))};
}
