// The line price off-line from the local rules and on-line from the server's Getxsje: one table of
// cases, both roads give the same answer on both engines; the routed query and statement.
#include "protocol/StatementsRepair.h"
#include "pos_test_support.h"
#include "protocol/StatementsTill.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDate>

using namespace pos;
using tp::Currency;

namespace {

// When row is false no rule row is written and the remaining fields have no effect. The day counts
// are relative to today, so the table stays valid on whatever day it runs.
struct Promotion {
    const char* name;
    bool row;      // a Part_Money row exists
    bool sptj;
    int rqZt;
    int fromDays, toDays; // the range of rq_zt 1, from today
    bool todayInMask;     // rq_zt 2: today's weekday marked
};

// The cases sit on both sides of each limit: a range of today alone is active, while one that
// ended yesterday or starts tomorrow is not.
const Promotion kPromotions[] = {
    {"no row", false, false, 0, 0, 0, false},
    {"special off", true, false, 0, 0, 0, false},
    {"special always", true, true, 0, 0, 0, false},
    {"range today..today", true, true, 1, 0, 0, false},
    {"range ended yesterday", true, true, 1, -3, -1, false},
    {"range from tomorrow", true, true, 1, 1, 3, false},
    {"weekday today", true, true, 2, 0, 0, true},
    {"weekday other days", true, true, 2, 0, 0, false},
};

QString mask(bool today)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder by 7 puts Sunday at index 0. On a
    // Wednesday the mask is 0001000 with today marked and 1110111 without, so a shift by one day
    // would show in both cases.
    QString m(7, u'1');
    const int pos0 = QDate::currentDate().dayOfWeek() % 7; // position 1 is Sunday
    if (today) { m.fill(u'0'); m[pos0] = u'1'; } else m[pos0] = u'0';
    return m;
}

QString rowSql(const Promotion& p, int zsz)
{
    const QDate d = QDate::currentDate();
    // Each arg call fills the lowest place marks still left, so the calls must follow the order %1
    // to %6. The special prices are 80 for a walk-in and 70 for a member, both below the ordinary
    // prices, so the price alone tells which rule won.
    return QStringLiteral("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, zsz_zt) "
                          "values ('G1', 0.95, %1, 80, 70, %2, '%3', '%4', '%5', %6)")
        .arg(p.sptj ? 1 : 0).arg(p.rqZt)
        .arg(d.addDays(p.fromDays).toString("yyyy-MM-dd"), d.addDays(p.toDays).toString("yyyy-MM-dd"), mask(p.todayInMask))
        .arg(zsz);
}

tp::PricingLine line(bool member)
{
    tp::PricingLine l;
    l.pid = "G1";
    l.retailPrice = Currency::fromInt(100);
    l.memberPrice = Currency::fromInt(90);
    if (member) { l.mid = "M1"; l.hyzk = 0.9; l.hylx = QStringLiteral("金卡"); }
    return l;
}

// This states the order of the rules apart from the program's own code. An active special price
// beats everything, then comes the member type's rate on the retail price, then the goods' rate or
// the member's rate.
tp::PricingResult expected(const Promotion& p, bool member, int zsz, bool typeRate)
{
    const bool active = p.row && p.sptj && (p.rqZt == 0 || (p.rqZt == 1 && p.fromDays <= 0 && p.toDays >= 0) || (p.rqZt == 2 && p.todayInMask));
    if (active) return {Currency::fromInt(1), Currency::fromInt(member ? 70 : 80), true};
    if (member && typeRate) return {Currency::fromDouble(0.8), Currency::fromInt(100), false};
    if (!member) return {Currency::fromDouble(p.row ? 0.95 : 1), Currency::fromInt(100), false};
    if (!p.row) return {Currency::fromDouble(0.9), Currency::fromInt(90), false};
    // With zsz the two rates multiply, 0.95 * 0.9 = 0.855. Without it the member's 0.9 stands
    // alone, and the goods' 0.95 is left out.
    return {Currency::fromDouble(zsz ? 0.855 : 0.9), Currency::fromInt(90), false};
}

class Pricing : public ::testing::TestWithParam<std::string> {};

} // namespace

// Eight promotions with three switches make 64 cases. For each one the local answer is held
// against the expected table and the server's answer against the local one, so a difference shows
// which side moved.
TEST_P(Pricing, OfflineAndServerAnswerTheSameForEveryCase)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    postest::connectTerminal(ts, folder);
    postest::openLocal();
    tp::MessageRecorder rec;
    for (const Promotion& p : kPromotions) {
        for (int zsz : {0, 1}) {
            for (bool typeRate : {false, true}) {
                for (bool member : {false, true}) {
                    // Both databases are cleared and given the same rows for each case. A row left
                    // over on one side would make the two answers differ for a reason that has
                    // nothing to do with pricing.
                    workingDb().exec("delete from Part_Money");
                    workingDb().exec("delete from Member_dzl");
                    ts.exec("delete from Part_Money");
                    ts.exec("delete from Member_dzl");
                    if (p.row) {
                        workingDb().exec(rowSql(p, zsz));
                        ts.exec(rowSql(p, zsz));
                    }
                    if (typeRate) {
                        const QString s = QStringLiteral("insert into Member_dzl (hylx, p_id, dzl) values ('金卡', 'G1', 0.8)");
                        workingDb().exec(s);
                        ts.exec(s);
                    }
                    const std::string what = std::string(p.name) + " zsz=" + std::to_string(zsz) + (typeRate ? " typeRate" : "") + (member ? " member" : " walk-in");
                    Currency dzl, xsdj;
                    bool sptj = false;
                    ASSERT_TRUE(GetHyXsJe_Client(line(member), dzl, xsdj, sptj)) << what;
                    const tp::PricingResult local{dzl, xsdj, sptj};
                    EXPECT_EQ(local, expected(p, member, zsz, typeRate)) << what << " got " << dzl.toString4().toStdString() << " " << xsdj.toString4().toStdString();
                    // The outputs start at -1, which no case expects, so a call that reports
                    // success without filling them is noticed.
                    Currency sd = Currency::fromInt(-1), sx = Currency::fromInt(-1);
                    bool ss = false;
                    ASSERT_TRUE(GetHyXsJe(line(member), sd, sx, ss)) << what << rec.texts().join("|").toStdString();
                    EXPECT_EQ((tp::PricingResult{sd, sx, ss}), local) << what;
                }
            }
        }
    }
    EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
}

TEST_P(Pricing, AFailedServerPricingLeavesTheOutputsAndSaysWhy)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    postest::connectTerminal(ts, folder);
    tp::MessageRecorder rec;
    // These values match no price in the rules, so any write to the outputs during a failed call
    // can be seen.
    Currency dzl = Currency::fromInt(7), xsdj = Currency::fromInt(8);
    bool sptj = true;
    // a refusal: an account set the server does not have
    U_Public::Client_Database = "no_such_account";
    EXPECT_FALSE(GetHyXsJe(line(false), dzl, xsdj, sptj));
    ASSERT_EQ(rec.count(), 1);
    EXPECT_TRUE(rec.last().request.text.startsWith(QStringLiteral("取服务器数据出错，请检查网络！"))) << rec.last().request.text.toStdString();
    EXPECT_EQ(dzl, Currency::fromInt(7));
    EXPECT_EQ(xsdj, Currency::fromInt(8));
    EXPECT_TRUE(sptj);
    // the server gone: the connection message inside the query message
    U_Public::Client_Database = ts.account();
    // The account name is valid again before the server stops, so the second failure comes from
    // the connection and not from the account.
    ts.server().stop();
    EXPECT_FALSE(GetHyXsJe(line(false), dzl, xsdj, sptj));
    EXPECT_EQ(rec.last().request.text, QStringLiteral("查询出错：\r\n连接服务器失败！"));
    EXPECT_EQ(dzl, Currency::fromInt(7));
}

// Both databases get a row with the same id and one row of their own. What is left after each
// delete shows which side was reached.
TEST_P(Pricing, RoutedQueryAndStatementGoWhereTheNetworkModeSays)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    postest::connectTerminal(ts, folder);
    postest::openLocal();
    tp::MessageRecorder rec;
    // the till's own statement, a quote in its value: to the server on-line, to the local file off-line
    ts.exec("insert into TempSheet (id, zt, U_Name) values ('T-O''Neil', 41, 'admin'), ('T-2', 41, 'admin')");
    workingDb().exec("insert into TempSheet (id, zt, U_Name) values ('T-O''Neil', 41, 'admin'), ('T-本地', 41, 'admin')");
    Net_zt = Online;
    // The value is handed over apart from the statement, so the quote in it needs no doubling
    // here, unlike in the inserts above where it is part of the SQL text.
    ASSERT_TRUE(Exec_SQL(tp::Statements::till::heldSaleDelete, {QStringLiteral("T-O'Neil")}));
    Net_zt = Offline;
    tp::ClientDataSet ds;
    ASSERT_TRUE(Select_SQL("select id from TempSheet order by id", ds));
    // Two rows are still in the local file, so the on-line delete did not touch it.
    EXPECT_EQ(ds.RecordCount(), 2);
    ASSERT_TRUE(Exec_SQL(tp::Statements::till::heldSaleDelete, {QStringLiteral("T-O'Neil")}));
    ASSERT_TRUE(Select_SQL("select id from TempSheet order by id", ds));
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("id").AsString(), "T-本地");
    Net_zt = Online;
    ASSERT_TRUE(Select_SQL("select id from TempSheet where id like '%-%'", ds));
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("id").AsString(), "T-2");
    EXPECT_EQ(rec.count(), 0);

    Net_zt = Offline;
    // A failed query reports the error under the local prefix and leaves the data set alone: it
    // still holds the single row from the server query before it.
    EXPECT_FALSE(Select_SQL("select nothing from nowhere", ds));
    EXPECT_TRUE(rec.last().request.text.startsWith(QStringLiteral("本地提示：\r\n")));
    EXPECT_EQ(ds.RecordCount(), 1); // left as it was
    // a back-office statement on a table the terminal's file does not have
    EXPECT_FALSE(Exec_SQL(tp::Statements::repair::intakeDelete, {QStringLiteral("WX1")}));
    EXPECT_TRUE(rec.last().request.text.startsWith(QStringLiteral("本地提示：\r\n")));
    // Net_zt is a global, so it goes back to on-line for whatever runs next.
    Net_zt = Online;
}

INSTANTIATE_TEST_SUITE_P(Engines, Pricing, ::testing::ValuesIn(testkit::testEngines()));
