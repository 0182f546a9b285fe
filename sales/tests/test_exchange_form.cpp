// The exchange driven through its controls against a real server, on both engines.
#include "TF_S_HH.h"
#include "TF_S_XS.h"
#include "sales_test_support.h"

#include "client_shell/tests/grid_view_support.h"

#include <QCheckBox>
#include <QTabWidget>

using namespace salestest;
using tp::Currency;

namespace {

// Fills an exchange sheet through the form's keys, combo boxes and picked lines, then compares
// what the form shows, what its header packet holds and what the server stored. List 0 holds the
// goods taken back and list 1 the goods issued; their difference decides who pays. A test normally
// calls header(), then add() or scanInto(), and posts with F5. Messages are caught by a recorder
// that has to exist before the key press that raises them.
class ExchangeForm : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        form = std::make_unique<TF_S_HH>();
        form->CheckBox2->setChecked(false);
        form->show();
    }
    void TearDown() override
    {
        // The form goes before the base takes its fixture down, the reverse of the order in SetUp.
        form.reset();
        ShopTest::TearDown();
    }
    void header(const QString& settlement = QStringLiteral("现金"))
    {
        // findText gives -1 for a name that is not listed and setCurrentIndex(-1) clears the box,
        // so a missing warehouse shows up later as the form's own request to choose one.
        form->SelectKH("K001");
        form->AdvComboBox_ck->setCurrentIndex(form->AdvComboBox_ck->findText("总仓"));
        form->AdvComboBox_ck2->setCurrentIndex(form->AdvComboBox_ck2->findText("总仓"));
        form->selectHandler("李四");
        form->selectSettlement(settlement);
    }
    // A line appended to list `list` as a picker hands it over.
    void add(int list, const char* pid, const char* ch, double dj, double sl = 1)
    {
        tp::ClientDataSet row;
        tp::doc::declare(row, tp::doc::lineFields());
        row.Append();
        row.FieldByName("P_ID").setAsString(pid);
        row.FieldByName("P_Name").setAsString(pid);
        row.FieldByName("ch").setAsString(ch);
        row.FieldByName("dj").setAsFloat(dj);
        row.FieldByName("sl").setAsFloat(sl);
        row.FieldByName("dzl").setAsFloat(1);
        row.Post();
        // Update_CDS takes no list argument, so the target list has to be made current first.
        form->setCurrentList(list);
        form->Update_CDS(row);
    }
    // The header packet the form would post now.
    void packet(tp::ClientDataSet& h)
    {
        // The line packet is a by-product here; only the header goes back to the caller.
        tp::ClientDataSet l;
        tp::doc::InsertData(2, tp::doc::DocKind::Exchange, form->headerValues(), h, l);
    }
    // SN1001 sold to K001 from 总仓 at 1800 on credit (K001 then owes 5800).
    void sold()
    {
        // The 4000 already owed plus 1800 makes 5800, above the customer's limit of 5000; the
        // limit is zeroed so that it does not stand in the way of this credit sale.
        ts->exec("update CustomerBasic set C_Xyed = 0 where C_ID = 'K001'");
        TF_S_XS sale;
        sale.CheckBox2->setChecked(false);
        sale.SelectKH("K001");
        sale.selectWarehouse("总仓");
        sale.selectHandler("李四");
        sale.selectSettlement("挂账");
        scan(sale, "SN1001");
        tp::MessageRecorder rec;
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(sale.SaveXS()) << rec.texts().join('|').toStdString();
    }
    void scanInto(int list, const QString& serial)
    {
        // F2 or F3 selects the list before its box is filled; Return in the box then starts the
        // search.
        QTest::keyClick(form.get(), list == 0 ? Qt::Key_F2 : Qt::Key_F3);
        QLineEdit* box = list == 0 ? form->AdvEdit_ch : form->AdvEdit_ch2;
        box->setText(serial);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Gives the serials in line order. The walk moves the form's own cursor and leaves it at the
    // end, so no line chosen earlier is still current.
    QStringList serials(int list)
    {
        QStringList out;
        tp::ClientDataSet& l = form->lines(list);
        for (l.First(); !l.Eof(); l.Next()) out << l.FieldByName("ch").AsString();
        return out;
    }
    std::unique_ptr<TF_S_HH> form;
};

} // namespace

TEST_P(ExchangeForm, TheDifferenceEitherWayAndItsHeader)
{
    tp::MessageRecorder rec;
    const struct {
        const char* name;
        double back, out;
        const char* settlement;
        const char* discount; // typed after the amount paid; nullptr: none
        // The texts in the boxes. The amount due is shown without a sign, and it is the caption
        // that tells a payment from a refund.
        const char* caption, *paid, *arrears;
        // The header values are signed, unlike the boxes: 800 back against 500 out on credit with
        // discount 20 shows 280.00 as arrears, but posts yfje -300 and yhje -20.
        double yfje, sfje, yhje;
        // Expected in the print record: 1 where more comes back than goes out, otherwise 0, also
        // for equal totals.
        int hhfkzt;
    } cases[] = {
        {"customer pays", 500, 800, "现金", nullptr, "实收金额：", "300.00", "0.00", 300, 300, 0, 0},
        {"shop pays back", 800, 500, "现金", nullptr, "实退金额：", "300.00", "0.00", -300, -300, 0, 1},
        {"equal totals", 500, 500, "现金", nullptr, "实收金额：", "0.00", "0.00", 0, 0, 0, 0},
        {"discount after paid", 500, 800, "现金", "50", "实收金额：", "300.00", "-50.00", 300, 300, 50, 0},
        {"credit method", 500, 800, "挂账", "20", "实收金额：", "0.00", "280.00", 300, 0, 20, 0},
        {"credit method, paid back", 800, 500, "挂账", "20", "实收金额：", "0.00", "280.00", -300, 0, -20, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One form serves all the cases, so the lines of the case before must be dropped or they
        // would add to these totals.
        form->NextSheet();
        header(QString::fromUtf8(c.settlement));
        // Ten pieces at a tenth of the total: 500 becomes 10 at 50, so quantity times price is
        // tested too.
        add(0, "P002", "", c.back / 10, 10);
        add(1, "P002", "", c.out / 10, 10);
        // The discount comes last, when the amount paid is already filled in. Cash stays at 300,
        // so a discount of 50 leaves 300 - 300 - 50 = -50 as arrears.
        if (c.discount) type(form->amountsRow()->AdvEdit_yh, QString::fromUtf8(c.discount));
        EXPECT_EQ(form->AdvEdit_thze->text(), Currency::fromDouble(c.back).toString(2));
        EXPECT_EQ(form->AdvEdit_hcze->text(), Currency::fromDouble(c.out).toString(2));
        EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), Currency::fromDouble(std::abs(c.out - c.back)).toString(2));
        EXPECT_EQ(form->amountsRow()->Label_ss->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->amountsRow()->AdvEdit_ss->text(), c.paid);
        EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), c.arrears);
        tp::ClientDataSet h;
        packet(h);
        EXPECT_EQ(h.FieldByName("yfje").AsFloat(), c.yfje);
        EXPECT_EQ(h.FieldByName("sfje").AsFloat(), c.sfje);
        EXPECT_EQ(h.FieldByName("yhje").AsFloat(), c.yhje);
        EXPECT_EQ(h.FieldByName("yfk").AsFloat(), 0);
        EXPECT_EQ(h.FieldByName("ckmc_t").AsString(), "总仓");
        // The header carries the form's posting key, the same one that is stored with the document
        // number after a posting.
        EXPECT_EQ(h.FieldByName("Client_Key").AsString(), form->postingKey());
        EXPECT_TRUE(h.FieldByName("zt").IsNull());
        U_Record::TPrintck r;
        form->Load_PrintData(r);
        EXPECT_EQ(r.hhfkzt, c.hhfkzt);
    }
    // a negative arrears asks before it is saved as a prepayment; No posts nothing
    form->NextSheet();
    header();
    add(0, "P002", "", 50, 10);
    add(1, "P002", "", 80, 10);
    type(form->amountsRow()->AdvEdit_yh, "50");
    rec.clear();
    // The answer has to be set before F5, because the question is asked while the key press is
    // being handled.
    rec.answerNo();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"欠款金额为负数，系统将自动保存成预付款，是否确定继续?"});
    EXPECT_EQ(num("select count(*) from PJ_CK"), 1) << "only the fixture's payment";
}

TEST_P(ExchangeForm, TheTwoTotalsLeadTheAmountRow)
{
    // Lets pending layout events run, so that the positions measured below are the final ones.
    QCoreApplication::processEvents();
    // Brings each widget into the form's coordinates; widgets with different parents could not be
    // compared otherwise.
    auto at = [this](QWidget* w) { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); };
    const QRect returned = at(form->AdvEdit_thze), issued = at(form->AdvEdit_hcze), paid = at(form->amountsRow()->AdvEdit_ss);
    const QRect lists = at(form->PageControl1);
    EXPECT_GT(returned.top(), lists.bottom()) << "below the line lists";
    // Centres are compared, not top edges, so boxes of different height still count as one row.
    EXPECT_EQ(returned.center().y(), paid.center().y()) << "in the row of the amount boxes";
    EXPECT_EQ(issued.center().y(), paid.center().y());
    EXPECT_LT(issued.right(), paid.left()) << "ahead of the amount paid";
    QLabel* caption = nullptr;
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->text() == "退回总额：") caption = l;
    // The caption is found by its text alone, so the test stops here if the wording changes,
    // before the pointer is used.
    ASSERT_NE(caption, nullptr);
    EXPECT_GE(at(caption).left(), lists.left()) << "inside the margins, as the lists";
    EXPECT_EQ(at(caption).center().y(), paid.center().y());
}

TEST_P(ExchangeForm, TheChecksInTheirOrder)
{
    tp::MessageRecorder rec;
    form->SelectKH("NOBODY");
    form->AdvComboBox_ck->setCurrentIndex(-1);
    form->AdvComboBox_ck2->setCurrentIndex(-1);
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"请选择商品信息！"});
    // One line in the issue list is enough to pass the goods check; the return list stays empty.
    add(1, "P002", "", 39, 1);
    const struct {
        // Each step mends what the message before complained of, so the next message shows which
        // check follows. The fourth step also empties the handler, and the fifth the settlement,
        // to make their checks fail.
        std::function<void()> fix;
        const char* next;
        int tab; // the tab shown after the message; -1: not checked
    } steps[] = {
        {[] {}, "请选择客户！", -1},
        {[this] { form->SelectKH("K001"); }, "请选择退回仓库！", 0},
        {[this] { form->AdvComboBox_ck->setCurrentIndex(form->AdvComboBox_ck->findText("总仓")); }, "请选择换出仓库！", 1},
        {[this] { form->AdvComboBox_ck2->setCurrentIndex(form->AdvComboBox_ck2->findText("总仓")); form->selectHandler(""); }, "请选择经办人！", -1},
        {[this] { form->selectHandler("李四"); form->selectSettlement(""); }, "请选择付款方式！", -1},
    };
    for (const auto& s : steps) {
        s.fix();
        // Starts on the tab opposite to the expected one, so the form has to switch by itself for
        // the check below to hold.
        form->setCurrentList(s.tab == 0 ? 1 : 0);
        rec.clear();
        QTest::keyClick(form.get(), Qt::Key_F5);
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(s.next)});
        if (s.tab >= 0) EXPECT_EQ(form->PageControl1->currentIndex(), s.tab) << s.next;
    }
}

// The shop whose option refuses an exchange over the customer's credit limit.
class StrictCreditExchange : public ExchangeForm {
protected:
    void seed() override
    {
        // The base seed runs first, since an update changes nothing where the row does not exist
        // yet.
        ExchangeForm::seed();
        ts->exec("update Sys_Setup set Setup_Xyed = 1");
    }
};

TEST_P(StrictCreditExchange, OverTheCreditLimitIsRefused)
{
    // 4000 owed, 1500 more on credit, limit 5000
    tp::MessageRecorder rec;
    header("挂账");
    add(1, "P002", "", 39, 1);
    // 39 + 1461 = 1500, and 4000 + 1500 = 5500 is over the limit of 5000.
    add(1, "P002", "", 1461, 1);
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(rec.texts(), QStringList{"欠款金额已经达到该客户的信用额度[5000]元，该单据不能保存。"});
    EXPECT_EQ(num("select count(*) from PJ_CK"), 1);
}

// A derived fixture is a suite of its own: it needs its own instantiation and does not repeat the
// tests of ExchangeForm.
INSTANTIATE_TEST_SUITE_P(Engines, StrictCreditExchange, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(ExchangeForm, OneSerialOnceInEachListIsPostedAndReadBack)
{
    sold();
    tp::MessageRecorder rec;
    header();
    scanInto(0, "SN1001"); // sold: found by its whole number in any warehouse
    scanInto(1, "10012");  // in stock in the issue warehouse: found by a fragment
    EXPECT_EQ(form->AdvEdit_ch2->selectedText(), "10012") << "the box keeps the text selected";
    // This unit is still sold until the exchange is posted, so it is handed over as a picked line
    // instead of being scanned from stock.
    add(1, "P001", "SN1001", 1999); // the unit taken back goes out again
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(serials(0), QStringList{"SN1001"});
    EXPECT_EQ(serials(1), (QStringList{"SN10012", "SN1001"}));
    EXPECT_EQ(form->amountsRow()->AdvEdit_ys->text(), "1999.00") << "retail prices: 3998 out, 1999 back";
    // Kept before F5, because a successful posting starts a new sheet with another key.
    const QString key = form->postingKey();
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();

    const tp::DataPacket head = q("select id, C_id, W_Name, YS_je, SS_je, YH_je from PJ_CK where id like 'HH%'");
    ASSERT_EQ(head.rowCount(), 1);
    const QString id = head.cell(0, 0).toString();
    EXPECT_EQ(head.value(0, "C_id").toString(), "K001");
    EXPECT_EQ(head.value(0, "W_Name").toString(), "总仓");
    EXPECT_EQ(head.value(0, "YS_je").value<Currency>().toDouble(), 1999);
    EXPECT_EQ(head.value(0, "SS_je").value<Currency>().toDouble(), 1999);
    // Auto_ID gives the order of writing: the returned unit comes first and the issues after it,
    // so SN1001 is back before it goes out again.
    const tp::DataPacket rows = q("select zt, ch, ztsm, W_Name from StockChange where id = '" + id + "' order by Auto_ID");
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.value(0, "zt").toInt(), 5);
    EXPECT_EQ(rows.value(0, "ch").toString(), "SN1001");
    EXPECT_EQ(rows.value(0, "ztsm").toString(), "换货退回");
    EXPECT_EQ(rows.value(1, "zt").toInt(), 4);
    EXPECT_EQ(rows.value(2, "ch").toString(), "SN1001");
    EXPECT_EQ(rows.value(2, "ztsm").toString(), "换货换出");
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K001'"), 5800) << "paid in full";
    EXPECT_EQ(one("select djid from Sys_PostKey where Client_Key = '" + key + "'").toString(), id);
    // next sheet, in both grids
    EXPECT_TRUE(form->allListsEmpty());
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh1));
    EXPECT_TRUE(shelltest::showsNoLines(*form->DBGridEh2));
    EXPECT_TRUE(form->AdvEdit_ch2->text().isEmpty());
    EXPECT_EQ(form->AdvEdit_hcze->text(), "0.00");
    EXPECT_NE(form->postingKey(), key);
}

TEST_P(ExchangeForm, APaidBackExchangeOnCreditLowersTheBalance)
{
    sold();
    tp::MessageRecorder rec;
    header("挂账");
    scanInto(0, "SN1001");
    add(1, "P002", "", 39, 10);
    // 1999 back less 10 x 39 = 390 out leaves 1609. The box shows it unsigned; the stored amount
    // is negative and lowers the debt.
    EXPECT_EQ(form->amountsRow()->AdvEdit_qkje->text(), "1609.00");
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
    EXPECT_EQ(num("select YS_je from PJ_CK where id like 'HH%'"), -1609);
    EXPECT_EQ(num("select C_Money from CustomerBasic where C_ID = 'K001'"), 5800 - 1609);
}

TEST_P(ExchangeForm, ASerialTwiceInOneListIsRefusedAndTheSheetKept)
{
    // SN1001 has to be a sold unit to be taken back, while SN10012 is still in stock for the issue
    // list.
    sold();
    tp::MessageRecorder rec;
    const struct {
        int list;
        const char* serial;
    } cases[] = {{0, "SN1001"}, {1, "SN10012"}};
    for (const auto& c : cases) {
        form->NextSheet();
        header();
        add(c.list, "P001", c.serial, 1999);
        add(c.list, "P001", c.serial, 1999);
        const QString key = form->postingKey();
        rec.clear();
        QTest::keyClick(form.get(), Qt::Key_F5);
        // The prefix marks a message raised by the client itself, not an answer from the server.
        EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("本地提示：\r下列串号重复输入：") + c.serial});
        EXPECT_EQ(form->lines(c.list).RecordCount(), 2);
        EXPECT_EQ(form->postingKey(), key) << "the same sheet keeps its key";
    }
    EXPECT_EQ(num("select count(*) from PJ_CK where id like 'HH%'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExchangeForm, ::testing::ValuesIn(testkit::testEngines()));
