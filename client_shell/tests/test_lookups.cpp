// The combo loaders, the warehouse in-list, the last sale price and the operation log, against a
// server in the test process.
#include "server_access/MsgService.h"
#include "client_shell/U_Public_Lookups.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/IniFile.h"
#include "support/TestServer.h"
#include "test_server_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

using namespace U_Public;

namespace {

// The texts of a combo in their shown order, so that one comparison checks content, order and
// count.
QStringList items(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}

// Gives each test its own server on the database engine named by the parameter, and a client
// connected to it as admin. Nothing a test inserts or stops reaches the next one through the
// server.
class Lookups : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        shelltest::connectAsAdmin(*ts);
        // These three are globals that outlive a test, and some tests change them, so each test
        // starts by putting them back.
        U_Name = "admin";
        Setup_ygxx = false;
        Chain_Name.clear();
    }
    // The settings directory disappears with the fixture, so the variable naming it must go too.
    void TearDown() override { qunsetenv("TP_SETTINGS_DIR"); }

    QTemporaryDir settings;
    std::unique_ptr<testkit::TestServer> ts;
};

} // namespace

// One combo goes through all the loaders, so each comparison also shows that the items of the
// loader before were removed.
TEST_P(Lookups, QueryLoadersFillTheComboAndKeepItOnFailure)
{
    ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) values ('1','东门维修点'), ('2','西门维修点')");
    ts->exec("insert into Member_Type (M_T_Name) values ('普通会员')");
    ts->exec("insert into Member_Type (M_T_Name) values ('金卡会员')");
    ts->exec("insert into WareBasic (W_Name) values ('总仓')");
    ts->exec("insert into WareBasic (W_Name) values ('O''Neil仓')");
    ts->exec("insert into P_Unit (P_Unit) values ('台'), ('个')");
    tp::MessageRecorder rec;

    QComboBox c;
    Load_Wxd(&c);
    EXPECT_EQ(items(c), (QStringList{"东门维修点", "西门维修点"}));
    // Loading selects nothing; the operator has to choose.
    EXPECT_EQ(c.currentIndex(), -1);
    Load_Hylx(&c);
    EXPECT_EQ(items(c), (QStringList{"普通会员", "金卡会员"}));
    Load_AllCkxx(&c);
    EXPECT_EQ(items(c), (QStringList{"总仓", "O'Neil仓"}));
    Get_dwxx(&c);
    // The units were inserted the other way round, so the loader's own order shows here and not
    // that of the inserts.
    EXPECT_EQ(items(c), (QStringList{"个", "台"}));
    EXPECT_EQ(rec.count(), 0);

    // a failing query leaves the items; the repair-point loader starts empty
    ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) values ('3','北门维修点')");
    // From here each query fails. Load_Hylx must leave the two units standing, whereas Load_Wxd
    // empties the combo before it asks and so ends with none. Each failure shows one message,
    // which makes the two counted below.
    ts->server().stop();
    Load_Hylx(&c);
    EXPECT_EQ(items(c), (QStringList{"个", "台"}));
    Load_Wxd(&c);
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(rec.count(), 2);
    EXPECT_TRUE(rec.texts().value(0).startsWith("本地提示："));
}

// The side lists run parallel to the combo: a window looks up the id or flag by the index chosen,
// so a row left out of the one must be left out of the other.
TEST_P(Lookups, BranchesAndSettlementsCarryTheirSideLists)
{
    // a new account set's methods: cash first, where a box that starts on the first one stands,
    // then by name, after postings too
    {
        QComboBox c;
        QList<bool> qk;
        ts->exec("update Settlement set dqje = 5 where Settlement = '现金'");
        Load_Settlement(&c, qk, 1);
        EXPECT_EQ(items(c), (QStringList{"现金", "其它2", "微信", "扫呗", "支付宝"}));
    }
    // The account set comes with rows of its own; they are removed so that the counts and indexes
    // below are exact.
    ts->exec("delete from Chain");
    ts->exec("delete from Settlement");
    ts->exec("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('01','总店',0), ('02','旧店',1), ('03','新店',0)");
    QComboBox c;
    // A leftover entry, to show that the list is replaced and not added to. The stopped branch 02
    // is missing from names and ids alike, so index 1 is branch 03 in both.
    QStringList ids{"stale"};
    Load_Chain(&c, ids);
    EXPECT_EQ(items(c), (QStringList{"总店", "新店"}));
    EXPECT_EQ(ids, (QStringList{"01", "03"}));

    // 51 methods fill flags 0 to 50; more grow the list
    for (int i = 0; i < 53; ++i)
        ts->exec(QString("insert into Settlement (Settlement, jhqk, xsqk) values ('S%1', %2, %3)")
                     .arg(i, 2, 10, QLatin1Char('0'))
                     .arg(i % 2)
                     .arg(i % 3 == 0 ? 1 : 0));
    // The method names are padded to two digits, so that sorting by name gives the order of the
    // numbers and index i is method i. jhqk is set for odd numbers and xsqk for multiples of
    // three, so the two sides cannot be confused: method 1 has only the first, method 3 has both.
    QList<bool> qk;
    // Side 0 fills the flags from jhqk, side 1 from xsqk.
    Load_Settlement(&c, qk, 0);
    ASSERT_EQ(c.count(), 53);
    ASSERT_EQ(qk.size(), 53);
    EXPECT_EQ(c.itemText(50), "S50");
    for (int i = 0; i < 53; ++i) EXPECT_EQ(qk[i], i % 2 == 1) << i;
    Load_Settlement(&c, qk, 1);
    for (int i = 0; i < 53; ++i) EXPECT_EQ(qk[i], i % 3 == 0) << i;
    const QList<bool> before = qk;
    Load_Settlement(&c, qk, 2); // other sides leave the flags alone
    EXPECT_EQ(qk, before);
    // Only S00 to S02 remain after the delete, yet the flag list still gets 51 entries. Its size
    // is therefore no measure of how many methods the combo holds.
    QList<bool> small;
    ts->exec("delete from Settlement where Settlement>'S02'");
    Load_Settlement(&c, small, 1);
    EXPECT_EQ(small.size(), 51);
}

// The second argument picks the kind: for Load_FyZc 0 means expenses and 1 income. For Load_Ygxx 0
// obeys the branch restriction and 1 ignores it.
TEST_P(Lookups, ExpenseIncomeAndEmployeeFilters)
{
    ts->exec("insert into Fy_Sr (mc, zt) values ('房租','费用')");
    ts->exec("insert into Fy_Sr (mc, zt) values ('返利','收入')");
    ts->exec("insert into Fy_Sr (mc, zt) values ('水电','费用')");
    ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Chain_Name) values "
             "('1','张三',0,'总店'), ('2','李四',0,'O''Neil店'), ('3','王五',1,'O''Neil店')");
    QComboBox c;
    Load_FyZc(&c, 0);
    EXPECT_EQ(items(c), (QStringList{"房租", "水电"}));
    Load_FyZc(&c, 1);
    EXPECT_EQ(items(c), (QStringList{"返利"}));

    // With the restriction off, employees of both branches appear. The third has Personnel_Stop
    // set and stays out of each list below, even that of the branch he belongs to.
    Load_Ygxx(&c, 0);
    EXPECT_EQ(items(c), (QStringList{"张三", "李四"}));
    Setup_ygxx = true;
    Chain_Name = "O'Neil店"; // the branch name reaches the SQL as a literal
    Load_Ygxx(&c, 0);
    EXPECT_EQ(items(c), (QStringList{"李四"}));
    Load_Ygxx(&c, 1);
    EXPECT_EQ(items(c), (QStringList{"张三", "李四"}));
}

TEST_P(Lookups, OperatorListWarehouseInListPriceAndLog)
{
    tp::ClientDataSet czy;
    czy.addFieldDef("U_Name", tp::FieldType::String, 20);
    czy.CreateDataSet();
    for (const char* n : {"admin", "小王"}) {
        czy.Append();
        czy.FieldByName("U_Name").setAsString(QString::fromUtf8(n));
        czy.Post();
    }
    QComboBox c;
    Load_Czy(&c, czy);
    EXPECT_EQ(items(c), (QStringList{"admin", "小王"}));

    QComboBox ck;
    ck.addItem("所有仓库");
    // The entry for all warehouses is not itself a warehouse and is left out. With nothing else in
    // the combo the answer is a single placeholder name, as standard SQL does not allow an empty
    // in ().
    EXPECT_EQ(Get_Selectck(&ck), "'无'");
    ck.addItems({"总仓", "O'Neil仓"});
    // The answer is pasted into SQL as it stands, so it brings its own quotes and commas and
    // doubles the quote inside a name.
    EXPECT_EQ(Get_Selectck(&ck), "'总仓','O''Neil仓'");
    // the in-list matches exactly the listed warehouses
    ts->exec("insert into WareBasic (W_Name) values ('总仓')");
    ts->exec("insert into WareBasic (W_Name) values ('O''Neil仓')");
    ts->exec("insert into WareBasic (W_Name) values ('别的仓')");
    tp::ClientDataSet w;
    ASSERT_TRUE(Select_SQL("select W_Name from WareBasic where W_Name in (" + Get_Selectck(&ck) + ")", w));
    // Three warehouses exist and two are listed, so 2 shows that the filter neither loses the
    // quoted name nor lets the third through.
    EXPECT_EQ(w.RecordCount(), 2);

    // last sale price of the goods to the customer; 0 when there is none or the call fails
    ts->exec("insert into StockChange (id, zt, P_ID, dj, sl, dzl, DW_ID, Date_Time, W_Name) values "
             "('CK1',4,'G1',100,1,0.9,'K1','2024-01-02 10:00:00','总仓')");
    // The price comes back with the line's dzl applied: 100 × 0.9 = 90.
    EXPECT_EQ(Get_khxsje("K1", "G1", 1), tp::Currency::fromInt(90));
    EXPECT_EQ(Get_khxsje("K2", "G1", 1), tp::Currency());

    // the line is written in the name of the operator logged in, whatever name the client gives
    U_Name = "小王";
    InsertLog("删除费用单：房租 100.00");
    // Read from the server's own database and not through the client, so the test sees what was
    // really stored.
    const tp::DataPacket log = ts->query("select U_Name, Content from UseLog");
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, "U_Name").toString(), "admin");
    EXPECT_EQ(log.value(0, "Content").toString(), "删除费用单：房租 100.00");

    // Without the server the price is 0, the same answer as for a customer who never bought the
    // goods. Only the message tells a failed call from a missing sale.
    tp::MessageRecorder rec;
    ts->server().stop();
    EXPECT_EQ(Get_khxsje("K1", "G1", 1), tp::Currency());
    EXPECT_EQ(rec.count(), 1);
}

// Runs each Lookups test once for every engine that testEngines() names, so SQL added to a loader
// has to work on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, Lookups, ::testing::ValuesIn(testkit::testEngines()));
