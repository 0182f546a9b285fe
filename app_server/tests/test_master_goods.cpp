// Goods records, their codes and categories, deletion, the unit word list and opening stock.
#include "test_master_fixture.h"
#include "app_server/db/Schema.h"
#include <gtest/gtest.h>

using namespace mastertest;

namespace {

// A goods record as the goods dialog sends it (the fields it never fills travel as null).
QList<Cell> goods(const QString& id, const QString& name, double retail = 100, const QString& cls = "00000001")
{
    // The retail argument fills both P_RetailPrice and P_Member_Price, so goods("G1", n, 150)
    // sends 150 twice. The barcode is 690 followed by the code, 690G1 here. Callers swap single
    // cells through with(), which finds them by field name, so a field renamed here would be
    // appended as a second column instead of replaced.
    return {{"P_ID", id},           {"P_Name", name},        {"P_NameShort", QVariant()}, {"P_Unit", "台"},
            {"P_A_Unit", ""},        {"Unit_Connec", 1},      {"Unit_Connec_BZ", ""},      {"P_Type", ""},
            {"P_Specifications", cls}, {"P_Brand", ""},       {"P_Address", "厂家"},       {"P_Costing", "加权平均法"},
            {"P_Useful_Life", 12},   {"P_Tm", "690" + id},    {"P_Tm1", ""},               {"P_PurchasePrice1", cur(80)},
            {"P_PurchasePrice2", cur(0)}, {"P_PurchasePrice3", cur(0)}, {"P_TradePrice1", cur(90)},
            {"P_TradePrice2", cur(0)}, {"P_TradePrice3", cur(0)}, {"P_RetailPrice", cur(retail)},
            {"P_MinimumPrice", cur(0)}, {"P_Member_Price", cur(retail)}, {"P_StockUp", 0}, {"P_StockDown", 0},
            {"P_BZ", ""},            {"P_StopUse", false},    {"Lately_PurchasePrice", cur(0)}, {"Tc", 0},
            {"Tc_Money", cur(0)},    {"P_Pz", "[8G]"},        {"P_Gn", ""},                {"Kc_SP", 0},
            {"P_jf", QVariant()},    {"P_jf_zt", QVariant()}, {"bxq", 12},                 {"cx", QVariant()},
            {"Tclb", false}};
}

// Wraps the calls that nearly all goods tests repeat. spxx and opening hand back status and
// message so that refusals can be examined, while addGoods and addWare assert success because they
// merely prepare data. Each test starts on its own server from the base fixture, so codes such as
// G1 can be reused from test to test.
class MasterGoods : public MasterTest {
protected:
    // zt 0 stores a new goods and zt 1 changes an existing one; other values are refused. The
    // result is returned unasserted, so the caller has to look at rc.
    Answer spxx(const QList<Cell>& g, int zt)
    {
        Answer a;
        a.rc = p().Update_Spxx(acc(), a.msg, rec(g), zt);
        return a;
    }
    // ASSERT_EQ leaves this helper and not the calling test. After a failure the test runs on
    // without the goods, so the first reported failure is the one to read.
    void addGoods(const QString& id, const QString& name, double retail = 100)
    {
        const Answer a = spxx(goods(id, name, retail), 0);
        ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    }
    void addWare(const QString& name)
    {
        QString msg;
        ASSERT_EQ(p().Update_Ware(acc(), msg, name, "", 1), 0) << msg.toStdString();
    }
    Answer opening(const QString& pid, const QString& ware, double qty, double cost, const QList<QList<Cell>>& units = {})
    {
        Answer a;
        const tp::OleVariant head = rec({{"p_id", pid}, {"w_name", ware}, {"Part_CB", cur(cost)}, {"Part_Sl", cur(qty)},
                                         {"P_Unit", "台"}, {"Chain_ID", "01"}, {"u_name", "admin"}});
        // The detail packet is not left empty: a quantity goods sends one row with a blank ch and
        // the cost as dj. opening("Q1", w, 5, 10) thus sends Part_Sl 5 in the head and one row
        // with dj 10.
        const QList<QList<Cell>> serials =
            units.isEmpty() ? QList<QList<Cell>>{{{"dj", cur(cost)}, {"ch", ""}, {"ys", ""}, {"pz", ""}}} : units;
        a.rc = p().Spxx_Qcjz(acc(), a.msg, head, rows(serials));
        return a;
    }
};
// Runs every TEST_P of this suite once per engine name; the fixture passes that name to TestServer
// through GetParam().
INSTANTIATE_TEST_SUITE_P(Engines, MasterGoods, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

// The cases share one database and build on each other: the repeated code needs the G1 stored by
// the first case, and the closing change needs it too. Reordering the table changes the expected
// answers.
TEST_P(MasterGoods, GoodsRecordsGoodAndRefusedCalls)
{
    struct Case {
        const char* what;
        QList<Cell> record;
        int zt;
        bool ok;
        const char* message; // part of the refusal
    };
    // A refusal text is matched as a part of the answer, and for accepted calls the empty message
    // is not looked at. The blank code is two spaces, so the emptiness check must come after
    // trimming.
    const Case cases[] = {
        {"new goods", goods("G1", "手机A"), 0, true, ""},
        {"same code again", goods("G1", "手机B"), 0, false, "商品编号已经存在：G1"},
        {"code of blanks", goods("  ", "手机C"), 0, false, "商品编码不能为空"},
        {"change of an unknown goods", goods("G9", "手机D"), 1, false, "商品不存在：G9"},
        {"unknown category", goods("G2", "手机E", 100, "99999999"), 0, false, "商品类别不存在"},
        {"bad zt", goods("G3", "手机F"), 2, false, "zt"},
        {"code sent with blanks is trimmed", goods(" G4 ", "手机G"), 0, true, ""},
        {"change", goods("G1", "手机A2", 120), 1, true, ""},
    };
    for (const Case& c : cases) {
        const Answer a = spxx(c.record, c.zt);
        EXPECT_EQ(a.rc == 0, c.ok) << c.what << ": " << a.msg.toStdString();
        // The expected text is UTF-8 in a plain char literal, hence the explicit conversion before
        // it is searched in the QString.
        if (!c.ok) { EXPECT_TRUE(a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << a.msg.toStdString(); }
    }
    // Of the eight calls, two add goods and one changes G1, so exactly two rows may remain. A
    // refused call that still wrote its record would show up as a third row or as a wrong name for
    // G1.
    tp::DataPacket g = ts->query("select P_ID, P_Name, P_RetailPrice, P_Pz, bxq from PartBasic order by P_ID");
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.value(0, "P_ID").toString(), "G1");
    EXPECT_EQ(g.value(0, "P_Name").toString(), QString("手机A2"));
    EXPECT_DOUBLE_EQ(num(g.value(0, "P_RetailPrice")), 120);
    EXPECT_EQ(g.value(0, "P_Pz").toString(), "[8G]");
    EXPECT_EQ(g.value(1, "P_ID").toString(), "G4");
}

// Editing merges into the stored row rather than replacing it. Three kinds of input must leave the
// old value alone: a field sent as null, a field absent from the packet, and, for P_Tm1 and
// Lately_PurchasePrice, the empty or zero value that the dialog sends.
TEST_P(MasterGoods, AnEditKeepsWhatTheDialogDoesNotSend)
{
    addGoods("G1", "手机A");
    // values written by others: the last purchase price, the points of special goods, the short code
    ts->exec("update PartBasic set Lately_PurchasePrice=88, P_jf=5, P_jf_zt=1, P_NameShort='sjA', P_Tm1='AUX1' where P_ID='G1'");
    // the dialog's edit: P_Tm1 empty, Lately_PurchasePrice 0, P_NameShort and P_jf null
    ASSERT_EQ(spxx(with(goods("G1", "手机A2", 150), "P_Address", QVariant()), 1).rc, 0);
    // a packet that carries only a few fields
    Answer a;
    // With just P_ID and P_BZ in the packet, the name and the price 150 from the edit before must
    // survive. This shows that missing columns are not treated as blanks.
    a.rc = p().Update_Spxx(acc(), a.msg, rec({{"P_ID", "G1"}, {"P_BZ", "备注"}}), 1);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    tp::DataPacket g = ts->query("select * from PartBasic where P_ID='G1'");
    EXPECT_EQ(g.value(0, "P_Name").toString(), QString("手机A2"));
    EXPECT_DOUBLE_EQ(num(g.value(0, "P_RetailPrice")), 150);
    EXPECT_EQ(g.value(0, "P_BZ").toString(), QString("备注"));
    EXPECT_EQ(g.value(0, "P_Unit").toString(), QString("台"));
    EXPECT_EQ(g.value(0, "P_Address").toString(), QString("厂家")); // sent null: kept
    // The dialog record carried 0 here, so 88 proves that the zero did not overwrite the purchase
    // price.
    EXPECT_DOUBLE_EQ(num(g.value(0, "Lately_PurchasePrice")), 88);
    EXPECT_EQ(g.value(0, "P_jf").toLongLong(), 5);
    EXPECT_TRUE(g.value(0, "P_jf_zt").toBool());
    EXPECT_EQ(g.value(0, "P_NameShort").toString(), "sjA");
    // Sent as an empty string, not as null, and still kept.
    EXPECT_EQ(g.value(0, "P_Tm1").toString(), "AUX1");
}

// With Tclb set, the commission cells of one record are copied to the goods of the same category.
// A1 and A2 share 00000002 while G1 sits in 00000001 and must stay untouched.
TEST_P(MasterGoods, CommissionModeForTheWholeCategory)
{
    ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '配件', 0, 0)");
    ASSERT_EQ(spxx(goods("A1", "耳机", 10, "00000002"), 0).rc, 0);
    ASSERT_EQ(spxx(goods("A2", "充电器", 10, "00000002"), 0).rc, 0);
    addGoods("G1", "手机");
    // goods() already has these three cells, so with() replaces them in place and the packet keeps
    // its shape.
    QList<Cell> g = with(with(with(goods("A1", "耳机", 10, "00000002"), "Tc", 2), "Tc_Money", cur(5)), "Tclb", true);
    ASSERT_EQ(spxx(g, 1).rc, 0);
    // Only A1 was sent with the new values; the second hit is A2, reached through the category.
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where Tc=2 and Tc_Money=5"), 2);
    // count() returns the first cell of whatever query it is given, so here it reads the Tc value
    // itself and not a number of rows.
    EXPECT_EQ(count(*ts, "select Tc from PartBasic where P_ID='G1'"), 0);
}

// The proposed code is the highest stored code of the configured form plus one, padded with zeros
// to the SPidws width.
TEST_P(MasterGoods, AutomaticGoodsCodes)
{
    // The preset text shows that the call clears the output itself when numbering is off, instead
    // of leaving the caller's old value in it.
    QString msg, code = "stale";
    ASSERT_EQ(p().Get_AutoSpid(acc(), msg, code), 0) << msg.toStdString();
    EXPECT_TRUE(code.isEmpty()); // automatic numbering off: the operator types the code
    ts->exec("update Sys_Setup set SPid=-1, SPidws=5");
    ASSERT_EQ(p().Get_AutoSpid(acc(), msg, code), 0);
    EXPECT_EQ(code, "00001");
    addGoods("00007", "a");
    addGoods("ABC12", "b");
    addGoods("00008X", "c");
    addGoods("6901234567890", "typed barcode"); // typed codes of another form do not move the numbering
    // Among the stored codes 00007 is the one that counts: ABC12 and 00008X contain letters and
    // the barcode has 13 digits instead of 5. So 7 + 1 gives 00008.
    ASSERT_EQ(p().Get_AutoSpid(acc(), msg, code), 0);
    EXPECT_EQ(code, "00008");
    // Storing the proposed code is what moves the numbering on, from 00008 to 00009.
    addGoods(code, "d");
    ASSERT_EQ(p().Get_AutoSpid(acc(), msg, code), 0);
    EXPECT_EQ(code, "00009");
}

// The list of tables comes from the schema catalogue and is not written out by hand, so a table
// added later with a P_ID column is covered without touching this test. Each such table gets one
// row for OLD, which must read NEW after the change.
TEST_P(MasterGoods, GoodsCodeChangeReachesEveryTableThatStoresIt)
{
    addGoods("OLD", "手机");
    addGoods("OTHER", "耳机");
    // one row naming the goods in every table of the catalogue that has a goods code
    QStringList tables;
    for (const srv::TableDef& t : srv::schemaTables()) {
        const srv::ColumnDef* col = srv::findColumn(t, QLatin1String("P_ID"));
        // PartBasic already has its OLD row from addGoods; it joins the list just before the final
        // comparison.
        if (!col || QLatin1String(t.name) == QLatin1String("PartBasic")) continue;
        QStringList cols{QLatin1String(col->name)}, vals{"'OLD'"};
        // Primary key columns need a value for the insert to be accepted. The goods column already
        // has one, identity columns are numbered by the engine, text columns get 'k' and the rest
        // 1. A table keyed by P_ID and one text column gets the values 'OLD','k'.
        for (const char* k : t.primaryKey) {
            // The result is used without a null test, so each name in primaryKey has to be a
            // column of the same table definition.
            const srv::ColumnDef* kc = srv::findColumn(t, QLatin1String(k));
            if (kc == col || kc->type == srv::ColType::Identity) continue;
            cols << QLatin1String(kc->name);
            vals << (kc->type == srv::ColType::Text ? "'k'" : "1");
        }
        ts->exec(QString("insert into %1 (%2) values (%3)").arg(QLatin1String(t.name), cols.join(','), vals.join(',')));
        tables << QLatin1String(t.name);
    }
    // Guards the loops below against passing on an empty list: if the catalogue lookup found
    // nothing, there would be no table left to compare.
    EXPECT_GE(tables.size(), 12);
    // a replacement part names the goods; a repair item with the same code does not
    ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID) values ('WX1', 1, 'OLD')");
    ts->exec("insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID) values ('WX1', 0, 'OLD')");

    struct Case { QString oldId, newId; const char* message; };
    // In order: a code that is blank after trimming, a code that another goods has, an unchanged
    // code, and a goods that does not exist. None may alter data, since the successful change
    // afterwards still starts from OLD.
    const Case refused[] = {
        {"OLD", "  ", "商品编码不能为空"},
        {"OLD", "OTHER", "商品编号已经存在：OTHER"},
        {"OLD", "OLD", "相同"},
        {"NONE", "NEW", "商品不存在：NONE"},
    };
    for (const Case& c : refused) {
        QString msg;
        EXPECT_NE(p().Update_ChangeSpid(acc(), msg, c.oldId, c.newId, "admin"), 0) << c.message;
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.message))) << msg.toStdString();
    }
    QString msg;
    // The blanks around NEW must be trimmed; otherwise the queries for 'NEW' below would find
    // nothing on an exact comparison.
    ASSERT_EQ(p().Update_ChangeSpid(acc(), msg, "OLD", " NEW ", "admin"), 0) << msg.toStdString();
    tables << "PartBasic";
    for (const QString& t : tables) {
        // Both counts are needed: zero for OLD shows that no row was left behind, one for NEW
        // shows that the row was renamed and not deleted.
        EXPECT_EQ(count(*ts, QString("select count(*) from %1 where P_ID='OLD'").arg(t)), 0) << t.toStdString();
        EXPECT_EQ(count(*ts, QString("select count(*) from %1 where P_ID='NEW'").arg(t)), 1) << t.toStdString();
    }
    // The same column Wxxmjl_ID means a goods code when Wxjl_zt is 1 and something else when it is
    // 0, so the rename has to filter on Wxjl_zt.
    EXPECT_EQ(count(*ts, "select count(*) from Wxxmjl where Wxjl_zt=1 and Wxxmjl_ID='NEW'"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Wxxmjl where Wxjl_zt=0 and Wxxmjl_ID='OLD'"), 1);
    EXPECT_EQ(ts->summaryDifferences(), QStringList()) << "the report summaries follow the new code";
    tp::DataPacket log = ts->query("select U_Name, Content from UseLog");
    // Exactly one log row: the four refused changes and the two added goods leave none.
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.value(0, "U_Name").toString(), "admin");
    EXPECT_TRUE(log.value(0, "Content").toString().contains("NEW"));
}

// Each goods stands for one situation: B has a stock movement, D an unposted sheet, E is a gift, F
// owns the gift rule, and A and C are free to go. The later steps depend on the earlier ones,
// because the rule must vanish with F before E can be deleted.
TEST_P(MasterGoods, DeletionRefusedWhileRowsDependOnTheGoods)
{
    for (const char* id : {"A", "B", "C", "D", "E", "F"}) addGoods(id, id);
    ts->exec("insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL) values ('RK1', 2, 'B', '总仓', 1, 1)");
    ts->exec("insert into TempSheet (id, zt, SaveZT, P_ID, sl) values ('LD1', 4, 0, 'D', 1)");
    QString msg;
    // E is given away by a rule of F
    ASSERT_EQ(p().Update_cxfa_m1s1(acc(), msg,
                                   rec({{"id", ""}, {"p_id", "F"}, {"yxq", false}, {"rq1", "2026-01-01"}, {"rq2", "2026-01-01"},
                                        {"qy", true}, {"cxfs", "买1送1"}, {"msl", 1.0}, {"u_name", "admin"}, {"bz", ""}}),
                                   rows({{{"p_id", "E"}, {"p_name", "E"}, {"dw", "台"}, {"gg", ""}, {"sj", cur(1)}, {"zssl", 1.0}, {"bz", ""}}})),
              0)
        << msg.toStdString();
    // This price row is a witness: it has to survive the failed batch together with A and
    // disappear when A is really deleted.
    ts->exec("insert into Part_Money (p_id, dzl) values ('A', 0.9)");

    struct Case { const char* id; const char* message; };
    const Case refused[] = {
        {"B", "该商品已经发生过业务"},
        {"D", "未过账的单据"},
        {"E", "赠品"},
        {"X", "商品不存在：X"},
    };
    for (const Case& c : refused) {
        EXPECT_NE(p().Delete_Spxx(acc(), msg, c.id), 0) << c.id;
        // The message must name the goods as well as the reason, which matters in a batch where
        // the operator cannot tell otherwise which row blocked it.
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.message)) && msg.contains(QLatin1String(c.id))) << msg.toStdString();
    }
    // a list packet without its key column is an error, not a batch of nothing
    EXPECT_NE(p().Delete_Spxx_Pl(acc(), msg, rows({{{"id", "A"}}})), 0);
    // The packet above calls its column id, and the answer has to name the expected P_id.
    EXPECT_TRUE(msg.contains("P_id")) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID = 'A'"), 1);
    // all or nothing: B blocks the batch, A and C stay
    tp::OleVariant batch = rows({{{"P_id", "A"}}, {{"P_id", "B"}}, {{"P_id", "C"}}});
    // A stands before B in the batch, so work already done for A must be rolled back when B is
    // refused, including the removal of its Part_Money row.
    EXPECT_NE(p().Delete_Spxx_Pl(acc(), msg, batch), 0);
    EXPECT_TRUE(msg.contains("B")) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID in ('A','C')"), 2);
    EXPECT_EQ(count(*ts, "select count(*) from Part_Money where p_id='A'"), 1);

    // The same batch without B goes through, which shows that B alone had blocked it.
    ASSERT_EQ(p().Delete_Spxx_Pl(acc(), msg, rows({{{"P_id", "A"}}, {{"P_id", "C"}}})), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID in ('A','C')"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from Part_Money where p_id='A'"), 0);
    // the buy goods of a rule takes its rule along
    ASSERT_EQ(p().Delete_Spxx(acc(), msg, "F"), 0) << msg.toStdString();
    // Deleting the goods that a rule is about removes the rule head in cxfa and its gift lines in
    // cxfamx.
    EXPECT_EQ(count(*ts, "select count(*) from cxfa"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from cxfamx"), 0);
    // E was refused earlier as a gift. Now that its rule is gone, the same call succeeds.
    ASSERT_EQ(p().Delete_Spxx(acc(), msg, "E"), 0) << msg.toStdString();
    // An empty list that does have the key column is accepted as nothing to do, unlike the packet
    // above whose column was missing.
    EXPECT_EQ(p().Delete_Spxx_Pl(acc(), msg, rows({}, {"P_id"})), 0);
}

// jy_Spxx has no argument for the wanted state: it flips P_StopUse, so two calls bring the goods
// back to where it was. The category move takes a list and is all or nothing.
TEST_P(MasterGoods, DisableToggleAndCategoryMove)
{
    addGoods("A", "a");
    addGoods("B", "b");
    ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '手机', 0, 0)");
    QString msg;
    ASSERT_EQ(p().jy_Spxx(acc(), msg, "A"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID='A' and P_StopUse<>0"), 1);
    ASSERT_EQ(p().jy_Spxx(acc(), msg, "A"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID='A' and P_StopUse=0"), 1);
    EXPECT_NE(p().jy_Spxx(acc(), msg, "X"), 0);

    ASSERT_EQ(p().Update_Spxx_lb(acc(), msg, "00000002", rows({{{"P_id", "A"}}, {{"P_id", "B"}}})), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_Specifications='00000002'"), 2);
    EXPECT_NE(p().Update_Spxx_lb(acc(), msg, "00000099", rows({{{"P_id", "A"}}})), 0);
    EXPECT_TRUE(msg.contains("00000099"));
    // A is valid and comes first, X does not exist. If the move were not undone as a whole, A
    // would now be in 00000001 and the last count would drop from 2 to 1.
    EXPECT_NE(p().Update_Spxx_lb(acc(), msg, "00000001", rows({{{"P_id", "A"}}, {{"P_id", "X"}}})), 0);
    EXPECT_EQ(msg, QString("商品不存在：X"));
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_Specifications='00000002'"), 2); // rolled back
}

TEST_P(MasterGoods, UnitWordList)
{
    ts->exec("insert into P_Unit (P_Unit) values ('台')");
    ts->exec("insert into P_Unit (P_Unit) values ('个')");
    QString msg;
    tp::OleVariant v;
    ASSERT_EQ(p().Get_dwxx(acc(), msg, v, 0), 0) << msg.toStdString();
    // packet() is read only after this has held, hence ASSERT and not EXPECT.
    ASSERT_TRUE(v.isPacket());
    ASSERT_EQ(v.packet().rowCount(), 2);
    EXPECT_GE(v.packet().indexOf("P_Unit"), 0);
}

// What the opening-stock window reads back (the list and the entered units).
tp::DataPacket openingList(TestServer& ts, const QString& ware)
{
    // The warehouse filter sits inside the joined subquery. Placed in the outer where clause it
    // would drop goods without a stock row in that warehouse, but the window has to list them for
    // entry. Their Part_SL is then null, which num() reads as 0. Sorting by P_ID lets callers
    // address rows by position.
    return ts.query("select PartBasic.P_ID,P_Name,P_Unit,P_Type,P_Brand,P_Specifications,Part_SL,Part_CB,NoteName as cx, "
                    "Part_SL*Part_CB as Part_ZJE,P_Unit,P_Tm,P_Useful_Life,p_pz,p_gn from (PartBasic left join (select * from "
                    "Stock where W_Name='" + ware + "') as t on t.P_ID=PartBasic.P_ID) left join Part_Class on  "
                    "PartBasic.P_Specifications=Part_Class.Child_Num  where P_StopUse=0 and Kc_SP=0 order by PartBasic.P_ID");
}

// Follows one opening stock through its life: entered, read back, entered again, removed with
// quantity 0, refused, and closed by a later movement. Q1 is kept by quantity, S1 by serial number
// and N1 keeps no stock. The refusals rely on what the steps before them left in stock.
TEST_P(MasterGoods, OpeningStockByQuantityAndBySerialNumber)
{
    addWare("一号仓");
    addWare("二号仓");
    addGoods("Q1", "耳机");
    addGoods("S1", "手机");
    ASSERT_EQ(spxx(with(goods("N1", "服务"), "Kc_SP", 1), 0).rc, 0);

    Answer a = opening("Q1", "一号仓", 5, 10);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    const QList<QList<Cell>> units{{{"dj", cur(100)}, {"ch", "SN1"}, {"ys", "黑"}, {"pz", "[8G]"}},
                                   {{"dj", cur(110)}, {"ch", "SN2"}, {"ys", "白"}, {"pz", ""}}};
    // The head says cost 110 while the units cost 100 and 110, so the result below tells which of
    // the two is used.
    a = opening("S1", "一号仓", 2, 110, units);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();

    tp::DataPacket list = openingList(*ts, "一号仓");
    ASSERT_EQ(list.rowCount(), 2); // the non-stock goods is not listed
    EXPECT_EQ(list.value(0, "P_ID").toString(), "Q1");
    EXPECT_DOUBLE_EQ(num(list.value(0, "Part_SL")), 5);
    EXPECT_DOUBLE_EQ(num(list.value(0, "Part_CB")), 10);
    // Computed by the query as quantity times cost, 5 * 10.
    EXPECT_DOUBLE_EQ(num(list.value(0, "Part_ZJE")), 50);
    EXPECT_DOUBLE_EQ(num(list.value(1, "Part_SL")), 2);
    // (100 + 110) / 2 = 105, taken from the unit rows and not from the 110 in the head.
    EXPECT_DOUBLE_EQ(num(list.value(1, "Part_CB")), 105); // moving average of the units
    // the window's movement test and entered units
    EXPECT_EQ(count(*ts, "select count(P_ID) from StockChange where P_ID='S1' and zt<>1 and W_Name='一号仓'"), 0);
    // zt 1 marks opening rows. A goods with serial numbers has one such row per unit, which is why
    // SN1 and SN2 come back separately, each with its own price.
    tp::DataPacket entered = ts->query("select ch,ys,pz,dj from StockChange where P_ID='S1' and zt=1 and W_Name='一号仓' order by ch");
    ASSERT_EQ(entered.rowCount(), 2);
    EXPECT_EQ(entered.value(0, "ch").toString(), "SN1");
    EXPECT_EQ(entered.value(0, "ys").toString(), QString("黑"));
    EXPECT_EQ(entered.value(0, "pz").toString(), "[8G]");
    EXPECT_DOUBLE_EQ(num(entered.value(0, "dj")), 100);
    // A quantity goods gets one movement for the whole amount, here 5, in contrast to the row per
    // unit above.
    tp::DataPacket row = ts->query("select zt, ztsm, sl, T_SL, cb, KC_sl, id, U_Name, Chain_ID, T_P_Unit from StockChange where P_ID='Q1'");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, "ztsm").toString(), QString("期初建账"));
    EXPECT_DOUBLE_EQ(num(row.value(0, "sl")), 5);
    EXPECT_DOUBLE_EQ(num(row.value(0, "T_SL")), 5);
    EXPECT_DOUBLE_EQ(num(row.value(0, "cb")), 10);
    EXPECT_DOUBLE_EQ(num(row.value(0, "KC_sl")), 5);
    EXPECT_TRUE(row.value(0, "id").toString().startsWith("JZ"));
    EXPECT_EQ(row.value(0, "U_Name").toString(), "admin");
    EXPECT_EQ(row.value(0, "T_P_Unit").toString(), QString("台"));
    // serial units are in stock
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where ch in ('SN1','SN2') and T_SL>0 and zt in (1,2,5,8,10,12,16)"), 2);

    // entering again replaces what was entered
    ASSERT_EQ(opening("Q1", "一号仓", 8, 12).rc, 0);
    // Sends SN1 alone, so SN2 has to leave the stock. The duplicate case further down relies on
    // SN2 being free again.
    ASSERT_EQ(opening("S1", "一号仓", 1, 100, {units[0]}).rc, 0);
    list = openingList(*ts, "一号仓");
    // 8 and not 5 + 8 = 13: the earlier entry is withdrawn before the new one counts.
    EXPECT_DOUBLE_EQ(num(list.value(0, "Part_SL")), 8);
    EXPECT_DOUBLE_EQ(num(list.value(0, "Part_CB")), 12);
    EXPECT_DOUBLE_EQ(num(list.value(1, "Part_SL")), 1);
    EXPECT_DOUBLE_EQ(num(list.value(1, "Part_CB")), 100);
    // One row for Q1 and one for SN1; rows left over from the first entries would make it more.
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where zt=1"), 2);
    // quantity 0 removes the opening stock
    ASSERT_EQ(opening("Q1", "一号仓", 0, 0).rc, 0);
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where P_ID='Q1'"), 0);
    // Reads 0 whether the stock row is gone or holds zero, since num() turns a null into 0 too.
    EXPECT_DOUBLE_EQ(num(openingList(*ts, "一号仓").value(0, "Part_SL")), 0);

    struct Case { const char* what; Answer a; const char* message; };
    // The calls run while this array is being built, from top to bottom, and the loop just
    // inspects the stored answers. SN1 is still in stock in the first warehouse at this point; SN2
    // is not in stock, so its refusal comes from being listed twice in one call.
    const Case refused[] = {
        {"serial number in stock in another warehouse", opening("S1", "二号仓", 1, 100, {units[0]}), "SN1"},
        {"serial number twice", opening("S1", "二号仓", 2, 100, {units[1], units[1]}), "SN2"},
        {"non-stock goods", opening("N1", "一号仓", 1, 1), "不计库存"},
        {"unknown warehouse", opening("Q1", "三号仓", 1, 1), "仓库不存在"},
        {"unknown goods", opening("X1", "一号仓", 1, 1), "商品不存在"},
        {"negative quantity", opening("Q1", "一号仓", -1, 1), "期初数量"},
    };
    for (const Case& c : refused) {
        EXPECT_NE(c.a.rc, 0) << c.what;
        EXPECT_TRUE(c.a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << c.a.msg.toStdString();
    }
    // The first two refused cases aimed at this warehouse, so any row here would be a leftover of
    // a refused call.
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where W_Name='二号仓'"), 0);

    // after another movement in that warehouse the opening stock is closed; other warehouses stay open
    ts->exec("insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL, ch) values ('RK1', 2, 'Q1', '一号仓', 1, 1, '')");
    // The inserted movement has zt 2, which is enough to close the opening for Q1 in this
    // warehouse although an opening of quantity 0 had removed its earlier rows.
    a = opening("Q1", "一号仓", 3, 1);
    EXPECT_NE(a.rc, 0);
    EXPECT_EQ(a.msg, QString("该商品已经发生过业务，不能期初建帐！"));
    EXPECT_EQ(opening("Q1", "二号仓", 3, 1).rc, 0);
    EXPECT_EQ(ts->summaryDifferences(), QStringList());
}

namespace {

// A goods record as the import sends it: category by name, an opening quantity in a warehouse.
QList<Cell> imported(const QString& id, const QString& cls, const QString& ware, double qty, double cost)
{
    // The category code is blanked so that the name in splx decides. An import also leaves several
    // dialog fields null, and these have to end up with usable defaults.
    QList<Cell> g = with(goods(id, "导入" + id), "P_Specifications", "");
    for (const char* f : {"P_NameShort", "Unit_Connec", "Unit_Connec_BZ", "P_Tm1", "Lately_PurchasePrice", "Kc_SP", "bxq"})
        g = with(g, f, QVariant());
    // These cells do not exist in a dialog record. They are appended, so all imported records
    // share one column order, which rows() needs because it matches cells by position.
    g << Cell{"splx", cls} << Cell{"W_Name", ware} << Cell{"Part_SL", qty} << Cell{"Part_CB", cur(cost)} << Cell{"Chain_ID", "01"}
      << Cell{"u_name", "admin"};
    return g;
}

} // namespace

// One call stores the goods and its opening stock together. I1 has a known category name and a
// quantity, I2 an unknown name and neither warehouse nor quantity.
TEST_P(MasterGoods, ImportedGoodsWithCategoryNameAndOpeningQuantity)
{
    addWare("一号仓");
    ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '手机', 0, 0)");
    ASSERT_EQ(spxx(imported("I1", "手机", "一号仓", 3, 7), 0).rc, 0);
    ASSERT_EQ(spxx(imported("I2", "没有的类型", "", 0, 0), 0).rc, 0);
    EXPECT_EQ(ts->query("select P_Specifications from PartBasic where P_ID='I1'").cell(0, 0).toString(), "00000002");
    // A name that no category has does not refuse the goods; it lands in 00000001.
    EXPECT_EQ(ts->query("select P_Specifications from PartBasic where P_ID='I2'").cell(0, 0).toString(), "00000001");
    // Kc_SP was sent as null; the goods must count as one that keeps stock, or its opening
    // quantity would be refused.
    EXPECT_EQ(count(*ts, "select Kc_SP from PartBasic where P_ID='I1'"), 0);
    tp::DataPacket s = ts->query("select Part_SL, Part_CB from Stock where P_ID='I1' and W_Name='一号仓'");
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_DOUBLE_EQ(num(s.value(0, "Part_SL")), 3);
    EXPECT_DOUBLE_EQ(num(s.value(0, "Part_CB")), 7);
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where P_ID='I1' and zt=1 and sl=3"), 1);
    // Quantity 0 with a blank warehouse creates no stock row at all.
    EXPECT_EQ(count(*ts, "select count(*) from Stock where P_ID='I2'"), 0);
    // an import into an unknown warehouse stores nothing
    EXPECT_NE(spxx(imported("I3", "", "无此仓", 1, 1), 0).rc, 0);
    // The goods record itself must be undone too when its opening stock fails, as both belong to
    // one call.
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID='I3'"), 0);
}

// Many imported goods in one call leave the rows, and get the answers, that one call per goods
// gives on an account set of its own; a refused row is undone alone.
TEST_P(MasterGoods, ManyImportedGoodsInOneCallAsInOneCallEach)
{
    // A second server on the same engine takes the single calls while the fixture's server takes
    // the batch. It needs its own login because SetUp handles just the fixture's one.
    TestServer one(GetParam());
    one.loginAdmin();
    QList<QList<Cell>> sheet;
    // i counts from 1 while the answers count from 0, so the answer for i = 40 is in row 39. Most
    // rows are plain; the special ones are spread out so that good rows follow each refused one
    // and would reveal damage from its undoing.
    for (int i = 1; i <= 300; ++i) {
        QString id = QStringLiteral("G%1").arg(i), ware = QStringLiteral("一号仓");
        double qty = i % 3;
        if (i == 40) id = "G7";       // twice
        if (i == 80) qty = -1;        // refused after the goods was written
        if (i == 121) ware = "无此仓"; // refused by the opening stock
        if (i == 150) id = " ";       // no code
        // Every fourth row names a category and the cost runs from 5 to 8 in steps of 0.5. For i =
        // 10 that is no category, quantity 1 and cost 5 + 3 * 0.5 = 6.5.
        QList<Cell> g = imported(id, i % 4 == 0 ? "手机" : "", ware, qty, 5 + (i % 7) * 0.5);
        if (i == 170) g = with(g, "Tclb", true); // the commission mode of its whole category
        if (i == 171) g = with(g, "splx", "配件"); // a category name no category has
        if (i == 200 || i == 201) g = with(g, "Kc_SP", 1); // keeps no stock: refused with a quantity, not without
        if (i == 220) g = with(g, "P_Specifications", "99999999"); // a category code no category has
        sheet << g;
    }
    QList<Answer> each;
    // Both servers get the same preparation in the same order. Any difference here would later
    // appear as a false difference between batch and single calls.
    for (TestServer* s : {ts.get(), &one}) {
        QString msg;
        ASSERT_EQ(s->proxy().Update_Ware(s->account(), msg, "一号仓", "", 1), 0) << msg.toStdString();
        s->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '手机', 0, 0)");
        // stock left under two codes (one with a quantity to open, one without)
        s->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('G91', '一号仓', 2, 3), ('G93', '一号仓', 1, 4)");
    }
    for (const QList<Cell>& g : sheet) {
        Answer a;
        a.rc = one.proxy().Update_Spxx(one.account(), a.msg, rec(g), 0);
        each << a;
    }
    QString msg;
    tp::OleVariant answer;
    // The call as a whole reports success even though some rows are refused; their fate is told
    // row by row in the answer packet.
    ASSERT_EQ(p().Update_Spxx_Pl(acc(), msg, rows(sheet), answer), 0) << msg.toStdString();
    ASSERT_TRUE(answer.isPacket());
    const tp::DataPacket batch = answer.packet();
    // There is one answer per sent row, in the order of the sheet, which the comparison by index
    // depends on.
    ASSERT_EQ(batch.rowCount(), sheet.size());
    for (int i = 0; i < sheet.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // The numeric codes may differ between the two ways; what has to agree is whether the row
        // was refused, and the exact message.
        EXPECT_EQ(batch.value(i, "status").toInt() != 0, each[i].rc != 0);
        EXPECT_EQ(batch.value(i, "message").toString(), each[i].msg);
    }
    // Row 40 repeats the code G7 that row 7 of the same sheet stored, so the batch must see its
    // own earlier rows.
    EXPECT_EQ(batch.value(39, "message").toString(), "商品编号已经存在：G7");
    EXPECT_EQ(batch.value(79, "message").toString(), "期初数量不能小于0！");
    EXPECT_EQ(batch.value(199, "message").toString(), "不计库存的商品不能期初建账：G200");
    // G201 keeps no stock either, but 201 % 3 = 0 gives it no quantity to open, so it is accepted.
    EXPECT_EQ(batch.value(200, "status").toInt(), 0);
    EXPECT_EQ(batch.value(219, "message").toString(), "商品类别不存在：99999999");
    EXPECT_EQ(count(*ts, "select count(*) from PartBasic where P_ID in ('G80', 'G121', 'G150')"), 0);

    // cell by cell, but for the times of writing
    auto cells = [](TestServer& s, const char* sql) {
        // Turns a query result into text rows so that two databases can be compared without regard
        // to value types.
        const tp::DataPacket p = s.query(QString::fromLatin1(sql));
        QList<QStringList> out;
        for (int r = 0; r < p.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < p.fieldCount(); ++c) {
                const QString f = p.fields[c].name.toLower();
                // The moment of writing differs between the servers by nature; all other columns
                // take part in the comparison.
                if (f == "date_time" || f == "jrrq") continue;
                const QVariant v = p.cell(r, c);
                // Currency is printed with four decimals so that equal amounts give equal text.
                row << (v.metaType().id() == qMetaTypeId<tp::Currency>() ? v.value<tp::Currency>().toString(4) : v.toString());
            }
            out << row;
        }
        return out;
    };
    // Besides the data, the number counters in Sys_DjNo are compared. If a refused row used up a
    // number in one way but not in the other, it would show here.
    for (const char* sql : {"select * from PartBasic order by P_ID", "select * from Stock order by P_ID, W_Name",
                            "select * from StockChange order by Auto_ID", "select * from Sys_DjNo order by qz, rq"}) {
        SCOPED_TRACE(sql);
        const QList<QStringList> mine = cells(*ts, sql), theirs = cells(one, sql);
        EXPECT_EQ(mine.size(), theirs.size());
        // Stops at the shorter list: a difference in size is already reported above, and indexing
        // past the end would abort the run.
        for (int r = 0; r < std::min(mine.size(), theirs.size()); ++r) EXPECT_EQ(mine[r], theirs[r]) << "row " << r;
    }
    // Of 300 rows, 200 have i % 3 other than 0. Rows 40, 80, 121, 200 and 220 are among them and
    // are refused, which leaves 195. Row 150 is refused as well but had no quantity.
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where zt=1"), 195);
    EXPECT_EQ(ts->summaryDifferences(), QStringList());
}

// The openings of an import are numbered on after the numbers already on file when the day's
// counter was lost, as every posting is.
TEST_P(MasterGoods, ImportedOpeningsNeverRepeatANumberWhenTheCounterIsLost)
{
    addWare("一号仓");
    // Sends three goods with a quantity each, so every run needs three new opening numbers. The
    // ASSERT inside leaves the lambda only, and the counts at the end would then fall short.
    auto import = [&](const QString& first) {
        QList<QList<Cell>> sheet;
        for (int i = 1; i <= 3; ++i) sheet << imported(first + QString::number(i), "", "一号仓", 2, 5);
        QString msg;
        tp::OleVariant answer;
        ASSERT_EQ(p().Update_Spxx_Pl(acc(), msg, rows(sheet), answer), 0) << msg.toStdString();
        for (int r = 0; r < 3; ++r) EXPECT_EQ(answer.packet().value(r, "status").toInt(), 0) << answer.packet().value(r, "message").toString().toStdString();
    };
    import("A");
    // Two kinds of loss: the counter row is gone, or it is still there but set back to 1. The
    // first letter of the statement picks a fresh code prefix, B or C, so that the goods codes do
    // not collide with the earlier runs.
    for (const char* damage : {"delete from Sys_DjNo", "update Sys_DjNo set xh = 1"}) {
        SCOPED_TRACE(damage);
        ts->exec(QString::fromLatin1(damage));
        import(damage[0] == 'd' ? "B" : "C");
    }
    EXPECT_EQ(count(*ts, "select count(*) from StockChange where zt=1"), 9);
    // Three runs of three goods give nine openings; fewer distinct ids would mean that a number
    // was handed out twice.
    EXPECT_EQ(count(*ts, "select count(distinct id) from StockChange where zt=1"), 9);
}

// ---- promotions and gift rules -----------------------------------------------------------------------

namespace {

// packetKind is the period kind as it travels, which is one higher than what is stored: 3 is read
// back as 2. tjje and hytjje are the special prices for everyone and for members, and mask goes
// into rq3.
QList<Cell> promotion(const QString& pid, double dzl, bool sptj, double tjje, double hytjje, int packetKind,
                      const QString& mask = "", bool hydjyh = false)
{
    // The record always carries retail price 100 and member price 90, and both are written to the
    // goods. Tests that must keep the stored price replace the cell with null.
    return {{"dzl", dzl},          {"sptj", sptj},          {"tjje", cur(tjje)},        {"hytjje", cur(hytjje)},
            {"rq_zt", packetKind}, {"rq1", "2020-01-01"},   {"rq2", "2099-12-31"},      {"rq3", mask},
            {"dxzk", false},       {"Chain_ID", "01"},      {"u_name", "admin"},        {"P_RetailPrice", cur(100)},
            {"P_Member_Price", cur(90)}, {"zsz_zt", 0},      {"hydjyh", hydjyh},         {"hydjyh_splx", false},
            {"lbtj", false},       {"P_Specifications", "00000001"}, {"p_id", pid}};
}

tp::OleVariant typeRates(const QList<QPair<QString, double>>& rates)
{
    // Each rate is also sent as a price on a base of 100, so 0.8 travels with yhdj 80. With no
    // rates the packet still has its four columns, because rows() gets their names for that case.
    QList<QList<Cell>> rs;
    for (const auto& r : rates) rs << QList<Cell>{{"hylb", r.first}, {"dj", cur(100)}, {"dzl", r.second}, {"yhdj", cur(100 * r.second)}};
    return rows(rs, {"hylb", "dj", "dzl", "yhdj"});
}

} // namespace

// The steps overwrite the same Part_Money rows one after another, so each expectation includes
// what earlier steps left behind. Most visibly, G2 and G3 already have a row from the category
// discount when the batch arrives.
TEST_P(MasterGoods, PromotionalPricesOfOneGoodsAndOfMany)
{
    addGoods("G1", "手机", 100);
    addGoods("G2", "耳机", 50);
    addGoods("G3", "充电器", 20);
    QString msg;
    // weekday special price with member-type discounts
    ASSERT_EQ(p().Update_cxsptj(acc(), msg, rec(promotion("G1", 0.9, true, 80, 75, 3, "0111110", true)),
                                typeRates({{"金卡", 0.8}, {"银卡", 0.95}})),
              0)
        << msg.toStdString();
    tp::DataPacket pm = ts->query("select * from Part_Money where p_id='G1'");
    ASSERT_EQ(pm.rowCount(), 1);
    EXPECT_EQ(pm.value(0, "rq_zt").toLongLong(), 2); // stored one lower than sent
    EXPECT_EQ(pm.value(0, "rq3").toString(), "0111110");
    EXPECT_DOUBLE_EQ(num(pm.value(0, "dzl")), 0.9);
    EXPECT_DOUBLE_EQ(num(pm.value(0, "tjje")), 80);
    EXPECT_EQ(count(*ts, "select count(*) from Member_dzl where p_id='G1'"), 2);
    // addGoods stored 100 as member price; the 90 comes from the promotion packet.
    EXPECT_DOUBLE_EQ(num(ts->query("select P_Member_Price from PartBasic where P_ID='G1'").cell(0, 0)), 90);
    EXPECT_EQ(count(*ts, "select count(*) from Part_Money_mx where p_id='G1'"), 1);

    // switching the member-type scheme off removes its rows; "无特价期限" is stored as 0
    ASSERT_EQ(p().Update_cxsptj(acc(), msg, rec(promotion("G1", 1.2, false, 0, 0, 1)), typeRates({})), 0) << msg.toStdString();
    pm = ts->query("select rq_zt, dzl from Part_Money where p_id='G1'");
    EXPECT_EQ(pm.value(0, "rq_zt").toLongLong(), 0);
    // Sent as 1.2.
    EXPECT_DOUBLE_EQ(num(pm.value(0, "dzl")), 1); // above 1 means none
    EXPECT_EQ(count(*ts, "select count(*) from Member_dzl where p_id='G1'"), 0);
    // Without lbtj the promotion must not spread to G2 and G3.
    EXPECT_EQ(count(*ts, "select count(*) from Part_Money where p_id<>'G1'"), 0);

    // the retail discount for the whole category
    QList<Cell> cat = with(promotion("G1", 0.85, false, 0, 0, 1), "lbtj", true);
    ASSERT_EQ(p().Update_cxsptj(acc(), msg, rec(cat), typeRates({})), 0) << msg.toStdString();
    // G1, G2 and G3 are all in 00000001, so one record with lbtj set reaches three rows.
    EXPECT_EQ(count(*ts, "select count(*) from Part_Money where dzl=0.85"), 3);

    // a batch is stored as a whole or not at all
    QList<QList<Cell>> batch{with(promotion("G2", 0.8, true, 40, 35, 2), "P_RetailPrice", QVariant()),
                             with(promotion("G9", 0.8, true, 40, 35, 2), "P_RetailPrice", QVariant())};
    EXPECT_NE(p().Update_Pltj(acc(), msg, rows(batch)), 0);
    EXPECT_TRUE(msg.contains("G9"));
    // G2 already has a row from the category discount, so the query looks for the special price
    // flag and not for the mere presence of a row.
    EXPECT_EQ(count(*ts, "select count(*) from Part_Money where p_id='G2' and sptj<>0"), 0);
    batch.removeLast();
    batch << with(promotion("G3", 0.7, false, 0, 0, 1), "P_RetailPrice", QVariant());
    ASSERT_EQ(p().Update_Pltj(acc(), msg, rows(batch)), 0) << msg.toStdString();
    pm = ts->query("select p_id, rq_zt, sptj, tjje, dzl from Part_Money where p_id in ('G2','G3') order by p_id");
    // Two rows, not four: the batch replaces the rows that the category discount had made.
    ASSERT_EQ(pm.rowCount(), 2);
    EXPECT_EQ(pm.value(0, "rq_zt").toLongLong(), 1);
    EXPECT_TRUE(pm.value(0, "sptj").toBool());
    EXPECT_DOUBLE_EQ(num(pm.value(0, "tjje")), 40);
    EXPECT_DOUBLE_EQ(num(pm.value(1, "dzl")), 0.7);
    EXPECT_DOUBLE_EQ(num(ts->query("select P_RetailPrice from PartBasic where P_ID='G2'").cell(0, 0)), 50); // not sent: kept
}

// Walks through the order in which prices take precedence, from the plain member price up to a
// special price. The steps add to each other, so each one starts from the promotion state the
// previous one left.
TEST_P(MasterGoods, PriceDetailPerMemberType)
{
    addGoods("G1", "手机", 100); // member price 100 as well
    // Member and retail price must differ, as otherwise the results could not tell which one was
    // the base.
    ts->exec("update PartBasic set P_Member_Price=90 where P_ID='G1'");
    ts->exec("insert into Member_Type (M_T_Name, Dzl) values ('金卡', 0.8)");
    ts->exec("insert into Member_Type (M_T_Name, Dzl) values ('银卡', 0.95)");
    auto detail = [&]() {
        QString msg;
        tp::OleVariant out;
        // EXPECT and not ASSERT, because this lambda returns a value. On failure an empty packet
        // goes back and the row count in the loop reports it.
        EXPECT_EQ(p().Select_sptjmx(acc(), msg, rec({{"P_ID", "G1"}, {"P_Name", "手机"}}), out), 0) << msg.toStdString();
        return out.isPacket() ? out.packet() : tp::DataPacket();
    };
    struct Step { const char* what; const char* sql; double gold, silver; };
    // Base 90 gives 90 * 0.8 = 72 and 90 * 0.95 = 85.5. With promotion 0.9 the lower rate wins: 72
    // and 90 * 0.9 = 81. Multiplied: 90 * 0.8 * 0.9 = 64.8 and 90 * 0.95 * 0.9 = 76.95. The goods'
    // own rate works on retail: 100 * 0.5 = 50, for gold only. The special price 66 then replaces
    // everything, even the lower 50.
    const Step steps[] = {
        {"no promotion: member price at the type's rate", nullptr, 72, 85.5},
        {"promotion, lower rate", "insert into Part_Money (p_id, dzl, zsz_zt) values ('G1', 0.9, 0)", 72, 81},
        {"promotion, rates multiplied", "update Part_Money set zsz_zt=1", 64.8, 76.95},
        {"member-type rate of the goods: retail price at that rate", "insert into Member_dzl (hylx, p_id, dzl) values ('金卡', 'G1', 0.5)", 50, 76.95},
        {"special price holds: member special price", "update Part_Money set sptj=1, rq_zt=0, tjje=70, hytjje=66", 66, 66},
    };
    for (const Step& s : steps) {
        // The first step has no statement and looks at the state before any promotion.
        if (s.sql) ts->exec(s.sql);
        const tp::DataPacket d = detail();
        ASSERT_EQ(d.rowCount(), 2) << s.what;
        EXPECT_EQ(d.value(0, "hylx").toString(), QString("金卡"));
        EXPECT_EQ(d.value(0, "spmc").toString(), QString("手机"));
        // Compared with a tolerance, since products of rates such as 0.95 * 0.9 have no exact
        // binary form.
        EXPECT_NEAR(num(d.value(0, "zzsj")), s.gold, 1e-4) << s.what;
        EXPECT_NEAR(num(d.value(1, "zzsj")), s.silver, 1e-4) << s.what;
    }
    QString msg;
    tp::OleVariant out;
    EXPECT_NE(p().Select_sptjmx(acc(), msg, rec({{"P_ID", "NONE"}}), out), 0);
}

TEST_P(MasterGoods, GiftRules)
{
    addGoods("G1", "手机");
    addGoods("E1", "耳机");
    addGoods("E2", "贴膜");
    // An empty id asks for a new rule, a filled one changes that rule. The dates are sent even
    // when ranged is false, so the server has to ignore them by itself.
    auto head = [](const QString& id, bool ranged, double msl, const QString& rule) {
        return rec({{"id", id}, {"p_id", "G1"}, {"yxq", ranged}, {"rq1", "2026-03-01"}, {"rq2", "2026-03-31"}, {"qy", true},
                    {"cxfs", rule}, {"msl", msl}, {"u_name", "admin"}, {"bz", "春季"}});
    };
    auto gift = [](const QString& pid, double q) {
        return QList<Cell>{{"p_id", pid}, {"p_name", ""}, {"dw", "个"}, {"gg", ""}, {"sj", cur(10)}, {"zssl", q}, {"bz", ""}};
    };
    QString msg;
    ASSERT_EQ(p().Update_cxfa_m1s1(acc(), msg, head("", true, 2, "买2送1.5"), rows({gift("E1", 1), gift("E2", 0.5)})), 0)
        << msg.toStdString();
    tp::DataPacket rule = ts->query("select id, p_id, ksrq, jzrq, zt, zsfs, xssl, u_name, bz, rq from cxfa");
    ASSERT_EQ(rule.rowCount(), 1);
    // The server assigns the id; it is read back here because the change, the gift-line query and
    // the deletion all need it.
    const QString id = rule.value(0, "id").toString();
    EXPECT_EQ(rule.value(0, "ksrq").toString(), "2026-03-01");
    EXPECT_EQ(rule.value(0, "jzrq").toString(), "2026-03-31");
    EXPECT_EQ(rule.value(0, "zt").toLongLong(), 1);
    EXPECT_EQ(rule.value(0, "zsfs").toString(), QString("买2送1.5"));
    EXPECT_DOUBLE_EQ(num(rule.value(0, "xssl")), 2);
    // A date with time such as 2026-03-01 10:00:00 has 19 characters; a bare date would have 10.
    EXPECT_EQ(rule.value(0, "rq").toString().size(), 19);
    // the promotions window's gift-line query
    EXPECT_EQ(ts->query("select cxfamx.p_id,p_name,P_Unit,P_RetailPrice,zssl,bz from PartBasic,cxfamx where "
                        "PartBasic.p_id=cxfamx.p_id and cxfa_id='" + id + "'").rowCount(), 2);

    // a change replaces head and lines; without a validity range the rule holds every day
    ASSERT_EQ(p().Update_cxfa_m1s1(acc(), msg, head(id, false, 1, ""), rows({gift("E2", 2)})), 0) << msg.toStdString();
    rule = ts->query("select ksrq, jzrq, zsfs from cxfa");
    ASSERT_EQ(rule.rowCount(), 1);
    EXPECT_TRUE(rule.value(0, "ksrq").toString().isEmpty());
    // The text was sent empty, so it is composed from the quantities: buy 1, give 2.
    EXPECT_EQ(rule.value(0, "zsfs").toString(), QString("买1送2"));
    EXPECT_EQ(count(*ts, "select count(*) from cxfamx where p_id='E2' and zssl=2"), 1);
    // Together with the line before, this shows that E1 and the old E2 line with 0.5 are gone and
    // that lines were not added to the earlier ones.
    EXPECT_EQ(count(*ts, "select count(*) from cxfamx"), 1);

    struct Case { const char* what; tp::OleVariant h, lines; const char* message; };
    // The packets are built here but sent in the loop, one at a time. An unknown id such as 999
    // must be refused and not silently stored as a new rule.
    const Case refused[] = {
        {"buy quantity 0", head("", true, 0, ""), rows({gift("E1", 1)}), "购买数量"},
        {"no gift", head("", true, 1, ""), rows({}, {"p_id", "zssl"}), "赠送"},
        {"unknown gift goods", head("", true, 1, ""), rows({gift("X9", 1)}), "X9"},
        {"unknown rule", head("999", true, 1, ""), rows({gift("E1", 1)}), "999"},
    };
    for (const Case& c : refused) {
        EXPECT_NE(p().Update_cxfa_m1s1(acc(), msg, c.h, c.lines), 0) << c.what;
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << msg.toStdString();
    }
    // Still the one rule from above, so no refused call left a head behind.
    EXPECT_EQ(count(*ts, "select count(*) from cxfa"), 1);
    EXPECT_NE(p().Delete_M1s1(acc(), msg, "999"), 0);
    ASSERT_EQ(p().Delete_M1s1(acc(), msg, id), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from cxfa"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from cxfamx"), 0);
}
