// The floors of the postings benchmark write the rows of the postings they stand for: after the same
// documents, posted through the server on one account set and written by the floor on another of the
// same shop, every table holds as many rows, the figures those rows move (units in stock, stock,
// balances, counters) stand alike, and every cache still equals its history.
#include "bench_floor.h"
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

namespace {

class Floors : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, Floors, ::testing::ValuesIn(testkit::testEngines()));

const floors::Size kShop(2000, 400);
constexpr int kSales = 3;

// The shop of the benchmark, its caches made true as the benchmark makes them.
void openShop(testkit::TestServer& ts)
{
    {
        auto db = ts.server().context().engine->open(ts.account());
        floors::buildShop(*db, kShop);
    }
    ts.loginAdmin();
    QString msg;
    ASSERT_EQ(ts.proxy().Update_Data(ts.account(), msg), 0) << msg.toStdString();
}

// Every table's row count ("rows Table") and the figures the postings move.
std::map<std::string, double> state(testkit::TestServer& ts)
{
    auto db = ts.server().context().engine->open(ts.account());
    const QString tables = db->kind() == srv::Engine::SQLite
        ? QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")
        : QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() and table_type = 'BASE TABLE'");
    QStringList names;
    for (QSqlQuery q = db->exec(tables); q.next();) names << q.value(0).toString();
    std::map<std::string, double> out;
    for (const QString& t : names) out["rows " + t.toLower().toStdString()] = db->scalar(QStringLiteral("select count(*) from %1").arg(t)).toDouble();
    const char* figures[][2] = {
        {"units and lots in stock", "select count(*) from StockChange where T_SL > 0"},
        {"quantity left in lots", "select sum(T_SL) from StockChange"},
        {"stock", "select sum(Part_SL) from Stock"},
        {"sold", "select sum(xssl) from Stock"},
        {"customer's balance", "select C_Money from CustomerBasic where C_ID = 'K001'"},
        {"cash", "select dqje from Settlement where Settlement = '现金'"},
        {"members' stored value", "select sum(M_Money) from Member"},
        {"members' points", "select sum(M_Integral) from Member"},
        {"members' spend", "select sum(M_Consume) from Member"},
        {"counters", "select sum(xh) from Sys_DjNo"},
        {"heads' payments", "select sum(SS) from PJ_CK"},
        {"allocations", "select sum(Fk_je) from KhFk"},
        {"posting keys", "select count(distinct djid) from Sys_PostKey"},
    };
    for (const auto& [name, sql] : figures) out[name] = db->scalar(QString::fromUtf8(sql)).toDouble();
    return out;
}

// "name: a / b" for every figure the two states give differently.
QStringList differences(const std::map<std::string, double>& a, const std::map<std::string, double>& b)
{
    QStringList out;
    for (const auto& [name, v] : a)
        if (!b.count(name) || b.at(name) != v) out << QStringLiteral("%1: %2 / %3").arg(QString::fromStdString(name)).arg(v).arg(b.count(name) ? b.at(name) : -1);
    for (const auto& [name, v] : b)
        if (!a.count(name)) out << QStringLiteral("%1: none / %2").arg(QString::fromStdString(name)).arg(v);
    return out;
}

} // namespace

TEST_P(Floors, WriteTheRowsOfThePostingsTheyStandFor)
{
    testkit::TestServer posted(GetParam()), floored(GetParam());
    openShop(posted);
    openShop(floored);
    const QStringList before = differences(state(posted), state(floored)); // the same shop on both
    ASSERT_TRUE(before.isEmpty()) << before.join(u'\n').toStdString();

    // the same documents on both sides, the units handed out alike
    floors::Units postedUnits(kShop), flooredUnits(kShop);
    floors::Floor floor(floored.server().context().engine->open(floored.account()));
    for (int k = 0; k < kSales; ++k) {
        const int w = k % 2;
        const QString key = QStringLiteral("k%1").arg(k);
        QString msg, djid;
        ASSERT_EQ(posted.proxy().Save_PfXs(posted.account(), msg, djid, tp::OleVariant(floors::serialSaleLines(postedUnits.take(w, floors::kSaleLines))),
                                           tp::OleVariant(floors::serialSaleHeader(w, key))),
                  0)
            << msg.toStdString();
        ASSERT_EQ(posted.proxy().Save_HyXs(posted.account(), msg, djid, tp::OleVariant(floors::memberSaleLines(postedUnits.take(0, 2), k)),
                                           tp::OleVariant(floors::memberSaleHeader(k, QStringLiteral("till") + key))),
                  0)
            << msg.toStdString();
        EXPECT_GT(floor.serialSale(flooredUnits.take(w, floors::kSaleLines), w, key), 0.0);
        EXPECT_GT(floor.memberSale(flooredUnits.take(0, 2), k, QStringLiteral("till") + key), 0.0);
    }

    const std::map<std::string, double> after = state(posted);
    const QStringList differ = differences(after, state(floored));
    EXPECT_TRUE(differ.isEmpty()) << "posted / floored:\n" << differ.join(u'\n').toStdString();
    // and the documents did write: the rows of three sales of each kind beyond the shop's
    EXPECT_GT(after.at("rows stockchange"), kShop.rows + kSales * (floors::kSaleLines + 5) - 1);
    EXPECT_EQ(after.at("posting keys"), 2 * kSales);
    EXPECT_TRUE(floored.cacheDifferences().isEmpty()) << floored.cacheDifferences().join(u'\n').toStdString();
    EXPECT_TRUE(posted.cacheDifferences().isEmpty()) << posted.cacheDifferences().join(u'\n').toStdString();
}
