/*
 * Builds the four-page payment dialog, fills it once from the settings file, and runs checks,
 * writing and test payments on the same boxes. checkAndSave() is the gate: the save button and the
 * test buttons go through it first, so a test runs only after what is on screen has been written.
 * A failed check ends in refuse(), which leads the user to the box concerned. A wallet test gets
 * its answer from one call, while the scan-to-pay test may stay pending; its trace and order
 * number are then kept in members and Timer1 asks again until the answer changes or the dialog
 * closes.
 */
#include "F_PaySetup.h"
#include "TavPayLib.h"
#include "U_Pay.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pos {

namespace {

// Put on both the private-key copy and the settings file: the owner may read and write, group and
// others get no access.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The name becomes the object name. The length limit applies to typed, pasted and loaded text
// alike, so anything longer is cut to its first 60 characters unless the caller raises the limit,
// as the constructor does for the key path.
QLineEdit* edit(const char* name, QWidget* parent, const QString& text = QString())
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(60); // what the scrambler keeps
    return e;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Goods title for all three payment pages: it fills the boxes when they are created and is the
// fallback when the settings hold no title.
const QString kTitle = QStringLiteral("Quenda软件消费");

// Text that does not parse as a number counts as zero, so an empty box and "abc" are both treated
// like "0.00", while "0.01" passes.
bool isZeroAmount(const QLineEdit* e)
{
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    return !ok || v == 0;
}

} // namespace

// The order of the sections matters: pages and boxes first, then the stored values, then the event
// filter and the signals. The filter loop sees just the line edits that exist when it runs, so a
// box created after it would miss the Enter handling.
TF_PaySetup::TF_PaySetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PaySetup"));
    setWindowTitle(QStringLiteral("支付设置"));
    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1);

    // Creates the three test widgets of a page and stores them in the members passed by reference,
    // but adds only the amount row. The returned function adds the code and button rows, which
    // lets a page put a row of its own in between.
    auto testLine = [](QFormLayout* f, QWidget* p, QLineEdit*& je, QLineEdit*& code, QPushButton*& test, const char* jeName,
                       const char* codeName, const char* testName) {
        je = edit(jeName, p, QStringLiteral("0.01"));
        code = edit(codeName, p);
        test = Picker::button(p, testName, QStringLiteral("测试支付"));
        f->addRow(QStringLiteral("付款金额："), je);
        // The closure holds copies of the pointers, taken after the members were set above, so it
        // can still run once this lambda has returned.
        return std::function<void()>([f, code, test] {
            f->addRow(QStringLiteral("扫描或输入付款码："), code);
            f->addRow(QString(), test);
        });
    };

    // Alipay
    auto* zfb = new QWidget(PageControl1);
    auto* zf = new QFormLayout(zfb);
    CheckBox_zfb = checkBox("CheckBox_zfb", QStringLiteral("启动支付宝支付功能"), zfb);
    CheckBox_zfbzf = checkBox("CheckBox_zfbzf", QStringLiteral("只使用支付宝结账功能，不启用扫码支付"), zfb);
    Edit_zfb_appid = edit("Edit_zfb_appid", zfb);
    Edit_zfb_subject = edit("Edit_zfb_subject", zfb, kTitle);
    Edit_zfb_private = edit("Edit_zfb_private", zfb);
    // This box holds a file path, which can be longer than the 60 characters edit() allows; a cut
    // path would make the key copy fail.
    Edit_zfb_private->setMaxLength(32767);
    // The path comes from the file picker or from the settings, not from typing.
    Edit_zfb_private->setReadOnly(true);
    Button_zfb_private = Picker::button(zfb, "Button_zfb_private", QStringLiteral("..."));
    zf->addRow(CheckBox_zfb);
    zf->addRow(CheckBox_zfbzf);
    zf->addRow(QStringLiteral("App ID："), Edit_zfb_appid);
    zf->addRow(QStringLiteral("商品标题："), Edit_zfb_subject);
    auto* pk = new QHBoxLayout;
    pk->addWidget(Edit_zfb_private, 1);
    pk->addWidget(Button_zfb_private);
    zf->addRow(QStringLiteral("私钥文件："), pk);
    // The second pair of parentheses runs the returned function at once, so amount, code and
    // button follow each other directly.
    testLine(zf, zfb, Edit_zfb_je, Edit_zfb_code, Button_zfb_test, "Edit_zfb_je", "Edit_zfb_code", "Button_zfb_test")();
    PageControl1->addTab(zfb, QStringLiteral("支付宝授权及配置"));

    // WeChat Pay
    auto* wx = new QWidget(PageControl1);
    auto* wf = new QFormLayout(wx);
    CheckBox_wx = checkBox("CheckBox_wx", QStringLiteral("启动微信支付功能"), wx);
    CheckBox_wxzf = checkBox("CheckBox_wxzf", QStringLiteral("只使用微信结账功能，不启用扫码支付"), wx);
    Edit_wx_appid = edit("Edit_wx_appid", wx);
    Edit_wx_body = edit("Edit_wx_body", wx, kTitle);
    Edit_wx_mchid = edit("Edit_wx_mchid", wx);
    Edit_wx_key = edit("Edit_wx_key", wx);
    Edit_wx_key->setEchoMode(QLineEdit::Password);
    wf->addRow(CheckBox_wx);
    wf->addRow(CheckBox_wxzf);
    wf->addRow(QStringLiteral("公众号ID："), Edit_wx_appid);
    wf->addRow(QStringLiteral("商品标题："), Edit_wx_body);
    wf->addRow(QStringLiteral("商 户 号："), Edit_wx_mchid);
    wf->addRow(QStringLiteral("密钥(Key)："), Edit_wx_key);
    testLine(wf, wx, Edit_wx_je, Edit_wx_code, Button_wx_test, "Edit_wx_je", "Edit_wx_code", "Button_wx_test")();
    PageControl1->addTab(wx, QStringLiteral("微信授权及配置"));

    // scan-to-pay
    auto* sb = new QWidget(PageControl1);
    auto* sf = new QFormLayout(sb);
    CheckBox_sb = checkBox("CheckBox_sb", QStringLiteral("启动扫呗扫码支付"), sb);
    Edit_sb_shh = edit("Edit_sb_shh", sb);
    Edit_sb_zdh = edit("Edit_sb_zdh", sb);
    Edit_sb_lp = edit("Edit_sb_lp", sb);
    Edit_sb_lp->setEchoMode(QLineEdit::Password);
    Edit_sb_spbt = edit("Edit_sb_spbt", sb, kTitle);
    sf->addRow(CheckBox_sb);
    sf->addRow(QStringLiteral("商户号："), Edit_sb_shh);
    sf->addRow(QStringLiteral("终端号："), Edit_sb_zdh);
    sf->addRow(QStringLiteral("令  牌："), Edit_sb_lp);
    sf->addRow(QStringLiteral("商品标题："), Edit_sb_spbt);
    sf->addRow(new QLabel(QStringLiteral("说明：\n商户号、终端号和令牌由软件供应商提供，\n请向软件供应商索取，\n填写后保存并测试。"), sb));
    // Here the rest is held back until the payment method has been added, which gives the rows
    // amount, method, code, button.
    auto rest = testLine(sf, sb, Edit_sb_je, Edit_sb_code, Button_sb_test, "Edit_sb_je", "Edit_sb_code", "Button_sb_test");
    ComboBox_sb_fs = new QComboBox(sb);
    ComboBox_sb_fs->setObjectName(QStringLiteral("ComboBox_sb_fs"));
    // The position in this list is the index into codes[] in scanPayType(); adding or moving an
    // entry means changing that table and its bound as well.
    ComboBox_sb_fs->addItems({QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("qq钱包"), QStringLiteral("京东钱包"),
                              QStringLiteral("口碑"), QStringLiteral("银联二维码")});
    sf->addRow(QStringLiteral("付款方式："), ComboBox_sb_fs);
    rest();
    PageControl1->addTab(sb, QStringLiteral("扫呗支付配置"));

    // the receipt after a payment
    auto* pr = new QWidget(PageControl1);
    auto* pf = new QFormLayout(pr);
    CheckBox_xp = checkBox("CheckBox_xp", QStringLiteral("支付成功后打印小票"), pr);
    ComboBox_print = new QComboBox(pr);
    ComboBox_print->setObjectName(QStringLiteral("ComboBox_print"));
    ComboBox_print->addItems(tp::rawprint::printers());
    // Starts with no printer chosen, so that checkAndSave() can tell a real choice from the first
    // entry of the list.
    ComboBox_print->setCurrentIndex(-1);
    CheckBox_qz = checkBox("CheckBox_qz", QStringLiteral("自动切纸"), pr);
    Edit_mdid = edit("Edit_mdid", pr);
    Edit_mdmc = edit("Edit_mdmc", pr);
    SpinBox_fs = new QSpinBox(pr);
    SpinBox_fs->setObjectName(QStringLiteral("SpinBox_fs"));
    SpinBox_fs->setRange(0, 99);
    SpinBox_fs->setValue(1);
    SpinBox_kh = new QSpinBox(pr);
    SpinBox_kh->setObjectName(QStringLiteral("SpinBox_kh"));
    SpinBox_kh->setRange(0, 99);
    SpinBox_kh->setValue(10);
    pf->addRow(CheckBox_xp);
    pf->addRow(QStringLiteral("选择打印机："), ComboBox_print);
    pf->addRow(CheckBox_qz);
    pf->addRow(QStringLiteral("门店代码："), Edit_mdid);
    pf->addRow(QStringLiteral("门店名称："), Edit_mdmc);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("打印"), pr));
    copies->addWidget(SpinBox_fs);
    copies->addWidget(new QLabel(QStringLiteral("张小票"), pr));
    copies->addWidget(new QLabel(QStringLiteral("小票结尾留"), pr));
    copies->addWidget(SpinBox_kh);
    copies->addWidget(new QLabel(QStringLiteral("行空行"), pr));
    pf->addRow(copies);
    PageControl1->addTab(pr, QStringLiteral("打印设置"));

    auto* buttons = new QHBoxLayout;
    Button_save = Picker::button(this, "Button_save", QStringLiteral("保存"));
    Button_quit = Picker::button(this, "Button_quit", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(Button_save);
    buttons->addWidget(Button_quit);
    top->addLayout(buttons);

    // the settings as saved: a wallet's merchant values only while it is on and scans
    const tp::IniFile ini = U_Public::SysSetupIni();
    const QString s = kPaySection;
    auto str = [&](const char* k, const QString& def = QString()) { return ini.ReadString(s, QString::fromLatin1(k), def); };
    CheckBox_zfb->setChecked(ini.ReadBool(s, QStringLiteral("Zfb"), false));
    CheckBox_zfbzf->setChecked(ini.ReadBool(s, QStringLiteral("Zfbzf"), false));
    // With Zfb on and Zfbzf on as well this block is skipped, and the boxes keep their defaults
    // even if the file still holds older values. Switching to scanning later in the same dialog
    // therefore means filling them in again.
    if (CheckBox_zfb->isChecked() && !CheckBox_zfbzf->isChecked()) {
        // The same jm() call is used here and when writing, so the scheme depends on it undoing
        // itself: applied to a stored value it has to give back the text that was typed.
        Edit_zfb_appid->setText(jm(str("Zfb_Appid")));
        Edit_zfb_subject->setText(str("Zfb_subject", kTitle));
        Edit_zfb_private->setText(str("Zfb_private"));
    }
    CheckBox_wx->setChecked(ini.ReadBool(s, QStringLiteral("Wx"), false));
    CheckBox_wxzf->setChecked(ini.ReadBool(s, QStringLiteral("Wxzf"), false));
    if (CheckBox_wx->isChecked() && !CheckBox_wxzf->isChecked()) {
        Edit_wx_appid->setText(jm(str("Wx_APP_ID")));
        Edit_wx_mchid->setText(jm(str("Wx_MCH_ID")));
        Edit_wx_key->setText(jm(str("Wx_KEYID")));
        Edit_wx_body->setText(str("Wx_body", kTitle));
    }
    CheckBox_sb->setChecked(ini.ReadBool(s, QStringLiteral("Sb"), false));
    if (CheckBox_sb->isChecked()) {
        Edit_sb_shh->setText(jm(str("Sb_Shh")));
        Edit_sb_zdh->setText(jm(str("Sb_Zdh")));
        Edit_sb_lp->setText(jm(str("Sb_Lp")));
        Edit_sb_spbt->setText(str("Sb_Spbt", kTitle));
    }
    CheckBox_xp->setChecked(ini.ReadBool(s, QStringLiteral("Xp"), false));
    if (CheckBox_xp->isChecked()) {
        // findText() gives -1 when the stored printer is not in the list; the box then shows no
        // choice and the next save asks for one.
        ComboBox_print->setCurrentIndex(ComboBox_print->findText(str("Print_Name")));
        CheckBox_qz->setChecked(ini.ReadBool(s, QStringLiteral("Qz"), false));
        Edit_mdid->setText(str("Mdid"));
        Edit_mdmc->setText(str("Mdmc"));
        SpinBox_fs->setValue(ini.ReadInteger(s, QStringLiteral("fs"), 1));
        SpinBox_kh->setValue(ini.ReadInteger(s, QStringLiteral("kh"), 10));
    }

    // The search goes down through all levels, so it also reaches the line edits inside the two
    // spin boxes; Enter there moves the focus on like in the other boxes.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    // Only the interval is set here. The timer starts when a scan-to-pay test is reported as
    // pending, and the first query comes five seconds after that.
    Timer1.setInterval(5000);
    connect(&Timer1, &QTimer::timeout, this, &TF_PaySetup::queryScan);
    // Picking a file only changes the path shown; the key itself is copied in checkAndSave().
    // Cancelling the picker gives an empty name and leaves the old path in place.
    connect(Button_zfb_private, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("SSL证书 (*.pem)"));
        if (!f.isEmpty()) Edit_zfb_private->setText(QDir::toNativeSeparators(f));
    });
    connect(Button_zfb_test, &QPushButton::clicked, this, [this] { testWallet(1); });
    connect(Button_wx_test, &QPushButton::clicked, this, [this] { testWallet(2); });
    connect(Button_sb_test, &QPushButton::clicked, this, &TF_PaySetup::testScan);
    connect(Button_save, &QPushButton::clicked, this, &TF_PaySetup::save);
    connect(Button_quit, &QPushButton::clicked, this, &QDialog::reject);
}

// Its result is false in every case, so that a failed check can report, move the user and leave
// checkAndSave() in a single return statement.
bool TF_PaySetup::refuse(const QString& text, QWidget* box)
{
    tp::Msg::Info(text);
    // Finds the page by ancestry, which works however deep the box is nested in layouts and also
    // for a button or combo box. The page is switched before the focus is set, so the focus lands
    // on something visible.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(box)) PageControl1->setCurrentIndex(i);
    box->setFocus();
    return false;
}

// Works in three stages: all the checks, then the key copy, then the settings. Since every refusal
// comes before the first write to the settings, a failed call leaves them as they were.
bool TF_PaySetup::checkAndSave()
{
    auto empty = [](const QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    // True only when the wallet is on and also takes scanned codes. A wallet used just for
    // checkout needs no merchant values, so they are neither checked nor written.
    const bool zfb = CheckBox_zfb->isChecked() && !CheckBox_zfbzf->isChecked();
    const bool wx = CheckBox_wx->isChecked() && !CheckBox_wxzf->isChecked();
    const bool sb = CheckBox_sb->isChecked();
    const bool xp = CheckBox_xp->isChecked();
    if (zfb) {
        if (empty(Edit_zfb_appid)) return refuse(QStringLiteral("支付宝App ID不能为空！"), Edit_zfb_appid);
        if (empty(Edit_zfb_subject)) return refuse(QStringLiteral("商品标题不能为空！"), Edit_zfb_subject);
        if (empty(Edit_zfb_private)) return refuse(QStringLiteral("请选择私钥文件！"), Button_zfb_private);
    }
    if (wx) {
        if (empty(Edit_wx_appid)) return refuse(QStringLiteral("公众号ID不能为空！"), Edit_wx_appid);
        if (empty(Edit_wx_body)) return refuse(QStringLiteral("商品标题不能为空！"), Edit_wx_body);
        if (empty(Edit_wx_mchid)) return refuse(QStringLiteral("商户号不能为空！"), Edit_wx_mchid);
        if (empty(Edit_wx_key)) return refuse(QStringLiteral("密钥不能为空！"), Edit_wx_key);
    }
    if (sb) {
        if (empty(Edit_sb_shh)) return refuse(QStringLiteral("商户号不能为空！"), Edit_sb_shh);
        if (empty(Edit_sb_zdh)) return refuse(QStringLiteral("终端号不能为空！"), Edit_sb_zdh);
        if (empty(Edit_sb_lp)) return refuse(QStringLiteral("令牌不能为空！"), Edit_sb_lp);
        if (empty(Edit_sb_spbt)) return refuse(QStringLiteral("商品标题不能为空！"), Edit_sb_spbt);
    }
    if (xp && ComboBox_print->currentIndex() < 0) return refuse(QStringLiteral("请选择打印机！"), ComboBox_print);

    if (zfb) {
        // the key the payment library reads, beside the program and for its owner only; a copy that
        // fails stops the save
        const QString target = QDir(U_Public::ProgramFolder()).filePath(QStringLiteral("rsa_private_key.pem"));
        // The box shows the path with the platform's separators, so it is turned back to Qt's form
        // before opening.
        QFile source(QDir::fromNativeSeparators(Edit_zfb_private->text()));
        // QSaveFile writes to a temporary file and replaces the target only at commit(), so a copy
        // that breaks off leaves the previous key in place.
        QSaveFile out(target);
        QString why;
        // When the file picked is already the one beside the program there is nothing to copy, and
        // only its permissions are set. Otherwise the chain below stops at the first step that
        // fails and keeps its error text. The permissions are narrowed before the key is written,
        // so its bytes are never in a file open to others.
        if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
            if (!source.open(QIODevice::ReadOnly)) why = source.errorString();
            else if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(kOwnerOnly) || out.write(source.readAll()) < 0 || !out.commit())
                why = out.errorString();
        } else {
            QFile::setPermissions(target, kOwnerOnly);
        }
        if (!why.isEmpty()) return refuse(QStringLiteral("私钥文件复制失败：") + why, Button_zfb_private);
    }

    tp::IniFile ini = U_Public::SysSetupIni();
    const QString s = kPaySection;
    auto put = [&](const char* k, const QString& v) { ini.WriteString(s, QString::fromLatin1(k), v); };
    // The switches are written in every case, the values below only for what is in use. Values
    // stored earlier are not erased when a wallet is turned off.
    ini.WriteBool(s, QStringLiteral("Zfb"), CheckBox_zfb->isChecked());
    ini.WriteBool(s, QStringLiteral("Zfbzf"), CheckBox_zfbzf->isChecked());
    if (zfb) {
        put("Zfb_Appid", jm(Edit_zfb_appid->text().trimmed()));
        put("Zfb_subject", Edit_zfb_subject->text().trimmed());
        // The path as picked is stored, not the path of the copy. The next save reads that file
        // again, so it has to stay where it was unless it is the copy itself.
        put("Zfb_private", Edit_zfb_private->text());
    }
    ini.WriteBool(s, QStringLiteral("Wx"), CheckBox_wx->isChecked());
    ini.WriteBool(s, QStringLiteral("WxZf"), CheckBox_wxzf->isChecked());
    if (wx) {
        put("Wx_APP_ID", jm(Edit_wx_appid->text().trimmed()));
        put("Wx_MCH_ID", jm(Edit_wx_mchid->text().trimmed()));
        put("Wx_KEYID", jm(Edit_wx_key->text().trimmed()));
        put("Wx_body", Edit_wx_body->text().trimmed());
    }
    ini.WriteBool(s, QStringLiteral("Sb"), sb);
    if (sb) {
        put("Sb_Shh", jm(Edit_sb_shh->text().trimmed()));
        put("Sb_Zdh", jm(Edit_sb_zdh->text().trimmed()));
        put("Sb_Lp", jm(Edit_sb_lp->text().trimmed()));
        put("Sb_Spbt", Edit_sb_spbt->text().trimmed());
    }
    ini.WriteBool(s, QStringLiteral("Xp"), xp);
    if (xp) {
        QString name = ComboBox_print->currentText();
        // Keeps only what follows " on " in a printer entry: for "A on B" the match is at 1, and
        // mid(5) leaves "B". A name without it is stored whole.
        const int on = int(name.indexOf(QLatin1String(" on ")));
        if (on >= 0) name = name.mid(on + 4);
        put("Print_Name", name);
        ini.WriteBool(s, QStringLiteral("Qz"), CheckBox_qz->isChecked());
        put("Mdid", Edit_mdid->text().trimmed());
        put("Mdmc", Edit_mdmc->text().trimmed());
        ini.WriteInteger(s, QStringLiteral("fs"), SpinBox_fs->value());
        ini.WriteInteger(s, QStringLiteral("kh"), SpinBox_kh->value());
    }
    // the merchant values are in this file
    QFile::setPermissions(ini.FileName(), kOwnerOnly);
    return true;
}

// The dialog closes only after a successful write; after a refusal it stays open with the input
// intact.
void TF_PaySetup::save()
{
    if (!checkAndSave()) return;
    tp::Msg::Info(QStringLiteral("保存完成！"));
    accept();
}

// The settings are already stored when the amount and code are checked, so a test that is refused
// or fails still leaves them saved.
void TF_PaySetup::testWallet(int wallet)
{
    if (!checkAndSave()) return;
    QLineEdit* je = wallet == 1 ? Edit_zfb_je : Edit_wx_je;
    QLineEdit* code = wallet == 1 ? Edit_zfb_code : Edit_wx_code;
    if (isZeroAmount(je)) {
        refuse(QStringLiteral("请输入正确的测试金额！"), je);
        return;
    }
    if (code->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("请输入或扫描支付码！"), code);
        return;
    }
    if (!TavPay::available()) {
        tp::Msg::Info(QStringLiteral("支付库不可用，不能测试支付！") + u'\n' + TavPay::problem());
        return;
    }
    // The inner block ends the busy cursor before the result message appears.
    bool paid = false;
    {
        tp::BusyCursor busy;
        // The order number is "FB" plus fourteen digits of local time down to the second, so two
        // tests started within one second would share a number.
        paid = TavPay::pay(wallet == 1 ? TavPay::Alipay : TavPay::WeChat, code->text(),
                           QStringLiteral("FB") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")),
                           QStringLiteral("admin"), je->text().trimmed().toDouble());
    }
    tp::Msg::Info(paid ? QStringLiteral("支付成功！") : QStringLiteral("支付失败！"));
}

// Turns the chosen method into the code sent with the payment: index 2 gives "060", index 5 gives
// "110". With nothing chosen the index is -1 and the first code is used, which also keeps the
// table from being read out of range.
QString TF_PaySetup::scanPayType() const
{
    static const char* codes[] = {"010", "020", "060", "080", "090", "110"};
    const int i = ComboBox_sb_fs->currentIndex();
    return i >= 0 && i < 6 ? QString::fromLatin1(codes[i]) : QStringLiteral("010");
}

// Sends one payment with the values in the boxes. Result 0 means paid and 1 means pending; for
// other results nothing is shown here and no query follows.
void TF_PaySetup::testScan()
{
    if (!checkAndSave()) return;
    if (!CheckBox_sb->isChecked()) {
        refuse(QStringLiteral("请先启用扫呗扫码支付功能！"), CheckBox_sb);
        return;
    }
    if (isZeroAmount(Edit_sb_je)) {
        refuse(QStringLiteral("请输入正确的测试金额！"), Edit_sb_je);
        return;
    }
    if (Edit_sb_code->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("请输入或扫描支付码！"), Edit_sb_code);
        return;
    }
    // Ends the polling of an earlier test, so that its timer cannot fire while the new payment is
    // being sent.
    Timer1.stop();
    TsbPay r;
    r.pay_type = scanPayType();
    r.terminal_trace = newTrace();
    r.auth_no = Edit_sb_code->text().trimmed();
    r.total_fee = feeText(Edit_sb_je->text().trimmed().toDouble());
    r.merchant_no = Edit_sb_shh->text();
    r.terminal_id = Edit_sb_zdh->text();
    r.key_sign = Edit_sb_lp->text();
    QString out;
    switch (Sb_PayRecord(r, out)) {
    case 0: tp::Msg::Info(QStringLiteral("支付成功！")); break;
    case 1:
        // queryScan() needs both values to ask about this same payment, so they are stored before
        // the timer starts.
        sbTrace = r.terminal_trace;
        sbOrder = out;
        tp::Msg::Info(QStringLiteral("支付中，请稍等！"));
        Timer1.start();
        break;
    default: break;
    }
}

void TF_PaySetup::queryScan()
{
    // Stopped for the length of the query and of its message, so ticks cannot overlap; only a
    // pending answer starts the timer again.
    Timer1.stop();
    TsbPay r;
    r.pay_type = scanPayType();
    // Trace and order number belong to the pending test, while the method and merchant values are
    // taken from the boxes as they stand at this tick.
    r.terminal_trace = sbTrace;
    r.out_trade_no = sbOrder;
    r.merchant_no = Edit_sb_shh->text();
    r.terminal_id = Edit_sb_zdh->text();
    r.key_sign = Edit_sb_lp->text();
    switch (Sb_PayQuery(r)) {
    case 0: tp::Msg::Info(QStringLiteral("支付成功！")); break;
    case 1: Timer1.start(); break;
    default: break;
    }
}

// Enter in a code box starts that page's test, which suits scanners that end a code with Enter. In
// the other line edits it moves to the next field.
bool TF_PaySetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == Edit_zfb_code) Button_zfb_test->click();
            else if (watched == Edit_wx_code) Button_wx_test->click();
            else if (watched == Edit_sb_code) Button_sb_test->click();
            else focusNextChild();
            // Swallows the key, since a dialog that receives Enter may press its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject() and closing the window all pass through here, so the timer needs stopping in
// this one place.
void TF_PaySetup::done(int r)
{
    // a test payment still being paid is not queried once the dialog has closed
    Timer1.stop();
    QDialog::done(r);
}

void TF_PaySetup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) reject();
    else QDialog::keyPressEvent(event);
}

} // namespace pos
