// The same SQL gives the same packet on both engines; a database server that is down is reported.
#include "support/TestServer.h"
#include "app_server/db/Schema.h"
#include <QTcpServer>
#include <gtest/gtest.h>

using testkit::TestServer;

namespace {

// Run in this order on both engines. Nothing here inserts into Stock, so the closing update needs
// the row that the P001 receipt brings about. The values are picked to be awkward: a doubled
// apostrophe, Chinese text, a negative amount with four decimals, and a fractional quantity with a
// discount.
const char* const kFixture[] = {
    "insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values ('P001', '华为 Mate 60', '台', 5999.5, 5899, 0)",
    "insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values ('P002', 'O''Neil 充电器', '个', 49.9, 45, 1)",
    "insert into WareBasic (W_Name) values ('主仓库')",
    "insert into CustomerBasic (C_id, C_Name, C_Money) values ('K01', '张三', -12.3456)",
    "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, W_Name, Date_Time) values "
    "('RK20261215001', 2, '进货单', 'P001', 5000, 1, 1, 5000, 1, '860001', '主仓库', '2026-12-15 09:00:00')",
    "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, W_Name, Date_Time) values "
    "('CK20261215001', 4, '销售单', 'P002', 49.9, 2.5, 0.95, 20, 2.5, '', '主仓库', '2026-12-15 10:30:00')",
    "update Stock set Part_CB = 5000 where P_ID = 'P001' and W_Name = '主仓库'", // its Part_SL follows the receipt
};

// Rows are compared by position, so a query that returns several needs an order of its own. Worked
// results from the fixture: the join keeps only the P001 receipt, since the P002 row has zt 4 and
// an empty ch; the daily total is 49.9 * 2.5 * 0.95 = 118.5125.
const char* const kQueries[] = {
    "select * from Sys_Setup",
    "select * from Company",
    "select * from Part_Class order by id",
    "select * from PartBasic order by P_ID",
    "select * from WareBasic",
    "select * from Stock",
    "select * from StockChange order by Auto_ID",
    "select P_ID, sum(sl) as zsl, count(*) as n from StockChange group by P_ID order by P_ID",
    "select a.P_ID, b.P_Name, a.T_SL from StockChange a, PartBasic b where a.P_ID=b.P_ID and a.zt in (1,2,5,8,10,12,16) and a.ch<>'' and a.T_SL>0",
    "select C_id, C_Name, C_Money from CustomerBasic where C_Name like '%三%'",
    "select substr(Date_Time,1,10) as rq, coalesce(sum(dj*sl*dzl),0) as je from StockChange where zt=4 group by substr(Date_Time,1,10)",
    "select P_ID || '-' || P_Name as t from PartBasic order by P_ID limit 1",
    "select case when Kc_SP<>0 then '非库存' else '库存' end as lx from PartBasic order by P_ID",
};

// Flattens name, type and size of the columns into one string, so a single comparison covers the
// whole header and a failure prints both versions.
std::string describe(const tp::DataPacket& p)
{
    std::string s;
    for (const auto& f : p.fields) s += f.name.toStdString() + ":" + tp::fieldTypeName(f.type).toStdString() + "(" + std::to_string(f.size) + ") ";
    return s;
}

} // namespace

TEST(EngineParity, SameQueriesSamePackets)
{
    // Parity needs two engines to compare; with SQLite alone the case is skipped, not passed.
    if (testkit::testEngines().size() < 2) GTEST_SKIP() << "TP_TEST_PG not set";
    TestServer lite("sqlite"), pg("postgresql");
    for (const char* sql : kFixture) { lite.exec(sql); pg.exec(sql); }
    for (const char* sql : kQueries) {
        tp::DataPacket a = lite.query(sql), b = pg.query(sql);
        EXPECT_EQ(describe(a), describe(b)) << sql;
        // Must stop the test on a mismatch, because the loop below reads b at each row index of a.
        ASSERT_EQ(a.rowCount(), b.rowCount()) << sql;
        for (int r = 0; r < a.rowCount(); ++r)
            for (int c = 0; c < a.fieldCount() && c < b.fieldCount(); ++c) {
                // The header check above does not stop the test, so the column loop is bounded by
                // both field counts and stays inside the shorter packet.
                const QVariant &x = a.cell(r, c), &y = b.cell(r, c);
                // Sums of doubles may differ in their last bits between engines, hence the
                // tolerance. A cell without a value on either side goes to the exact comparison
                // instead, so a missing value is not taken for 0.
                if (a.fields[c].type == tp::FieldType::Float && x.isValid() && y.isValid())
                    EXPECT_NEAR(x.toDouble(), y.toDouble(), 1e-9) << sql << " " << a.fields[c].name.toStdString();
                else
                    EXPECT_EQ(x, y) << sql << " " << a.fields[c].name.toStdString() << " " << x.toString().toStdString() << " / " << y.toString().toStdString();
            }
    }
}

TEST(EngineParity, TextSortsTheSameOnEachEngine)
{
    if (testkit::testEngines().size() < 2) GTEST_SKIP() << "TP_TEST_PG not set";
    TestServer lite("sqlite"), pg("postgresql");
    // Collation C compares bytes, as SQLite does by default; under a language collation the order
    // below would differ.
    EXPECT_EQ(pg.query("select datcollate from pg_database where datname=current_database()").cell(0, 0).toString(), "C");
    // In byte order these come out as A01, B01, a-1, a01, b01, 会员卡, 其它2: capitals before small
    // letters, the hyphen before digits, and the Chinese text last by its UTF-8 bytes.
    const char* sql = "select x from (select 'b01' as x union all select 'B01' union all select 'a-1' union all select 'a01' "
                      "union all select '其它2' union all select '会员卡' union all select 'A01') t order by x";
    tp::DataPacket a = lite.query(sql), b = pg.query(sql);
    ASSERT_EQ(a.rowCount(), 7);
    ASSERT_EQ(b.rowCount(), 7);
    for (int r = 0; r < 7; ++r) EXPECT_EQ(a.cell(r, 0), b.cell(r, 0)) << r;
    // Pins the order itself, since two engines that agreed on another order would pass the loop
    // above.
    EXPECT_EQ(a.cell(0, 0).toString(), "A01");
}

TEST(EngineParity, EveryCatalogueTableExistsOnEachEngine)
{
    for (const std::string& e : testkit::testEngines()) {
        TestServer ts(e);
        for (const srv::TableDef& t : srv::schemaTables()) {
            // The false condition returns no rows but still describes the columns, so their count
            // can be checked against the catalogue on an empty table.
            tp::DataPacket p = ts.query(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(t.name)));
            EXPECT_EQ(p.fieldCount(), int(t.columns.size())) << e << " " << t.name;
        }
    }
}

TEST(EngineParity, DatabaseServerDownIsReportedAndTheServerKeepsServing)
{
    testkit::ensureApp();
    // a port where nothing listens
    QTcpServer probe;
    // Listening without a port number lets the system pick a free one, which refuses connections
    // once the probe is closed.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before close(), after which the probe no longer reports a port.
    const quint16 dead = probe.serverPort();
    probe.close();
    QTemporaryDir dir;
    srv::ServerSettings s;
    // Port 0 leaves the choice to the system; the client below asks the server which one it got.
    s.port = 0;
    s.engine = "postgresql";
    s.pgHost = "127.0.0.1";
    s.pgPort = dead;
    s.pgPassword = "never-shown-pw";
    s.dataDir = dir.path();
    s.logFile = dir.filePath("server.log");
    srv::AppServer server(s);
    // The start has to succeed without a database, as the failure is to be reported by the calls
    // that need one.
    ASSERT_NO_THROW(server.start());
    tp::DSConnection c;
    c.setParam("HostName", "127.0.0.1");
    c.setParam("Port", QString::number(server.port()));
    c.setParam("DSAuthenticationPassword", "quvemb");
    c.open();
    TServerMethods1Client proxy(&c);
    QString msg;
    tp::OleVariant v;
    EXPECT_NE(proxy.Get_Account(msg, v), 0);
    EXPECT_TRUE(msg.contains(QStringLiteral("无法连接数据库服务器"))) << msg.toStdString();
    EXPECT_FALSE(msg.contains("never-shown-pw"));
    EXPECT_NE(proxy.GetSearchData("Tavrix_Data", msg, "select 1 as a", v), 0);
    EXPECT_FALSE(msg.isEmpty());
    // Needs no query, and shows that the same connection still answers after two failed calls.
    EXPECT_EQ(proxy.EchoString("alive"), "alive");
    server.stop();
    QFile log(dir.filePath("server.log"));
    log.open(QIODevice::ReadOnly);
    EXPECT_FALSE(log.readAll().contains("never-shown-pw"));
}
