// The SQLite log's frames are collected and written together: what another connection reads must
// still be every commit as made, and nothing left over from a transaction that did not commit.
#include "app_server/db/Database.h"
#include "support/TestServer.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <gtest/gtest.h>

namespace {

class SqliteLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        testkit::ensureApp();
        engine = srv::makeSqliteEngine(dir.path());
        writer = engine->open("Log");
        reader = engine->open("Log");
        writer->exec("create table t (a integer primary key, b blob)");
    }
    void insert(srv::Database& db, int from, int count, int bytes = 3000)
    {
        db.exec("with recursive n(v) as (select 0 union all select v + 1 from n where v + 1 < ?) "
                "insert into t (a, b) select ? + v, randomblob(?) from n",
                {count, from, bytes});
    }
    void expectRows(srv::Database& db, int rows, qint64 bytes)
    {
        EXPECT_EQ(db.scalar("select count(*) from t").toInt(), rows);
        EXPECT_EQ(db.scalar("select coalesce(sum(length(b)), 0) from t").toLongLong(), bytes);
        EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
    }
    QTemporaryDir dir;
    std::unique_ptr<srv::DbEngine> engine;
    std::unique_ptr<srv::Database> writer, reader;
};

// Holds up every release of a log's write lock: SQLite has shown the commit to other connections
// by then, so what they read must already be on file.
struct SlowRelease {
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_vfs* under = nullptr;
    static inline sqlite3_io_methods methods{};
    static inline int (*release)(sqlite3_file*, int, int, int) = nullptr;

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
    {
        const int rc = under->xOpen(under, name, f, flags, out);
        if (rc == SQLITE_OK && f->pMethods && (flags & SQLITE_OPEN_MAIN_DB)) {
            if (!release) {
                methods = *f->pMethods;
                release = methods.xShmLock;
                methods.xShmLock = shmLock;
            }
            f->pMethods = &methods;
        }
        return rc;
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        if (offset == 0 && flags == (SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return release(f, offset, n, flags);
    }
    SlowRelease()
    {
        under = sqlite3_vfs_find(nullptr);
        vfs = *under;
        vfs.zName = "tp-test-slow-release";
        vfs.xOpen = open;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SlowRelease()
    {
        sqlite3_vfs_register(under, 1);
        sqlite3_vfs_unregister(&vfs);
    }
};

// Without a sync at commit, the frames must still be on file before SQLite shows them to others:
// a reader in another thread reads all the time while the writer commits.
TEST_F(SqliteLog, EveryCommitReachesAnotherConnectionWhateverTheSync)
{
    SlowRelease slow;
    for (const char* sync : {"OFF", "NORMAL", "FULL"}) {
        SCOPED_TRACE(sync);
        auto db = engine->open("Log");
        db->exec("delete from t");
        db->exec(QStringLiteral("pragma synchronous=%1").arg(QLatin1String(sync)));
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};
        QString fault;
        std::thread watcher([&] {
            try {
                auto db = engine->open("Log");
                while (!done) {
                    QSqlQuery q = db->exec("select count(*), coalesce(sum(length(b)), 0) from t");
                    if (!q.next()) { fault = QStringLiteral("no answer"); return; }
                    const int rows = q.value(0).toInt();
                    const qint64 bytes = q.value(1).toLongLong();
                    if (bytes != qint64(rows) * 3000) { fault = QStringLiteral("%1 rows of %2 bytes").arg(rows).arg(bytes); return; }
                    ++reads;
                }
            } catch (const std::exception& e) {
                fault = QString::fromUtf8(e.what());
            }
        });
        for (int i = 0; i < 60 && fault.isEmpty(); ++i) {
            srv::Transaction tx(*db);
            insert(*db, i * 2, 2);
            tx.commit();
        }
        done = true;
        watcher.join();
        EXPECT_EQ(fault.toStdString(), "");
        EXPECT_GT(reads.load(), 0);
        expectRows(*db, 120, 120 * 3000);
    }
}

// A transaction that spilled frames into the log and was rolled back must not write them later,
// over the frames another connection committed meanwhile.
TEST_F(SqliteLog, FramesOfARolledBackTransactionNeverOverwriteAnotherCommit)
{
    insert(*writer, 0, 10);
    writer->exec("pragma cache_size=2");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            srv::Transaction tx(*writer);
            insert(*writer, 100000, 200); // far beyond two pages: written to the log before the end
            tx.rollback();
        }
        {
            srv::Transaction tx(*reader);
            insert(*reader, 1000 + round * 100, 7);
            tx.commit();
        }
        {
            srv::Transaction tx(*writer);
            insert(*writer, 5000 + round * 100, 1);
            tx.commit();
        }
        expectRows(*reader, 10 + (round + 1) * 8, qint64(10 + (round + 1) * 8) * 3000);
    }
}

// More than is held at once, in writes larger than the file layer takes in one call.
TEST_F(SqliteLog, ATransactionOfMegabytesCommitsWhole)
{
    {
        srv::Transaction tx(*writer);
        insert(*writer, 0, 2500, 3500);
        tx.commit();
    }
    expectRows(*reader, 2500, 2500 * 3500);
    auto again = engine->open("Log");
    expectRows(*again, 2500, 2500 * 3500);
}

} // namespace
