/*
 * Runs one scan-to-pay attempt at a time in a dialog. Showing it loads the amount and the merchant
 * settings, and pay() then sends the scanned code and sorts the answer. Answer 0 goes to paid(), 1
 * starts Timer1 so that query() keeps asking, and anything else returns the cashier to the code
 * box. The trace and the out-trade number link a payment to its later queries through record().
 * Every way of closing ends in done(), which decides the result that checkout sees.
 */
#include "F_Sbzf.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pos {

int TF_Sbzf::closeDelayMs = 2000;

TF_Sbzf::TF_Sbzf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Sbzf"));
    setWindowTitle(QStringLiteral("扫呗支付"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Label_je = new QLabel(this);
    Label_je->setObjectName(QStringLiteral("Label_je"));
    Label_zt = new QLabel(QStringLiteral("请扫码支付"), this);
    Label_zt->setObjectName(QStringLiteral("Label_zt"));
    Edit_code = new QLineEdit(this);
    Edit_code->setObjectName(QStringLiteral("Edit_code"));
    form->addRow(QStringLiteral("付款金额："), Label_je);
    form->addRow(Label_zt);
    form->addRow(QStringLiteral("扫付款码："), Edit_code);
    top->addLayout(form);
    RadioButton_zfb = new QRadioButton(QStringLiteral("支付宝扫码(F1)"), this);
    RadioButton_zfb->setObjectName(QStringLiteral("RadioButton_zfb"));
    RadioButton_wx = new QRadioButton(QStringLiteral("微信扫码(F2)"), this);
    RadioButton_wx->setObjectName(QStringLiteral("RadioButton_wx"));
    RadioButton_zfb->setChecked(true);
    // Hidden, yet still the state behind pay_type: record() reads RadioButton_wx, while pay() and
    // the F1/F2 keys set the pair.
    RadioButton_zfb->hide();
    RadioButton_wx->hide();
    top->addWidget(RadioButton_zfb);
    top->addWidget(RadioButton_wx);
    auto* buttons = new QHBoxLayout;
    Button_pay = Picker::button(this, "Button_pay", QStringLiteral("付款"));
    Button_quit = Picker::button(this, "Button_quit", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(Button_pay);
    buttons->addWidget(Button_quit);
    top->addLayout(buttons);

    Timer1.setInterval(5000);
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, &TF_Sbzf::query);
    // Enter goes through the button, not straight to pay(): click() does nothing on a disabled
    // button, so Enter cannot send a second payment this way once paid() has disabled it.
    connect(Edit_code, &QLineEdit::returnPressed, Button_pay, &QPushButton::click);
    connect(Button_pay, &QPushButton::clicked, this, &TF_Sbzf::pay);
    connect(Button_quit, &QPushButton::clicked, this, &QDialog::reject);
}

// The caller must set xfje before showing the dialog, because the label is filled here. The
// merchant fields are read again at each show, so changed settings apply without building a new
// dialog.
void TF_Sbzf::showEvent(QShowEvent* event)
{
    Label_je->setText(xfje.toString(2));
    const tp::IniFile ini = U_Public::SysSetupIni();
    m_shh = jm(ini.ReadString(kPaySection, QStringLiteral("Sb_Shh")));
    m_zdh = jm(ini.ReadString(kPaySection, QStringLiteral("Sb_Zdh")));
    m_lp = jm(ini.ReadString(kPaySection, QStringLiteral("Sb_Lp")));
    QDialog::showEvent(event);
    Edit_code->setFocus();
}

TsbPay TF_Sbzf::record() const
{
    TsbPay r;
    r.pay_type = RadioButton_wx->isChecked() ? QStringLiteral("010") : QStringLiteral("020");
    r.merchant_no = m_shh;
    r.terminal_id = m_zdh;
    r.key_sign = m_lp;
    r.terminal_trace = m_trace;
    r.out_trade_no = m_outTradeNo;
    return r;
}

void TF_Sbzf::paid()
{
    m_paid = true;
    Timer1.stop();
    Label_zt->setText(QStringLiteral("支付成功！"));
    Button_pay->setEnabled(false);
    QTimer::singleShot(closeDelayMs, this, &QDialog::accept);
}

void TF_Sbzf::pay()
{
    const QString code = Edit_code->text().trimmed();
    if (code.isEmpty()) {
        tp::Msg::Info(QStringLiteral("支付码不能为空！"));
        Edit_code->setFocus();
        return;
    }
    // Must run before record(), which turns the choice into pay_type: a code beginning with 1
    // gives "010", one beginning with 2 gives "020". With another first character the current
    // choice stands.
    if (code.startsWith(u'1')) RadioButton_wx->setChecked(true);
    else if (code.startsWith(u'2')) RadioButton_zfb->setChecked(true);
    // a new attempt stops waiting for the last one
    Timer1.stop();
    // Both stay empty unless the service answers 0 or 1, so after a refused attempt trace() is
    // empty and query() has nothing to ask about. The new trace lives only in r until then.
    m_trace.clear();
    m_outTradeNo.clear();
    TsbPay r = record();
    r.terminal_trace = newTrace();
    r.auth_no = code;
    r.total_fee = feeText(xfje.toDouble());
    QString out;
    switch (Sb_PayRecord(r, out)) {
    case 0:
        m_trace = r.terminal_trace;
        paid();
        break;
    case 1:
        m_trace = r.terminal_trace;
        m_outTradeNo = out;
        Label_zt->setText(QStringLiteral("支付中，请稍等"));
        Timer1.start();
        break;
    default:
        Edit_code->selectAll();
        Edit_code->setFocus();
        break;
    }
}

void TF_Sbzf::query()
{
    // Timer1 repeats, so it is stopped first and restarted only on answer 1; the next 5 seconds
    // thus count from the end of this query.
    Timer1.stop();
    if (m_trace.isEmpty()) return;
    switch (Sb_PayQuery(record())) {
    case 0: paid(); break;
    case 1:
        // Without the visibility test, a dialog closed during the query would start polling again
        // after done() had stopped the timer.
        if (isVisible()) Timer1.start();
        break;
    default: break;
    }
}

// Accept, reject and the window's close button all arrive here. If the cashier presses Esc while
// the success text is showing, r is 0 (Rejected) but m_paid is true, so the caller gets 1
// (Accepted).
void TF_Sbzf::done(int r)
{
    Timer1.stop();
    // once the service reported it paid, leaving early still hands the payment to checkout
    QDialog::done(m_paid ? QDialog::Accepted : r);
}

void TF_Sbzf::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: reject(); break;
    case Qt::Key_F1: RadioButton_zfb->setChecked(true); break;
    case Qt::Key_F2: RadioButton_wx->setChecked(true); break;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace pos
