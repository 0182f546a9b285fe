// On-line pricing of a till line from the server's promotion rows.
#include "test_members_fixture.h"

using namespace mmtest;
using testkit::TestServer;

// Runs a table of till lines through the server's Getxsje call on each test engine and compares
// the rate, price and special-price flag that come back. The promotion and member-type rows are
// inserted first, and price() then sends one request per case, so the cases share one server and
// its stored rows. A second test sends an empty request and checks that it fails without touching
// the caller's variables.
class PricingServer : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, PricingServer, ::testing::ValuesIn(testkit::testEngines()));

namespace {

struct Answer {
    int rc;
    tp::Currency dzl, xsdj;
    bool sptj;
};

Answer price(TestServer& ts, const char* pid, const char* mid, const char* hylx, double hyzk)
{
    // Retail 100 and member price 90 go with every request, walk-ins included, so the returned
    // price shows which one was chosen: 100, 90, or a stored 70 or 65.
    const tp::DataPacket p = record({{"p_id", QString::fromLatin1(pid)}, {"m_id", QString::fromLatin1(mid)},
                                     {"P_RetailPrice", money("100")}, {"hyzk", hyzk},
                                     {"P_Member_Price", money("90")}, {"hylx", QString::fromUtf8(hylx)}});
    // No case expects 7, so a rate or price the call leaves unwritten fails the comparison.
    Answer a{0, cur("7"), cur("7"), false};
    QString msg;
    a.rc = ts.proxy().Getxsje(ts.account(), msg, tp::OleVariant(p), a.dzl, a.xsdj, a.sptj);
    return a;
}

// The weekday mask with only today's position set (Sunday first), or every other one.
QString todayMask(bool onlyToday)
{
    QString m(7, onlyToday ? u'0' : u'1');
    // Qt counts Monday as 1 to Sunday as 7; the remainder moves Sunday to index 0. On a Wednesday,
    // onlyToday gives 0001000.
    m[QDate::currentDate().dayOfWeek() % 7] = onlyToday ? u'1' : u'0';
    return m;
}

} // namespace

TEST_P(PricingServer, AnswersTheTerminalsRuleFromTheStoredRows)
{
    TestServer ts(GetParam());
    ts.exec("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, zsz_zt) values ('P1', 0.95, 0, 70, 65, 0, 1)");
    ts.exec(QString("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, rq3, zsz_zt) values ('P2', 0.95, 1, 70, 65, 2, '%1', 0)")
                .arg(todayMask(true)));
    // Differs from P2 only in the mask, which leaves out today.
    ts.exec(QString("insert into Part_Money (p_id, dzl, sptj, tjje, hytjje, rq_zt, rq3, zsz_zt) values ('P3', 0.95, 1, 70, 65, 2, '%1', 0)")
                .arg(todayMask(false)));
    ts.exec("insert into Member_dzl (hylx, p_id, dzl) values ('金卡', 'P1', 0.8)");
    ts.exec("insert into Member_dzl (hylx, p_id, dzl) values ('金卡', 'P2', 0.8)");
    // For P1, 银卡 has no Member_dzl row, so 0.95 × 0.9 = 0.855 on 90; 金卡 has one, and its 0.8
    // applies alone to 100.
    struct { const char* what; const char* pid; const char* mid; const char* hylx; const char* dzl; const char* xsdj; bool sptj; } cases[] = {
        {"walk-in, promotion rate", "P1", "", "", "0.95", "100", false},
        {"member, rates multiplied", "P1", "M1", "银卡", "0.855", "90", false},
        {"member, the type's goods rate", "P1", "M1", "金卡", "0.8", "100", false},
        {"special price today", "P2", "", "", "1", "70", true},
        {"member special price today, type rate ignored", "P2", "M1", "金卡", "1", "65", true},
        {"special price not today", "P3", "M1", "银卡", "0.9", "90", false},
        {"no promotion row", "P9", "", "", "1", "100", false},
    };
    for (const auto& k : cases) {
        const Answer a = price(ts, k.pid, k.mid, k.hylx, 0.9);
        ASSERT_EQ(a.rc, 0) << k.what;
        EXPECT_EQ(a.dzl, cur(k.dzl)) << k.what;
        EXPECT_EQ(a.xsdj, cur(k.xsdj)) << k.what;
        EXPECT_EQ(a.sptj, k.sptj) << k.what;
    }
}

TEST_P(PricingServer, AnEmptyRequestIsRefusedWithTheVarsAsSent)
{
    TestServer ts(GetParam());
    QString msg;
    // Values unlike the defaults, so that a reset to zero or false would show.
    tp::Currency dzl = cur("0.5"), xsdj = cur("12");
    bool sptj = true;
    EXPECT_NE(ts.proxy().Getxsje(ts.account(), msg, tp::OleVariant(), dzl, xsdj, sptj), 0);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(dzl, cur("0.5"));
    EXPECT_EQ(xsdj, cur("12"));
    EXPECT_TRUE(sptj);
}
