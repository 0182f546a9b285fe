// Sales posted at the same time by many clients (on PostgreSQL side by side, each locking its
// warehouse's stock, its key and the shared rows it changes; on SQLite one after another through the
// writer) end as if posted one after another: every stock figure, lot and balance exact, each
// sale seeing the stock the one before it left, the numbers of the day without a gap or a double,
// a key sent twice at once posted once, and receipts posted in between under the posting lock.
#include "test_postings_fixture.h"
#include "support/AdminLogin.h"
#include <gtest/gtest.h>
#include <QSet>
#include <atomic>
#include <mutex>
#include <thread>

using pt::head;
using pt::line;

namespace {

class SideBySide : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, SideBySide, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

struct Posted {
    int status = -99;
    QString msg, djid, key;
};

TEST_P(SideBySide, SalesPostedAtOnceEndAsIfPostedInTurn)
{
    pt::Shop s(GetParam());
    for (const QString& w : {A, B}) {
        const pt::Answer in = s.post("Save_cgjh", {line("P002", QString(), 20, 500)}, head("G001", w));
        ASSERT_EQ(in.status, 0) << in.msg.toStdString();
    }
    constexpr int kClients = 8, kSales = 6;
    std::mutex m;
    std::vector<Posted> posted;
    std::atomic<int> ready{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            auto conn = testkit::connectAsAdmin(s.ts, QStringLiteral("tavrix-T%1").arg(c));
            TServerMethods1Client p(conn.get());
            ++ready;
            while (ready.load() < kClients) std::this_thread::yield();
            for (int k = 0; k < kSales; ++k) {
                Posted a;
                // clients 0 and 1 send each of their sales under the same keys, as a till resending
                // a sale whose answer it lost while the first is still being posted
                a.key = c < 2 ? QStringLiteral("twice-%1").arg(k) : QStringLiteral("t%1-%2").arg(c).arg(k);
                if (c == 7 && k % 2 == 1) {
                    // a receipt between the sales, under the posting lock
                    const QVariantMap h = pt::Shop::movingGoodsOnly("Save_cgjh", {line("P002", QString(), 20, 10)},
                                                                    head("G001", A, 0, 0, {{"Client_Key", a.key}}));
                    a.status = p.Save_cgjh(s.acc(), a.msg, a.djid, pt::ole(pt::packet({line("P002", QString(), 20, 10)})), pt::ole(pt::packet({h})));
                } else {
                    const QString w = c % 2 == 0 ? A : B;
                    const QList<QVariantMap> lines{line("P002", QString(), 40, 3)};
                    // K001 pays cash into the one account; K002 owes it
                    const QVariantMap h = head(c % 4 < 2 ? "K001" : "K002", w, 120, c % 4 < 2 ? 120 : 0, {{"Client_Key", a.key}});
                    a.status = p.Save_PfXs(s.acc(), a.msg, a.djid, pt::ole(pt::packet(lines)), pt::ole(pt::packet({h})));
                }
                std::lock_guard l(m);
                posted.push_back(a);
            }
        });
    for (std::thread& t : clients) t.join();

    QHash<QString, QString> byKey;
    QSet<QString> numbers;
    for (const Posted& a : posted) {
        ASSERT_EQ(a.status, 0) << a.key.toStdString() << ": " << a.msg.toStdString();
        if (byKey.contains(a.key)) EXPECT_EQ(byKey[a.key], a.djid) << "a key sent twice answers one number";
        byKey[a.key] = a.djid;
        if (a.djid.startsWith(QStringLiteral("CK"))) numbers.insert(a.djid);
    }
    // 8 clients × 6, less the 6 sent twice and client 7's 3 receipts
    const int sales = kClients * kSales - kSales - kSales / 2;
    ASSERT_EQ(numbers.size(), sales);
    QList<int> sequence;
    for (const QString& n : numbers) sequence << n.right(4).toInt();
    std::sort(sequence.begin(), sequence.end());
    EXPECT_EQ(sequence.front(), 1);
    EXPECT_EQ(sequence.back(), sales) << "the day's numbers have no gap";
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from PJ_CK")), sales);

    // each warehouse's rows: every sale saw the stock the one before it left
    for (const QString& w : {A, B}) {
        SCOPED_TRACE(w.toStdString());
        const double received = w == A ? 500 + 3 * 10 : 500;
        const int sold = int(s.scalar(QStringLiteral("select count(*) from StockChange where zt = 4 and W_Name = '%1'").arg(w)));
        EXPECT_DOUBLE_EQ(s.qty("P002", w), received - 3 * sold);
        EXPECT_DOUBLE_EQ(s.lots("P002", w), received - 3 * sold);
        const tp::DataPacket rows = s.q(QStringLiteral("select zt, sl, KC_sl from StockChange where W_Name = '%1' order by Auto_ID").arg(w));
        double level = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            level += pt::num(rows.cell(r, 0)) == 4 ? -pt::num(rows.cell(r, 1)) : pt::num(rows.cell(r, 1));
            EXPECT_DOUBLE_EQ(pt::num(rows.cell(r, 2)), level) << "row " << r << ": the stock after it";
        }
    }
    EXPECT_TRUE(s.ts.cacheDifferences().isEmpty()) << s.ts.cacheDifferences().join(u'\n').toStdString();
    // the report summaries too: sales of two warehouses share rows of the goods' last movements
    EXPECT_TRUE(s.ts.summaryDifferences().isEmpty()) << s.ts.summaryDifferences().join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(s.cmoney("K002"), 120.0 * int(s.scalar(QStringLiteral("select count(*) from PJ_CK where C_id = 'K002'"))));
}

} // namespace
