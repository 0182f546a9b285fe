// Input of the member, money, till and repair methods that no shop could mean: each is refused with
// the system's own message, writes nothing, and the connection goes on serving.
#include "test_members_fixture.h"
#include "test_postings_fixture.h"
#include "support/GenericCalls.h"

using namespace pt;

namespace {

// The parameter is the engine name from testEngines(), which Counter passes on to Shop, so the
// same refusals and the same message texts are demanded of whichever engine a run uses.
class BadInput : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, BadInput, ::testing::ValuesIn(testkit::testEngines()));

// The one warehouse of these tests: the opening receipt puts its stock here, and the sales, losses
// and repair parts below draw on it.
const QString A = QStringLiteral("仓库A");

// Wraps an amount as a real Currency value. Helpers take QVariant where a case also needs to send
// text, a flag or null in the same field; going through m() marks the amounts whose type is right
// and whose size or sign is the point.
QVariant m(double v) { return QVariant::fromValue(tp::Currency::fromDouble(v)); }

// A shop with cases of P002 in stock, member M001 with 500 of stored value and 1000 points, an
// expense name, and a repair order estimated and waiting for its parts.
class Counter : public Shop {
public:
    // Builds the state the cases need before anything is measured. The stock comes from an
    // ordinary receipt through the service, while the member, the points rule, the expense name
    // and the repair order are rows inserted by SQL.
    explicit Counter(const std::string& engine) : Shop(engine)
    {
        // Receives 20 pieces at 20. This is EXPECT because GoogleTest's fatal assertions return
        // from the function and cannot be used in a constructor, so a failed receipt is reported
        // and the set-up goes on.
        EXPECT_EQ(post("Save_cgjh", {line("P002", "", 20, 20)}, head("G001", A)).status, 0);
        ts.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 20, 0, 0, '无')"));
        // M_Type names the member type inserted just above. The 500 of stored value covers the
        // till sale paid with 30 of it, and the 1000 points are what points() changes.
        ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                               "M_Birthday) values ('M001', '王五', '普通', 1000, 500, 0, 0, 0, 0, '01-01')"));
        ts.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, "
                               "jf_Double_sr = 0, jf_Double_sl = 2, jfxf = 100"));
        // expense() and expenseOn() book under this name, so a refusal there is about the amount
        // or the date and not about an unknown expense.
        ts.exec(QStringLiteral("insert into Fy_Sr (mc, zt) values ('房租', '费用')"));
        // State 4 is the order waiting for parts that repairPart() addresses by WX0001. written()
        // reads this state back, so a refused part that still moved the order on would show.
        ts.exec(QStringLiteral("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs) values ('WX0001', 4, 0, '')"));
    }

    // Everything these methods write, for "a refusal writes nothing".
    QString written()
    {
        // Starts from the fixture's own fingerprint and appends the tables of these methods. The
        // result is just a string to compare before and after a call; its layout has no other
        // meaning.
        QString s = fingerprint();
        // A count next to the sums catches a row whose amounts are zero, and a sum catches a
        // changed amount in a table whose count stayed the same. Two changes that cancel out in a
        // sum would not show in that sum.
        for (const char* q : {"select count(*), coalesce(sum(M_M_Money), 0), coalesce(sum(M_Yh_Money), 0) from M_Money",
                              "select count(*), coalesce(sum(Integral), 0) from M_Integral", "select count(*), coalesce(sum(je), 0) from Fy_Sr_jl",
                              "select count(*), coalesce(sum(je), 0) from Xj_Yh_jl", "select sum(M_Money), sum(M_Integral) from Member",
                              "select Wxjl_Khwxzt from Wxjl"}) {
            const tp::DataPacket d = ts.queryDirect(QString::fromLatin1(q));
            // Reading row 0 is enough for the aggregate queries, which return one row; the last
            // query contributes the state in its first row. Four decimals match the
            // ten-thousandths that Currency counts in.
            for (int i = 0; i < d.fieldCount(); ++i) s += u'|' + QString::number(num(d.cell(0, i)), 'f', 4);
        }
        return s;
    }

    // Books a stored value top-up for M001. paid and bonus go into the packet untouched, with the
    // type the caller gave them, because several cases are about the type and not the number.
    Answer topUp(const QVariant& paid, const QVariant& bonus)
    {
        Answer a;
        QString id;
        a.status = p().hyxx_hycz(acc(), a.msg, id,
                                 ole(mmtest::record({{"m_id", QStringLiteral("M001")}, {"ssje", paid}, {"yhje", bonus}, {"u_name", QStringLiteral("admin")},
                                                     {"bz", QString()}, {"fkfs", QStringLiteral("现金")}, {"Chain_ID", QStringLiteral("01")}})));
        return a;
    }
    // Changes the points of M001 by a relative amount. The value is passed as it comes, so 1.5,
    // text, true and 64-bit integers reach the server as such.
    Answer points(const QVariant& change)
    {
        Answer a;
        a.status = p().Update_Hyjf_BD(acc(), a.msg, ole(mmtest::record({{"M_id", QStringLiteral("M001")}, {"M_Integral", change},
                                                                       {"Integral_bz", QStringLiteral("调整")}, {"U_Name", QStringLiteral("admin")}})));
        return a;
    }
    Answer expense(const QVariant& je)
    {
        Answer a;
        a.status = p().Update_Money_FyZc(acc(), a.msg,
                                         ole(mmtest::record({{"add", 0}, {"mc", QStringLiteral("房租")}, {"je", je}, {"rq", QStringLiteral("2024-03-15")},
                                                             {"Personnel_Name", QStringLiteral("小王")}, {"Settlement", QStringLiteral("现金")},
                                                             {"bz", QString()}, {"zt", 0}, {"U_Name", QStringLiteral("admin")}, {"id", 0}})));
        return a;
    }
    // Pays an amount into the cash account. Apart from je the fields are fixed and ordinary, so je
    // is what a refusal answers to.
    Answer deposit(const QVariant& je)
    {
        Answer a;
        a.status = p().Update_Money_XjYh(acc(), a.msg,
                                         ole(mmtest::record({{"mc", QStringLiteral("现金")}, {"je", je}, {"rq", QStringLiteral("2024-03-15")},
                                                             {"Personnel_Name", QStringLiteral("小王")}, {"bz", QString()}, {"U_Name", QStringLiteral("admin")},
                                                             {"sm", QStringLiteral("入款")}, {"t_id", QString()}})));
        return a;
    }
    // A proper transfer has a negative out and a positive in, as in transfer(-7, 7). Both are sent
    // as given, so a caller can also send the signs reversed.
    Answer transfer(double out, double in)
    {
        Answer a;
        a.status = p().Update_Money_XjYh_zz(acc(), a.msg,
                                            ole(mmtest::record({{"mc_c", QStringLiteral("现金")}, {"mc_r", QStringLiteral("银行")}, {"je_c", m(out)},
                                                                {"je_r", m(in)}, {"rq", QStringLiteral("2024-03-15")}, {"Personnel_Name", QStringLiteral("小王")},
                                                                {"bz", QString()}, {"U_Name", QStringLiteral("admin")}, {"t_id", QString()}})));
        return a;
    }
    // Sells one piece of P002 at 50 to M001, paid as t says. Tenders in the cases add up to 50,
    // for example 80 in cash and -30 of stored value, so that the sign of one tender is the fault
    // and not the total.
    Answer till(const Tenders& t)
    {
        Answer a;
        a.status = p().Save_HyXs(acc(), a.msg, a.djid, ole(packet({tillLine("P002", "", 50, 1)})), ole(packet({tillHead(QStringLiteral("M001"), t)})));
        return a;
    }
    // Adds one part to WX0001. The quantity is 1 and zje equals dj, so the line adds up even at
    // -15. p_Name is sent empty, yet the expected refusal names the product, so that name does not
    // come from this packet.
    Answer repairPart(double dj)
    {
        const QVariantMap part{{"P_ID", QStringLiteral("P002")}, {"p_Name", QString()}, {"P_Unit", QString()}, {"dj", cur(dj)}, {"sl", 1.0},
                               {"zje", cur(dj)}, {"bz", QString()}, {"Kc_SP", 0}, {"ckmc", A}, {"ch", QString()}, {"dzl", 1.0}, {"ys", QString()}};
        const QVariantMap h{{"u_id", QStringLiteral("01")}, {"u_name", QStringLiteral("admin")}, {"ckmc", A}, {"rq", QStringLiteral("2024-03-15 14:30")},
                            {"ghs_name", QStringLiteral("李四")}, {"ygmc", QStringLiteral("张三")}, {"Chain_ID", QStringLiteral("01")},
                            {"Wxjl_ID", QStringLiteral("WX0001")}};
        Answer a;
        a.status = p().Update_WxPj(acc(), a.msg, a.djid, ole(packet({part})), ole(packet({h})));
        return a;
    }
};

} // namespace

// Runs the cases against one shop and one proxy, one after another, and then shows that
// neighbouring ordinary values still book, so that a method refusing everything would fail too.
TEST_P(BadInput, NonsenseIsRefusedAndWritesNothing)
{
    Counter c(GetParam());
    // 1e14 still fits Currency, whose 64 bits of ten-thousandths end near 9.22e14. The value
    // therefore gets through conversion and the wire, and the method's own limit has to refuse it.
    const double big = 1e14;
    // 2^62 and its negative both fit a qint64, so they arrive as valid integers and must be
    // stopped by the limit on points.
    const qint64 huge = qint64(1) << 62;
    // The call takes the Counter as an argument, which lets the loop run each entry on the shop it
    // also measures. message is compared in full, so a changed wording on the server needs a
    // change here.
    struct Case {
        const char* what;
        std::function<Answer(Counter&)> call;
        QString message;
    };
    // Each entry has one thing wrong and is ordinary otherwise: transfer(-big, big) has its signs
    // right, and the text '10' would be a fine amount if it were not text. A flag is refused with
    // its value shown as 1, which is why true is expected to read as 1.
    const std::vector<Case> cases = {
        {"a top-up of 1e14", [&](Counter& x) { return x.topUp(m(big), m(0)); }, QStringLiteral("实收金额过大，请重新输入！")},
        {"a top-up bonus of 1e14", [&](Counter& x) { return x.topUp(m(10), m(big)); }, QStringLiteral("赠送金额过大，请重新输入！")},
        {"an expense of 1e14", [&](Counter& x) { return x.expense(m(big)); }, QStringLiteral("金额过大，请重新输入！")},
        {"a deposit of 1e14", [&](Counter& x) { return x.deposit(m(big)); }, QStringLiteral("金额过大，请重新输入！")},
        {"a transfer of 1e14", [&](Counter& x) { return x.transfer(-big, big); }, QStringLiteral("转出金额过大，请重新输入！")},
        {"a top-up paid as the text 'abc'", [](Counter& x) { return x.topUp(QStringLiteral("abc"), m(0)); }, QStringLiteral("字段[ssje]的值不正确：abc")},
        {"a top-up paid as the text '10'", [](Counter& x) { return x.topUp(QStringLiteral("10"), m(0)); }, QStringLiteral("字段[ssje]的值不正确：10")},
        {"a top-up bonus as a flag", [](Counter& x) { return x.topUp(m(10), true); }, QStringLiteral("字段[yhje]的值不正确：1")},
        {"points of 1.5", [](Counter& x) { return x.points(1.5); }, QStringLiteral("字段[M_Integral]的值不正确：1.5")},
        {"a deposit of true", [](Counter& x) { return x.deposit(true); }, QStringLiteral("字段[je]的值不正确：1")},
        {"a transfer with its signs reversed", [](Counter& x) { return x.transfer(7, -7); }, QStringLiteral("转账金额必须大于0！")},
        {"a till sale with stored value -30", [](Counter& x) { return x.till({.xj = 80, .czk = -30}); },
         QStringLiteral("储值卡付款-30.00元与实收金额50.00元正负相反，不能保存！")},
        {"a till sale of 50 paid with stored value 150 and cash -100", [](Counter& x) { return x.till({.xj = -100, .czk = 150}); },
         QStringLiteral("现金付款-100.00元与实收金额50.00元正负相反，不能保存！")},
        {"a top-up bonus of -20 on 10 paid", [](Counter& x) { return x.topUp(m(10), m(-20)); },
         QStringLiteral("赠送金额-20.00元与实收金额10.00元正负相反，不能保存！")},
        {"a repair part priced -15", [](Counter& x) { return x.repairPart(-15); }, QStringLiteral("商品[保护壳]的单价不能小于0！")},
        {"a points change of 2^62", [&](Counter& x) { return x.points(QVariant::fromValue(huge)); }, QStringLiteral("积分过大，请重新输入！")},
        {"a points change of -2^62", [&](Counter& x) { return x.points(QVariant::fromValue(-huge)); }, QStringLiteral("积分过大，请重新输入！")},
    };
    // Taken once, after set-up. As refusals change nothing, the same text stays valid for the
    // whole loop; if one case did write, the cases after it would fail this comparison as well, so
    // look at the first failure.
    const QString before = c.written();
    for (const Case& k : cases) {
        // Adds the case's description to any failure below, which would otherwise give just the
        // same line for all cases.
        SCOPED_TRACE(k.what);
        const Answer a = k.call(c);
        EXPECT_NE(a.status, 0);
        EXPECT_EQ(a.msg, k.message);
        EXPECT_EQ(c.written(), before);
        // An answered echo shows that the refusal did not cost the client its connection.
        EXPECT_EQ(c.p().EchoString(QStringLiteral("still here")), QStringLiteral("still here"));
    }
    // the same methods with what the boxes take still book
    EXPECT_EQ(c.topUp(m(999999999), m(0)).status, 0);
    // Paid and bonus have the same sign here, unlike the refused 10 with -20, so a negative bonus
    // is fine as long as the paid amount is negative too.
    EXPECT_EQ(c.topUp(m(-10), m(-5)).status, 0) << "a deduction with its bonus taken back";
    EXPECT_EQ(c.transfer(-7, 7).status, 0);
    // The member already holds 1000 points, so the balance goes past 999999999. The limit applies
    // to the change, not to the balance that results.
    EXPECT_EQ(c.points(qint64(999999999)).status, 0);
    // 20 in cash and 30 of stored value make up the 50 of the sale, both with its sign: the
    // accepted counterpart of the two refused tender splits.
    const Answer sale = c.till({.xj = 20, .czk = 30});
    EXPECT_EQ(sale.status, 0) << sale.msg.toStdString();
}

// A number past what the engine holds reads as the system's message, not the engine's words.
TEST_P(BadInput, EngineOverflowReadsAsTheSystemsMessage)
{
    Counter c(GetParam());
    // The engines need different statements to overflow. PostgreSQL fails on 32-bit integer
    // addition, whereas SQLite would turn an overflowing sum into a float, so abs() of the
    // smallest 64-bit integer is used there. That integer is written as a subtraction because its
    // digits alone exceed the integer range.
    const QString sql = GetParam() == "postgresql" ? QStringLiteral("select 2147483647::integer + 1 as x")
                                                   : QStringLiteral("select abs(-9223372036854775807 - 1) as x");
    const testkit::Answer a = testkit::query(c.p(), c.acc(), sql);
    EXPECT_NE(a.status, 0);
    EXPECT_EQ(a.msg, QStringLiteral("数值超出范围，请检查输入的数字！"));
}

// What a shop could not mean on the other methods that take amounts, dates, quantities, points and
// texts: each is refused with the system's own message, writes nothing, and the connection goes on.
TEST_P(BadInput, AmountsDatesQuantitiesAndTextsNoShopMeansAreRefused)
{
    Counter c(GetParam());
    // The last day accepted is one year from today, so it is computed at run time. Run on
    // 2024-03-15, last is 2025-03-15 and pastLast is 2025-03-16, the first day refused.
    const QString last = QDate::currentDate().addYears(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString pastLast = QDate::currentDate().addYears(1).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Builds the expected date refusal. The day is quoted just as it was sent, so a date sent with
    // a time part must come back with it.
    const auto outside = [&](const QString& day) { return QStringLiteral("单据日期[%1]超出范围（2000-01-01 至 %2）！").arg(day, last); };
    const QVariantMap named{{"P_Name", QStringLiteral("保护壳")}};
    // A sale of P002 at 35 to K001. The header amount is computed from the lines, so a strange
    // quantity does not also make the totals disagree.
    const auto sale = [](Counter& x, const QString& rq, double sl, const QVariantMap& more = {}) {
        const QList<QVariantMap> lines{line("P002", QString(), 35, sl, {{"P_Name", QStringLiteral("保护壳")}})};
        QVariantMap h = head("K001", A, amountOf(lines), 0, {{"rq", rq}});
        // Applied after head() has filled the header, so an entry in more replaces the field of
        // that name or adds it.
        for (auto it = more.cbegin(); it != more.cend(); ++it) h[it.key()] = it.value();
        return x.post("Save_PfXs", lines, h);
    };
    // Creates a cash account with an opening balance. The name is the same in the refused case and
    // in the accepted call at the end, which works because the refusal left no account behind.
    const auto settlement = [](Counter& x, const QVariant& opening) {
        Answer a;
        a.status = x.p().Update_Settlement(x.acc(), a.msg, ole(mmtest::record({{"Settlement", QStringLiteral("新账户")}, {"S_Money", opening},
                                                                             {"zt", 1}, {"Old_Settlement", QString()}, {"jhqk", false},
                                                                             {"xsqk", false}})));
        return a;
    };
    // Creates customer K009 with an opening debt. The number is reused by the refused cases and by
    // the final accepted call, so a refusal that stored the customer would get in the way of the
    // later ones.
    const auto customer = [](Counter& x, const QString& name, const QVariant& opening) {
        Answer a;
        a.status = x.p().Update_Khxx(x.acc(), a.msg, ole(mmtest::record({{"C_ID", QStringLiteral("K009")}, {"C_Name", name},
                                                                        {"C_Money", opening}, {"U_Name", QStringLiteral("admin")}})), 0);
        return a;
    };
    // An expense of 10, well inside the amount limit, so the date decides the answer.
    const auto expenseOn = [](Counter& x, const QString& rq) {
        Answer a;
        a.status = x.p().Update_Money_FyZc(x.acc(), a.msg,
                                           ole(mmtest::record({{"add", 0}, {"mc", QStringLiteral("房租")}, {"je", m(10)}, {"rq", rq},
                                                               {"Personnel_Name", QStringLiteral("小王")}, {"Settlement", QStringLiteral("现金")},
                                                               {"bz", QString()}, {"zt", 0}, {"U_Name", QStringLiteral("admin")}, {"id", 0}})));
        return a;
    };
    struct Case {
        const char* what;
        std::function<Answer(Counter&)> call;
        QString message;
    };
    // The amounts of 1e10 lie above the 999999999 accepted at the end. The dates cover both sides
    // of the allowed span, and the quantities have more decimals than the four allowed.
    const std::vector<Case> cases = {
        {"a new account opening at 1e10", [&](Counter& x) { return settlement(x, m(1e10)); }, QStringLiteral("期初金额过大，请重新输入！")},
        {"a new customer owing 1e10", [&](Counter& x) { return customer(x, QStringLiteral("客户九"), m(1e10)); },
         QStringLiteral("期初金额过大，请重新输入！")},
        {"a supplier prepayment of 1e10", [](Counter& x) { return x.pay(false, QStringLiteral("G001"), {}, true, 1e10); },
         QStringLiteral("付款金额过大，请重新输入！")},
        {"a customer payment of 1e10", [](Counter& x) { return x.pay(true, QStringLiteral("K001"), {}, true, 1e10); },
         QStringLiteral("收款金额过大，请重新输入！")},
        {"a sale dated 9999-12-31", [&](Counter& x) { return sale(x, QStringLiteral("9999-12-31"), 1); }, outside(QStringLiteral("9999-12-31"))},
        {"a sale dated 1899-12-30", [&](Counter& x) { return sale(x, QStringLiteral("1899-12-30 00:00:00"), 1); },
         outside(QStringLiteral("1899-12-30 00:00:00"))},
        {"a sale dated a year and a day ahead", [&](Counter& x) { return sale(x, pastLast, 1); }, outside(pastLast)},
        {"a receipt dated 9999-12-31", [&](Counter& x) { return x.post("Save_cgjh", {line("P002", "", 20, 1)}, head("G001", A, 20, 0, {{"rq", QStringLiteral("9999-12-31")}})); },
         outside(QStringLiteral("9999-12-31"))},
        {"a supplier payment dated 1899-12-30", [](Counter& x) {
             // the payment's date is its header's; the fixture's is 2024-03-16
             Answer a;
             const QVariantMap h{{"Ghs_id", QStringLiteral("G001")}, {"Ghs_Name", QStringLiteral("G001")}, {"fkje", cur(10)}, {"yhje", cur(0)},
                                 {"fkfs", QStringLiteral("现金")}, {"ygmc", QStringLiteral("张三")}, {"rq", QStringLiteral("1899-12-30")},
                                 {"bz", QString()}, {"U_Name", QStringLiteral("admin")}, {"Yfk", true}};
             // The payment has no detail rows; shape gives packet() the fields that such a row
             // would have.
             const QVariantMap shape{{"fk_zt", false}, {"id", QString()}, {"hkje", cur(0)}, {"yhje", cur(0)}};
             a.status = x.p().Update_Ghszw(x.acc(), a.msg, ole(packet({h})), ole(packet({}, shape)));
             return a;
         },
         outside(QStringLiteral("1899-12-30"))},
        {"an expense dated 9999-12-31", [&](Counter& x) { return expenseOn(x, QStringLiteral("9999-12-31")); }, outside(QStringLiteral("9999-12-31"))},
        {"a sale of 0.000000001", [&](Counter& x) { return sale(x, QStringLiteral("2024-03-15"), 0.000000001); },
         QStringLiteral("商品[保护壳]的数量最多保留4位小数！")},
        {"a loss of 1.23456", [&](Counter& x) { return x.post("Save_KcBs", {line("P002", "", 20, 1.23456, named)}, head("", A)); },
         QStringLiteral("商品[保护壳]的数量最多保留4位小数！")},
        {"a points change as the text 'abc'", [](Counter& x) { return x.points(QStringLiteral("abc")); }, QStringLiteral("字段[M_Integral]的值不正确：abc")},
        {"a points change as true", [](Counter& x) { return x.points(true); }, QStringLiteral("字段[M_Integral]的值不正确：1")},
        {"a top-up paid null", [](Counter& x) { return x.topUp(QVariant(), m(0)); }, QStringLiteral("字段[ssje]的值不正确：空")},
        {"a till sale to a member id cut by a NUL", [](Counter& x) {
             // The id holds M001, a NUL and an x. Cut at the NUL it would read as the existing
             // member M001, so it has to be refused instead of booking the sale to that member.
             // The payment matches the price, leaving the id as the one fault.
             Answer a;
             a.status = x.p().Save_HyXs(x.acc(), a.msg, a.djid, ole(packet({tillLine("P002", "", 50, 1)})),
                                        ole(packet({tillHead(QStringLiteral("M001") + QChar(0) + QStringLiteral("x"), {.xj = 50})})));
             return a;
         },
         QStringLiteral("输入的文字含有无效字符，请重新输入！")},
        {"a sale with a remark of a million characters", [&](Counter& x) { return sale(x, QStringLiteral("2024-03-15"), 1, {{"bz", QString(1000000, u'备')}}); },
         QStringLiteral("输入的文字过长，请重新输入！")},
        {"a customer name one past its column", [&](Counter& x) { return customer(x, QString(201, u'名'), m(0)); },
         QStringLiteral("客户名称不能超过200个字符！")},
    };
    // Adds the two tables that settlement() and customer() insert into. Row counts are enough
    // here, since those helpers try to create new rows.
    const auto everything = [&] {
        return c.written() + u'|' + QString::number(c.scalar("select count(*) from Settlement")) + u'|'
            + QString::number(c.scalar("select count(*) from CustomerBasic"));
    };
    const QString before = everything();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Answer a = k.call(c);
        EXPECT_NE(a.status, 0);
        EXPECT_EQ(a.msg, k.message);
        // Compares with the state before the first case, so an account or customer left by any
        // refused call fails here.
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(c.p().EchoString(QStringLiteral("still here")), QStringLiteral("still here"));
    }
    // the edges still book: the first and the last day, four decimals, the cap, a name that fits
    for (const QString& day : {QStringLiteral("2000-01-01"), last}) {
        const Answer a = sale(c, day, 1);
        EXPECT_EQ(a.status, 0) << day.toStdString() << ": " << a.msg.toStdString();
    }
    // 1.2345 has exactly four decimals, one fewer than the refused 1.23456. The two sales above
    // took one piece each, so 18 of the 20 received are left to cover it.
    EXPECT_EQ(c.post("Save_KcBs", {line("P002", "", 20, 1.2345, named)}, head("", A)).status, 0);
    EXPECT_EQ(settlement(c, m(999999999)).status, 0);
    // The limit counts characters, not bytes: 200 of these characters are 600 bytes in UTF-8 and
    // still fit, while 201 are refused above. The opening amount is at its accepted edge in the
    // same call.
    const Answer fits = customer(c, QString(200, u'名'), m(999999999));
    EXPECT_EQ(fits.status, 0) << fits.msg.toStdString();
}
