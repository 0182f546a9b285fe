// What no shop could mean is refused before a posting writes anything: dates that name no day,
// lines and amounts that do not add up, documents without their party or with a warehouse not on
// file, and a header of more than one row. What the forms do send in normal use goes through.
#include "test_postings_fixture.h"
#include <functional>

using namespace pt;

namespace {

// Each test below runs once for each engine from testkit::testEngines() on a Stocked shop of its
// own. It lists its refusals as Case rows, which expectRefusedAndNothingWritten plays against that
// shop, and the tests for dates and amounts then post similar input that must be accepted, so that
// a rule made too strict fails as well.
class PostingRefusals : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, PostingRefusals, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A");

// A shop with ten cases and unit S1 in 仓库A, and one earlier sale of two cases to K001.
struct Stocked {
    Shop s;
    // The receipt owes 10 × 20 + 1000 = 1200. After the sale, 8 of P002 are left, which is what
    // the accepted postings further down draw on. The constructor uses EXPECT, so a failed setup
    // is reported but the test goes on.
    explicit Stocked(const std::string& engine) : s(engine)
    {
        const Answer rk = s.post("Save_cgjh", {line("P002", "", 20, 10), line("P001", "S1", 1000, 1)}, head("G001", A, 1200, 0));
        EXPECT_EQ(rk.status, 0) << rk.msg.toStdString();
        const Answer ck = s.post("Save_PfXs", {line("P002", "", 50, 2)}, head("K001", A, 100, 100));
        EXPECT_EQ(ck.status, 0) << ck.msg.toStdString();
    }
    // Calls Save_HyXs directly with a till header and till lines. The sample line passed to packet
    // gives the columns when the list is empty, so that a sale without lines still arrives as a
    // well-formed packet and is refused for having none.
    Answer till(const QList<QVariantMap>& lines, const QVariantMap& header)
    {
        Answer a;
        a.status = s.p().Save_HyXs(s.acc(), a.msg, a.djid, ole(packet(lines, tillLine("P002", "", 1, 1))), ole(packet({header})));
        return a;
    }
    // A deposit into the cash account.
    Answer deposit(const QString& rq)
    {
        // Everything but rq is fixed and valid, so a refusal can be put down to the date.
        const QVariantMap r{{"mc", "现金"}, {"je", cur(10)}, {"rq", rq}, {"Personnel_Name", "张三"}, {"bz", QString()}, {"U_Name", "admin"},
                            {"sm", "现金入款"}, {"t_id", QString()}, {"t_je", cur(0)}};
        Answer a;
        a.status = s.p().Update_Money_XjYh(s.acc(), a.msg, ole(packet({r})));
        return a;
    }
    // Starts from a valid payment of 10 by K001 and lets the entries of more replace or extend it,
    // so a case names just the field it spoils.
    Answer payment(const QVariantMap& more)
    {
        QVariantMap h{{"kh_id", "K001"}, {"kh_Name", "客户一"}, {"fkje", cur(10)}, {"yhje", cur(0)}, {"fkfs", "现金"},
                      {"ygmc", "张三"}, {"rq", "2024-03-16"}, {"bz", QString()}, {"U_Name", "admin"}, {"Yfk", true}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) h[it.key()] = it.value();
        // The payment settles no particular document, so the second packet has no rows. This map
        // supplies its column names and types.
        const QVariantMap shape{{"fk_zt", false}, {"Dj_zt", 1}, {"id", QString()}, {"Date_Time", QString()}, {"qk", cur(0)},
                                {"hkje", cur(0)}, {"yhje", cur(0)}};
        Answer a;
        a.status = s.p().Update_Khzw(s.acc(), a.msg, ole(packet({h})), ole(packet({}, shape)));
        return a;
    }
};

// The name is a std::string, not a pointer, because the date cases put theirs together at run
// time.
struct Case {
    std::string name;
    std::function<Answer(Stocked&)> act;
    int status;
    QString message; // contained in Result_Str
};

// Plays the cases in order on one shop. Since each has to leave the fingerprint unchanged, they do
// not depend on one another; the first that writes something is the one to look at. The wanted
// message is printed on a mismatch because many cases differ in the text alone.
void expectRefusedAndNothingWritten(Stocked& f, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = f.s.fingerprint();
        const Answer a = c.act(f);
        EXPECT_EQ(a.status, c.status) << a.msg.toStdString();
        EXPECT_TRUE(a.msg.contains(c.message)) << a.msg.toStdString() << " / wanted " << c.message.toStdString();
        EXPECT_TRUE(a.djid.isEmpty()) << a.djid.toStdString();
        EXPECT_EQ(f.s.fingerprint(), before);
    }
}

// Takes the map by value, so the caller's header stays as it was; where both maps have a key, the
// value from more wins.
QVariantMap with(QVariantMap m, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it) m[it.key()] = it.value();
    return m;
}

} // namespace

TEST_P(PostingRefusals, DatesThatNameNoDay)
{
    Stocked f(GetParam());
    // Each value fails in its own way: month 13, a 30 February, all zeros, no date at all, month
    // and day without leading zeros, a real day with an impossible time, and a T where a space
    // belongs.
    const char* const bad[] = {"2026-13-45", "2026-02-30", "0000-00-00", "abc", "2026-1-5", "1899-12-30 25:61:61", "2026-03-15T10:20:30"};
    std::vector<Case> cases;
    // Crosses the 7 values with 10 ways for a date to reach the server, which makes 70 cases. A
    // date checked in one posting but not in another shows up under the name of that posting.
    for (const char* b : bad) {
        // The lambdas run after this loop has ended, so they keep a copy of the text.
        const QString v = QString::fromUtf8(b);
        // The message must quote the date as it was sent, not a corrected or shortened form of it.
        const QString day = QStringLiteral("单据日期[%1]不正确！").arg(v);
        cases.push_back({std::string("sale rq ") + b,
                         [v](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 50, {{"rq", v}})); }, 1, day});
        // The sale's own date is left alone here, so the answer has to name the repayment date
        // instead.
        cases.push_back({std::string("sale repayment date ") + b,
                         [v](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 0, {{"HK_Date_Time", v}})); },
                         1, QStringLiteral("还款日期[%1]不正确！").arg(v)});
        // Receipts answer -1 where the other postings answer 1.
        cases.push_back({std::string("receipt rq ") + b,
                         [v](Stocked& x) { return x.s.post("Save_cgjh", {line("P002", "", 20, 1)}, head("G001", A, 20, 0, {{"rq", v}})); }, -1, day});
        cases.push_back({std::string("loss rq ") + b,
                         [v](Stocked& x) { return x.s.post("Save_KcBs", {line("P002", "", 20, 1)}, head("", A, 0, 0, {{"rq", v}})); }, 1, day});
        cases.push_back({std::string("temporary sale rq ") + b,
                         [v](Stocked& x) { return x.s.post("Save_Temp_Dj", {line("P002", "", 50, 1)}, head("K001", A, 0, 0, {{"zt", 4}, {"rq", v}})); },
                         1, day});
        cases.push_back({std::string("sales order delivery date ") + b,
                         [v](Stocked& x) { return x.s.post("Save_Xsdd", {line("P002", "", 50, 1)}, head("K001", A, 0, 0, {{"JhRQ", v}, {"yfje", cur(0)}})); },
                         1, QStringLiteral("交货日期[%1]不正确！").arg(v)});
        cases.push_back({std::string("till sale rq ") + b,
                         [v](Stocked& x) { return x.till({tillLine("P002", "", 39, 1)}, tillHead(QString(), {.xj = 39}, {{"rq", v}})); }, 1, day});
        cases.push_back({std::string("customer payment rq ") + b, [v](Stocked& x) { return x.payment({{"rq", v}}); }, 1, day});
        cases.push_back({std::string("cash deposit rq ") + b, [v](Stocked& x) { return x.deposit(v); }, 1, day});
        cases.push_back({std::string("period of a query ") + b,
                         [v](Stocked& x) {
                             Answer a;
                             tp::OleVariant out;
                             // Only the start of the period is bad. The end is a real day, so the
                             // date quoted in the message must be the start.
                             a.status = x.s.p().Select_BS(x.s.acc(), a.msg, v, QStringLiteral("2026-03-31"), QString(), QString(), out);
                             return a;
                         },
                         1, QStringLiteral("查询日期[%1]不正确！").arg(v)});
    }
    expectRefusedAndNothingWritten(f, cases);

    // what the forms send: a date alone, with minutes (temporary documents, orders, stock documents),
    // with seconds (the till); each is stored with its seconds and found by its day
    for (const char* good : {"2024-03-15", "2024-03-15 10:20", "2024-03-15 10:20:30"}) {
        SCOPED_TRACE(good);
        const Answer a = f.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 50, {{"rq", QString::fromUtf8(good)}}));
        ASSERT_EQ(a.status, 0) << a.msg.toStdString();
        const QString stored = f.s.text(QStringLiteral("select Date_Time from PJ_CK where id = '%1'").arg(a.djid));
        // A full date and time such as "2024-03-15 10:20:30" has 19 characters, so the shorter
        // forms must have been filled up before they were stored.
        EXPECT_EQ(stored.size(), 19) << stored.toStdString();
        // Compares up to the minute: "2024-03-15" is checked as it stands, while "2024-03-15
        // 10:20:30" is cut to "2024-03-15 10:20". Seconds are left out of the comparison.
        EXPECT_TRUE(stored.startsWith(QString::fromUtf8(good).left(16))) << stored.toStdString();
    }
    const Answer held = f.s.post("Save_Temp_Dj", {line("P002", "", 50, 1)}, head("K001", A, 0, 0, {{"zt", 4}, {"rq", "2024-03-15 10:20"}}));
    EXPECT_EQ(held.status, 0) << held.msg.toStdString();
    Answer q;
    tp::OleVariant out;
    // A query may leave its start open and give its end with a time; neither may be taken for a
    // bad date.
    q.status = f.s.p().Select_BS(f.s.acc(), q.msg, QString(), QStringLiteral("2024-03-31 23:59:59"), QString(), QString(), out);
    EXPECT_EQ(q.status, 0) << q.msg.toStdString();
}

// Three sums have to agree: a line with price × quantity × rate, the due with the total of the
// lines, and what is paid with what is due. For an exchange the total is what goes out less what
// comes back.
TEST_P(PostingRefusals, AmountsAgainstLines)
{
    Stocked f(GetParam());
    // Where a case tests a limit on price, quantity or rate, its amounts are usually kept
    // consistent, such as 50 × 1.5 = 75 for a rate above 1, so that the sum checks cannot be what
    // refuses it. The purchase return owes 20 but counts 15 + 10 = 25 as settled, which would
    // leave -5. The serial line of quantity 3 with amount 1500 also breaks the product rule, yet
    // the message about the quantity must come first.
    const std::vector<Case> cases = {
        {"a sale with no lines", [](Stocked& x) { return x.s.post("Save_PfXs", {}, head("K001", A)); }, 1, "请选择商品信息！"},
        {"a receipt with no lines", [](Stocked& x) { return x.s.post("Save_cgjh", {}, head("G001", A)); }, -1, "请选择商品信息！"},
        {"a gain with no lines", [](Stocked& x) { return x.s.post("Save_KcBy", {}, head("", A)); }, 1, "请选择商品信息！"},
        {"a transfer with no lines", [](Stocked& x) { return x.s.post("Save_KcDb", {}, head("", A, 0, 0, {{"ckmc1", "仓库B"}})); }, 1, "请选择商品信息！"},
        {"an exchange taking nothing back and giving nothing out", [](Stocked& x) { return x.s.exchange(head("K001", A, 0, 0, {{"ckmc_t", A}, {"ckmc_s", A}}), {}, {}); },
         1, "请选择商品信息！"},
        {"a till sale with no lines", [](Stocked& x) { return x.till({}, tillHead(QString(), {})); }, 1, "请选择商品信息！"},
        {"a line amount that is not price × quantity × rate",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 2, {{"zje", 90.0}})}, head("K001", A, 90, 90)); }, 1,
         "商品[保护壳]的金额90.0000与单价×数量×折扣率100.0000不符！"},
        {"a line amount off by more than the rounding",
         [](Stocked& x) { return x.s.post("Save_cgth", {line("P002", "", 20, 3, {{"zje", 60.0002}})}, head("G001", A, 60.0002, 0)); }, 1,
         "商品[保护壳]的金额60.0002与单价×数量×折扣率60.0000不符！"},
        {"a sale due that is not its lines' sum", [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 2)}, head("K001", A, 90, 90)); },
         1, "应收金额90.00元与商品金额合计100.00元不符！"},
        {"a sales return due that is not its lines' sum", [](Stocked& x) { return x.s.post("Save_XsTh", {line("P002", "", 50, 1)}, head("K001", A, 500, 0)); },
         1, "应收金额500.00元与商品金额合计50.00元不符！"},
        {"a receipt due that is not its lines' sum", [](Stocked& x) { return x.s.post("Save_cgjh", {line("P002", "", 20, 5)}, head("G001", A, 90, 0)); },
         -1, "应收金额90.00元与商品金额合计100.00元不符！"},
        {"an exchange due that is not what goes out less what comes back",
         [](Stocked& x) { return x.s.exchange(head("K001", A, 40, 40, {{"ckmc_t", A}, {"ckmc_s", A}}), {}, {line("P002", "", 50, 1)}); }, 1,
         "应收金额40.00元与商品金额合计50.00元不符！"},
        {"a sales return paying out more than it owes",
         [](Stocked& x) { return x.s.post("Save_XsTh", {line("P002", "", 50, 1)}, head("K001", A, 50, 60)); }, 1, "欠款金额不能为负数，请调整后再保存！"},
        {"a purchase return taking in more than it is owed",
         [](Stocked& x) { return x.s.post("Save_cgth", {line("P002", "", 20, 1)}, head("G001", A, 20, 15, {{"yhje", 10.0}})); }, 1,
         "欠款金额不能为负数，请调整后再保存！"},
        // the forms send a serial line as one unit (its typed quantity set back to 1)
        {"a serial line whose quantity was typed as 3",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P001", "S1", 1500, 3, {{"zje", 1500.0}})}, head("K001", A, 1500, 1500)); }, 1,
         "串号[S1]的数量只能为1！"},
        {"a serial line of quantity 2 on a receipt",
         [](Stocked& x) { return x.s.post("Save_cgjh", {line("P001", "S8", 1000, 2, {{"zje", 1000.0}})}, head("G001", A, 1000, 0)); }, -1,
         "串号[S8]的数量只能为1！"},
        {"a sale price past what the price box takes",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 1e13, 1)}, head("K001", A, 1e13, 0)); }, 1,
         "商品[保护壳]的单价金额过大，请重新输入！"},
        {"a quantity past what the quantity box takes",
         [](Stocked& x) { return x.s.post("Save_cgjh", {line("P002", "", 1, 1e10)}, head("G001", A, 1e10, 0)); }, -1,
         "商品[保护壳]的数量过大，请重新输入！"},
        {"a negative price on a sale",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", -50, 1)}, head("K001", A, -50, 0)); }, 1, "商品[保护壳]的单价不能小于0！"},
        {"a negative price on a gain", [](Stocked& x) { return x.s.post("Save_KcBy", {line("P002", "", -20, 1)}, head("", A)); }, 1,
         "商品[保护壳]的单价不能小于0！"},
        {"a negative price at the till",
         [](Stocked& x) { return x.till({tillLine("P002", "", 39, 1, QStringLiteral("销售"), 1, {{"dj", cur(-39)}})}, tillHead(QString(), {})); }, 1,
         "商品[保护壳]的单价不能小于0！"},
        {"a rate above 1 on a sale",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1, {{"dzl", 1.5}, {"zje", 75.0}})}, head("K001", A, 75, 75)); }, 1,
         "商品[保护壳]的折扣率不能大于1！"},
        {"a rate above 1 at the till",
         [](Stocked& x) { return x.till({tillLine("P002", "", 39, 1, QStringLiteral("销售"), 1.5)}, tillHead(QString(), {.xj = 58.5})); }, 1,
         "商品[保护壳]的折扣率不能大于1！"},
    };
    expectRefusedAndNothingWritten(f, cases);

    // what the forms send in normal use goes through: a picker's unrounded product with the
    // footer rounded to four decimals, an amount rounded in the grid, more paid than due (the rest
    // is a prepayment), an exchange that gives money back
    const std::vector<std::pair<const char*, std::function<Answer(Stocked&)>>> honest = {
        {"unrounded line, rounded due",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 33.3333, 3, {{"dzl", 0.9}, {"zje", 33.3333 * 3 * 0.9}})}, head("K001", A, 89.9999, 0)); }},
        {"line rounded to four decimals",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 33.3333, 3, {{"dzl", 0.9}, {"zje", 89.9999}})}, head("K001", A, 89.9999, 0)); }},
        {"a sale paid above its due (the rest a prepayment)", [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 200)); }},
        {"exchange giving money back",
         [](Stocked& x) { return x.s.exchange(head("K001", A, -50, -50, {{"ckmc_t", A}, {"ckmc_s", A}}), {line("P002", "", 50, 2)}, {line("P002", "", 50, 1)}); }},
    };
    // These do write, so each starts from the stock the one before left: of the 8 in stock the
    // sales take 3, 3 and 1. The unrounded line is 33.3333 × 3 × 0.9 = 89.99991 against a due of
    // 89.9999, a gap of 0.00001 that must pass, while 60.0002 against 60.0000 above must not. The
    // exchange takes back 100 and gives out 50, so its due is -50.
    for (const auto& [name, act] : honest) {
        SCOPED_TRACE(name);
        const Answer a = act(f);
        EXPECT_EQ(a.status, 0) << a.msg.toStdString();
    }
}

// An empty party or settlement method gets a request to choose one, while an empty warehouse is
// treated like an unknown name and answered with "仓库[]不存在！".
TEST_P(PostingRefusals, PartiesMethodsAndWarehouses)
{
    Stocked f(GetParam());
    // Amounts match the lines in the sales and receipts here, so the missing party, method or
    // warehouse is what has to be refused. The stocktaking line is written out by hand because it
    // carries kcsl and pdsl in place of a sold or received quantity.
    const std::vector<Case> cases = {
        {"a sale to no customer", [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("", A, 50, 50)); }, 1, "请选择客户！"},
        {"a loan to no customer", [](Stocked& x) { return x.s.post("Update_Khjh", {line("P002", "", 39, 1)}, head("", A, 0, 0, {{"fkfs", QString()}})); },
         1, "请选择客户！"},
        {"a receipt from no supplier", [](Stocked& x) { return x.s.post("Save_cgjh", {line("P002", "", 20, 1)}, head("", A, 20, 0)); }, -1,
         "请选择供货商！"},
        {"a sale paid through no settlement method",
         [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 50, {{"fkfs", QString()}})); }, 1, "请选择付款方式！"},
        {"a sales order to no customer",
         [](Stocked& x) { return x.s.post("Save_Xsdd", {line("P002", "", 50, 1)}, head("", A, 0, 0, {{"JhRQ", "2024-03-20"}, {"yfje", cur(0)}})); }, 1,
         "请选择客户！"},
        {"a purchase order from no supplier",
         [](Stocked& x) { return x.s.post("Save_cgdd", {line("P002", "", 20, 1)}, head("", A, 0, 0, {{"JhRQ", "2024-03-20"}, {"yfje", cur(0)}})); }, 1,
         "请选择供货商！"},
        {"a purchase order with no lines",
         [](Stocked& x) { return x.s.post("Save_cgdd", {}, head("G001", A, 0, 0, {{"JhRQ", "2024-03-20"}, {"yfje", cur(0)}})); }, 1, "请选择商品信息！"},
        {"a sales order from a warehouse not on file",
         [](Stocked& x) { return x.s.post("Save_Xsdd", {line("P002", "", 50, 1)}, head("K001", "NOPE", 0, 0, {{"JhRQ", "2024-03-20"}, {"yfje", cur(0)}})); },
         1, "仓库[NOPE]不存在！"},
        {"a sale from no warehouse", [](Stocked& x) { return x.s.post("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", "", 50, 50)); }, 1,
         "仓库[]不存在！"},
        {"an exchange taking back into no warehouse",
         [](Stocked& x) { return x.s.exchange(head("K001", A, -50, -50, {{"ckmc_t", QString()}, {"ckmc_s", A}}), {line("P002", "", 50, 1)}, {}); }, 1,
         "仓库[]不存在！"},
        {"a loss from a warehouse not on file", [](Stocked& x) { return x.s.post("Save_KcBs", {line("P002", "", 20, 1)}, head("", "NOPE")); }, 1,
         "仓库[NOPE]不存在！"},
        {"a gain into a warehouse not on file", [](Stocked& x) { return x.s.post("Save_KcBy", {line("P002", "", 20, 1)}, head("", "NOPE")); }, 1,
         "仓库[NOPE]不存在！"},
        {"a gain into no warehouse", [](Stocked& x) { return x.s.post("Save_KcBy", {line("P002", "", 20, 1)}, head("", "")); }, 1, "仓库[]不存在！"},
        {"a stocktaking of a warehouse not on file",
         [](Stocked& x) { return x.s.post("Save_KcPd", {{{"P_ID", "P002"}, {"ch", ""}, {"kcsl", 0.0}, {"pdsl", 3.0}, {"kccb", cur(20)}}}, head("", "NOPE")); },
         1, "仓库[NOPE]不存在！"},
        {"a till sale from no warehouse",
         [](Stocked& x) { return x.till({tillLine("P002", "", 39, 1)}, tillHead(QString(), {.xj = 39}, {{"ckmc", QString()}})); }, 1, "仓库[]不存在！"},
    };
    expectRefusedAndNothingWritten(f, cases);
    // no Stock row was made for the warehouse that is not on file
    EXPECT_EQ(f.s.scalar("select count(*) from Stock where W_Name in ('NOPE', '')"), 0);
}

// A second header row must be refused, not dropped: with two rows that name different warehouses,
// taking the first would post to one of them without a word about the other.
TEST_P(PostingRefusals, AHeaderOfMoreThanOneRow)
{
    Stocked f(GetParam());
    // Builds the action for a case. Shop::post takes a single header map, so these calls go to the
    // proxy directly with a packet of two rows. The lambda copies the lines and the header because
    // it runs after twice has returned.
    const auto twice = [](const char* method, const QList<QVariantMap>& lines, const QVariantMap& h) {
        return [=](Stocked& x) {
            Answer a;
            // The second row is the first with 仓库B as its warehouse, so the two differ in just
            // that field and neither can be dismissed as a plain duplicate.
            const tp::OleVariant v1 = ole(packet(lines)), v2 = ole(packet({h, with(h, {{"ckmc", "仓库B"}})}));
            auto& p = x.s.p();
            // Wrapped so that == compares the text; comparing the char pointers would compare
            // addresses. A name not matched below goes to Save_HyXs, so another method needs a
            // branch of its own.
            const QByteArray m(method);
            if (m == "Save_PfXs") a.status = p.Save_PfXs(x.s.acc(), a.msg, a.djid, v1, v2);
            else if (m == "Save_KcBy") a.status = p.Save_KcBy(x.s.acc(), a.msg, a.djid, v1, v2);
            else if (m == "Save_Temp_Dj") a.status = p.Save_Temp_Dj(x.s.acc(), a.msg, v1, v2);
            else a.status = p.Save_HyXs(x.s.acc(), a.msg, a.djid, v1, v2);
            return a;
        };
    };
    const std::vector<Case> cases = {
        {"a sale", twice("Save_PfXs", {line("P002", "", 50, 1)}, head("K001", A, 50, 50)), 1, "单据表头只能有一行！"},
        {"a gain", twice("Save_KcBy", {line("P002", "", 20, 1)}, head("", A)), 1, "单据表头只能有一行！"},
        {"a temporary sale", twice("Save_Temp_Dj", {line("P002", "", 50, 1)}, head("K001", A, 0, 0, {{"zt", 4}})), 1, "单据表头只能有一行！"},
        {"a till sale", twice("Save_HyXs", {tillLine("P002", "", 39, 1)}, tillHead(QString(), {.xj = 39})), 1, "单据表头只能有一行！"},
    };
    // Save_Temp_Dj fills in no document number, so for that case the check for an empty one holds
    // by itself, and the fingerprint is what shows that nothing was kept.
    expectRefusedAndNothingWritten(f, cases);
}
