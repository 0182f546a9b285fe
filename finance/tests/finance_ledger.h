#pragma once
// Shared by the figures tests of the operating statement, the business history, the business report,
// the shift figures and the cash and bank window: a small ledger posted through the server's own methods, with the packets
// the sales, purchasing, inventory, members, till and repair forms send, before the program starts
// (a case adds what it needs in seed(), after the ledger).
//
// The shop, on top of FinanceTest's: warehouses 总仓 and 分仓 (admin's; 分仓 also 小王's) and 外仓;
// branch 02 分店 (and 03 停店, stopped); operator 小王 of 分店 (password "1"); goods P002 保护壳 and
// P003 充电器 (quantity goods); suppliers G001 华为代理 and G009 停用商 (stopped); customers K001 客户一
// and K002 华南客户; members H001 会员张 and H002 挂失会员 (lost).
//
// The ledger. E is forty days before today T (so another day and another month); every document
// is posted on T unless its date says E. Unit costs follow the moving average.
//   1  opening stock  admin  P003 4 @ 10 into 分仓                        kind 1, 40
//   2  purchase       admin  E, 总仓, G001, P002 10 @ 20, paid 200      kind 2, 200; 总仓 cost 20
//                            (invoice FP778, remark 进货备注)
//   3  purch. return  admin  总仓, G001, P002 2 @ 18, refunded 36       kind 3, −36 at cost 20
//   4  sale           admin  总仓, K001, P002 5 @ 50 = 250, paid 140, discount 10, arrears 100; cost 100
//   5  sales return   admin  of the sale, P002 1 @ 50, refunded 50; cost −20
//   6  payment        admin  K001 pays 60 of the sale in cash (no warehouse, no tenders)
//   7  transfer       admin  P002 2 @ 20 from 总仓 to 分仓                 kinds 7 and 8
//   8  loss           admin  总仓, P002 1 @ 16                             kind 9
//   9  gain           admin  分仓, P002 3 @ 15                             kind 10; 分仓 cost (40+45)/5 = 17
//  10  cost changes   admin  总仓 P002 (1 in stock): 20 → 26, then 26 → 23
//  11  top-up         小王   H001 pays 100 (10 given on top) in cash, branch 02
//  12  till sale      小王   分仓, H001, P002 2 @ 50 = 100: cash 50, stored value 30, WeChat 20; cost 34
//  13  expense        admin  E, 房租 80 from 现金;   income  admin  返利 5 into 银行
//  14  repairs        admin  branch 01, each taken in, moved along its route and settled in cash:
//                            WA route 0 (in warranty), repair point's cost 25, settled 40 on E
//                            WB route 1, repair point's cost 30, settled 80
//                            WC route 2 (in shop), part P003 1 @ 25 from 分仓 (kind 17), own cost 10,
//                            settled 50
//                            WD route 1, cost 35, settled 70, then the settlement cancelled
#include "finance_fixture.h"

#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/tests/posting_packets.h"
#include "client_shell/queries/AccountsSide.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/pCCU.h"


namespace fintest {

using shelltest::Line;
using shelltest::money;
using shelltest::packet;

// Rows of texts as one text, so that a failure reads as the grid does.
inline std::string str(const QStringList& row) { return row.join(QStringLiteral(" | ")).toStdString(); }
inline std::string str(const QList<QStringList>& rows)
{
    std::string out;
    for (const QStringList& r : rows) out += str(r) + "\n";
    return out;
}

class LedgerTest : public FinanceTest {
protected:
    void seed() override
    {
        FinanceTest::seed();
        seedShop();
        postLedger();
    }

    static QString day(QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    static QString month(QDate d) { return d.toString(QStringLiteral("yyyy-MM")); }
    const QDate T = QDate::currentDate();
    const QDate E = QDate::currentDate().addDays(-40);

    // the document numbers, as the server gave them
    QString purchase, purchaseReturn, sale, saleReturn, payment, transfer, loss, gain, till;
    QString wa, wb, wc, wd;

    const tp::doc::Operator admin{QStringLiteral("admin"), QStringLiteral("01"), QStringLiteral("01")};
    const tp::doc::Operator xiaowang{QStringLiteral("小王"), QStringLiteral("02"), QStringLiteral("09")};

private:
    void seedShop()
    {
        ts->exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓'), ('外仓')");
        ts->exec("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('02', '分店', 0), ('03', '停店', 1)");
        ts->exec("insert into Users (id, U_Name, U_Pass, U_Ht, Chain_ID, Chain_Name, U_Money) values ('09', '小王', '" +
                 tp::PasswordHash::make("1", 1) + "', 1, '02', '分店', '1')");
        ts->exec("insert into U_Ware (u_name, w_name) values ('admin', '总仓'), ('admin', '分仓'), ('小王', '分仓')");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Type, P_Specifications, P_RetailPrice, Kc_SP, P_StopUse) values "
                 "('P002', '保护壳', 'BHK', '个', 'K1', '00000003', 50, 0, 0), ('P003', '充电器', 'CDQ', '个', 'C1', '00000003', 30, 0, 0)");
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, P_Type, Provide_Tel, Provide_Money, mr, Provide_Stop) values "
                 "('G001', '华为代理', 'HWDL', '00000001', '13900000001', 0, 1, 0), ('G009', '停用商', 'TYS', '00000001', '', 0, 0, 1)");
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Tel, C_Money, xszk, C_Stop) values "
                 "('K001', '客户一', 'KHY', '13700000001', 0, 1, 0), ('K002', '华南客户', 'HNKH', '', 0, 1, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                 "M_Birthday) values ('H001', '会员张', 'HYZ', '13600000001', '普通', 0, 0, 0, 0, 1, 0, '01-01'), "
                 "('H002', '挂失会员', 'GSHY', '', '普通', 0, 0, 0, 1, 1, 0, '01-01')");
    }

    static QString key() { return shelltest::postingKey(); }
    void expectPosted(int status, const QString& msg, const char* what)
    {
        ASSERT_EQ(status, 0) << what << ": " << msg.toStdString();
    }


    // A document of the sales or purchasing forms; its number.
    QString document(tp::doc::DocKind kind, const QString& party, const QString& warehouse, QDate date, std::initializer_list<Line> lines,
                     double due, double paid, double discount = 0, const QString& returnOf = QString(), const QString& invoice = QString(),
                     const QString& remark = QString())
    {
        using tp::doc::DocKind;
        const bool sales = kind == DocKind::Sale || kind == DocKind::Return;
        tp::doc::DocHeader h;
        h.partyId = party;
        h.partyName = one(sales ? "select C_Name from CustomerBasic where C_ID='" + party + "'"
                                : "select Provide_Name from ProvideBasic where Provide_id='" + party + "'")
                          .toString();
        h.date = date;
        h.warehouse = warehouse;
        h.handler = QStringLiteral("李四");
        h.settlement = QStringLiteral("现金");
        h.due = tp::Currency::fromDouble(due);
        h.paid = tp::Currency::fromDouble(paid);
        h.discount = tp::Currency::fromDouble(discount);
        h.returnOf = returnOf;
        h.invoiceNo = invoice;
        h.remark = remark;
        h.clientKey = key();
        QString msg, djid;
        expectPosted(shelltest::postDocument(*ts, kind, h, lines, admin, msg, djid), msg, "document");
        return djid;
    }

    void openingStock(const char* pid, const QString& warehouse, double cost, double qty)
    {
        using FT = tp::FieldType;
        const tp::OleVariant head = packet({{"p_id", FT::String, 50}, {"w_name", FT::String, 50}, {"Part_CB", FT::Currency, 0},
                                            {"Part_Sl", FT::Currency, 0}, {"P_Unit", FT::String, 20}, {"Chain_ID", FT::String, 20},
                                            {"u_name", FT::String, 20}},
                                           {{"p_id", QString::fromLatin1(pid)}, {"w_name", warehouse}, {"Part_CB", money(cost)},
                                            {"Part_Sl", money(qty)}, {"P_Unit", QStringLiteral("个")}, {"Chain_ID", admin.chainId},
                                            {"u_name", admin.name}});
        // a quantity goods: one unit row carrying the cost
        const tp::OleVariant units = packet({{"ch", FT::String, 50}, {"ys", FT::String, 50}, {"pz", FT::String, 50}, {"dj", FT::Currency, 0}},
                                            {{"dj", money(cost)}});
        QString msg;
        expectPosted(ts->proxy().Spxx_Qcjz(ts->account(), msg, head, units), msg, "opening stock");
    }

    QString stockTransfer(const QString& from, const QString& to, std::initializer_list<Line> lines)
    {
        tp::doc::StockHeader h;
        h.rq = day(T);
        h.warehouse = from;
        h.tail = to;
        h.handler = QStringLiteral("李四");
        h.clientKey = key();
        QString msg, djid;
        expectPosted(shelltest::postTransfer(*ts, h, lines, admin, msg, djid), msg, "transfer");
        return djid;
    }

    // The customer's payment against one open document, as the receipt dialog sends it.
    QString customerPayment(const QString& customer, const QString& doc, double amount)
    {
        tp::accounts::Side side;
        side.supplier = false;
        side.headerPartyId = QStringLiteral("kh_id");
        side.headerPartyName = QStringLiteral("kh_Name");
        const QString name = one("select C_Name from CustomerBasic where C_ID='" + customer + "'").toString();
        const tp::OleVariant head = packet(tp::accounts::paymentHeaderFields(side),
                                           {{"kh_id", customer}, {"kh_Name", name}, {"fkje", money(amount)}, {"yhje", money(0)},
                                            {"fkfs", QStringLiteral("现金")}, {"ygmc", QStringLiteral("李四")}, {"rq", day(T)},
                                            {"U_Name", admin.name}, {"Yfk", false}, {"Client_Key", key()}});
        const tp::OleVariant alloc = packet(tp::accounts::allocationFields(side), {{"fk_zt", true}, {"Dj_zt", 1}, {"id", doc},
                                                                                   {"hkje", money(amount)}, {"yhje", money(0)}});
        QString msg;
        expectPosted(ts->proxy().Update_Khzw(ts->account(), msg, head, alloc), msg, "payment");
        return one("select id from PJ_CK where Dj_zt=3").toString();
    }

    void costChange(const char* pid, const QString& warehouse, double from, double to, double qty)
    {
        using FT = tp::FieldType;
        const tp::OleVariant p = packet({{"p_id", FT::String, 50}, {"U_Name", FT::String, 50}, {"W_Name", FT::String, 50},
                                         {"y_cb", FT::Currency, 0}, {"cb", FT::Currency, 0}, {"sl", FT::Currency, 0}},
                                        {{"p_id", QString::fromLatin1(pid)}, {"U_Name", admin.name}, {"W_Name", warehouse},
                                         {"y_cb", money(from)}, {"cb", money(to)}, {"sl", money(qty)}});
        QString msg;
        expectPosted(ts->proxy().Update_ChangeCB(ts->account(), msg, p), msg, "cost change");
    }

    void topUp(const QString& member, double paid, double bonus, const tp::doc::Operator& op)
    {
        using FT = tp::FieldType;
        const tp::OleVariant p = packet({{"m_id", FT::String, 20},     {"ssje", FT::Currency, 0},  {"yhje", FT::Currency, 0},
                                         {"u_name", FT::String, 20},   {"bz", FT::String, 100},    {"fkfs", FT::String, 20},
                                         {"Chain_ID", FT::String, 20}, {"Print", FT::Boolean, 0}, {"Client_Key", FT::String, 64}},
                                        {{"m_id", member}, {"ssje", money(paid)}, {"yhje", money(bonus)}, {"u_name", op.name},
                                         {"fkfs", QStringLiteral("现金")}, {"Chain_ID", op.chainId}, {"Print", false}, {"Client_Key", key()}});
        QString msg, djid;
        expectPosted(ts->proxy().hyxx_hycz(ts->account(), msg, djid, p), msg, "top-up");
    }

    // A sale at the till as it sends it: the member, the warehouse and the tenders.
    QString tillSale(const QString& member, const QString& warehouse, std::initializer_list<Line> lines, double cash, double stored,
                     double wechat, const tp::doc::Operator& op)
    {
        shelltest::TillSale sale;
        sale.member = member;
        sale.memberName = one("select M_Name from Member where M_ID='" + member + "'").toString();
        sale.warehouse = warehouse;
        sale.handler = QStringLiteral("李四");
        sale.when = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        sale.cash = cash;
        sale.stored = stored;
        sale.wechat = wechat;
        QString msg, djid;
        expectPosted(shelltest::postTillSale(*ts, sale, lines, op, msg, djid), msg, "till sale");
        return djid;
    }

    // An expense (zt 0) or other income (zt 1) as the record dialog sends it.
    void moneyRecord(int zt, const QString& name, double amount, const QString& account, QDate date)
    {
        using FT = tp::FieldType;
        const tp::OleVariant p = packet({{"add", FT::Integer, 0},           {"mc", FT::String, 50},         {"je", FT::Currency, 0},
                                         {"rq", FT::String, 20},            {"Personnel_Name", FT::String, 20}, {"Settlement", FT::String, 20},
                                         {"bz", FT::String, 100},           {"zt", FT::Integer, 0},         {"U_Name", FT::String, 20},
                                         {"dqje", FT::Currency, 0},         {"Chain_name", FT::String, 100}, {"id", FT::Integer, 0},
                                         {"Client_Key", FT::String, 64}},
                                        {{"add", 0}, {"mc", name}, {"je", money(amount)}, {"rq", day(date)},
                                         {"Personnel_Name", QStringLiteral("李四")}, {"Settlement", account}, {"zt", zt},
                                         {"U_Name", admin.name}, {"Chain_name", QStringLiteral("总店")}, {"id", 0}, {"Client_Key", key()}});
        QString msg;
        expectPosted(ts->proxy().Update_Money_FyZc(ts->account(), msg, p), msg, "money record");
    }

    // A repair order taken in as the intake dialog sends it; its number.
    QString intake(int route)
    {
        using FT = tp::FieldType;
        const tp::OleVariant p =
            packet({{"u_id", FT::String, 50},       {"Wxjl_ID", FT::String, 50},    {"Wxjl_Khmc", FT::String, 100},
                    {"Wxjl_Lxr", FT::String, 50},   {"Wxjl_Lxdh", FT::String, 50},  {"Wxjl_Lxdz", FT::String, 100},
                    {"Wxjl_Ch", FT::String, 50},    {"Wxjl_Ys", FT::String, 50},    {"Wxjl_Xsrq", FT::String, 50},
                    {"Wxjl_Bxzt", FT::Integer, 0},  {"Wxjl_Spmc", FT::String, 100}, {"Wxjl_Pz", FT::String, 100},
                    {"Wxjl_Spbz", FT::String, 200}, {"Wxjl_djrq", FT::String, 50},  {"Wxjl_Wxzt", FT::Integer, 0},
                    {"Wxjl_jbr", FT::String, 50},   {"Wxjl_Gzsm", FT::String, 200}, {"Wxjl_Wxbz", FT::String, 200},
                    {"U_Name", FT::String, 50},     {"zt", FT::Boolean, 0},         {"Chain_ID", FT::String, 20}},
                   {{"u_id", admin.id}, {"Wxjl_Khmc", QStringLiteral("张三")}, {"Wxjl_Lxdh", QStringLiteral("13800000001")},
                    {"Wxjl_Ch", QStringLiteral("SN-%1").arg(route)}, {"Wxjl_Bxzt", route == 0 ? 0 : 1}, {"Wxjl_Spmc", QStringLiteral("A100")},
                    {"Wxjl_djrq", day(T)}, {"Wxjl_Wxzt", route}, {"Wxjl_jbr", QStringLiteral("李四")}, {"Wxjl_Gzsm", QStringLiteral("不开机")},
                    {"U_Name", admin.name}, {"zt", true}, {"Chain_ID", admin.chainId}});
        QString msg;
        expectPosted(ts->proxy().Update_Wxjldj(ts->account(), msg, p), msg, "intake");
        return msg;
    }
    // A state move of a repair list: the stage's statement the list sends, its values then the order.
    void moveOrder(const QString& id, int to, const tp::Statements::Statement& statement, QList<QVariant> values = {})
    {
        QString msg;
        values << id;
        expectPosted(ts->proxy().Exe_SQL(ts->account(), msg, tp::Statements::render(statement, values)), msg, statement.name);
        ASSERT_EQ(one("select Wxjl_Khwxzt from Wxjl where Wxjl_ID='" + id + "'").toInt(), to) << id.toStdString();
    }
    QList<QVariant> settlement(QDate d, double amount) const
    {
        return {day(d), QStringLiteral("李四"), money(amount), QStringLiteral("现金"), QString()};
    }
    // Sent to the repair point and back with its cost, then settled.
    QString pointRepair(int route, double cost, QDate settled, double amount)
    {
        namespace S = tp::Statements::repair;
        ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) select 'D1', '维修站' where not exists (select 1 from Wxd where Wxd_ID = 'D1')");
        const QString id = intake(route);
        moveOrder(id, 1, S::send, {day(T), QStringLiteral("维修站"), QString(), QString(), QString(), QStringLiteral("李四"), QString()});
        moveOrder(id, 2, S::returned, {day(T), QStringLiteral("李四"), money(0), money(cost), QString(), QString()});
        moveOrder(id, 3, S::pickup, settlement(settled, amount));
        return id;
    }
    // Estimated, dispatched with its part issued from the warehouse, completed with its cost, settled.
    QString shopRepair(const Line& part, const QString& warehouse, double cost, double amount)
    {
        const QString id = intake(2);
        namespace S = tp::Statements::repair;
        moveOrder(id, 4, S::estimate, {day(T), QString(), QString(), QString(), money(0), money(amount)});
        tp::ClientDataSet rows;
        shelltest::lineRows(rows, {part});
        QList<tp::FieldDef> fields;
        for (const auto& [n, size] : std::initializer_list<std::pair<const char*, int>>{{"u_id", 20}, {"u_name", 20}, {"ckmc", 50}, {"bz", 100},
                                                                                      {"rq", 20}, {"ghs_name", 100}, {"fkfs", 20}, {"ghs_id", 20},
                                                                                      {"ygmc", 20}, {"Chain_ID", 20}, {"Wxjl_ID", 20},
                                                                                      {"Client_Key", 64}})
            fields.append({QString::fromLatin1(n), tp::FieldType::String, size});
        const tp::OleVariant head =
            packet(fields, {{"u_id", admin.id}, {"u_name", admin.name}, {"ckmc", warehouse},
                            {"rq", QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm")}, {"ghs_name", QStringLiteral("张三")},
                            {"ygmc", QStringLiteral("李四")}, {"Chain_ID", admin.chainId}, {"Wxjl_ID", id}, {"Client_Key", key()}});
        QString msg, djid;
        expectPosted(ts->proxy().Update_WxPj(ts->account(), msg, djid, tp::OleVariant(rows.ToPacket()), head), msg,
                     "parts issue");
        moveOrder(id, 5, S::dispatch, {day(T), QStringLiteral("王五"), QString()});
        moveOrder(id, 6, S::completion, {day(T), QString(), QString(), money(cost), money(amount)});
        moveOrder(id, 3, S::shopPickup, settlement(T, amount) << money(0));
        return id;
    }

    void postLedger()
    {
        using tp::doc::DocKind;
        openingStock("P003", QStringLiteral("分仓"), 10, 4);
        purchase = document(DocKind::Purchase, "G001", QStringLiteral("总仓"), E, {{"P002", "", 20, 10}}, 200, 200, 0, QString(),
                            QStringLiteral("FP778"), QStringLiteral("进货备注"));
        purchaseReturn = document(DocKind::PurchaseReturn, "G001", QStringLiteral("总仓"), T, {{"P002", "", 18, 2}}, 36, 36, 0, purchase);
        sale = document(DocKind::Sale, "K001", QStringLiteral("总仓"), T, {{"P002", "", 50, 5}}, 250, 140, 10);
        saleReturn = document(DocKind::Return, "K001", QStringLiteral("总仓"), T, {{"P002", "", 50, 1}}, 50, 50, 0, sale);
        payment = customerPayment("K001", sale, 60);
        transfer = stockTransfer(QStringLiteral("总仓"), QStringLiteral("分仓"), {{"P002", "", 20, 2}});
        loss = document(DocKind::Loss, QString(), QStringLiteral("总仓"), T, {{"P002", "", 16, 1}}, 0, 0);
        gain = document(DocKind::Gain, QString(), QStringLiteral("分仓"), T, {{"P002", "", 15, 3}}, 0, 0);
        costChange("P002", QStringLiteral("总仓"), 20, 26, 1);
        costChange("P002", QStringLiteral("总仓"), 26, 23, 1);
        topUp("H001", 100, 10, xiaowang);
        till = tillSale("H001", QStringLiteral("分仓"), {{"P002", "", 50, 2}}, 50, 30, 20, xiaowang);
        moneyRecord(0, QStringLiteral("房租"), 80, QStringLiteral("现金"), E);
        moneyRecord(1, QStringLiteral("返利"), 5, QStringLiteral("银行"), T);
        wa = pointRepair(0, 25, E, 40);
        wb = pointRepair(1, 30, T, 80);
        wc = shopRepair({"P003", "", 25, 1}, QStringLiteral("分仓"), 10, 50);
        wd = pointRepair(1, 35, T, 70);
        moveOrder(wd, 2, tp::Statements::repair::pickupCancel);
    }
};

} // namespace fintest
