// Customers, suppliers and employees: records, codes, opening balances, renames and deletion.
#include "test_master_fixture.h"
#include "app_server/db/Schema.h"
#include <gtest/gtest.h>

using namespace mastertest;

namespace {

// The records as the dialogs send them.
QList<Cell> customer(const QString& id, const QString& name, double opening = 0, const QString& type = "00000001")
{
    // The opening figure goes out twice, as C_Money and as Customer_Qcje, while the code, name and
    // type come from the caller. The fixed values are part of the tests: 0.9, 5000 and 1 are read
    // back after the first save, "138" must outlive an edit that leaves C_Tel out, and the empty
    // C_NameShort, C_Birthday and CarNO let the edit test show that an empty field does not wipe a
    // stored one.
    return {{"C_ID", id},          {"C_Name", name},          {"C_NameShort", ""},       {"C_Type", type},
            {"C_Linkman", "张三"}, {"C_Tel", "138"},          {"C_Address", "中山路"},  {"C_ZT", ""},
            {"C_Stop", false},     {"C_Money", cur(opening)}, {"C_Birthday", ""},        {"C_BZ", ""},
            {"CarNO", ""},         {"Customer_Qcje", cur(opening)}, {"xszk", cur(0.9)},  {"C_Personnel_Name", ""},
            {"mr", false},         {"mrsj", 1},               {"U_Name", "admin"},       {"C_Xyed", 5000.0}};
}

// Unlike a customer, a supplier carries the opening figure in Provide_Money alone and sends
// Provide_Qcje as null. The server has to fill the second column itself, so putting a value here
// would hide a failure to do so.
QList<Cell> supplier(const QString& id, const QString& name, double opening = 0, const QString& type = "00000001")
{
    return {{"Provide_id", id},   {"Provide_Name", name},        {"Provide_NameShort", ""}, {"Provide_Linkman", "李"},
            {"Provide_Tel", "139"}, {"Provide_Address", ""},     {"Provide_Money", cur(opening)}, {"Provide_BZ", ""},
            {"Provide_Stop", false}, {"Provide_Qcje", QVariant()}, {"mr", false},            {"P_Type", type},
            {"U_name", "admin"}};
}

QList<Cell> employee(const QString& id, const QString& name, const QString& section = "销售部")
{
    // The commission fields Personnel_Tc and Personnel_Tc_Je are null on purpose. The rename test
    // sets a commission first, then edits with this record and expects the stored mode and
    // percentage to survive.
    return {{"Personnel_id", id},          {"Personnel_Name", name},     {"Personnel_NameShort", ""},
            {"Personnel_Section", section}, {"Personnel_Stop", false},   {"Personnel_Repair", QVariant()},
            {"Personnel_Group", QVariant()}, {"Personnel_BZ", ""},       {"Personnel_Tc", QVariant()},
            {"Personnel_Tc_Je", QVariant()}, {"Chain_Name", "总店"}};
}

// The wrappers hand back the return code and the message together, so a refusal can be checked for
// both. For the records, zt 0 asks for a new one and 1 for a change of one on file; anything else,
// such as 2 in the customer cases, has to be refused.
class MasterParties : public MasterTest {
protected:
    Answer khxx(const QList<Cell>& r, int zt) { Answer a; a.rc = p().Update_Khxx(acc(), a.msg, rec(r), zt); return a; }
    Answer ghsxx(const QList<Cell>& r, int zt) { Answer a; a.rc = p().Update_Ghsxx(acc(), a.msg, rec(r), zt); return a; }
    Answer ygxx(const QList<Cell>& r, int zt) { Answer a; a.rc = p().Update_ygxx(acc(), a.msg, rec(r), zt); return a; }
    // Sets the commission of one employee: mode travels as zt and pct as Personnel_Tc_Je. The name
    // is sent empty although the tier rows must end up with it, so the server has to take it from
    // the employee's record. The column names are passed beside the tiers because an empty tier
    // list, as modes 1 and 3 use, has no cell to take them from.
    Answer tc(const QString& id, int mode, double pct, const QList<QList<Cell>>& tiers)
    {
        Answer a;
        a.rc = p().Update_ygxx_tc(acc(), a.msg,
                                  rec({{"Personnel_id", id}, {"Personnel_Name", ""}, {"zt", mode}, {"Personnel_Tc_Je", cur(pct)}}),
                                  rows(tiers, {"Tc_SX", "Tc_XX", "Tc_zt", "Tc_JE", "Tc_bz"}));
        return a;
    }
};
// Every TEST_P below runs once for each engine in the list, so the SQL written in the tests has to
// be understood by all of them. The tests reuse codes such as K1 and E1 and count whole tables, so
// a run must not meet rows left by another.
INSTANTIATE_TEST_SUITE_P(Engines, MasterParties, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

TEST_P(MasterParties, CustomersGoodAndRefusedCalls)
{
    struct Case { const char* what; QList<Cell> record; int zt; bool ok; const char* message; };
    // The order of the cases matters: "same code" is refused only because the first case has
    // stored K1. Refused cases must store nothing, which is why just K1 and K3 are expected
    // afterwards.
    const Case cases[] = {
        {"new with an opening balance", customer("K1", "甲公司", 500), 0, true, ""},
        {"same code", customer("K1", "乙公司"), 0, false, "客户编号已经存在：K1"},
        {"no code", customer(" ", "丙公司"), 0, false, "客户编号不能为空"},
        {"unknown type", customer("K2", "丁公司", 0, "99999999"), 0, false, "客户类型不存在"},
        {"change of an unknown customer", customer("K9", "戊公司"), 1, false, "客户不存在：K9"},
        {"bad zt", customer("K4", "庚公司"), 2, false, "参数zt不正确：2"},
        {"new without an opening balance", customer("K3", "己公司"), 0, true, ""},
    };
    for (const Case& c : cases) {
        const Answer a = khxx(c.record, c.zt);
        EXPECT_EQ(a.rc == 0, c.ok) << c.what << ": " << a.msg.toStdString();
        // Only refusals have their text checked, and by containment, so the server may put more
        // words around the expected part. The what label tells which case failed, as all of them
        // share these lines.
        if (!c.ok) { EXPECT_TRUE(a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << a.msg.toStdString(); }
    }
    // Sorting by C_ID makes row 0 the customer K1, whose figures are checked below; row 1 is K3.
    tp::DataPacket k = ts->query("select C_ID, C_Name, C_Money, Customer_Qcje, xszk, C_Xyed, mrsj from CustomerBasic order by C_ID");
    ASSERT_EQ(k.rowCount(), 2);
    EXPECT_DOUBLE_EQ(num(k.value(0, "C_Money")), 500);
    EXPECT_DOUBLE_EQ(num(k.value(0, "Customer_Qcje")), 500);
    EXPECT_DOUBLE_EQ(num(k.value(0, "xszk")), 0.9);
    EXPECT_DOUBLE_EQ(num(k.value(0, "C_Xyed")), 5000);
    EXPECT_EQ(k.value(0, "mrsj").toLongLong(), 1);
    // the opening balance stands as an open head, as the accounts and payment windows read it
    tp::DataPacket h = ts->query("select id, Dj_zt, sm, YS_je, SS_je, C_Name, U_Name from PJ_CK where C_id='K1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_TRUE(h.value(0, "id").toString().startsWith("QC"));
    EXPECT_EQ(h.value(0, "Dj_zt").toLongLong(), 3);
    EXPECT_EQ(h.value(0, "sm").toString(), QString("期初建账"));
    EXPECT_DOUBLE_EQ(num(h.value(0, "YS_je")), 500);
    EXPECT_EQ(h.value(0, "C_Name").toString(), QString("甲公司"));
    // An opening balance of zero must create no head at all, not a head over 0.
    EXPECT_EQ(count(*ts, "select count(*) from PJ_CK where C_id='K3'"), 0);
}

TEST_P(MasterParties, AnEditKeepsTheLiveBalanceAndWhatIsNotSent)
{
    ASSERT_EQ(khxx(customer("K1", "甲公司", 500), 0).rc, 0);
    // a sale on account since, and values other writers keep
    ts->exec("insert into PJ_CK (id, Dj_zt, C_id, YS_je) values ('CK1', 1, 'K1', 200)");
    // C_Money is set to a fixed 700, the 500 opening plus the 200 sale, so the check after the
    // edit has a known figure whatever the insert above did to it. The other three columns get
    // values that the edit will send empty.
    ts->exec("update CustomerBasic set C_Money=700, C_Birthday='05-01', CarNO='粤B', C_NameShort='jgs' where C_ID='K1'");
    // One edit covers three kinds of field: changed ones (name, C_Stop, opening 600 instead of
    // 500), empty ones (C_Birthday, CarNO, C_NameShort) and a missing one (C_Tel). Only the name
    // and C_Stop may reach the record, the opening figure being fixed once CK1 exists.
    QList<Cell> edit = without(with(customer("K1", "甲公司新", 600), "C_Stop", true), "C_Tel");
    const Answer a = khxx(edit, 1);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    tp::DataPacket k = ts->query("select * from CustomerBasic where C_ID='K1'");
    EXPECT_EQ(k.value(0, "C_Name").toString(), QString("甲公司新"));
    EXPECT_TRUE(k.value(0, "C_Stop").toBool());
    EXPECT_DOUBLE_EQ(num(k.value(0, "C_Money")), 700); // never reset from the opening balance
    EXPECT_DOUBLE_EQ(num(k.value(0, "Customer_Qcje")), 500);
    EXPECT_EQ(k.value(0, "C_Tel").toString(), "138");
    EXPECT_EQ(k.value(0, "C_Birthday").toString(), "05-01");
    EXPECT_EQ(k.value(0, "CarNO").toString(), QString("粤B"));
    EXPECT_EQ(k.value(0, "C_NameShort").toString(), "jgs");
    // K1 now has two heads, so Dj_zt=3 picks the opening one. It must still say 500, in step with
    // Customer_Qcje; taking the 600 in just one of the two places would make them disagree.
    EXPECT_DOUBLE_EQ(num(ts->query("select YS_je from PJ_CK where C_id='K1' and Dj_zt=3").cell(0, 0)), 500);
}

TEST_P(MasterParties, OpeningBalanceFollowsWhileOnlyTheOpeningHeadExists)
{
    ASSERT_EQ(khxx(customer("K2", "乙"), 0).rc, 0);
    // The customer starts without an opening head, so the steps walk through its whole life: 300
    // creates it, 250 changes it in place and 0 removes it. The live balance follows each time
    // because no other document exists for K2.
    const double steps[] = {300, 250, 0};
    for (double v : steps) {
        const Answer a = khxx(customer("K2", "乙", v), 1);
        ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
        EXPECT_DOUBLE_EQ(num(ts->query("select C_Money from CustomerBasic where C_ID='K2'").cell(0, 0)), v);
        EXPECT_DOUBLE_EQ(num(ts->query("select Customer_Qcje from CustomerBasic where C_ID='K2'").cell(0, 0)), v);
        // A count of 1 after the second step shows that the head was updated and not added again;
        // after 0 there must be none left.
        EXPECT_EQ(count(*ts, "select count(*) from PJ_CK where C_id='K2'"), v == 0 ? 0 : 1);
        if (v != 0) { EXPECT_DOUBLE_EQ(num(ts->query("select YS_je from PJ_CK where C_id='K2'").cell(0, 0)), v); }
    }

    // suppliers: the dialog sends the opening balance in Provide_Money only
    ASSERT_EQ(ghsxx(supplier("P1", "供方", 400), 0).rc, 0);
    tp::DataPacket s = ts->query("select Provide_Money, Provide_Qcje from ProvideBasic where Provide_id='P1'");
    EXPECT_DOUBLE_EQ(num(s.value(0, "Provide_Money")), 400);
    // The packet had Provide_Qcje null, so this 400 was copied by the server from Provide_Money.
    EXPECT_DOUBLE_EQ(num(s.value(0, "Provide_Qcje")), 400);
    tp::DataPacket h = ts->query("select Dj_zt, sm, YF_je, u_name from PJ_RK where Provide_id='P1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_DOUBLE_EQ(num(h.value(0, "YF_je")), 400);
    EXPECT_EQ(h.value(0, "sm").toString(), QString("期初建账"));
    // after a receipt the opening balance is fixed and the live balance kept
    ts->exec("insert into PJ_RK (id, Dj_zt, Provide_id, YF_je) values ('RK1', 1, 'P1', 100)");
    ts->exec("update ProvideBasic set Provide_Money=500 where Provide_id='P1'");
    // Three different figures tell the sources apart: 450 is sent, 500 is the live balance and 400
    // the opening one. The name must change while the live balance stays 500 and both the opening
    // column and its head stay 400.
    ASSERT_EQ(ghsxx(supplier("P1", "供方改", 450), 1).rc, 0);
    s = ts->query("select Provide_Name, Provide_Money, Provide_Qcje from ProvideBasic where Provide_id='P1'");
    EXPECT_EQ(s.value(0, "Provide_Name").toString(), QString("供方改"));
    EXPECT_DOUBLE_EQ(num(s.value(0, "Provide_Money")), 500);
    EXPECT_DOUBLE_EQ(num(s.value(0, "Provide_Qcje")), 400);
    EXPECT_DOUBLE_EQ(num(ts->query("select YF_je from PJ_RK where id like 'QC%'").cell(0, 0)), 400);
}

TEST_P(MasterParties, DeletionRefusedWhileDocumentsOrBalancesRemain)
{
    ASSERT_EQ(khxx(customer("K1", "a", 500), 0).rc, 0);
    // K2, K3, K4 and K7 each get one blocking or harmless row below, while K5 and K6 stay bare for
    // the batch calls. None of these has an opening balance, so no debt gets in the way of the
    // reason under test.
    for (const char* id : {"K2", "K3", "K4", "K5", "K6", "K7"}) ASSERT_EQ(khxx(customer(id, id), 0).rc, 0);
    // The sale is fully paid, 100 due and 100 received, so K2 owes nothing. It has to be refused
    // for having done business, not for a debt.
    ts->exec("insert into PJ_CK (id, Dj_zt, C_id, YS_je, SS_je) values ('CK1', 1, 'K2', 100, 100)");
    ts->exec("insert into StockChange (id, zt, P_ID, DW_ID, sl, T_SL) values ('JH1', 15, 'G1', 'K3', -1, 1)");
    ts->exec("insert into TempSheet (id, zt, SaveZT, Provide_id, P_ID) values ('LD1', 4, 0, 'K4', 'G1')");
    // a member whose number equals a customer code: its till sale is not the customer's
    ts->exec("insert into PJ_CK (id, Dj_zt, C_id, YS_je) values ('LS1', 1, 'K7', 10)");

    struct Case { const char* id; const char* message; };
    const Case refused[] = {{"K1", "欠款"}, {"K2", "已经发生过业务"}, {"K3", "已经发生过业务"}, {"K4", "未过账"}, {"K9", "客户不存在"}};
    QString msg;
    for (const Case& c : refused) {
        EXPECT_NE(p().Delete_KHxx(acc(), msg, c.id), 0) << c.id;
        // The message must name both the reason and the code, so that the user can tell which
        // record blocked the deletion.
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.message)) && msg.contains(QLatin1String(c.id))) << msg.toStdString();
    }
    // K1 cannot be deleted and stands between two customers that can. Whether the server stops at
    // the bad row or goes on past it, K5 before it and K6 after it must both still be there.
    EXPECT_NE(p().Delete_Khxx_Pl(acc(), msg, rows({{{"c_id", "K5"}}, {{"c_id", "K1"}}, {{"c_id", "K6"}}})), 0);
    EXPECT_EQ(count(*ts, "select count(*) from CustomerBasic where C_ID in ('K5','K6')"), 2); // all or nothing
    ASSERT_EQ(p().Delete_Khxx_Pl(acc(), msg, rows({{{"c_id", "K5"}}, {{"c_id", "K6"}}})), 0) << msg.toStdString();
    ASSERT_EQ(p().Delete_KHxx(acc(), msg, "K7"), 0) << msg.toStdString();
    // Seven customers were created and K5, K6 and K7 deleted, which leaves the four refused ones.
    EXPECT_EQ(count(*ts, "select count(*) from CustomerBasic"), 4);

    ASSERT_EQ(ghsxx(supplier("P1", "a"), 0).rc, 0);
    ASSERT_EQ(ghsxx(supplier("P2", "b"), 0).rc, 0);
    ASSERT_EQ(ghsxx(supplier("P3", "c"), 0).rc, 0);
    ts->exec("insert into PJ_RK (id, Dj_zt, Provide_id, YF_je, SF_je) values ('RK1', 1, 'P1', 10, 10)");
    EXPECT_NE(p().Delete_Ghsxx(acc(), msg, "P1"), 0);
    EXPECT_TRUE(msg.contains("P1"));
    // P2 could be deleted but comes first in a list with P1, which has a settled receipt. The
    // count of 3 proves that P2 was not removed before P1 was refused.
    EXPECT_NE(p().Delete_Ghsxx_Pl(acc(), msg, rows({{{"Provide_id", "P2"}}, {{"Provide_id", "P1"}}})), 0);
    EXPECT_EQ(count(*ts, "select count(*) from ProvideBasic"), 3);
    ASSERT_EQ(p().Delete_Ghsxx_Pl(acc(), msg, rows({{{"Provide_id", "P2"}}, {{"Provide_id", "P3"}}})), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from ProvideBasic"), 1);
}

TEST_P(MasterParties, TypesImportAndAutomaticCodes)
{
    ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '批发', 0, 0)");
    ts->exec("insert into Provide_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '厂家', 0, 0)");
    ASSERT_EQ(khxx(customer("K1", "a"), 0).rc, 0);
    ASSERT_EQ(khxx(customer("K2", "b"), 0).rc, 0);
    QString msg;
    ASSERT_EQ(p().Update_Khxx_lb(acc(), msg, "00000002", rows({{{"C_ID", "K1"}}, {{"C_ID", "K2"}}})), 0) << msg.toStdString();
    EXPECT_EQ(count(*ts, "select count(*) from CustomerBasic where C_Type='00000002'"), 2);
    EXPECT_NE(p().Update_Khxx_lb(acc(), msg, "00000077", rows({{{"C_ID", "K1"}}})), 0);
    EXPECT_EQ(msg, QString("客户类型不存在：00000077"));
    // K1 is valid and comes before the unknown K9, so the count of 2 further down shows that K1
    // was not moved to 00000001 before the refusal.
    EXPECT_NE(p().Update_Khxx_lb(acc(), msg, "00000001", rows({{{"C_ID", "K1"}}, {{"C_ID", "K9"}}})), 0);
    EXPECT_EQ(msg, QString("客户不存在：K9"));
    EXPECT_EQ(count(*ts, "select count(*) from CustomerBasic where C_Type='00000002'"), 2);

    // the import names the type by its caption
    auto imported = [](const QString& id, const QString& caption) {
        // An import row differs from the dialog's record in three ways: no credit field C_Xyed, an
        // empty C_Type, and a NoteName holding the caption. The opening figure of 80 must still be
        // taken.
        return with(with(without(customer(id, id, 80), "C_Xyed"), "C_Type", ""), "NoteName", caption);
    };
    ASSERT_EQ(khxx(imported("K3", "批发"), 0).rc, 0);
    ASSERT_EQ(khxx(imported("K4", "没有"), 0).rc, 0);
    EXPECT_EQ(ts->query("select C_Type from CustomerBasic where C_ID='K3'").cell(0, 0).toString(), "00000002");
    // A caption that matches no type does not stop the import; the customer lands in 00000001. An
    // unknown type code from the dialog is refused instead.
    EXPECT_EQ(ts->query("select C_Type from CustomerBasic where C_ID='K4'").cell(0, 0).toString(), "00000001");
    EXPECT_DOUBLE_EQ(num(ts->query("select C_Money from CustomerBasic where C_ID='K3'").cell(0, 0)), 80);

    ASSERT_EQ(ghsxx(supplier("P1", "a"), 0).rc, 0);
    ASSERT_EQ(p().Update_Ghsxx_lb(acc(), msg, "00000002", rows({{{"Provide_id", "P1"}}})), 0) << msg.toStdString();
    EXPECT_EQ(ts->query("select P_Type from ProvideBasic where Provide_id='P1'").cell(0, 0).toString(), "00000002");

    QString code;
    // Supplier P1 is on file, yet the first automatic code is 00001, so a code with a letter does
    // not move the numbering. For customers, 00041 leads to 00042 although K1 to K4 exist too.
    ASSERT_EQ(p().Get_AutoGhsid(acc(), msg, code), 0);
    EXPECT_EQ(code, "00001");
    ASSERT_EQ(khxx(customer("00041", "c"), 0).rc, 0);
    ASSERT_EQ(p().Get_AutoKhid(acc(), msg, code), 0);
    EXPECT_EQ(code, "00042");
    ASSERT_EQ(p().Get_AutoYgid(acc(), msg, code), 0);
    EXPECT_EQ(code, "00001");
}

TEST_P(MasterParties, EmployeeRenameReachesEveryRowThatNamesTheEmployee)
{
    struct Case { const char* what; QList<Cell> record; int zt; bool ok; const char* message; };
    // E2 is refused under a name already in use and then accepted as 王五, which shows that the
    // refusal left nothing behind. The last step of the test needs that second employee for its
    // clash of names.
    const Case cases[] = {
        {"new", employee("E1", "张三"), 0, true, ""},
        {"same id", employee("E1", "赵六"), 0, false, "员工编号已经存在：E1"},
        {"same name", employee("E2", "张三"), 0, false, "员工姓名已经存在：张三"},
        {"no name", employee("E3", " "), 0, false, "员工姓名不能为空"},
        {"another", employee("E2", "王五"), 0, true, ""},
        {"unknown", employee("E9", "孙七"), 1, false, "员工不存在：E9"},
    };
    for (const Case& c : cases) {
        const Answer a = ygxx(c.record, c.zt);
        EXPECT_EQ(a.rc == 0, c.ok) << c.what << ": " << a.msg.toStdString();
        if (!c.ok) { EXPECT_TRUE(a.msg.contains(QString::fromUtf8(c.message))) << c.what << ": " << a.msg.toStdString(); }
    }
    // rows that name the employee
    QStringList tables;
    // The tables come from the schema itself, so a table that later gains a Personnel_Name column
    // is tested without a change here. PersonnelBasic is skipped because it holds the employee's
    // own record.
    for (const srv::TableDef& t : srv::schemaTables()) {
        const srv::ColumnDef* col = srv::findColumn(t, QLatin1String("Personnel_Name"));
        if (!col || QLatin1String(t.name) == QLatin1String("PersonnelBasic")) continue;
        QStringList cols{QLatin1String(col->name)}, vals{"'张三'"};
        // Only the name and the key columns are filled, and identity keys are left to the engine.
        // All other columns must therefore accept null or have a default, or the insert fails.
        for (const char* k : t.primaryKey) {
            const srv::ColumnDef* kc = srv::findColumn(t, QLatin1String(k));
            if (kc->type == srv::ColType::Identity) continue;
            cols << QLatin1String(kc->name);
            vals << "'k'";
        }
        ts->exec(QString("insert into %1 (%2) values (%3)").arg(QLatin1String(t.name), cols.join(','), vals.join(',')));
        tables << QLatin1String(t.name);
    }
    // Without this floor, an empty table list would let the checks after the rename run zero times
    // and pass.
    EXPECT_GE(tables.size(), 7);
    // From here on the name is stored in columns that are not called Personnel_Name, so the schema
    // loop cannot find them. A new column of this kind has to be added by hand, here and in the
    // checks below.
    ASSERT_EQ(khxx(with(customer("K1", "a"), "C_Personnel_Name", "张三"), 0).rc, 0);
    ts->exec("update Users set Ht_Myyg='张三', mryg='张三' where U_Name='admin'");
    ts->exec("insert into Wxjl (Wxjl_ID, Wxjl_jbr, Wxjl_Pg_Yg) values ('WX1', '张三', '张三')");
    ts->exec("insert into ghsjb (djid, ygmc) values ('JB1', '张三')");
    ASSERT_EQ(tc("E1", 3, 5, {}).rc, 0);

    // the dialog's edit sends the commission fields empty
    Answer a = ygxx(employee("E1", "李四", "维修部"), 1);
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    tp::DataPacket e = ts->query("select Personnel_Name, Personnel_Section, Personnel_Tc, Personnel_Tc_Je from PersonnelBasic where Personnel_id='E1'");
    EXPECT_EQ(e.value(0, "Personnel_Name").toString(), QString("李四"));
    EXPECT_EQ(e.value(0, "Personnel_Section").toString(), QString("维修部"));
    // The edit sent both commission fields as null, so mode 3 and 5 percent must be the values
    // stored before the rename.
    EXPECT_EQ(e.value(0, "Personnel_Tc").toLongLong(), 3);
    EXPECT_DOUBLE_EQ(num(e.value(0, "Personnel_Tc_Je")), 5);
    // No row under the old name and exactly one under the new one means that the row was changed
    // in place, neither lost nor doubled.
    for (const QString& t : tables) {
        EXPECT_EQ(count(*ts, QString("select count(*) from %1 where Personnel_Name='张三'").arg(t)), 0) << t.toStdString();
        EXPECT_EQ(count(*ts, QString("select count(*) from %1 where Personnel_Name='李四'").arg(t)), 1) << t.toStdString();
    }
    EXPECT_EQ(count(*ts, "select count(*) from CustomerBasic where C_Personnel_Name='李四'"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Users where Ht_Myyg='李四' and mryg='李四'"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Wxjl where Wxjl_jbr='李四' and Wxjl_Pg_Yg='李四'"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from ghsjb where ygmc='李四'"), 1);

    // E2 already has the name 王五. Since other tables point to an employee by name, two employees
    // sharing one could no longer be told apart.
    a = ygxx(employee("E1", "王五"), 1);
    EXPECT_NE(a.rc, 0);
    EXPECT_TRUE(a.msg.contains(QString("王五")));
}

TEST_P(MasterParties, CommissionModesAndTiers)
{
    ASSERT_EQ(ygxx(employee("E1", "张三"), 0).rc, 0);
    // Tc_SX takes the lower bound and Tc_XX the upper one. Tc_zt stays null because the server
    // sets it from the commission mode: 0 for mode 2, 1 for mode 4.
    auto tier = [](double from, double to, double value, const QString& text) {
        return QList<Cell>{{"Tc_SX", cur(from)}, {"Tc_XX", cur(to)}, {"Tc_zt", QVariant()}, {"Tc_JE", cur(value)}, {"Tc_bz", text}};
    };
    Answer a = tc("E1", 2, 0, {tier(0, 5000, 3, "0.00至5000.00元提成3.00%"), tier(5000.01, 10000, 4, "b")});
    ASSERT_EQ(a.rc, 0) << a.msg.toStdString();
    tp::DataPacket t = ts->query("select * from Personnel_Tc where Personnel_id='E1' and tc_zt=0 order by Tc_SX");
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.value(0, "Personnel_Name").toString(), QString("张三"));
    EXPECT_DOUBLE_EQ(num(t.value(1, "Tc_JE")), 4);
    EXPECT_EQ(t.value(0, "Tc_bz").toString(), QString("0.00至5000.00元提成3.00%"));
    // The count helper is used here to read a number, not to count rows: 2 is the stored
    // commission mode.
    EXPECT_EQ(count(*ts, "select Personnel_Tc from PersonnelBasic where Personnel_id='E1'"), 2);

    // A change of mode replaces the tiers: the two rows of mode 2 must be gone when the single row
    // of mode 4 is stored.
    ASSERT_EQ(tc("E1", 4, 0, {tier(0, 1000, 50, "c")}).rc, 0);
    EXPECT_EQ(count(*ts, "select count(*) from Personnel_Tc where Personnel_id='E1' and tc_zt=1"), 1);
    EXPECT_EQ(count(*ts, "select count(*) from Personnel_Tc where Personnel_id='E1' and tc_zt=0"), 0);

    ASSERT_EQ(tc("E1", 3, 5, {}).rc, 0);
    EXPECT_EQ(count(*ts, "select count(*) from Personnel_Tc"), 0);
    EXPECT_DOUBLE_EQ(num(ts->query("select Personnel_Tc_Je from PersonnelBasic where Personnel_id='E1'").cell(0, 0)), 5);
    // Mode 1 is sent with the same 5 as mode 3 before it, but must store 0, so the percentage of
    // the earlier mode cannot linger.
    ASSERT_EQ(tc("E1", 1, 5, {}).rc, 0);
    EXPECT_DOUBLE_EQ(num(ts->query("select Personnel_Tc_Je from PersonnelBasic where Personnel_id='E1'").cell(0, 0)), 0);

    // The first call names an employee who is not on file, the second a mode outside the 1 to 4
    // used above; both must be refused.
    EXPECT_NE(tc("E9", 1, 0, {}).rc, 0);
    EXPECT_NE(tc("E1", 7, 0, {}).rc, 0);
}
