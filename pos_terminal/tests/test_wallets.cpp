// Wallet payments: the scrambler, the payment library (a stand-in built in the tree, and missing),
// the wallet and other-payment dialogs, the payment settings with their checks and test payments,
// the scan-to-pay client against a local HTTPS server with a certificate authority made here, and
// a payment taken for a sale whose posting failed staying with the sale.
#include "F_PaySetup.h"
#include "F_Sbzf.h"
#include "F_ZfbFk.h"
#include "F_jz.h"
#include "F_qd.h"
#include "Module.h"
#include "TavPayLib.h"
#include "U_Pay.h"
#include "pos_test_support.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/U_Public_Setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTabWidget>
#include <QTimer>

using namespace pos;
using postest::whenModal;

namespace {

QStringList readLog(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // the library is handed texts in the printers' code page
    return tp::rawprint::fromPrinterText(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The stand-in library with a call log of its own.
struct StandIn {
    QTemporaryDir dir;
    QString log = dir.filePath("calls.log");
    StandIn()
    {
        qputenv("TAVPAY_STANDIN_LOG", log.toUtf8());
        TavPay::setLibraryPath(QStringLiteral(TAVPAY_STANDIN));
    }
    ~StandIn()
    {
        TavPay::setLibraryPath(QString());
        qunsetenv("TAVPAY_STANDIN_LOG");
    }
    QStringList calls() const { return readLog(log); }
};

// ---- a local HTTPS service with a certificate authority of its own ----

bool openssl(const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

struct Request {
    QString path;
    QByteArray contentType, contentEncoding, body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class PayService : public QObject {
public:
    QTemporaryDir dir;
    QSslServer server;
    QList<Request> requests;
    QList<QByteArray> answers; // one per request, in order
    bool ready = false;

    PayService()
    {
        const QString d = dir.path();
        QFile san(dir.filePath("san.cnf"));
        if (!san.open(QIODevice::WriteOnly)) return;
        san.write("subjectAltName=DNS:localhost\n");
        san.close();
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        if (!openssl(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Test Pay CA"}, d) ||
            !openssl(QStringList{"req"} + ec + QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=localhost"}, d) ||
            !openssl({"x509", "-req", "-in", "srv.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out", "srv.crt",
                      "-days", "2", "-extfile", "san.cnf"},
                     d))
            return;
        auto read = [&](const char* f) {
            QFile file(dir.filePath(f));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(read("srv.crt")));
        conf.setPrivateKey(QSslKey(read("srv.key"), QSsl::Ec));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(conf);
        // the terminal trusts the test's authority, as a real one trusts the system's
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificates(QSslCertificate::fromData(read("ca.crt")));
        QSslConfiguration::setDefaultConfiguration(client);
        connect(&server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto* s = qobject_cast<QSslSocket*>(server.nextPendingConnection())) serve(s);
        });
        ready = server.listen(QHostAddress::LocalHost, 0);
    }

    void serve(QSslSocket* s)
    {
        auto* buf = new QByteArray;
        connect(s, &QSslSocket::disconnected, s, [s, buf] {
            delete buf;
            s->deleteLater();
        });
        connect(s, &QSslSocket::readyRead, this, [this, s, buf] {
            buf->append(s->readAll());
            const int end = int(buf->indexOf("\r\n\r\n"));
            if (end < 0) return;
            const QList<QByteArray> head = buf->left(end).split('\n');
            Request r;
            qsizetype length = 0;
            r.path = QString::fromLatin1(head.value(0).split(' ').value(1));
            for (const QByteArray& h : head) {
                const QByteArray l = h.trimmed();
                const int colon = int(l.indexOf(':'));
                if (colon < 0) continue;
                const QByteArray name = l.left(colon).toLower(), value = l.mid(colon + 1).trimmed();
                if (name == "content-length") length = value.toLongLong();
                if (name == "content-type") r.contentType = value;
                if (name == "content-encoding") r.contentEncoding = value;
            }
            if (buf->size() < end + 4 + length) return;
            r.body = buf->mid(end + 4, length);
            buf->clear();
            requests.append(r);
            const QByteArray answer = answers.isEmpty() ? QByteArray("{}") : answers.takeFirst();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
            s->disconnectFromHost();
        });
    }
    quint16 port() const { return server.serverPort(); }
};

QByteArray answer(const char* ret, const char* result, const char* outTradeNo = "", const char* msg = "")
{
    return QByteArray("{\"return_code\":\"") + ret + "\",\"return_msg\":\"" + msg + "\",\"result_code\":\"" + result +
           "\",\"out_trade_no\":\"" + outTradeNo + "\"}";
}

struct ScanFixture : ::testing::Test {
    postest::ProgramFolder folder;
    PayService service;
    void SetUp() override
    {
        ASSERT_TRUE(service.ready) << "openssl or the TLS backend missing";
        tp::IniFile ini = folder.sysSetup();
        ini.WriteString(kPaySection, "Sb_Host", QStringLiteral("localhost:%1").arg(service.port()));
        ini.WriteBool(kPaySection, "Sb", true);
        ini.WriteString(kPaySection, "Sb_Shh", jm("M100"));
        ini.WriteString(kPaySection, "Sb_Zdh", jm("T200"));
        ini.WriteString(kPaySection, "Sb_Lp", jm("secret-token"));
        TF_Sbzf::closeDelayMs = 0;
    }
};

} // namespace

TEST(Scrambler, ValuesUpToSixtyComeBackAndTheKeyIsASetting)
{
    postest::ProgramFolder folder;
    const QString sixty = QString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567");
    ASSERT_EQ(sixty.size(), 60);
    for (const QString& v : {sixty, QStringLiteral("2088102169470000"), QStringLiteral("商户号-测试 A1"), QStringLiteral("a b"), QString()}) {
        const QString s = jm(v);
        if (!v.isEmpty()) {
            EXPECT_NE(s, v);
            for (QChar c : s) EXPECT_GT(c.unicode(), 32) << v.toStdString();
        }
        // stored in the settings file and read back
        folder.sysSetup().WriteString("TavPay", "X", s);
        EXPECT_EQ(jm(folder.sysSetup().ReadString("TavPay", "X")), v) << v.toStdString();
    }
    EXPECT_EQ(jm(jm(sixty + "XYZ")), sixty);        // longer values are cut to 60
    EXPECT_EQ(jm(jm(QStringLiteral("abc  "))), "abc"); // trailing blanks are lost
    const QString stored = jm("secret");
    folder.sysSetup().WriteInteger("TavPay", "Jm_Key", 0xE123);
    EXPECT_NE(jm(stored), "secret"); // written under another key: no longer unscrambled
    EXPECT_EQ(jm(jm("secret")), "secret");
}

TEST(ScanToPayRequest, SignatureBodyAndAmounts)
{
    EXPECT_EQ(MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(feeText(12.34), "1234");
    EXPECT_EQ(feeText(0.01), "1");
    EXPECT_EQ(feeText(100), "10000");
    EXPECT_TRUE(newTrace().contains(QRegularExpression("^Xs\\d{14}$")));

    TsbPay r{"010", "Xs20260101120000", "130000000000000001", "1234", "M100", "T200", "tok\"en", ""};
    const QString body = Sb_Union(r);
    const QRegularExpression shape(
        "^\\{\"pay_ver\":\"100\",\"pay_type\":\"010\",\"service_id\":\"010\",\"merchant_no\":\"M100\",\"terminal_id\":\"T200\","
        "\"terminal_trace\":\"Xs20260101120000\",\"terminal_time\":\"(\\d{14})\",\"auth_no\":\"130000000000000001\","
        "\"total_fee\":\"1234\",\"key_sign\":\"([0-9A-F]{32})\"\\}$");
    const auto m = shape.match(body);
    ASSERT_TRUE(m.hasMatch()) << body.toStdString();
    EXPECT_EQ(m.captured(2), MD5("pay_ver=100&pay_type=010&service_id=010&merchant_no=M100&terminal_id=T200&terminal_trace=Xs20260101120000"
                                 "&terminal_time=" + m.captured(1) + "&auth_no=130000000000000001&total_fee=1234&access_token=tok\"en"));
    EXPECT_FALSE(body.contains("tok")); // the token signs and is never sent

    r.out_trade_no = "O9";
    const QString q = Sb_QueryBody(r);
    const auto qm = QRegularExpression("\"terminal_time\":\"(\\d{14})\",\"out_trade_no\":\"O9\",\"key_sign\":\"([0-9A-F]{32})\"\\}$").match(q);
    ASSERT_TRUE(qm.hasMatch()) << q.toStdString();
    EXPECT_EQ(qm.captured(2), MD5("pay_ver=100&pay_type=010&service_id=010&merchant_no=M100&terminal_id=T200&terminal_trace=Xs20260101120000"
                                  "&terminal_time=" + qm.captured(1) + "&out_trade_no=O9&access_token=tok\"en"));

    // a payer code cannot break out of its string
    r.auth_no = "1\",\"total_fee\":\"1";
    EXPECT_EQ(QJsonDocument::fromJson(Sb_Union(r).toUtf8()).object().value("total_fee").toString(), "1234");
    r.key_sign.clear();
    EXPECT_TRUE(Sb_Union(r).isEmpty());
}

TEST_F(ScanFixture, AnswersOfThePaymentAndTheQuery)
{
    tp::MessageRecorder msgs;
    struct Row { QByteArray answer; int pay, query; bool message; };
    const Row rows[] = {
        {answer("01", "01"), 0, 0, false},
        {answer("01", "03", "O1"), 1, 1, false},
        {answer("01", "02", "", "余额不足"), -1, -1, true},
        {answer("02", "", "", "签名错误"), -1, -1, true},
        {answer("01", "09", "", "?"), -1, -1, false}, // not in the table: not paid
        {answer("03", "01"), -1, -1, false},
        {"not json", -1, -1, true},
    };
    TsbPay r{"020", newTrace(), "28000", "100", "M100", "T200", "secret-token", "O1"};
    const QString body = Sb_Union(r);
    for (const Row& row : rows) {
        service.answers = {row.answer, row.answer};
        msgs.clear();
        QString out;
        EXPECT_EQ(Sb_Pay(body, out), row.pay) << row.answer.toStdString();
        if (row.pay == 1) EXPECT_EQ(out, "O1");
        const int payMessages = msgs.count();
        EXPECT_EQ(Sb_PayQuery(r), row.query) << row.answer.toStdString();
        if (row.message) EXPECT_GE(payMessages, 1);
    }
    EXPECT_EQ(msgs.texts().value(0).isEmpty(), false);
    ASSERT_GE(service.requests.size(), 2);
    EXPECT_EQ(service.requests[0].path, "/lcsw/pay/100/barcodepay");
    EXPECT_EQ(service.requests[1].path, "/lcsw//pay/100/query");
    EXPECT_EQ(service.requests[0].contentType, "application/json");
    EXPECT_EQ(service.requests[0].contentEncoding, "utf-8");
    EXPECT_EQ(QString::fromUtf8(service.requests[0].body), body);
}

TEST_F(ScanFixture, WrongHostNameIsRefusedBeforeAnythingIsSent)
{
    tp::MessageRecorder msgs;
    folder.sysSetup().WriteString(kPaySection, "Sb_Host", QStringLiteral("127.0.0.1:%1").arg(service.port()));
    service.answers = {answer("01", "01")};
    QString out;
    TsbPay r{"020", newTrace(), "28000", "100", "M100", "T200", "secret-token", ""};
    EXPECT_EQ(Sb_Pay(Sb_Union(r), out), -1);
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_TRUE(service.requests.isEmpty());
    // a host setting cannot change the path the request goes to
    folder.sysSetup().WriteString(kPaySection, "Sb_Host", QStringLiteral("localhost:%1/x?").arg(service.port()));
    EXPECT_EQ(Sb_Pay(Sb_Union(r), out), -1);
    EXPECT_TRUE(msgs.last().request.text.startsWith(QStringLiteral("扫呗服务地址不正确")));
    EXPECT_TRUE(service.requests.isEmpty());
    folder.sysSetup().WriteString(kPaySection, "Sb_Host", "");
    EXPECT_EQ(Sb_Pay(Sb_Union(r), out), -1);
    EXPECT_TRUE(msgs.last().request.text.contains("Sb_Host"));
}

TEST_F(ScanFixture, DialogWaitsForThePaymentAndQueriesUntilItIsMade)
{
    tp::MessageRecorder msgs;
    service.answers = {answer("01", "03", "O77"), answer("01", "03", "O77"), answer("01", "01")};
    TF_Sbzf d;
    d.xfje = tp::Currency::fromDouble(12.34);
    d.Timer1.setInterval(20);
    d.show();
    EXPECT_EQ(d.Label_je->text(), "12.34");
    d.Button_pay->click();
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("支付码不能为空！"));
    d.Edit_code->setText(" 134567890123456789 "); // starts with 1: WeChat Pay, whatever was chosen
    d.Button_pay->click();
    EXPECT_EQ(d.Label_zt->text(), QStringLiteral("支付中，请稍等"));
    EXPECT_TRUE(d.Timer1.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(d.result(), int(QDialog::Accepted), 5000);
    EXPECT_EQ(d.Label_zt->text(), QStringLiteral("支付成功！"));
    ASSERT_EQ(service.requests.size(), 3);
    const QJsonObject pay = service.requests[0].json(), query = service.requests[2].json();
    EXPECT_EQ(pay.value("pay_type").toString(), "010");
    EXPECT_EQ(pay.value("total_fee").toString(), "1234");
    EXPECT_EQ(pay.value("auth_no").toString(), "134567890123456789");
    EXPECT_EQ(pay.value("merchant_no").toString(), "M100");
    EXPECT_EQ(query.value("terminal_trace").toString(), pay.value("terminal_trace").toString());
    EXPECT_EQ(query.value("out_trade_no").toString(), "O77");
    EXPECT_EQ(d.trace(), pay.value("terminal_trace").toString());
}

TEST_F(ScanFixture, AFailedQueryStopsTheTimerAndEscEndsTheWait)
{
    tp::MessageRecorder msgs;
    service.answers = {answer("01", "03", "O8"), answer("01", "03"), answer("01", "03"), answer("01", "02", "", "用户取消")};
    {
        TF_Sbzf d;
        d.xfje = tp::Currency::fromInt(5);
        d.Timer1.setInterval(20);
        d.show();
        d.Edit_code->setText("28000");
        d.Button_pay->click();
        QTRY_COMPARE_WITH_TIMEOUT(service.requests.size(), 4, 5000);
        QTest::qWait(100);
        EXPECT_FALSE(d.Timer1.isActive());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("支付失败！错误提示：用户取消"));
        EXPECT_EQ(service.requests[0].json().value("pay_type").toString(), "020");
    }
    service.requests.clear();
    service.answers = {answer("01", "03", "O9"), answer("01", "03")};
    TF_Sbzf d;
    d.xfje = tp::Currency::fromInt(5);
    d.Timer1.setInterval(200);
    d.show();
    d.Edit_code->setText("28000");
    d.Button_pay->click();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    QTest::qWait(400);
    EXPECT_EQ(service.requests.size(), 1); // no query after Esc
}

TEST_F(ScanFixture, SettingsTestPaymentSendsThePageAsTypedAndPollsIt)
{
    tp::MessageRecorder msgs;
    service.answers = {answer("01", "03", "O5"), answer("01", "01")};
    tp::rawprint::setPrinterSource([] { return QStringList{"Receipt"}; });
    TF_PaySetup d;
    tp::rawprint::setPrinterSource({});
    d.Timer1.setInterval(20);
    EXPECT_EQ(d.Edit_sb_lp->text(), "secret-token"); // unscrambled for the page
    EXPECT_EQ(d.Edit_sb_lp->echoMode(), QLineEdit::Password);
    d.Edit_sb_shh->setText("M300");
    d.ComboBox_sb_fs->setCurrentText(QStringLiteral("京东钱包"));
    d.Edit_sb_je->setText("0.5");
    d.Edit_sb_code->setText(" 28123 ");
    QTest::keyClick(d.Edit_sb_code, Qt::Key_Return);
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("支付中，请稍等！"));
    QTRY_COMPARE_WITH_TIMEOUT(msgs.last().request.text, QStringLiteral("支付成功！"), 5000);
    ASSERT_EQ(service.requests.size(), 2);
    const QJsonObject pay = service.requests[0].json(), query = service.requests[1].json();
    EXPECT_EQ(pay.value("pay_type").toString(), "080");
    EXPECT_EQ(pay.value("merchant_no").toString(), "M300");
    EXPECT_EQ(pay.value("total_fee").toString(), "50");
    EXPECT_EQ(pay.value("auth_no").toString(), "28123");
    EXPECT_EQ(query.value("out_trade_no").toString(), "O5");
    EXPECT_EQ(query.value("terminal_trace").toString(), pay.value("terminal_trace").toString());
    // saved before the test, scrambled
    EXPECT_EQ(jm(folder.sysSetup().ReadString(kPaySection, "Sb_Shh")), "M300");
    EXPECT_FALSE(d.Timer1.isActive());
}

TEST(Wallets, StandInPaysOrNotAndEveryAttemptIsFramed)
{
    postest::ProgramFolder folder;
    StandIn lib;
    tp::MessageRecorder msgs;
    U_Public::U_Name = QStringLiteral("张三");
    TF_WxFk d;
    d.ssje = tp::Currency::fromDouble(25.8);
    d.show();
    EXPECT_EQ(d.Label_je->text(), QStringLiteral("25.80元"));
    EXPECT_TRUE(d.orderNo().contains(QRegularExpression("^WFK\\d{14}$")));
    d.Button_save->click();
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("付款码不能为空！"));
    EXPECT_TRUE(lib.calls().isEmpty());
    const QString order = d.orderNo();
    d.Edit_code->setText("0123"); // the stand-in refuses codes starting with 0
    d.Button_save->click();
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("支付失败！"));
    EXPECT_TRUE(d.isVisible());
    d.Edit_code->setText(" 1345 ");
    QTest::keyClick(d.Edit_code, Qt::Key_Return);
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("支付成功！"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.orderNo(), order);
    EXPECT_EQ(lib.calls(), (QStringList{"init", "wx 0123 " + order + " 张三 25.80", "free", "init", "wx 1345 " + order + " 张三 25.80", "free"}));

    TF_ZfbFk zero;
    zero.show();
    EXPECT_EQ(zero.Label_je->text(), "0.00");
    zero.Edit_code->setText("28");
    zero.Button_save->click();
    EXPECT_EQ(zero.result(), int(QDialog::Accepted));
    EXPECT_EQ(lib.calls().size(), 6); // amount 0: no call
    EXPECT_TRUE(zero.orderNo().startsWith("ZFK"));

    folder.sysSetup().WriteBool(kPaySection, "Zfbzf", true);
    TF_ZfbFk recorded;
    recorded.ssje = tp::Currency::fromInt(10);
    recorded.show();
    EXPECT_FALSE(recorded.Edit_code->isVisible());
    EXPECT_TRUE(recorded.Label_hint->isVisible());
    recorded.Button_save->click();
    EXPECT_EQ(recorded.result(), int(QDialog::Accepted));
    EXPECT_EQ(lib.calls().size(), 6);
}

TEST(Wallets, MissingLibraryLeavesTheWalletsUnavailable)
{
    postest::ProgramFolder folder;
    tp::MessageRecorder msgs;
    TavPay::setLibraryPath(folder.dir.filePath("TavPay")); // nothing there
    EXPECT_FALSE(TavPay::available());
    EXPECT_FALSE(TavPay::pay(TavPay::Alipay, "28", "ZFK1", "admin", 1));
    TF_ZfbFk d;
    d.ssje = tp::Currency::fromInt(3);
    d.show();
    d.Edit_code->setText("28");
    d.Button_save->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(msgs.last().request.text.startsWith(QStringLiteral("支付库不可用")));
    TavPay::setLibraryPath(QString());
}

TEST(Wallets, OtherPaymentConfirmsWithItsNote)
{
    tp::MessageRecorder msgs;
    registerPosTerminalForms();
    whenModal<TF_Qtfk>([](TF_Qtfk* d) {
        EXPECT_EQ(d->Label_fs->text(), QStringLiteral("其它支付2"));
        EXPECT_EQ(d->Label_je->text(), "8.00");
        d->Edit_bz->setText(QStringLiteral("美团券"));
        QTest::keyClick(d->Edit_bz, Qt::Key_Return);
    });
    QString note;
    EXPECT_TRUE(paymentDialogs().otherPayment(QStringLiteral("其它支付2"), tp::Currency::fromInt(8), note, nullptr));
    EXPECT_EQ(note, QStringLiteral("美团券"));
    whenModal<TF_Qtfk>([](TF_Qtfk* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(paymentDialogs().otherPayment(QStringLiteral("其它支付2"), tp::Currency::fromInt(8), note, nullptr));
}

TEST(PaySetup, ChecksTurnToTheirPageAndWriteNothing)
{
    postest::ProgramFolder folder;
    tp::MessageRecorder msgs;
    tp::rawprint::setPrinterSource([] { return QStringList{"Receipt"}; });
    {
        TF_PaySetup d;
        d.CheckBox_sb->setChecked(true);
        d.Edit_sb_shh->setText("M1");
        d.Edit_sb_zdh->setText("T1");
        d.Button_save->click();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("令牌不能为空！"));
        EXPECT_EQ(d.PageControl1->currentIndex(), 2);
        EXPECT_FALSE(folder.sysSetup().ValueExists("TavPay", "Sb"));
        d.Edit_sb_lp->setText("tok");
        d.CheckBox_xp->setChecked(true);
        d.Button_save->click();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("请选择打印机！"));
        EXPECT_EQ(d.PageControl1->currentIndex(), 3);
        EXPECT_FALSE(folder.sysSetup().ValueExists("TavPay", "Sb"));
        // a test payment saves first; a refused check stops it
        d.Button_sb_test->click();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("请选择打印机！"));
        d.CheckBox_xp->setChecked(false);
        d.Edit_sb_je->setText("0");
        d.Button_sb_test->click();
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("请输入正确的测试金额！"));
        EXPECT_TRUE(folder.sysSetup().ReadBool("TavPay", "Sb", false));
        EXPECT_EQ(jm(folder.sysSetup().ReadString("TavPay", "Sb_Lp")), "tok");
        EXPECT_NE(folder.sysSetup().ReadString("TavPay", "Sb_Lp"), "tok");
    }
    TF_PaySetup again;
    EXPECT_EQ(again.Edit_sb_lp->text(), "tok");
    EXPECT_EQ(again.Edit_wx_appid->text(), "");
    tp::rawprint::setPrinterSource({});
}

TEST(PaySetup, AlipayKeyIsCopiedForItsOwnerAndATestPaymentUsesTheLibrary)
{
    postest::ProgramFolder folder;
    StandIn lib;
    tp::MessageRecorder msgs;
    QTemporaryDir keys;
    const QString key = keys.filePath("app.pem");
    {
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN PRIVATE KEY-----\nMII\n-----END PRIVATE KEY-----\n");
    }
    TF_PaySetup d;
    d.CheckBox_zfb->setChecked(true);
    d.Edit_zfb_appid->setText(" 2088 ");
    d.Button_save->click();
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("请选择私钥文件！"));
    d.Edit_zfb_private->setText(keys.filePath("missing.pem"));
    d.Button_save->click();
    EXPECT_TRUE(msgs.last().request.text.startsWith(QStringLiteral("私钥文件复制失败：")));
    EXPECT_FALSE(folder.sysSetup().ValueExists("TavPay", "Zfb"));

    d.Edit_zfb_private->setText(key);
    d.Edit_zfb_code->setText("0999");
    d.Button_zfb_test->click();
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("支付失败！"));
    const QStringList calls = lib.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[1].contains(QRegularExpression("^zfb 0999 FB\\d{14} admin 0.01$"))) << calls[1].toStdString();
    const QString pem = QDir(folder.dir.path()).filePath("rsa_private_key.pem");
    QFile copied(pem);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copied.readAll().startsWith("-----BEGIN PRIVATE KEY-----"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(copied.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser), QFileDevice::Permissions());
    EXPECT_EQ(QFile(folder.sysSetup().FileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_EQ(jm(folder.sysSetup().ReadString("TavPay", "Zfb_Appid")), "2088");
    EXPECT_EQ(folder.sysSetup().ReadString("TavPay", "Zfb_subject"), QStringLiteral("Quenda软件消费"));
}

TEST(Checkout, APaymentTakenForASaleWhosePostingFailedIsNotChargedAgain)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder msgs;
    registerPosTerminalForms();
    int charges = 0;
    const auto real = paymentDialogs().scanToPay;
    paymentDialogs().scanToPay = [&](tp::Currency, QString& order, QWidget*) {
        ++charges;
        order = "Xs20260101000001";
        return true;
    };
    tp::IniFile ini = t.folder.sysSetup();
    ini.WriteBool(kPaySection, "Sb", true);
    t.scan("A1");
    // on-line with no server behind: the posting fails after the payment was taken
    Net_zt = Online;
    for (int attempt = 0; attempt < 2; ++attempt) {
        whenModal<TF_jz>([](TF_jz* w) {
            if (w->Button_sb->isEnabled()) w->Button_sb->click();
            EXPECT_EQ(w->AdvEdit_Sb->amount(), tp::Currency::fromInt(100));
            EXPECT_FALSE(w->Button_sb->isEnabled());
            w->Button_ok->click();
        });
        checkout(*t.form);
    }
    EXPECT_EQ(charges, 1);
    EXPECT_EQ(t.form->paid.order, "Xs20260101000001");
    // once the sale is posted the payment goes with it
    Net_zt = Offline;
    whenModal<TF_jz>([](TF_jz* w) {
        EXPECT_EQ(w->record().bz, "Xs20260101000001");
        EXPECT_EQ(w->record().qt1, tp::Currency::fromInt(100));
        w->Button_ok->click();
    });
    checkout(*t.form);
    EXPECT_EQ(charges, 1);
    EXPECT_EQ(t.form->paid.kind, 0);
    EXPECT_EQ(workingDb().scalar("select FK_Qt1 from PJ_CK").toDouble(), 100);
    EXPECT_EQ(workingDb().scalar("select ZfbWx_ID from PJ_CK").toString(), "Xs20260101000001");
    paymentDialogs().scanToPay = real;
}

TEST(Checkout, OneWalletOrScanPaymentPerSaleAndItIsNeverDroppedSilently)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder msgs;
    registerPosTerminalForms();
    tp::IniFile ini = t.folder.sysSetup();
    ini.WriteBool(kPaySection, "Sb", true);
    ini.WriteBool(kPaySection, "Zfb", true);
    ini.WriteBool(kPaySection, "Zfbzf", false);
    int wallet = 0, scans = 0, others = 0;
    const PaymentDialogs real = paymentDialogs();
    paymentDialogs().wallet = [&](PaymentDialogs::Wallet, tp::Currency, QString& order, QWidget*) {
        ++wallet;
        order = "ZFK20260101000002";
        return true;
    };
    paymentDialogs().scanToPay = [&](tp::Currency, QString& order, QWidget*) {
        ++scans;
        order = "Xs20260101000003";
        return true;
    };
    paymentDialogs().otherPayment = [&](const QString&, tp::Currency, QString&, QWidget*) { return ++others, true; };
    t.scan("A1");

    // scan-to-pay taken: a wallet or the other payment would charge the sale a second time
    whenModal<TF_jz>([](TF_jz* w) {
        w->Button_sb->click();
        w->Button_zfb->click();
        w->Button_qtzf->click();
        EXPECT_EQ(w->Fkfs_Zt, 0);
        w->Button_cancel->click();
    });
    checkout(*t.form);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(wallet + others, 0);
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("本单已有扫码付款，请在本窗口收取余额！"));
    EXPECT_EQ(t.form->paid.kind, 3);

    // the paid sale is not held, and clearing it tells the cashier what was paid
    EXPECT_FALSE(holdSale(*t.form));
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("本单已有扫码付款，请先结账！"));
    EXPECT_FALSE(t.form->CDS_Ls.IsEmpty());
    t.form->NextSheet();
    EXPECT_EQ(msgs.last().request.text, QStringLiteral("本单已收取的付款没有随销售保存：100.00元，单号Xs20260101000003，请核对后处理！"));
    EXPECT_EQ(t.form->paid.kind, 0);

    // an Alipay payment of a cancelled checkout comes back as a tender of the mixed mode
    t.scan("A1");
    whenModal<TF_jz>([](TF_jz* w) {
        w->Button_zfb->click();
        EXPECT_EQ(w->Fkfs_Zt, 1);
        w->Button_cancel->click();
    });
    checkout(*t.form);
    whenModal<TF_jz>([](TF_jz* w) {
        EXPECT_EQ(w->AdvEdit_zfb->amount(), tp::Currency::fromInt(100));
        EXPECT_TRUE(w->AdvEdit_zfb->isReadOnly());
        EXPECT_FALSE(w->Button_zfb->isVisible());
        const TJZ r = w->record();
        EXPECT_EQ(r.zfb, tp::Currency::fromInt(100));
        EXPECT_EQ(r.xj, tp::Currency());
        EXPECT_EQ(r.bz, "ZFK20260101000002");
        EXPECT_EQ(r.Fkfs, QStringLiteral("支付宝"));
        w->Button_ok->click();
    });
    checkout(*t.form);
    EXPECT_EQ(wallet, 1);
    EXPECT_EQ(t.form->paid.kind, 0);
    EXPECT_EQ(workingDb().scalar("select count(*) from PJ_CK where ZfbWx_ID='ZFK20260101000002'").toInt(), 1);
    paymentDialogs() = real;
}
