/*
 * Runs the checkout dialogs that charge a wallet or take a note for another kind of payment, each
 * giving its outcome as the QDialog result. The caller sets ssje before a wallet dialog is shown,
 * since showEvent writes it to the label and save charges it. save confirms at once in the
 * record-only state; otherwise it needs a payer code and hands code, order number and amount to
 * TavPay, accepting after a successful charge. TF_Qtfk makes no payment call and leaves its labels
 * and note to the caller.
 */
#include "F_ZfbFk.h"
#include "U_Pay.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

// "保存" and "退出(Esc)" at the foot of a payment dialog
static void saveAndQuit(QDialog* d, QVBoxLayout* top, QPushButton*& save, QPushButton*& quit)
{
    auto* buttons = new QHBoxLayout;
    // save and quit are references to the caller's fields, so both are filled when this returns
    // and can be connected right after. Only quit is wired here, because the save action differs:
    // TF_WalletFk runs its own save, TF_Qtfk accepts directly.
    save = Picker::button(d, "Button_save", QStringLiteral("保存"));
    quit = Picker::button(d, "Button_quit", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    top->addLayout(buttons);
    QObject::connect(quit, &QPushButton::clicked, d, &QDialog::reject);
}

TF_WalletFk::TF_WalletFk(TavPay::Wallet wallet, QWidget* parent) : QDialog(parent), m_wallet(wallet)
{
    const bool alipay = wallet == TavPay::Alipay;
    setObjectName(alipay ? QStringLiteral("F_ZfbFk") : QStringLiteral("F_WxFk"));
    setWindowTitle(alipay ? QStringLiteral("支付宝付款") : QStringLiteral("微信付款"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Three letters and 14 digits, 17 characters in all, exact to the second. The text is made
    // once, so a second attempt in the same dialog sends the same order number.
    Label_ddh = new QLabel((alipay ? QStringLiteral("ZFK") : QStringLiteral("WFK")) +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")),
                           this);
    Label_ddh->setObjectName(QStringLiteral("Label_ddh"));
    Label_je = new QLabel(this);
    Label_je->setObjectName(QStringLiteral("Label_je"));
    Edit_code = new QLineEdit(this);
    Edit_code->setObjectName(QStringLiteral("Edit_code"));
    Label_code = new QLabel(QStringLiteral("扫付款码："), this);
    form->addRow(QStringLiteral("订 单 号："), Label_ddh);
    form->addRow(QStringLiteral("付款金额："), Label_je);
    form->addRow(Label_code, Edit_code);
    top->addLayout(form);
    Label_hint = new QLabel(alipay ? QStringLiteral("未启动支付宝扫码功能，请直接保存。") : QStringLiteral("未启动微信扫码功能，请直接保存。"), this);
    Label_hint->setObjectName(QStringLiteral("Label_hint"));
    Label_hint->setStyleSheet(QStringLiteral("color: red"));
    top->addWidget(Label_hint);
    saveAndQuit(this, top, Button_save, Button_quit);

    // Read once per dialog, so a changed setting counts from the next dialog on. Without the key
    // the result is false and a payer code is asked for.
    m_recordOnly = U_Public::SysSetupIni().ReadBool(kPaySection, alipay ? QStringLiteral("Zfbzf") : QStringLiteral("Wxzf"), false);
    Label_hint->setVisible(m_recordOnly);
    Label_code->setVisible(!m_recordOnly);
    Edit_code->setVisible(!m_recordOnly);

    // A scanner that ends its input with Return thus starts the payment without a further key.
    connect(Edit_code, &QLineEdit::returnPressed, Button_save, &QPushButton::click);
    connect(Button_save, &QPushButton::clicked, this, &TF_WalletFk::save);
}

QString TF_WalletFk::orderNo() const { return Label_ddh->text(); }

// The amount is written here and not in the constructor, because ssje is assigned after
// construction.
void TF_WalletFk::showEvent(QShowEvent* event)
{
    Label_je->setText(ssje.toString(2) + (m_wallet == TavPay::WeChat ? QStringLiteral("元") : QString()));
    QDialog::showEvent(event);
    Edit_code->setFocus();
}

void TF_WalletFk::save()
{
    // Must come before the code check: in this state the code field is hidden and stays empty.
    if (m_recordOnly) {
        accept();
        return;
    }
    const QString code = Edit_code->text().trimmed();
    if (code.isEmpty()) {
        tp::Msg::Info(QStringLiteral("付款码不能为空！"));
        Edit_code->setFocus();
        return;
    }
    // Nothing to charge, so the library is not needed; a code has still been asked for by this
    // point.
    if (ssje.isZero()) {
        accept();
        return;
    }
    if (!TavPay::available()) {
        // without the payment library the wallets cannot charge; the till goes on
        tp::Msg::Info(QStringLiteral("支付库不可用，不能扫码付款！") + u'\n' + TavPay::problem());
        return;
    }
    bool paid = false;
    {
        // The inner block ends the wait cursor before a result box opens.
        tp::BusyCursor busy;
        paid = TavPay::pay(m_wallet, code, orderNo(), U_Public::U_Name, ssje.toDouble());
    }
    if (paid) {
        tp::Msg::Info(QStringLiteral("支付成功！"));
        accept();
    } else {
        tp::Msg::Info(QStringLiteral("支付失败！"));
        // The dialog stays open after a failure, and the selected text is replaced by the next
        // scan.
        Edit_code->selectAll();
        Edit_code->setFocus();
    }
}

void TF_WalletFk::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) reject();
    else QDialog::keyPressEvent(event);
}

TF_Qtfk::TF_Qtfk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Qtfk"));
    setWindowTitle(QStringLiteral("其它支付1"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Label_je = new QLabel(this);
    Label_je->setObjectName(QStringLiteral("Label_je"));
    Label_fs = new QLabel(this);
    Label_fs->setObjectName(QStringLiteral("Label_fs"));
    Edit_bz = new QLineEdit(this);
    Edit_bz->setObjectName(QStringLiteral("Edit_bz"));
    form->addRow(QStringLiteral("付款金额："), Label_je);
    form->addRow(QStringLiteral("支付方式："), Label_fs);
    form->addRow(QStringLiteral("备注信息："), Edit_bz);
    top->addLayout(form);
    saveAndQuit(this, top, Button_save, Button_quit);
    connect(Edit_bz, &QLineEdit::returnPressed, Button_save, &QPushButton::click);
    // The note is not checked, so an empty one is accepted as well.
    connect(Button_save, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_Qtfk::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) reject();
    else QDialog::keyPressEvent(event);
}

} // namespace pos
