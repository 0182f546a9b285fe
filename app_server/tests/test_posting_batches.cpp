// Lines issued together write what issuing them one by one writes: the same rows, lots, stock and
// cost of sales, and the same first refusal.
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include "app_server/methods/ledger/Posting.h"
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace srv::ledger;

namespace {

void shop(srv::Database& db)
{
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('W1'), ('W2')"));
    db.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Tm, Kc_SP, Tc, Tc_Money, Lately_PurchasePrice) values "
                           "('S1', '手机一', '台', '690001', 0, 2, 10, 900), ('S2', '手机二', '台', '', 0, 0, 0, 800), "
                           "('Q1', '耳机', '个', '', 0, 1, 2, 20), ('Q2', '贴膜', '张', '', 0, 0, 0, 15), "
                           "('N1', '服务', '次', '', 1, 0, 0, 0)"));
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values ('S1', 'W1', 0, 1000, 0), ('S1', 'W2', 0, 1000, 0), "
                           "('S2', 'W1', 0, 800, 0), ('Q1', 'W1', 0, 21.25, 3)"));
    const QString receipt = QStringLiteral(
        "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, Date_Time) "
        "values ('RK1', 2, '采购入库', ?, ?, ?, 1, ?, ?, ?, 0, ?, ?, '2024-01-01 10:00:00')");
    for (const char* ch : {"A1", "A2", "A3"}) db.exec(receipt, {"S1", 1000.0, 1.0, 1000.0, 1.0, 1.0, QString::fromLatin1(ch), "W1"});
    db.exec(receipt, {"S1", 1000.0, 1.0, 1000.0, 1.0, 1.0, "A4", "W2"});
    db.exec(receipt, {"S2", 800.0, 1.0, 800.0, 1.0, 1.0, "B1", "W1"});
    db.exec(receipt, {"Q1", 20.0, 3.0, 20.0, 3.0, 3.0, QString(), "W1"});
    db.exec(receipt, {"Q1", 22.0, 5.0, 22.0, 5.0, 5.0, QString(), "W1"});
    db.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, Lately_PurchasePrice) values ('Q3', '充电器', '个', 0, 30)"));
    for (const double n : {2.0, 2.0, 3.0}) db.exec(receipt, {"Q3", 30.0, n, 30.0, n, n, QString(), "W1"});
}

QString snapshot(srv::Database& db)
{
    QStringList out;
    for (const char* sql : {"select id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, W_Name, DW_ID, DW_Name, Date_Time, "
                            "U_Name, T_P_Unit, T_P_Tm, tcje, sptj, bz from StockChange order by Auto_ID",
                            "select P_ID, W_Name, Part_SL, Part_CB, xssl from Stock order by P_ID, W_Name"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(u'|');
        }
    }
    return out.join(u'\n');
}

DocLine lineOf(const char* pid, const char* ch, double sl)
{
    DocLine l;
    l.pid = QString::fromLatin1(pid);
    l.ch = QString::fromLatin1(ch);
    l.dj = tp::Currency::fromDouble(1500);
    l.sl = sl;
    l.bz = QStringLiteral("备注");
    return l;
}

} // namespace

TEST(PostingBatches, IssuedTogetherAsOneByOne)
{
    const struct Case {
        const char* what;
        std::vector<DocLine> lines;
        bool negativeAllowed;
        const char* refusal; // '' when the sheet posts
    } cases[] = {
        {"two lines of one serial goods and of one quantity goods, a service",
         {lineOf("S1", "A1", 1), lineOf("Q1", "", 2), lineOf("S1", "A2", 1), lineOf("Q1", "", 4), lineOf("N1", "", 1)}, false, ""},
        {"quantity lines of two goods, each over several lots",
         {lineOf("Q1", "", 2), lineOf("Q3", "", 3), lineOf("Q1", "", 5), lineOf("Q3", "", 1), lineOf("Q3", "", 2)}, false, ""},
        {"goods without stock in the warehouse, negative stock allowed", {lineOf("Q2", "", 3), lineOf("Q2", "", 1)}, true, ""},
        {"one unit on two lines", {lineOf("S1", "A1", 1), lineOf("S1", "A1", 1)}, false, "串号[A1]不在仓库[W1]的库存中！"},
        {"a unit in another warehouse", {lineOf("S1", "A4", 1)}, false, "串号[A4]不在仓库[W1]的库存中！"},
        {"a unit of other goods", {lineOf("S2", "A1", 1)}, false, "串号[A1]不在仓库[W1]的库存中！"},
        {"more than the stock on the second line", {lineOf("Q1", "", 5), lineOf("Q1", "", 4)}, false, "[耳机]库存数量小于出库数量。"},
        {"the first refusal in line order", {lineOf("S1", "A9", 1), lineOf("X9", "", 1)}, false, "串号[A9]不在仓库[W1]的库存中！"},
    };
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        testkit::TestServer ts(engine);
        auto db = ts.server().context().engine->open(ts.account());
        shop(*db);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto post = [&](bool together) {
                db->begin();
                QString result;
                try {
                    db->exec(QStringLiteral("update Sys_Setup set Fkc = ?"), {c.negativeAllowed ? 1 : 0});
                    Posting p(*db);
                    p.id = QStringLiteral("CK1");
                    p.dateTime = QStringLiteral("2024-03-15 10:00:00");
                    p.dwId = QStringLiteral("K001");
                    p.dwName = QStringLiteral("客户一");
                    p.user = QStringLiteral("admin");
                    std::vector<double> tsl;
                    for (const DocLine& l : c.lines) tsl.push_back(l.sl);
                    if (together) {
                        p.issueAll(c.lines, 4, QStringLiteral("商品销售"), QStringLiteral("W1"), tsl);
                    } else {
                        for (const DocLine& l : c.lines) p.issue(l, 4, QStringLiteral("商品销售"), QStringLiteral("W1"), l.sl);
                    }
                    result = snapshot(*db) + QStringLiteral("\ncost of sales ") + p.xsCb.toString4();
                } catch (const srv::Call::Refusal& r) {
                    result = r.message;
                }
                db->rollback();
                return result;
            };
            const QString one = post(false), together = post(true);
            EXPECT_EQ(together.toStdString(), one.toStdString());
            if (*c.refusal) EXPECT_EQ(one.toStdString(), c.refusal);
            else EXPECT_TRUE(one.contains(QStringLiteral("CK1|4|商品销售"))) << one.toStdString();
        }
    }
}

// Goods read many at a time are the goods read one by one, each under its own code only.
TEST(PostingBatches, GoodsReadTogetherAsOneByOne)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        testkit::TestServer ts(engine);
        auto db = ts.server().context().engine->open(ts.account());
        shop(*db);
        db->exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType, jf) values ('00000001', '00000002', '配件', 0, 0, 4.5)"));
        db->exec(QStringLiteral("update PartBasic set P_Specifications = '00000002' where P_ID = 'Q1'"));
        db->exec(QStringLiteral("update PartBasic set P_jf_zt = 1, P_jf = 30 where P_ID = 'S1'"));
        const auto fields = [](const Goods* g) {
            if (!g) return QStringLiteral("none");
            return QStringList{g->pid, g->name, g->unit, g->barcode, QString::number(g->nonStock), QString::number(g->tc), g->tcMoney.toString4(),
                               g->lastPurchasePrice.toString4(), QString::number(g->fixedPoints), QString::number(g->points),
                               g->categoryRate.toString4()}
                .join(u'|');
        };
        GoodsCache together(*db), one(*db);
        together.prefetch({QStringLiteral("S1"), QStringLiteral("Q1"), QStringLiteral("N1"), QStringLiteral("X9")});
        for (const char* pid : {"S1", "Q1", "N1", "X9"})
            EXPECT_EQ(fields(together.find(QString::fromLatin1(pid))).toStdString(), fields(one.find(QString::fromLatin1(pid))).toStdString()) << pid;
        EXPECT_EQ(fields(together.find(QStringLiteral("S1"))).toStdString(), "S1|手机一|台|690001|0|2|10.0000|900.0000|1|30|0.0000");
        EXPECT_EQ(fields(together.find(QStringLiteral("Q1"))).toStdString(), "Q1|耳机|个||0|1|2.0000|20.0000|0|0|4.5000");
        // no goods stands under a code that was not asked for
        EXPECT_EQ(together.find(QString()), nullptr);
    }
}
