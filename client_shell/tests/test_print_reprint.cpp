// Reprints rebuilt from the server by document number, on every engine: headers, the two line
// layouts, absolute amounts, balance texts, transfers, vouchers, orders, the dispatch tables and
// a number that matches nothing.
#include "print_test_support.h"
#include "test_server_session.h"

#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"

#include <QApplication>

using namespace U_Public;
using printtest::JobRecorder;

namespace {

// Each test runs against a new server for one engine, seeded in SetUp with a small set of
// documents and then asked to reprint them by number. The U_Print calls produce jobs that a
// JobRecorder keeps, and the tests compare template path, preview flag, header variables and line
// rows with the seeded figures. The layout switches, program folder and settings variable are
// process-wide, so SetUp sets them before each test and TearDown clears the folder and the
// variable.
class Reprint : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        // Set before connecting, so that settings looked up from here on resolve to this test's
        // temporary directory.
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        shelltest::connectAsAdmin(*ts);
        setProgramFolder(printtest::binFolder());
        // One test turns Setup_XsdPrint on. Resetting both switches here keeps that from leaking
        // into the next test, and SetReportName has to follow any change to them because it
        // applies the choice of template.
        Setup_JhdPrint = Setup_XsdPrint = 0;
        SetReportName();

        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Brand, P_Tm, P_Pz, P_Gn) values "
                 "('G1','苹果手机','台','A1','苹果','690001','64G','5G'), ('G2','耳机','副','','','','','')");
        // The sign of C_Money selects the balance text: C1 at -50 prints as a prepayment of 50.00,
        // C2 at 120.5 as a debt of 120.50.
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_Money) values "
                 "('C1','张三','张先生','138','杭州',-50), ('C2','李四','','','',120.5)");
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Linkman, Provide_Tel, Provide_Address, "
                 "Provide_Money) values ('P1','供货一','王','139','上海',80)");
        // a sale of three equal units and an earphone
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Personnel_Name, Settlement, bz, U_Name, "
                 "InvoiceNO, YS_je, SS_je, YH_je, yfk_je, ck_jrrq) values ('CK0001',1,'2024-05-01 10:00:00','C1','张三',"
                 "'总仓','小王','现金','备注一','admin','FP1',320,300,10,0,'2024-05-01 10:01:00')");
        // Three separate rows of one unit at 100 each, with serials SN1 to SN3. Together with two
        // earphones at 10 they give the 320 receivable in the head above.
        for (int i = 1; i <= 3; ++i) move("CK0001", 4, "出库", "G1", -1, 100, "总仓", QString("SN%1").arg(i));
        move("CK0001", 4, "出库", "G2", -2, 10, "总仓");
        // a sales return stored with negative amounts
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, U_Name, YS_je, SS_je, YH_je, yfk_je) "
                 "values ('XT0001',2,'2024-05-02 10:00:00','C2','李四','总仓','admin',-200,-150,-5,0)");
        // The goods come back in, so the stock row is positive while the head amounts are
        // negative. The reprint has to show both without a sign.
        move("XT0001", 5, "退货", "G1", 2, 100, "总仓", "SN9");
        // a purchase receipt
        ts->exec("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, W_Name, u_name, YF_je, SF_je, YH_je, "
                 "yfk_je, rk_jrrq) values ('RK0001',1,'2024-04-01 09:00:00','P1','供货一','总仓','admin',500,400,0,0,'x')");
        move("RK0001", 1, "采购入库", "G1", 5, 100, "总仓");
        // a transfer: out of 总仓, into 分仓
        for (const char* sn : {"SN1", "SN2"}) {
            // One transferred unit writes two rows with the same serial: -1 with kind 7 in the
            // source warehouse and +1 with kind 8 in the destination. Two units therefore make
            // four rows.
            move("DB0001", 7, "调拔出库", "G1", -1, 100, "总仓", sn);
            move("DB0001", 8, "调拔入库", "G1", 1, 100, "分仓", sn);
        }
        // a loss report
        move("BS0001", 9, "报损", "G2", -1, 10, "总仓", "", "2024-05-03 08:00:00", "老李", "op1", "损坏");
        // vouchers and an order
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_Name, Personnel_Name, Settlement, bz, U_Name, SS) values "
                 "('SK0001',3,'2024-05-04 10:00:00','张三','小王','银行','尾款','admin',100)");
        ts->exec("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_Name, Personnel_Name, Settlement, bz, u_name, SF) values "
                 "('FK0001',3,'2024-05-04 11:00:00','供货一','小王','现金','','admin',88.8)");
        // Only the order line is stored, 2 pieces at 100. No head is seeded for it, since the
        // order reprint gets its head from the caller.
        ts->exec("insert into TempSheet (id, zt, P_ID, dj, sl, bz, T_P_Unit) values ('XD0001',9,'G1',100,2,'订','台')");
        // the balances the printouts show, whatever the heads above add up to
        ts->exec("update CustomerBasic set C_Money = case C_ID when 'C1' then -50 else 120.5 end");
        ts->exec("update ProvideBasic set Provide_Money = 80");
    }
    void TearDown() override
    {
        // Both settings outlive the fixture object, so they are cleared before the temporary
        // directory is removed with it.
        setProgramFolder(QString());
        qunsetenv("TP_SETTINGS_DIR");
    }

    // Writes one stock row. The sign of sl is the direction, negative for goods leaving and
    // positive for goods arriving; dzl is always 1.
    void move(const QString& id, int zt, const QString& ztsm, const QString& pid, double sl, double dj, const QString& ware,
              const QString& ch = QString(), const QString& when = "2024-05-01 10:00:00", const QString& who = "小王",
              const QString& op = "admin", const QString& inv = "")
    {
        // Each arg call fills the lowest placeholders still open, so the calls must follow the
        // numbering. Note that dj is %5 and sl is %6, the reverse of the parameter order.
        ts->exec(QString("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, W_Name, ch, Date_Time, Personnel_Name, "
                         "U_Name, InvoiceNO) values ('%1',%2,'%3','%4',%5,%6,1,'%7','%8','%9','%10','%11','%12')")
                     .arg(id)
                     .arg(zt)
                     .arg(ztsm, pid)
                     .arg(dj)
                     .arg(sl)
                     .arg(ware, ch, when, who, op, inv));
    }

    // Rows of the last job's lines: field -> values.
    static QStringList column(const tp::report::Job& j, const QString& source, const QString& field)
    {
        const tp::report::RowTable& t = j.data.sources.value(source);
        const int c = t.column(field);
        QStringList out;
        for (const QStringList& r : t.rows) out << (c < 0 ? QString("<none>") : r.value(c));
        return out;
    }

    QTemporaryDir settings;
    std::unique_ptr<testkit::TestServer> ts;
};

} // namespace

TEST_P(Reprint, SaleInBothLayoutsWithItsHeaderAndPrepaidBalance)
{
    JobRecorder rec;
    U_Print::Print_Xsck_Cx("CK0001", false);
    ASSERT_EQ(rec.jobs.size(), 1);
    const tp::report::Job& j = rec.last();
    // With the switch at 0 the sale uses the layout with one line per stock row, and the false
    // argument sends it out without preview.
    EXPECT_TRUE(j.templatePath.endsWith("/xsd.tpr"));
    EXPECT_FALSE(j.preview);
    EXPECT_EQ(rec.var("客户"), "张三");
    EXPECT_EQ(rec.var("联系人"), "张先生");
    EXPECT_EQ(rec.var("单号"), "CK0001");
    EXPECT_EQ(rec.var("出货仓库"), "总仓");
    EXPECT_EQ(rec.var("应收金额"), "320");
    EXPECT_EQ(rec.var("实收金额"), "300");
    // 320 receivable less 300 received less 10 discount leaves 10.
    EXPECT_EQ(rec.var("欠款金额"), "10");
    EXPECT_EQ(rec.var("客户欠款"), "客户预付：50.00");
    EXPECT_EQ(rec.var("发票号"), "FP1");
    EXPECT_EQ(rec.var("操作员"), "admin");
    QStringList ch = column(j, "lines", "ch");
    // The serials are sorted because their row order isn't part of the check. The quantities below
    // are compared as printed, so the earphone line with 2 must come last.
    ch.sort();
    EXPECT_EQ(ch, (QStringList{"", "SN1", "SN2", "SN3"}));
    EXPECT_EQ(column(j, "lines", "sl"), (QStringList{"1", "1", "1", "2"})) << column(j, "lines", "sl").join(',').toStdString();
    EXPECT_TRUE(j.doc.unknownNames.isEmpty()) << j.doc.unknownNames.join(',').toStdString();

    // The second layout merges equal units. G1 becomes one line of 3 units and 300, G2 one line of
    // 2 units and 20.
    Setup_XsdPrint = 1;
    SetReportName();
    U_Print::Print_Xsck_Cx("CK0001", true);
    const tp::report::Job& g = rec.last();
    EXPECT_TRUE(g.templatePath.endsWith("/xsd_wch.tpr"));
    QStringList rows;
    const auto pid = column(g, "lines", "P_ID"), sl = column(g, "lines", "sl"), zje = column(g, "lines", "zje");
    for (int i = 0; i < pid.size(); ++i) rows << pid[i] + ":" + sl[i] + ":" + zje[i];
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"G1:3:300", "G2:2:20"}));
    // The merged layout has no serial column at all, unlike the first layout, where the earphone
    // line has an empty one.
    EXPECT_EQ(column(g, "lines", "ch"), (QStringList{"<none>", "<none>"}));
    EXPECT_TRUE(g.doc.unknownNames.isEmpty()) << g.doc.unknownNames.join(',').toStdString();
}

TEST_P(Reprint, ReturnsPrintPositiveAmountsAndPurchasesTheirSupplierBalance)
{
    JobRecorder rec;
    U_Print::Print_Xsth_Cx("XT0001", true);
    ASSERT_EQ(rec.jobs.size(), 1);
    EXPECT_EQ(rec.var("应付金额"), "200");
    EXPECT_EQ(rec.var("实付金额"), "150");
    EXPECT_EQ(rec.var("优惠金额"), "5");
    // From the stored -200, -150 and -5: 200 less 150 less 5 is 45.
    EXPECT_EQ(rec.var("欠款金额"), "45");
    EXPECT_EQ(rec.var("客户欠款"), "客户欠款：120.50");
    EXPECT_EQ(column(rec.last(), "lines", "sl"), QStringList{"2"});

    U_Print::Print_Cgjh_Cx("RK0001", true);
    EXPECT_TRUE(rec.last().templatePath.endsWith("/rkd.tpr"));
    EXPECT_EQ(rec.var("供货商"), "供货一");
    EXPECT_EQ(rec.var("联系地址"), "上海");
    EXPECT_EQ(rec.var("应付金额"), "500");
    // The balance comes from the supplier record, not from this receipt, whose own head would
    // leave 500 less 400, that is 100.
    EXPECT_EQ(rec.var("供货商欠款"), "我方欠款：80.00");
}

TEST_P(Reprint, TransferListsEachUnitOnceWithBothWarehousesAndLossTakesTheFirstRow)
{
    JobRecorder rec;
    U_Print::Print_Kcdb_Cx("DB0001", true);
    ASSERT_EQ(rec.jobs.size(), 1);
    EXPECT_TRUE(rec.last().templatePath.endsWith("/dbd.tpr"));
    // The source is the warehouse of the kind 7 rows and the destination that of the kind 8 rows.
    EXPECT_EQ(rec.var("发货仓库"), "总仓");
    EXPECT_EQ(rec.var("收货仓库"), "分仓");
    QStringList ch = column(rec.last(), "lines", "ch");
    ch.sort();
    EXPECT_EQ(ch, (QStringList{"SN1", "SN2"}));

    U_Print::Print_Kcbs_Cx("BS0001", true);
    EXPECT_TRUE(rec.last().templatePath.endsWith("/bsd.tpr"));
    // The loss report has no head row, so these values come from its stock row. It was seeded with
    // a date, handler and operator that differ from the defaults of move, so a value taken from
    // elsewhere would show.
    EXPECT_EQ(rec.var("日期"), "2024-05-03 08:00:00");
    EXPECT_EQ(rec.var("经办人"), "老李");
    EXPECT_EQ(rec.var("操作员"), "op1");
    EXPECT_EQ(rec.var("报损仓库"), "总仓");
    EXPECT_EQ(rec.var("单号"), "BS0001");
}

TEST_P(Reprint, VouchersAndOrders)
{
    JobRecorder rec;
    U_Print::Print_Khskd_Cx("SK0001");
    ASSERT_EQ(rec.jobs.size(), 1);
    // The voucher reprints take no preview argument, and this one opens in preview.
    EXPECT_TRUE(rec.last().preview);
    EXPECT_EQ(rec.var("金额小写"), "￥100.00");
    EXPECT_EQ(rec.var("付款单位"), "张三");
    EXPECT_EQ(rec.var("结算方式"), "银行");
    EXPECT_EQ(rec.var("附加内容"), "尾款");
    U_Print::Print_Ghsfkd_Cx("FK0001");
    EXPECT_EQ(rec.var("金额小写"), "￥88.80");
    EXPECT_EQ(rec.var("收款单位"), "供货一");

    U_Record::TPrintck head;
    // This name exists nowhere in the database, so finding it on the printout proves that the head
    // passed in is used. Only the lines are looked up by number, giving 2 times 100.
    head.khmc = "来自窗体";
    head.djid = "XD0001";
    U_Print::Print_Xsdd_Cx(head, "XD0001", false);
    EXPECT_TRUE(rec.last().templatePath.endsWith("/xsdd.tpr"));
    EXPECT_EQ(rec.var("客户"), "来自窗体");
    EXPECT_EQ(column(rec.last(), "lines", "zje"), QStringList{"200"});
    EXPECT_TRUE(rec.last().doc.unknownNames.isEmpty()) << rec.last().doc.unknownNames.join(',').toStdString();
}

TEST_P(Reprint, DispatchByKindAndPrefixAndAnUnknownNumber)
{
    JobRecorder rec;
    tp::MessageRecorder msgs;
    // Kinds 1 and 2 share the purchase receipt form, and kinds 7 and 8 share the transfer form, so
    // either half of a transfer leads to the same printout.
    const struct {
        int zt;
        const char* number;
        const char* file;
    } kinds[] = {{1, "RK0001", "rkd"}, {2, "RK0001", "rkd"}, {4, "CK0001", "xsd"}, {5, "XT0001", "xsthd"},
                 {7, "DB0001", "dbd"}, {8, "DB0001", "dbd"}, {9, "BS0001", "bsd"}};
    for (const auto& k : kinds) {
        ASSERT_TRUE(U_Print::Print_ByKind(k.zt, k.number)) << k.zt;
        EXPECT_TRUE(rec.last().templatePath.endsWith(QString("/%1.tpr").arg(k.file))) << k.zt;
        EXPECT_TRUE(rec.last().preview);
    }
    const struct {
        const char* number;
        const char* file;
    } prefixes[] = {{"RK0001", "rkd"}, {"CK0001", "xsd"}, {"XT0001", "xsthd"}, {"BS0001", "bsd"}};
    for (const auto& p : prefixes) {
        ASSERT_TRUE(U_Print::Print_ByPrefix(p.number));
        EXPECT_TRUE(rec.last().templatePath.endsWith(QString("/%1.tpr").arg(p.file))) << p.number;
    }
    // Taken after the successful prints, so that the comparison below counts only jobs added by
    // the refused numbers.
    const int before = int(rec.jobs.size());
    // CK0001 exists, so the refusal comes from the kind alone. An unsupported kind or prefix
    // returns false without showing a message.
    EXPECT_FALSE(U_Print::Print_ByKind(6, "CK0001"));
    EXPECT_FALSE(U_Print::Print_ByKind(11, "CK0001"));
    EXPECT_FALSE(U_Print::Print_ByPrefix("HH0001"));
    EXPECT_EQ(msgs.count(), 0);

    // numbers that match nothing: a message naming them, no print
    U_Print::Print_ByPrefix("CT9999");
    // The apostrophe must pass through the lookup as plain data and appear unchanged in the
    // message.
    U_Print::Print_Xsck_Cx("CK'9", true);
    U_Print::Print_Kcby_Cx("BY404", true);
    EXPECT_EQ(int(rec.jobs.size()), before);
    // One message per call, in call order, which the indexes below rely on.
    ASSERT_EQ(msgs.count(), 3) << msgs.texts().join('|').toStdString();
    EXPECT_TRUE(msgs.texts()[0].contains("CT9999"));
    EXPECT_TRUE(msgs.texts()[1].contains("CK'9"));
    EXPECT_TRUE(msgs.texts()[2].contains("BY404"));
}

// Runs every test above once per engine name returned by testEngines; GetParam hands that name to
// the server.
INSTANTIATE_TEST_SUITE_P(Engines, Reprint, ::testing::ValuesIn(testkit::testEngines()));
