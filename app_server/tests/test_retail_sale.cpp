// The till's sale posting: stock and serial units, the tender split and the accounts, a member's
// points, stored value, spend total and type; the upload of an off-line sale sent twice; refusals.
#include "test_postings_fixture.h"

using namespace pt;

namespace {

// As in the repair tests, the parameter is the engine name and every test sets up its own Till, so
// nothing carries over between tests.
class RetailSale : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, RetailSale, ::testing::ValuesIn(testkit::testEngines()));

// Two warehouses, so that a unit can be in stock and still not be where the sale looks for it.
const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

// Prints the server's message when the status is not 0.
#define EXPECT_OK(a) EXPECT_EQ((a).status, 0) << (a).msg.toStdString()
#define EXPECT_MONEY(x, y) EXPECT_NEAR((x), (y), 0.00005)

// A shop with serial units S1..S4 and 20 cases in 仓库A, unit S9 in 仓库B, member M001 with 500 of
// stored value and 1000 points; points: 1 per 10 yuan, 100 points pay one yuan.
class Till : public Shop {
public:
    // The tests' figures rest on this setup: changing a price, a band or the member's opening
    // values shifts the expected results in nearly every test below.
    explicit Till(const std::string& engine) : Shop(engine)
    {
        EXPECT_OK(post("Save_cgjh",
                       {line("P001", "S1", 1000, 1), line("P001", "S2", 1000, 1), line("P001", "S3", 1000, 1),
                        line("P001", "S4", 1000, 1), line("P002", "", 20, 20)},
                       head("G001", A)));
        EXPECT_OK(post("Save_cgjh", {line("P001", "S9", 1000, 1)}, head("G001", B)));
        // The columns sx and xx are the band of total spend that leads to a type, 1000 to 5000 for
        // 银卡. M_T_Jf is the yuan needed for one point when points go by member type: 20, 10 or 5.
        // 普通 has an empty band and is where the member starts.
        ts.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values "
                               "('普通', 1, 20, 0, 0, '无'), ('银卡', 0.95, 10, 1000, 5000, ''), ('金卡', 0.9, 5, 5000, 100000, '')"));
        // The spend of 950 lies just under the 银卡 band, so a sale of 78 reaches it and one of 39
        // does not. zdsj = 1 switches the automatic change of type on.
        ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                               "M_Birthday) values ('M001', '王五', '普通', 1000, 500, 950, 0, 1, 0, '01-01')"));
        // An update, so it relies on the scheme row being there already. A test that deletes the
        // row has to insert it again first.
        ts.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, "
                               "jf_Double_sr = 0, jf_Double_sl = 2, jfxf = 100"));
    }

    // Posts the lines and one header row; djid receives the number of the sale. The extra tillLine
    // is passed to packet() beside the lines and is no line of the sale.
    Answer sale(const QList<QVariantMap>& lines, const QVariantMap& header)
    {
        Answer a;
        a.status = p().Save_HyXs(acc(), a.msg, a.djid, ole(packet(lines, tillLine("P002", "", 1, 1))), ole(packet({header})));
        return a;
    }
    // The column name goes into the SQL as it is, so pass a plain column of Member that holds a
    // number.
    double member(const char* col) { return scalar(QStringLiteral("select %1 from Member where M_ID = 'M001'").arg(QLatin1String(col))); }
    double cash() { return scalar("select dqje from Settlement where Settlement = '现金'"); }
};

} // namespace

TEST_P(RetailSale, MemberSaleWithStoredValuePointsReturnAndGift)
{
    Till t(GetParam());
    // an earlier walk-in sale of S2, taken back below
    Answer first = t.sale({tillLine("P001", "S2", 1999, 1)}, tillHead(QString(), {.xj = 1999}));
    ASSERT_EQ(first.status, 0) << first.msg.toStdString();
    EXPECT_TRUE(first.djid.startsWith("LS"));
    // A walk-in is stored with an empty customer id; the phone number from the header goes to
    // InvoiceNO.
    EXPECT_EQ(t.text(QStringLiteral("select C_id from PJ_CK where id = '%1'").arg(first.djid)), "");
    EXPECT_EQ(t.text(QStringLiteral("select InvoiceNO from PJ_CK where id = '%1'").arg(first.djid)), "13800000000");

    // a phone, two cases, a gift case, S2 taken back: due 78, paid 50 stored value, 5 in points, 23 cash
    Answer a = t.sale({tillLine("P001", "S1", 1999, 1), tillLine("P002", "", 39, 2), tillLine("P002", "", 39, 1, "赠送", 0),
                       tillLine("P001", "S2", 1999, -1, "退货")},
                      tillHead("M001", {.xj = 23, .czk = 50, .jf = 5}));
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    const QString id = a.djid;
    EXPECT_TRUE(id.startsWith("LS"));
    EXPECT_NE(id, first.djid);

    // stock: S1 out, S2 back in 仓库A on the lot it left, three cases out (the gift too)
    EXPECT_TRUE(t.inStock("S1").isEmpty());
    EXPECT_EQ(t.inStock("S2"), QStringList{A});
    // Of the four units S1 to S4 only S1 is out, as S2 is back.
    EXPECT_EQ(t.qty("P001", A), 3);
    // 20 − 2 sold − 1 given away.
    EXPECT_EQ(t.qty("P002", A), 17);
    EXPECT_NEAR(t.lots("P002", A), 17, 1e-9);
    EXPECT_MONEY(t.cost("P001", A), 1000);
    // the earlier sale is no longer returnable
    EXPECT_EQ(t.scalar(QStringLiteral("select T_SL from StockChange where id = '%1' and ch = 'S2'").arg(first.djid)), 0);

    // the rows: kind 4 "POS销售", signed quantities, the gift at rate 0, remarks kind + ";"
    const tp::DataPacket rows = t.q(QStringLiteral("select ch, sl, T_SL, dzl, cb, bz, zt, ztsm, DW_ID, InvoiceNO, W_Name from StockChange "
                                                   "where id = '%1' order by Auto_ID").arg(id));
    ASSERT_EQ(rows.rowCount(), 4);
    // Expected values by row: phone, two cases, gift, return. The return row has T_SL 0, as
    // nothing can be returned from it. The cost is per piece and stays positive even where sl is
    // negative.
    const double sl[] = {1, 2, 1, -1}, tsl[] = {1, 2, 1, 0}, dzl[] = {1, 1, 0, 1}, cb[] = {1000, 20, 20, 1000};
    const char* bz[] = {"销售;", "销售;", "赠送;", "退货;"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(num(rows.cell(i, 1)), sl[i]) << i;
        EXPECT_EQ(num(rows.cell(i, 2)), tsl[i]) << i;
        EXPECT_EQ(num(rows.cell(i, 3)), dzl[i]) << i;
        EXPECT_MONEY(num(rows.cell(i, 4)), cb[i]);
        EXPECT_EQ(rows.cell(i, 5).toString(), QString::fromUtf8(bz[i])) << i;
        EXPECT_EQ(num(rows.cell(i, 6)), 4);
        EXPECT_EQ(rows.cell(i, 7).toString(), "POS销售");
        EXPECT_EQ(rows.cell(i, 8).toString(), "M001");
        EXPECT_EQ(rows.cell(i, 9).toString(), "13800000000");
        EXPECT_EQ(rows.cell(i, 10).toString(), A);
    }

    // the head: tenders, money into the account, points earned (73 yuan paid in money → 7) and spent (5 × 100)
    const tp::DataPacket h = t.q(QStringLiteral("select C_id, YS_je, SS_je, YH_je, SS, XS_CB, FK_Xj, FK_Czk, FK_JF, jf, xf_jf, sm, bz, "
                                                "Dj_zt, dqje from PJ_CK where id = '%1'").arg(id));
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.cell(0, 0).toString(), "M001");
    EXPECT_MONEY(num(h.cell(0, 1)), 78);
    EXPECT_MONEY(num(h.cell(0, 2)), 78);
    EXPECT_MONEY(num(h.cell(0, 3)), 0);
    EXPECT_MONEY(num(h.cell(0, 4)), 23);
    // The gift's cost counts in full and the returned unit's cost is taken off, which leaves 60.
    EXPECT_MONEY(num(h.cell(0, 5)), 1000 + 40 + 20 - 1000);
    EXPECT_MONEY(num(h.cell(0, 6)), 23);
    EXPECT_MONEY(num(h.cell(0, 7)), 50);
    EXPECT_MONEY(num(h.cell(0, 8)), 5);
    // Stored value earns points like cash: (23 + 50) / 10 = 7.3, cut to 7. The 5 yuan paid in
    // points earn none.
    EXPECT_EQ(num(h.cell(0, 9)), 7);
    EXPECT_EQ(num(h.cell(0, 10)), 500);
    // The text lists the money and stored-value tenders; the points payment does not appear in it.
    EXPECT_EQ(h.cell(0, 11).toString(), "POS销售:[现金:23;储值卡:50;]");
    EXPECT_EQ(h.cell(0, 12).toString(), "POS销售");
    EXPECT_EQ(num(h.cell(0, 13)), 1);
    // The balance of the account right after this sale, with the 1999 of the first sale in it.
    EXPECT_MONEY(num(h.cell(0, 14)), 1999 + 23);
    EXPECT_MONEY(t.cash(), 1999 + 23);

    // the member: points 1000 + 7 − 500, stored value 500 − 50, spend 950 + 78 lifts it into 银卡
    EXPECT_EQ(t.member("M_Integral"), 507);
    EXPECT_MONEY(t.member("M_Money"), 450);
    EXPECT_MONEY(t.member("M_Consume"), 1028);
    EXPECT_EQ(t.text("select M_Type from Member where M_ID = 'M001'"), "银卡");
    // The date is the time of the sale from the header, not the time of posting.
    EXPECT_EQ(t.text("select End_Rq from Member where M_ID = 'M001'"), "2024-03-15 10:20:30");
    // the points history sums to the balance
    EXPECT_EQ(t.scalar("select sum(jf) - sum(xf_jf) from PJ_CK where C_id = 'M001'") + 1000, t.member("M_Integral"));
}

TEST_P(RetailSale, QuantityTakenBackAndNonStockGoods)
{
    Till t(GetParam());
    // 5 × 39 = 195, which leaves 15 cases.
    ASSERT_EQ(t.sale({tillLine("P002", "", 39, 5)}, tillHead(QString(), {.xj = 195})).status, 0);
    EXPECT_NEAR(t.lots("P002", A), 15, 1e-9);
    // three cases taken back re-enter at the warehouse's average and refill the lots; the service
    // moves no stock
    Answer a = t.sale({tillLine("P002", "", 39, -3, "退货"), tillLine("P003", "", 10, 1)},
                      tillHead(QString(), {.xj = -107}));
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    EXPECT_EQ(t.qty("P002", A), 18);
    EXPECT_MONEY(t.cost("P002", A), 20);
    EXPECT_NEAR(t.lots("P002", A), 18, 1e-9);
    // Non-stock goods must not get a stock row, not even one with quantity 0; the sale row itself
    // is still written, at cost 0.
    EXPECT_EQ(t.scalar(QStringLiteral("select count(*) from Stock where P_ID = 'P003'")), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("select cb from StockChange where id = '%1' and P_ID = 'P003'").arg(a.djid)), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("select sl from StockChange where id = '%1' and P_ID = 'P002'").arg(a.djid)), -3);
    // The cost of the sale is negative as well: −3 × 20, and the service adds nothing.
    EXPECT_MONEY(t.scalar(QStringLiteral("select XS_CB from PJ_CK where id = '%1'").arg(a.djid)), -60);
    EXPECT_MONEY(t.scalar(QStringLiteral("select SS from PJ_CK where id = '%1'").arg(a.djid)), -107);
    // The sold quantity kept with the stock is net of returns: 5 − 3 = 2.
    EXPECT_EQ(t.scalar("select xssl from Stock where P_ID = 'P002' and W_Name = '仓库A'"), 2);
    EXPECT_MONEY(t.cash(), 195 - 107);
}

TEST_P(RetailSale, TendersGoToTheSaleAccount)
{
    Till t(GetParam());
    // A held sale that the header names as old_id. The posting takes its lines from the packet, at
    // 40, and not from this row, at 39.
    t.ts.exec(QStringLiteral("insert into TempSheet (id, zt, SaveZT, Provide_id, W_Name, P_ID, dj, sl, dzl, bz) values "
                             "('GD202403150001', 41, 0, 'M001', '仓库A', 'P002', 39, 5, 1, '销售')"));
    // The lines come to 5 × 40 = 200. The seven tenders add up to 190 and yh, the amount waived,
    // covers the other 10.
    Answer a = t.sale({tillLine("P002", "", 40, 5)},
                      tillHead(QString(), {.xj = 10, .xyk = 20, .djq = 30, .zfb = 40, .wx = 50, .qt1 = 25, .qt2 = 15, .yh = 10},
                               {{"fkfs", QStringLiteral("银行")}, {"old_id", QStringLiteral("GD202403150001")},
                                {"ZfbWx_ID", QStringLiteral("W123")}}));
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    const tp::DataPacket h = t.q(QStringLiteral("select FK_Xj, FK_Xyk, FK_Djq, FK_Zfb, FK_Wx, FK_Qt1, FK_Qt2, FK_Czk, FK_JF, SS, YS_je, "
                                                "SS_je, YH_je, YH, Settlement, sm, ZfbWx_ID, dqje, jf from PJ_CK where id = '%1'").arg(a.djid));
    // In the order of the select: seven tenders, stored value and points at 0, then SS, YS_je,
    // SS_je, YH_je and YH. The amount due stays 200 while 190 is received.
    const double want[] = {10, 20, 30, 40, 50, 25, 15, 0, 0, 190, 200, 190, 10, 10};
    for (int i = 0; i < 14; ++i) EXPECT_MONEY(num(h.cell(0, i)), want[i]);
    EXPECT_EQ(h.cell(0, 14).toString(), "银行");
    // Tenders that are 0 are left out of the text, and so is the 10 waived.
    EXPECT_EQ(h.cell(0, 15).toString(), "POS销售:[现金:10;信用卡:20;代金券:30;支付宝:40;微信:50;其它1:25;其它2:15;]");
    EXPECT_EQ(h.cell(0, 16).toString(), "W123");
    // The account 银行 stands at 100 before the sale.
    EXPECT_MONEY(num(h.cell(0, 17)), 100 + 190);
    EXPECT_EQ(num(h.cell(0, 18)), 0); // a walk-in earns nothing
    EXPECT_MONEY(t.scalar("select dqje from Settlement where Settlement = '银行'"), 290);
    // The whole 190 goes to the account named in fkfs. The cash tender of 10 does not touch the
    // cash account, because the account is chosen by the header and not by each tender.
    EXPECT_MONEY(t.cash(), 0);
    // the held sale is gone, and a second posting of it is refused
    EXPECT_EQ(t.scalar("select count(*) from TempSheet where id = 'GD202403150001'"), 0);
    const QString before = t.fingerprint();
    // The line and its payment would be valid by themselves, so the refusal comes from old_id. The
    // held rows are already deleted, so their absence alone must not let the sale through as a new
    // one.
    Answer again = t.sale({tillLine("P002", "", 40, 5)}, tillHead(QString(), {.xj = 200}, {{"old_id", QStringLiteral("GD202403150001")}}));
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(again.msg, "单据[GD202403150001]已经过账，不能重复过账！");
    EXPECT_EQ(t.fingerprint(), before);
}

TEST_P(RetailSale, OfflineSaleUploadedTwicePostsOnce)
{
    Till t(GetParam());
    // as the upload rebuilds it: the stored row remark, the off-line time, the terminal's key
    const QList<QVariantMap> lines{tillLine("P001", "S3", 1999, 1, "销售;贴膜"), tillLine("P002", "", 39, 1, "销售;")};
    // 1938 + 100 = 2038, the phone and one case. Client_Key is what makes a repeat recognisable;
    // the goods and amounts alone would not tell it from a second equal sale.
    const QVariantMap header = tillHead("M001", {.xj = 1938, .czk = 100},
                                        {{"rq", QStringLiteral("2024-03-10 09:08:07")},
                                         {"Client_Key", QStringLiteral("TERM-7f3a/LS2024031001-5001")}});
    Answer a = t.sale(lines, header);
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    const QString before = t.fingerprint();
    const double points = t.member("M_Integral"), money = t.member("M_Money");
    // 2038 / 10 = 203.8, cut to 203 points. The 100 of stored value counts towards them.
    EXPECT_EQ(points, 1000 + 203);
    EXPECT_MONEY(money, 400);
    // The sale keeps the time it was made at the terminal.
    EXPECT_EQ(t.text(QStringLiteral("select Date_Time from PJ_CK where id = '%1'").arg(a.djid)), "2024-03-10 09:08:07");
    EXPECT_EQ(t.text(QStringLiteral("select bz from StockChange where id = '%1' and ch = 'S3'").arg(a.djid)), "销售;贴膜");

    // the answer was lost: the terminal sends the sale again, and once more in the next run
    for (int i = 0; i < 2; ++i) {
        Answer b = t.sale(lines, header);
        EXPECT_EQ(b.status, 0) << b.msg.toStdString();
        EXPECT_EQ(b.djid, a.djid);
        EXPECT_EQ(b.msg, "");
    }
    // The fingerprint is compared after both repeats, so neither may have booked anything; points,
    // stored value and the number of sales are checked on top.
    EXPECT_EQ(t.fingerprint(), before);
    EXPECT_EQ(t.member("M_Integral"), points);
    EXPECT_MONEY(t.member("M_Money"), money);
    EXPECT_EQ(t.scalar("select count(*) from PJ_CK where C_id = 'M001'"), 1);

    // another sale under another key is a sale of its own; the unit it names has gone meanwhile
    Answer c = t.sale(lines, tillHead("M001", {.xj = 2038}, {{"Client_Key", QStringLiteral("TERM-7f3a/LS2024031001-5002")}}));
    EXPECT_NE(c.status, 0);
    EXPECT_EQ(c.msg, "串号[S3]不在仓库[仓库A]的库存中！");
    EXPECT_EQ(t.fingerprint(), before);
}

TEST_P(RetailSale, RefusalsChangeNothing)
{
    Till t(GetParam());
    // One sale that must be refused; what names the case in the failure output, since all of them
    // run in one loop.
    struct Case {
        const char* what;
        QList<QVariantMap> lines;
        QVariantMap header;
        QString message;
    };
    // Several cases sit right at a limit: 21 cases of 20 in stock, 501 of 500 stored value, and 11
    // yuan in points, which takes 1100 of 1000. S9 is in stock, but in the other warehouse, and
    // gets the same text as a unit that does not exist. In the tender case sfje is given as 39
    // against 30 paid. A gift may have rate 0 but not a negative one.
    const QList<Case> cases = {
        {"unit not in stock anywhere", {tillLine("P001", "S77", 1999, 1)}, tillHead(QString(), {.xj = 1999}),
         QStringLiteral("串号[S77]不在仓库[仓库A]的库存中！")},
        {"unit in another warehouse", {tillLine("P001", "S9", 1999, 1)}, tillHead(QString(), {.xj = 1999}),
         QStringLiteral("串号[S9]不在仓库[仓库A]的库存中！")},
        {"more cases than in stock", {tillLine("P002", "", 39, 21)}, tillHead(QString(), {.xj = 819}),
         QStringLiteral("[保护壳]库存数量小于出库数量。")},
        {"stored value short", {tillLine("P002", "", 300, 2)}, tillHead("M001", {.xj = 99, .czk = 501}),
         QStringLiteral("会员卡内余额不足！会员[王五(M001)]卡内余额：500.00元，本单储值卡付款：501.00元。")},
        {"points short", {tillLine("P002", "", 39, 1)}, tillHead("M001", {.xj = 28, .jf = 11}),
         QStringLiteral("会员积分不足！会员[王五(M001)]当前积分：1000，本单扣减积分：1100。")},
        {"stored value without a member", {tillLine("P002", "", 39, 1)}, tillHead(QStringLiteral("13900000000"), {.czk = 39}),
         QStringLiteral("非会员不能使用储值卡或积分付款！")},
        {"a unit taken back that was never sold", {tillLine("P001", "S4", 1999, -1, "退货")}, tillHead(QString(), {.xj = -1999}),
         QStringLiteral("串号[S4]不是已销售的商品[手机]，不能退货！")},
        {"tenders short of the amount paid", {tillLine("P002", "", 39, 1)}, tillHead(QString(), {.xj = 30}, {{"sfje", cur(39)}}),
         QStringLiteral("付款方式合计30.00元与实收金额39.00元不符！")},
        {"a line of quantity 0", {tillLine("P002", "", 39, 0)}, tillHead(QString(), {}),
         QStringLiteral("商品[保护壳]的数量不能为0！")},
        {"a sold line at rate 0 (only a gift is)", {tillLine("P002", "", 39, 1, "销售", 0)}, tillHead(QString(), {}),
         QStringLiteral("商品[保护壳]的折扣率必须大于0！")},
        {"a gift at a negative rate", {tillLine("P002", "", 39, 1, "赠送", -1)}, tillHead(QString(), {.xj = -39}),
         QStringLiteral("商品[保护壳]的折扣率必须大于0！")},
        {"the same unit twice", {tillLine("P001", "S1", 1999, 1), tillLine("P001", "S1", 1999, 1)}, tillHead(QString(), {.xj = 3998}),
         QStringLiteral("下列串号重复输入：S1")},
    };
    // Taken once before the loop: every case has to leave the shop exactly as it was, so the cases
    // do not depend on their order.
    const QString before = t.fingerprint();
    for (const Case& k : cases) {
        Answer a = t.sale(k.lines, k.header);
        EXPECT_NE(a.status, 0) << k.what;
        EXPECT_EQ(a.msg, k.message) << k.what;
        EXPECT_EQ(t.fingerprint(), before) << k.what;
    }
    EXPECT_EQ(t.member("M_Integral"), 1000);
    EXPECT_MONEY(t.member("M_Money"), 500);
    EXPECT_EQ(t.inStock("S1"), QStringList{A});
    // a return that takes back more points than the member holds is refused too
    t.ts.exec(QStringLiteral("update Member set M_Integral = 3 where M_ID = 'M001'"));
    Answer r = t.sale({tillLine("P002", "", 100, -1, "退货")}, tillHead("M001", {.xj = -100}));
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.msg, "会员积分不足！会员[王五(M001)]当前积分：3，本单扣减积分：10。");
}

TEST_P(RetailSale, PointsEarnedByTheScheme)
{
    Till t(GetParam());
    // A goods class with 4 yuan for a point. The next statement puts P002 into it, which the case
    // by category needs. That case is cut line by line: 39 / 4 = 9.75 gives 9 twice, 18 in all,
    // while the total 78 / 4 would give 19.
    t.ts.exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType, jf) values ('00000001', '00000002', '配件', 0, 0, 4)"));
    t.ts.exec(QStringLiteral("update PartBasic set P_Specifications = '00000002' where P_ID = 'P002'"));
    // P001 earns a fixed 3 points per sale of a unit, whatever its price. With a case at 39 beside
    // it, the sum is 3 + 3, not 2038 / 10.
    t.ts.exec(QStringLiteral("update PartBasic set P_jf_zt = 1, P_jf = 3 where P_ID = 'P001'"));
    // The cases add to the member's spend one after another and pass 1000 on the way. With the
    // automatic change on, the type would become 银卡 and the case by member type would use 10 yuan
    // a point instead of 20.
    t.ts.exec(QStringLiteral("update Member set zdsj = 0 where M_ID = 'M001'")); // the type's rate stays that of 普通
    // The cases sell 21 of P002 in total, one more than the opening stock of 20.
    ASSERT_EQ(t.post("Save_cgjh", {line("P002", "", 20, 30)}, head("G001", A)).status, 0);
    // One sale under its own scheme; points is what the sale must earn, before any points spent
    // are taken off.
    struct Case {
        const char* what;
        QString scheme;  // Member_JF assignments over the base scheme
        // Set anew in each case, so a birthday does not reach into the next one.
        QString member;  // Member assignments
        QList<QVariantMap> lines;
        Tenders paid;
        QString rq;
        qint64 points;
    };
    // The scheme every case starts from: 1 point per 10 yuan, no bonus days, no birthday bonus.
    // The factor 2 is there but has no effect until a case switches a bonus on.
    const QString base = QStringLiteral("jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, jf_Double_sr = 0, jf_Double_sl = 2");
    const QString noBirthday = QStringLiteral("BirState = 0, M_Birthday = ''");
    // The flags in rq3 start with Sunday, so Friday is the sixth character: '0000010' matches this
    // day, and '0000100', Thursday, does not.
    const QString day = QStringLiteral("2024-03-15 10:00:00"); // a Friday
    // Points are cut to whole numbers before the factor applies: 99.9 gives 9 and doubled 18, not
    // 19. The last day of a date range counts in full, so rq2 on the day of the sale still triples
    // 2 points to 6. With jf_tjsp = 1 a special-price line is left out: 40 / 10 = 4, not 7.
    // BirState tells a lunar from a solar birthday; 2024-02-10 is the first day of the lunar year,
    // and so matches '01-01'.
    const QList<Case> cases = {
        {"per amount: 99.90 earns 9", QString(), noBirthday, {tillLine("P002", "", 33.3, 3)}, {.xj = 99.9}, day, 9},
        {"per amount on a bonus weekday, doubled", QStringLiteral("jf_Double_zt = 2, rq3 = '0000010'"), noBirthday,
         {tillLine("P002", "", 33.3, 3)}, {.xj = 99.9}, day, 18},
        {"not on another weekday", QStringLiteral("jf_Double_zt = 2, rq3 = '0000100'"), noBirthday, {tillLine("P002", "", 33.3, 3)},
         {.xj = 99.9}, day, 9},
        {"bonus date range", QStringLiteral("jf_Double_zt = 1, rq1 = '2024-03-01', rq2 = '2024-03-15', jf_Double_sl = 3"), noBirthday,
         {tillLine("P002", "", 20, 1)}, {.xj = 20}, day, 6},
        {"points tender earns nothing", QString(), noBirthday, {tillLine("P002", "", 50, 1)}, {.xj = 45, .jf = 5}, day, 4},
        {"per member type: 20 yuan a point", QStringLiteral("jf_zt = 1"), noBirthday, {tillLine("P002", "", 50, 2)}, {.xj = 100}, day, 5},
        {"per category: 4 yuan a point, line by line", QStringLiteral("jf_zt = 2"), noBirthday,
         {tillLine("P002", "", 39, 1), tillLine("P002", "", 39, 1)}, {.xj = 78}, day, 18},
        {"special goods: fixed points, not by amount", QString(), noBirthday, {tillLine("P001", "S1", 1999, 1), tillLine("P002", "", 39, 1)},
         {.xj = 2038}, day, 3 + 3},
        {"special price excluded", QStringLiteral("jf_tjsp = 1"), noBirthday,
         {tillLine("P002", "", 30, 1, "销售", 1, {{"sptj", true}}), tillLine("P002", "", 40, 1)}, {.xj = 70}, day, 4},
        {"solar birthday", QStringLiteral("jf_Double_sr = 1"), QStringLiteral("BirState = 0, M_Birthday = '03-15'"),
         {tillLine("P002", "", 40, 1)}, {.xj = 40}, day, 8},
        {"lunar birthday on lunar new year", QStringLiteral("jf_Double_sr = 1"), QStringLiteral("BirState = 1, M_Birthday = '01-01'"),
         {tillLine("P002", "", 40, 1)}, {.xj = 40}, QStringLiteral("2024-02-10 10:00:00"), 8},
        {"a lunar birthday is not the solar date", QStringLiteral("jf_Double_sr = 1"), QStringLiteral("BirState = 1, M_Birthday = '03-15'"),
         {tillLine("P002", "", 40, 1)}, {.xj = 40}, day, 4},
    };
    int n = 0;
    for (const Case& k : cases) {
        // The base has to go first and the case's own settings over it; otherwise a bonus from an
        // earlier case would still be on. The price of a point, jfxf, is not in the base and stays
        // 100.
        t.ts.exec(QStringLiteral("update Member_JF set ") + base);
        if (!k.scheme.isEmpty()) t.ts.exec(QStringLiteral("update Member_JF set ") + k.scheme);
        t.ts.exec(QStringLiteral("update Member set ") + k.member + QStringLiteral(" where M_ID = 'M001'"));
        // Read inside the loop, because the balance grows from case to case.
        const double before = t.member("M_Integral");
        QList<QVariantMap> lines = k.lines;
        // each serial case sells its own unit
        for (QVariantMap& l : lines)
            if (!l.value("ch").toString().isEmpty()) l["ch"] = QStringLiteral("S%1").arg(1 + n++);
        Answer a = t.sale(lines, tillHead("M001", k.paid, {{"rq", k.rq}}));
        ASSERT_EQ(a.status, 0) << k.what << ": " << a.msg.toStdString();
        EXPECT_EQ(t.scalar(QStringLiteral("select jf from PJ_CK where id = '%1'").arg(a.djid)), k.points) << k.what;
        // The case paid partly in points spends 5 × 100 = 500, so the balance changes by the
        // earned points less this amount.
        const double spent = t.scalar(QStringLiteral("select xf_jf from PJ_CK where id = '%1'").arg(a.djid));
        EXPECT_EQ(t.member("M_Integral"), before + k.points - spent) << k.what;
    }
    // the special-price flag stays on its row (the upload sends it back)
    EXPECT_EQ(t.scalar("select count(*) from StockChange where zt = 4 and sptj <> 0"), 1);
}

// What the sale reads before its lines (the stock setting, the points scheme, the settlement method,
// the member and its type) and the member's spend and type written back, case by case on one shop.
TEST_P(RetailSale, SettingsMemberAndMethodAsStored)
{
    Till t(GetParam());
    // The name has 21 characters, one more than the 20 it is cut to in the case below. The ASSERT
    // guards this: with a shorter name the cut would change nothing and the case would prove
    // nothing.
    const QString longName = QStringLiteral("会员储值与积分联合结算专用的银行卡收款方式");
    t.ts.exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('%1', 0)").arg(longName));
    ASSERT_GT(longName.size(), 20);
    // One value to read back after a sale. The type of want picks the comparison, so write numbers
    // as doubles, 1028.0 and not 1028; an integer would be compared as text.
    struct Check {
        QString sql;
        QVariant want; // a text, or a number
    };
    // A case either names a refusal, and then its checks are not run, or leaves it empty and lists
    // what the posted sale must have stored.
    struct Case {
        const char* what;
        QStringList setup;
        QList<QVariantMap> lines;
        QVariantMap header;
        QString refusal; // '' when the sale posts
        QList<Check> checks;
    };
    // The sale with the highest number is taken as the latest one, so this must be read before
    // another sale posts. The name hides the fixture's head() for the rest of this test.
    const QString head = QStringLiteral("select %1 from PJ_CK order by id desc limit 1");
    const QString m001 = QStringLiteral("select %1 from Member where M_ID = 'M001'");
    // Spend of 950 + 78 = 1028 reaches the 银卡 band and 950 + 39 = 989 stays below it. With type 金卡
    // one point takes 5 yuan: 78 / 5 = 15.6, cut to 15. Without a scheme row a sale still posts
    // and earns 0, but a payment in points is refused. The case with negative stock is the last:
    // stock is not refilled between cases, and selling 100 would leave the others without goods.
    const QList<Case> cases = {
        {"spend into a band: the type moves up",
         {},
         {tillLine("P002", "", 39, 2)},
         tillHead("M001", {.xj = 78}),
         {},
         {{m001.arg("M_Type"), "银卡"}, {m001.arg("M_Consume"), 1028.0}, {m001.arg("End_Rq"), "2024-03-15 10:20:30"}}},
        {"spend in no band: the type stays",
         {},
         {tillLine("P002", "", 39, 1)},
         tillHead("M001", {.xj = 39}),
         {},
         {{m001.arg("M_Type"), "普通"}, {m001.arg("M_Consume"), 989.0}}},
        {"no automatic upgrade: the type stays in the band",
         {"update Member set zdsj = 0 where M_ID = 'M001'"},
         {tillLine("P002", "", 39, 2)},
         tillHead("M001", {.xj = 78}),
         {},
         {{m001.arg("M_Type"), "普通"}, {m001.arg("M_Consume"), 1028.0}}},
        {"points by the member's own type",
         {"update Member_JF set jf_zt = 1", "update Member set M_Type = '金卡', zdsj = 0 where M_ID = 'M001'"},
         {tillLine("P002", "", 39, 2)},
         tillHead("M001", {.xj = 78}),
         {},
         {{head.arg("jf"), 15.0}, {m001.arg("M_Integral"), 1015.0}}},
        {"a method cut to 20 characters is the stored one",
         {},
         {tillLine("P002", "", 39, 1)},
         tillHead(QString(), {.xj = 39}, {{"fkfs", longName.left(20)}}),
         {},
         {{head.arg("Settlement"), longName}, {head.arg("dqje"), 39.0},
          {QStringLiteral("select dqje from Settlement where Settlement = '%1'").arg(longName), 39.0}}},
        {"a phone number that is no member: a walk-in",
         {},
         {tillLine("P002", "", 39, 1)},
         tillHead(QStringLiteral("13900000000"), {.xj = 39}),
         {},
         {{head.arg("C_id"), ""}, {head.arg("jf"), 0.0}}},
        {"special price on a sold and a taken-back line",
         {},
         {tillLine("P001", "S1", 1999, 1, "销售", 1, {{"sptj", true}}), tillLine("P002", "", 39, 1, "销售", 1, {{"sptj", true}}),
          tillLine("P002", "", 39, -1, "退货", 1, {{"sptj", true}}), tillLine("P002", "", 39, 1)},
         tillHead(QString(), {.xj = 1999}),
         {},
         {{"select count(*) from StockChange where id = (select max(id) from PJ_CK) and sptj <> 0", 3.0},
          {"select count(*) from StockChange where id = (select max(id) from PJ_CK) and sptj = 0 and sl = 1 and ch = ''", 1.0}}},
        {"a line without goods code beside a known one",
         {},
         {tillLine("P002", "", 39, 1), tillLine("", "", 39, 1)},
         tillHead(QString(), {.xj = 78}),
         QStringLiteral("商品[]不存在！"),
         {}},
        {"an unknown settlement method",
         {},
         {tillLine("P002", "", 39, 1)},
         tillHead(QString(), {.xj = 39}, {{"fkfs", QStringLiteral("无此方式")}}),
         QStringLiteral("结算方式[无此方式]不存在！"),
         {}},
        {"an unknown warehouse",
         {},
         {tillLine("P002", "", 39, 1)},
         tillHead(QString(), {.xj = 39}, {{"ckmc", QStringLiteral("无此仓库")}}),
         QStringLiteral("仓库[无此仓库]不存在！"),
         {}},
        {"no points scheme: the points tender is refused",
         {"delete from Member_JF"},
         {tillLine("P002", "", 39, 1)},
         tillHead("M001", {.xj = 34, .jf = 5}),
         QStringLiteral("积分消费功能没有启用，不能使用积分付款！"),
         {}},
        {"no points scheme: nothing earned",
         {"delete from Member_JF"},
         {tillLine("P002", "", 39, 1)},
         tillHead("M001", {.xj = 39}),
         {},
         {{head.arg("jf"), 0.0}, {m001.arg("M_Integral"), 1000.0}}},
        {"negative stock allowed",
         {"update Sys_Setup set Fkc = 1"},
         {tillLine("P002", "", 39, 100)},
         tillHead(QString(), {.xj = 3900}),
         {},
         {{"select count(*) from Stock where P_ID = 'P002' and W_Name = '仓库A' and Part_SL < 0", 1.0}}},
    };
    for (const Case& k : cases) {
        // every case starts from the same member, scheme and settings
        t.ts.exec(QStringLiteral("update Member set M_Type = '普通', M_Consume = 950, M_Integral = 1000, zdsj = 1 where M_ID = 'M001'"));
        t.ts.exec(QStringLiteral("update Sys_Setup set Fkc = 0"));
        // Cases that delete the scheme leave the table empty, and the update below would then
        // change no row, so a bare row is put back first.
        if (t.scalar(QStringLiteral("select count(*) from Member_JF")) == 0)
            t.ts.exec(QStringLiteral("insert into Member_JF (jf_zt) values (0)"));
        t.ts.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, jf_Double_sr = 0, "
                                 "jf_Double_sl = 2, jfxf = 100"));
        // Runs after the reset, so that the case's own settings win.
        for (const QString& sql : k.setup) t.ts.exec(sql);
        // Taken after the setup, so a refusal is measured against the state the case itself
        // prepared.
        const QString before = t.fingerprint();
        Answer a = t.sale(k.lines, k.header);
        if (!k.refusal.isEmpty()) {
            EXPECT_NE(a.status, 0) << k.what;
            EXPECT_EQ(a.msg, k.refusal) << k.what;
            EXPECT_EQ(t.fingerprint(), before) << k.what;
            // A refused sale has no row to check, and head would read the sale of an earlier case.
            continue;
        }
        // Stops the whole test, not just this case, because the checks would otherwise read an
        // older sale.
        ASSERT_EQ(a.status, 0) << k.what << ": " << a.msg.toStdString();
        for (const Check& c : k.checks) {
            if (c.want.metaType().id() == QMetaType::Double) EXPECT_NEAR(t.scalar(c.sql), c.want.toDouble(), 0.00005) << k.what << ": " << c.sql.toStdString();
            else EXPECT_EQ(t.text(c.sql), c.want.toString()) << k.what << ": " << c.sql.toStdString();
        }
    }
}
