// The client's own statements run only as the catalogue declares them: a text no declaration
// matches is refused for every operator, admin too; a declared one only for an operator holding
// its item, with values its slots, rows and rule accept; a refusal writes nothing.
#include "app_server/PasswordHash.h"
#include "app_server/StatementGate.h"
#include "protocol/Rights.h"
#include "protocol/StatementsMaster.h"
#include "protocol/StatementsMembers.h"
#include "support/GenericCalls.h"
#include "support/TestServer.h"
#include <gtest/gtest.h>

using testkit::Answer;
using testkit::TestServer;
namespace st = tp::Statements;
namespace m = tp::Statements::master;
namespace R = tp::Rights;

namespace {

// The parameter is an engine's name out of testkit::testEngines(), so each TEST_P below runs once
// per engine. The fixture holds no state: a test builds its own GateShop from GetParam(), and
// nothing one test writes reaches another. It shares its name with the server's class, which is
// why that one is written srv::StatementGate below.
class StatementGate : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, StatementGate, ::testing::ValuesIn(testkit::testEngines()));

// Compared whole with the server's answer. It tells a refusal for want of a right or a declaration
// from the messages about values, and from a database error, which would give a nonzero status as
// well.
const QString kRefused = QStringLiteral("您没有权限操作该功能！");

// A shop with goods P1 (out of stock), a unit, two accounts (one in use), an employee, a second branch, a gift
// rule and log lines; the clerk "clerk" with every item refused.
struct GateShop {
    // The order of these three matters: members are destroyed in reverse, and clerk is built on
    // the raw pointer of conn, so clerk has to go before conn, and conn before the server in ts.
    TestServer ts;
    std::unique_ptr<tp::DSConnection> conn;
    std::unique_ptr<TServerMethods1Client> clerk;

    explicit GateShop(const std::string& engine) : ts(engine)
    {
        // The price cases calculate from these figures: the retail price of 1000 less 5000 gives
        // -4000, which is below the lowest price accepted.
        ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_RetailPrice, P_TradePrice1) values ('P1', '手机', 1000, 900)"));
        ts.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL) values ('P1', '仓库A', 0)")); // no stock: disabled by the menu command
        ts.exec(QStringLiteral("insert into P_Unit (P_Unit) values ('台')"));
        // Two accounts because deletion is tested both ways: the row in Fy_Sr_jl names '在用', so
        // deleting that one is refused, while '银行' stays free to be deleted and is also the valid
        // card account for the parameters.
        ts.exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('银行', 0)"));
        ts.exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('在用', 0)"));
        ts.exec(QStringLiteral("insert into Fy_Sr_jl (mc, je, Settlement) values ('房租', 1, '在用')"));
        ts.exec(QStringLiteral("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('E1', '张三', 0)"));
        // The delete case needs a branch besides '01', which is refused as the system default.
        ts.exec(QStringLiteral("insert into Chain (Chain_ID, Chain_Name) values ('02', '二店')"));
        // Starts at 0 so that the case setting the state to 1 shows a change.
        ts.exec(QStringLiteral("insert into cxfa (p_id, zt) values ('P1', 0)"));
        // Gives the log deletions something to remove; without a line here a deletion that got
        // through would leave the snapshot unchanged.
        ts.exec(QStringLiteral("insert into UseLog (U_Name, Content) values ('admin', '旧日志')"));
        // The rights columns come from the catalogue at run time, so the insert is put together
        // from two lists. Both must grow together and in the same order, since a value belongs to
        // a column only by its position.
        QStringList columns{QStringLiteral("id"), QStringLiteral("U_Name"), QStringLiteral("U_Pass"), QStringLiteral("U_Ht"), QStringLiteral("U_Qt")};
        QStringList values{QStringLiteral("'05'"), QStringLiteral("'clerk'"), "'" + srv::PasswordHash::make(QStringLiteral("pw"), 1000) + "'",
                           QStringLiteral("1"), QStringLiteral("1")};
        for (const R::Group& g : R::catalogue()) {
            columns << QString(g.column);
            // A rights column is a string with one character per item, and none(g) is that string
            // with nothing granted. Starting from it lets a test add just the items it means to.
            values << "'" + R::none(g) + "'";
        }
        ts.exec(QStringLiteral("insert into Users (%1) values (%2)").arg(columns.join(u','), values.join(u',')));
        conn = ts.connect(QStringLiteral("tavrix-GATE"));
        clerk = std::make_unique<TServerMethods1Client>(conn.get());
        QString msg;
        tp::OleVariant row;
        // The password check comes first, then the login under the same name and the same text the
        // connection was opened with. EXPECT is used because gtest's ASSERT macros return from the
        // function and do not compile in a constructor; a failed login is therefore reported, but
        // the test runs on.
        EXPECT_EQ(clerk->Yz_use(ts.account(), QStringLiteral("clerk"), QStringLiteral("pw"), msg, row), 0) << msg.toStdString();
        EXPECT_EQ(clerk->czydl(ts.account(), msg, QStringLiteral("clerk"), QStringLiteral("tavrix-GATE"), 50), 0) << msg.toStdString();
    }

    // The clerk holds exactly `items`.
    void holdOnly(const QList<R::Item>& items)
    {
        // Each call rewrites the columns from scratch, so items of an earlier call are gone and an
        // empty list leaves the clerk with nothing. The Mobile columns are passed over and keep
        // the refusal the constructor wrote.
        for (const R::Group& g : R::catalogue()) {
            if (g.family == R::Family::Mobile) continue;
            QString s = R::none(g);
            // Group 0 means the Terminal family; any other number means the BackOffice group whose
            // qxEntry equals it. Items count from 1 and characters from 0, so item 3 sets s[2]; an
            // item below 1 grants nothing.
            for (R::Item i : items)
                if (i.item >= 1 && (i.group == 0 ? g.family == R::Family::Terminal : g.family == R::Family::BackOffice && g.qxEntry == i.group))
                    s[i.item - 1] = u'1';
            // The clerk stays logged in while this row changes, so the tests rely on the server
            // judging the next call by the new rights, with no fresh login.
            ts.exec(QStringLiteral("update Users set %1 = '%2' where U_Name = 'clerk'").arg(QString(g.column), s));
        }
    }

    // What any statement below could change.
    QString everything()
    {
        // Flattens the tables into one string, so that a single comparison shows whether anything
        // was written. A table read with count(*) shows only rows added or removed; a new case
        // that alters a value in such a table needs its columns selected here. Users is left out,
        // so holdOnly does not disturb a snapshot.
        QStringList parts;
        for (const char* sql : {"select * from PartBasic order by P_ID", "select * from P_Unit order by P_Unit",
                                "select Settlement, S_Money from Settlement order by Settlement", "select * from PersonnelBasic order by Personnel_id",
                                "select Chain_ID, Chain_Name from Chain order by Chain_ID", "select p_id, zt from cxfa order by id",
                                "select U_Name, Content from UseLog order by U_Name, Content", "select * from Sys_Setup", "select count(*) from PJ_CK",
                                "select count(*) from M_Money", "select count(*) from StockChange", "select count(*) from Stock",
                                "select count(*) from WareBasic", "select * from Part_Class", "select * from Company", "select count(*) from Part_Money",
                                "select count(*) from CustomerBasic"}) {
            const tp::DataPacket d = ts.queryDirect(QString::fromUtf8(sql));
            for (int r = 0; r < d.rowCount(); ++r)
                for (int i = 0; i < d.fieldCount(); ++i) {
                    const QVariant v = d.cell(r, i);
                    // Money is written with toString4, four decimals, so a changed amount shows in
                    // the text and both engines give the same form.
                    parts << (v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toString4() : v.toString());
                }
            // Marks the end of a table, so that cells cannot shift from one table's part into the
            // next and still give the same string.
            parts << QStringLiteral("/");
        }
        return parts.join(u'|');
    }
    QString text(const char* sql)
    {
        // Takes the first cell without looking at the number of rows, so the query must yield at
        // least one. Where it could yield several, it needs a condition or an aggregate to make
        // the answer definite.
        const QVariant v = ts.queryDirect(QString::fromUtf8(sql)).cell(0, 0);
        return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toString4() : v.toString();
    }
};

} // namespace

// The attacks a wire client of its own could send: none of them is a declaration, so nobody's
// rights let them through, admin's neither; a declared text with values past its slots or rule is
// refused with the rule's message.
TEST_P(StatementGate, WhatNoFormSendsIsRefusedForEveryoneAndWritesNothing)
{
    GateShop s(GetParam());
    // The first texts write business tables directly; the later ones put a second statement, a
    // comment, a further column or a wider condition on a simple one. They hold the gate to
    // matching the whole text, not just its beginning.
    const char* attacks[] = {
        "update Part_Class set jf = 0.0001",
        "insert into PJ_CK (id, Dj_zt, C_id, FK_Czk, jf, SS) values ('LS20240315999', 1, 'M001', -1000, 20000, 5000)",
        "insert into M_Money (M_ID, M_M_Money, Settlement) values ('M001', -100000, '银行')",
        "insert into M_Money (M_ID, M_M_Money, Settlement) values ('M001', 5000000000000, '银行')",
        "insert into WareBasic (W_Name) values ('新仓库')",
        "update Sys_Setup set Fkc = -1",
        "update Company set C_Name = '别家'",
        "insert into Part_Money (P_ID, dzl) values ('P1', 0.01)",
        "update CustomerBasic set Customer_Qcje = 50000",
        "insert into StockChange (P_ID, W_Name, sl, zt) values ('P1', '仓库A', 1000, 1)",
        "insert into UseLog (U_Name, Content) values ('admin', '伪造')",
        "delete from UseLog where U_Name = 'admin'",
        "insert or replace into P_Unit (P_Unit) values ('台')",
        "update or replace Settlement set Settlement = '银行' where Settlement = '在用'",
        "insert into P_Unit(P_Unit) values('个'); delete from UseLog",
        "insert into P_Unit(P_Unit) values('个') -- ",
        "delete from UseLog where 1=1",
        "update Sys_Setup set P_Ys='红', Fkc=-1",
        "delete from Chain where Chain_id='02' or 1=1",
    };
    // One snapshot serves the whole test: every statement in it must be refused, so the shop has
    // to look the same after each.
    const QString before = s.everything();
    s.holdOnly({});
    for (const char* sql : attacks) {
        // The same text goes through the clerk, who holds no item, and through the test server's
        // own proxy, so the refusal cannot be put down to the clerk's rights alone.
        for (TServerMethods1Client* p : {s.clerk.get(), &s.ts.proxy()}) {
            const Answer a = testkit::exec(*p, s.ts.account(), QString::fromUtf8(sql));
            EXPECT_NE(a.status, 0) << sql;
            // The status alone would also pass for a text that got as far as the database and
            // failed there; the message shows it was the gate that stopped it.
            EXPECT_EQ(a.msg, kRefused) << sql;
        }
        EXPECT_EQ(s.everything(), before) << sql;
    }
    // a retail price of 0.01 is a batch price change's statement: not for the rightless clerk
    const Answer cheap = testkit::exec(*s.clerk, s.ts.account(), QStringLiteral("update PartBasic set P_RetailPrice = 0.01 where P_ID = 'P1'"));
    // The clerk gets the same message as for an undeclared text, so the answer does not tell which
    // of the two it was.
    EXPECT_EQ(cheap.msg, kRefused);
    // a goods' points are the points scheme's statement: not for the rightless clerk either
    const Answer points = testkit::exec(*s.clerk, s.ts.account(), QStringLiteral("update PartBasic set p_jf_zt = 1, p_jf = 100000 where P_ID = 'P1'"));
    EXPECT_EQ(points.msg, kRefused);
    EXPECT_EQ(s.everything(), before);
    // declared, but with values its slots, rows or rule refuse: the message says why
    const struct {
        // Rendered from the real declaration, so the text matches and only the values can be at
        // fault. The values lie past a limit or name something absent: 51 characters where 50 are
        // allowed, two spaces that count as empty, a state of 2 where only 0 and 1 are valid.
        QString sql;
        // The exact text, so a change of wording in the server has to be made here too.
        QString message;
    } bad[] = {
        {st::render(m::setupColours, {QString(20 * 1024 * 1024, u'红')}), QStringLiteral("手机颜色超过了8000个字符！")},
        {st::render(m::unitAdd, {QString(51, u'台')}), QStringLiteral("单位超过了50个字符！")},
        {st::render(m::unitAdd, {QStringLiteral("  ")}), QStringLiteral("请输入要保存的内容！")},
        {st::render(m::unitAdd, {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}), QStringLiteral("单位含有无效字符！")},
        {st::render(m::priceFrom(6, 6, m::PriceOp::Minus), {5000, QVariantList{QStringLiteral("P1")}}),
         QStringLiteral("调价后的价格不能小于0，也不能大于999999999！")},
        {st::render(m::priceFrom(6, 3, m::PriceOp::Times), {2000000, QVariantList{QStringLiteral("P1")}}),
         QStringLiteral("调价后的价格不能小于0，也不能大于999999999！")},
        {st::render(m::priceSet(6), {0.01, QStringLiteral("无此商品")}), QStringLiteral("商品编码[无此商品]不存在！")},
        {st::render(m::branchDelete, {QStringLiteral("01")}), QStringLiteral("该分店为系统默认不能被删除！")},
        {st::render(tp::Statements::members::goodsPoints, {true, 1000000000, QStringLiteral("P1")}), QStringLiteral("消费一件积分不能大于999999999！")},
        {st::render(m::settlementDelete, {QStringLiteral("在用")}), QStringLiteral("该付款方式已经在使用，不能删除！")},
        {st::render(m::giftRuleState, {2, 1}), QStringLiteral("输入的值只能是0或1！")},
        {st::render(m::parametersSave, {5000000000.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("银行"), 0, 0, 0, 0, 0, 0, 0}),
         QStringLiteral("进价提示金额不能大于999999999！")},
        {st::render(m::parametersSave, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("无此账户"), 0, 0, 0, 0, 0, 0, 0}),
         QStringLiteral("信用卡存入账户[无此账户]不存在！")},
    };
    // Sent through the test server's proxy, not the clerk, so a missing item cannot be the reason
    // for a refusal.
    for (const auto& c : bad) {
        const Answer a = testkit::exec(s.ts.proxy(), s.ts.account(), c.sql);
        // Only the start of the text is shown on failure, since the first case carries a value of
        // 20 x 1024 x 1024 characters.
        EXPECT_NE(a.status, 0) << c.sql.left(120).toStdString();
        EXPECT_EQ(a.msg, c.message) << c.sql.left(120).toStdString();
        EXPECT_EQ(s.everything(), before) << c.sql.left(120).toStdString();
    }
}

// Each master statement goes through for an operator holding exactly its items, and only then.
TEST_P(StatementGate, AMasterStatementNeedsAnItemOfItsForm)
{
    GateShop s(GetParam());
    const struct {
        // The cases run in this order on one shop and build on each other: the parameters name
        // '银行' before that account is deleted, and employee E1 is flipped before being deleted. A
        // new case must leave the rows that later ones need.
        QString sql;
        QList<R::Item> items; // the statement's own
        QList<R::Item> neighbours; // items of the forms beside it, which do not open it
        // It has to give a different value once the statement has run. A rename leaves the count
        // as it was, so that case reads min(P_Unit), which goes from 台 to 台套; disabling empty
        // goods takes the count of stopped goods from 0 to 1.
        const char* check;        // a query whose first cell the statement changes
    } cases[] = {
        {st::render(m::unitAdd, {QStringLiteral("部")}), {R::GoodsAdd}, {R::GoodsView, R::GoodsDelete}, "select count(*) from P_Unit"},
        {st::render(m::unitRename, {QStringLiteral("台套"), QStringLiteral("台")}), {R::GoodsChange}, {R::GoodsBatchPrice},
         "select min(P_Unit) from P_Unit"},
        {st::render(m::priceFrom(6, 3, m::PriceOp::Times), {1.1, QVariantList{QStringLiteral("P1")}}), {R::GoodsBatchPrice},
         {R::GoodsChange, R::PriceChange}, "select P_RetailPrice from PartBasic"},
        {st::render(m::priceSet(6), {88.5, QStringLiteral("P1")}), {R::GoodsBatchPrice}, {R::GoodsAdd}, "select P_RetailPrice from PartBasic"},
        {st::render(m::goodsDisableEmpty, {}), {R::GoodsView}, {R::StockOverview}, "select count(*) from PartBasic where P_StopUse=1"},
        {st::render(m::setupFaults, {QStringLiteral("不开机")}), {R::RepairIntake}, {R::RepairDone}, "select P_Gzsm from Sys_Setup"},
        {st::render(m::setupMeasures, {QStringLiteral("换屏")}), {R::RepairFromFactory}, {R::RepairIntake}, "select P_Wxcs from Sys_Setup"},
        {st::render(m::parametersSave, {100, -1, -1, 0, 0, 1, 0, 0, 0, 0, QStringLiteral("银行"), 0, 0, 0, 0, 1, 0, 1}), {R::Parameters},
         {R::Company, R::Settlements}, "select Fkc from Sys_Setup"},
        {st::render(m::settlementDelete, {QStringLiteral("银行")}), {R::Settlements}, {R::CashBank}, "select count(*) from Settlement"},
        {st::render(m::employeeFlipStop, {QStringLiteral("E1")}), {R::Employees}, {R::Operators}, "select Personnel_Stop from PersonnelBasic"},
        {st::render(m::employeeDelete, {QStringLiteral("E1")}), {R::Employees}, {R::Operators}, "select count(*) from PersonnelBasic"},
        {st::render(m::branchDelete, {QStringLiteral("02")}), {R::Branches}, {R::Operators}, "select count(*) from Chain"},
        {st::render(m::giftRuleState, {1, s.text("select min(id) from cxfa").toLongLong()}), {R::Promotions}, {R::SaleAdd},
         "select zt from cxfa"},
        {st::render(m::logClear, {}), {R::LogDelete}, {R::LogView}, "select count(*) from UseLog"},
    };
    for (const auto& c : cases) {
        const std::string what = c.sql.left(100).toStdString();
        // Taken anew for each case, since the accepted statements before it have already changed
        // the shop.
        const QString before = s.everything(), seen = s.text(c.check);
        // The refused run comes first, while the shop is still untouched; after the accepted run a
        // second one might change nothing and prove nothing.
        s.holdOnly(c.neighbours);
        Answer a = testkit::exec(*s.clerk, s.ts.account(), c.sql);
        EXPECT_EQ(a.msg, kRefused) << what;
        EXPECT_EQ(s.everything(), before) << what;
        s.holdOnly(c.items);
        a = testkit::exec(*s.clerk, s.ts.account(), c.sql);
        EXPECT_EQ(a.status, 0) << what << ": " << a.msg.toStdString();
        // Status 0 alone would also come from a statement that matched no row, so the value itself
        // must have moved.
        EXPECT_NE(s.text(c.check), seen) << what;
    }
    // The last price case sets 88.5 over the result of the one that multiplied by 1.1; text()
    // gives money with four decimals, hence 88.5000.
    EXPECT_EQ(s.text("select P_RetailPrice from PartBasic"), QStringLiteral("88.5000"));
    // the open lists need no item, but a logged-in operator the account set still knows
    s.holdOnly({});
    // The line break is part of the value and must come back unchanged in the next check.
    EXPECT_EQ(testkit::exec(*s.clerk, s.ts.account(), st::render(m::setupColours, {QStringLiteral("红\r\n黑")})).status, 0);
    EXPECT_EQ(s.text("select P_Ys from Sys_Setup"), QStringLiteral("红\r\n黑"));
    // Only the Users row goes; the clerk's connection and login stay. The next call must therefore
    // fail because the operator is looked up again, not because the session has ended.
    s.ts.exec(QStringLiteral("delete from Users where U_Name = 'clerk'"));
    const Answer gone = testkit::exec(*s.clerk, s.ts.account(), st::render(m::setupColours, {QStringLiteral("白")}));
    EXPECT_NE(gone.status, 0);
    // Still the colours of the accepted call: the 白 of the refused one was not written.
    EXPECT_EQ(s.text("select P_Ys from Sys_Setup"), QStringLiteral("红\r\n黑"));
}

// The log line's writer is the logged-in operator, whatever name the client sends.
TEST_P(StatementGate, ALogLineIsWrittenInTheLoggedInOperatorsName)
{
    GateShop s(GetParam());
    QString msg;
    // The clerk's session sends admin as the writer. The clerk holds no item here, as the
    // constructor left it, and the line is accepted all the same.
    ASSERT_EQ(s.clerk->InsertLog_Sys(s.ts.account(), msg, QStringLiteral("删除了费用"), QStringLiteral("admin")), 0) << msg.toStdString();
    // Found by its content, because the shop already has a log line under admin.
    EXPECT_EQ(s.text("select U_Name from UseLog where Content = '删除了费用'"), QStringLiteral("clerk"));
}

// The catalogue the server serves: every rule it names is implemented, every table and column it
// names is the schema's, and none writes what only the server writes (the server checks it before
// it listens, so a lapse stops it there).
TEST(StatementCatalogue, TheServerServesEveryDeclaration)
{
    // checkCatalogue and rules are static and take no server, so this is a plain TEST that runs
    // once and not per engine.
    EXPECT_NO_THROW(srv::StatementGate::checkCatalogue());
    for (const st::Statement* s : st::catalogue())
        if (s->serverRule) EXPECT_NE(srv::StatementGate::rules().find(QString::fromLatin1(s->serverRule)), nullptr) << s->name;
    // From here on, five made-up declarations with one lapse each. Every ? has its slot and each
    // names an item, so the lapse is what the check has to find; this one names a rule that is not
    // implemented.
    const st::Statement unknownRule{"t.rule", "delete from P_Unit where P_Unit=?", {{.column = "P_Unit.P_Unit"}}, {{R::GoodsAdd}}, "no.such.rule"};
    // Sound in form and in its columns, but it writes a stock quantity, which is left to the
    // server.
    const st::Statement cache{"t.cache", "update Stock set Part_SL=? where P_ID=?", {{.column = "Stock.Part_SL", .kind = st::Kind::Quantity},
                                                                                   {.column = "Stock.P_ID"}}, {{R::GoodsAdd}}};
    // Refused even though it asks for the operators' item: holding an item does not open the Users
    // table to a client's statement.
    const st::Statement users{"t.users", "update Users set U_Setup=? where U_Name=?", {{.column = "Users.U_Setup"}, {.column = "Users.U_Name"}},
                              {{R::Operators}}};
    // An insert that can overwrite an existing row is refused as a declaration, although a plain
    // insert into the same table is declared.
    const st::Statement replace{"t.replace", "insert or replace into P_Unit(P_Unit) values(?)", {{.column = "P_Unit.P_Unit"}}, {{R::GoodsAdd}}};
    // P_Nothing is not a column of PartBasic, so a misspelt column is caught by the check and not
    // at the first use.
    const st::Statement noColumn{"t.column", "update PartBasic set P_Nothing=? where P_ID=?", {{.column = "PartBasic.P_Nothing"}, {.column = "PartBasic.P_ID"}},
                                 {{R::GoodsChange}}};
    // Each is checked in a list of its own, so one that passes cannot hide behind another that
    // throws.
    for (const st::Statement* s : {&unknownRule, &cache, &users, &replace, &noColumn})
        EXPECT_THROW(srv::StatementGate::checkCatalogue({s}), std::invalid_argument) << s->name;
}
