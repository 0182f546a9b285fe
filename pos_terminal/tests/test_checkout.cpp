// Checkout: the amount due by the rounding setting, the tender boxes and their live figures, the
// confirm checks, the one-tender payments, the record handed to the posting, and the command from
// the sale window's keys to a posted sale on-line and off-line.
#include "F_jz.h"
#include "pos_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace pos;
using tp::Currency;
using postest::whenModal;

namespace {

Currency c(double v) { return Currency::fromDouble(v); }

// A checkout window on a program folder of its own, with the cashier's settings it reads.
struct Checkout {
    // Declared before the window so that by member order it would also be destroyed after it; the
    // settings the window reads and writes live in this folder.
    postest::ProgramFolder folder;
    std::unique_ptr<TF_jz> w;

    Checkout()
    {
        // These are globals of the program, so an earlier test may have changed them. Setting them
        // here gives each test the same start: two decimals, rounding rather than cutting, 100
        // points to one yuan and a discount limit of 50.00.
        POSws = 2;
        POSws_zt = false;
        xfjf = 100;
        u_yhje = Currency::fromInt(50);
        // One character per right. The hints test switches the sixth to '0' to take away the
        // discount at checkout.
        Posqx = QStringLiteral("111111111");
        xjyh = QStringLiteral("银行卡");
        U_Public::U_Name = QStringLiteral("张三");
    }
    ~Checkout()
    {
        // The window goes first, while the payment hooks are still in place. The hooks are then
        // emptied because they are global and the tests' lambdas capture locals by reference,
        // which end with the test.
        w.reset();
        paymentDialogs() = {};
    }
    void pay(const char* key, bool on) { folder.sysSetup().WriteBool("TavPay", key, on); }
    // Replaces the window of an earlier call, so a reference returned before is dangling after the
    // next open(). Settings and globals have to be set before the call, since the window takes
    // them up while it is created and started.
    TF_jz& open(Currency total, bool member = false, Currency knje = {}, int hyjf = 0)
    {
        w = std::make_unique<TF_jz>();
        w->start(total, member, knje, hyjf);
        w->show();
        w->activateWindow();
        // Focus moves and keys sent to the focus widget need an active window. It is EXPECT and
        // not ASSERT because a gtest ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return *w;
    }
    // Types into a box as the cashier does: the amount shown is selected and typed over.
    void type(AmountBox* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The key goes to whatever has the focus, not to a fixed box, so a test also exercises the
    // focus it has just set or moved.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m); }
    // Both parts are needed: a window that is still open has not been confirmed, and one closed by
    // Esc is hidden too but with the result Rejected.
    bool accepted() const { return !w->isVisible() && w->result() == QDialog::Accepted; }
};

} // namespace

TEST(Checkout, AmountDueFollowsTheRoundingSetting)
{
    // The discount shown is total minus due, so rounding up makes it negative: 12.50 at 0 decimals
    // is due 13.00 and shows -0.50. Cutting goes towards zero (-12.39 at 1 gives -12.30), and
    // rounding takes halves away from zero (-12.50 gives -13.00). With 3 or 7 decimals the amount
    // is rounded to two even when cutting is set: 12.345 gives 12.35. The difference of -0.005 is
    // then itself shown rounded, as -0.01.
    struct Case {
        double total;
        bool cut;
        int ws;
        const char* due;
        const char* discount; // "优惠金额：" as shown
    } cases[] = {
        {0.53, true, 2, "0.53", "0.00"},      {12.99, true, 0, "12.00", "0.99"},   {12.99, false, 0, "13.00", "-0.01"},
        {-12.39, true, 1, "-12.30", "-0.09"}, {12.50, false, 0, "13.00", "-0.50"}, {-12.50, false, 0, "-13.00", "0.50"},
        {12.45, false, 1, "12.50", "-0.05"},  {12.345, false, 2, "12.35", "-0.01"}, {-12.345, false, 2, "-12.35", "0.01"},
        {12.349, true, 2, "12.34", "0.01"},   {12.345, true, 3, "12.35", "-0.01"}, {12.345, false, 7, "12.35", "-0.01"},
        {-0.99, true, 0, "0.00", "-0.99"},
    };
    Checkout t;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.total << (k.cut ? " cut " : " round ") << k.ws);
        // The function is checked by itself first, with the setting as arguments; the window below
        // has to reach the same figure from the globals.
        EXPECT_EQ(amountDue(c(k.total), k.ws, k.cut).toString(2), k.due);
        POSws = k.ws;
        POSws_zt = k.cut;
        TF_jz& w = t.open(c(k.total));
        EXPECT_EQ(w.Label_ysje->text(), Currency::fromDouble(k.total).toString(2));
        EXPECT_EQ(w.Label_ssje->text(), k.due);
        // The whole amount due starts out in the cash box.
        EXPECT_EQ(w.AdvEdit_xj->text(), k.due);
        EXPECT_EQ(w.Label_yhje->text(), k.discount);
    }
}

TEST(Checkout, StoredValueAndPointsBoxesOpenByTheMember)
{
    // The stored-value box is prefilled with the smaller of balance and amount due, and cash takes
    // the rest: a balance of 30 on 100 leaves 70.00, a balance of 300 fills in only 100.00. It
    // stays shut on a sale without a balance. The points box needs a member and a points rate
    // above 0.
    struct Case {
        double total;
        bool member;
        double knje;
        int xfjf;
        bool czkOpen, jfOpen;
        const char *czk, *xj;
    } cases[] = {
        {100, false, 0, 100, false, false, "0.00", "100.00"},
        {-100, false, 0, 100, true, false, "0.00", "-100.00"}, // refund onto the card
        {100, true, 30, 100, true, true, "30.00", "70.00"},
        {100, true, 300, 0, true, false, "100.00", "0.00"},
        {100, true, 0, 100, false, true, "0.00", "100.00"},
        {-100, true, 30, 100, true, true, "0.00", "-100.00"}, // no prefill on a refund
    };
    Checkout t;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.total << " member " << k.member << " balance " << k.knje);
        xfjf = k.xfjf;
        // Each case is given 500 points, even the ones without a member, so the points box opens
        // or stays shut by the member and the rate, not by the number of points.
        TF_jz& w = t.open(c(k.total), k.member, c(k.knje), 500);
        EXPECT_EQ(w.AdvEdit_czk->isEnabled(), k.czkOpen);
        EXPECT_EQ(w.AdvEdit_jf->isEnabled(), k.jfOpen);
        EXPECT_EQ(w.AdvEdit_czk->text(), k.czk);
        EXPECT_EQ(w.AdvEdit_xj->text(), k.xj);
    }
}

// The steps build on each other in one window: what a box holds at the end of one step is the
// start of the next, so inserting or reordering steps changes the later figures.
TEST(Checkout, LiveFiguresFollowTheTendersAndTheDiscount)
{
    Checkout t;
    TF_jz& w = t.open(c(100));
    // the discount comes out of the cash box, the first one large enough
    t.type(w.AdvEdit_yh, "5");
    EXPECT_EQ(w.AdvEdit_xj->text(), "95.00");
    EXPECT_EQ(w.Label_yhje->text(), "5.00");
    EXPECT_EQ(w.Label_ssje->text(), "95.00");
    // another tender takes from the cash
    t.type(w.AdvEdit_xyk, "30");
    EXPECT_EQ(w.AdvEdit_xj->text(), "65.00");
    EXPECT_EQ(w.Label_ssje->text(), "95.00");
    // a discount larger than every box it may take from changes nothing
    t.type(w.AdvEdit_yh, "80");
    EXPECT_EQ(w.AdvEdit_xj->text(), "62.00"); // "8" came out of the cash on the way
    EXPECT_EQ(w.AdvEdit_xyk->text(), "30.00");
    tp::MessageRecorder rec;
    // With the discount at 80 only 20 is due, but 62 in cash and 30 on the card are still entered,
    // so the confirm refuses and puts the focus on the cash.
    w.confirm();
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("付款金额大于应收金额！")});
    EXPECT_EQ(QApplication::focusWidget(), w.AdvEdit_xj);
    // cash handed over above the amount due gives change; the record keeps what was handed over
    t.type(w.AdvEdit_yh, "0");
    t.type(w.AdvEdit_xyk, "0");
    t.type(w.AdvEdit_xj, "120");
    EXPECT_EQ(w.Label_zl->text(), "20.00");
    EXPECT_EQ(w.Label_ssje->text(), "120.00");
    w.confirm();
    ASSERT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
    const TJZ r = w.record();
    // The record splits the cash in two: xj is what stays in the till, zl is what the customer
    // handed over. The change of 20.00 on the label is zl minus xj and is not what zl holds.
    EXPECT_EQ(r.xj, c(100));
    EXPECT_EQ(r.zl, c(120));
    EXPECT_EQ(r.Fkfs, QStringLiteral("现金"));
    EXPECT_TRUE(r.bz.isEmpty());
}

TEST(Checkout, DiscountAtCheckoutGoesIntoTheRecordWithTheRoundingDifference)
{
    Checkout t;
    // Set after the fixture, whose constructor puts 2 here, and before open(), which works out the
    // amount due.
    POSws = 0;
    TF_jz& w = t.open(c(100.3)); // due 100.00, rounding 0.30
    t.type(w.AdvEdit_yh, "5");
    EXPECT_EQ(w.AdvEdit_xj->text(), "95.00");
    EXPECT_EQ(w.Label_yhje->text(), "5.30");
    tp::MessageRecorder rec;
    t.key(Qt::Key_F5);
    ASSERT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
    const TJZ r = w.record();
    // The record keeps the total before rounding, and paid plus discount add up to it: 95 + 5.30 =
    // 100.30. The 0.30 lost to rounding is therefore booked as discount.
    EXPECT_EQ(r.ysje, c(100.3));
    EXPECT_EQ(r.ssje, c(95));
    EXPECT_EQ(r.yhje, c(5.3));
    EXPECT_EQ(r.xj, c(95));
    EXPECT_EQ(r.zl, c(95));
}

TEST(Checkout, ConfirmChecksInOrder)
{
    // The limits are tested from both sides: 10 yuan in points takes 10 × 100 = 1000 points, so
    // 999 fails and 1000 passes; a discount of 50 passes and 60 fails. Only cash may exceed the
    // amount due, so 200 in cash on 150 closes while 160 on the card does not. On a refund amounts
    // compare by size: -40 against -50 counts as paid less.
    struct Case {
        const char* name;
        double total;
        double knje;
        int hyjf;
        std::vector<std::pair<const char*, double>> boxes; // in the order typed
        const char* message;                               // empty: closes with OK
        const char* focus;
    } cases[] = {
        {"stored value above the balance", 100, 30, 0, {{"AdvEdit_czk", 40}}, "储值卡内余额不足，请选择其它付款方式！", "AdvEdit_czk"},
        {"points short", 100, 0, 999, {{"AdvEdit_jf", 10}}, "会员积分不足，请选择其它付款方式！", "AdvEdit_jf"},
        {"points enough", 100, 0, 1000, {{"AdvEdit_jf", 10}}, "", ""},
        {"paid less", 100, 0, 0, {{"AdvEdit_xj", 90}}, "付款金额小于应收金额！", "AdvEdit_xj"},
        {"card above the amount due", 150, 0, 0, {{"AdvEdit_xyk", 160}}, "付款金额大于应收金额！", "AdvEdit_xj"},
        {"discount above the operator's", 100, 0, 0, {{"AdvEdit_yh", 60}}, "优惠金额大于该操作员的最高优惠金额！最高优惠金额为：50.00元", "AdvEdit_yh"},
        {"discount at the operator's", 100, 0, 0, {{"AdvEdit_yh", 50}}, "", ""},
        {"negative stored value on a sale", 100, 30, 0, {{"AdvEdit_czk", -10}}, "储值卡付款不能为负数！", "AdvEdit_czk"},
        {"negative points on a sale", 100, 0, 999, {{"AdvEdit_jf", -1}}, "积分付款不能为负数！", "AdvEdit_jf"},
        {"negative discount on a sale", 100, 0, 0, {{"AdvEdit_yh", -5}, {"AdvEdit_xj", 105}}, "优惠金额不能为负数！", "AdvEdit_yh"},
        {"refund onto the card", -50, 0, 0, {{"AdvEdit_czk", -50}}, "", ""},
        {"refund paid less", -50, 0, 0, {{"AdvEdit_xj", -40}}, "付款金额小于应收金额！", "AdvEdit_xj"},
        {"cash above the amount due", 150, 0, 0, {{"AdvEdit_xj", 200}}, "", ""},
    };
    Checkout t;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TF_jz& w = t.open(c(k.total), true, c(k.knje), k.hyjf);
        // Filled in the order listed, because a change in one box also moves the cash. In the
        // negative discount case the cash of 105 comes after the -5, so that the payment matches
        // the amount due and the sign is all that is left to refuse.
        for (const auto& [name, amount] : k.boxes) w.findChild<AmountBox*>(name)->setAmount(c(amount));
        // A new recorder for each case, created after the boxes are filled, so it holds just what
        // this confirm says.
        tp::MessageRecorder rec;
        w.confirm();
        if (*k.message == 0) {
            EXPECT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
            continue;
        }
        // Comparing the whole list also proves that the confirm stops at its first failed check
        // instead of showing several messages.
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(k.message)});
        EXPECT_EQ(rec.last().request.caption, QStringLiteral("系统信息"));
        EXPECT_TRUE(w.isVisible());
        // Must end the test on null, as the next line dereferences the focus widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), k.focus);
    }
}

TEST(Checkout, AmountFilter)
{
    // The answer depends on the text, the caret and the key together. A sign goes only at the very
    // front and only if the text has none yet. A point is refused if there is one already, if it
    // would stand before the sign, or if more than two digits would follow it: "123" takes it at 1
    // but not at 0. With two decimals present, digits are still taken before the point.
    struct Case {
        const char* text;
        int caret;
        char ch;
        bool accepted;
    } cases[] = {
        {"", 0, '5', true},     {"12", 2, 'a', false},  {"12", 2, ' ', false},  {"", 0, '-', true},     {"12", 0, '-', true},
        {"12", 1, '-', false},  {"-12", 0, '+', false}, {"12-", 0, '+', false}, {"12", 2, '.', true},   {"123", 1, '.', true},
        {"123", 0, '.', false}, {"1.2", 3, '.', false}, {"-12", 0, '.', false}, {"-12", 1, '.', true},  {"1.2", 3, '3', true},
        {"1.23", 4, '4', false}, {"1.23", 3, '9', false}, {"1.23", 0, '9', true}, {"1.23", 1, '9', true},
    };
    AmountBox box;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << '"' << k.text << "\" at " << k.caret << " '" << k.ch << "'");
        box.setText(QString::fromLatin1(k.text));
        box.setCursorPosition(k.caret);
        EXPECT_EQ(box.accepts(QLatin1Char(k.ch)), k.accepted);
    }
    // by keys: refused keys never reach the text, Backspace always does
    box.setText(QString());
    // Key by key: 'x' is refused, the second '.' is refused, and '5' would be a third decimal,
    // which leaves "+12.34".
    QTest::keyClicks(&box, "+1x2.3.45");
    EXPECT_EQ(box.text(), "+12.34");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "+12.3");
    EXPECT_EQ(box.amount(), c(12.3));
}

TEST(Checkout, KeysOfTheWindow)
{
    Checkout t;
    // Written before open(), so that the window starts with scan-to-pay switched off.
    t.pay("Sb", false);
    int scans = 0;
    // Installed although the payment is off: the count staying at 0 shows that F8 did not reach
    // the dialog.
    paymentDialogs().scanToPay = [&](Currency, QString&, QWidget*) { ++scans; return false; };
    // The balance of 30 opens the stored-value box, which puts it on the way from the cash to the
    // card.
    TF_jz& w = t.open(c(100), true, c(30));
    w.AdvEdit_xj->setFocus();
    t.key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.AdvEdit_czk);
    t.key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.AdvEdit_xyk);
    t.key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.AdvEdit_zfb);
    t.key(Qt::Key_Return); // no scanning button: on to WeChat
    t.key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.AdvEdit_yh);
    t.key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.AdvEdit_wx);
    w.AdvEdit_yh->setFocus();
    t.key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.Button_ok);
    // F8 with scan-to-pay switched off does nothing
    w.AdvEdit_xj->setFocus();
    t.key(Qt::Key_F8);
    EXPECT_EQ(scans, 0);
    EXPECT_FALSE(w.AdvEdit_Sb->isEnabled());
    // Esc cancels
    t.key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // without stored value Enter and Up skip its box; numpad '+' confirms
    TF_jz& v = t.open(c(100));
    v.AdvEdit_xj->setFocus();
    t.key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), v.AdvEdit_xyk);
    t.key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), v.AdvEdit_xj);
    tp::MessageRecorder rec;
    // Sent while the cash box has the focus, where a plain '+' could be typed as a sign; the
    // window has to take the numpad key before the box does.
    t.key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
    EXPECT_EQ(v.AdvEdit_xj->text(), "100.00"); // the numpad '+' is no sign
}

TEST(Checkout, HintsOfStoredValuePointsAndDiscount)
{
    Checkout t;
    TF_jz& w = t.open(c(100), true, c(30.5), 999);
    w.AdvEdit_czk->setFocus();
    EXPECT_TRUE(w.Label_hint->isVisible());
    EXPECT_EQ(w.Label_hint->text(), QStringLiteral("该会员卡内余额为：30.50元"));
    w.AdvEdit_jf->setFocus();
    // 999 points at 100 to the yuan are worth 9.99.
    EXPECT_EQ(w.Label_hint->text(), QStringLiteral("该会员剩余积分为：999分\r100积分抵一元；会员可抵9.99元"));
    w.AdvEdit_yh->setFocus();
    EXPECT_EQ(w.Label_hint->text(), QStringLiteral("该操作员最高优惠金额为：50.00元"));
    w.AdvEdit_xj->setFocus();
    EXPECT_FALSE(w.Label_hint->isVisible());
    // The focus was moved to the cash box above, so the next setFocus() really enters the discount
    // box again and the hint is worked out anew for this name.
    U_Public::U_Name = QStringLiteral("admin");
    w.AdvEdit_yh->setFocus();
    EXPECT_FALSE(w.Label_hint->isVisible());
    // without the checkout discount right the box is read-only
    const QColor editable = w.AdvEdit_yh->palette().color(QPalette::Base);
    // The name is still "admin" here, so the right decides about the box even for that name.
    Posqx = QStringLiteral("111110111");
    TF_jz& readOnly = t.open(c(100));
    EXPECT_TRUE(readOnly.AdvEdit_yh->isReadOnly());
    EXPECT_NE(readOnly.AdvEdit_yh->palette().color(QPalette::Base), editable) << "and looks so";
    EXPECT_EQ(readOnly.AdvEdit_yh->palette().color(QPalette::Base), readOnly.palette().color(QPalette::Window));
}

TEST(Checkout, WalletPaymentBooksTheAmountDueLessTheDiscountToTheWallet)
{
    Checkout t;
    // Alipay gets its scanning button with Zfb on and Zfbzf off; switching Wx on is not enough to
    // show one for WeChat.
    t.pay("Zfb", true);
    t.pay("Zfbzf", false);
    t.pay("Wx", true); // record-only WeChat: no scanning button
    Currency charged;
    bool paid = false;
    // Stands in for the wallet dialog. It hands back an order number whether paid or not, so the
    // test shows that the result, not the number, decides. It reads paid by reference, which lets
    // the second attempt succeed.
    paymentDialogs().wallet = [&](PaymentDialogs::Wallet wallet, Currency amount, QString& order, QWidget*) {
        EXPECT_EQ(wallet, PaymentDialogs::Alipay);
        charged = amount;
        order = QStringLiteral("ZFK20261216101500");
        return paid;
    };
    TF_jz& w = t.open(c(100));
    EXPECT_TRUE(w.Button_zfb->isVisible());
    EXPECT_FALSE(w.Button_wx->isVisible());
    t.type(w.AdvEdit_yh, "5");
    // not paid: still mixed
    w.AdvEdit_zfb->setFocus();
    // Enter in the box starts the payment because its button is there. The wallet is asked for 100
    // - 5 = 95, although the box itself holds 0.00.
    t.key(Qt::Key_Return);
    EXPECT_EQ(charged, c(95));
    EXPECT_EQ(w.Fkfs_Zt, 0);
    EXPECT_EQ(w.AdvEdit_zfb->text(), "0.00");
    EXPECT_EQ(w.AdvEdit_xj->text(), "95.00");
    // paid: the window stays open until confirmed, later edits do not count
    paid = true;
    w.Button_zfb->click();
    EXPECT_EQ(w.Fkfs_Zt, 1);
    EXPECT_TRUE(w.isVisible());
    // Typed after the payment went through. The record must still show 95 by Alipay and nothing on
    // the card or in cash, as the money has already been taken.
    t.type(w.AdvEdit_xyk, "7");
    tp::MessageRecorder rec;
    t.key(Qt::Key_F5);
    ASSERT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
    const TJZ r = w.record();
    EXPECT_EQ(r.zfb, c(95));
    EXPECT_EQ(r.ssje, c(95));
    EXPECT_EQ(r.yhje, c(5));
    EXPECT_EQ(r.xj, Currency());
    EXPECT_EQ(r.xyk, Currency());
    EXPECT_EQ(r.zl, Currency());
    // The order number from the dialog ends up as the record's remark.
    EXPECT_EQ(r.bz, QStringLiteral("ZFK20261216101500"));
    EXPECT_EQ(r.Fkfs, QStringLiteral("支付宝"));
}

TEST(Checkout, OtherPaymentConfirmsAtOnce)
{
    Checkout t;
    QString kind;
    Currency amount;
    paymentDialogs().otherPayment = [&](const QString& k, Currency a, QString& note, QWidget*) {
        kind = k;
        amount = a;
        note = QStringLiteral("转账 尾号1234");
        return true;
    };
    TF_jz& w = t.open(c(100));
    t.type(w.AdvEdit_yh, "10");
    tp::MessageRecorder rec;
    // No confirm() follows: the successful dialog closes the checkout itself. F9 stands for the
    // second kind of other payment, so the 100 - 10 = 90 goes into qt2.
    t.key(Qt::Key_F9);
    EXPECT_EQ(kind, QStringLiteral("其它支付2"));
    EXPECT_EQ(amount, c(90));
    ASSERT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
    const TJZ r = w.record();
    EXPECT_EQ(r.qt2, c(90));
    EXPECT_EQ(r.bz, QStringLiteral("转账 尾号1234"));
    EXPECT_EQ(r.Fkfs, QStringLiteral("其它2"));
    EXPECT_EQ(r.xj, Currency());
}

TEST(Checkout, ScanToPayCountsOnlyOnceThePaymentWasReported)
{
    Checkout t;
    t.pay("Sb", true);
    bool paid = false;
    Currency asked;
    paymentDialogs().scanToPay = [&](Currency amount, QString& order, QWidget*) {
        asked = amount;
        if (paid) order = QStringLiteral("Xs20261216101500");
        return paid;
    };
    TF_jz& w = t.open(c(100));
    // entering the box offers the whole amount due
    w.AdvEdit_Sb->setFocus();
    // Entering the box moves the whole amount over, so the cash drops to 0.00 and the total
    // entered stays 100.
    EXPECT_EQ(w.AdvEdit_Sb->text(), "100.00");
    EXPECT_EQ(w.AdvEdit_xj->text(), "0.00");
    tp::MessageRecorder rec;
    // The amounts match here, yet an amount in this box that has not been paid blocks the confirm.
    w.confirm();
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("扫呗支付尚未完成，请扫码付款！")});
    // a payment not made clears the box
    w.AdvEdit_Sb->setFocus();
    t.type(w.AdvEdit_Sb, "60");
    // The hook reports no payment, so the 60 goes back to the cash; left in the box it would block
    // the confirm as above.
    t.key(Qt::Key_Return);
    EXPECT_EQ(asked, c(60));
    EXPECT_EQ(w.AdvEdit_Sb->text(), "0.00");
    EXPECT_EQ(w.AdvEdit_xj->text(), "100.00");
    // paid: the amount is fixed and counts with the cash
    paid = true;
    t.type(w.AdvEdit_Sb, "60");
    t.key(Qt::Key_F8);
    EXPECT_TRUE(w.AdvEdit_Sb->isReadOnly());
    EXPECT_FALSE(w.Button_sb->isEnabled());
    EXPECT_EQ(w.AdvEdit_xj->text(), "40.00");
    // The refusal from the first confirm is still recorded and would otherwise turn up in the
    // failure text below.
    rec.clear();
    w.confirm();
    ASSERT_TRUE(t.accepted()) << rec.texts().join("|").toStdString();
    const TJZ r = w.record();
    EXPECT_EQ(r.qt1, c(60));
    EXPECT_EQ(r.xj, c(40));
    EXPECT_EQ(r.bz, QStringLiteral("Xs20261216101500"));
    // The 40 in cash does not show in the name: scan-to-pay names the settlement.
    EXPECT_EQ(r.Fkfs, QStringLiteral("扫呗"));
}

TEST(Checkout, SettlementNameAndPrintChoice)
{
    // One name stands for the whole payment, the strongest tender winning: bank card over WeChat
    // over Alipay over cash. With 10 in each of the three the name is the card's, which is the
    // text the fixture puts in xjyh.
    struct Case {
        double zfb, wx, xyk;
        const char* fkfs;
    } cases[] = {{0, 0, 0, "现金"}, {10, 0, 0, "支付宝"}, {10, 10, 0, "微信"}, {10, 10, 10, "银行卡"}, {0, 0, 10, "银行卡"}};
    Checkout t;
    for (const Case& k : cases) {
        TF_jz& w = t.open(c(100));
        w.AdvEdit_zfb->setAmount(c(k.zfb));
        w.AdvEdit_wx->setAmount(c(k.wx));
        w.AdvEdit_xyk->setAmount(c(k.xyk));
        EXPECT_EQ(w.record().Fkfs, QString::fromUtf8(k.fkfs));
        // The record can be read without confirming. Each tender was taken out of the cash, so
        // three of 10 leave 70.
        EXPECT_EQ(w.record().xj, c(100 - k.zfb - k.wx - k.xyk));
    }
    // "保存后打印小票" starts ticked and keeps the last click
    TF_jz& w = t.open(c(100));
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.record().prxp);
    w.CheckBox1->click();
    // The default passed is the opposite of what is expected, here and in the last check, so a
    // setting that was not written fails the test.
    EXPECT_FALSE(t.folder.sysSetup().ReadBool("F_jz", "CheckBox1", true));
    EXPECT_FALSE(t.open(c(100)).CheckBox1->isChecked());
    // ticked without a click (keyboard focus, assistive technology): kept all the same
    t.open(c(100)).CheckBox1->setChecked(true);
    EXPECT_TRUE(t.folder.sysSetup().ReadBool("F_jz", "CheckBox1", false));
}

// ---- the command, from the sale window's keys ----

TEST(CheckoutCommand, OfflineSaleIsPostedFromTheScreen)
{
    postest::OfflineTerminal t;
    U_Public::Uses_ID = "02";
    tp::MessageRecorder rec;
    // no lines: nothing opens
    t.key(Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(rec.count(), 0);
    t.scan("A1");
    ASSERT_EQ(t.form->CDS_Ls.RecordCount(), 1) << rec.texts().join("|").toStdString();
    // a handler is asked for when the setting wants one
    Jbrjz = true;
    // No handler is selected, which stops the command at its message before a checkout window
    // opens.
    t.form->ComboBox_jbr->setCurrentIndex(-1);
    t.key(Qt::Key_Equal);
    EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("请选择经办人！")});
    // A global, and the rest of the test needs the command to get past this check.
    Jbrjz = false;
    // cancel leaves the sale as it was
    whenModal<TF_jz>([](TF_jz* w) { QTest::keyClick(w->AdvEdit_xj, Qt::Key_Escape); });
    t.key(Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 1);
    // Besides the lines on the screen, the database must be untouched: nothing is posted on
    // cancel.
    EXPECT_EQ(workingDb().scalar("select count(*) from PJ_CK").toInt(), 0);
    // cash handed over, F5
    whenModal<TF_jz>([](TF_jz* w) {
        EXPECT_EQ(w->Label_ysje->text(), "100.00");
        w->AdvEdit_xj->setFocus();
        w->AdvEdit_xj->selectAll();
        QTest::keyClicks(w->AdvEdit_xj, "120");
        QTest::keyClick(w->AdvEdit_xj, Qt::Key_F5);
    });
    t.key(Qt::Key_Equal);
    rec.clear();
    EXPECT_TRUE(t.form->CDS_Ls.IsEmpty());
    const LocalDb& db = workingDb();
    EXPECT_EQ(db.scalar("select count(*) from PJ_CK").toInt(), 1);
    // The posting takes the cash kept, not the 120 handed over; the 20 of change appears only on
    // the sale window, checked last.
    EXPECT_EQ(db.scalar("select sm from PJ_CK").toString(), QStringLiteral("POS销售:[现金:100;]"));
    EXPECT_EQ(db.scalar("select FK_Xj from PJ_CK").toDouble(), 100);
    EXPECT_EQ(db.scalar("select Part_SL from Stock where P_ID='A1'").toDouble(), 4);
    EXPECT_EQ(t.form->Label_sdzl->text(), QStringLiteral("20.00元"));
}

class CheckoutOnline : public postest::OnlineTerminal {
protected:
    // Puts the settings into the server's tables, where the fixture above sets globals: cut to
    // whole yuan, and a discount limit for admin high enough for the 2 given below.
    void seed() override
    {
        ts->exec("update Sys_Setup set POSws=0, POSws_zt=1");
        ts->exec("update Users set yhje=1000000 where U_Name='admin'");
    }
};

TEST_P(CheckoutOnline, SaleIsPostedFromTheScreenWithCardAndDiscount)
{
    tp::MessageRecorder rec;
    scan("N1");
    ASSERT_EQ(form->CDS_Ls.RecordCount(), 1) << rec.texts().join("|").toStdString();
    whenModal<TF_jz>([](TF_jz* w) {
        // The goods come to 20: a discount of 2 leaves 18, and 10 on the card leaves 8 in cash.
        // The cash box is not touched, it follows from the other two.
        w->AdvEdit_yh->setAmount(Currency::fromInt(2));
        w->AdvEdit_xyk->setAmount(Currency::fromInt(10));
        QTest::keyClick(w->AdvEdit_xyk, Qt::Key_Plus, Qt::KeypadModifier);
    });
    QTest::keyClick(form->Edit_sm, Qt::Key_Equal);
    ASSERT_TRUE(form->CDS_Ls.IsEmpty()) << rec.texts().join("|").toStdString();
    const tp::DataPacket p = ts->query("select SS_je, YH_je, FK_Xj, FK_Xyk, Settlement, sm from PJ_CK where dj_zt=1");
    ASSERT_EQ(p.rowCount(), 1);
    // In the order of the first four columns of the query, which the loop relies on.
    const int expected[] = {18, 2, 8, 10}; // paid, discount, cash kept, card
    for (int col = 0; col < 4; ++col) EXPECT_EQ(p.cell(0, col).value<Currency>(), Currency::fromInt(expected[col])) << col;
    // A card payment is named by the configured text, so the test compares with the global instead
    // of a fixed word.
    EXPECT_EQ(p.cell(0, 4).toString(), xjyh);
    EXPECT_EQ(p.cell(0, 5).toString(), QStringLiteral("POS销售:[现金:8;信用卡:10;]"));
}

// Runs the parameterised test once for each engine the test kit returns; without an instantiation
// its body would not run at all.
INSTANTIATE_TEST_SUITE_P(Engines, CheckoutOnline, ::testing::ValuesIn(testkit::testEngines()));
