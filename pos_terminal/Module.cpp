/*
 * Connects the terminal's dialogs and devices to the code that calls them, then runs the program.
 * Registration stores functions, not windows: a dialog is built when it is asked for, and the
 * receipt, drawer, display and payment hooks are likewise called later. Several of these functions
 * look up the sale window when they run, so registration can come before runPosTerminal makes it.
 * The run part sets the language, stops a second instance and stays in the message loop until the
 * program ends.
 */
#include "Module.h"
#include "COM_KX.h"
#include "F_Data_Update.h"
#include "F_Form1.h"
#include "F_POS_th.h"
#include "F_jb.h"
#include "F_xsjl.h"
#include "F_Update_Server.h"
#include "F_PaySetup.h"
#include "F_Sbzf.h"
#include "F_ZfbFk.h"
#include "F_bdxp.h"
#include "F_jz.h"
#include "F_dl_zt.h"
#include "F_xp.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_PosPrint.h"
#include "U_Pos_Sale.h"
#include "U_Update_Client.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/QtDialogsZh.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <QLocale>

void registerPosTerminalForms()
{
    // the terminal's own forms open directly; the dialogs of its keys register here as they come
    // the shared SMS routines read their settings and log what they sent through the routed SQL
    U_Public::setSmsSql({[](const QString& sql, tp::ClientDataSet& ds) { return pos::Select_SQL(sql, ds); },
                         [](const tp::Statements::Statement& st, const QList<QVariant>& values) { return pos::Exec_SQL(st, values); }});
    // download, upload, network switch, returns and shift
    FormRegistry::Register(tp::forms::TF_Data_Update, QStringLiteral("数据上传"), FormRegistry::modal<pos::TF_Data_Update>());
    FormRegistry::Register(tp::forms::TF_Update_Server, QStringLiteral("下载服务器数据"), FormRegistry::modal<pos::TF_Update_Server>());
    FormRegistry::Register(tp::forms::TF_Net_ZT, QStringLiteral("切换网络状态"), FormRegistry::modal<pos::TF_Net_ZT>());
    // The sale window is passed twice, as the object to work on and as the parent. The dereference
    // needs that window to exist when the form is opened.
    FormRegistry::Register(tp::forms::TF_POS_th, QStringLiteral("选择退货商品"),
                           FormRegistry::modal([] { return static_cast<QWidget*>(new pos::TF_POS_th(*pos::mainForm(), pos::mainForm())); }));
    // mainForm() is called inside the lambda, at opening time; at registration the sale window has
    // not been made yet.
    FormRegistry::Register(tp::forms::TF_jb, QStringLiteral("交班统计"),
                           FormRegistry::modal([] { return static_cast<QWidget*>(new pos::TF_jb(pos::mainForm(), pos::mainForm())); }, true));
    FormRegistry::Register(tp::forms::TF_xsjl, QStringLiteral("当班销售记录"),
                           FormRegistry::modal([] { return static_cast<QWidget*>(new pos::TF_xsjl(pos::mainForm())); }, true));
    // An array parameter arrives as a pointer, so the six choices are copied one by one, in the
    // same order, into the argument of Update_Client.
    pos::TF_dl_zt::updateClient = [](const bool g[6], QPlainTextEdit* log, QProgressBar* bar) {
        return pos::Update_Client({g[0], g[1], g[2], g[3], g[4], g[5]}, log, bar, pos::mainForm());
    };

    // receipts, drawer and customer display
    pos::Devices& dev = pos::devices();
    dev.printReceipt = [](const QString& djid, tp::Currency zl) { pos::PrintXP(djid, zl); };
    dev.openDrawer = pos::OpenQX;
    dev.display = [](int kind, double value) { pos::COM_KX::COM_Data(kind, value); };
    dev.clearDisplay = [] { pos::COM_KX::COM_Clear(); };
    FormRegistry::Register(tp::forms::TF_bdxp, QStringLiteral("补打小票"), FormRegistry::modal([] {
                               // the handler list of the sale window
                               QStringList handlers;
                               // Without a sale window the handler list stays empty and the dialog
                               // is still made.
                               if (pos::TForm1* f = pos::mainForm())
                                   for (int i = 0; i < f->ComboBox_jbr->count(); ++i) handlers << f->ComboBox_jbr->itemText(i);
                               auto* d = new pos::TF_bdxp(handlers, pos::mainForm());
                               d->OpenDj();
                               return static_cast<QWidget*>(d);
                           }));
    // wallets and scan-to-pay
    pos::PaymentDialogs& pay = pos::paymentDialogs();
    // Both dialogs share the base TF_WalletFk, so the amount and the order number are handled
    // once; a wallet other than Alipay gets TF_WxFk. On false orderNo is left as the caller had
    // it.
    pay.wallet = [](pos::PaymentDialogs::Wallet wallet, tp::Currency amount, QString& orderNo, QWidget* parent) {
        std::unique_ptr<pos::TF_WalletFk> d;
        if (wallet == pos::PaymentDialogs::Alipay) d = std::make_unique<pos::TF_ZfbFk>(parent);
        else d = std::make_unique<pos::TF_WxFk>(parent);
        d->ssje = amount;
        if (d->exec() != QDialog::Accepted) return false;
        orderNo = d->orderNo();
        return true;
    };
    pay.otherPayment = [](const QString& kind, tp::Currency amount, QString& note, QWidget* parent) {
        pos::TF_Qtfk d(parent);
        d.Label_fs->setText(kind);
        d.Label_je->setText(amount.toString(2));
        if (d.exec() != QDialog::Accepted) return false;
        // Closing the dialog merely hides it, and d lives to the end of the function, so its edit
        // can still be read after exec returns.
        note = d.Edit_bz->text();
        return true;
    };
    pay.scanToPay = [](tp::Currency amount, QString& orderNo, QWidget* parent) {
        pos::TF_Sbzf d(parent);
        d.xfje = amount;
        if (d.exec() != QDialog::Accepted) return false;
        orderNo = d.trace();
        return true;
    };
    FormRegistry::Register(tp::forms::TF_PaySetup, QStringLiteral("支付设置"), FormRegistry::modal([] {
                               return static_cast<QWidget*>(new pos::TF_PaySetup(pos::mainForm()));
                           }));
    // Registered as a plain function, not through modal: it returns no widget, and the Prepare
    // argument is ignored.
    FormRegistry::Register(tp::forms::TF_xp, QStringLiteral("小票或其它设置"),
                           [](const FormRegistry::Prepare&) { pos::openReceiptSettings(pos::mainForm()); });
}

int runPosTerminal()
{
    // Set before a window is built, since QLocale objects made earlier would keep the former
    // default.
    QLocale::setDefault(QLocale::system());
    // Qt's own dialogs (the password prompt, file and print dialogs) in Chinese, as in the back office
    U_Public::InstallQtTranslations();
    // Comes before the sale window, so a second start ends with code 0 without running FormCreate.
    if (!U_Public::CheckSingleInstance(QStringLiteral("TavPelmo_POS1"))) return 0;
    // Lives on the stack, so the window is destroyed after the message loop has ended and before
    // the exit code reaches the caller.
    pos::TForm1 form;
    if (!form.FormCreate()) return 0; // cancelling the wizard ends the program
    form.showMaximized();
    return QApplication::exec();
}
