/*
 * Runs each case once per engine and side, with a test server and the client's own dialog and
 * window. A case posts documents through its TestSide, acts on the dialog or the window, then
 * compares what the client shows with what SQL reads from the server's tables. AccountsCase holds
 * the shared steps. Ticking, deleting and loading lines act on a data set's current row, so a row
 * is located first. Message boxes are scripted: answers are queued before the call that opens the
 * box, and the texts are read after it.
 */
#pragma once
// The accounts window and payment dialog cases, written once for both sides: a module's test file
// includes this header, describes its side as an accountstest::TestSide and instantiates
//   INSTANTIATE_TEST_SUITE_P(Sides, AccountsCase, ::testing::Combine(
//       ::testing::ValuesIn(testkit::testEngines()), ::testing::Values(mySide())), accountstest::caseName);
//
// The side's fixture seeds two parties A001 "甲方" and A002 "乙方" (no opening balance), the
// handler 张三, the settlement methods 现金 and 挂账, one goods item by quantity with stock; it posts
// its own documents (a sale or receipt, a return) through the real methods.
#include "client_shell/queries/AccountsWindow.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Main.h"
#include "client_shell/documents/PaymentDialog.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/tests/startup_fixture.h"
#include "protocol/Currency.h"
#include "protocol/Rights.h"
#include "server_access/ServerCall.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace accountstest {

using tp::Currency;

struct TestSide {
    std::string name; // the test name's suffix
    // Not owned: it must be set and outlive the tests, as side() dereferences it.
    const tp::accounts::Side* side = nullptr;
    std::function<TPaymentDialog*()> dialog;
    std::function<TAccountsWindow*()> window;
    // Called at the end of AccountsCase::seed, so it can build on the handler, settlement methods
    // and warehouse inserted there.
    std::function<void(testkit::TestServer&)> seed;
    // Posts a sale (receipt) or a return for the party, on today's date: amount due, paid at once,
    // prepayment deducted (sales and receipts only). The document number.
    std::function<QString(testkit::TestServer&, bool isReturn, const QString& party, double due, double paid, double used)> post;
    // The party's cached balance column, e.g. "C_Money".
    QString balanceColumn;
    // Puts an opening balance on the party as the master-data method leaves it (its QC head).
    std::function<void(testkit::TestServer&, const QString& party, double amount)> opening;
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a failure
// would show the struct's raw bytes.
inline void PrintTo(const TestSide& s, std::ostream* os) { *os << s.name; }

inline std::string caseName(const ::testing::TestParamInfo<std::tuple<std::string, TestSide>>& info)
{
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
}

// The side's shop on a server per engine, the client started on it with admin logging in; clerk and
// clerk2 (both of 总仓) hold every right but, for clerk, the side's date item.
class AccountsCase : public shelltest::StartupFixtureOf<std::tuple<std::string, TestSide>> {
protected:
    void seed() override
    {
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop) values ('Y01', '张三', 0)");
        // The flags are cleared on the methods already there, so 挂账, inserted next, is at this
        // point the only one with them set.
        ts->exec("update Settlement set jhqk = 0, xsqk = 0");
        ts->exec("insert into Settlement (Settlement, S_Money, jhqk, xsqk) values ('挂账', 0, 1, 1)");
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓')");
        // The column of the side's date group is looked up, as it depends on the side. clerk gets
        // a value there refusing the date item; clerk2 gets no such entry, the difference
        // TheDateBoxFollowsItsRightsItem tests.
        QString dateColumn;
        for (const tp::Rights::Group& g : tp::Rights::groups(tp::Rights::Family::BackOffice))
            if (g.qxEntry == side().dateRight.group) dateColumn = g.column;
        addClerk(QStringLiteral("02"), QStringLiteral("clerk"), {{dateColumn, refusing({side().dateRight.item})}}, {QStringLiteral("总仓")});
        addClerk(QStringLiteral("03"), QStringLiteral("clerk2"), {}, {QStringLiteral("总仓")});
        sideOf().seed(*ts);
    }

    const TestSide& sideOf() const { return std::get<1>(GetParam()); }
    const tp::accounts::Side& side() const { return *sideOf().side; }
    QString post(bool isReturn, const QString& party, double due, double paid, double used = 0)
    {
        return sideOf().post(*ts, isReturn, party, due, paid, used);
    }

    double num(const QString& sql)
    {
        const tp::DataPacket p = ts->query(sql);
        if (!p.rowCount()) return 0;
        const QVariant v = p.cell(0, 0);
        return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toDouble() : v.toDouble();
    }
    // Read from the party table by SQL, past the client, so it shows what the server itself
    // stored.
    double cached(const QString& party)
    {
        return num(QStringLiteral("select %1 from %2 where %3='%4'").arg(sideOf().balanceColumn, side().partyTable, side().partyId, party));
    }
    int count(const QString& where) { return int(num(QStringLiteral("select count(*) from ") + where)); }

    // A dialog with the party loaded, the settlement method and the handler chosen.
    std::unique_ptr<TPaymentDialog> dialogFor(const QString& party, const QString& settlement = QStringLiteral("现金"))
    {
        std::unique_ptr<TPaymentDialog> d(sideOf().dialog());
        d->CheckBox1->setChecked(false); // no print after saving
        if (!party.isEmpty()) {
            EXPECT_TRUE(d->selectParty(party));
        }
        // findText gives -1 for a text not in the list, which leaves the box without a choice; the
        // save would then refuse for that reason.
        d->AdvComboBox_fkfs->setCurrentIndex(d->AdvComboBox_fkfs->findText(settlement));
        d->AdvComboBox_jbr->setCurrentIndex(d->AdvComboBox_jbr->findText(QStringLiteral("张三")));
        return d;
    }
    // The dialog's balance as it shows it: prepaid negative.
    static double shownBalance(const TPaymentDialog& d)
    {
        // The edit shows the amount without its sign and the label tells the direction: 300 under
        // the prepaid label is returned as -300.
        const double v = d.AdvEdit_qk->text().toDouble();
        return d.Label_qk->text() == d.side().prepaidLabel ? -v : v;
    }
    // Leaves the found row current, which the ticks and field reads after it rely on.
    static bool locate(tp::ClientDataSet& ds, const QString& id)
    {
        return ds.Locate(QStringLiteral("id"), id);
    }
    // Ticks the open document with this number and sets its two amounts.
    static void payRow(TPaymentDialog& d, const QString& id, double hk, double yh = 0)
    {
        // A failed ASSERT returns from this helper alone; the calling case goes on.
        ASSERT_TRUE(locate(*d.CDS_mx, id)) << id.toStdString();
        // Tick first: ticking puts the full arrears into hkje and 0 into yhje, so amounts set
        // earlier would be lost.
        d.tick(true);
        d.CDS_mx->Edit();
        d.CDS_mx->FieldByName(QStringLiteral("hkje")).setAsCurrency(Currency::fromDouble(hk));
        d.CDS_mx->FieldByName(QStringLiteral("yhje")).setAsCurrency(Currency::fromDouble(yh));
        d.CDS_mx->Post();
    }
    // Saves with the confirmation answered Yes; true when stored.
    bool confirmSave(TPaymentDialog& d)
    {
        boxes.answerYes();
        return d.save();
    }

    // The per-party figures of the window for one party over all time.
    double windowBalance(TAccountsWindow& w, const QString& partyName)
    {
        w.PartyEdit->setText(partyName);
        w.setCurrentTab(TAccountsWindow::TabParties);
        // Changing the box runs the query by itself; when it is already checked setChecked emits
        // nothing, so the query is called directly.
        if (w.CheckBox1->isChecked()) w.Query();
        else w.CheckBox1->setChecked(true);
        tp::ClientDataSet* ds = w.dataSet(TAccountsWindow::TabParties);
        EXPECT_EQ(ds->RecordCount(), 1) << partyName.toStdString();
        return ds->IsEmpty() ? 0 : ds->FieldByName(QStringLiteral("je")).AsFloat();
    }
    // je of the window, the dialog's balance and the cached balance agree, and equal `expected`.
    void agree(TAccountsWindow& w, const QString& party, const QString& partyName, double expected, const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_NEAR(windowBalance(w, partyName), expected, 0.0001);
        // A new dialog each time, so its balance is loaded after the posting and not left over
        // from an earlier step.
        auto d = dialogFor(party);
        EXPECT_NEAR(shownBalance(*d), expected, 0.0001);
        EXPECT_NEAR(cached(party), expected, 0.0001);
    }
};

// ---- the scenario: every kind of posting, the three balances agreeing after each ----

TEST_P(AccountsCase, BalancesAgreeThroughTheScenario)
{
    // One window for the whole scenario, so it has to show each change by querying again, not by
    // being opened anew.
    std::unique_ptr<TAccountsWindow> w(sideOf().window());
    const QString A = QStringLiteral("A001"), name = QStringLiteral("甲方");

    sideOf().opening(*ts, A, 500);
    agree(*w, A, name, 500, "opening balance");

    // 500 + 1000 due - 400 paid = 1100; 600 of this document stays open.
    const QString s1 = post(false, A, 1000, 400);
    agree(*w, A, name, 1100, "a document partly paid");

    {   // a prepayment with a ticked row: told first, the ticks ignored
        auto d = dialogFor(A);
        d->CheckBox3->setChecked(true);
        d->AdvEdit_yfje->setValue(300);
        ASSERT_TRUE(locate(*d->CDS_mx, s1));
        d->tick(true);
        boxes.clear();
        ASSERT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_EQ(boxes.texts()[0], side().prepayNotice);
        // The head carries the 300 typed as prepayment, not the 600 the ticked row would have
        // brought.
        EXPECT_EQ(d->CDS_DJ->FieldByName("fkje").AsCurrency(), Currency::fromInt(300));
        EXPECT_TRUE(d->CDS_DJ->FieldByName("Yfk").AsBoolean());
    }
    agree(*w, A, name, 800, "a prepayment");

    // The prepayment already lowered the balance to 800, so deducting it moves nothing more: 800 +
    // 700 = 1500. The document itself has 700 - 300 = 400 open.
    const QString s2 = post(false, A, 700, 0, 300);
    agree(*w, A, name, 1500, "a document with the prepayment deducted");
    {   // the prepayment is used up: its head shows no prepaid amount any more
        w->setCurrentTab(TAccountsWindow::TabParties);
        tp::ClientDataSet* mx = w->detailDataSet(TAccountsWindow::TabParties);
        double yf = 0;
        for (mx->First(); !mx->Eof(); mx->Next()) yf += mx->FieldByName("yf").AsFloat();
        EXPECT_NEAR(yf, 0, 0.0001);
    }

    const QString r1 = post(true, A, 200, 0);
    agree(*w, A, name, 1300, "a return");

    QString paymentId;
    {   // a payment over three documents: the opening balance in full, the first with a discount,
        // the return's negative arrears
        auto d = dialogFor(A);
        // Dj_zt 3 stands for opening balances as well as payments; in this list of open documents
        // the first such row is taken as the opening balance.
        const QString qc = [&] {
            for (d->CDS_mx->First(); !d->CDS_mx->Eof(); d->CDS_mx->Next())
                if (d->CDS_mx->FieldByName("Dj_zt").AsInteger() == 3) return d->CDS_mx->FieldByName("id").AsString();
            return QString();
        }();
        ASSERT_FALSE(qc.isEmpty()) << "the opening balance is listed";
        payRow(*d, qc, 500);
        // The 600 open on s1 is settled by 500 paid and 100 discount.
        payRow(*d, s1, 500, 100);
        ASSERT_TRUE(locate(*d->CDS_mx, r1));
        d->tick(true);
        EXPECT_EQ(d->CDS_mx->FieldByName("hkje").AsCurrency(), Currency::fromInt(-200)) << "a return is ticked with its negative arrears";
        int n = 0;
        Currency arrears, paid, disc;
        // 500 + 500 - 200 = 800 paid, 100 discount. What remains is 1300 - 800 - 100 = 400, the
        // part of s2 still open.
        ASSERT_TRUE(d->totals(n, arrears, paid, disc));
        EXPECT_EQ(n, 3);
        EXPECT_EQ(paid, Currency::fromInt(800));
        EXPECT_EQ(disc, Currency::fromInt(100));
        ASSERT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
        // Holds the query for a moment, then the id it finds. The opening balance and the
        // prepayment are heads with Dj_zt 3 too; this payment alone has a discount, so YH<>0 picks
        // it out.
        paymentId = QStringLiteral("select id from %1 where Dj_zt=3 and %2='A001' and %3<>0").arg(side().head, side().headParty, side().payCol);
        const tp::DataPacket p = ts->query(paymentId + " and YH<>0");
        ASSERT_EQ(p.rowCount(), 1);
        paymentId = p.cell(0, 0).toString();
    }
    agree(*w, A, name, 400, "a payment over documents with a discount");

    {   // the first document's history: paid at posting, then by the payment
        w->PartyEdit->setText(name);
        w->setCurrentTab(TAccountsWindow::TabLedger);
        w->Query();
        tp::ClientDataSet* ledger = w->dataSet(TAccountsWindow::TabLedger);
        ASSERT_TRUE(locate(*ledger, s1));
        // load works from the ledger's current row, hence the locate above. The history stands in
        // an inner block, so it is destroyed before the window it is given.
        TPaymentHistory h(side(), w.get());
        h.load(*ledger);
        QStringList payers;
        for (h.CDS_Fk->First(); !h.CDS_Fk->Eof(); h.CDS_Fk->Next())
            payers << h.CDS_Fk->FieldByName("Fk_ID").AsString() + "/" + h.CDS_Fk->FieldByName("Fk_je").AsString();
        payers.sort();
        // The discount has no row of its own: 400 + 500 are listed, and with the 100 discount the
        // 1000 is settled, so the arrears read 0.00.
        QStringList expected{paymentId + "/500", s1 + "/400"};
        expected.sort();
        EXPECT_EQ(payers, expected);
        EXPECT_EQ(h.Label_Arrears->text(), "0.00");
    }

    {   // the payment deleted from the payments tab: gone from the list without a new query
        w->PartyEdit->setText(name);
        w->setCurrentTab(TAccountsWindow::TabPayments);
        w->Query();
        tp::ClientDataSet* pays = w->dataSet(TAccountsWindow::TabPayments);
        const int before = pays->RecordCount();
        ASSERT_TRUE(locate(*pays, paymentId));
        boxes.clear();
        boxes.answerYes();
        w->deletePayment();
        EXPECT_EQ(boxes.texts(), QStringList{side().deleteQuestion});
        // No Query runs between the deletion and this check, so the list itself has to drop the
        // row.
        EXPECT_EQ(pays->RecordCount(), before - 1);
        EXPECT_FALSE(locate(*pays, paymentId));
    }
    // Both the 800 paid and the 100 discount come back: 400 + 900 = 1300.
    agree(*w, A, name, 1300, "the payment deleted");

    {   // the opening balance paid alone
        auto d = dialogFor(A);
        // No amount is set: the tick alone brings the full 500, which takes 1300 to 800. The loop
        // goes on from the ticked row, so tick() has to leave it current.
        for (d->CDS_mx->First(); !d->CDS_mx->Eof(); d->CDS_mx->Next())
            if (d->CDS_mx->FieldByName("Dj_zt").AsInteger() == 3) d->tick(true);
        ASSERT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
    }
    agree(*w, A, name, 800, "the opening balance paid");
}

// ---- the dialog ----

TEST_P(AccountsCase, TicksResetTheAmountsAndSelectAllFollowsTheBox)
{
    // Open amounts for the checks below: 1000 on the first document, 300 - 100 = 200 on the
    // second.
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    const QString s2 = post(false, QStringLiteral("A001"), 300, 100);
    auto d = dialogFor(QStringLiteral("A001"));
    ASSERT_EQ(d->CDS_mx->RecordCount(), 2);
    // Also moves the current row to `id`, so a tick() after a check acts on the row just checked.
    auto row = [&](const QString& id) {
        EXPECT_TRUE(locate(*d->CDS_mx, id));
        return QStringList{d->CDS_mx->FieldByName("fk_zt").AsString(), d->CDS_mx->FieldByName("hkje").AsString(),
                           d->CDS_mx->FieldByName("yhje").AsString()};
    };
    payRow(*d, s1, 600, 50);
    EXPECT_EQ(row(s1), (QStringList{"True", "600", "50"}));
    d->tick(true); // ticking again replaces what was typed
    EXPECT_EQ(row(s1), (QStringList{"True", "1000", "0"}));
    d->tick(false);
    EXPECT_EQ(row(s1), (QStringList{"False", "0", "0"}));

    ASSERT_TRUE(locate(*d->CDS_mx, s2));
    const int current = d->CDS_mx->RecNo();
    d->CheckBox2->click();
    EXPECT_EQ(d->CDS_mx->RecNo(), current) << "the current row stays current";
    EXPECT_EQ(row(s1), (QStringList{"True", "1000", "0"}));
    EXPECT_EQ(row(s2), (QStringList{"True", "200", "0"}));
    d->CheckBox2->click();
    // tick(false) zeroed the amounts, while the box leaves 200 in hkje. totals() therefore has to
    // go by fk_zt; adding up hkje would still count the 200.
    EXPECT_EQ(row(s2), (QStringList{"False", "200", "0"})) << "cleared: unticked, the amounts count for nothing";
    int n = -1;
    Currency a, p, y;
    EXPECT_TRUE(d->totals(n, a, p, y));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(p, Currency());

    // a click on 状态 ticks as tick() does
    const int col = d->DBGridEh1->dataModel()->columnOf("fk_zt");
    ASSERT_GE(col, 0);
    d->show();
    // the tick and the number stay in place; the click lands on that part, as the user's does
    EXPECT_EQ(d->DBGridEh1->frozenColumnFields(), (QStringList{"fk_zt", "id"}));
    // The frozen columns are drawn by a view of their own, so the index and the rectangle come
    // from it, not from the main grid.
    QTableView* part = d->DBGridEh1->frozenView();
    ASSERT_TRUE(part);
    const QModelIndex at = part->model()->index(0, col);
    // Row 0 was unticked by the box above, so one click turns it on.
    QTest::mouseClick(part->viewport(), Qt::LeftButton, {}, part->visualRect(at).center());
    EXPECT_TRUE(d->CDS_mx->FieldByName("fk_zt").AsBoolean());
    EXPECT_EQ(d->CDS_mx->FieldByName("hkje").AsCurrency(), d->CDS_mx->FieldByName("qk").AsCurrency());
}

TEST_P(AccountsCase, TheAmountCheckComparesWithSign)
{
    // Arrears of 1000 and, for the return, -200: 800 together.
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    const QString r1 = post(true, QStringLiteral("A001"), 200, 0);
    const struct {
        double saleHk, saleYh, returnHk;
        bool ok;
        const char* refused;
    } cases[] = {
        {900, 100, -200, true, nullptr},     // exactly the arrears, with a discount
        {900, 100.01, -200, false, "sale"},  // above by a cent
        {1000, 0, -100, false, "return"},    // a smaller part of a negative arrears exceeds it
        {1000, 0, -200, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.saleHk) + "/" + std::to_string(c.saleYh) + "/" + std::to_string(c.returnHk));
        // A new dialog per row of the table, so ticks and amounts of the last one do not carry
        // over.
        auto d = dialogFor(QStringLiteral("A001"));
        payRow(*d, s1, c.saleHk, c.saleYh);
        payRow(*d, r1, c.returnHk);
        // The check has to look at both rows; parked on the sale, the current row shows whether it
        // comes back.
        ASSERT_TRUE(locate(*d->CDS_mx, s1));
        boxes.clear();
        int n = 0;
        Currency a, p, y;
        // Amount plus discount is compared with the arrears, sign included: 900 + 100.01 = 1000.01
        // is above 1000, and -100 is above -200.
        EXPECT_EQ(d->totals(n, a, p, y), c.ok);
        EXPECT_EQ(d->CDS_mx->FieldByName("id").AsString(), s1) << "the current row stays";
        if (c.ok) {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(n, 2);
            EXPECT_EQ(a, Currency::fromInt(800));
            // The discount stays out: 900 - 200 = 700 in the first case, 1000 - 200 = 800 in the
            // fourth.
            EXPECT_EQ(p, Currency::fromDouble(c.saleHk + c.returnHk));
        } else {
            const QString id = QString::fromLatin1(c.refused) == "sale" ? s1 : r1;
            EXPECT_EQ(boxes.texts(), QStringList{"单据号[" + id + "]的还款金额大于欠款金额，请重新输入！"});
            // save() refuses on the same amounts before it asks for confirmation, so no answer is
            // queued.
            EXPECT_FALSE(d->save()) << "nothing is sent";
            EXPECT_TRUE(d->CDS_mx->FieldByName("fk_zt").AsBoolean()) << "the ticks stay";
        }
    }
    EXPECT_EQ(count(side().head + " where Dj_zt=3"), 0);
}

TEST_P(AccountsCase, TheSaveChecksInTheirOrderAndTheConfirmation)
{
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    auto d = dialogFor(QString());
    d->AdvComboBox_fkfs->setCurrentIndex(-1);
    d->AdvComboBox_jbr->setCurrentIndex(-1);
    // Each step mends what the step before was refused for, and the mends add up, so each message
    // shows the next check in line: party, settlement method, handler, ticked rows. The first step
    // mends nothing.
    const struct {
        std::function<void()> fix;
        QString message;
    } steps[] = {
        {[] {}, side().noParty},
        {[&] { d->selectParty("A001"); }, QStringLiteral("请选择付款方式！")},
        {[&] { d->AdvComboBox_fkfs->setCurrentIndex(d->AdvComboBox_fkfs->findText("现金")); }, QStringLiteral("请选择经办人！")},
        {[&] { d->AdvComboBox_jbr->setCurrentIndex(d->AdvComboBox_jbr->findText("张三")); }, side().noRows},
    };
    for (const auto& s : steps) {
        s.fix();
        boxes.clear();
        EXPECT_FALSE(d->save());
        EXPECT_EQ(boxes.texts(), QStringList{s.message});
    }
    // 650.5 + 49.5 = 700, within the 1000 open.
    payRow(*d, s1, 650.5, 49.5);
    boxes.clear();
    boxes.answerNo();
    EXPECT_FALSE(d->save());
    // Compared whole: amounts are written without trailing zeros, 650.5 and not 650.50.
    EXPECT_EQ(boxes.texts(), QStringList{side().confirmFirst + "\n" + side().confirmPaid + "650.5元    优惠金额：49.5" +
                                         side().confirmDiscountUnit + "\n付款方式：现金    经办人：张三"});
    EXPECT_EQ(count(side().head + " where Dj_zt=3"), 0) << "No sends nothing";

    // a second party replaces the list; with nothing open a confirmed save stores a zero payment
    ASSERT_TRUE(d->selectParty("A002"));
    // The empty list matters: with A001's document listed but unticked the save was refused; with
    // no document listed it goes on to the confirmation.
    EXPECT_TRUE(d->CDS_mx->IsEmpty());
    EXPECT_EQ(d->AdvEditBtn1->text(), "乙方");
    boxes.clear();
    EXPECT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(boxes.texts().value(0).contains(side().confirmPaid + "0元    优惠金额：0"));
    EXPECT_EQ(count(side().head + " where Dj_zt=3 and " + side().headParty + "='A002'"), 1);
    EXPECT_NEAR(cached("A002"), 0, 0.0001);
}

TEST_P(AccountsCase, APaymentSentAgainUnderItsKeyIsStoredOnce)
{
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    auto d = dialogFor(QStringLiteral("A001"));
    payRow(*d, s1, 600);
    // the first save reached the server, which committed; its answer was lost
    d->InsertData(Currency::fromInt(600), Currency());
    // InsertData prepared the head; sending both data sets from here, past save(), stores the
    // payment while the dialog has seen no answer.
    QString msg;
    ASSERT_EQ(U_Public::Send(*U_Public::_Server, msg, side().post, d->CDS_DJ->Data(), d->CDS_mx->Data()), 0) << msg.toStdString();
    // Read after the send and compared after the save: the key has to stay the same for the server
    // to see a repeat.
    const QString key = d->postingKey();
    EXPECT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d->postingKey(), key);
    EXPECT_EQ(count(side().head + " where Dj_zt=3"), 1);
    EXPECT_EQ(count(side().alloc + " where zt=3"), 1);
    EXPECT_NEAR(cached("A001"), 400, 0.0001) << "the balance moved once";
}

TEST_P(AccountsCase, APaymentWhoseAnswerWasLostIsStoredOnceWhenSavedAgain)
{
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    auto d = dialogFor(QStringLiteral("A001"));
    payRow(*d, s1, 600);
    const QString key = d->postingKey();
    boxes.clear();
    {
        // Answers are lost for as long as this object lives; the inner block ends it before the
        // retry.
        shelltest::LoseAnswers lose;
        EXPECT_FALSE(confirmSave(*d));
    }
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("本地提示：\r连接服务器失败！"));
    EXPECT_NE(d->result(), int(QDialog::Accepted)) << "the dialog stays for the retry";
    EXPECT_EQ(d->postingKey(), key);
    EXPECT_TRUE(confirmSave(*d)) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(count(side().head + " where Dj_zt=3"), 1);
    EXPECT_NEAR(cached("A001"), 400, 0.0001) << "the balance moved once";
}

TEST_P(AccountsCase, AServerRefusalKeepsTheEntriesAndTheKey)
{
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    auto d = dialogFor(QStringLiteral("A001"));
    payRow(*d, s1, 600);
    // paid meanwhile elsewhere: the server refuses more than is still open
    ts->exec(QStringLiteral("update %1 set %2=%2+500 where id='%3'").arg(side().head, side().paid, s1));
    // The dialog still has 1000 open for s1, the server only 500, so 600 passes the dialog's check
    // and is refused by the server.
    const QString key = d->postingKey();
    boxes.clear();
    EXPECT_FALSE(confirmSave(*d));
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！")) << boxes.last().request.text.toStdString();
    EXPECT_EQ(d->postingKey(), key);
    ASSERT_TRUE(locate(*d->CDS_mx, s1));
    EXPECT_EQ(d->CDS_mx->FieldByName("hkje").AsCurrency(), Currency::fromInt(600));
    EXPECT_NE(d->result(), int(QDialog::Accepted));
}

// ---- the window ----

TEST_P(AccountsCase, DeletionRefusesWhatIsNoPayment)
{
    sideOf().opening(*ts, QStringLiteral("A001"), 500);
    // Paid in full at posting, so its head is listed among the payments without being one.
    post(false, QStringLiteral("A001"), 1000, 1000);
    std::unique_ptr<TAccountsWindow> w(sideOf().window());
    w->DateTimePicker1->setDate(QDate(2000, 1, 1));
    w->setCurrentTab(TAccountsWindow::TabPayments);
    w->Query();
    tp::ClientDataSet* pays = w->dataSet(TAccountsWindow::TabPayments);
    ASSERT_EQ(pays->RecordCount(), 2);
    for (pays->First(); !pays->Eof(); pays->Next()) {
        const bool opening = pays->FieldByName("Dj_zt").AsInteger() == 3;
        boxes.clear();
        // No Yes is queued: the refusal has to come in place of the question. The current row is
        // the one tried, and it must stay current for the loop to go on.
        w->deletePayment();
        EXPECT_EQ(boxes.texts(), QStringList{opening ? QStringLiteral("期初建账的单据不能删除！") : side().deleteNotPayment});
    }
    EXPECT_EQ(pays->RecordCount(), 2);
    EXPECT_EQ(count(side().head), 2);
}

TEST_P(AccountsCase, TheArrearsFilterLoadsTheLowerGridForAPartyItShows)
{
    // 甲方 has paid ahead (listed first, balance below 0); 乙方 owes
    auto d = dialogFor(QStringLiteral("A001"));
    d->CheckBox3->setChecked(true);
    d->AdvEdit_yfje->setValue(300);
    ASSERT_TRUE(confirmSave(*d));
    post(false, QStringLiteral("A002"), 800, 0);
    std::unique_ptr<TAccountsWindow> w(sideOf().window());
    // Checking the box queries over all time; no Query call is needed.
    w->CheckBox1->setChecked(true);
    tp::ClientDataSet* ds = w->dataSet(TAccountsWindow::TabParties);
    ASSERT_EQ(ds->RecordCount(), 2);
    ASSERT_TRUE(ds->Locate(side().headParty, "A001"));
    EXPECT_NEAR(ds->FieldByName("je").AsFloat(), -300, 0.0001);
    EXPECT_NEAR(ds->FieldByName("t_yf").AsFloat(), 300, 0.0001);
    EXPECT_EQ(w->detailNumber(TAccountsWindow::TabParties)->text(), "甲方  查询时间：所有时间");
    tp::ClientDataSet* mx = w->detailDataSet(TAccountsWindow::TabParties);
    ASSERT_EQ(mx->RecordCount(), 1);
    EXPECT_NEAR(mx->FieldByName("qk").AsFloat(), 0, 0.0001);
    EXPECT_NEAR(mx->FieldByName("yf").AsFloat(), 300, 0.0001);

    if (side().allPartiesCheck.isEmpty()) return; // the side has no "显示所有欠款…" filter
    // Filters the rows already loaded. A001, the current party, drops out, so the lower grid has
    // to follow to A002 and not keep the old party's rows.
    w->CheckBox2->setChecked(true);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(side().headParty).AsString(), "A002");
    EXPECT_TRUE(w->detailNumber(TAccountsWindow::TabParties)->text().startsWith("乙方"));
    ASSERT_EQ(mx->RecordCount(), 1);
    EXPECT_EQ(mx->FieldByName(side().headParty).AsString(), "A002");
}

TEST_P(AccountsCase, TheLowerGridsCaptionWritesThePeriodAsTheProgramWritesDates)
{
    // the program's start-up fixes how dates are written, whatever the machine's locale
    const U_Public::TFormatSettings before = U_Public::FormatSettings();
    // FormatSettings() hands out shared settings, hence the copy above and the return to it at the
    // end.
    U_Public::Set_Initialization();
    post(false, QStringLiteral("A001"), 800, 0);
    std::unique_ptr<TAccountsWindow> w(sideOf().window());
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    w->DateTimePicker1->setDate(first);
    w->DateTimePicker2->setDate(today);
    // On and off again: each change runs the query, and the last one uses the two dates.
    // Unchecking a box already clear would emit nothing.
    w->CheckBox1->setChecked(true);
    w->CheckBox1->setChecked(false);
    ASSERT_GE(w->dataSet(TAccountsWindow::TabParties)->RecordCount(), 1);
    EXPECT_EQ(w->detailNumber(TAccountsWindow::TabParties)->text(),
              QStringLiteral("甲方  查询时间：") + first.toString(u"yyyy-MM-dd") + u'至' + today.toString(u"yyyy-MM-dd"));
    U_Public::FormatSettings() = before;
}

TEST_P(AccountsCase, TheLedgerFiltersAndItsLinesShowTheUnit)
{
    const QString s1 = post(false, QStringLiteral("A001"), 1000, 0);
    // Settled at posting, so it has no arrears and stays out of the arrears filter at the end.
    const QString r1 = post(true, QStringLiteral("A001"), 200, 200);
    auto d = dialogFor(QStringLiteral("A001"));
    payRow(*d, s1, 100);
    ASSERT_TRUE(confirmSave(*d));
    std::unique_ptr<TAccountsWindow> w(sideOf().window());
    w->setCurrentTab(TAccountsWindow::TabLedger);
    w->Query();
    tp::ClientDataSet* ledger = w->dataSet(TAccountsWindow::TabLedger);
    ASSERT_EQ(ledger->RecordCount(), 3);
    // The ledger holds one sale, one return and one payment, so filters 1 to 3 give one row each
    // and 0 gives all three back.
    const struct {
        int kind;
        int rows;
    } filters[] = {{1, 1}, {2, 1}, {3, 1}, {0, 3}};
    for (const auto& f : filters) {
        w->filterLedger(f.kind);
        EXPECT_EQ(ledger->RecordCount(), f.rows) << f.kind;
    }
    tp::ClientDataSet* lines = w->detailDataSet(TAccountsWindow::TabLedger);
    for (const QString& id : {s1, r1}) {
        ASSERT_TRUE(locate(*ledger, id));
        w->loadLines();
        ASSERT_EQ(lines->RecordCount(), 1) << id.toStdString();
        EXPECT_FALSE(lines->FieldByName("T_P_Unit").AsString().isEmpty());
        EXPECT_GT(lines->FieldByName("sl").AsFloat(), 0) << "sales and returns show positive quantities";
        EXPECT_EQ(w->detailGrid(TAccountsWindow::TabLedger)->cellText(0, "T_P_Unit"), lines->FieldByName("T_P_Unit").AsString());
    }
    ledger->Locate("Dj_zt", 3);
    w->loadLines();
    EXPECT_FALSE(lines->Active()) << "a payment has no lines";
    // only arrears, over all time
    w->DateTimePicker1->setDate(QDate::currentDate().addDays(1));
    w->DateTimePicker2->setDate(QDate::currentDate().addDays(1));
    w->Query();
    // Tomorrow as the whole period shows nothing, so the row that appears once CheckBox3 is
    // checked proves that it disregards the dates.
    EXPECT_EQ(ledger->RecordCount(), 0);
    // A side may have no such box, and the pointer is null then.
    if (w->CheckBox3) {
        w->CheckBox3->setChecked(true);
        ASSERT_EQ(ledger->RecordCount(), 1);
        EXPECT_EQ(ledger->FieldByName("id").AsString(), s1);
    }
}

TEST_P(AccountsCase, PayingFromTheWindowTakesTheCurrentRowsParty)
{
    post(false, QStringLiteral("A002"), 800, 0);
    std::unique_ptr<TAccountsWindow> w(sideOf().window());
    w->CheckBox1->setChecked(true);
    ASSERT_TRUE(w->dataSet(TAccountsWindow::TabParties)->Locate(side().headParty, "A002"));
    // Prepared before the key press: F2 opens the dialog modally, and keyClick returns only once
    // it has closed.
    shelltest::ModalScript script;
    QString shown;
    script.then([&](QWidget* dlg) {
        auto* d = qobject_cast<TPaymentDialog*>(dlg);
        if (!d) return false;
        shown = d->AdvEditBtn1->text();
        d->AdvComboBox_fkfs->setCurrentIndex(d->AdvComboBox_fkfs->findText("现金"));
        d->AdvComboBox_jbr->setCurrentIndex(d->AdvComboBox_jbr->findText("张三"));
        d->CheckBox1->setChecked(false);
        d->CheckBox2->click();
        // Queued before the button, whose click runs the save and its question.
        boxes.answerYes();
        shelltest::ModalScript::click(d->BitBtn1);
        return true;
    });
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(shown, "乙方");
    EXPECT_NEAR(cached("A002"), 0, 0.0001);
    tp::ClientDataSet* ds = w->dataSet(TAccountsWindow::TabParties);
    ASSERT_TRUE(ds->Locate(side().headParty, "A002"));
    EXPECT_NEAR(ds->FieldByName("je").AsFloat(), 0, 0.0001) << "queried again after the payment";
}

TEST_P(AccountsCase, TheDateBoxFollowsItsRightsItem)
{
    for (bool granted : {false, true}) {
        // The user changes before the dialog is built, so the dialog starts with that clerk's
        // rights.
        handOverTo(granted ? QStringLiteral("clerk2") : QStringLiteral("clerk"));
        std::unique_ptr<TPaymentDialog> d(sideOf().dialog());
        EXPECT_EQ(d->DateTimePicker1->isEnabled(), granted);
        // Today in both cases: without the right the date is locked, not empty.
        EXPECT_EQ(d->DateTimePicker1->date(), QDate::currentDate());
    }
}

} // namespace accountstest
