// Repair orders through the server: intake and its change, repair items, the parts issue of a
// dispatch (a serial part and a quantity part), its refusal when made twice, and its undo.
#include "test_postings_fixture.h"
#include "server_access/PostingKey.h"

using namespace pt;

namespace {

// The parameter is an engine name from testEngines(), so each TEST_P below runs once per engine.
// The class holds no state; a test builds its own Workshop from GetParam().
class RepairMethods : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, RepairMethods, ::testing::ValuesIn(testkit::testEngines()));

// The default warehouse of part() and the one in the dispatch head. The expected refusal texts
// spell the same name out, so a change here has to be made there too.
const QString A = QStringLiteral("仓库A");

// Money comes back as a double, so it is compared within half of the fourth decimal place and not
// exactly.
#define EXPECT_MONEY(x, y) EXPECT_NEAR((x), (y), 0.00005)

// The id decides the kind of call: empty gives "zt" = true, a new order, and a given number gives
// "zt" = false, a change of that order. The customer name carries blanks on both sides on purpose
// of the check that it is stored as "李四".
QVariantMap intake(const QString& id = QString())
{
    return {{"u_id", QStringLiteral("01")},         {"Wxjl_ID", id},
            {"Wxjl_Khmc", QStringLiteral(" 李四 ")}, {"Wxjl_Lxr", QStringLiteral("李四")},
            {"Wxjl_Lxdh", QStringLiteral("13700000000")}, {"Wxjl_Lxdz", QStringLiteral("东街1号")},
            {"Wxjl_Ch", QStringLiteral("IMEI1")},    {"Wxjl_Ys", QStringLiteral("黑")},
            {"Wxjl_Xsrq", QStringLiteral("2023-05-01")}, {"Wxjl_Bxzt", 1},
            {"Wxjl_Spmc", QStringLiteral("手机")},    {"Wxjl_Pz", QString()},
            {"Wxjl_Spbz", QString()},                {"Wxjl_djrq", QStringLiteral("2024-03-15")},
            {"Wxjl_Wxzt", 2},                        {"Wxjl_jbr", QStringLiteral("张三")},
            {"Wxjl_Gzsm", QStringLiteral("不开机")},  {"Wxjl_Wxbz", QString()},
            {"U_Name", QStringLiteral("admin")},     {"zt", id.isEmpty()},
            {"Chain_ID", QStringLiteral("01")}};
}

// A part line of the dispatch as the dialog fills it from the estimate.
QVariantMap part(const QString& pid, const QString& ch, double dj, double sl, const QString& w = A)
{
    // An empty ch marks a quantity part, a filled one a serial unit. The line total is derived,
    // for example 25 × 3 = 75. No cost is sent: the booked rows have to take theirs from the
    // stock.
    return {{"P_ID", pid}, {"p_Name", QString()}, {"P_Brand", QString()}, {"P_Unit", QString()}, {"dj", cur(dj)}, {"sl", sl},
            {"zje", cur(dj * sl)}, {"bz", QString()}, {"Kc_SP", 0}, {"ckmc", w}, {"ch", ch}, {"dzl", 1.0}, {"ys", QString()}};
}

QVariantMap dispatchHead(const QString& order)
{
    // The time is given to the minute; the booked rows are expected to hold it with seconds,
    // "2024-03-15 14:30:00".
    return {{"u_id", QStringLiteral("01")}, {"u_name", QStringLiteral("admin")}, {"ckmc", A}, {"bz", QVariant()},
            {"rq", QStringLiteral("2024-03-15 14:30")}, {"ghs_name", QStringLiteral("李四")}, {"fkfs", QString()},
            {"ghs_id", QString()}, {"ygmc", QStringLiteral("张三")}, {"Chain_ID", QStringLiteral("01")}, {"Wxjl_ID", order}};
}

// A shop with parts in stock and short calls for the three repair methods. Each call returns an
// Answer, so a test can check status, message and document number together.
class Workshop : public Shop {
public:
    explicit Workshop(const std::string& engine) : Shop(engine)
    {
        // Stock for the figures below: units S1 and S2 at 1000 each and ten of P002 at 20. A
        // constructor cannot use ASSERT, so a failure here is reported but the test goes on.
        EXPECT_EQ(post("Save_cgjh", {line("P001", "S1", 1000, 1), line("P001", "S2", 1000, 1), line("P002", "", 20, 10)}, head("G001", A)).status, 0);
    }
    // On success msg holds the order number, on a refusal it holds the text for the user, so
    // status has to be looked at first.
    Answer intakeCall(const QVariantMap& rec)
    {
        Answer a;
        a.status = p().Update_Wxjldj(acc(), a.msg, ole(packet({rec})));
        return a;
    }
    // An in-shop order taken in and estimated (state 4).
    QString estimatedOrder()
    {
        Answer a = intakeCall(intake());
        EXPECT_EQ(a.status, 0) << a.msg.toStdString();
        // The state is set straight in the table. No estimate is posted, so the order has no parts
        // or repair items of its own, and the parts come entirely from the issue call.
        ts.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 4 where Wxjl_ID = '%1'").arg(a.msg));
        return a.msg;
    }
    Answer issue(const QString& order, const QList<QVariantMap>& parts)
    {
        Answer a;
        // The extra P002 row handed to packet() is no line of the issue: with an empty parts list,
        // as at the end of IssueRefusals, the stock is expected to stay unchanged.
        a.status = p().Update_WxPj(acc(), a.msg, a.djid, ole(packet(parts, part("P002", "", 0, 1))), ole(packet({dispatchHead(order)})));
        return a;
    }
    // A default argument is evaluated at each call, so undo(order) asks for a key every time. Pass
    // the key explicitly to send the same undo again.
    Answer undo(const QString& order, const QString& key = tp::newPostingKey())
    {
        Answer a;
        a.status = p().Delete_WxPj(acc(), a.msg, order, key);
        return a;
    }
    int state(const QString& order) { return int(scalar(QStringLiteral("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = '%1'").arg(order))); }
    // The parts' stock cost the completion proposes.
    double partsCost(const QString& order)
    {
        // Issued rows carry a negative sl, so the sign is turned to get a positive cost: 1000 × 1
        // + 20 × 3 = 1060. Without rows, coalesce gives 0.
        return scalar(QStringLiteral("select coalesce(sum(cb * -sl), 0) from StockChange where id = '%1'").arg(order));
    }
};

} // namespace

TEST_P(RepairMethods, IntakeMakesTheOrderAndChangesItOnlyInState0)
{
    Workshop w(GetParam());
    Answer a = w.intakeCall(intake());
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    const QString order = a.msg; // the number, not a message
    EXPECT_TRUE(order.startsWith("WX")) << order.toStdString();
    // The prefix "WX" and twelve more characters.
    EXPECT_EQ(order.size(), 14);
    const tp::DataPacket r = w.q(QStringLiteral("select Wxjl_Khmc, Wxjl_Khwxzt, Wxjl_Wxzt, Wxjl_Bxzt, U_Name, Chain_ID, Wxjl_jrrq, Wxjl_Gj_Wxxm, "
                                                "Wxjl_Pg_Yg, Wxjl_Qj_je, Wxjl_Wg_cb from Wxjl where Wxjl_ID = '%1'").arg(order));
    // An ASSERT, because the cell checks below need the row to exist.
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), "李四");
    EXPECT_EQ(num(r.cell(0, 1)), 0);
    EXPECT_EQ(num(r.cell(0, 2)), 2);
    EXPECT_EQ(num(r.cell(0, 3)), 1);
    EXPECT_EQ(r.cell(0, 4).toString(), "admin");
    EXPECT_EQ(r.cell(0, 5).toString(), "01");
    // The intake sends no Wxjl_jrrq. Its value is not known to the test, so just the length of a
    // "yyyy-MM-dd HH:mm:ss" text is checked.
    EXPECT_EQ(r.cell(0, 6).toString().size(), 19);
    // The columns from here on are not part of the intake and have to start as empty text or 0.
    EXPECT_EQ(r.cell(0, 7).toString(), "");
    EXPECT_EQ(r.cell(0, 8).toString(), "");
    EXPECT_EQ(num(r.cell(0, 9)), 0);
    EXPECT_EQ(num(r.cell(0, 10)), 0);
    // The same data sent as new a second time makes a second order; equal intakes are not merged.
    EXPECT_NE(w.intakeCall(intake()).msg, order);

    // a change in state 0 keeps the number and the operator who took it in
    QVariantMap change = intake(order);
    change["Wxjl_Lxdh"] = QStringLiteral("13711111111");
    change["U_Name"] = QStringLiteral("other");
    Answer b = w.intakeCall(change);
    EXPECT_EQ(b.status, 0) << b.msg.toStdString();
    EXPECT_EQ(b.msg, order);
    EXPECT_EQ(w.text(QStringLiteral("select Wxjl_Lxdh from Wxjl where Wxjl_ID = '%1'").arg(order)), "13711111111");
    EXPECT_EQ(w.text(QStringLiteral("select U_Name from Wxjl where Wxjl_ID = '%1'").arg(order)), "admin");

    // once estimated, the intake is fixed; an unknown order is refused
    w.ts.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 4 where Wxjl_ID = '%1'").arg(order));
    change["Wxjl_Lxdh"] = QStringLiteral("000");
    Answer c = w.intakeCall(change);
    EXPECT_NE(c.status, 0);
    EXPECT_EQ(c.msg, QStringLiteral("维修单[%1]已经进入后续维修环节，不能修改登记信息！").arg(order));
    EXPECT_EQ(w.text(QStringLiteral("select Wxjl_Lxdh from Wxjl where Wxjl_ID = '%1'").arg(order)), "13711111111");
    // A number that is given but not found is refused, not taken as a new order.
    Answer d = w.intakeCall(intake(QStringLiteral("WX000")));
    EXPECT_NE(d.status, 0);
    EXPECT_EQ(d.msg, "维修单[WX000]不存在！");
}

TEST_P(RepairMethods, RepairItems)
{
    Workshop w(GetParam());
    // The item's id and remark may carry blanks, which are expected to be trimmed. The price is
    // twice the cost, so 30 gives 60. Wxxm_zt is sent as null, and a new item then reads 0.
    const auto item = [](const QString& id, const QString& name, double cb, bool isNew) {
        return QVariantMap{{"Wxxm_ID", id}, {"Wxxm_Mc", name}, {"Wxxm_Cb", cur(cb)}, {"Wxxm_dj", cur(cb * 2)},
                           {"Wxxm_yg", QStringLiteral("张三")}, {"Wxxm_tc", cur(5)}, {"Wxxm_bz", QStringLiteral(" 备注 ")},
                           {"Wxxm_zt", QVariant()}, {"zt", isNew}};
    };
    const auto save = [&](const QVariantMap& m) {
        Answer a;
        a.status = w.p().Update_Wxxm(w.acc(), a.msg, ole(packet({m})));
        return a;
    };
    EXPECT_EQ(save(item(" 00001 ", "换屏幕", 30, true)).status, 0);
    const tp::DataPacket r = w.q("select Wxxm_ID, Wxxm_Mc, Wxxm_Mcjm, Wxxm_Cb, Wxxm_dj, Wxxm_tc, Wxxm_bz, Wxxm_zt from Wxxm");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), "00001");
    // The short code is built from the first pinyin letters of the name: huan, ping, mu gives
    // "hpm". It follows the name on a change as well, where 换电池 gives "hdc".
    EXPECT_EQ(r.cell(0, 2).toString(), "hpm");
    EXPECT_MONEY(num(r.cell(0, 3)), 30);
    EXPECT_MONEY(num(r.cell(0, 4)), 60);
    EXPECT_EQ(r.cell(0, 6).toString(), "备注");
    EXPECT_EQ(num(r.cell(0, 7)), 0);

    Answer dup = save(item("00001", "换电池", 10, true));
    EXPECT_NE(dup.status, 0);
    EXPECT_EQ(dup.msg, "维修编号[00001]已经存在，请重新输入！");
    // a change keeps the disabled flag the list switched
    w.ts.exec("update Wxxm set Wxxm_zt = 1");
    // The call sends Wxxm_zt as null again, yet the 1 set above has to survive, so a change must
    // not write that column from the packet.
    EXPECT_EQ(save(item("00001", "换电池", 10, false)).status, 0);
    EXPECT_EQ(w.text("select Wxxm_Mc from Wxxm where Wxxm_ID = '00001'"), "换电池");
    EXPECT_EQ(w.text("select Wxxm_Mcjm from Wxxm where Wxxm_ID = '00001'"), "hdc");
    EXPECT_EQ(w.scalar("select Wxxm_zt from Wxxm where Wxxm_ID = '00001'"), 1);
    // A change of an unknown id is refused and does not insert the item.
    EXPECT_NE(save(item("00009", "x", 1, false)).status, 0);
    EXPECT_EQ(save(item("", "x", 1, true)).msg, "维修编号不能为空，请重新输入！");
    // A name of one blank counts as empty, so the check has to come after trimming.
    EXPECT_EQ(save(item("00002", " ", 1, true)).msg, "维修名称不能为空，请重新输入！");
    // None of the refused calls left a row behind.
    EXPECT_EQ(w.scalar("select count(*) from Wxxm"), 1);
}

TEST_P(RepairMethods, PartsIssueOnceAndItsUndo)
{
    Workshop w(GetParam());
    const QString order = w.estimatedOrder();
    // The id of the row that holds S1 in stock. It is compared after the undo, to tell a restored
    // lot from a newly made one.
    const qint64 lotS1 = qint64(w.scalar("select Auto_ID from StockChange where ch = 'S1' and T_SL > 0"));
    const QString before = w.fingerprint();

    Answer a = w.issue(order, {part("P001", "S1", 1500, 1), part("P002", "", 25, 3)});
    ASSERT_EQ(a.status, 0) << a.msg.toStdString();
    // The issue has no number of its own; its rows are booked under the order number, which
    // partsCost() and the queries below rely on.
    EXPECT_EQ(a.djid, order);
    EXPECT_EQ(w.state(order), 5);
    // Ordering by Auto_ID gives the rows in the order of the parts list: row 0 is S1, row 1 is
    // P002.
    const tp::DataPacket rows = w.q(QStringLiteral("select P_ID, ch, sl, dj, cb, T_SL, ztsm, W_Name, DW_Name, Personnel_Name, Date_Time, KC_sl "
                                                   "from StockChange where id = '%1' and zt = 17 order by Auto_ID").arg(order));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.cell(0, 1).toString(), "S1");
    EXPECT_EQ(num(rows.cell(0, 2)), -1);
    EXPECT_EQ(num(rows.cell(1, 2)), -3);
    EXPECT_MONEY(num(rows.cell(0, 3)), 1500);
    EXPECT_MONEY(num(rows.cell(1, 4)), 20);
    for (int i = 0; i < 2; ++i) {
        // A row that takes goods out leaves no quantity open on itself.
        EXPECT_EQ(num(rows.cell(i, 5)), 0);
        EXPECT_EQ(rows.cell(i, 6).toString(), "维修出库");
        EXPECT_EQ(rows.cell(i, 7).toString(), A);
        EXPECT_EQ(rows.cell(i, 8).toString(), "李四");
        EXPECT_EQ(rows.cell(i, 9).toString(), "张三");
        EXPECT_EQ(rows.cell(i, 10).toString(), "2024-03-15 14:30:00");
    }
    // KC_sl is the quantity left after the row: 10 − 3 = 7.
    EXPECT_EQ(num(rows.cell(1, 11)), 7);
    EXPECT_TRUE(w.inStock("S1").isEmpty());
    EXPECT_EQ(w.qty("P001", A), 1);
    EXPECT_EQ(w.qty("P002", A), 7);
    // The stock figure and the sum of the open lots are kept separately, so both have to come to
    // 7.
    EXPECT_NEAR(w.lots("P002", A), 7, 1e-9);
    EXPECT_MONEY(w.partsCost(order), 1000 + 60);

    // a second issue of the same order is refused and books nothing
    const QString issued = w.fingerprint();
    // S2 is still in stock, so the refusal can come only from the state of the order.
    Answer again = w.issue(order, {part("P001", "S2", 1500, 1)});
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(again.msg, "该维修单已经派工出库！");
    EXPECT_EQ(w.fingerprint(), issued);
    EXPECT_EQ(w.inStock("S2"), QStringList{A});

    // the undo puts back exactly what left: units on their own lot, quantities, cost
    const QString key = tp::newPostingKey();
    Answer u = w.undo(order, key);
    ASSERT_EQ(u.status, 0) << u.msg.toStdString();
    EXPECT_EQ(w.state(order), 4);
    // The undo removes the issue's rows; it does not book opposite ones.
    EXPECT_EQ(w.scalar(QStringLiteral("select count(*) from StockChange where id = '%1'").arg(order)), 0);
    EXPECT_EQ(w.scalar("select Auto_ID from StockChange where ch = 'S1' and T_SL > 0"), lotS1);
    // sent again under its key (its answer lost), it is answered as done and does nothing more
    const QString undone = w.fingerprint();
    const Answer resent = w.undo(order, key);
    EXPECT_EQ(resent.status, 0) << resent.msg.toStdString();
    EXPECT_EQ(w.fingerprint(), undone);
    // all but the undo's key is as before the issue
    w.ts.exec(QStringLiteral("delete from Sys_PostKey where Client_Key = '%1'").arg(key));
    EXPECT_EQ(w.fingerprint(), before);
    EXPECT_MONEY(w.cost("P001", A), 1000);
    EXPECT_MONEY(w.cost("P002", A), 20);
    EXPECT_NEAR(w.lots("P002", A), 10, 1e-9);
    // This call has a key of its own, so it is not answered as a repeat but judged by the order's
    // state, which is 4 again.
    Answer u2 = w.undo(order);
    EXPECT_NE(u2.status, 0);
    EXPECT_EQ(u2.msg, QStringLiteral("维修单[%1]不是已派工的状态，不能取消派工出库！").arg(order));

    // dispatched again after the cancel, the parts go out again
    EXPECT_EQ(w.issue(order, {part("P001", "S1", 1500, 1)}).status, 0);
    EXPECT_TRUE(w.inStock("S1").isEmpty());
    // The cost covers S1 alone, which shows that nothing of the first issue is still counted.
    EXPECT_MONEY(w.partsCost(order), 1000);
}

TEST_P(RepairMethods, IssueRefusals)
{
    Workshop w(GetParam());
    const QString order = w.estimatedOrder();
    // A second order left in state 0, for the case that needs one not yet estimated.
    const QString registered = w.intakeCall(intake()).msg;
    struct Case {
        const char* what;
        QString order;
        QList<QVariantMap> parts;
        QString message;
    };
    // In the first case a valid part comes before the missing unit, so a refusal halfway must
    // leave the first part unbooked too. Eleven is one more than the ten in stock. The lines send
    // no goods name, so the one in the message comes from the goods record.
    const QList<Case> cases = {
        {"serial part not in stock", order, {part("P002", "", 25, 1), part("P001", "S7", 1500, 1)}, QStringLiteral("串号[S7]不在仓库[仓库A]的库存中！")},
        {"quantity short", order, {part("P002", "", 25, 11)}, QStringLiteral("[保护壳]库存数量小于出库数量。")},
        {"order not estimated", registered, {part("P002", "", 25, 1)},
         QStringLiteral("维修单[%1]不是已估价待派工的状态，不能派工出库！").arg(registered)},
        {"unknown order", QStringLiteral("WX1"), {part("P002", "", 25, 1)}, QStringLiteral("维修单[WX1]不存在！")},
    };
    const QString before = w.fingerprint();
    for (const Case& k : cases) {
        Answer a = w.issue(k.order, k.parts);
        EXPECT_NE(a.status, 0) << k.what;
        EXPECT_EQ(a.msg, k.message) << k.what;
        EXPECT_EQ(w.fingerprint(), before) << k.what;
    }
    EXPECT_EQ(w.state(order), 4);

    // an estimate of repair items only: nothing issued, the order dispatched
    Answer e = w.issue(order, {});
    EXPECT_EQ(e.status, 0) << e.msg.toStdString();
    EXPECT_EQ(w.state(order), 5);
    // The state has moved from 4 to 5, yet the fingerprint is equal: it does not cover the order's
    // state, which is why state() is checked on its own.
    EXPECT_EQ(w.fingerprint(), before);
    // An issue without parts can be undone as well, though there are no rows to take back.
    EXPECT_EQ(w.undo(order).status, 0);
    EXPECT_EQ(w.state(order), 4);
}
