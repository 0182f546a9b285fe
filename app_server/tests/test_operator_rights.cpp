// The operators' rights on the server: every method a form opens only under a rights item is
// refused for an operator
// who does not hold the item, with nothing written and the connection kept, and done once he holds
// it; admin does everything. The till's sale goes only through the till's log-in.
#include "support/RawClient.h"
#include "test_postings_fixture.h"
#include "app_server/OperatorRights.h"
#include "app_server/PasswordHash.h"
#include "protocol/MethodTable.h"
#include "protocol/Rights.h"
#include "server_access/PostingKey.h"

using namespace pt;
using testkit::RawClient;

namespace {

// Each test below runs once per engine that testEngines() returns, and the engine's name arrives
// through GetParam(). The expectations have no branch on the engine, so whatever is added here has
// to give the same answer on every one of them.
class OperatorRights : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, OperatorRights, ::testing::ValuesIn(testkit::testEngines()));

// The tests tell a refusal for missing rights from any other refusal by this text alone, so it has
// to equal the server's notice character for character. A call that fails for another reason, such
// as empty arguments, carries a different message and counts as having got past the rights test.
const QString kRefused = QStringLiteral("您没有权限操作该功能！");
// The same name is written out literally in the packets built further down, so a change here has
// to be made there too.
const QString kClerk = QStringLiteral("小周");

using tp::Rights::Item;

// The Users column of a rights item (group 0: the terminal's).
QString columnOf(Item i)
{
    // The first matching group wins. Group 0 is found by its family alone. For any other number
    // the family is tested as well as qxEntry, so a terminal group whose qxEntry happens to equal
    // the number is not taken by mistake.
    for (const tp::Rights::Group& g : tp::Rights::catalogue())
        if (i.group == 0 ? g.family == tp::Rights::Family::Terminal : (g.family == tp::Rights::Family::BackOffice && g.qxEntry == i.group))
            return QString(g.column);
    ADD_FAILURE() << "no rights group " << i.group;
    // The empty name equals no column, so holdOnly grants nothing for an unknown group. The test
    // has already been marked as failed by then, and it carries on instead of crashing.
    return {};
}

// A shop with a member M001 (stored value and points, points pay at the till), a top-up, a points
// change, an expense, a deposit and a repair order, all made by admin; and the clerk 小周, who may
// log in at the back office and at the till, with every item of every group refused.
class RightsShop : public Shop {
public:
    // The set-up checks use EXPECT because the ASSERT macros return from the function they stand
    // in, which a constructor does not allow. A failed set-up step is therefore reported, but the
    // steps after it still run on incomplete data.
    explicit RightsShop(const std::string& engine) : Shop(engine)
    {
        EXPECT_EQ(post("Save_cgjh", {line("P002", "", 20, 20)}, head("G001", QStringLiteral("仓库A"))).status, 0);
        ts.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 20, 0, 0, '无')"));
        // M001 starts with 1000 points and 500 of stored value. The last checks of the second test
        // count on the 500, so a change here changes their sums.
        ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                               "M_Birthday) values ('M001', '王五', '普通', 1000, 500, 0, 0, 0, 0, '01-01')"));
        ts.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, jfxf = 100"));
        // The id is passed as a named variable because hyxx_hycz takes it as an argument it can
        // write to.
        QString msg, id = QStringLiteral("x");
        // This raises M001's stored value from 500 to 600, which is the amount the till sale later
        // takes its 25 from.
        EXPECT_EQ(p().hyxx_hycz(acc(), msg, id, ole(topUp("M001", 100))), 0) << msg.toStdString();
        EXPECT_EQ(p().Update_Hyjf_BD(acc(), msg, ole(points("M001", 10))), 0) << msg.toStdString();
        // The name goes in before the expense of 30 on the next line, which is booked under it.
        // The final 0 stands where the rename in the second test passes the existing row's id, so
        // here it asks for a new name.
        EXPECT_EQ(p().Update_Money_FyZc_Mc(acc(), msg, QStringLiteral("房租"), QStringLiteral("费用"), QString(), QString(), 0), 0);
        EXPECT_EQ(p().Update_Money_FyZc(acc(), msg, ole(expense(0, 0, QStringLiteral("房租"), 30))), 0) << msg.toStdString();
        EXPECT_EQ(p().Update_Money_XjYh(acc(), msg, ole(entry(20))), 0) << msg.toStdString();
        EXPECT_EQ(p().Update_Wxjldj(acc(), msg, ole(packet({intake()}))), 0) << msg.toStdString();
        // On success Update_Wxjldj hands back the new order's number in the message argument. It
        // has to be copied before msg is used again, because the dispatch step and its undo
        // address the order by it.
        order = msg;
        // This payment and the supplier's below are written straight into their tables, so no
        // posting method runs for them and neither CK1 nor RK1 is created here as a document.
        ts.exec(QStringLiteral("insert into KhFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, zt) values "
                               "('CK1', 'SK1', '2024-03-15', 5, 0, '现金', 3)"));
        ts.exec(QStringLiteral("insert into GhsFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, YH_JE, Settlement, zt) values "
                               "('RK1', 'FK1', '2024-03-15', 5, 0, '现金', 3)"));
        // Names and values are gathered in two parallel lists and joined into a single insert, so
        // whatever is appended to one needs its partner at the same position in the other.
        QStringList columns{QStringLiteral("id"), QStringLiteral("U_Name"), QStringLiteral("U_Pass"), QStringLiteral("U_Ht"),
                            QStringLiteral("U_Qt")};
        QStringList values{QStringLiteral("'97'"), "'" + kClerk + "'",
                           "'" + srv::PasswordHash::make(QStringLiteral("pw"), 1000) + "'", QStringLiteral("1"), QStringLiteral("1")};
        // The rights columns come from the catalogue instead of being spelled out, so a group
        // added there is refused for the clerk from the start without a change here.
        for (const tp::Rights::Group& g : tp::Rights::catalogue()) {
            columns << QString(g.column);
            values << "'" + tp::Rights::none(g) + "'";
        }
        ts.exec(QStringLiteral("insert into Users (%1) values (%2)").arg(columns.join(u','), values.join(u',')));
    }

    QString order; // the repair order admin took in

    // The clerk holds exactly `items`, every other item refused.
    void holdOnly(const QList<Item>& items)
    {
        // Every group's column is rewritten, including those that `items` does not touch. That is
        // what takes back the grants of the previous case, so calls do not add up and holdOnly({})
        // leaves the clerk with nothing.
        for (const tp::Rights::Group& g : tp::Rights::catalogue()) {
            QString s = tp::Rights::none(g);
            // An item's right is one character of its group's string, counted from 1. For {7, 3}
            // the string of group 7 gets a '1' at index 2 and keeps its refusals elsewhere. The
            // test for item >= 1 keeps an item 0 from indexing before the start of the string.
            for (Item i : items)
                if (columnOf(i) == QString(g.column) && i.item >= 1) s[i.item - 1] = u'1';
            // The change is written to Users while the clerk's sessions stay logged in, and the
            // tests expect the next call to follow it. They therefore also show that rights are
            // not frozen at log-in.
            ts.exec(QStringLiteral("update Users set %1 = '%2' where U_Name = '%3'").arg(QString(g.column), s, kClerk));
        }
    }

    // The packet names 小周 even when the constructor sends it over admin's connection and succeeds
    // with the clerk holding nothing. The name in a packet is thus no guide to whose rights are
    // tested. The same goes for the other packets below.
    static tp::DataPacket topUp(const char* member, double paid)
    {
        return packet({{{"m_id", QString::fromLatin1(member)}, {"ssje", cur(paid)}, {"yhje", cur(0)}, {"u_name", QStringLiteral("小周")},
                        {"bz", QString()}, {"fkfs", QStringLiteral("现金")}, {"Chain_ID", QStringLiteral("01")}, {"Print", QVariant()}}});
    }
    static tp::DataPacket points(const char* member, int change)
    {
        return packet({{{"M_id", QString::fromLatin1(member)}, {"M_Integral", change}, {"Integral_bz", QStringLiteral("调整")},
                        {"U_Name", QStringLiteral("小周")}}});
    }
    // With add 0 and id 0 the packet is a new entry, and zt is fixed at 0, the expense side. The
    // case table shows the same two cells choosing the item: zt 0 with add 0 needs ExpenseAdd,
    // while add 1 needs ExpenseChange.
    static tp::DataPacket expense(int add, qint64 id, const QString& name, double amount)
    {
        return packet({{{"add", add}, {"mc", name}, {"je", cur(amount)}, {"rq", QStringLiteral("2024-03-15")},
                        {"Personnel_Name", QStringLiteral("张三")}, {"Settlement", QStringLiteral("现金")}, {"bz", QString()},
                        {"zt", 0}, {"U_Name", QStringLiteral("小周")}, {"dqje", QVariant()}, {"Chain_name", QStringLiteral("总店")},
                        {"id", id}}});
    }
    // The sign of the amount gives the direction, so entry(20) pays cash in and entry(-50) takes
    // it out, although the sm text says a deposit in both. The empty t_id marks a new entry; a
    // filled one would be a change and need a second item.
    static tp::DataPacket entry(double amount)
    {
        return packet({{{"mc", QStringLiteral("现金")}, {"je", cur(amount)}, {"rq", QStringLiteral("2024-03-15")},
                        {"Personnel_Name", QStringLiteral("张三")}, {"bz", QString()}, {"U_Name", QStringLiteral("小周")},
                        {"sm", QStringLiteral("现金入款")}, {"t_id", QString()}, {"Chain_name", QVariant()}, {"t_je", cur(0)}}});
    }
    // The empty Wxjl_ID leaves the numbering to the server. Wxjl_Wxzt 2 makes this an in-shop
    // order, the same value that the pickup statement in the second test asks for in its where
    // clause.
    static QVariantMap intake()
    {
        return {{"u_id", QStringLiteral("01")}, {"Wxjl_ID", QString()}, {"Wxjl_Khmc", QStringLiteral("李四")},
                {"Wxjl_Lxr", QStringLiteral("李四")}, {"Wxjl_Lxdh", QStringLiteral("13700000000")}, {"Wxjl_Lxdz", QString()},
                {"Wxjl_Ch", QStringLiteral("IMEI1")}, {"Wxjl_Ys", QString()}, {"Wxjl_Xsrq", QStringLiteral("2023-05-01")},
                {"Wxjl_Bxzt", 1}, {"Wxjl_Spmc", QStringLiteral("手机")}, {"Wxjl_Pz", QString()}, {"Wxjl_Spbz", QString()},
                {"Wxjl_djrq", QStringLiteral("2024-03-15")}, {"Wxjl_Wxzt", 2}, {"Wxjl_jbr", QStringLiteral("张三")},
                {"Wxjl_Gzsm", QStringLiteral("不开机")}, {"Wxjl_Wxbz", QString()}, {"U_Name", QStringLiteral("小周")},
                {"zt", true}, {"Chain_ID", QStringLiteral("01")}};
    }

    // What any of the gated methods and statements could change, beside the postings' own.
    QString everything()
    {
        // The result is a single string that the tests compare before and after a call. A gated
        // method that writes to a table covered neither by fingerprint() nor by a query here would
        // pass the "nothing written" checks unnoticed, so such a table needs a query of its own.
        QStringList parts{fingerprint()};
        for (const char* sql :
             {"select count(*), coalesce(sum(M_Money), 0), coalesce(sum(M_Integral), 0), coalesce(sum(M_Consume), 0) from Member",
              "select count(*) from Member where M_Name <> '王五' or SrSMS_ZT is not null", "select count(*) from Member_Type where sjbz <> '无'",
              "select coalesce(sum(jfxf), 0) from Member_JF", "select count(*) from hyczyh", "select count(*) from M_Money where M_M_bz <> ''",
              "select count(*), coalesce(sum(M_M_Money), 0) from M_Money", "select count(*), coalesce(sum(Integral), 0) from M_Integral",
              "select count(*) from Fy_Sr where mc <> '房租'", "select count(*), coalesce(sum(je), 0) from Fy_Sr_jl",
              "select count(*), coalesce(sum(je), 0) from Xj_Yh_jl", "select coalesce(sum(S_Money), 0) from Settlement",
              "select count(*), coalesce(sum(Wxjl_Khwxzt), 0), coalesce(sum(Wxjl_Qj_je), 0) from Wxjl",
              "select count(*) from Wxjl where Wxjl_Wxbz <> ''", "select count(*) from Wxxmjl", "select count(*) from Wxxm",
              "select count(*) from Wxd", "select count(*) from UseLog", "select count(*) from U_Ware",
              "select count(*) from PJ_CK where bz = '改'", "select count(*) from PJ_RK where bz = '改'"}) {
            const tp::DataPacket r = ts.queryDirect(QString::fromUtf8(sql));
            // Each figure is printed with four decimals, the precision of the money columns, so
            // equal states give equal text. A query without rows adds nothing to the string. Sums
            // hide changes that cancel out, such as 5 moved from one member to another, which is
            // why several queries count rows by their text as well.
            for (int i = 0; r.rowCount() && i < r.fieldCount(); ++i) parts << QString::number(num(r.cell(0, i)), 'f', 4);
        }
        return parts.join(u'|');
    }
};

// A client of its own on which `user` logged in, at the back office or at the till.
struct Client {
    RawClient raw;
    QString account;
    // Both log-in calls have to succeed in this order before the client is of use: Yz_use checks
    // the password, then czydl opens the session. The last argument of czydl decides the kind of
    // session, 51 for the till and 50 for the back office, and the gate later goes by that.
    Client(testkit::TestServer& ts, const QString& user, const QString& pass, bool atTill) : raw(ts.port()), account(ts.account())
    {
        EXPECT_FALSE(raw.hello().isEmpty());
        EXPECT_EQ(status(raw.call(QStringLiteral("Yz_use"), {account, user, pass, QString(), tp::OleVariant()})), 0);
        EXPECT_EQ(status(raw.call(QStringLiteral("czydl"), {account, QString(), user, QStringLiteral("tavrix-RAW"), qint32(atTill ? 51 : 50)})), 0);
    }
    // A reply with no result, or with one of another type, reads as -999. That fails a check for 0
    // but passes a check for "not 0", so the tests compare the notice as well and do not take a
    // broken reply for a refusal.
    static qint64 status(const tp::Message& m)
    {
        const tp::WireValue* r = m.get(QStringLiteral("result"));
        return r && std::holds_alternative<qint64>(*r) ? std::get<qint64>(*r) : -999;
    }
    struct Reply {
        qint64 status;
        QString message;
    };
    // The method with every argument at its default but the account set and those given.
    Reply call(const char* method, const QMap<QString, tp::Value>& given = {})
    {
        // The argument list is built from the method table, so a case keeps working when a method
        // gains an argument. A name missing from the table is reported as a failure and gives the
        // same -999 as an unreadable reply.
        const tp::MethodDef* def = tp::findMethod(QString::fromLatin1(method));
        if (!def) { ADD_FAILURE() << method; return {-999, {}}; }
        QList<tp::Value> args;
        int message = -1, vars = 0;
        for (const tp::ArgDef& a : def->args) {
            const QString name = QString::fromLatin1(a.name);
            // The reply carries just the var arguments, in their order, so the notice is found by
            // counting the var arguments before Result_Str. If it is the first var argument its
            // index is 0, whatever plain arguments stand ahead of it; with one var argument before
            // it the index is 1. The count has to be read before the next line raises it.
            if (name == u"Result_Str") message = vars;
            if (a.var) ++vars;
            // Values are looked up by the argument's name. A name in `given` that the method does
            // not have is silently dropped, and the method then gets its default, so a misspelt
            // key in the case table shows up as a wrong item, not as an error.
            args << (name == u"Client_Database" ? tp::Value(account) : given.value(name, tp::defaultValue(a.kind)));
        }
        const tp::Message m = raw.call(QString::fromLatin1(method), args);
        // The index, the length and the type are all tested before the text is taken, because a
        // method may have no Result_Str and a failed call may return fewer values. In those cases
        // the message is empty, which equals no refusal notice.
        const QString text = message >= 0 && message < m.vars.size() && std::holds_alternative<QString>(m.vars[message])
            ? std::get<QString>(m.vars[message]) : QString();
        return {status(m), text};
    }
    Reply exec(const QString& sql) { return call("Exe_SQL", {{QStringLiteral("SqlStr"), sql}}); }
};

tp::Value header(const QVariantMap& cells) { return tp::OleVariant(packet({cells})); }

} // namespace

// Each method with the arguments that choose its item: the clerk holding nothing is refused before
// the method reads anything; holding `items` (all of them), the method is past the rights test (it
// may still refuse the empty arguments for what they are); `items` may also be too few.
TEST_P(OperatorRights, EveryGatedMethodNeedsItsItem)
{
    // The shop has to exist before the clients, since its constructor writes the clerk's row that
    // two of them log in with. Those two share one operator and one set of rights and differ just
    // in the kind of session.
    RightsShop s(GetParam());
    Client clerk(s.ts, kClerk, QStringLiteral("pw"), false), till(s.ts, kClerk, QStringLiteral("pw"), true);
    Client admin(s.ts, QStringLiteral("admin"), QString(), false);
    using Args = QMap<QString, tp::Value>;
    // Some methods choose the item from the header row they are sent, and that row is the argument
    // v1 for the money methods and v2 for Save_Temp_Dj. These helpers put a one-row packet there
    // holding just the cells that decide.
    const auto v1 = [](const QVariantMap& cells) { return Args{{QStringLiteral("v1"), header(cells)}}; };
    const auto v2 = [](const QVariantMap& cells) { return Args{{QStringLiteral("v2"), header(cells)}}; };
    using namespace tp::Rights;
    const struct Case {
        const char* method;
        Args args;
        // All of these are granted together. Where any one of several items is enough, as with
        // Save_cgdd, each has a case of its own; a case that lists several and does not pass shows
        // that even together they fall short.
        QList<Item> items;
        // True means that the rights notice must not appear, not that the call succeeds. With
        // items listed, the call is also expected to be refused first while the clerk holds none
        // of them.
        bool passes;
        bool atTill = false;
        // When null, the general notice is expected. The text must be given for a method with its
        // own wording, or its refusal would be taken for a pass by the comparison with the general
        // one.
        const char* refusedWith = nullptr; // the refusal's own notice, where it has one
    } cases[] = {
        {"Update_hyxx", {{"zt", qint32(0)}}, {MemberAdd}, true},
        {"Update_hyxx", {{"zt", qint32(0)}}, {MemberImportExport}, true}, // the import adds members too
        {"Update_hyxx", {{"zt", qint32(0)}}, {MemberChange}, false},
        {"Update_hyxx", {{"zt", qint32(1)}}, {MemberChange}, true},
        {"Update_hyxx", {{"zt", qint32(1)}}, {MemberAdd}, false},
        {"Delete_hyxx", {}, {MemberDelete}, true},
        {"Delete_Hyxx_Pl", {}, {MemberDelete}, true},
        {"Update_hylx", {}, {MemberTypes}, true},
        {"Delete_hylx", {}, {MemberTypes}, true},
        {"hyxx_hycz", {}, {StoredValue}, true},
        {"hyxx_hycz", {}, {PointsManagement}, false},
        {"Update_Hyjf_BD", {}, {PointsManagement}, true},
        {"Update_Hyhk", {}, {CardChange}, true},
        {"Update_Money_FyZc", v1({{"zt", 0}, {"add", 0}}), {ExpenseAdd}, true},
        {"Update_Money_FyZc", v1({{"zt", 0}, {"add", 0}}), {IncomeAdd}, false},
        {"Update_Money_FyZc", v1({{"zt", 0}, {"add", 1}}), {ExpenseChange}, true},
        {"Update_Money_FyZc", v1({{"zt", 0}, {"add", 1}}), {ExpenseAdd}, false},
        {"Update_Money_FyZc", v1({{"zt", 1}, {"add", 0}}), {IncomeAdd}, true},
        {"Update_Money_FyZc", v1({{"zt", 1}, {"add", 1}}), {IncomeChange}, true},
        {"Update_Money_FyZc_Mc", {{"zt", QStringLiteral("费用")}}, {ExpenseAdd}, true},
        {"Update_Money_FyZc_Mc", {{"zt", QStringLiteral("收入")}}, {IncomeAdd}, true},
        {"Update_Money_FyZc_Mc", {{"zt", QStringLiteral("收入")}}, {ExpenseAdd}, false},
        {"Update_Money_XjYh", v1({{"t_id", QString()}}), {CashBank}, true},
        {"Update_Money_XjYh", v1({{"t_id", QStringLiteral("CR1")}}), {CashBank}, false}, // a change also needs 5.9
        {"Update_Money_XjYh", v1({{"t_id", QStringLiteral("CR1")}}), {CashBank, CashEntryChange}, true},
        {"Update_Money_XjYh_zz", v1({{"t_id", QString()}}), {CashBank}, true},
        {"Update_Money_XjYh_zz", v1({{"t_id", QStringLiteral("ZZ1")}}), {CashBank, CashEntryChange}, true},
        {"Update_Settlement", {}, {Settlements}, true},
        {"Update_Spxx", {{"zt", qint32(0)}}, {GoodsAdd}, true},
        {"Update_Spxx", {{"zt", qint32(0)}}, {GoodsChange}, false},
        {"Update_Spxx", {{"zt", qint32(1)}}, {GoodsChange}, true},
        {"Update_Spxx_Pl", {}, {GoodsOutput}, true},
        {"Delete_Spxx", {}, {GoodsDelete}, true},
        {"Delete_Spxx_Pl", {}, {GoodsDelete}, true},
        {"jy_Spxx", {}, {GoodsView}, true},
        {"Update_Spxx_lb", {}, {GoodsView}, true},
        {"Update_ChangeSpid", {}, {GoodsView}, true},
        {"Spxx_Qcjz", {}, {OpeningBalances}, true},
        {"Delete_KHxx", {}, {Customers}, true},
        {"Delete_Khxx_Pl", {}, {Customers}, true},
        {"Update_Khxx_lb", {}, {Customers}, true},
        {"Delete_Ghsxx", {}, {Suppliers}, true},
        {"Delete_Ghsxx_Pl", {}, {Suppliers}, true},
        {"Update_Ghsxx_lb", {}, {Suppliers}, true},
        // the customer and supplier pickers add and change a party on the spot under no item, and
        // the customer dialog adds a handler: these stay open to every operator
        {"Update_Khxx", {}, {}, true},
        {"Update_Ghsxx", {}, {}, true},
        {"Update_ygxx", {}, {}, true},
        {"Update_Ware", {}, {Warehouses}, true},
        {"Delete_Ware", {}, {Warehouses}, true},
        {"Update_Chain", {}, {Branches}, true},
        {"Update_Company", {}, {Company}, true},
        {"Update_cxsptj", {}, {Promotions}, true},
        {"Update_Pltj", {}, {Promotions}, true},
        {"Update_cxfa_m1s1", {}, {Promotions}, true},
        {"Delete_M1s1", {}, {Promotions}, true},
        {"Delete_cgdd", {}, {PurchaseOrderChange}, true},
        {"Delete_xsdd", {}, {SalesOrderChange}, true},
        {"jy_Khxx", {}, {Customers}, true},
        {"Delete_ygxx", {}, {Employees}, true},
        {"Update_Image", {}, {GoodsChange}, true},
        {"Clear_Image", {}, {GoodsChange}, true},
        {"Update_User", {}, {Operators}, true},
        {"Delete_User", {}, {Operators}, true},
        {"Update_User_qx", {}, {Operators}, true},
        {"Update_Wxjldj", {}, {RepairIntake}, true},
        {"Update_Wxxm", {}, {RepairItems}, true},
        {"Update_Wxxm", {}, {RepairEstimate}, true}, // the estimate's item picker is the repair items' list
        {"Update_Wxxm", {}, {RepairPoints}, false},
        {"Update_WxPj", {}, {RepairDispatch}, true},
        {"Delete_WxPj", {}, {RepairDispatch}, true},
        {"Delete_WxPj", {}, {RepairIntake, RepairToFactory, RepairFromFactory, RepairEstimate, RepairDone, RepairPickup}, false},
        {"Update_ChangeCB", {}, {AverageCostChange}, true},
        {"Save_PfXs", {}, {SaleSave}, true},
        {"Save_PfXs", {}, {SaleAdd}, false}, // the sale form alone saves only temporarily
        {"Save_XsTh", {}, {SalesReturnSave}, true},
        {"Save_Xsdd", {}, {SalesOrderAdd}, true},
        {"Save_Xsdd", {}, {SalesOrderChange}, true},
        {"Update_Xshh", {}, {Exchange}, true},
        {"Update_Khjh", {}, {Loans}, true},
        {"Update_Khhh", {}, {Loans}, true},
        {"Save_JzXs", {}, {Loans}, true},
        {"Update_Fjz_Ckd", {}, {SalesUnpost}, true},
        {"Update_Delete_Ckd", {}, {SalesDelete}, true},
        {"Update_Khzw", {}, {ReceiptOfPaymentAdd}, true},
        {"Delete_Skd", {}, {CustomerAccounts}, true},
        {"Save_cgjh", {}, {ReceiptSave}, true},
        {"Save_cgjh", {}, {ReceiptAdd}, false},
        {"Save_cgth", {}, {PurchaseReturnSave}, true},
        {"Save_cgdd", {}, {PurchaseOrderAdd}, true},
        {"Save_cgdd", {}, {PurchaseOrderChange}, true},
        {"Update_Fjz_Rkd", {}, {PurchaseUnpost}, true},
        {"Update_Delete_Rkd", {}, {PurchaseDelete}, true},
        {"Update_Ghszw", {}, {PaymentAdd}, true},
        {"Delete_Fkd", {}, {SupplierAccounts}, true},
        {"Update_GhsJb", {}, {PriceProtection}, true},
        {"Save_KcBs", {}, {LossAdd}, true},
        {"Save_KcBy", {}, {GainAdd}, true},
        {"Save_KcDb", {}, {TransferAdd}, true},
        {"Save_KcDb", {}, {TransferApprove}, true},
        {"Save_KcPd", {}, {StocktakeCorrect}, true},
        {"Save_KcPd", {}, {StocktakeEntry}, false}, // the sheet, but not the correction of the stock
        {"Update_Kcpd_Temp", {}, {StocktakeEntry}, true},
        // the till's sale: at the back office never, at the till whatever the terminal's items
        {"Save_HyXs", {}, {SaleAdd, SaleSave, StoredValue, PointsManagement}, false},
        {"Save_HyXs", {}, {}, true, true},
        // the till's other calls: its copies for the off-line log-in, its pricing, the member's
        // password at the checkout and its settings, never from a back-office log-in
        {"Get_PosCzy", {}, {Operators, TillPrice}, false},
        {"Get_PosCzy", {}, {}, true, true},
        {"Get_PosHy", {}, {StoredValue, MemberChange, TillPrice}, false},
        {"Get_PosHy", {}, {}, true, true},
        {"Getxsje", {}, {SaleAdd, TillPrice}, false},
        {"Getxsje", {}, {}, true, true},
        {"Yz_hymm", {}, {StoredValue}, false},
        {"Yz_hymm", {}, {}, true, true},
        {"Get_SetUp", {}, {Parameters}, false},
        {"Get_SetUp", {}, {}, true, true},
        // each kind of document kept unposted under its own form's item
        {"Save_Temp_Dj", v2({{"zt", 2}}), {ReceiptAdd}, true},
        {"Save_Temp_Dj", v2({{"zt", 2}}), {StockAlarm}, true}, // the alarm list makes receipts
        {"Save_Temp_Dj", v2({{"zt", 2}}), {SaleAdd, PurchaseReturnAdd}, false},
        {"Save_Temp_Dj", v2({{"zt", 3}}), {PurchaseReturnAdd}, true},
        {"Save_Temp_Dj", v2({{"zt", 3}}), {ReceiptAdd}, false},
        {"Save_Temp_Dj", v2({{"zt", 4}}), {SaleAdd}, true},
        {"Save_Temp_Dj", v2({{"zt", 4}}), {SalesReturnAdd, ReceiptAdd}, false},
        {"Save_Temp_Dj", v2({{"zt", 5}}), {SalesReturnAdd}, true},
        {"Save_Temp_Dj", v2({{"zt", 5}}), {SaleAdd}, false},
        {"Save_Temp_Dj", v2({{"zt", 78}}), {TransferAdd}, true},
        {"Save_Temp_Dj", v2({{"zt", 78}}), {TransferApprove, TransferQuery}, false},
        {"Save_Temp_Dj", v2({{"zt", 41}}), {SaleAdd, TillPrice}, false}, // the till's held sale
        {"Save_Temp_Dj", v2({{"zt", 41}}), {}, true, true},
        {"Save_Temp_Dj", v2({{"zt", 99}}), {}, false}, // a kind no form keeps: admin's alone
        {"Update_Initialization", {}, {SystemInit}, true},
        {"Update_Initialization", {}, {Backup, Restore, Parameters}, false},
        {"Delete_Hy_jf_je", {}, {PointsScheme, PointsManagement}, false, false, "该功能只能admin用户操作！"}, // admin's alone
        {"Get_Hyyhje", {}, {StoredValue}, true},
        {"Select_wxSelectUser", {}, {MemberAdd}, true},
        {"Select_wxSelectUser", {}, {MemberChange}, true},
        {"Select_wxSelectUser", {}, {MemberDelete}, false},
        {"Read_Image", {}, {GoodsView}, true},
        {"Get_mrKh", {}, {Customers}, true},
        {"Get_mrKh", {}, {Suppliers}, false},
        {"Get_mrGhs", {}, {Suppliers}, true},
        {"Update_ygxx_tc", {}, {Employees}, true},
        {"Update_ygxx_tc", {}, {Operators}, false},
        {"Select_sptjmx", {}, {Promotions}, true},
        // the period and criteria queries, under the item of the window showing the same
        {"Select_BS", {}, {LossGainQuery}, true},
        {"Select_BY", {}, {LossGainQuery}, true},
        {"Select_BY", {}, {GainAdd}, false},
        {"Select_Kcpd", {}, {StocktakeEntry}, true},
        {"Select_KcDb", {}, {TransferQuery}, true},
        {"Select_KcDb", {}, {TransferAdd}, false},
        {"Select_KcBj", {}, {StockAlarm}, true},
        {"Select_KcCx", {}, {StockOverview}, true},
        {"Select_KcCx_Hz", {}, {StockOverview}, true},
        {"Select_KcCx_CH", {}, {SerialStock}, true},
        {"Select_KcCx_CH", {}, {StockOverview}, false},
        {"Select_cgdd", {}, {PurchaseOrderQuery}, true},
        {"Select_cgdd_mx", {}, {PurchaseOrderQuery}, true},
        {"Select_cgdd_mx", {}, {SalesOrderQuery}, false},
        {"Select_jthcx", {}, {PurchaseQuery}, true},
        {"Select_jthcx_mx", {}, {PurchaseQuery}, true},
        {"Select_Ghszw", {}, {SupplierAccounts}, true},
        {"Select_Ghszw_mx", {}, {SupplierAccounts}, true},
        {"Select_Ghszw_mx", {}, {CustomerAccounts}, false},
        {"Select_Sphz", {}, {PurchaseSummary}, true},
        {"Select_Splxhz", {}, {PurchaseSummary}, true},
        {"Select_Ghshz", {}, {PurchaseSummary}, true},
        {"Select_XSdd", {}, {SalesOrderQuery}, true},
        {"Select_XSdd_mx", {}, {SalesOrderQuery}, true},
        {"Select_xscx", {}, {SalesQuery}, true},
        {"Select_xscx", {}, {PurchaseQuery, TillSalesQuery}, false},
        {"Select_xscx_mx", {}, {SalesQuery}, true},
        {"Select_Khzw", {}, {CustomerAccounts}, true},
        {"Select_Khzw_mx", {}, {CustomerAccounts}, true},
        {"Select_spxshz", {}, {SalesSummary}, true},
        {"Select_Splxxshz", {}, {SalesSummary}, true},
        {"Select_KhXshz", {}, {SalesSummary}, true},
        {"Select_YgXshz", {}, {EmployeeSales}, true},
        {"Select_Xsrb", {}, {SalesDaily}, true},
        {"Select_Xsrb", {}, {SalesMonthly}, false},
        {"Select_Xsyb", {}, {SalesMonthly}, true},
        {"Select_Hycz", {}, {StoredValue}, true},
        {"Select_Hycz", {}, {MemberPaymentStats}, true},
        {"Select_Hycz", {}, {PointsManagement}, false},
    };
    // The names tried are collected so that the loop at the end can compare them with the gate's
    // own list. A method added to the gate without a case here fails the test, even if it works.
    QSet<QString> covered;
    for (const Case& c : cases) {
        const std::string what = std::string(c.method) + " holding " + std::to_string(c.items.size()) + " item(s)";
        covered << QString::fromLatin1(c.method);
        Client& who = c.atTill ? till : clerk;
        const QString refused = c.refusedWith ? QString::fromUtf8(c.refusedWith) : kRefused;
        // The state is taken anew for each case, because the allowed call and admin's call of the
        // case before may have written something.
        const QString before = s.everything();
        s.holdOnly({});
        // With no items listed there is nothing to take away, so the refused call is skipped. Such
        // a case is a method open to every operator, one that depends on the till's session, or
        // one kept for admin, and the call below decides it alone.
        if (!c.items.isEmpty()) {
            const Client::Reply none = who.call(c.method, c.args);
            EXPECT_NE(none.status, 0) << what;
            EXPECT_EQ(none.message, refused) << what;
            EXPECT_EQ(s.everything(), before) << what;
            // An echo over the same connection shows that the refusal was an ordinary reply and
            // did not end the session. The later cases go on using this client.
            EXPECT_TRUE(who.raw.echoes(QStringLiteral("still here"))) << what;
        }
        s.holdOnly(c.items);
        const Client::Reply held = who.call(c.method, c.args);
        // The status is left out on purpose. Most arguments are defaults, so the method may well
        // fail on them after the rights test, and just the notice tells the two apart.
        if (c.passes) EXPECT_NE(held.message, refused) << what;
        else {
            EXPECT_EQ(held.message, refused) << what;
            EXPECT_EQ(s.everything(), before) << what;
        }
        // admin holds every item, but the till's hashes go to a till session only
        const bool tillHashes = QLatin1String(c.method) == QLatin1String("Get_PosCzy") || QLatin1String(c.method) == QLatin1String("Get_PosHy");
        // This client logged in at the back office, yet admin is expected to get past the gate
        // there even for the till's other calls, such as Save_HyXs and Getxsje. Get_PosCzy and
        // Get_PosHy are the two exceptions, and for them the refusal is required of admin too.
        if (tillHashes) EXPECT_EQ(admin.call(c.method, c.args).message, kRefused) << what << " at the back office";
        else EXPECT_NE(admin.call(c.method, c.args).message, refused) << what;
    }
    // every method the gate knows has a case above
    for (const QString& m : srv::rights::gatedMethods()) EXPECT_TRUE(covered.contains(m)) << m.toStdString();
}

namespace {

// The member dialog's packet of a new member with an opening stored value paid in cash.
tp::DataPacket newMember(const QString& id, double stored)
{
    // M_Money and ssje carry the same figure, so the opening stored value is paid for in full. For
    // newMember("H9", 500) that is 500 credited and 500 taken in cash.
    return packet({{{"M_ID", id}, {"M_Name", QStringLiteral("赵六")}, {"M_NameShort", QString()}, {"M_Type", QStringLiteral("普通")},
                    {"Add_RQ", QStringLiteral("2024-03-01")}, {"M_Integral", 0}, {"M_Money", stored}, {"M_Consume", 0.0},
                    {"M_Pass", QString()}, {"M_State", false}, {"End_Data", QString()}, {"M_Sex", QStringLiteral("男")},
                    {"BirState", 0}, {"M_Birthday", QStringLiteral("03-01")}, {"M_Tel", QStringLiteral("13800000000")},
                    {"M_Credentials", QString()}, {"M_Address", QString()}, {"u_name", QStringLiteral("小周")}, {"M_Bz", QString()},
                    {"zdsj", false}, {"End_Rq", QString()}, {"Chain_ID", QStringLiteral("01")}, {"ssje", stored},
                    {"fkfs", QStringLiteral("现金")}, {"OpenID", QString()}, {"NickName", QString()}}});
}

// The clerk's own client, logged in with Yz_use and czydl as the back office or as the till.
struct Proxy {
    // The connection is declared before the client because members are initialised in this order
    // and p is built on conn.get(). They are destroyed in reverse, so p goes before the connection
    // it points to.
    std::unique_ptr<tp::DSConnection> conn;
    TServerMethods1Client p;
    Proxy(testkit::TestServer& ts, const QString& id, int version) : conn(ts.connect(id)), p(conn.get())
    {
        QString msg;
        tp::OleVariant row;
        EXPECT_EQ(p.Yz_use(ts.account(), kClerk, QStringLiteral("pw"), msg, row), 0) << msg.toStdString();
        // The version separates the two kinds of session, as for the raw client: the second test
        // passes 50 for the back office and 51 for the till.
        EXPECT_EQ(p.czydl(ts.account(), msg, kClerk, id, version), 0) << msg.toStdString();
    }
};

} // namespace

// What a plain operator with his own client could do before: credit a card, take cash out, set an
// account's opening balance, run the repair desk, sell on stored value and points. Each real call
// is refused while he lacks its item, with nothing written, and done once he holds it.
TEST_P(OperatorRights, APlainOperatorDoesTheMemberMoneyAndRepairCallsOnlyWithTheirItems)
{
    RightsShop s(GetParam());
    Proxy office(s.ts, QStringLiteral("tavrix-CLERK"), 50), till(s.ts, QStringLiteral("tavrix-TILL"), 51);
    const QString acc = s.acc();
    // The rename step has to address the existing name by its row id. It is read here, while the
    // row is still called 房租.
    const qint64 rent = qint64(s.scalar("select id from Fy_Sr where mc = '房租'"));
    QString order = s.order;
    // The dispatch step issues a part to this order, so it is moved on to the estimated state by
    // hand instead of going through the estimate first.
    s.ts.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = 4 where Wxjl_ID = '%1'").arg(order)); // estimated
    // an in-shop order repaired and waiting for its pickup
    const QString done = QStringLiteral("WXDONE");
    // The pickup statement below matches a row just when Wxjl_Wxzt is 2 and Wxjl_Khwxzt is 6, so
    // the order is written with exactly these values. Its amount of 0 and empty payment method
    // mean that no settlement is on it yet.
    s.ts.exec(QStringLiteral("insert into Wxjl (Wxjl_ID, Wxjl_Wxzt, Wxjl_Khwxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs) values ('%1', 2, 6, 0, '')").arg(done));
    using Call = std::function<Answer(TServerMethods1Client&)>;
    // The steps build on one another and have to stay in this order. H9 is created, topped up,
    // given points and then moved to card H10; the expense uses the name 租金 that the step before
    // it introduced; the undo takes back the dispatch just made.
    const struct Step {
        // This is more than a label for failures: the loop looks at its ending, and a text that
        // ends in "at the back office" is handled as the till's sale. Another step must not end
        // that way.
        const char* what;
        // The items are written as group and number here, not by name, so that the catalogue's
        // names are not the sole source. {1, 21} is the 21st character of group 1's string, and
        // {5, 3} is the third of group 5's.
        QList<Item> items;
        // A step runs at least twice, first refused and then allowed, so the function builds its
        // answer and its packets afresh on every call and nothing is left over from the refused
        // attempt.
        Call call;
        bool atTill = false;
    } steps[] = {
        {"a new member with 500 of opening stored value", {{7, 3}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_hyxx(acc, a.msg, ole(newMember("H9", 500)), 0); return a; }},
        {"a top-up of 300", {{7, 7}},
         [&](TServerMethods1Client& p) { Answer a; a.djid = "x"; a.status = p.hyxx_hycz(acc, a.msg, a.djid, ole(RightsShop::topUp("H9", 300))); return a; }},
        {"100,000 points", {{7, 8}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_Hyjf_BD(acc, a.msg, ole(RightsShop::points("H9", 100000))); return a; }},
        {"a card change", {{7, 9}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_Hyhk(acc, a.msg, "H10", "H9", kClerk, "换卡"); return a; }},
        {"renaming an expense name", {{5, 1}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_Money_FyZc_Mc(acc, a.msg, "租金", "费用", "", "房租", qint32(rent)); return a; }},
        {"an expense", {{5, 1}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_Money_FyZc(acc, a.msg, ole(RightsShop::expense(0, 0, "租金", 40))); return a; }},
        {"a cash withdrawal", {{5, 3}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_Money_XjYh(acc, a.msg, ole(RightsShop::entry(-50))); return a; }},
        {"a transfer", {{5, 3}},
         [&](TServerMethods1Client& p) {
             Answer a;
             // A transfer states both sides with opposite signs: -7 leaves 现金 and 7 arrives at 银行.
             // The empty t_id makes it a new one, for which {5, 3} is enough; a change would need
             // CashEntryChange as well.
             a.status = p.Update_Money_XjYh_zz(acc, a.msg, ole(packet({{{"mc_c", QStringLiteral("现金")}, {"mc_r", QStringLiteral("银行")},
                                                                          {"je_c", cur(-7)}, {"je_r", cur(7)}, {"rq", QStringLiteral("2024-03-15")},
                                                                          {"Personnel_Name", QStringLiteral("张三")}, {"bz", QString()},
                                                                          {"U_Name", kClerk}, {"sm", QVariant()}, {"t_id", QString()},
                                                                          {"Chain_name", QVariant()}}})));
             return a;
         }},
        {"an account's opening balance set to 999", {{1, 21}},
         [&](TServerMethods1Client& p) {
             Answer a;
             // Old_Settlement repeats the account's present name, so the row is found by it and
             // keeps its name while its opening amount becomes 999.
             a.status = p.Update_Settlement(acc, a.msg, ole(packet({{{"Settlement", QStringLiteral("银行")}, {"S_Money", cur(999)}, {"zt", 2},
                                                                      {"Old_Settlement", QStringLiteral("银行")}, {"jhqk", false}, {"xsqk", false}}})));
             return a;
         }},
        {"a repair intake", {{8, 1}},
         [&](TServerMethods1Client& p) { Answer a; a.status = p.Update_Wxjldj(acc, a.msg, ole(packet({RightsShop::intake()}))); return a; }},
        {"a dispatch with a part issued", {{8, 5}},
         [&](TServerMethods1Client& p) {
             Answer a;
             // The figures have to agree with each other: one piece at 39 gives a total of 39. The
             // part comes out of 仓库A, which received P002 in the shop's opening receipt.
             const QVariantMap part{{"P_ID", QStringLiteral("P002")}, {"p_Name", QString()}, {"P_Brand", QString()}, {"P_Unit", QString()},
                                    {"dj", cur(39)}, {"sl", 1.0}, {"zje", cur(39)}, {"bz", QString()}, {"Kc_SP", 0},
                                    {"ckmc", QStringLiteral("仓库A")}, {"ch", QString()}, {"dzl", 1.0}, {"ys", QString()}};
             const QVariantMap head{{"u_id", QStringLiteral("01")}, {"u_name", kClerk}, {"ckmc", QStringLiteral("仓库A")}, {"bz", QVariant()},
                                    {"rq", QStringLiteral("2024-03-15 14:30")}, {"ghs_name", QStringLiteral("李四")}, {"fkfs", QString()},
                                    {"ghs_id", QString()}, {"ygmc", QStringLiteral("张三")}, {"Chain_ID", QStringLiteral("01")},
                                    {"Wxjl_ID", order}};
             // The repair order's number travels in the header, which ties the issued part to that
             // order and lets the undo that follows name the order alone.
             a.status = p.Update_WxPj(acc, a.msg, a.djid, ole(packet({part})), ole(packet({head})));
             return a;
         }},
        {"its undo", {{8, 5}}, [&](TServerMethods1Client& p) { Answer a; a.status = p.Delete_WxPj(acc, a.msg, order, tp::newPostingKey()); return a; }},
        {"the repair settlement", {{8, 7}},
         [&](TServerMethods1Client& p) {
             Answer a;
             // the pickup dialog's statement for an in-shop order
             a.status = p.Exe_SQL(acc, a.msg, QStringLiteral("update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = '2024-03-16', Wxjl_Qj_jbr = '张三', "
                                                             "Wxjl_Qj_je = 80, Wxjl_Qj_Fkfs = '现金', Wxjl_Qj_bz = '', Wxjl_Qj_Ygtc = 0 "
                                                             "where Wxjl_ID = '%1' and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 6").arg(done));
             return a;
         }},
        {"a till sale paid with stored value and points, at the back office", {{7, 7}, {7, 8}, {3, 1}, {3, 9}},
         [&](TServerMethods1Client& p) {
             Answer a;
             a.status = p.Save_HyXs(acc, a.msg, a.djid, ole(packet({tillLine("P002", "", 39, 1)})),
                                    ole(packet({tillHead("M001", {.xj = 9, .czk = 25, .jf = 5})})));
             return a;
         }},
    };
    for (const Step& st : steps) {
        s.holdOnly({});
        // The state is read after the rights were taken away and just before the call, and it
        // serves both comparisons: the refused call must leave it as it is, and the allowed one
        // must change it.
        const QString before = s.everything();
        const Answer refused = st.call(office.p);
        EXPECT_NE(refused.status, 0) << st.what;
        EXPECT_EQ(refused.msg, kRefused) << st.what;
        EXPECT_EQ(s.everything(), before) << st.what;
        s.holdOnly(st.items);
        const Answer held = st.call(office.p);
        // The till's sale is tried three times: at the back office without items, there again with
        // all four of them, and at the till with none. Just the last may succeed, which shows that
        // the session decides and not the items.
        if (QByteArray(st.what).endsWith("at the back office")) {
            EXPECT_EQ(held.msg, kRefused) << st.what; // the till's sale is the till's
            EXPECT_EQ(s.everything(), before) << st.what;
            s.holdOnly({});
            const Answer atTill = st.call(till.p);
            EXPECT_EQ(atTill.status, 0) << st.what << ": " << atTill.msg.toStdString();
            continue;
        }
        // This one is an ASSERT because later steps need what this one wrote. Without H9, for
        // instance, the top-up and the card change would fail as well and bury the real cause.
        ASSERT_EQ(held.status, 0) << st.what << ": " << held.msg.toStdString();
        // A step that succeeds must show in everything(). This guards the test itself: if the
        // change were invisible there, the comparison after the refused call would prove nothing.
        EXPECT_NE(s.everything(), before) << st.what;
    }
    // The opening 500 and the top-up of 300 make 800, found under H10 because the card change
    // carried the balance over. The tolerance is half of the fourth decimal.
    EXPECT_NEAR(s.scalar("select M_Money from Member where M_ID = 'H10'"), 800, 0.00005);
    // The member was created with 0 points, so this is exactly the one change of 100000, also
    // carried over to the new card.
    EXPECT_NEAR(s.scalar("select M_Integral from Member where M_ID = 'H10'"), 100000, 0.00005);
    // The figure is 575: the opening 500, the constructor's top-up of 100, and the 25 paid at the
    // till. Had one of the refused sales gone through as well, it would be lower.
    EXPECT_NEAR(s.scalar("select M_Money from Member where M_ID = 'M001'"), 500 + 100 - 25, 0.00005);
    // S_Money is the account's opening amount as the step set it. The running balance is kept in
    // dqje and is not what is checked here.
    EXPECT_NEAR(s.scalar("select S_Money from Settlement where Settlement = '银行'"), 999, 0.00005);
    // State 3 is what the pickup statement sets, so the order made by hand in state 6 was settled
    // by the allowed call.
    EXPECT_EQ(int(s.scalar(QStringLiteral("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = '%1'").arg(done))), 3);
}
