// The customer accounts window and the customer payment, against a real server on both engines:
// the shared cases of the party accounts run on the customer side, then what only this side has.
#include "Module.h"
#include "TF_S_XS.h"
#include "TF_SK.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/tests/accounts_test_cases.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/print_test_support.h"

#include <QTreeWidget>
#include <QUuid>

using namespace accountstest;

namespace {

// Gives the customer side its starting data: A001 in the type 批发, A002 directly under the root
// type, both with a zero balance. The later cases count on this split, since filtering by 批发 must
// leave A001 alone.
void seedCustomers(testkit::TestServer& ts)
{
    ts.exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values "
            "('0', '00000001', '所有客户', 0, 0), ('00000001', '00000002', '批发', 0, 0)");
    ts.exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Type, C_Tel, C_Linkman, C_Money, Customer_Qcje, xszk, C_Stop) values "
            "('A001', '甲方', 'JF', '00000002', '13900000001', '王经理', 0, 0, 1, 0), "
            "('A002', '乙方', 'YF', '00000001', '13900000002', '', 0, 0, 1, 0)");
    ts.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Kc_SP) values ('P002', '保护壳', '个', 39, 0)");
    // A hundred units in stock under an empty serial number let the sales below, which take one
    // unit each, be posted without a purchase first.
    ts.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
            "('QC1', 1, '期初建账', 'P002', 10, 100, 100, 10, '', '', '', '总仓', '2026-01-01 00:00:00', 1)");
}

// A sale or return of one case at the amount due, through the sale's and the return's packets.
QString postCustomerDocument(testkit::TestServer& ts, bool isReturn, const QString& party, double due, double paid, double used)
{
    // The line packet needs its fields declared before Append, because the values are set by field
    // name.
    tp::ClientDataSet ls, head;
    tp::doc::declare(ls, tp::doc::lineFields());
    ls.Append();
    ls.FieldByName("P_ID").setAsString("P002");
    ls.FieldByName("T_P_Unit").setAsString("个");
    // The whole amount sits on one line of quantity 1, so price, line total and amount due are the
    // same number: a due of 1000 gives 1000 x 1 x 1 = 1000.
    ls.FieldByName("dj").setAsFloat(due);
    ls.FieldByName("sl").setAsFloat(1);
    ls.FieldByName("dzl").setAsFloat(1);
    ls.FieldByName("zje").setAsFloat(due);
    ls.FieldByName("Kc_SP").setAsInteger(0);
    ls.Post();
    tp::doc::DocHeader h;
    h.partyId = party;
    h.partyName = ts.query("select C_Name from CustomerBasic where C_ID='" + party + "'").cell(0, 0).toString();
    h.date = QDate::currentDate();
    h.warehouse = QStringLiteral("总仓");
    h.handler = QStringLiteral("张三");
    // The document counts as settled in cash only when the payment covers what is left after the
    // deduction. With nothing deducted, 1000 due and 400 paid differ, so 挂账 is used and 600 stays
    // owed.
    h.settlement = paid == due - used ? QStringLiteral("现金") : QStringLiteral("挂账");
    h.due = Currency::fromDouble(due);
    h.paid = Currency::fromDouble(paid);
    h.deducted = Currency::fromDouble(used);
    // A new key for each call keeps two documents with equal content apart as separate postings.
    h.clientKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The header is built after the line has been posted to the packet, and both packets must be
    // complete before Data() is taken from them for the call below.
    tp::doc::InsertData(2, isReturn ? tp::doc::DocKind::Return : tp::doc::DocKind::Sale, h, head, ls);
    QString msg, djid;
    // Posting goes through the client's own server connection and database, so the client must
    // already be started; ts serves only to look up the customer's name.
    auto& s = *U_Public::_Server;
    const int status = isReturn ? s.Save_XsTh(U_Public::Client_Database, msg, djid, ls.Data(), head.Data())
                                : s.Save_PfXs(U_Public::Client_Database, msg, djid, ls.Data(), head.Data());
    // A refused posting marks the test as failed with the server's message but does not stop it;
    // the function still returns whatever number it received.
    EXPECT_EQ(status, 0) << msg.toStdString();
    return djid;
}

// Bundles what the shared cases need to run against customers: the windows to create, the seeding,
// the way to post a document and the balance column to read.
TestSide customers()
{
    TestSide t;
    t.name = "customer";
    t.side = &tp::accounts::customerSide();
    t.dialog = [] { return new TF_SK_SKD(); };
    t.window = [] { return new TF_SK(); };
    t.seed = seedCustomers;
    t.post = postCustomerDocument;
    t.balanceColumn = QStringLiteral("C_Money");
    // An opening balance is written in two places, as a ledger row of kind 3 numbered 'QC' plus
    // the customer id (QCA001 for A001) and as Customer_Qcje. C_Money is left as it was.
    t.opening = [](testkit::TestServer& ts, const QString& party, double amount) {
        ts.exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, sm, Date_Time, ck_jrrq, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, SS, YH) "
                               "select 'QC' || C_ID, 3, '期初建账', '%1', '%1', C_ID, C_Name, %2, 0, 0, 0, 0, 0 from CustomerBasic where C_ID='%3'")
                    .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"))
                    .arg(amount)
                    .arg(party));
        ts.exec(QStringLiteral("update CustomerBasic set Customer_Qcje=%1 where C_ID='%2'").arg(amount).arg(party));
    };
    return t;
}

} // namespace

// Runs the shared cases once per engine with the customer side as the only second parameter.
INSTANTIATE_TEST_SUITE_P(Sides, AccountsCase,
                         ::testing::Combine(::testing::ValuesIn(testkit::testEngines()), ::testing::Values(customers())), caseName);

// ---- what only the customer side has ----

class CustomerAccounts : public AccountsCase {
protected:
    // Set in the constructor because googletest runs it before SetUp, so the folder is known when
    // the fixture starts.
    CustomerAccounts() { programFolder = printtest::binFolder(); } // the print templates
    void registerForms() override { registerSalesForms(); }
};

TEST_P(CustomerAccounts, OpenedFromTheSaleShowsTheCustomerOverAllTimeAtOnce)
{
    post(false, "A001", 1000, 400);
    ts->exec("update PJ_CK set Date_Time='2020-01-05 10:00:00' where Dj_zt=1"); // long before the period
    TF_S_XS sale;
    sale.CheckBox2->setChecked(false);
    sale.SelectKH("A001");
    // The answer is queued before OpenAccounts is called, since the accounts window is read and
    // closed while that call is still running.
    shelltest::ModalScript script;
    QStringList seen;
    script.then([&](QWidget* w) {
        auto* f = qobject_cast<TF_SK*>(w);
        if (!f) return false;
        // The values are copied while the window is open. One row with 600 is expected: 1000 due
        // less 400 paid, for the sale's customer only.
        seen << f->PartyEdit->text() << (f->CheckBox1->isChecked() ? "all" : "period")
             << QString::number(f->CDS_YSKTJ->RecordCount()) << f->CDS_YSKTJ->FieldByName("je").AsString()
             << f->detailNumber(TAccountsWindow::TabParties)->text();
        f->close();
        return true;
    });
    sale.OpenAccounts();
    // Zero remaining steps proves the accounts window really appeared; otherwise the list below
    // would just be empty.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(seen, (QStringList{"甲方", "all", "1", "600", "甲方  查询时间：所有时间"}));
}

TEST_P(CustomerAccounts, TheDueColumnOfThePartiesIsMoneyWithItsSum)
{
    // the amounts' alias YS is also the colour column's name: it must still come back as money
    post(false, "A001", 1699, 0);
    post(false, "A002", 1511, 11);
    TF_SK w;
    w.show();
    w.setCurrentTab(TAccountsWindow::TabParties);
    w.Query();
    const DBGridEh& g = *w.grid(TAccountsWindow::TabParties);
    EXPECT_EQ(shelltest::shownCells(g, {"C_id", "YS", "SS", "je"}),
              (QList<QStringList>{{"A001", "1699.00", "0.00", "1699.00"}, {"A002", "1511.00", "11.00", "1500.00"}}));
    // The footers add up both customers: 1699 + 1511 = 3210 due, 0 + 11 = 11 paid, leaving 3199.
    EXPECT_EQ(shelltest::shownFooters(g, {"YS", "SS", "je"}), (QStringList{"3210.00", "11.00", "3199.00"}));
    const QModelIndex cell = g.model()->index(0, g.logicalColumn("YS"));
    EXPECT_TRUE(Qt::Alignment(g.model()->data(cell, Qt::TextAlignmentRole).toInt()) & Qt::AlignRight) << "an amount, not a text";
}

TEST_P(CustomerAccounts, AnExchangesLinesKeepTheirSign)
{
    // The exchange is written straight into the tables: one header of 50, the difference between
    // the 150 handed out and the 100 taken back, with two lines under the same number.
    ts->exec("insert into PJ_CK (id, Dj_zt, sm, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, SS, YH) values "
             "('HH0001', 1, '销售换货', '" + QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00', 'A001', '甲方', 50, 50, 0, 0, 50, 0)");
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, dzl, DW_ID, DW_Name, T_P_Unit) values "
             "('HH0001', 5, '销售退货', 'P002', 100, -1, 0, 10, '', '总仓', '" + QDate::currentDate().toString("yyyy-MM-dd") +
             " 09:00:00', 1, 'A001', '甲方', '个'), "
             "('HH0001', 4, '销售出库', 'P002', 150, 1, 0, 10, '', '总仓', '" + QDate::currentDate().toString("yyyy-MM-dd") +
             " 09:00:00', 1, 'A001', '甲方', '')");
    TF_SK w;
    w.setCurrentTab(TAccountsWindow::TabLedger);
    w.Query();
    // The ledger must stand on the exchange before loadLines, which fetches the lines of the
    // current document.
    ASSERT_TRUE(w.CDS_YSKMX->Locate("id", "HH0001"));
    w.loadLines();
    QStringList got;
    for (w.CDS_YSKMX_mx->First(); !w.CDS_YSKMX_mx->Eof(); w.CDS_YSKMX_mx->Next())
        got << w.CDS_YSKMX_mx->FieldByName("sl").AsString() + "/" + w.CDS_YSKMX_mx->FieldByName("zje").AsString() + "/" +
                   w.CDS_YSKMX_mx->FieldByName("T_P_Unit").AsString();
    // The returned unit stays negative, -1 x 100 = -100. The second line was stored with an empty
    // unit, so its 个 comes from the goods record.
    EXPECT_EQ(got, (QStringList{"-1/-100/个", "1/150/个"})) << "the unit of the goods where the line has none";
}

TEST_P(CustomerAccounts, TheCustomerTypeNarrowsAndMembersAreFoundButNeverListed)
{
    post(false, "A001", 100, 0);
    post(false, "A002", 200, 0);
    ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Tel, M_State) values ('M001', '会员甲', 'HYJ', '13700000001', 0)");
    TF_SK w;
    // Both checks stop the test before a missing tree item could be dereferenced.
    ASSERT_NE(w.RzTreeView_lx->topLevelItemCount(), 0);
    QTreeWidgetItem* root = w.RzTreeView_lx->topLevelItem(0);
    ASSERT_GT(root->childCount(), 0);
    w.RzTreeView_lx->setCurrentItem(root->child(0)); // 批发: A001 only
    // The confirming click also refreshes the list, as the row counts change without a call to
    // Query. The filter holds the type number already quoted for SQL.
    w.SpeedButton_lxOk->click();
    EXPECT_EQ(w.AdvEditBtn_lx->text(), "批发");
    EXPECT_EQ(w.SelectKHID, "'00000002'");
    ASSERT_EQ(w.CDS_YSKTJ->RecordCount(), 1);
    EXPECT_EQ(w.CDS_YSKTJ->FieldByName("C_id").AsString(), "A001");
    w.RzTreeView_lx->setCurrentItem(root);
    // A002 carries the root type itself, so it comes back only once the filter is cleared.
    w.SpeedButton_lxOk->click();
    EXPECT_TRUE(w.SelectKHID.isEmpty()) << "所有客户 clears the filter";
    EXPECT_EQ(w.CDS_YSKTJ->RecordCount(), 2);

    // the member is found by the search panel; the tabs list customers only
    w.PartyEdit->setText("HYJ");
    w.show();
    // Return resolves the short name HYJ to the member. The list then has no rows, because the
    // member is not a customer.
    QTest::keyClick(w.PartyEdit, Qt::Key_Return);
    EXPECT_EQ(w.PartyEdit->text(), "会员甲");
    EXPECT_EQ(w.CDS_YSKTJ->RecordCount(), 0);
}

TEST_P(CustomerAccounts, APaymentIsPrintedAfterSavingAndViewedByItsKind)
{
    // The recorder has to exist before the payment is saved, so that the print following the save
    // is captured.
    printtest::JobRecorder jobs;
    const QString s1 = post(false, "A001", 1000, 0);
    auto d = dialogFor("A001");
    d->CheckBox1->setChecked(true);
    // Pays 600 and discounts 50 on the 1000 sale; the printed amount below must be the 600 alone.
    payRow(*d, s1, 600, 50);
    d->AdvEdit_bz->setText("尾款");
    ASSERT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_TRUE(jobs.last().templatePath.endsWith("skd.tpr")) << jobs.last().templatePath.toStdString();
    EXPECT_EQ(jobs.var("付款单位"), "甲方");
    EXPECT_EQ(jobs.var("金额小写"), "￥600.00") << "the discount is not printed";
    EXPECT_EQ(jobs.var("附加内容"), "尾款");
    EXPECT_EQ(jobs.var("经办人"), "张三");
    EXPECT_EQ(jobs.var("结算方式"), "现金");

    // 查看单据 on the ledger: a payment row in the payment's print
    TF_SK w;
    w.setCurrentTab(TAccountsWindow::TabLedger);
    w.Query();
    // The ledger also holds the sale, a row of kind 1, so the payment is picked by its kind 3
    // before F5 is pressed.
    ASSERT_TRUE(w.CDS_YSKMX->Locate("Dj_zt", 3));
    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_EQ(jobs.jobs.size(), 2);
    EXPECT_TRUE(jobs.last().templatePath.endsWith("skd.tpr"));
    // nothing on the per-customer tab
    w.setCurrentTab(TAccountsWindow::TabParties);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(jobs.jobs.size(), 2);
}

// A derived fixture is a suite of its own in googletest, so the instantiation above does not cover
// these cases and they need this one.
INSTANTIATE_TEST_SUITE_P(Engines, CustomerAccounts,
                         ::testing::Combine(::testing::ValuesIn(testkit::testEngines()), ::testing::Values(customers())), caseName);
