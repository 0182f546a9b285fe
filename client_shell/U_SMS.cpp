/*
 * Sends text messages through one shared gateway object and records the outcome. The gateway calls
 * made here hold one lock around that object, while session globals, the dialog, the status label
 * and the log row are touched only through a hand-over to the user-interface thread. A background
 * send runs in a fixed order: settings reload and login, content check, send, then log row. The
 * query and statement routines are plugged in from outside, so the same code can serve different
 * programs; they must be set before settings can load or rows can be written.
 */
#include "U_SMS.h"

#include "F_Send_SMS.h"
#include "server_access/MsgService.h"
#include "client_shell/devices/SmsGateway.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsShell.h"
#include "U_Public_Session.h"
#include "U_Public_Setup.h"

#include <QApplication>
#include <QAtomicInt>
#include <QLabel>
#include <QPushButton>
#include <QThread>

namespace {

// Atomic because it is raised on the starting thread, lowered on the worker and read from
// elsewhere.
QAtomicInt g_running;

// A function-local static is built on first use, so a call during start-up cannot meet an
// unconstructed object. No lock guards it.
U_Public::SmsSql& sqlRoutines()
{
    static U_Public::SmsSql r;
    return r;
}

QString& defaultAddress()
{
    static QString a;
    return a;
}

// Amounts and points in their shortest decimal form: 12.5, 100, 35.
QString shortest(const tp::Currency& c)
{
    QString s = c.toString(4);
    // The point is tested first so that a whole number such as 100 keeps its own zeros. With four
    // decimals 12.5000 becomes 12.5, and 100.0000 loses its zeros and then the point that is left
    // over.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    // A tiny negative that rounds to zero would otherwise be printed with a sign.
    return s == u"-0" ? QStringLiteral("0") : s;
}

// Runs body on a thread of its own that deletes itself; counted until it ends.
void startBackground(const QString& name, std::function<void()> body)
{
    // Counted before the thread exists, so a caller that reads the count right after starting
    // cannot see 0 while the work is still to come.
    g_running.ref();
    QThread* t = QThread::create([body = std::move(body)] {
        body();
        g_running.deref();
    });
    t->setObjectName(name);
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

// The status pane the login result goes to: the main window's third pane, wherever it lives.
void showStatus(const QString& text)
{
    // The first top-level window holding a label of this name wins; without one the text is
    // dropped silently.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pane = w->findChild<QLabel*>(QStringLiteral("RzStatusPane3"))) {
            pane->setText(text);
            return;
        }
}

} // namespace

// ---- U_SMS ------------------------------------------------------------------------------------

namespace U_SMS {

int SMS_dl(const QString& SMS_AUser, const QString& SMS_APass, const QString& SMS_AHost)
{
    QMutexLocker lock(&tp::SmsGatewayLock());
    tp::SmsGateway& g = tp::smsGateway();
    // Logout and login share one hold of the lock, so no other thread can send between them on a
    // half-changed session.
    g.logout();
    return g.login(SMS_AHost, SMS_AUser, SMS_APass);
}

int SMS_Cxye(int& AFreePoints)
{
    QMutexLocker lock(&tp::SmsGatewayLock());
    return tp::smsGateway().balance(AFreePoints);
}

#ifndef TP_POS_BUILD
int SMS_Xgmm(const QString& ANewPwd)
{
    QMutexLocker lock(&tp::SmsGatewayLock());
    return tp::smsGateway().changePassword(ANewPwd);
}
#endif

int SMS_CheckContent(const QString& AMsg, QString& AErrorText)
{
    // Must come before the lock below: the reload takes the gateway lock itself and waits for the
    // user-interface thread, which must not happen while this thread holds the lock.
    U_Public::SMS_dl();
    QMutexLocker lock(&tp::SmsGatewayLock());
    AErrorText.clear();
    return tp::smsGateway().checkContent(AMsg, AErrorText);
}

QString SMS_ResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("发送完成！");
    case 7001: return QStringLiteral("数据校验错误！");
    case 7020: return QStringLiteral("余额不足！");
    case 7035: return QStringLiteral("短信内容无效！");
    case 7061: return QStringLiteral("部分号码或全部号码群发被拒绝！");
    case -10054: return QStringLiteral("用户未登录，请先登录！");
    case -3: return QStringLiteral("发送格式不正确！");
    case -2: return QStringLiteral("号码为空或发送内容为空！");
    case -1: return QStringLiteral("网络错误，或调用组件错误！");
    default: break;
    }
    // never the caller's earlier text: a stale success would log a failure as sent
    return QStringLiteral("发送失败，错误代码：%1").arg(code);
}

int SMS_Send(const QString& ATel, const QString& AMsg, QString& Fail_Tel, QString& SMS_Result_Str)
{
    int code;
    {
        QMutexLocker lock(&tp::SmsGatewayLock());
        // Emptied first so that numbers left from an earlier call cannot be read as failures of
        // this one.
        Fail_Tel.clear();
        code = tp::smsGateway().multiSend(ATel, AMsg, Fail_Tel);
    }
    SMS_Result_Str = SMS_ResultText(code);
    return code;
}

// Replaces every occurrence of each marker, in table order; markers that are not in the table stay
// in the text as they are. Amounts go through shortest, so 12.5000 reads 12.5, while points are
// plain integers.
QString FillTemplate(const Thyxx_SMS& r, const QDateTime& now)
{
    const QString num = QStringLiteral("%1");
    const std::pair<const char16_t*, QString> values[] = {
        {u"<会员卡号>", r.hykh},
        {u"<会员姓名>", r.hymc},
        {u"<交费金额>", shortest(r.jfje)},
        {u"<消费金额>", shortest(r.xfje)},
        {u"<累计消费>", shortest(r.ljxf)},
        {u"<本次积分>", num.arg(r.bcjf)},
        {u"<当前积分>", num.arg(r.dqjf)},
        {u"<卡内余额>", shortest(r.knje)},
        {u"<赠送金额>", shortest(r.zsje)},
        {u"<当前日期>", U_Public::DateToStr(now.date())},
        {u"<当前时间>", U_Public::TimeToStr(now.time())},
        {u"<会员生日>", r.hysr},
        {u"<兑换积分>", num.arg(r.dhjf)},
        {u"<客户名称>", r.khmc},
        {u"<应收金额>", shortest(r.ysje)},
        {u"<实收金额>", shortest(r.ssje)},
        {u"<优惠金额>", shortest(r.yhje)},
        {u"<欠款金额>", shortest(r.qkje)},
    };
    QString text = r.SMS_nr;
    for (const auto& [marker, value] : values) text.replace(QString::fromUtf16(marker), value, Qt::CaseSensitive);
    return text;
}

void SMS_Send_ts(const Thyxx_SMS& r)
{
    if (r.SMS_nr.trimmed().isEmpty()) return;
    // Capturing r by reference is sound only because RunOnUiThread returns after the lambda has
    // finished.
    U_Public::RunOnUiThread([&r] {
        const bool sendAtOnce = U_Public::SysSetupIni().ReadBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), false);
        TF_Send_SMS dlg(QApplication::activeWindow());
        dlg.setKind(r.Sms_lx);
        dlg.setMember(r.hykh, r.hymc);
        dlg.setPhone(r.lxdh);
        dlg.setText(FillTemplate(r));
        // The click runs the dialog's own send handler without showing the window, so both paths
        // share one sending routine. exec instead keeps the calling thread waiting until the
        // operator closes the dialog.
        if (sendAtOnce || !r.Send_zt) dlg.RzBitBtn1->click();
        else dlg.exec();
    });
}

void StartSender(const QString& phone, const QString& text, const QString& kind)
{
    // Phone, text and kind are captured by value because the caller's strings may be gone before
    // the thread runs.
    startBackground(QStringLiteral("sms-sender"), [phone = phone.trimmed(), text = text.trimmed(), kind] {
        QString result;
        QString errorText;
        const int check = SMS_CheckContent(text, errorText);
        // A rejected text is not sent, but it still gets a log row: the reason takes the place of
        // the send result. If the gateway gives no reason, the code is logged instead, so the row
        // does not end up blank.
        if (check != 0) {
            result = check == 10054 ? QStringLiteral("用户未登录！") : errorText;
            if (result.isEmpty()) result = QStringLiteral("短信内容检查未通过，错误代码：%1").arg(check);
        } else {
            QString failed;
            SMS_Send(phone, text, failed, result);
        }
        U_Public::RunOnUiThread([&] { U_Public::Update_SMS({phone, text, QString(), result, 1, kind}); });
    });
}

} // namespace U_SMS

// ---- U_Public ---------------------------------------------------------------------------------

namespace U_Public {

void RunOnUiThread(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Already on the target thread fn is called directly, since a blocking queued call to one's
    // own thread would deadlock.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

int SmsWorkRunning() { return g_running.loadAcquire(); }

void setSmsSql(SmsSql routines) { sqlRoutines() = std::move(routines); }

void startSmsBackground(const QString& name, std::function<void()> body) { startBackground(name, std::move(body)); }

QString defaultSmsAddress() { return defaultAddress(); }
void setDefaultSmsAddress(const QString& address) { defaultAddress() = address; }

QString SmsLoginText(int code, int points)
{
    switch (code) {
    // Integer division drops the remainder: 125 points show as 12.
    case 0: return QStringLiteral("短信账号登录成功；短信余额：%1").arg(points / 10);
    case 7010: return QStringLiteral("短信账号登录失败：用户不存在！");
    case 7011: return QStringLiteral("短信账号登录失败：密码错误！");
    default: return QStringLiteral("短信账号登录失败：网络错误！");
    }
}

// Reads the first row only. A missing column gives empty text, 0 or false. With an empty table the
// account and templates keep their earlier values and the result is false, though the gateway
// address is still refreshed; a failed query changes nothing.
bool Load_SMS_Settings()
{
    tp::ClientDataSet ds;
    if (!sqlRoutines().select || !sqlRoutines().select(QStringLiteral("select * from SMS_SYS"), ds)) return false;
    bool autoLogin = false;
    if (!ds.IsEmpty()) {
        ds.First();
        auto text = [&ds](const char* f) {
            const tp::Field fld = ds.FindField(QString::fromLatin1(f));
            return fld ? fld.AsString() : QString();
        };
        auto flag = [&ds](const char* f) {
            const tp::Field fld = ds.FindField(QString::fromLatin1(f));
            return fld ? fld.AsBoolean() : false;
        };
        SMS_Name = text("SMS_Name");
        SMS_Pass = text("SMS_Pass");
        const tp::Field net = ds.FindField(QStringLiteral("net"));
        SMS_Net = net ? net.AsInteger() : 0;
        autoLogin = flag("Auto_dl");
        hysr_SMS = flag("hysr");
        hyxf_SMS = flag("hyxf");
        hyjf_SMS = flag("hyjf");
        dhjf_SMS = flag("dhjf");
        khxf_sms = flag("khxf");
        khwx_SMS = flag("khwx");
        hysr_nr = text("hysr_nr");
        hyxf_nr = text("hyxf_nr");
        hyjf_nr = text("hyjf_nr");
        dhjf_nr = text("dhjf_nr");
        khxf_nr = text("khxf_nr");
        khwx_nr = text("khwx_nr");
    }
    Net_Str = Sys_SetupIni().ReadString(QStringLiteral("SMS"), QStringLiteral("Net"), defaultSmsAddress());
    return !SMS_Name.isEmpty() && autoLogin;
}

QString SmsLogin(const QString& account, const QString& password, const QString& address)
{
    int points = 0;
    const int code = U_SMS::SMS_dl(account, password, address);
    // The balance is asked only after a successful login, in a separate hold of the gateway lock.
    if (code == 0) U_SMS::SMS_Cxye(points);
    return SmsLoginText(code, points);
}

void SMS_dl()
{
    struct Login {
        bool wanted = false;
        QString account, password, address;
    } login;
    // Braced initialisers are evaluated left to right, so the settings are loaded before the
    // account, password and address are copied. The copies let the login below run on the calling
    // thread without reading session globals there.
    RunOnUiThread([&login] { login = {Load_SMS_Settings(), SMS_Name, SMS_Pass, Net_Str}; });
    if (!login.wanted) return;
    const QString status = SmsLogin(login.account, login.password, login.address);
    RunOnUiThread([&status] { showStatus(status); });
}

void Update_SMS(const TUpdate_SMS& r)
{
    if (!sqlRoutines().exec) return;
    tp::BusyCursor busy;
    // The time comes from this computer's clock, not from the server.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // the result and name columns hold 50 characters; a gateway's own explanation, a member's name
    // may be longer
    const QString zt = r.zt.left(50);
    // both programs route the statement their own way (the terminal also off-line)
    sqlRoutines().exec(tp::Statements::shell::smsRecordAdd, {now, r.Tel, r.nr, r.M_Name.left(50), zt, U_Name, r.sl, r.bz});
}

} // namespace U_Public
