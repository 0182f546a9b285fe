// The page cache skips its end-of-transaction cut only when no page can lie beyond the limit.
#include "app_server/db/Database.h"
#include "app_server/db/SqlitePages.h"
#include "support/TestServer.h"
#include <QTemporaryDir>
#include <random>
#include <set>
#include <gtest/gtest.h>

namespace {

using srv::sqlite::PageKeys;

// Against a model of the keys really held: pages fetched, moved (parked high and back, as a split
// does), evicted without a word to the tracker, and cut; a "no" while a page lies at or beyond the
// limit would leave a page of a rolled-back or shrunk database in the cache.
TEST(SqlitePages, NeverSaysNoWhileAPageLiesBeyondTheLimit)
{
    std::mt19937 rng(20261217);
    for (int run = 0; run < 200; ++run) {
        PageKeys keys;
        std::set<unsigned> held;
        unsigned end = 50; // the database's last page
        for (int step = 0; step < 400; ++step) {
            const int op = int(rng() % 10);
            if (op < 4) { // a read, or a page appended (sometimes of a transaction rolled back later)
                const unsigned key = 1 + rng() % (end + 3);
                keys.fetched(key);
                held.insert(key);
                if (key > end && rng() % 2) end = key;
            } else if (op < 6 && !held.empty()) { // a split: parked high, then given a free number
                const unsigned from = *std::next(held.begin(), rng() % held.size());
                const unsigned park = rng() % 3 ? 262145u : end + 1 + rng() % 5;
                if (held.count(park)) continue;
                keys.moved(from, park);
                held.erase(from);
                held.insert(park);
                if (rng() % 4 == 0) continue; // stays parked for now
                unsigned to = 1 + rng() % (end + 2);
                if (held.count(to)) to = from;
                keys.moved(park, to);
                held.erase(park);
                held.insert(to);
            } else if (op < 7 && !held.empty()) { // evicted by the cache on its own
                held.erase(std::next(held.begin(), rng() % held.size()));
            } else { // the end of a transaction, the database maybe shorter after a rollback
                if (rng() % 3 == 0 && end > 5) end -= rng() % 5;
                const unsigned limit = rng() % 20 == 0 ? 1 : end + 1;
                const bool beyond = !held.empty() && *held.rbegin() >= limit;
                ASSERT_TRUE(!beyond || keys.mayHoldFrom(limit)) << "run " << run << " step " << step << " limit " << limit;
                if (keys.mayHoldFrom(limit)) {
                    keys.cut(limit);
                    held.erase(held.lower_bound(limit), held.end());
                }
            }
        }
    }
}

TEST(SqlitePages, APageParkedAndBackLeavesNothingToCut)
{
    PageKeys keys;
    for (unsigned k = 1; k <= 100; ++k) keys.fetched(k);
    keys.moved(40, 262145);
    EXPECT_TRUE(keys.mayHoldFrom(101));
    keys.fetched(262145); // the parked page looked up where it is
    keys.moved(262145, 40);
    EXPECT_FALSE(keys.mayHoldFrom(101));

    // more parked at once than it lists: the bound takes them until the next cut
    for (unsigned k = 1; k <= 9; ++k) keys.moved(k, 262145 + k);
    EXPECT_TRUE(keys.mayHoldFrom(101));
    keys.cut(101);
    EXPECT_FALSE(keys.mayHoldFrom(101));
    EXPECT_TRUE(keys.mayHoldFrom(100));
}

// Through the engine's connections, which run on the wrapped cache: page splits on every commit,
// a transaction that grew the file rolled back, and the same connection writing and reading on.
TEST(SqlitePages, ConnectionsReadTheirOwnAndEachOthersPagesAfterRollbacks)
{
    testkit::ensureApp();
    QTemporaryDir dir;
    auto engine = srv::makeSqliteEngine(dir.path());
    auto writer = engine->open("Pages");
    auto reader = engine->open("Pages");
    writer->exec("create table t (a integer primary key, k text)");
    writer->exec("create index t_k on t (k)");
    const auto add = [&](int from, int count) {
        writer->exec("with recursive n(v) as (select 0 union all select v + 1 from n where v + 1 < ?) "
                     "insert into t (a, k) select ? + v, hex(randomblob(40)) from n",
                     {count, from});
    };
    int rows = 0;
    for (int round = 0; round < 6; ++round) {
        writer->begin();
        add(rows, 3000);
        writer->commit();
        rows += 3000;
        const qint64 pages = writer->scalar("pragma page_count").toLongLong();
        writer->begin();
        add(1000000 + round * 10000, 5000);
        EXPECT_GT(writer->scalar("pragma page_count").toLongLong(), pages);
        writer->rollback();
        EXPECT_EQ(writer->scalar("pragma page_count").toLongLong(), pages);
        EXPECT_EQ(writer->scalar("select count(*) from t").toInt(), rows);
        EXPECT_EQ(writer->scalar("select count(*) from t indexed by t_k where k > ''").toInt(), rows);
        EXPECT_EQ(reader->scalar("select count(*) from t indexed by t_k where k > ''").toInt(), rows);
    }
    EXPECT_EQ(writer->scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(reader->scalar("pragma integrity_check").toString(), "ok");
}

} // namespace
