// What the server refuses, naming the unit or line, and that a refusal leaves every table as it was;
// negative stock, posting keys, and two workstations selling one unit at once.
#include "support/AdminLogin.h"
#include "test_postings_fixture.h"
#include <QSet>
#include <functional>
#include <latch>
#include <thread>

using namespace pt;

namespace {

// Each test below runs once for each engine that testkit::testEngines() returns, and GetParam()
// hands over the engine name. The suite class holds no state: a test builds its own Shop, or the
// larger Fixture around one, posts through it, and compares s.fingerprint() from before and after
// a call to show whether anything was written.
class PostingGuards : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, PostingGuards, ::testing::ValuesIn(testkit::testEngines()));

// Fixture receives its goods into A and puts nothing into B, so a case that names B asks for a
// unit which is on file but held elsewhere.
const QString A = QStringLiteral("仓库A"), B = QStringLiteral("仓库B");

// A shop with enough history for a refusal to have something to refuse: a receipt, a sale with one
// unit returned, an open loan, a temporary sale already posted and a sales order already shipped.
// The members keep the numbers of those documents so that cases can refer to them through TH_ID,
// old_id or bh.
struct Fixture {
    Shop s;
    QString rk1, ck1, ld1, xd1;
    qint64 loanRow = 0;

    // The order matters, because later postings build on earlier ones: the receipt supplies the
    // stock, the return names ck1, and the last two sales name ld1 and xd1. Amounts have to match
    // their lines: the receipt owes 1000 + 1000 + 10 × 20 = 2200 and the sale 1500 + 2 × 50 =
    // 1600.
    explicit Fixture(const std::string& engine) : s(engine)
    {
        // Uses EXPECT because an ASSERT can neither return a value from a lambda nor stop a
        // constructor. A failed step is therefore recorded and the setup goes on with whatever
        // number came back, so read the first failure first.
        auto need = [](const Answer& a) { EXPECT_EQ(a.status, 0) << a.msg.toStdString(); return a.djid; };
        rk1 = need(s.post("Save_cgjh", {line("P001", "S1", 1000, 1), line("P001", "S2", 1000, 1), line("P002", "", 20, 10)}, head("G001", A, 2200, 0)));
        ck1 = need(s.post("Save_PfXs", {line("P001", "S1", 1500, 1), line("P002", "", 50, 2)}, head("K001", A, 1600, 0)));
        // Brings S1 back from K001, which sets up two cases at once: S1 can no longer be returned
        // a second time, and ck1 can no longer be reverse posted because a return stands against
        // it.
        need(s.post("Save_XsTh", {line("P001", "S1", 1500, 1)}, head("K001", A, 1500, 0, {{"TH_ID", ck1}})));
        const QString jh = need(s.post("Update_Khjh", {line("P002", "", 39, 2)}, head("K002", A, 0, 0, {{"fkfs", QString()}})));
        // The loan cases address the lent line by its row, not by its document number. The loan
        // has a single line, so one StockChange row carries that document id.
        loanRow = qint64(s.scalar(QStringLiteral("select Auto_ID from StockChange where id = '%1'").arg(jh)));
        // a temporary sale posted once, and a sales order shipped once
        EXPECT_EQ(s.post("Save_Temp_Dj", {line("P002", "", 50, 1)}, head("K002", A, 0, 0, {{"zt", 4}})).status, 0);
        // Save_Temp_Dj hands back no document number, so the key is read from the list of
        // temporary documents of kind 4. Taking the first key is enough because this is the one
        // temporary document posted so far.
        ld1 = s.temps("4").firstKey();
        need(s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K002", A, 50, 50, {{"old_id", ld1}})));
        xd1 = need(s.post("Save_Xsdd", {line("P002", "", 50, 1)}, head("K002", A, 0, 0, {{"JhRQ", "2024-03-20"}, {"yfje", cur(0)}})));
        EXPECT_TRUE(xd1.startsWith("XD"));
        need(s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K002", A, 50, 50, {{"old_id", xd1}})));
    }
};

// One refused call and the answer it must give. The message is matched as a part of the text, so a
// case can leave out a number generated at run time, as the one that expects just "借货记录[" does.
struct Case {
    const char* name;
    std::function<Answer(Fixture&)> act;
    int status;
    QString message; // contained in Result_Str
};

} // namespace

// All cases share one Fixture and run in order. That works because a refusal must leave the tables
// as they were, so the next case starts from the same state; a posting wrongly accepted can make
// later cases fail too, and the first failure is the one to trust.
TEST_P(PostingGuards, RefusalsNameTheLineAndChangeNothing)
{
    Fixture f(GetParam());
    // Picks a document with Dj_zt 2 for the stale-list case, whose lambda keeps its own copy of
    // the number.
    const QString xt = f.s.text("select id from PJ_CK where Dj_zt = 2");
    // Status 1 is the usual refusal. Save_cgjh is the exception: it answers 1 when units are
    // already on file and -1 for its other refusals. The duplicate list names just the offenders:
    // S1, S99 and S2 are sent, and "S1,S2" comes back. The quantity cases go one past the limit
    // where they can: 3 returned of 2 sold, 11 of 10 received, 3 of 2 lent.
    const std::vector<Case> cases = {
        {"sale of a unit held in another warehouse", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P001", "S2", 1500, 1)}, head("K001", B, 1500, 0)); },
         1, "串号[S2]不在仓库[仓库B]的库存中！"},
        {"sale of an unknown unit", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P001", "S77", 1500, 1)}, head("K001", A, 1500, 0)); },
         1, "串号[S77]不在仓库[仓库A]的库存中！"},
        {"sale of a unit under another goods code", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "S2", 1500, 1)}, head("K001", A, 1500, 0)); },
         1, "串号[S2]不在仓库[仓库A]"},
        {"return to the supplier of a unit not in stock there", [](Fixture& x) { return x.s.post("Save_cgth", {line("P001", "S2", 1000, 1)}, head("G001", B, 1000, 0)); },
         1, "串号[S2]不在仓库[仓库B]的库存中！"},
        {"transfer of a unit not in stock", [](Fixture& x) { return x.s.post("Save_KcDb", {line("P001", "S77", 1000, 1)}, head("", A, 0, 0, {{"ckmc1", B}})); },
         1, "串号[S77]不在仓库[仓库A]的库存中！"},
        {"loss of a unit not in stock", [](Fixture& x) { return x.s.post("Save_KcBs", {line("P001", "S2", 1000, 1)}, head("", B)); },
         1, "串号[S2]不在仓库[仓库B]的库存中！"},
        {"loan of a unit not in stock", [](Fixture& x) { return x.s.post("Update_Khjh", {line("P001", "S1", 1000, 1)}, head("K002", B)); },
         1, "串号[S1]不在仓库[仓库B]的库存中！"},
        {"receipt of units already on file", [](Fixture& x) { return x.s.post("Save_cgjh", {line("P001", "S1", 1000, 1), line("P001", "S99", 1000, 1), line("P001", "S2", 1000, 1)}, head("G001", B, 3000, 0)); },
         1, "S1,S2"},
        {"receipt refused for another reason answers -1", [](Fixture& x) { return x.s.post("Save_cgjh", {line("P002", "", 20, 0)}, head("G001", A)); },
         -1, "商品[保护壳]的数量必须大于0！"},
        {"receipt of one unit twice", [](Fixture& x) { return x.s.post("Save_cgjh", {line("P001", "S98", 1000, 1), line("P001", "S98", 1000, 1)}, head("G001", A)); },
         -1, "下列串号重复输入：S98"},
        {"gain of a unit already in stock", [](Fixture& x) { return x.s.post("Save_KcBy", {line("P001", "S2", 1000, 1)}, head("", B)); },
         1, "串号[S2]已经在库存中"},
        {"sales return of a unit never sold to the customer", [](Fixture& x) { return x.s.post("Save_XsTh", {line("P001", "S2", 1500, 1)}, head("K001", A, 1500, 0)); },
         1, "串号[S2]不是该客户购买的商品，不能退货！"},
        {"sales return of a unit sold to another customer", [](Fixture& x) { return x.s.post("Save_XsTh", {line("P001", "S1", 1500, 1)}, head("K002", A, 1500, 0)); },
         1, "串号[S1]不是该客户购买的商品"},
        {"sales return of a unit already returned", [](Fixture& x) { return x.s.post("Save_XsTh", {line("P001", "S1", 1500, 1)}, head("K001", A, 1500, 0)); },
         1, "串号[S1]已经退货，不能重复退货！"},
        {"sales return above the quantity sold", [](Fixture& x) { return x.s.post("Save_XsTh", {line("P002", "", 50, 3)}, head("K001", A, 150, 0, {{"TH_ID", x.ck1}})); },
         1, "商品[保护壳]的退货数量大于销售数量！"},
        {"purchase return above the quantity received", [](Fixture& x) { return x.s.post("Save_cgth", {line("P002", "", 20, 11)}, head("G001", A, 220, 0, {{"TH_ID", x.rk1}})); },
         1, "商品[保护壳]的退货数量大于入库数量！"},
        {"purchase return of goods not on the receipt", [](Fixture& x) { return x.s.post("Save_cgth", {line("P003", "", 10, 1)}, head("G001", A, 10, 0, {{"TH_ID", x.rk1}})); },
         1, "商品[贴膜服务]不是入库单"},
        {"loan return above the quantity lent", [](Fixture& x) { return x.s.post("Update_Khhh", {line("P002", "", 0, 3, {{"bh", x.loanRow}})}, head("K002", A)); },
         1, "商品[保护壳]的还货数量大于借出数量！"},
        {"loan-to-sale of another customer's loan", [](Fixture& x) { return x.s.post("Save_JzXs", {line("P002", "", 50, 1, {{"bh", x.loanRow}})}, head("K001", A, 50, 0)); },
         1, QStringLiteral("借货记录[")},
        {"a line of quantity 0", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 0)}, head("K001", A)); },
         1, "商品[保护壳]的数量必须大于0！"},
        {"a line at discount rate 0", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1, {{"dzl", 0.0}})}, head("K001", A)); },
         1, "商品[保护壳]的折扣率必须大于0！"},
        {"a return line at a negative discount rate", [](Fixture& x) { return x.s.post("Save_XsTh", {line("P002", "", 50, 1, {{"dzl", -0.5}})}, head("K001", A, 0, 0, {{"TH_ID", x.ck1}})); },
         1, "商品[保护壳]的折扣率必须大于0！"},
        {"a negative gain", [](Fixture& x) { return x.s.post("Save_KcBy", {line("P002", "", 20, -1)}, head("", A)); },
         1, "商品[保护壳]的数量必须大于0！"},
        {"a negative transfer line", [](Fixture& x) { return x.s.post("Save_KcDb", {line("P002", "", 20, -2)}, head("", A, 0, 0, {{"ckmc1", B}})); },
         1, "数量必须大于0"},
        {"a second posting of a temporary sale", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K002", A, 50, 50, {{"old_id", x.ld1}})); },
         1, QStringLiteral("已经过账，不能重复过账！")},
        {"a second shipping of a sales order", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K002", A, 50, 50, {{"old_id", x.xd1}})); },
         1, QStringLiteral("已经过账，不能重复过账！")},
        {"changing a sold order", [](Fixture& x) { return x.s.post("Save_Xsdd", {line("P002", "", 50, 2)}, head("K002", A, 0, 0, {{"old_id", x.xd1}})); },
         1, "该订单已经销售，不能再修改了！"},
        {"more than the warehouse holds without negative stock", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 100)}, head("K001", A)); },
         1, "[保护壳]库存数量小于出库数量。"},
        {"a transfer into the same warehouse", [](Fixture& x) { return x.s.post("Save_KcDb", {line("P002", "", 20, 1)}, head("", A, 0, 0, {{"ckmc1", A}})); },
         1, "发货仓库与收货仓库不能相同！"},
        {"more prepayment than the customer has", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K002", A, 50, 0, {{"yfk", 50.0}})); },
         1, "扣除的预付款大于预付款余额！"},
        {"a payment above the arrears", [](Fixture& x) { return x.s.pay(true, "K001", {{x.ck1, 5000}}); },
         1, QStringLiteral("的还款金额大于欠款金额，请重新输入！")},
        {"deleting a sale as a payment", [](Fixture& x) { Answer a; a.status = x.s.p().Delete_Skd(x.s.acc(), a.msg, x.ck1, "admin"); return a; },
         1, "只能删除收款单！"},
        {"reverse posting of a sale returned against", [](Fixture& x) { return x.s.reverse("Update_Fjz_Ckd", x.ck1); },
         1, "该单据已经做过退货，不能反结账！"},
        {"reverse posting from a stale list", [xt](Fixture& x) {
             // The request is packed by hand so that YF_je can carry 1 for a document that does
             // exist. The server must notice that the row sent differs from what it holds and ask
             // for a new query instead of reversing.
             const tp::DataPacket req = packet({{{"id", xt}, {"Dj_zt", 2}, {"W_Name", "仓库A"}, {"u_name", "admin"}, {"YF_je", cur(1)}, {"bz", "反结账"}}});
             Answer a;
             a.status = x.s.p().Update_Fjz_Ckd(x.s.acc(), a.msg, ole(req));
             return a; },
         1, "单据已经变化，请重新查询！"},
        {"a sale to a customer not on file", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("NOPE", A, 50, 50)); },
         1, "客户[NOPE]不存在！"},
        {"a receipt from a supplier not on file", [](Fixture& x) { return x.s.post("Save_cgjh", {line("P002", "", 20, 1)}, head("NOPE", A, 20, 20)); },
         -1, "供货商[NOPE]不存在！"},
        {"a sale paid into a settlement method not on file", [](Fixture& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 50, {{"fkfs", "NOPE"}})); },
         1, "结算方式[NOPE]不存在！"},
        {"a sales return into a warehouse not on file", [](Fixture& x) { return x.s.post("Save_XsTh", {line("P002", "", 50, 1)}, head("K001", "NOPE", 50, 0, {{"TH_ID", x.ck1}})); },
         1, "仓库[NOPE]不存在！"},
        {"a temporary document of no known kind", [](Fixture& x) { return x.s.post("Save_Temp_Dj", {line("P002", "", 50, 1)}, head("K002", A, 0, 0, {{"zt", 9}})); },
         1, "不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a change made by one case is reported under its own name
        // and not again under those that follow.
        const QString before = f.s.fingerprint();
        const Answer a = c.act(f);
        EXPECT_EQ(a.status, c.status) << a.msg.toStdString();
        EXPECT_TRUE(a.msg.contains(c.message)) << a.msg.toStdString();
        // A number handed out with a refusal would let a client believe that a document exists.
        EXPECT_TRUE(a.djid.isEmpty()) << a.djid.toStdString();
        EXPECT_EQ(f.s.fingerprint(), before);
    }
}

// Follows one balance through the option: 5 received, 8 sold gives -3, then 10 received gives 7.
// The quantity may go negative but the lots may not, and a serial unit that was never received
// stays refused even with the option on.
TEST_P(PostingGuards, NegativeStockOnlyWithTheOptionAndNoPhantomLots)
{
    Shop s(GetParam());
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", "", 20, 5)}, head("G001", A)).status, 0);
    EXPECT_EQ(s.post("Save_PfXs", {line("P002", "", 50, 8)}, head("K001", A, 400, 0)).status, 1);
    // Set straight in the table between two identical sales, so the only difference between the
    // refusal and the success is Fkc. The same Shop goes on, which means the new value must count
    // without a new connection.
    s.ts.exec("update Sys_Setup set Fkc = -1");
    Answer a = s.post("Save_PfXs", {line("P002", "", 50, 8)}, head("K001", A, 400, 0));
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    EXPECT_EQ(s.qty("P002", A), -3);
    EXPECT_EQ(s.lots("P002", A), 0);
    // a goods never stocked there: a row at minus the quantity, costed at the last purchase price
    Answer b = s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", B, 50, 0));
    ASSERT_EQ(b.status, 0) << b.msg.toStdString();
    EXPECT_EQ(s.qty("P002", B), -1);
    // Nothing was ever received in B, so there is no cost of its own to use; 20 is the price of
    // the receipt into A.
    EXPECT_NEAR(s.cost("P002", B), 20, 1e-9);
    // a receipt first covers the shortfall: only what is really there becomes a lot
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", "", 20, 10)}, head("G001", A)).status, 0);
    EXPECT_EQ(s.qty("P002", A), 7);
    // Three of the ten units received were already sold, so 10 - 3 = 7 are left for the lot. A lot
    // of 10 would offer those three for sale again.
    EXPECT_EQ(s.lots("P002", A), 7);
    // serial units never go below zero
    EXPECT_EQ(s.post("Save_PfXs", {line("P001", "S404", 50, 1)}, head("K001", A)).status, 1);
}

// A client that got no answer may send the same posting again. The second call must return the
// first result, even though S1 has left the stock by then.
TEST_P(PostingGuards, APostingSentAgainIsPostedOnce)
{
    Shop s(GetParam());
    ASSERT_EQ(s.post("Save_cgjh", {line("P001", "S1", 1000, 1), line("P002", "", 20, 5)}, head("G001", A, 0, 0, {{"Client_Key", "k-rk"}})).status, 0);
    // Both calls use this one header, so the key is the same. The due is 1500 + 40 = 1540.
    const QVariantMap h = head("K001", A, 1540, 0, {{"Client_Key", "4f1c2a9e-sale-1"}});
    const Answer first = s.post("Save_PfXs", {line("P001", "S1", 1500, 1), line("P002", "", 40, 1)}, h);
    ASSERT_EQ(first.status, 0) << first.msg.toStdString();
    const QString before = s.fingerprint();
    const Answer again = s.post("Save_PfXs", {line("P001", "S1", 1500, 1), line("P002", "", 40, 1)}, h);
    // The sale of S1 could not pass the stock check a second time, so status 0 with the same
    // number shows that the key is looked up before the stock is checked.
    EXPECT_EQ(again.status, 0) << again.msg.toStdString();
    EXPECT_EQ(again.djid, first.djid);
    EXPECT_EQ(s.fingerprint(), before);
    // Booking the unpaid sale twice would give 3080.
    EXPECT_NEAR(s.cmoney("K001"), 1540, 1e-9);
    // without a key the same sale is a new posting, and the unit is gone
    const Answer nokey = s.post("Save_PfXs", {line("P001", "S1", 1500, 1)}, head("K001", A, 1500, 0));
    EXPECT_EQ(nokey.status, 1);
    EXPECT_EQ(nokey.msg, "串号[S1]不在仓库[仓库A]的库存中！");
}

// Every posting answers a key it was posted under before with that number and writes nothing again.
TEST_P(PostingGuards, EveryKindOfPostingSentAgainIsPostedOnce)
{
    Shop s(GetParam());
    // Gives the serial postings below a unit each, so that they do not disturb one another: S1 is
    // sold and returned, S2 lent, S3 sent back to the supplier, S4 written off and S5 transferred.
    // S6 is left out because the first case receives it.
    ASSERT_EQ(s.post("Save_cgjh", {line("P001", "S1", 1000, 1), line("P001", "S2", 1000, 1), line("P001", "S3", 1000, 1),
                                   line("P001", "S4", 1000, 1), line("P001", "S5", 1000, 1), line("P002", "", 20, 50)},
                     head("G001", A)).status, 0);
    struct Case {
        const char* method;
        QList<QVariantMap> lines;
        QVariantMap header;
    };
    // The sale must stand before the sales return, which takes back the S1 just sold to K001. The
    // gain of 3 P002 matters most here: nothing in the stock would stop it from being posted
    // twice, so only the key can.
    const QList<Case> cases = {
        {"Save_cgjh", {line("P001", "S6", 1000, 1)}, head("G001", A, 1000, 0)},
        {"Save_PfXs", {line("P001", "S1", 1500, 1), line("P002", "", 40, 2)}, head("K001", A, 1580, 0)},
        {"Save_XsTh", {line("P001", "S1", 1500, 1)}, head("K001", A, 1500, 0)},
        {"Update_Khjh", {line("P001", "S2", 1500, 1)}, head("K001", A)},
        {"Save_cgth", {line("P001", "S3", 1000, 1)}, head("G001", A, 1000, 0)},
        {"Save_KcBs", {line("P001", "S4", 1000, 1)}, head(QString(), A)},
        {"Save_KcBy", {line("P002", "", 20, 3)}, head(QString(), A)},
        {"Save_KcDb", {line("P001", "S5", 1000, 1)}, head(QString(), A, 0, 0, {{"ckmc1", B}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        QVariantMap h = c.header;
        // The method name keeps the keys apart, so no posting is answered with the number of
        // another kind.
        h["Client_Key"] = QStringLiteral("key-") + QLatin1String(c.method);
        const Answer first = s.post(c.method, c.lines, h);
        // Stops the whole test, since a later case may need what this one posts and a repeat of a
        // failed posting proves nothing.
        ASSERT_EQ(first.status, 0) << first.msg.toStdString();
        ASSERT_FALSE(first.djid.isEmpty());
        const QString before = s.fingerprint();
        const Answer again = s.post(c.method, c.lines, h);
        EXPECT_EQ(again.status, 0) << again.msg.toStdString();
        EXPECT_EQ(again.djid, first.djid);
        EXPECT_TRUE(again.msg.isEmpty());
        EXPECT_EQ(s.fingerprint(), before);
    }
}

// A counter row deleted or set back never makes a number that is already in use: the next
// documents go on after the highest number posted today.
TEST_P(PostingGuards, DocumentNumbersNeverRepeatWhenTheCounterIsDamaged)
{
    Shop s(GetParam());
    // Numbers of both kinds of document go into one set, so a receipt and a gain may not share a
    // number either.
    QSet<QString> seen;
    auto fresh = [&](const Answer& a) {
        EXPECT_EQ(a.status, 0) << a.msg.toStdString();
        EXPECT_FALSE(seen.contains(a.djid)) << a.djid.toStdString();
        seen.insert(a.djid);
    };
    for (int i = 0; i < 3; ++i) {
        fresh(s.post("Save_cgjh", {line("P002", "", 20, 5)}, head("G001", A)));
        fresh(s.post("Save_KcBy", {line("P002", "", 20, 1)}, head("", A)));
    }
    // The first statement leaves no counter row at all, the second leaves a counter that points
    // below numbers in use. Six documents exist before the first damage and twelve before the
    // second.
    for (const char* damage : {"delete from Sys_DjNo", "update Sys_DjNo set xh = 1"}) {
        SCOPED_TRACE(damage);
        s.ts.exec(QString::fromLatin1(damage));
        for (int i = 0; i < 3; ++i) {
            // The gain now goes first, the reverse of the rounds above, so the two kinds meet the
            // damaged counter in a different order.
            fresh(s.post("Save_KcBy", {line("P002", "", 20, 1)}, head("", A)));
            fresh(s.post("Save_cgjh", {line("P002", "", 20, 5)}, head("G001", A)));
        }
    }
}

// Both threads try to sell S1 at the same moment. One must win, and the other must get the
// ordinary stock refusal, not a lock or database error, with nothing of its sale left behind.
TEST_P(PostingGuards, TwoWorkstationsSellingOneUnitAtOnce)
{
    Shop s(GetParam());
    ASSERT_EQ(s.post("Save_cgjh", {line("P001", "S1", 1000, 1)}, head("G001", A)).status, 0);
    const tp::OleVariant v1 = ole(packet({line("P001", "S1", 1500, 1)}));
    std::latch ready(2);
    // -99 is no answer the test expects, so a call that never wrote its status cannot pass for a
    // success or a refusal.
    int status[2] = {-99, -99};
    QString msg[2];
    // Each thread has its own connection and proxy, as two workstations would, and writes only to
    // its own slot of status and msg. No lock is needed because the slots are read after both
    // joins.
    auto sell = [&](int i, const QString& customer) {
        auto conn = testkit::connectAsAdmin(s.ts, QStringLiteral("tavrix-WS%1").arg(i));
        TServerMethods1Client proxy(conn.get());
        const tp::OleVariant v2 = ole(packet({head(customer, A, 1500, 0)}));
        QString djid;
        // Connecting and packing are done by now, so the latch releases both sales together.
        // Without it the thread that connects faster could finish before the other starts, and the
        // race would not be tested.
        ready.arrive_and_wait();
        status[i] = proxy.Save_PfXs(s.acc(), msg[i], djid, v1, v2);
    };
    std::thread t1(sell, 0, QStringLiteral("K001")), t2(sell, 1, QStringLiteral("K002"));
    t1.join();
    t2.join();
    EXPECT_EQ((status[0] == 0) + (status[1] == 0), 1) << status[0] << " " << status[1] << " " << msg[0].toStdString() << " " << msg[1].toStdString();
    // Counts on the check above. If neither or both sales succeeded, this still picks an index and
    // the checks below add further failures.
    const int loser = status[0] == 0 ? 1 : 0;
    EXPECT_EQ(status[loser], 1);
    EXPECT_EQ(msg[loser], "串号[S1]不在仓库[仓库A]的库存中！");
    // The tables must agree with the answers: one movement of S1, one sale document, and a stock
    // of 0 rather than -1.
    EXPECT_EQ(s.scalar("select count(*) from StockChange where ch = 'S1' and zt = 4"), 1);
    EXPECT_EQ(s.scalar("select count(*) from PJ_CK"), 1);
    EXPECT_EQ(s.qty("P001", A), 0);
}
