// Warehouses, branches, settlement methods, operators with their rights, and the company record.
#include "test_master_fixture.h"
#include "app_server/PasswordHash.h"
#include "app_server/db/Schema.h"
#include "protocol/Rights.h"
#include <gtest/gtest.h>

using namespace mastertest;

namespace {

// The defaults describe an add: empty id, empty Old_U_Name and zt 0. An edit passes the id, the
// current name as old and zt 1, as in user(id, "li", "pw2", "zhang", 1) for a rename from zhang to
// li. The branch is fixed at 01, so a test that needs another one overrides Chain_ID through
// with().
QList<Cell> user(const QString& id, const QString& name, const QString& pass, const QString& old = "", int zt = 0)
{
    return {{"id", id},        {"U_Name", name},    {"U_Pass", pass},      {"U_Ht", true},   {"U_Qt", false},
            {"U_Mobile", false}, {"Old_U_Name", old}, {"zt", zt},          {"Chain_ID", "01"}, {"Chain_name", "总店"}};
}

// The column list is passed beside the rows because an empty name list gives no row to take W_Name
// from. wares({}) therefore still describes its column and stands for an operator without
// warehouses.
tp::OleVariant wares(const QStringList& names)
{
    QList<QList<Cell>> rs;
    for (const QString& n : names) rs << QList<Cell>{{"W_Name", n}};
    return rows(rs, {"W_Name"});
}

// One row naming `value` in every table of the catalogue that has one of `columns`, except `except`.
QStringList seedEverywhere(TestServer& ts, const QStringList& columns, const QString& except, const QString& value,
                           QList<QPair<QString, QString>>* where)
{
    QStringList tables;
    for (const srv::TableDef& t : srv::schemaTables()) {
        // The excepted table is the one that owns the name. The test has already added that row
        // through the server, and a second one would spoil the count of exactly one after the
        // rename.
        if (QLatin1String(t.name) == except) continue;
        for (const srv::ColumnDef& col : t.columns) {
            // The match ignores case because the schema spells the same column in more than one
            // way, such as W_Name and w_name.
            if (!columns.contains(QLatin1String(col.name), Qt::CaseInsensitive)) continue;
            // The value goes into the statement between plain quotes, so callers must pass text
            // without a quote character.
            QStringList cols{QLatin1String(col.name)}, vals{"'" + value + "'"};
            // The other key columns need values too, or the insert could fail on a missing key.
            // They get text made from the rows seeded so far: with three entries in where, each
            // becomes 'k3'. A table with two matching columns thus gets two rows with different
            // keys.
            for (const char* k : t.primaryKey) {
                const srv::ColumnDef* kc = srv::findColumn(t, QLatin1String(k));
                // The addresses are compared to see whether the matched column is itself part of
                // the key. It already holds the value and must not be named twice in the insert.
                // Identity columns are left for the database to number.
                if (kc == &col || kc->type == srv::ColType::Identity) continue;
                cols << QLatin1String(kc->name);
                vals << QString("'k%1'").arg(where->size());
            }
            ts.exec(QString("insert into %1 (%2) values (%3)").arg(QLatin1String(t.name), cols.join(','), vals.join(',')));
            where->append({QLatin1String(t.name), QLatin1String(col.name)});
            tables << QLatin1String(t.name);
        }
    }
    return tables;
}

// The helpers fold return code and message into one Answer, so a case table can hold the outcome
// of a call. The meaning of zt differs between them: warehouses and settlement methods add with 1
// and change with 2, while branches and operators add with 0 and change with 1.
class MasterOrg : public MasterTest {
protected:
    Answer ware(const QString& name, const QString& old, int zt) { Answer a; a.rc = p().Update_Ware(acc(), a.msg, name, old, zt); return a; }
    Answer userSave(const QList<Cell>& head, const tp::OleVariant& w) { Answer a; a.rc = p().Update_User(acc(), a.msg, rec(head), w); return a; }
    // S_Money carries the opening amount, and old names the row to change when zt is 2. jhqk falls
    // back to false when omitted, so an edit that should keep it set has to pass true again.
    Answer settlement(const QString& name, double opening, int zt, const QString& old = "", bool jhqk = false)
    {
        Answer a;
        a.rc = p().Update_Settlement(acc(), a.msg, rec({{"Settlement", name}, {"S_Money", cur(opening)}, {"zt", zt},
                                                        {"Old_Settlement", old}, {"jhqk", jhqk}, {"xsqk", false}}));
        return a;
    }
    // old is needed for a change that renames, with id naming the branch. The telephone is a fixed
    // filler, and the address and remark are sent empty.
    Answer chain(const QString& id, const QString& name, int zt, bool stop = false, const QString& old = "")
    {
        Answer a;
        a.rc = p().Update_Chain(acc(), a.msg, rec({{"Chain_ID", id}, {"Chain_Name", name}, {"Chain_Tel", "0755"}, {"Chain_Address", ""},
                                                   {"Chain_bz", ""}, {"Chain_Stop", stop}, {"zt", zt}, {"Old_Chain_Name", old}}));
        return a;
    }
};
// Each test of the suite runs once for every engine testEngines() returns, so the SQL written in
// the tests has to be valid on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, MasterOrg, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

TEST_P(MasterOrg, WarehousesGoodAndRefusedCalls)
{
    struct Case { const char* what; QString name, old; int zt; bool ok; const char* message; };
    // The order matters, since each case works on what the earlier ones left behind. The duplicate
    // add needs the first warehouse, and the rename onto another needs both. The padded name in
    // the second case shows that blanks are trimmed before names are compared.
    const Case cases[] = {
        {"add", "一号仓", "", 1, true, ""},
        {"add the same name", " 一号仓 ", "", 1, false, "仓库名称已经存在：一号仓"},
        {"name of blanks", "  ", "", 1, false, "仓库名称不能为空"},
        {"add another", "二号仓", "", 1, true, ""},
        {"rename onto another", "二号仓", "一号仓", 2, false, "仓库名称已经存在：二号仓"},
        {"rename an unknown one", "三号仓", "九号仓", 2, false, "仓库不存在：九号仓"},
        {"rename to its own name", "一号仓", "一号仓", 2, true, ""},
        {"bad zt", "三号仓", "", 3, false, "zt"},
    };
    for (const Case& c : cases) {
        const Answer a = ware(c.name, c.old, c.zt);
        EXPECT_EQ(a.rc == 0, c.ok) << c.what << ": " << a.msg.toStdString();
        // Only a fragment of the message is compared, so wording around it may change. The name
        // inside the fragment must still be the trimmed one.
        if (!c.ok) { EXPECT_TRUE(a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << a.msg.toStdString(); }
    }
    // Two of the adds were accepted. A refused call that still wrote a row, or a rename that
    // inserted instead of updating, would change this number.
    EXPECT_EQ(count(*ts, "select count(*) from WareBasic"), 2);
    // the operator who added them may use them after the next login too
    EXPECT_EQ(count(*ts, "select count(*) from U_Ware where U_Name='admin'"), 2);
}

TEST_P(MasterOrg, WarehouseRenameReachesEveryTableThatStoresTheName)
{
    ASSERT_EQ(ware("旧仓", "", 1).rc, 0);
    QList<QPair<QString, QString>> where;
    // These are the column names under which the tables keep a warehouse name. The rows must be in
    // place before the rename, which is then checked against each table and column recorded in
    // where.
    seedEverywhere(*ts, {"W_Name", "W_Name1", "w_name_kcdb", "Wxjl_Ckmc"}, "WareBasic", "旧仓", &where);
    // Without a lower bound the loop below would pass without checking anything if the catalogue
    // search matched no column.
    EXPECT_GE(where.size(), 11);
    // The new name is sent with blanks around it, while the checks below look for the trimmed
    // form.
    const Answer a = ware(" 新仓 ", "旧仓", 2);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from WareBasic where W_Name='新仓'"), 1);
    for (const auto& [table, column] : where) {
        const QString t = table + "." + column;
        EXPECT_EQ(count(*ts, QString("select count(*) from %1 where %2='旧仓'").arg(table, column)), 0) << t.toStdString();
        // At least one, not exactly one, because a table may hold more than the seeded row: adding
        // the warehouse already gave admin a U_Ware row with the same name.
        EXPECT_GE(count(*ts, QString("select count(*) from %1 where %2='新仓'").arg(table, column)), 1) << t.toStdString();
    }
}

TEST_P(MasterOrg, WarehouseDeletionRefusedWhileInUse)
{
    // Each of the first three warehouses gets one reason to be refused: stock on hand, a stock
    // movement, or a saved sheet. The fourth has none and must be deletable.
    for (const char* w : {"有库存", "有业务", "有单据", "空仓"}) ASSERT_EQ(ware(w, "", 1).rc, 0);
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('G1', '有库存', 2, 10)");
    // A stock row with quantity 0 does not count as stock. It must not block the deletion and has
    // to disappear with the warehouse, which is checked below.
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('G1', '空仓', 0, 10)");
    ts->exec("insert into StockChange (id, zt, P_ID, W_Name, sl, T_SL) values ('RK1', 2, 'G2', '有业务', 1, 0)");
    // The sheet names its warehouse in W_Name1, not W_Name, so the in-use check has to look at
    // that column as well.
    ts->exec("insert into TempSheet (id, zt, SaveZT, W_Name1, P_ID) values ('DS1', 78, 0, '有单据', 'G1')");
    struct Case { const char* name; const char* message; };
    const Case refused[] = {{"有库存", "库存"}, {"有业务", "业务"}, {"有单据", "未过账"}, {"无此仓", "仓库不存在"}};
    QString msg;
    for (const Case& c : refused) {
        EXPECT_NE(p().Delete_Ware(acc(), msg, c.name), 0) << c.name;
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.message)) && msg.contains(QString::fromUtf8(c.name))) << msg.toStdString();
    }
    ASSERT_EQ(p().Delete_Ware(acc(), msg, "空仓"), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from WareBasic where W_Name='空仓'"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from U_Ware where w_name='空仓'"), 0);
    EXPECT_EQ(count(*ts, "select count(*) from Stock where W_Name='空仓'"), 0);
    // Four were added and one deleted, so the three refused warehouses are still there.
    EXPECT_EQ(count(*ts, "select count(*) from WareBasic"), 3);
}

TEST_P(MasterOrg, BranchesAndTheirRename)
{
    struct Case { const char* what; Answer a; bool ok; const char* message; };
    // The calls run while this array is being filled, from top to bottom, and the loop below
    // merely inspects the stored answers. Branch 02 from the first entry is therefore present for
    // the duplicates and for the last rename. Moving entries changes what they test.
    const Case cases[] = {
        {"add", chain("02", "东门店", 0), true, ""},
        {"same id", chain("02", "西门店", 0), false, "分店编号已经存在：02"},
        {"same name", chain("03", "东门店", 0), false, "分店名称已经存在：东门店"},
        {"no id", chain(" ", "南门店", 0), false, "分店编号不能为空"},
        {"stop the head office", chain("01", "总店", 1, true, "总店"), false, "总店不能停止使用"},
        {"change an unknown one", chain("09", "北门店", 1), false, "分店不存在：09"},
        {"rename onto another", chain("01", "东门店", 1, false, "总店"), false, "分店名称已经存在：东门店"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.rc == 0, c.ok) << c.what << ": " << c.a.msg.toStdString();
        if (!c.ok) { EXPECT_TRUE(c.a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << c.a.msg.toStdString(); }
    }
    // Before the rename, an employee, an operator and an expense row are given the old branch
    // name, so that the copies in all three tables can be checked afterwards.
    QString msg;
    ASSERT_EQ(p().Update_ygxx(acc(), msg, rec({{"Personnel_id", "E1"}, {"Personnel_Name", "张三"}, {"Chain_Name", "东门店"}}), 0), 0)
        << msg.toStdString();
    ASSERT_EQ(userSave(with(user("", "zhang", "x"), "Chain_ID", "02"), wares({})).rc, 0);
    // The operator was sent with Chain_ID 02 but with the head office name that user() fills in.
    // Setting the name here makes sure the row holds the old name of branch 02, whichever name the
    // save stored.
    ts->exec("update Users set Chain_Name='东门店' where U_Name='zhang'");
    ts->exec("insert into Fy_Sr_jl (mc, je, Chain_name) values ('房租', 100, '东门店')");
    // Rename and stop go in one call. Stopping is refused for the head office above but must work
    // for an ordinary branch.
    const Answer a = chain("02", "东门旗舰店", 1, true, "东门店");
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    tp::DataPacket b = ts->query("select Chain_Name, Chain_Stop, Chain_Tel from Chain where Chain_ID='02'");
    EXPECT_EQ(b.value(0, "Chain_Name").toString(), QString("东门旗舰店"));
    EXPECT_TRUE(b.value(0, "Chain_Stop").toBool());
    EXPECT_EQ(count(*ts, "select count(*) from PersonnelBasic where Chain_Name='东门旗舰店'"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Users where Chain_Name='东门旗舰店'"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Fy_Sr_jl where Chain_name='东门旗舰店'"), 1);
}

TEST_P(MasterOrg, SettlementMethodsBalanceAndRename)
{
    struct Case { const char* what; Answer a; bool ok; const char* message; };
    // As with the branches, the calls run in this order while the array is built. The method added
    // first is needed by the duplicate and by the last rename, whose target name is already taken
    // without this test adding it.
    const Case cases[] = {
        {"add", settlement("银行", 100, 1, "", true), true, ""},
        {"same name", settlement("银行", 0, 1), false, "付款方式已经存在：银行"},
        {"empty name", settlement(" ", 0, 1), false, "付款方式不能为空"},
        {"change an unknown one", settlement("储蓄卡", 0, 2, "无此账户"), false, "付款方式不存在：无此账户"},
        {"rename onto another", settlement("现金", 100, 2, "银行"), false, "付款方式已经存在：现金"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.rc == 0, c.ok) << c.what << ": " << c.a.msg.toStdString();
        if (!c.ok) { EXPECT_TRUE(c.a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << c.a.msg.toStdString(); }
    }
    tp::DataPacket s = ts->query("select S_Money, dqje, jhqk from Settlement where Settlement='银行'");
    // With no movement yet, the current balance equals the opening amount.
    EXPECT_DOUBLE_EQ(num(s.value(0, "dqje")), 100);
    EXPECT_TRUE(s.value(0, "jhqk").toBool());
    // money moved since: the balance keeps it when the opening amount changes
    ts->exec("insert into Xj_Yh_jl (T_ID, mc, je) values ('CR0', '银行', 30)");
    ASSERT_EQ(settlement("银行", 150, 2, "银行", true).rc, 0);
    s = ts->query("select S_Money, dqje from Settlement where Settlement='银行'");
    EXPECT_DOUBLE_EQ(num(s.value(0, "S_Money")), 150);
    // The new opening amount plus the movement: 150 + 30 = 180. Simply copying the opening amount
    // into dqje would lose the 30.
    EXPECT_DOUBLE_EQ(num(s.value(0, "dqje")), 180);

    // a rename reaches every row that names the method
    QList<QPair<QString, QString>> where;
    seedEverywhere(*ts, {"Settlement"}, "Settlement", "银行", &where);
    // These three columns hold the method under names other than Settlement, so the catalogue
    // search cannot find them. They are filled and added to where by hand.
    ts->exec("update Sys_Setup set xjyh='银行'");
    ts->exec("insert into Xj_Yh_jl (T_ID, mc, je) values ('CR1', '银行', 10)");
    ts->exec("insert into Wxjl (Wxjl_ID, Wxjl_Qj_Fkfs) values ('WX1', '银行')");
    where << QPair<QString, QString>{"Sys_Setup", "xjyh"} << QPair<QString, QString>{"Xj_Yh_jl", "mc"}
          << QPair<QString, QString>{"Wxjl", "Wxjl_Qj_Fkfs"};
    // Three of these were added by hand, so the catalogue search must have found at least seven.
    EXPECT_GE(where.size(), 10);
    // in use by a movement now: the opening amount is fixed
    Answer a = settlement("银行", 200, 2, "银行");
    EXPECT_NE(a.rc, 0);
    EXPECT_TRUE(a.msg.contains(QString("期初金额"))) << a.msg.toStdString();
    // The opening amount is sent as the stored 150, so nothing fixed is being changed and the
    // rename goes through. jhqk is turned off in the same call.
    a = settlement("工商银行", 150, 2, "银行", false);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    for (const auto& [table, column] : where) {
        const QString t = table + "." + column;
        EXPECT_EQ(count(*ts, QString("select count(*) from %1 where %2='银行'").arg(table, column)), 0) << t.toStdString();
        EXPECT_GE(count(*ts, QString("select count(*) from %1 where %2='工商银行'").arg(table, column)), 1) << t.toStdString();
    }
    s = ts->query("select S_Money, dqje, jhqk from Settlement where Settlement='工商银行'");
    ASSERT_EQ(s.rowCount(), 1);
    // Opening amount plus both movements: 150 + 30 + 10 = 190. The movements now carry the new
    // name, so the balance has to be worked out with rows that were renamed too.
    EXPECT_DOUBLE_EQ(num(s.value(0, "dqje")), 190); // with the deposit CR1 written since
    EXPECT_FALSE(s.value(0, "jhqk").toBool());
}

TEST_P(MasterOrg, OperatorPasswordIsHashedAndKeptByEditsWithoutOne)
{
    ASSERT_EQ(ware("一号仓", "", 1).rc, 0);
    ASSERT_EQ(ware("二号仓", "", 1).rc, 0);
    Answer a = userSave(user("", "zhang", "pw1"), wares({"一号仓"}));
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    tp::DataPacket u = ts->queryDirect("select * from Users where U_Name='zhang'");
    ASSERT_EQ(u.rowCount(), 1);
    // The server assigned this id, since the add sent an empty one. The edits below need it to
    // address the row.
    const QString id = u.value(0, "id").toString();
    const QString hash = u.value(0, "U_Pass").toString();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_NE(id, "01");
    EXPECT_TRUE(srv::PasswordHash::isHash(hash));
    EXPECT_TRUE(srv::PasswordHash::verify("pw1", hash));
    EXPECT_EQ(u.value(0, "U_Setup").toString(), QString(22, '0')); // nothing granted until the rights editor grants it
    EXPECT_EQ(u.value(0, "U_POS").toString(), QString(9, '0'));
    QString msg;
    tp::OleVariant row;
    // Logging in with the clear password shows that the login accepts the stored hash, not just
    // that verify() does.
    ASSERT_EQ(p().Yz_use(acc(), "zhang", "pw1", msg, row), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from U_Ware where U_Name='zhang' and w_name='一号仓'"), 1);

    // edits without a password, or with what the dialog read back, keep it
    for (const QString& sent : {QString(), hash}) {
        a = userSave(user(id, "zhang", sent, "zhang", 1), wares({"一号仓", "二号仓"}));
        ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
        EXPECT_EQ(ts->queryDirect("select U_Pass from Users where U_Name='zhang'").cell(0, 0).toString(), hash);
    }
    // The list sent replaces the earlier grants instead of adding to them. One grant at first and
    // two saves with both warehouses still leave two rows, not five.
    EXPECT_EQ(count(*ts, "select count(*) from U_Ware where U_Name='zhang'"), 2);
    // a new password, a rename and one warehouse
    a = userSave(user(id, "li", "pw2", "zhang", 1), wares({"二号仓"}));
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    const QString hash2 = ts->queryDirect("select U_Pass from Users where U_Name='li'").cell(0, 0).toString();
    EXPECT_TRUE(srv::PasswordHash::verify("pw2", hash2));
    EXPECT_FALSE(srv::PasswordHash::verify("pw1", hash2));
    EXPECT_EQ(count(*ts, "select count(*) from Users where U_Name='zhang'"), 0);
    // The grants are keyed by operator name, so a rename must leave none under the old name.
    EXPECT_EQ(count(*ts, "select count(*) from U_Ware where U_Name='zhang'"), 0);
    tp::DataPacket w = ts->query("select w_name from U_Ware where U_Name='li'");
    ASSERT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.cell(0, 0).toString(), QString("二号仓"));

    struct Case { const char* what; Answer a; const char* message; };
    // These calls also run while the array is built, and all of them must be refused, so none may
    // depend on another having changed anything.
    const Case refused[] = {
        {"same name", userSave(user("", "li", "x"), wares({})), "操作员名称已经存在：li"},
        {"no name", userSave(user("", " ", "x"), wares({})), "操作员名称不能为空"},
        {"rename admin", userSave(user("01", "root", "", "admin", 1), wares({})), "admin"},
        {"unknown branch", userSave(with(user("", "wang", "x"), "Chain_ID", "77"), wares({})), "分店不存在：77"},
        {"unknown warehouse", userSave(user("", "wang", "x"), wares({"无此仓"})), "仓库不存在：无此仓"},
        {"unknown operator", userSave(user("99", "zhao", "", "zhao", 1), wares({})), "操作员不存在"},
    };
    for (const Case& c : refused) {
        EXPECT_NE(c.a.rc, 0) << c.what;
        EXPECT_TRUE(c.a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << c.a.msg.toStdString();
    }
    // Admin and li remain. In particular the operator with the unknown warehouse must leave no row
    // behind, although his own data was acceptable.
    EXPECT_EQ(count(*ts, "select count(*) from Users"), 2);

    // deleting: admin never; others with their warehouses
    EXPECT_NE(p().Delete_User(acc(), msg, "admin"), 0);
    EXPECT_TRUE(msg.contains("admin"));
    ASSERT_EQ(p().Delete_User(acc(), msg, "li"), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from U_Ware where U_Name='li'"), 0);
    // A second deletion of the same operator is an error, not a silent success.
    EXPECT_NE(p().Delete_User(acc(), msg, "li"), 0);
}

TEST_P(MasterOrg, OperatorRightsStrings)
{
    ASSERT_EQ(userSave(user("", "zhang", "pw"), wares({})).rc, 0);
    const QString id = ts->query("select id from Users where U_Name='zhang'").cell(0, 0).toString();
    const QString hash = ts->queryDirect("select U_Pass from Users where U_Name='zhang'").cell(0, 0).toString();
    // The operator is addressed by ID alone. Only U_Setup and U_POS vary between calls, while the
    // other groups are sent with fixed values.
    auto rights = [&](const QString& forId, const QString& setup, const QString& pos) {
        return rec({{"U_Setup", setup}, {"U_Purchase", QString(26, '1')}, {"U_Sale", QString(38, '1')}, {"U_Kc", QString(25, '1')},
                    {"U_Money", QString(10, '1')}, {"U_Other", QString(12, '1')}, {"U_POS", pos}, {"U_Member", QString(11, '1')},
                    {"mryg", ""}, {"yhje", cur(50)}, {"Mobile_Jbxx", ""}, {"Mobile_Xsgl", ""}, {"Mobile_Jhgl", ""},
                    {"Mobile_Kcgl", ""}, {"ID", forId}, {"U_Wx", QString(12, '1')}, {"Mobile_Myyg", "无"}, {"Ht_Myyg", "张三"},
                    // fields the rights packet has no business setting
                    {"U_Name", "hacked"}, {"U_Pass", "x"}});
    };
    QString msg;
    // The string has the full 22 characters, so it must come back unchanged. Its zeros at position
    // 3 and at the end would reveal a shifted or overwritten item.
    const QString setup = "1101111111111111111100";
    ASSERT_EQ(p().Update_User_qx(acc(), msg, rights(id, setup, "")), 0) << msg.toStdString();
    tp::DataPacket u = ts->queryDirect("select * from Users where id='" + id + "'");
    EXPECT_EQ(u.value(0, "U_Setup").toString(), setup);
    // a string shorter than its group is stored in full, the items it leaves out refused (an empty
    // one would grant every item)
    EXPECT_EQ(u.value(0, "U_POS").toString(), tp::Rights::none(*tp::Rights::groupOf("U_POS")));
    EXPECT_EQ(u.value(0, "Mobile_Jbxx").toString(), tp::Rights::none(*tp::Rights::groupOf("Mobile_Jbxx")));
    // Padding goes on the right: "11" becomes two ones and 20 zeros in U_Setup, and "1" becomes
    // one and eight zeros in U_POS.
    ASSERT_EQ(p().Update_User_qx(acc(), msg, rights(id, "11", "1")), 0) << msg.toStdString();
    u = ts->queryDirect("select * from Users where id='" + id + "'");
    EXPECT_EQ(u.value(0, "U_Setup").toString(), "11" + QString(tp::Rights::groupOf("U_Setup")->size() - 2, u'0'));
    EXPECT_EQ(u.value(0, "U_POS").toString(), "1" + QString(tp::Rights::groupOf("U_POS")->size() - 1, u'0'));
    ASSERT_EQ(p().Update_User_qx(acc(), msg, rights(id, setup, "")), 0) << msg.toStdString();
    u = ts->queryDirect("select * from Users where id='" + id + "'");
    EXPECT_DOUBLE_EQ(num(u.value(0, "yhje")), 50);
    EXPECT_EQ(u.value(0, "Ht_Myyg").toString(), QString("张三"));
    EXPECT_EQ(u.value(0, "Mobile_Myyg").toString(), QString("无"));
    // The packet also carried a U_Name and a U_Pass. Both must be ignored, or the rights editor
    // could rename an operator or replace the password hash.
    EXPECT_EQ(u.value(0, "U_Name").toString(), "zhang");
    EXPECT_EQ(u.value(0, "U_Pass").toString(), hash);
    // The rights of admin cannot be changed, and an unknown id is an error rather than an update
    // that touches no row.
    EXPECT_NE(p().Update_User_qx(acc(), msg, rights("01", setup, "")), 0);
    EXPECT_TRUE(msg.contains("admin"));
    EXPECT_NE(p().Update_User_qx(acc(), msg, rights("99", setup, "")), 0);
}

TEST_P(MasterOrg, OperatorMethodsNeedTheOperatorRightOfTheLoggedInCaller)
{
    ASSERT_EQ(userSave(user("", "zhang", "pw"), wares({})).rc, 0);
    ASSERT_EQ(userSave(user("", "wang", "pw"), wares({})).rc, 0);
    const QString wangId = ts->query("select id from Users where U_Name='wang'").cell(0, 0).toString();
    auto rightsOf = [&](const QString& id) {
        return rec({{"U_Setup", QString(22, '1')}, {"U_POS", ""}, {"mryg", ""}, {"yhje", cur(0)}, {"ID", id}});
    };
    // a second client: nobody logged in, then zhang without, then with item 1.11
    auto conn = ts->connect("tavrix-OTHER");
    // The client works through the pointer held by conn, so conn has to stay in scope for as long
    // as other is used.
    TServerMethods1Client other(conn.get());
    // The order inside is fixed: the rights of wang are changed before wang is deleted, or the
    // second call would find no operator once the calls are permitted.
    auto tryAll = [&](std::vector<Answer>& out) {
        out.clear();
        Answer a;
        a.rc = other.Update_User(acc(), a.msg, rec(user("", "zhao", "pw")), wares({}));
        out.push_back(a);
        a.rc = other.Update_User_qx(acc(), a.msg, rightsOf(wangId));
        out.push_back(a);
        a.rc = other.Delete_User(acc(), a.msg, "wang");
        out.push_back(a);
    };
    std::vector<Answer> answers;
    tryAll(answers);
    // Without a login only the refusal is checked. The exact message is compared further down,
    // once an operator is logged in.
    for (const Answer& a : answers) EXPECT_NE(a.rc, 0);
    QString msg;
    tp::OleVariant row;
    ASSERT_EQ(other.Yz_use(acc(), "zhang", "pw", msg, row), 0) << msg.toStdString();
    ASSERT_EQ(other.czydl(acc(), msg, "zhang", "tavrix-OTHER", 50), 0) << msg.toStdString();
    // Item 1.11 is the eleventh character. The first string refuses everything. The second refuses
    // just that item, which shows that the other 21 rights do not make up for it.
    for (const char* setup : {"0000000000000000000000", "1111111111011111111111"}) {
        // The rights are changed in the table while zhang stays logged in. The calls have to
        // follow the stored string without a new login, as the permitted round below proves.
        ts->exec(QString("update Users set U_Setup='%1' where U_Name='zhang'").arg(setup));
        tryAll(answers);
        for (const Answer& a : answers) {
            EXPECT_NE(a.rc, 0) << setup;
            EXPECT_EQ(a.msg, QString("您没有权限操作该功能！"));
        }
    }
    // The one row is wang: zhao was not added and wang was not deleted.
    EXPECT_EQ(count(*ts, "select count(*) from Users where U_Name in ('zhao','wang')"), 1);
    EXPECT_EQ(ts->query("select U_Setup from Users where U_Name='wang'").cell(0, 0).toString(), QString(22, '0'));
    // a short string grants what lies beyond its end
    ts->exec("update Users set U_Setup='1111111111' where U_Name='zhang'");
    tryAll(answers);
    for (const Answer& a : answers) EXPECT_EQ(a.rc, 0) << a.msg.toStdString();
    // The total is one again but now for the opposite reason: wang is gone and zhao exists. The
    // next check tells the two situations apart.
    EXPECT_EQ(count(*ts, "select count(*) from Users where U_Name in ('zhao','wang')"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Users where U_Name='zhao'"), 1);
    // admin stays, whoever asks
    Answer a;
    // Zhang still holds the operator right here, so these refusals come from the protection of
    // admin and not from a missing right.
    a.rc = other.Delete_User(acc(), a.msg, "admin");
    EXPECT_NE(a.rc, 0);
    a.rc = other.Update_User(acc(), a.msg, rec(user("01", "root", "", "admin", 1)), wares({}));
    EXPECT_NE(a.rc, 0);
    EXPECT_EQ(count(*ts, "select count(*) from Users where U_Name='admin'"), 1);
}

TEST_P(MasterOrg, CompanyRecordWithItsPicture)
{
    // The picture contains zero bytes, so handling it as zero-terminated text would cut it short
    // and fail the exact comparison below.
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a464946000101") + QByteArray(300, '\x11') + QByteArray::fromHex("ffd9");
    QString msg;
    // Of the two telephone arguments the first is the fax number and the second the telephone, as
    // the checks of C_Fax and C_Tel show.
    ASSERT_EQ(p().Update_Company(acc(), msg, "本店", "中山路1号", "518000", "0755-1", "0755-2", "www.x.cn", tp::OleVariant::fromBytes(jpeg)), 0)
        << msg.toStdString();
    tp::DataPacket c = ts->query("select * from Company");
    ASSERT_EQ(c.rowCount(), 1);
    EXPECT_EQ(c.value(0, "C_Name").toString(), QString("本店"));
    EXPECT_EQ(c.value(0, "C_Fax").toString(), "0755-1");
    EXPECT_EQ(c.value(0, "C_Tel").toString(), "0755-2");
    EXPECT_EQ(c.value(0, "C_Image").toByteArray(), jpeg);
    // an empty picture or none clears the logo
    for (const tp::OleVariant& none : {tp::OleVariant::fromBytes(QByteArray()), tp::OleVariant()}) {
        ASSERT_EQ(p().Update_Company(acc(), msg, "", "", "", "", "", "", none), 0) << msg.toStdString();
        EXPECT_EQ(count(*ts, "select count(*) from Company where C_Image is null"), 1);
        // Empty texts overwrite the old ones. They are not read as a request to keep the stored
        // value.
        EXPECT_EQ(ts->query("select C_Name from Company").cell(0, 0).toString(), "");
    }
    // Three saves leave one row, so saving changes the existing record and does not add another.
    EXPECT_EQ(count(*ts, "select count(*) from Company"), 1);
}
