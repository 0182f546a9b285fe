// The cached balances (customers', suppliers', members' money and points, accounts, stock) equal
// their formula over history after any mix of postings, reversals, payments, member sales, top-ups,
// money records, repair settlements and statements over many rows; Update_Data repairs a cache
// damaged by direct SQL and says how many values it corrected.
#include "test_members_fixture.h"
#include "test_postings_fixture.h"
#include "app_server/db/Dialect.h"
#include "protocol/MovementKinds.h"
#include <QRandomGenerator>

using namespace pt;

namespace {

class Caches : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, Caches, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

// The shop, with a member who starts at nothing, a points scheme, an expense name and a stock of
// serial units and cases that the random steps draw on.
class Ledgerbook : public Shop {
public:
    explicit Ledgerbook(const std::string& engine) : Shop(engine)
    {
        ts.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 20, 0, 0, '无')"));
        ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                               "M_Birthday) values ('M001', '王五', '普通', 0, 0, 0, 0, 1, 0, '01-01')"));
        ts.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, "
                               "jf_Double_sr = 0, jf_Double_sl = 2, jfxf = 100"));
        ts.exec(QStringLiteral("insert into Fy_Sr (mc, zt) values ('房租', '支出')"));
        QList<QVariantMap> lines;
        for (int i = 1; i <= 6; ++i) lines << line("P001", QStringLiteral("S%1").arg(i), 1000, 1);
        lines << line("P002", QString(), 20, 40);
        expectOk(post("Save_cgjh", lines, head("G001", A, 6800, 1000)), "opening receipt");
    }

    void expectOk(const Answer& a, const char* what) { EXPECT_EQ(a.status, 0) << what << ": " << a.msg.toStdString(); }

    QStringList column(const QString& sql)
    {
        const tp::DataPacket r = q(sql);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 0).toString();
        return out;
    }
    QString pick(QRandomGenerator& rnd, const QStringList& from) { return from.isEmpty() ? QString() : from.at(int(rnd.bounded(from.size()))); }

    int topUp(double paid, double bonus)
    {
        QString m, id;
        const tp::DataPacket p = mmtest::record({{"m_id", QStringLiteral("M001")}, {"ssje", cur(paid)}, {"yhje", cur(bonus)},
                                                 {"u_name", QStringLiteral("admin")}, {"bz", QString()}, {"fkfs", QStringLiteral("现金")},
                                                 {"Chain_ID", QStringLiteral("01")}, {"Print", QVariant()}});
        return this->p().hyxx_hycz(acc(), m, id, tp::OleVariant(p));
    }
    int points(int change)
    {
        QString m;
        const tp::DataPacket p = mmtest::record({{"M_id", QStringLiteral("M001")}, {"M_Integral", change},
                                                 {"Integral_bz", QString()}, {"U_Name", QStringLiteral("admin")}});
        return this->p().Update_Hyjf_BD(acc(), m, tp::OleVariant(p));
    }
    int expense(double je, const char* account)
    {
        QString m;
        const tp::DataPacket p = mmtest::record(
            {{"add", 0}, {"mc", QStringLiteral("房租")}, {"je", cur(je)}, {"rq", QStringLiteral("2024-03-15")},
             {"Personnel_Name", QStringLiteral("小王")}, {"Settlement", QString::fromUtf8(account)}, {"bz", QString()}, {"zt", 0},
             {"U_Name", QStringLiteral("admin")}, {"dqje", QVariant()}, {"Chain_name", QStringLiteral("总店")}, {"id", 0}});
        return this->p().Update_Money_FyZc(acc(), m, tp::OleVariant(p));
    }
    int deposit(double je)
    {
        QString m;
        const tp::DataPacket p = mmtest::record(
            {{"mc", QStringLiteral("银行")}, {"je", cur(je)}, {"rq", QStringLiteral("2024-03-15")}, {"Personnel_Name", QStringLiteral("小王")},
             {"bz", QString()}, {"U_Name", QStringLiteral("admin")}, {"sm", QStringLiteral("银行入款")}, {"t_id", QString()},
             {"Chain_name", QVariant()}, {"t_je", cur(0)}});
        return this->p().Update_Money_XjYh(acc(), m, tp::OleVariant(p));
    }
    Answer tillSale(const QList<QVariantMap>& lines, const Tenders& t)
    {
        Answer a;
        a.status = p().Save_HyXs(acc(), a.msg, a.djid, ole(packet(lines, tillLine("P002", "", 1, 1))), ole(packet({tillHead("M001", t)})));
        return a;
    }
};

// One random step; refusals are allowed (a reversal after later business, a card short of money):
// whatever happens, the caches must still hold.
QString step(Ledgerbook& s, QRandomGenerator& rnd, int n)
{
    const QStringList inStock = s.column(QStringLiteral("select ch from StockChange where ch <> '' and T_SL > 0 and zt in (%1) order by ch").arg(kInStock));
    const QStringList sold = s.column(QStringLiteral("select ch from StockChange where ch <> '' and zt = 4 and T_SL > 0 and DW_ID = 'K001' order by ch"));
    const QString customer = rnd.bounded(2) ? QStringLiteral("K001") : QStringLiteral("K002");
    switch (rnd.bounded(15)) {
    case 0: {
        const QString ch = QStringLiteral("N%1").arg(n);
        const QList<QVariantMap> lines{line("P001", ch, 900 + rnd.bounded(200), 1), line("P002", QString(), 18 + rnd.bounded(5), 1 + rnd.bounded(5))};
        s.post("Save_cgjh", lines, head("G001", A, amountOf(lines), double(rnd.bounded(500))));
        return QStringLiteral("receipt ") + ch;
    }
    case 1: {
        QList<QVariantMap> lines{line("P002", QString(), 35, 1 + rnd.bounded(3))};
        if (const QString ch = s.pick(rnd, inStock); !ch.isEmpty()) lines << line("P001", ch, 1500, 1);
        s.post("Save_PfXs", lines, head(customer, A, amountOf(lines), double(rnd.bounded(800))));
        return QStringLiteral("sale to ") + customer;
    }
    case 2: {
        QString ch = s.pick(rnd, sold);
        if (ch.isEmpty()) {
            // sell one first, so that returns happen whatever the draw
            ch = s.pick(rnd, inStock);
            if (ch.isEmpty()) return QStringLiteral("nothing to sell and return");
            s.post("Save_PfXs", {line("P001", ch, 1500, 1)}, head("K001", A, 1500, 0));
        }
        const Answer a = s.post("Save_XsTh", {line("P001", ch, 1500, 1)}, head("K001", A, 1500, double(rnd.bounded(300))));
        return QStringLiteral("return ") + ch + u' ' + a.msg;
    }
    case 3: {
        const QString id = s.pick(rnd, s.column(QStringLiteral("select id from PJ_CK where Dj_zt in (1, 2) order by id")));
        if (id.isEmpty()) return QStringLiteral("no sale to reverse");
        s.reverse(rnd.bounded(2) ? "Update_Fjz_Ckd" : "Update_Delete_Ckd", id);
        return QStringLiteral("reverse ") + id;
    }
    case 4: {
        const QString id = s.pick(rnd, s.column(QStringLiteral("select id from PJ_RK where Dj_zt in (1, 2) and id > (select min(id) from PJ_RK) order by id")));
        if (id.isEmpty()) return QStringLiteral("no receipt to reverse");
        s.reverse("Update_Fjz_Rkd", id);
        return QStringLiteral("reverse ") + id;
    }
    case 5: {
        const QMap<QString, double> open = s.openDocs(customer);
        if (open.isEmpty()) return QStringLiteral("nothing open");
        const QString id = s.pick(rnd, open.keys());
        s.pay(true, customer, {{id, std::min(open.value(id), 100.0)}});
        return QStringLiteral("payment for ") + id;
    }
    case 6:
        s.topUp(double(rnd.bounded(300)), double(rnd.bounded(3)) * 10);
        return QStringLiteral("top-up");
    case 7: {
        Tenders t;
        t.czk = double(rnd.bounded(2)) * 30;
        t.xj = 75 - t.czk;
        const Answer a = s.tillSale({tillLine("P002", QString(), 25, 3)}, t);
        return QStringLiteral("member sale ") + a.msg;
    }
    case 8:
        s.points(int(rnd.bounded(40)) - 10);
        return QStringLiteral("points");
    case 9:
        if (rnd.bounded(2)) s.expense(double(rnd.bounded(100)) + 0.25, "现金");
        else s.deposit(double(rnd.bounded(400)) - 100);
        return QStringLiteral("money record");
    case 10: {
        // repair orders settled, cancelled and settled again by statements of their own
        const QString id = QStringLiteral("WX%1").arg(n);
        s.ts.exec(QStringLiteral("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs) values ('%1', 2, 0, '')").arg(id));
        s.ts.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_je = %1, Wxjl_Qj_Fkfs = '现金' where Wxjl_ID = '%2'")
                      .arg(50 + rnd.bounded(50)).arg(id));
        const QString old = s.pick(rnd, s.column(QStringLiteral("select Wxjl_ID from Wxjl where Wxjl_Khwxzt = 3 order by Wxjl_ID")));
        if (rnd.bounded(2)) s.ts.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 2, Wxjl_Qj_je = 0 where Wxjl_ID = '%1'").arg(old));
        else s.ts.exec(QStringLiteral("update Wxjl set Wxjl_Qj_Fkfs = '银行' where Wxjl_ID = '%1'").arg(old));
        return QStringLiteral("repair settlement");
    }
    case 11:
        // money rows written and changed by statements of their own
        s.ts.exec(QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je, rq, sm) values ('X%1', '银行', %2, '2024-03-15', '手工')").arg(n).arg(rnd.bounded(90)));
        s.ts.exec(QStringLiteral("update Xj_Yh_jl set je = je + 1.5, mc = case when mc = '银行' then '现金' else '银行' end "
                                 "where T_ID = (select min(T_ID) from Xj_Yh_jl)"));
        return QStringLiteral("money rows");
    case 12:
        s.ts.exec(QStringLiteral("delete from Fy_Sr_jl where id = (select min(id) from Fy_Sr_jl)"));
        s.ts.exec(QStringLiteral("delete from Xj_Yh_jl where T_ID = (select max(T_ID) from Xj_Yh_jl where T_ID like 'X%')"));
        return QStringLiteral("deletes");
    case 13: {
        // movements written, moved to another day, warehouse and quantity, and deleted by statements of their own
        s.ts.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, "
                                 "Personnel_Name, U_Name, T_P_Unit) values ('GX%1', %2, '手工', 'P002', 19.99, %3, 0.9, 12.3456, '%4', "
                                 "'K001', '客户一', '2024-03-%5 10:00:00', '小王', 'admin', '个')")
                      .arg(n).arg(rnd.bounded(2) ? 4 : 5).arg(rnd.bounded(2) ? 3 : -1).arg(A).arg(10 + rnd.bounded(18)));
        s.ts.exec(QStringLiteral("update StockChange set Date_Time = '2024-04-02 09:00:00', sl = sl * 2, W_Name = case when W_Name = '%1' "
                                 "then '%2' else '%1' end where id = (select min(id) from StockChange where id like 'GX%')").arg(A, B));
        if (rnd.bounded(2)) s.ts.exec(QStringLiteral("delete from StockChange where id = (select max(id) from StockChange where id like 'GX%')"));
        return QStringLiteral("movements");
    }
    default:
        s.ts.exec(QStringLiteral("update Settlement set S_Money = S_Money + 10 where Settlement = '银行'"));
        return QStringLiteral("opening amount");
    }
}

TEST_P(Caches, EqualTheirHistoryAfterAnySequence)
{
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    ASSERT_EQ(s.ts.cacheDifferences(), QStringList());
    ASSERT_EQ(s.ts.summaryDifferences(), QStringList());
    QRandomGenerator rnd(20240315);
    for (int n = 0; n < 70; ++n) {
        const QString what = step(s, rnd, n);
        if (qEnvironmentVariableIsSet("TP_TRACE_STEPS")) std::printf("%d %s\n", n, qPrintable(what));
        // the report summaries likewise equal their rebuild from the movements and heads
        const QStringList diff = s.ts.cacheDifferences() + s.ts.summaryDifferences();
        ASSERT_TRUE(diff.isEmpty()) << "step " << n << " (" << what.toStdString() << "): " << diff.join(u'\n').toStdString();
    }
    // the run went through the kinds of business it is meant to cover
    EXPECT_GT(s.scalar("select count(*) from PJ_CK where substr(id, 1, 2) = 'LS'"), 0);
    EXPECT_GT(s.scalar("select count(*) from M_Money"), 0);
    EXPECT_GT(s.scalar("select count(*) from Wxjl where Wxjl_Khwxzt = 3"), 0);
    EXPECT_GT(s.scalar("select count(*) from StockChange where zt = 5"), 0);
}

TEST_P(Caches, UpdateDataRepairsDamagedCachesAndCountsThem)
{
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    ASSERT_EQ(s.topUp(100, 10), 0);
    ASSERT_EQ(s.points(30), 0);
    s.expectOk(s.post("Save_PfXs", {line("P001", "S1", 1500, 1)}, head("K001", A, 1500, 500)), "sale");
    const double due = s.cmoney("K001"), stock = s.qty("P002", A), cash = s.scalar("select dqje from Settlement where Settlement = '现金'");

    // damage one value of every cache (no trigger watches the cached columns themselves)
    for (const char* t : {"CustomerBasic set C_Money = C_Money + 1 where C_ID = 'K001'",
                          "ProvideBasic set Provide_Money = 0 where Provide_id = 'G001'",
                          "Member set M_Money = 7, M_Integral = 7 where M_ID = 'M001'",
                          "Settlement set dqje = -1 where Settlement = '现金'",
                          "Stock set Part_SL = 99 where P_ID = 'P002'"})
        s.ts.exec(QStringLiteral("update ") + QString::fromUtf8(t));
    s.ts.exec(QStringLiteral("delete from Stock where P_ID = 'P001'"));
    EXPECT_EQ(s.ts.cacheDifferences().size(), 7) << s.ts.cacheDifferences().join(u'\n').toStdString();
    // and a report summary row, which only the server can write
    s.ts.execDirect(QStringLiteral("update Sum_Goods_Day set je = je + 1, n = n + 1"));
    EXPECT_FALSE(s.ts.summaryDifferences().isEmpty());

    QString msg;
    ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("更正了7个余额"))) << msg.toStdString();
    EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
    EXPECT_EQ(s.ts.summaryDifferences(), QStringList());
    EXPECT_DOUBLE_EQ(s.cmoney("K001"), due);
    EXPECT_DOUBLE_EQ(s.qty("P002", A), stock);
    EXPECT_DOUBLE_EQ(s.scalar("select dqje from Settlement where Settlement = '现金'"), cash);
    EXPECT_DOUBLE_EQ(s.qty("P001", A), 5); // the lost stock row is made again from its movements
    EXPECT_DOUBLE_EQ(s.scalar("select M_Money from Member where M_ID = 'M001'"), 110);
    EXPECT_DOUBLE_EQ(s.scalar("select M_Integral from Member where M_ID = 'M001'"), 30);

    // nothing left to correct
    ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("更正了0个余额"))) << msg.toStdString();
}

// The rebuild sums history per key in one grouped pass per table: a key with no history goes to 0,
// stock is kept per goods and warehouse (not per goods), a stock row that only outgoing kinds made
// comes back negative, non-stock goods and rows naming no warehouse make no stock row.
TEST_P(Caches, RebuildGroupsHistoryByTheWholeKey)
{
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    const QString B = QStringLiteral("仓库B");
    const auto move = [&](const char* pid, const QString& w, int zt, double sl) {
        s.ts.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, W_Name, Date_Time) values "
                                 "('FX1', %1, '', '%2', 1, %3, 1, 1, 0, '', %4, '2026-01-01 00:00:00')")
                      .arg(zt).arg(QLatin1String(pid)).arg(sl).arg(w.isNull() ? QStringLiteral("null") : u'\'' + w + u'\''));
    };
    move("P002", B, 3, -3);          // a purchase return out of B: B holds -3 of it
    move("P002", B, 16, 1);          // a loan return into B
    move("P003", B, 2, 5);           // goods without stock
    move("P002", QString(), 2, 4);   // a row naming no warehouse
    ASSERT_EQ(s.ts.cacheDifferences(), QStringList());
    const double inA = s.qty("P002", A);

    s.ts.exec(QStringLiteral("delete from Stock where P_ID = 'P002' and W_Name = '仓库B'"));
    s.ts.exec(QStringLiteral("update Stock set Part_SL = 0 where P_ID = 'P002' and W_Name = '仓库A'"));
    s.ts.exec(QStringLiteral("update CustomerBasic set C_Money = 55 where C_ID = 'K002'")); // no documents at all
    s.ts.exec(QStringLiteral("update Settlement set dqje = 1 where Settlement = '银行'"));    // its opening balance only
    // more corrections than one written batch holds
    s.ts.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 450) "
                             "insert into CustomerBasic (C_ID, C_Name, C_Money) select 'KB' || i, '客户', i from n"));
    EXPECT_EQ(s.ts.cacheDifferences().size(), 454);

    QString msg;
    ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("更正了454个余额"))) << msg.toStdString();
    EXPECT_EQ(s.scalar("select count(*) from CustomerBasic where C_Money <> 0"), 0);
    EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
    EXPECT_DOUBLE_EQ(s.qty("P002", B), -2);
    EXPECT_DOUBLE_EQ(s.qty("P002", A), inA);
    EXPECT_DOUBLE_EQ(s.cmoney("K002"), 0);
    EXPECT_DOUBLE_EQ(s.scalar("select dqje from Settlement where Settlement = '银行'"), 100);
    EXPECT_EQ(s.scalar("select count(*) from Stock where P_ID = 'P003' or W_Name is null"), 0);
}

// One statement over many rows, of one key and of several, moves each cache key by exactly its own
// rows: inserted together, moved from one key to another, changed in no column a cache reads,
// deleted together. The engines with statement triggers sum each key's rows at once. The statements
// are written straight into the account set: the clients' own statements write no movement nor
// money record.
TEST_P(Caches, OneStatementOverManyRowsMovesEachKeyByItsOwnRows)
{
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    s.ts.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库C')"));
    s.expectOk(s.post("Save_PfXs", {line("P002", QString(), 35, 1)}, head("K001", A, 35)), "sale 1");
    s.expectOk(s.post("Save_PfXs", {line("P002", QString(), 35, 1)}, head("K001", A, 35)), "sale 2");
    s.expectOk(s.post("Save_PfXs", {line("P002", QString(), 35, 2)}, head("K002", A, 70)), "sale 3");
    const auto probes = [&] {
        return std::vector<double>{s.scalar("select dqje from Settlement where Settlement = '现金'"),
                                   s.scalar("select dqje from Settlement where Settlement = '银行'"),
                                   s.qty("P002", A), s.qty("P002", QStringLiteral("仓库B")), s.qty("P002", QStringLiteral("仓库C")),
                                   s.cmoney("K001"), s.cmoney("K002")};
    };
    const QString moves = QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, ch, W_Name, Date_Time) values ");
    const QString row = QStringLiteral("('FX1', %1, '', 'P002', 1, %2, 1, 1, 0, '', '%3', '2026-01-01 00:00:00')");
    struct Case {
        QString sql;
        std::vector<double> change; // cash, bank, P002 in A, B, C, K001, K002
    };
    const Case cases[] = {
        {QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je, rq, sm) values ('T1', '银行', 10, '2024-03-15', ''), "
                        "('T2', '银行', 20, '2024-03-15', ''), ('T3', '现金', 5, '2024-03-15', ''), ('T4', '现金', -5, '2024-03-15', '')"),
         {0, 30, 0, 0, 0, 0, 0}},
        {QStringLiteral("update Xj_Yh_jl set mc = case when mc = '银行' then '现金' else '银行' end where T_ID in ('T1', 'T3')"),
         {5, -5, 0, 0, 0, 0, 0}},
        {QStringLiteral("update Xj_Yh_jl set sm = '改过' where T_ID like 'T%'"), {0, 0, 0, 0, 0, 0, 0}},
        {QStringLiteral("update Xj_Yh_jl set je = case T_ID when 'T1' then 20 else 10 end where T_ID in ('T1', 'T2')"),
         {10, -10, 0, 0, 0, 0, 0}},
        {QStringLiteral("delete from Xj_Yh_jl where T_ID like 'T%'"), {-15, -15, 0, 0, 0, 0, 0}},
        // a warehouse without a stock row of the goods gets one
        {moves + QStringList{row.arg(2).arg(3).arg(QStringLiteral("仓库B")), row.arg(2).arg(4).arg(QStringLiteral("仓库B")),
                             row.arg(3).arg(-2).arg(A)}.join(u','),
         {0, 0, -2, 7, 0, 0, 0}},
        {QStringLiteral("update StockChange set W_Name = '仓库C' where id = 'FX1' and sl = 3"), {0, 0, 0, -3, 3, 0, 0}},
        {QStringLiteral("update StockChange set W_Name = case W_Name when '仓库B' then '仓库A' else '仓库B' end "
                        "where id = 'FX1' and W_Name in ('仓库A', '仓库B')"),
         {0, 0, 6, -6, 0, 0, 0}},
        {QStringLiteral("delete from StockChange where id = 'FX1'"), {0, 0, -4, 2, -3, 0, 0}},
        {QStringLiteral("update PJ_CK set YH_je = coalesce(YH_je, 0) + 1 where C_id in ('K001', 'K002')"), {0, 0, 0, 0, 0, -2, -1}},
        {QStringLiteral("update PJ_CK set C_id = case C_id when 'K001' then 'K002' else 'K001' end where C_id in ('K001', 'K002')"),
         {0, 0, 0, 0, 0, 1, -1}},
    };
    ASSERT_EQ(s.cmoney("K001"), 70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const std::vector<double> before = probes();
        s.ts.exec(c.sql);
        const std::vector<double> after = probes();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i] - before[i], c.change[i], 1e-9) << "probe " << i;
        EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
    }

    // rows of one statement that net to nothing still give their warehouse its stock row, as
    // rows written one at a time do
    s.ts.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库D')"));
    const QString d = QStringLiteral("仓库D");
    s.ts.exec(moves + row.arg(2).arg(2).arg(d) + u',' + row.arg(3).arg(-2).arg(d));
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from Stock where P_ID = 'P002' and W_Name = '仓库D'")), 1);
    EXPECT_EQ(s.qty(QStringLiteral("P002"), d), 0);
    EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
}

// The upgrade of an account set made when the caches' triggers ran row by row (Update_Data, as
// opening an older one does) replaces them: the old trigger is never kept beside its successor to
// count every row twice.
TEST_P(Caches, TheUpgradeReplacesTheTriggersOfAnOlderAccountSet)
{
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    const srv::Dialect& d = srv::dialectOf(GetParam() == "sqlite" ? srv::Engine::SQLite : srv::Engine::PostgreSQL);
    for (const QString& sql : d.createTrigger(QStringLiteral("tc_xj_yh_jl_ins"), QStringLiteral("Xj_Yh_jl"), QStringLiteral("insert"), {},
                                              QStringLiteral("not exists (select 1 from Sys_CacheHold)"),
                                              QStringLiteral("update Settlement set dqje = round(coalesce(dqje, 0) + coalesce(NEW.je, 0), 4) "
                                                             "where Settlement.Settlement = NEW.mc;")))
        s.ts.execDirect(sql);
    QString msg;
    ASSERT_EQ(s.p().Update_Data(s.acc(), msg), 0) << msg.toStdString();
    const double bank = s.scalar("select dqje from Settlement where Settlement = '银行'");
    s.ts.exec(QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je, rq, sm) values "
                             "('T1', '银行', 10, '2024-03-15', ''), ('T2', '银行', 20, '2024-03-15', '')"));
    EXPECT_DOUBLE_EQ(s.scalar("select dqje from Settlement where Settlement = '银行'"), bank + 30);
    EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
}

} // namespace

// Each movement kind moves the warehouse's stock as the ledger says, on both engines: the stock
// effect the cache triggers and the year-end carry-over share.
TEST_P(Caches, MovementKindsMoveStockByTheirSign)
{
    Shop s(GetParam());
    struct Case {
        int zt;
        const char* ztsm;
        double sl, effect;
    };
    const Case cases[] = {
        {1, "期初建账", 5, 5},     {2, "采购入库", 3, 3},     {3, "采购退货", -2, -2},      {4, "商品销售", 2, -2},
        {4, "POS销售", -1, 1},     {4, "借货转销售", 1, 0},   {5, "销售退货", -1, 1},       {7, "调拔出库", -1, -1},
        {8, "调拔入库", 1, 1},     {9, "商品报损", -1, -1},   {10, "商品报溢", 2, 2},       {14, "", -1, -1},
        {15, "客户借货", -1, -1},  {16, "客户还货", 1, 1},    {17, "维修出库", -1, -1},     {18, "", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zt);
        const tp::DataPacket r = s.ts.query(QStringLiteral("select %1 from (select %2 as zt, '%3' as ztsm, %4 as sl) m")
                                              .arg(tp::stockEffectSql(QStringLiteral("m")))
                                              .arg(c.zt)
                                              .arg(QString::fromUtf8(c.ztsm))
                                              .arg(c.sl));
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_DOUBLE_EQ(num(r.cell(0, 0)), c.effect);
    }
    EXPECT_EQ(tp::inStockKindList(), QStringLiteral("1,2,5,8,10,12,16"));
    EXPECT_EQ(tp::kindList(tp::Flow::In), QStringLiteral("1,2,5,8,10,12,13,16"));
    EXPECT_EQ(tp::kindList(tp::Flow::Out, {tp::MoveKind::Sale}), QStringLiteral("3,7,9,11,14,15,17"));
}

// On SQLite a REPLACE removes the row it collides with: the caches and summaries lose what that
// row counted, as on a delete, whether the statement inserts or updates, on movements and heads.
TEST_P(Caches, ReplacingARowTakesBackWhatTheOldRowCounted)
{
    if (GetParam() != "sqlite") GTEST_SKIP() << "REPLACE is SQLite's";
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    s.expectOk(s.post("Save_PfXs", {line("P002", QString(), 35, 3)}, head("K001", A, 105, 5)), "first sale");
    s.expectOk(s.post("Save_PfXs", {line("P002", QString(), 36, 2)}, head("K002", A, 72, 0)), "second sale");
    const QString cols = QStringLiteral("Auto_ID, id, zt, ztsm, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, "
                                        "Personnel_Name, U_Name, T_P_Unit, T_SL");
    const char* const statements[] = {
        // the same movement again, and one with another quantity, warehouse and day
        "insert or replace into StockChange (%1) select %1 from StockChange where zt = 4 and sl = 3",
        "replace into StockChange (%1) select Auto_ID, id, zt, ztsm, P_ID, dj, sl + 7, dzl, cb, '仓库B', DW_ID, DW_Name, "
        "'2024-04-20 09:00:00', Personnel_Name, U_Name, T_P_Unit, T_SL from StockChange where zt = 4 and sl = 2",
        // a movement renumbered onto another one
        "update or replace StockChange set Auto_ID = (select max(Auto_ID) from StockChange) "
        "where Auto_ID = (select min(Auto_ID) from StockChange where zt = 4)",
        // a sales head again, and one renamed onto the other
        "insert or replace into PJ_CK select * from PJ_CK where C_id = 'K001'",
        "update or replace PJ_CK set id = (select id from PJ_CK where C_id = 'K002') where C_id = 'K001'",
        // the receipt's head again
        "insert or replace into PJ_RK select * from PJ_RK",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        QString text = QString::fromUtf8(sql);
        if (text.contains(QLatin1String("%1"))) text = text.arg(cols);
        s.ts.exec(text);
        const QStringList diff = s.ts.cacheDifferences() + s.ts.summaryDifferences();
        EXPECT_TRUE(diff.isEmpty()) << diff.join(u'\n').toStdString();
    }
    EXPECT_EQ(s.scalar("select count(*) from PJ_CK"), 1);
}

// A posting sums its own movements' summary rows, amounts rounded as the engine rounds each row:
// prices and quantities whose products fall between ten-thousandths, and a half of one, leave
// the kept rows equal to their rebuild.
TEST_P(Caches, SummariesAPostingSumsItselfEqualTheirRebuild)
{
    Ledgerbook s(GetParam());
    s.ts.loginAdmin();
    const struct {
        const char* method;
        double dj, sl;
    } cases[] = {{"Save_cgjh", 19.99, 3}, {"Save_cgjh", 0.3333, 7}, {"Save_cgjh", 12345.6789, 0.5}, {"Save_PfXs", 0.0005, 1},
                 {"Save_PfXs", 35.0049, 0.3}, {"Save_PfXs", 1.1, 0.1}, {"Save_PfXs", 999999.9999, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.dj) + " x " + std::to_string(c.sl));
        const QList<QVariantMap> lines{line("P002", QString(), c.dj, c.sl)};
        const bool receipt = qstrcmp(c.method, "Save_cgjh") == 0;
        s.expectOk(s.post(c.method, lines, head(receipt ? "G001" : "K001", A, amountOf(lines), 0)), c.method);
        const QStringList diff = s.ts.summaryDifferences();
        EXPECT_TRUE(diff.isEmpty()) << diff.join(u'\n').toStdString();
    }
}
