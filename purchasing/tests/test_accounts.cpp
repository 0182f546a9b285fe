// The supplier accounts window and the supplier payment, against a real server on both engines:
// the shared cases of the party accounts run on the supplier side, then what only this side has.
#include "Module.h"
#include "TF_FK.h"

#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/tests/accounts_test_cases.h"
#include "client_shell/tests/print_test_support.h"

#include <QLabel>
#include <QUuid>

using namespace accountstest;

namespace {

// Both suppliers start with a balance of zero, so the amounts the cases below check come from the
// documents they post themselves.
void seedSuppliers(testkit::TestServer& ts)
{
    ts.exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_NameShort, P_Type, Provide_Tel, Provide_Linkman, Provide_Address, "
            "Provide_Money, Provide_Qcje, mr, Provide_Stop) values "
            "('A001', '甲方', 'JF', '00000001', '13900000001', '王经理', '', 0, 0, 0, 0), "
            "('A002', '乙方', 'YF', '00000001', '13900000002', '', '', 0, 0, 0, 0)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Kc_SP) values ('P002', '保护壳', '个', 39, 0)");
    // Opening stock of 100 in 总仓, the warehouse postSupplierDocument writes into its header, so a
    // return of one piece has goods to draw on.
    ts.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
            "('QC1', 1, '期初建账', 'P002', 10, 100, 100, 10, '', '', '', '总仓', '2026-01-01 00:00:00', 1)");
}

// A receipt or return of one case at the amount due, through the receipt's and the return's packets.
QString postSupplierDocument(testkit::TestServer& ts, bool isReturn, const QString& party, double due, double paid, double used)
{
    tp::ClientDataSet ls, head;
    tp::doc::declare(ls, tp::doc::lineFields());
    ls.Append();
    ls.FieldByName("P_ID").setAsString("P002");
    ls.FieldByName("T_P_Unit").setAsString("个");
    // With quantity 1 the price is the whole document: due 300 gives dj 300 and zje 300, and the
    // line always agrees with the header.
    ls.FieldByName("dj").setAsFloat(due);
    ls.FieldByName("sl").setAsFloat(1);
    ls.FieldByName("dzl").setAsFloat(1);
    ls.FieldByName("zje").setAsFloat(due);
    ls.FieldByName("Kc_SP").setAsInteger(0);
    ls.Post();
    tp::doc::DocHeader h;
    h.partyId = party;
    h.partyName = ts.query("select Provide_Name from ProvideBasic where Provide_id='" + party + "'").cell(0, 0).toString();
    h.date = QDate::currentDate();
    h.warehouse = QStringLiteral("总仓");
    h.handler = QStringLiteral("张三");
    // Cash only when the payment covers all that is left after the deduction. 1000 due with 400
    // paid and nothing used goes on credit; 1000 paid would be cash. The doubles are compared
    // exactly, which suits the whole amounts used here.
    h.settlement = paid == due - used ? QStringLiteral("现金") : QStringLiteral("挂账");
    h.due = Currency::fromDouble(due);
    h.paid = Currency::fromDouble(paid);
    h.deducted = Currency::fromDouble(used);
    // A fresh key for each call, so no two documents posted by a test share one.
    h.clientKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Needs the finished header record and the posted line; the packet it fills, head, is what the
    // save calls below send.
    tp::doc::InsertData(2, isReturn ? tp::doc::DocKind::PurchaseReturn : tp::doc::DocKind::Purchase, h, head, ls);
    QString msg, djid;
    // Dereferenced without a check, so the client session must be up before a test posts anything.
    auto& s = *U_Public::_Server;
    const int status = isReturn ? s.Save_cgth(U_Public::Client_Database, msg, djid, ls.Data(), head.Data())
                                : s.Save_cgjh(U_Public::Client_Database, msg, djid, ls.Data(), head.Data());
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and cannot
    // be used in a function that returns a QString.
    EXPECT_EQ(status, 0) << msg.toStdString();
    return djid;
}

// Everything the shared account cases need to know about the supplier side: which windows to open,
// how to seed, how to post, and which column holds the balance.
TestSide suppliers()
{
    TestSide t;
    t.name = "supplier";
    t.side = &tp::accounts::supplierSide();
    // Functions and not finished windows, because googletest makes the parameters while it
    // registers the tests, before a case has set up its server.
    t.dialog = [] { return new TF_FK_FKD(); };
    t.window = [] { return new TF_FK(); };
    t.seed = seedSuppliers;
    t.post = postSupplierDocument;
    t.balanceColumn = QStringLiteral("Provide_Money");
    t.opening = [](testkit::TestServer& ts, const QString& party, double amount) {
        // Id and name are selected from the supplier's own row, so an unknown party inserts
        // nothing. For A001 the document is called QCA001; a second opening for the same party
        // would repeat that id. %1 appears twice, and one arg() call fills both dates.
        ts.exec(QStringLiteral("insert into PJ_RK (id, Dj_zt, sm, Date_Time, rk_jrrq, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je, SF, YH) "
                               "select 'QC' || Provide_id, 3, '期初建账', '%1', '%1', Provide_id, Provide_Name, %2, 0, 0, 0, 0, 0 "
                               "from ProvideBasic where Provide_id='%3'")
                    .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"))
                    .arg(amount)
                    .arg(party));
        // Keeps the opening amount in the supplier's row equal to that of the document inserted
        // above.
        ts.exec(QStringLiteral("update ProvideBasic set Provide_Qcje=%1 where Provide_id='%2'").arg(amount).arg(party));
    };
    return t;
}

} // namespace

// Runs each shared case once per engine, with the supplier side as second parameter.
INSTANTIATE_TEST_SUITE_P(Sides, AccountsCase,
                         ::testing::Combine(::testing::ValuesIn(testkit::testEngines()), ::testing::Values(suppliers())), caseName);

// ---- what only the supplier side has ----

class SupplierAccounts : public AccountsCase {
protected:
    // Set in the constructor because googletest runs it before SetUp, so the folder is known by
    // the time the start-up begins.
    SupplierAccounts() { programFolder = printtest::binFolder(); } // the print templates
};

// Posts two receipts for one supplier, one of which falls outside both filters. Filtered, only
// 1000 - 400 = 600 is open; with the box ticked it is 600 + 300 = 900, out of 1000 + 300 = 1300
// due.
TEST_P(SupplierAccounts, AllAccountsIgnoreThePeriodAndTheHandler)
{
    ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y02', '李四', 0)");
    post(false, "A001", 1000, 400);
    const QString old = post(false, "A001", 300, 0);
    // Written straight into the table, because postSupplierDocument always uses today's date and
    // 张三 as handler.
    ts->exec("update PJ_RK set Date_Time='2020-01-05 10:00:00', Personnel_Name='李四' where id='" + old + "'");
    TF_FK w;
    w.AdvComboBox_jbr->setCurrentIndex(w.AdvComboBox_jbr->findText("张三"));
    w.setCurrentTab(TAccountsWindow::TabParties);
    w.Query();
    ASSERT_EQ(w.CDS_YFKTJ->RecordCount(), 1);
    EXPECT_NEAR(w.CDS_YFKTJ->FieldByName("je").AsFloat(), 600, 0.0001) << "the period and the handler apply";
    EXPECT_EQ(w.CDS_YFKTJ_Mx->RecordCount(), 1);
    // No Query() follows: ticking the box has to reload the totals and the detail rows by itself.
    w.CheckBox1->setChecked(true);
    ASSERT_EQ(w.CDS_YFKTJ->RecordCount(), 1);
    EXPECT_NEAR(w.CDS_YFKTJ->FieldByName("je").AsFloat(), 900, 0.0001) << "neither applies";
    EXPECT_NEAR(w.CDS_YFKTJ->FieldByName("YF").AsFloat(), 1300, 0.0001);
    EXPECT_EQ(w.CDS_YFKTJ_Mx->RecordCount(), 2);
    EXPECT_EQ(w.detailNumber(TAccountsWindow::TabParties)->text(), "甲方  查询时间：所有时间");

    // the drill-downs carry the supplier's name to the ledger and the payments tab
    QStringList drills;
    // Collects the texts in menu order, so the comparison below also fixes the ledger entry before
    // the payments entry.
    for (QAction* a : w.gridMenu(TAccountsWindow::TabParties)->actions())
        if (a->objectName() == "N_Ledger" || a->objectName() == "N_Payments") drills << a->text();
    EXPECT_EQ(drills, (QStringList{"查看应收账明细", "查看付款单明细"}));
    w.drillToPayments();
    EXPECT_EQ(w.currentTab(), int(TAccountsWindow::TabPayments));
    EXPECT_EQ(w.PartyEdit->text(), "甲方");
    EXPECT_EQ(w.CDS_Fkd->RecordCount(), 1) << "the payments tab keeps its period";
}

TEST_P(SupplierAccounts, TheHistoryTracesAReceiptAndEachDocumentOpensInItsPrint)
{
    // Has to exist before anything prints, since the checks below count its jobs from the first
    // one.
    printtest::JobRecorder jobs;
    const QString rk = post(false, "A001", 1000, 0);
    const QString th = post(true, "A001", 100, 0);
    auto d = dialogFor("A001");
    d->CheckBox1->setChecked(true);
    // Pays 600 and allows a discount of 50 on the receipt of 1000. That leaves the 350.00 checked
    // in the history window, while the voucher shows the 600 alone.
    payRow(*d, rk, 600, 50);
    d->AdvEdit_bz->setText("货款");
    ASSERT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_TRUE(jobs.last().templatePath.endsWith("fkd.tpr")) << jobs.last().templatePath.toStdString();
    EXPECT_EQ(jobs.var("收款单位"), "甲方");
    EXPECT_EQ(jobs.var("金额小写"), "￥600.00") << "the discount is not printed";
    EXPECT_EQ(jobs.var("附加内容"), "货款");
    EXPECT_EQ(jobs.var("结算方式"), "现金");

    TF_FK w;
    w.setCurrentTab(TAccountsWindow::TabLedger);
    w.Query();
    QAction* history = nullptr;
    for (QAction* a : w.gridMenu(TAccountsWindow::TabLedger)->actions())
        if (a->objectName() == "N_History") history = a;
    ASSERT_TRUE(history);
    // Moves to a payment first, to see the history command disabled. loadLines after each Locate
    // brings the line set and the menu up to the new row.
    ASSERT_TRUE(w.CDS_Yfsfmx->Locate("Dj_zt", 3));
    w.loadLines();
    EXPECT_FALSE(history->isEnabled()) << "no history of a payment";
    EXPECT_FALSE(w.CDS_Yfsfmx_mx->Active());
    ASSERT_TRUE(w.CDS_Yfsfmx->Locate("id", rk));
    w.loadLines();
    EXPECT_TRUE(history->isEnabled());
    ASSERT_EQ(w.CDS_Yfsfmx_mx->RecordCount(), 1);
    EXPECT_NEAR(w.CDS_Yfsfmx_mx->FieldByName("zje").AsFloat(), 1000, 0.0001);

    TF_FK_Procedure h(&w);
    // Works on the ledger's current row, which is still the receipt found above; moving the cursor
    // in between would load another document.
    h.load(*w.CDS_Yfsfmx);
    EXPECT_EQ(h.windowTitle(), "付款过程");
    QLabel* listTitle = nullptr;
    // The caption is looked up by its text among all labels of the window.
    for (QLabel* l : h.findChildren<QLabel*>())
        if (l->text() == "付款过程记录") listTitle = l;
    ASSERT_NE(listTitle, nullptr) << "the list's caption";
    // Layouts place their widgets when the window is shown, so positions can only be compared
    // after this.
    h.show();
    EXPECT_LT(listTitle->geometry().bottom(), h.DBGridEh1->geometry().top() + 1) << "above the list";
    h.hide();
    EXPECT_EQ(h.Label_Arrears->text(), "350.00");
    ASSERT_EQ(h.CDS_Fk->RecordCount(), 1);
    h.BitBtn1->click();
    // The first job came from saving the payment, the second from this button.
    ASSERT_EQ(jobs.jobs.size(), 2);
    EXPECT_TRUE(jobs.last().templatePath.endsWith("fkd.tpr")) << "the paying document is the payment";

    // reconciliation: a receipt line opens the receipt, a return line the return (negative)
    w.setCurrentTab(TAccountsWindow::TabReconcile);
    w.Query();
    // Receipt and return only: the payment saved earlier is not among the rows.
    ASSERT_EQ(w.CDS_Yfkdz->RecordCount(), 2);
    const struct {
        QString id;
        const char* tpl;
        double zje;
    } rows[] = {{rk, "rkd.tpr", 1000}, {th, "thd.tpr", -100}};
    // The last job before the loop used fkd.tpr and the two rows expect different templates, so a
    // key press that printed nothing would fail the check instead of passing on an older job.
    for (const auto& r : rows) {
        ASSERT_TRUE(w.CDS_Yfkdz->Locate("id", r.id));
        EXPECT_NEAR(w.CDS_Yfkdz->FieldByName("zje").AsFloat(), r.zje, 0.0001);
        QTest::keyClick(&w, Qt::Key_F5);
        EXPECT_TRUE(jobs.last().templatePath.endsWith(r.tpl)) << jobs.last().templatePath.toStdString();
    }
}

// SupplierAccounts is a suite of its own to googletest, so it needs its own instantiation; the
// shared cases are not run again by it.
INSTANTIATE_TEST_SUITE_P(Engines, SupplierAccounts,
                         ::testing::Combine(::testing::ValuesIn(testkit::testEngines()), ::testing::Values(suppliers())), caseName);
