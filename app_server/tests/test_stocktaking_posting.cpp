// The stocktaking posting books its lines set-wise: each row, lot and stock figure must be what the
// line-by-line loss and gain bookings make, across statement batches, with the caches exact.
#include "test_postings_fixture.h"

using namespace pt;

namespace {

class StocktakingPosting : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, StocktakingPosting, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A");

#define EXPECT_OK(a) EXPECT_EQ((a).status, 0) << (a).msg.toStdString()

// A sheet line as the stocktaking form posts it.
QVariantMap sheetLine(const QString& pid, const QString& ch, double book, double counted, double cost)
{
    return {{"P_ID", pid}, {"kcsl", book}, {"dj", cur(cost)}, {"pdsl", counted}, {"ch", ch}, {"bz", QString()},
            {"Kc_SP", 0},  {"kccb", cur(cost)}, {"dw", QString()}, {"ys", QString()}, {"dzl", 1.0}};
}

Answer postSheet(Shop& s, const QList<QVariantMap>& lines, const QVariantMap& more = {})
{
    QVariantMap h = head(QString(), A, 0, 0, {{"bz", QStringLiteral("库存盘点")}, {"fkfs", QString()}});
    for (auto it = more.cbegin(); it != more.cend(); ++it) h[it.key()] = it.value();
    return s.post("Save_KcPd", lines, h);
}

// The shop's 仓库A: units S1, S2, S3 of P001 at 1500 (S9 in 仓库B); Q1 in three lots of 2, 3 and 5
// at 10; Q3 four at cost 0; Q2 and Q4 (last purchase price 8) never in 仓库A; P003 is a service.
void seed(Shop& s)
{
    s.ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Tm, Kc_SP, Lately_PurchasePrice) values "
                             "('Q1', '耳机', '副', '6901', 0, 9), ('Q2', '充电器', '个', '6902', 0, 6), "
                             "('Q3', '贴纸', '张', '6903', 0, 1), ('Q4', '支架', '个', '6904', 0, 8)"));
    s.ts.exec(QStringLiteral(
        "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
        "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'S1', '仓库A', '2024-01-01 00:00:00', 1), "
        "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'S2', '仓库A', '2024-01-01 00:00:00', 1), "
        "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'S3', '仓库A', '2024-01-01 00:00:00', 1), "
        "('QC1', 1, '期初建账', 'P001', 1500, 1, 1, 1500, 'S9', '仓库B', '2024-01-01 00:00:00', 1), "
        "('QC1', 1, '期初建账', 'Q1', 10, 2, 2, 10, '', '仓库A', '2024-01-01 00:00:00', 1), "
        "('JH1', 2, '采购入库', 'Q1', 10, 3, 3, 10, '', '仓库A', '2024-01-02 00:00:00', 1), "
        "('JH2', 2, '采购入库', 'Q1', 10, 5, 5, 10, '', '仓库A', '2024-01-03 00:00:00', 1), "
        "('QC1', 1, '期初建账', 'Q3', 0, 4, 4, 0, '', '仓库A', '2024-01-01 00:00:00', 1)"));
    s.ts.exec(QStringLiteral("update Stock set Part_CB = 1500 where P_ID = 'P001'"));
    s.ts.exec(QStringLiteral("update Stock set Part_CB = 10 where P_ID = 'Q1'"));
    s.ts.exec(QStringLiteral("update Stock set Part_CB = 0 where P_ID = 'Q3'"));
}

} // namespace

// A sheet mixing losses and gains of every sort: serial units lost, counted, gone to another
// warehouse meanwhile; a goods on two lines drawing on its lots in turn; goods without a stock row
// losing (negative stock, Fkc off) and gaining; a gain at cost 0; a service.
TEST_P(StocktakingPosting, BooksEachLineAsTheLossAndGainDocumentsDo)
{
    Shop s(GetParam());
    seed(s);
    const Answer a = postSheet(s, {sheetLine("P001", "S1", 1, 0, 1500), sheetLine("Q1", "", 10, 6, 10), sheetLine("P001", "S2", 1, 1, 1500),
                                   sheetLine("Q2", "", 0, 3, 7), sheetLine("P001", "S3", 1, 0, 1500), sheetLine("P001", "S9", 1, 0, 1500),
                                   sheetLine("Q3", "", 4, 6, 5), sheetLine("Q1", "", 10, 9, 10), sheetLine("Q4", "", 2, 0, 8),
                                   sheetLine("P003", "", 0, 2, 4)});
    EXPECT_OK(a);
    EXPECT_TRUE(a.djid.startsWith("PD"));

    struct Expected {
        const char* kind; // BS / BY
        const char* pid;
        const char* ch;
        double sl, cb, kcSl, tsl;
        QVariant preCb; // receipts only
        const char* unit;
    };
    const QVariant none;
    const Expected rows[] = {
        {"BS", "P001", "S1", -1, 1500, 2, 0, none, "台"},
        {"BS", "Q1", "", -4, 10, 6, 0, none, "副"},
        {"BS", "P001", "S3", -1, 1500, 1, 0, none, "台"},
        {"BS", "Q1", "", -1, 10, 5, 0, none, "副"},
        {"BS", "Q4", "", -2, 8, -2, 0, none, "个"}, // no stock row: made at the last purchase price
        {"BY", "Q2", "", 3, 7, 3, 3, none, "个"},   // no stock row: enters at kccb
        {"BY", "Q3", "", 2, 5, 6, 2, 0.0, "张"},    // cost 0 in stock: kccb
        {"BY", "P003", "", 2, 0, 0, 0, none, "次"}, // a service moves no stock
    };
    const tp::DataPacket got = s.q(QStringLiteral("select id, zt, ztsm, P_ID, ch, sl, Unit_SL, cb, KC_sl, T_SL, Pre_CB, dj, InvoiceNO, "
                                                  "Personnel_Name, T_P_Unit, T_P_Tm, W_Name from StockChange where InvoiceNO = '库存盘点' "
                                                  "order by Auto_ID"));
    ASSERT_EQ(got.rowCount(), int(std::size(rows)));
    QString bs, by;
    for (int i = 0; i < got.rowCount(); ++i) {
        const Expected& e = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " " << e.pid << " " << e.ch);
        const QString id = got.cell(i, 0).toString();
        const bool loss = QLatin1String(e.kind) == u"BS";
        EXPECT_TRUE(id.startsWith(QLatin1String(e.kind))) << id.toStdString();
        QString& doc = loss ? bs : by;
        if (doc.isEmpty()) doc = id;
        EXPECT_EQ(id, doc); // one document each
        EXPECT_EQ(num(got.cell(i, 1)), loss ? 9 : 10);
        EXPECT_EQ(got.cell(i, 2).toString(), loss ? QStringLiteral("盘点报损") : QStringLiteral("盘点报溢"));
        EXPECT_EQ(got.cell(i, 3).toString(), QLatin1String(e.pid));
        EXPECT_EQ(got.cell(i, 4).toString(), QLatin1String(e.ch));
        EXPECT_DOUBLE_EQ(num(got.cell(i, 5)), e.sl);
        EXPECT_DOUBLE_EQ(num(got.cell(i, 6)), e.sl);
        EXPECT_NEAR(num(got.cell(i, 7)), e.cb, 1e-9);
        EXPECT_DOUBLE_EQ(num(got.cell(i, 8)), e.kcSl);
        EXPECT_DOUBLE_EQ(num(got.cell(i, 9)), e.tsl);
        EXPECT_EQ(got.cell(i, 10).isNull(), e.preCb.isNull());
        if (!e.preCb.isNull()) EXPECT_NEAR(num(got.cell(i, 10)), e.preCb.toDouble(), 1e-9);
        EXPECT_EQ(got.cell(i, 13).toString(), QStringLiteral("张三"));
        EXPECT_EQ(got.cell(i, 14).toString(), QString::fromUtf8(e.unit));
        EXPECT_EQ(got.cell(i, 16).toString(), A);
    }
    EXPECT_NE(bs, by);
    EXPECT_EQ(s.text("select T_P_Tm from StockChange where InvoiceNO = '库存盘点' and P_ID = 'Q2'"), "6902");

    // the units' lots: only the lost ones leave
    for (const auto& [ch, w] : {std::pair{"S1", ""}, {"S2", "仓库A"}, {"S3", ""}, {"S9", "仓库B"}})
        EXPECT_EQ(s.inStock(QLatin1String(ch)), w[0] ? QStringList{QString::fromUtf8(w)} : QStringList()) << ch;
    // Q1's lots oldest first: 4 takes the 2 and 2 of the 3, 1 the rest of the 3
    const tp::DataPacket lots = s.q("select T_SL from StockChange where P_ID = 'Q1' and zt in (1, 2) order by Auto_ID");
    ASSERT_EQ(lots.rowCount(), 3);
    EXPECT_EQ((QList<double>{num(lots.cell(0, 0)), num(lots.cell(1, 0)), num(lots.cell(2, 0))}), (QList<double>{0, 0, 5}));

    struct Level {
        const char* pid;
        double qty, cost;
    };
    for (const Level& l : {Level{"P001", 1, 1500}, {"Q1", 5, 10}, {"Q2", 3, 7}, {"Q3", 6, 1.6667}, {"Q4", -2, 8}}) {
        EXPECT_DOUBLE_EQ(s.qty(QLatin1String(l.pid), A), l.qty) << l.pid;
        EXPECT_NEAR(s.cost(QLatin1String(l.pid), A), l.cost, 0.00005) << l.pid;
    }
    EXPECT_EQ(s.scalar("select count(*) from Stock where P_ID = 'P003'"), 0);
    EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
    EXPECT_EQ(s.ts.summaryDifferences(), QStringList());

    // the history holds every line of the sheet under the stocktaking number
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockPD where PD_ID = '%1' and PDZT = 1 and zt = 1 and W_Name = '仓库A'").arg(a.djid)), 10);
    EXPECT_EQ(s.scalar(QStringLiteral("select pd_sl from StockPD where PD_ID = '%1' and ch = 'S2'").arg(a.djid)), 1);
    EXPECT_EQ(s.scalar(QStringLiteral("select sum(Part_SL) from StockPD where PD_ID = '%1' and P_ID = 'Q1'").arg(a.djid)), 20);
}

// Refusals roll the whole sheet back: a unit named on two lines, a unit under another goods code.
TEST_P(StocktakingPosting, RefusesAUnitItCannotTakeAndBooksNothing)
{
    Shop s(GetParam());
    seed(s);
    const struct {
        const char* name;
        QList<QVariantMap> lines;
        QString msg;
    } cases[] = {
        {"unit on two lines", {sheetLine("Q1", "", 10, 8, 10), sheetLine("P001", "S1", 1, 0, 1500), sheetLine("P001", "S1", 1, 0, 1500)},
         QStringLiteral("串号[S1]不在仓库[仓库A]的库存中！")},
        {"unit of another goods", {sheetLine("Q1", "", 10, 8, 10), sheetLine("Q3", "S2", 1, 0, 1500)},
         QStringLiteral("串号[S2]不在仓库[仓库A]的库存中！")},
        {"unknown goods", {sheetLine("Q1", "", 10, 8, 10), sheetLine("X9", "", 1, 0, 1)}, QStringLiteral("商品[X9]不存在！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = postSheet(s, c.lines);
        EXPECT_EQ(a.status, 1);
        EXPECT_EQ(a.msg, c.msg);
        EXPECT_EQ(s.scalar("select count(*) from StockChange where InvoiceNO = '库存盘点'"), 0);
        EXPECT_EQ(s.scalar("select count(*) from StockPD"), 0);
        EXPECT_EQ(s.qty("Q1", A), 10);
        EXPECT_EQ(s.inStock("S1"), QStringList{A});
    }
    // a unit counted on one line and missed on another is lost once
    EXPECT_OK(postSheet(s, {sheetLine("P001", "S1", 1, 1, 1500), sheetLine("P001", "S1", 1, 0, 1500)}));
    EXPECT_TRUE(s.inStock("S1").isEmpty());
    EXPECT_EQ(s.qty("P001", A), 2);
    // a service's unit books its row and moves no stock, as the loss report does
    s.ts.exec(QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) values "
                             "('QC3', 1, '期初建账', 'P003', 0, 1, 1, 0, 'SV1', '仓库A', '2024-01-01 00:00:00', 1)"));
    EXPECT_OK(postSheet(s, {sheetLine("P003", "SV1", 1, 0, 0)}));
    EXPECT_EQ(s.scalar("select count(*) from StockChange where zt = 9 and ch = 'SV1' and cb = 0 and KC_sl = 0"), 1);
    EXPECT_EQ(s.inStock("SV1"), QStringList{A});
    EXPECT_EQ(s.scalar("select count(*) from Stock where P_ID = 'P003'"), 0);
}

// More lines than one statement carries: every unit of three goods uncounted, interleaved, and a
// quantity goods drawing on more lots than one statement updates.
TEST_P(StocktakingPosting, LargeSheetBooksEveryUnitAcrossStatementBatches)
{
    Shop s(GetParam());
    seed(s);
    constexpr int kUnits = 1500, kLots = 700;
    s.ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('G0', '机0', '台', 0), ('G1', '机1', '台', 0), "
                             "('G2', '机2', '台', 0)"));
    s.ts.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                             "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) "
                             "select 'QC2', 1, '期初建账', 'G' || (i % 3), 100, 1, 1, 100, 'U' || (10000 + i), '仓库A', '2024-01-01 00:00:00', 1 from n")
                  .arg(kUnits - 1));
    s.ts.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                             "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl) "
                             "select 'JH3', 2, '采购入库', 'Q2', 6, 1, 1, 6, '', '仓库A', '2024-01-01 00:00:00', 1 from n")
                  .arg(kLots - 1));
    s.ts.exec(QStringLiteral("update Stock set Part_CB = 100 where P_ID like 'G%'"));
    s.ts.exec(QStringLiteral("update Stock set Part_CB = 6 where P_ID = 'Q2'"));

    QList<QVariantMap> lines;
    for (int i = 0; i < kUnits; ++i) lines << sheetLine(QStringLiteral("G%1").arg(i % 3), QStringLiteral("U%1").arg(10000 + i), 1, 0, 100);
    lines << sheetLine("Q2", "", kLots, 1, 6);
    EXPECT_OK(postSheet(s, lines));

    EXPECT_EQ(s.scalar("select count(*) from StockChange where zt = 9 and InvoiceNO = '库存盘点'"), kUnits + 1);
    for (const char* g : {"G0", "G1", "G2"}) EXPECT_EQ(s.qty(QLatin1String(g), A), 0) << g;
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockChange where ch like 'U%' and T_SL > 0")), 0);
    // KC_sl counts each goods down on its own: 499 … 0
    const tp::DataPacket g1 = s.q("select KC_sl from StockChange where zt = 9 and P_ID = 'G1' order by Auto_ID");
    ASSERT_EQ(g1.rowCount(), kUnits / 3);
    for (int i = 0; i < g1.rowCount(); ++i) ASSERT_EQ(num(g1.cell(i, 0)), kUnits / 3 - 1 - i) << i;
    EXPECT_EQ(s.qty("Q2", A), 1);
    EXPECT_EQ(s.lots("Q2", A), 1);
    EXPECT_EQ(s.scalar("select max(Auto_ID) from StockChange where P_ID = 'Q2' and zt = 2 and T_SL > 0"),
              s.scalar("select max(Auto_ID) from StockChange where P_ID = 'Q2' and zt = 2"));
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from StockPD where PDZT = 1")), kUnits + 1);
    EXPECT_EQ(s.ts.cacheDifferences(), QStringList());
    EXPECT_EQ(s.ts.summaryDifferences(), QStringList());
}
