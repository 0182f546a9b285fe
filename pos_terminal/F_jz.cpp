/*
 * Takes the payment for a sale: it spreads the amount due over the tenders, checks the split and
 * hands the result to the posting. checkout() drives the dialog in a fixed order: start(), keep(),
 * exec(), taken(), then record() if it was accepted. Edits in the boxes run through textChanged
 * handlers that keep cash as the remainder and refresh the figures. Fkfs_Zt decides how the result
 * is booked: 0 means a mix read from the boxes, another value means one payment took the whole
 * amount. Scanned payments are held in m_kept and m_taken, so a cancelled dialog can still report
 * them.
 */
#include "F_jz.h"
#include "F_Form1.h"
#include "U_Pos.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

using tp::Currency;

// Cutting applies for 0 to 2 decimals; otherwise the total is rounded, to ws decimals for 0 or 1
// and to two for other values. A total of 12.37 with ws 1 becomes 12.30 when cut and 12.40 when
// rounded.
Currency amountDue(Currency total, int ws, bool cut)
{
    if (cut && ws >= 0 && ws <= 2) return total.truncated(ws);
    return total.rounded(ws == 0 || ws == 1 ? ws : 2);
}

// One shared set of payment functions, created at the first call. A function left empty makes its
// button return without taking a payment.
PaymentDialogs& paymentDialogs()
{
    static PaymentDialogs d;
    return d;
}

// ---- AmountBox ----

AmountBox::AmountBox(QWidget* parent) : DecimalEdit(2, parent)
{
    // the key filter below is the whole rule; the base box's validator would refuse a leading '+'
    setValidator(nullptr);
}

// Text that does not parse counts as zero, so half-typed input never stops the running
// calculation.
Currency AmountBox::amount() const { return Currency::parse(text()).value_or(Currency()); }

// Setting the text emits textChanged when it differs, so calling this also starts the dialog's
// recalculation unless m_updating blocks it.
void AmountBox::setAmount(Currency c) { setText(c.toString(2)); }

// Decides whether one typed character may go in at the cursor, without changing the box.
bool AmountBox::accepts(QChar ch) const
{
    // judged on the text as it is once the selection has been typed over
    QString t = text();
    int pos = cursorPosition();
    // The selected part will be replaced, so it is taken out first. Without that, a fully selected
    // "12.34" would refuse every new digit at its end.
    if (hasSelectedText()) {
        pos = selectionStart();
        t.remove(pos, selectedText().size());
    }
    const bool hasSign = t.contains(u'+') || t.contains(u'-');
    if (ch >= u'0' && ch <= u'9') {
        // Only digits behind the point are limited to two. In "12.34" a digit at the end is
        // refused, while one before the point may still go in if the amount parses.
        const int dot = t.indexOf(u'.');
        if (dot >= 0 && pos > dot && t.size() - dot - 1 >= 2) return false;
        // no more whole digits than an amount holds
        return Currency::parse(QString(t).insert(pos, ch)).has_value();
    }
    // One sign at most, and at the very front.
    if (ch == u'+' || ch == u'-') return pos == 0 && !hasSign;
    if (ch == u'.') {
        if (t.contains(u'.')) return false;
        if (pos < t.size() && (t[pos] == u'+' || t[pos] == u'-')) return false;
        // A point may be put into existing digits if at most two end up behind it: "1234" takes
        // one after the 2, giving 12.34, but not after the 1.
        return t.size() - pos <= 2;
    }
    return false;
}

void AmountBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter is kept from the dialog, where it could press a default button; the entered signal
    // lets TF_jz move the focus instead.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit entered();
        return;
    }
    const QString t = event->text();
    // Keys without printable text, such as the arrows and Ctrl combinations, go to the base box
    // unfiltered.
    if (key == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint() || accepts(t.at(0))) {
        DecimalEdit::keyPressEvent(event);
        return;
    }
    // Accepting the event keeps the refused character from travelling on to the dialog.
    event->accept(); // refused
}

void AmountBox::focusInEvent(QFocusEvent* event)
{
    DecimalEdit::focusInEvent(event);
    // typing replaces the amount shown, as the tills' boxes do
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

// ---- TF_jz ----

static QLabel* figure(QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    l->setFont(f);
    return l;
}


// Builds the boxes, applies settings and rights, and connects the handlers. The amounts come later
// from start(), whose setAmount() calls already run through these connections.
TF_jz::TF_jz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_jz"));
    setWindowTitle(QStringLiteral("结帐窗口(结账快捷键：F5或小键盘+)"));
    auto* top = new QVBoxLayout(this);

    auto* sums = new QGridLayout;
    const QString captions[] = {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("找零金额：")};
    // The addresses of the members let one loop create the labels and store them. The grid has two
    // captioned figures per row, so index 3 lands in row 1, columns 2 and 3.
    QLabel** figures[] = {&Label_ysje, &Label_ssje, &Label_yhje, &Label_zl};
    const char* figureNames[] = {"Label_ysje", "Label_ssje", "Label_yhje", "Label_zl"};
    for (int i = 0; i < 4; ++i) {
        sums->addWidget(new QLabel(captions[i], this), i / 2, (i % 2) * 2);
        *figures[i] = figure(this);
        (*figures[i])->setObjectName(QString::fromLatin1(figureNames[i]));
        sums->addWidget(*figures[i], i / 2, (i % 2) * 2 + 1);
    }
    top->addLayout(sums);

    auto* boxes = new QGridLayout;
    int row = 0;
    // box is a reference to the member, so the new box is stored there. The event filter gives the
    // dialog its shortcuts and hints while a box has the focus.
    auto addBox = [&](AmountBox*& box, const char* name, const QString& caption, QPushButton* side = nullptr) {
        box = new AmountBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->installEventFilter(this);
        boxes->addWidget(new QLabel(caption, this), row, 0);
        if (side) {
            auto* h = new QHBoxLayout;
            h->addWidget(box, 1);
            h->addWidget(side);
            boxes->addLayout(h, row, 1);
        } else {
            boxes->addWidget(box, row, 1);
        }
        ++row;
    };
    Button_zfb = tp::ui::button(this, "Button_zfb", QStringLiteral("扫码"));
    Button_wx = tp::ui::button(this, "Button_wx", QStringLiteral("扫码"));
    Button_sb = tp::ui::button(this, "Button_sb", QStringLiteral("扫码(F8)"));
    addBox(AdvEdit_xj, "AdvEdit_xj", QStringLiteral("现金付款"));
    addBox(AdvEdit_czk, "AdvEdit_czk", QStringLiteral("储值卡付款"));
    addBox(AdvEdit_xyk, "AdvEdit_xyk", QStringLiteral("信用卡付款"));
    addBox(AdvEdit_zfb, "AdvEdit_zfb", QStringLiteral("支付宝付款"), Button_zfb);
    addBox(AdvEdit_wx, "AdvEdit_wx", QStringLiteral("微信付款"), Button_wx);
    addBox(AdvEdit_djq, "AdvEdit_djq", QStringLiteral("代金券付"));
    addBox(AdvEdit_jf, "AdvEdit_jf", QStringLiteral("积分付款"));
    AdvEdit_jf->setToolTip(QStringLiteral("直接输入消费金额，系统会扣除该会员相应的积分。"));
    addBox(AdvEdit_Sb, "AdvEdit_Sb", QStringLiteral("扫呗支付"), Button_sb);
    addBox(AdvEdit_yh, "AdvEdit_yh", QStringLiteral("优惠金额"));
    top->addLayout(boxes);

    Label_hint = new QLabel(QStringLiteral("该会员卡内余额为：0.00元"), this);
    Label_hint->setObjectName(QStringLiteral("Label_hint"));
    Label_hint->setStyleSheet(QStringLiteral("color: blue"));
    Label_hint->hide();
    top->addWidget(Label_hint);

    CheckBox1 = new QCheckBox(QStringLiteral("保存后打印小票"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    top->addWidget(CheckBox1);

    auto* buttons = new QHBoxLayout;
    Button_ok = tp::ui::button(this, "Button_ok", QStringLiteral("确定(F5)"));
    Button_ok->setToolTip(QStringLiteral("快捷方式F5或小键盘+"));
    Button_cancel = tp::ui::button(this, "Button_cancel", QStringLiteral("取消(Esc)"));
    Button_qtzf = tp::ui::button(this, "Button_qtzf", QStringLiteral("其它支付(F9)"));
    buttons->addWidget(Button_qtzf);
    buttons->addStretch();
    buttons->addWidget(Button_ok);
    buttons->addWidget(Button_cancel);
    top->addLayout(buttons);

    const tp::IniFile ini = U_Public::SysSetupIni();
    // Set before the connection below, so loading the setting does not write it back.
    CheckBox1->setChecked(ini.ReadBool(QStringLiteral("F_jz"), QStringLiteral("CheckBox1"), true));
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) {
        U_Public::SysSetupIni().WriteBool(QStringLiteral("F_jz"), QStringLiteral("CheckBox1"), on);
    });
    const QString pay = QStringLiteral("TavPay");
    // Each scan button needs its first setting on and its second off. With neither stored, the
    // defaults false and true hide it.
    Button_zfb->setVisible(ini.ReadBool(pay, QStringLiteral("Zfb"), false) && !ini.ReadBool(pay, QStringLiteral("Zfbzf"), true));
    Button_wx->setVisible(ini.ReadBool(pay, QStringLiteral("Wx"), false) && !ini.ReadBool(pay, QStringLiteral("Wxzf"), true));
    // The disabled button also blocks F8 and scanToPay(), which both test it.
    if (!ini.ReadBool(pay, QStringLiteral("Sb"), false)) {
        AdvEdit_Sb->setEnabled(false);
        Button_sb->setEnabled(false);
    }
    // Without the discount right the box can be looked at but not typed in.
    if (!hasRight(RightCheckoutDiscount)) tp::ui::showReadOnly(AdvEdit_yh);

    // Changing one of these tenders recalculates the cash. The cash box itself is connected to the
    // labels alone, so cash typed by the cashier stands and may exceed what is owed, which gives
    // change.
    for (AmountBox* b : {AdvEdit_czk, AdvEdit_xyk, AdvEdit_djq, AdvEdit_jf, AdvEdit_zfb, AdvEdit_wx, AdvEdit_Sb})
        connect(b, &QLineEdit::textChanged, this, &TF_jz::tenderChanged);
    connect(AdvEdit_yh, &QLineEdit::textChanged, this, &TF_jz::discountChanged);
    connect(AdvEdit_xj, &QLineEdit::textChanged, this, &TF_jz::updateLabels);
    for (AmountBox* b : {AdvEdit_xj, AdvEdit_czk, AdvEdit_xyk, AdvEdit_zfb, AdvEdit_wx, AdvEdit_yh, AdvEdit_djq, AdvEdit_jf, AdvEdit_Sb})
        connect(b, &AmountBox::entered, this, [this, b] { moveFrom(b, Qt::Key_Return); });

    connect(Button_ok, &QPushButton::clicked, this, &TF_jz::confirm);
    connect(Button_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_qtzf, &QPushButton::clicked, this, &TF_jz::payOther);
    connect(Button_sb, &QPushButton::clicked, this, &TF_jz::scanToPay);
    connect(Button_zfb, &QPushButton::clicked, this, &TF_jz::payAlipay);
    connect(Button_wx, &QPushButton::clicked, this, &TF_jz::payWeChat);
}

// Sets up the amounts for one sale and must run before keep() and exec(). knje is the member's
// card balance and hyjf the member's points.
void TF_jz::start(Currency total, bool memberChosen, Currency knje, int hyjf)
{
    m_knje = knje;
    m_hyjf = hyjf;
    ysje = total;
    ssje = amountDue(ysje, POSws, POSws_zt);
    // What rounding takes off counts as a discount: 12.37 cut to 12.30 gives 0.07. Rounding up to
    // 12.40 makes it -0.03.
    yhje = ysje - ssje;
    Label_ysje->setText(ysje.toString(2));
    AdvEdit_xj->setAmount(ssje);
    // a negative total keeps stored value open for a refund onto the card
    AdvEdit_czk->setEnabled(!(knje <= Currency() && ysje >= Currency()));
    // A member's stored value is used first, up to the balance, and cash takes the rest. With
    // 80.00 due and 50.00 on the card, the boxes show 50.00 and 30.00. Refunds and empty cards
    // skip this.
    if (memberChosen && ssje > Currency() && knje > Currency()) {
        const Currency part = knje >= ssje ? ssje : knje;
        AdvEdit_czk->setAmount(part);
        AdvEdit_xj->setAmount(ssje - part);
    }
    // Points can pay only for a member, and only with a rate set; xfjf is the number of points
    // worth one yuan.
    AdvEdit_jf->setEnabled(xfjf != 0 && memberChosen);
    updateLabels();
}

// The discount is included besides the tenders, so ssje - nonCash() is the cash still owed.
Currency TF_jz::nonCash() const
{
    Currency s;
    for (const AmountBox* b : {AdvEdit_czk, AdvEdit_xyk, AdvEdit_djq, AdvEdit_yh, AdvEdit_jf, AdvEdit_zfb, AdvEdit_wx, AdvEdit_Sb}) s += b->amount();
    return s;
}

// Cash becomes whatever the other boxes leave open: 100.00 due with 30.00 by card gives 70.00. It
// turns negative when they exceed the amount due, which confirm() refuses on a sale. The labels
// are refreshed explicitly because the cash text may not have changed.
void TF_jz::tenderChanged()
{
    if (m_updating) return;
    AdvEdit_xj->setAmount(ssje - nonCash());
    updateLabels();
}

// Takes the discount out of the first tender, cash first, that is at least as large. The wallet
// and scan-to-pay amounts are counted but never reduced. If no box holds enough, the tenders stay
// and only the labels change.
void TF_jz::discountChanged()
{
    if (m_updating) return;
    const Currency yh = AdvEdit_yh->amount();
    AmountBox* const first[] = {AdvEdit_xj, AdvEdit_czk, AdvEdit_xyk, AdvEdit_djq, AdvEdit_jf};
    AmountBox* const tenders[] = {AdvEdit_xj, AdvEdit_czk, AdvEdit_xyk, AdvEdit_djq, AdvEdit_jf, AdvEdit_zfb, AdvEdit_wx, AdvEdit_Sb};
    for (AmountBox* target : first) {
        if (target->amount() < yh) continue;
        Currency others;
        for (AmountBox* b : tenders)
            if (b != target) others += b->amount();
        // When the target is not the cash box, its change would run tenderChanged() and rewrite
        // the cash; the flag prevents that.
        m_updating = true;
        // Calculated afresh from the amount due, not subtracted from the box, so each keystroke
        // does not deduct again. With 100.00 due and all of it in cash, typing 5 gives 95.00, and
        // going on to 50 gives 50.00.
        target->setAmount(ssje - others - yh);
        m_updating = false;
        break;
    }
    updateLabels();
}

// Derives the paid, change and discount figures from the boxes without changing a box. The paid
// figure leaves the discount out.
void TF_jz::updateLabels()
{
    const Currency xj = AdvEdit_xj->amount();
    Currency paid = xj;
    for (const AmountBox* b : {AdvEdit_czk, AdvEdit_xyk, AdvEdit_djq, AdvEdit_jf, AdvEdit_zfb, AdvEdit_wx, AdvEdit_Sb}) paid += b->amount();
    const Currency rest = nonCash();
    Label_ssje->setText(paid.toString(2));
    // Change is the cash beyond what the other boxes leave open. With 87.00 due, 20.00 by card,
    // 7.00 discount and 100.00 cash, 60.00 is owed and 40.00 goes back. If the other boxes already
    // cover the amount due, the whole cash is change.
    Label_zl->setText((ssje > rest ? xj - (ssje - rest) : xj).toString(2));
    Label_yhje->setText((AdvEdit_yh->amount() + yhje).toString(2));
}

// Returns nothing, so confirm() can leave with "return refuse(...)"; the dialog stays open with
// the faulty box focused.
void TF_jz::refuse(const QString& text, QWidget* focus)
{
    tp::Msg::Info(text);
    focus->setFocus();
}

// Checks the split and closes the dialog with OK. Each failed check ends the method, so the first
// problem found is the one reported.
void TF_jz::confirm()
{
    Button_ok->setFocus();
    // the box being edited rewrites itself when the focus leaves; not every platform moves it here
    for (AmountBox* b : findChildren<AmountBox*>()) b->normalise();
    // One payment took the whole amount, so the split in the boxes no longer matters and its
    // checks are skipped.
    if (Fkfs_Zt != 0) {
        accept();
        return;
    }
    const Currency czk = AdvEdit_czk->amount(), jf = AdvEdit_jf->amount(), yh = AdvEdit_yh->amount();
    // a negative tender or discount only refunds, so only a negative amount due takes one
    const bool refund = ssje < Currency();
    if (!refund && czk < Currency()) return refuse(QStringLiteral("储值卡付款不能为负数！"), AdvEdit_czk);
    if (czk.raw() > m_knje.raw()) return refuse(QStringLiteral("储值卡内余额不足，请选择其它付款方式！"), AdvEdit_czk);
    if (!refund && jf < Currency()) return refuse(QStringLiteral("积分付款不能为负数！"), AdvEdit_jf);
    // Points needed are the amount times the rate: 5.00 at a rate of 100 needs 500 points, so 499
    // are refused.
    if (!jf.isZero() && Currency::fromInt(m_hyjf) < jf * double(xfjf))
        return refuse(QStringLiteral("会员积分不足，请选择其它付款方式！"), AdvEdit_jf);
    // a scan-to-pay amount counts only once the service reported it paid
    if (!AdvEdit_Sb->amount().isZero() && !m_sbPaid) return refuse(QStringLiteral("扫呗支付尚未完成，请扫码付款！"), AdvEdit_Sb);
    const Currency all = AdvEdit_xj->amount() + nonCash();
    // Absolute values let the next two checks serve refunds too: with -30.00 due, at least 30.00
    // must go back.
    auto abs = [](Currency c) { return c < Currency() ? -c : c; };
    if (abs(ssje) > abs(all)) return refuse(QStringLiteral("付款金额小于应收金额！"), AdvEdit_xj);
    // Only cash may exceed the amount due. With 50.00 due, 60.00 by card is refused, while 60.00
    // in cash passes and gives 10.00 change.
    if (abs(ssje) < abs(nonCash())) return refuse(QStringLiteral("付款金额大于应收金额！"), AdvEdit_xj);
    if (!refund && yh < Currency()) return refuse(QStringLiteral("优惠金额不能为负数！"), AdvEdit_yh);
    // The operator's limit applies to the typed discount; the part that comes from rounding is not
    // counted against it.
    if (yh > u_yhje)
        return refuse(QStringLiteral("优惠金额大于该操作员的最高优惠金额！最高优惠金额为：") + u_yhje.toString(2) + QStringLiteral("元"), AdvEdit_yh);
    accept();
}

// Puts back a scanned payment taken for this sale in an earlier opening of the dialog. It needs
// the amount due from start(). The box becomes read-only because the money has already been
// charged; kind 0 leaves the dialog as it is. Fkfs_Zt stays 0, so the sale is booked as a mix.
void TF_jz::keep(const KeptPayment& k)
{
    if (k.kind == 3) {
        AdvEdit_Sb->setAmount(k.amount);
        m_sbPaid = true;
        m_sbOrder = k.order;
        AdvEdit_Sb->setReadOnly(true);
        Button_sb->setEnabled(false);
    } else if (k.kind == 1 || k.kind == 2) {
        // counted as a tender of the mixed mode: the rest is taken here
        AmountBox* box = k.kind == 1 ? AdvEdit_zfb : AdvEdit_wx;
        box->setAmount(k.amount);
        box->setReadOnly(true);
        Button_zfb->setVisible(false);
        Button_wx->setVisible(false);
    } else {
        return;
    }
    m_kept = k;
    // Cash is recalculated around the kept amount: with 80.00 due, 30.00 kept and no other tender,
    // 50.00 remains to be taken.
    tenderChanged();
}

// A payment brought in has priority over one taken in this opening. Kind 0 in the result means
// there is none.
KeptPayment TF_jz::taken() const { return m_kept.kind ? m_kept : m_taken; }

// Guards every payment button, so one sale cannot be charged twice by scanning. It shows the
// message itself; callers just return.
bool TF_jz::refusedAsPaid()
{
    if (!m_kept.kind && !m_taken.kind) return false;
    tp::Msg::Info(QStringLiteral("本单已有扫码付款，请在本窗口收取余额！"));
    return true;
}

// Charges the whole amount due less the discount to one wallet. Success does not close the dialog:
// the cashier still confirms.
void TF_jz::payWallet(PaymentDialogs::Wallet wallet)
{
    if (refusedAsPaid()) return;
    Fkbz.clear();
    const auto& open = paymentDialogs().wallet;
    if (!open) return; // the payment part of the terminal is not linked
    AmountBox* box = wallet == PaymentDialogs::Alipay ? AdvEdit_zfb : AdvEdit_wx;
    const Currency before = box->amount();
    // the record books the whole amount due less the discount to the wallet: that is what it charges
    box->setAmount(ssje - AdvEdit_yh->amount());
    QString order;
    // The call runs the payment to its end. On success the mode makes confirm() skip its checks
    // and record() book everything to this wallet, and m_taken keeps amount and order number in
    // case the dialog is then cancelled.
    if (open(wallet, box->amount(), order, this)) {
        Fkfs_Zt = wallet == PaymentDialogs::Alipay ? 1 : 2;
        Fkbz = order;
        m_taken = {Fkfs_Zt, box->amount(), order};
    } else {
        // Restoring the old amount also brings the cash back through tenderChanged().
        box->setAmount(before);
    }
}

void TF_jz::payOther()
{
    // the whole amount would go to the other payment and the one taken would be lost
    if (refusedAsPaid()) return;
    Fkbz.clear();
    const auto& open = paymentDialogs().otherPayment;
    if (!open) return; // the payment part of the terminal is not linked
    QString note;
    // A cancelled payment leaves before Fkfs_Zt is set, so the sale can still be paid from the
    // boxes.
    if (!open(QStringLiteral("其它支付2"), ssje - AdvEdit_yh->amount(), note, this)) return;
    Fkfs_Zt = 4;
    Fkbz = note;
    // The mode is now 4, so this accepts at once. The dialog cannot be cancelled in between, which
    // is why m_taken is not filled here.
    confirm();
}

// Charges the amount in the box as one tender of the mix; Fkfs_Zt stays 0 and the other boxes may
// pay the rest.
void TF_jz::scanToPay()
{
    // The method is also reached by Enter in the box, so the state of the button is tested here as
    // well.
    if (!Button_sb->isEnabled() || m_sbPaid) return;
    if (refusedAsPaid()) return;
    const auto& open = paymentDialogs().scanToPay;
    if (!open) return; // the payment part of the terminal is not linked
    // An empty box stands for the whole amount due, a typed amount for a part of it.
    if (AdvEdit_Sb->amount().isZero()) AdvEdit_Sb->setAmount(ssje);
    QString order;
    if (open(AdvEdit_Sb->amount(), order, this)) {
        // paid: the amount stays as charged
        m_sbPaid = true;
        m_sbOrder = order;
        m_taken = {3, AdvEdit_Sb->amount(), order};
        AdvEdit_Sb->setReadOnly(true);
        Button_sb->setEnabled(false);
    } else {
        // Nothing was charged, so the amount is cleared and moves back to cash.
        AdvEdit_Sb->setAmount(Currency());
    }
}

// Translates the accepted dialog into the record to post. The amounts keep ssje + yhje = ysje: a
// total of 12.37 cut to 12.30 with 2.00 discount gives 10.30 and 2.07.
TJZ TF_jz::record() const
{
    TJZ r;
    const Currency yh = AdvEdit_yh->amount();
    r.ysje = ysje;
    r.ssje = ssje - yh;
    r.yhje = yh + yhje;
    r.prxp = CheckBox1->isChecked();
    // Modes 1, 2 and 4 book the whole amount to one tender, and the boxes are ignored.
    switch (Fkfs_Zt) {
    case 1: r.zfb = r.ssje; r.bz = Fkbz; r.Fkfs = QStringLiteral("支付宝"); break;
    case 2: r.wx = r.ssje; r.bz = Fkbz; r.Fkfs = QStringLiteral("微信"); break;
    case 4: r.qt2 = r.ssje; r.bz = Fkbz; r.Fkfs = QStringLiteral("其它2"); break;
    default:
        // xj is the cash that stays in the till, while zl below takes the cash box as typed. With
        // 87.00 due and 100.00 handed over they are 87.00 and 100.00.
        r.xj = ssje - nonCash();
        r.czk = AdvEdit_czk->amount();
        r.xyk = AdvEdit_xyk->amount();
        r.djq = AdvEdit_djq->amount();
        r.jf = AdvEdit_jf->amount();
        r.zfb = AdvEdit_zfb->amount();
        r.wx = AdvEdit_wx->amount();
        r.zl = AdvEdit_xj->amount();
        r.qt1 = AdvEdit_Sb->amount();
        if (m_sbPaid) r.bz = m_sbOrder;
        else if (m_kept.kind) r.bz = m_kept.order;
        // The tests run in rising priority and the last match wins, so a sale paid by WeChat and
        // credit card is named after the card. Stored value, vouchers and points leave the cash
        // name.
        r.Fkfs = QStringLiteral("现金");
        if (!r.zfb.isZero()) r.Fkfs = QStringLiteral("支付宝");
        if (!r.wx.isZero()) r.Fkfs = QStringLiteral("微信");
        if (!r.qt1.isZero()) r.Fkfs = QStringLiteral("扫呗");
        if (!r.xyk.isZero()) r.Fkfs = xjyh;
        break;
    }
    return r;
}

// Moves the focus for Enter, Up and Down. A disabled stored-value box is skipped in both
// directions. Enter in a wallet box starts the payment when its scan button is visible and
// otherwise moves on.
void TF_jz::moveFrom(AmountBox* box, int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool down = key == Qt::Key_Down, up = key == Qt::Key_Up;
    // A reason other than the mouse makes the box select its text, so the next digits replace the
    // amount.
    auto go = [](QWidget* w) { w->setFocus(Qt::TabFocusReason); };
    QWidget* const czkOrXyk = AdvEdit_czk->isEnabled() ? static_cast<QWidget*>(AdvEdit_czk) : AdvEdit_xyk;
    QWidget* const czkOrXj = AdvEdit_czk->isEnabled() ? static_cast<QWidget*>(AdvEdit_czk) : AdvEdit_xj;
    if (box == AdvEdit_xj) {
        if (enter || down) go(czkOrXyk);
    } else if (box == AdvEdit_czk) {
        if (enter || down) go(AdvEdit_xyk);
        else if (up) go(AdvEdit_xj);
    } else if (box == AdvEdit_xyk) {
        if (enter || down) go(AdvEdit_zfb);
        else if (up) go(czkOrXj);
    } else if (box == AdvEdit_zfb) {
        if (enter && Button_zfb->isVisible()) payAlipay();
        else if (enter || down) go(AdvEdit_wx);
        else if (up) go(AdvEdit_xyk);
    } else if (box == AdvEdit_wx) {
        if (enter && Button_wx->isVisible()) payWeChat();
        else if (enter || down) go(AdvEdit_yh);
        else if (up) go(AdvEdit_zfb);
    } else if (box == AdvEdit_yh) {
        if (enter) Button_ok->setFocus();
        else if (up) go(AdvEdit_wx);
    } else if (box == AdvEdit_Sb) {
        if (enter) scanToPay();
    }
}

// Sees the boxes' events before they do. Focus events are passed on after the hint is set; the
// shortcut and arrow keys end here.
bool TF_jz::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<AmountBox*>(watched);
    if (!box) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        if (box == AdvEdit_czk) {
            Label_hint->setText(QStringLiteral("该会员卡内余额为：") + m_knje.toString(2) + QStringLiteral("元"));
            Label_hint->show();
        } else if (box == AdvEdit_jf) {
            // A rate of 0 would mean a division by zero, so the worth is then shown as 0.00. With
            // 250 points at 100 per yuan it is 2.50.
            const QString worth = xfjf == 0 ? QStringLiteral("0.00") : QString::number(double(m_hyjf) / xfjf, 'f', 2);
            Label_hint->setText(QStringLiteral("该会员剩余积分为：") + QString::number(m_hyjf) + QStringLiteral("分\r") + QString::number(xfjf) +
                                QStringLiteral("积分抵一元；会员可抵") + worth + QStringLiteral("元"));
            Label_hint->show();
        } else if (box == AdvEdit_yh && U_Public::U_Name != QStringLiteral("admin")) {
            Label_hint->setText(QStringLiteral("该操作员最高优惠金额为：") + u_yhje.toString(2) + QStringLiteral("元"));
            Label_hint->show();
        } else if (box == AdvEdit_Sb && !m_sbPaid) {
            // Entering the unpaid box proposes the whole amount due, which also moves the cash to
            // the remainder.
            AdvEdit_Sb->setAmount(ssje);
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (box == AdvEdit_czk || box == AdvEdit_jf || box == AdvEdit_yh) Label_hint->hide();
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        // These keys must be caught before the box gets them: a plus from the keypad would
        // otherwise be typed as a sign instead of confirming.
        if (key == Qt::Key_F5 || (keypad && key == Qt::Key_Plus) || key == Qt::Key_Escape || key == Qt::Key_F8 || key == Qt::Key_F9) {
            keyPressEvent(k);
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            moveFrom(box, key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached directly when a button has the focus and through eventFilter() from the boxes. click()
// runs the same slots as the mouse, so both ways share one path.
void TF_jz::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_F5 || (keypad && key == Qt::Key_Plus)) Button_ok->click();
    else if (key == Qt::Key_Escape) reject();
    else if (key == Qt::Key_F8) { if (Button_sb->isEnabled()) Button_sb->click(); }
    else if (key == Qt::Key_F9) Button_qtzf->click();
    else QDialog::keyPressEvent(event);
}

// ---- the checkout command ----

void checkout(TForm1& form)
{
    // An empty sale opens nothing, and with Jbrjz set a handler must have been chosen first.
    if (form.CDS_Ls.IsEmpty()) return;
    if (Jbrjz && form.ComboBox_jbr->currentText().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        return;
    }
    TJZ r;
    {
        TF_jz w(&form);
        // The order matters: keep() recalculates the cash from the amount due that start() sets.
        w.start(form.saleTotal(), !form.memberId().isEmpty(), form.knje, form.hyjf);
        w.keep(form.paid);
        const bool ok = w.exec() == QDialog::Accepted;
        // Read before the result is tested, because a payment already scanned must stay with the
        // sale when the dialog is cancelled. The next checkout hands it to keep() again.
        form.paid = w.taken();
        if (!ok) return;
        // The record is copied out here because the dialog is destroyed at the end of this block,
        // before the posting begins.
        r = w.record();
    }
    // the posting takes the payment with the sale; a failed one leaves it with the sale
    const KeptPayment paid = form.paid;
    form.paid = {};
    if (!postSale(form, r)) form.paid = paid;
}

} // namespace pos
