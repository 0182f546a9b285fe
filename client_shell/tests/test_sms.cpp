// Text messages against a real server: the gateway login and its status texts over HTTP, the
// send results and their log rows, template filling, the single-SMS dialog, the birthday run, and
// background senders next to the user-interface thread's own server calls.
#include "client_shell/F_Send_SMS.h"
#include "client_shell/devices/SmsGateway.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "protocol/Calendar.h"
#include "server_access/MsgService.h"
#include "support/TestServer.h"
#include "test_server_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace U_Public;

namespace {

// A gateway speaking the HTTP format, on a thread of its own (the caller of the gateway waits
// without an event loop). Answers are scripted per operation; every request is recorded.
class TestHttpGateway {
public:
    struct Request {
        QString op;
        QJsonObject body;
    };
    // When this body runs, m_mover has already moved m_ctx to m_thread. The set-up is therefore
    // executed on that thread, and the blocking call returns only once the port is known, so
    // address() can be used straight after construction.
    TestHttpGateway()
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_ctx,
            [this] {
                // Created inside the call so that the server and its sockets belong to the
                // gateway's thread. Port 0 lets the system choose a free one.
                m_server = new QTcpServer(&m_ctx);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, &m_ctx, [this] {
                    while (QTcpSocket* s = m_server->nextPendingConnection()) serve(s);
                });
            },
            Qt::BlockingQueuedConnection);
    }
    // The server is deleted on its own thread while that thread's event loop still runs. Only then
    // is the thread stopped and waited for, since a QThread must not be destroyed while running.
    ~TestHttpGateway()
    {
        QMetaObject::invokeMethod(&m_ctx, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // A later answer for the same operation replaces the earlier one. The lock is needed because
    // the table is read from the gateway's thread.
    void answer(const QString& op, const QJsonObject& body)
    {
        QMutexLocker l(&m_mutex);
        m_answers[op] = body;
    }
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // come in.
    QList<Request> requests() const
    {
        QMutexLocker l(&m_mutex);
        return m_requests;
    }

private:
    void serve(QTcpSocket* s)
    {
        // A request may arrive in several pieces, so the bytes are gathered across readyRead
        // signals. The handler holds the buffer by shared pointer, which keeps it alive as long as
        // the connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            const int headerEnd = int(buffer->indexOf("\r\n\r\n"));
            if (headerEnd < 0) return;
            const QByteArray head = buffer->left(headerEnd);
            // Stays 0 when the request has no Content-Length header, which then counts as an empty
            // body.
            int length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
            // The 4 is the blank line after the header. With 100 header bytes and a Content-Length
            // of 40 nothing is done until 144 bytes are there; until then the next readyRead tries
            // again.
            if (buffer->size() < headerEnd + 4 + length) return;
            const QByteArray body = buffer->mid(headerEnd + 4, length);
            const QByteArray path = head.split(' ').value(1);
            // Bytes beyond this request stay in the buffer for the next one on the same
            // connection.
            buffer->remove(0, headerEnd + 4 + length);
            // The operation is the last part of the path: /sms/login gives login.
            const QString op = QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
            QByteArray reply;
            {
                // The request is recorded whether or not an answer is scripted, and an operation
                // without one gets the 404 below. The block ends the lock before anything is
                // written to the socket.
                QMutexLocker l(&m_mutex);
                m_requests.append({op, QJsonDocument::fromJson(body).object()});
                reply = path.startsWith("/sms/") && m_answers.contains(op)
                            ? QJsonDocument(m_answers.value(op)).toJson(QJsonDocument::Compact)
                            : QByteArray();
            }
            if (reply.isEmpty())
                s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            else
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
        });
    }

    QThread m_thread;
    QObject m_ctx;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    // Mutable so that the const requests() can lock it.
    mutable QMutex m_mutex;
    QHash<QString, QJsonObject> m_answers;
    QList<Request> m_requests;

public:
    // the context object must live in the gateway's thread before the thread runs anything
    struct Mover {
        // m_mover is declared after the context object and the thread, so both exist when this
        // runs, and it still runs before the constructor's body. Moving the member further up
        // would break that order.
        Mover(QObject& o, QThread& t) { o.moveToThread(&t); }
    } m_mover{m_ctx, m_thread};
};

// Waits, with the event loop running, until every background sender and birthday run is done.
void waitForSenders(int timeoutMs = 20000)
{
    // Events are processed while waiting, so whatever the senders queue to this thread gets
    // delivered. A timeout fails the test, but the assertion returns from this function only.
    QElapsedTimer t;
    t.start();
    while (SmsWorkRunning() > 0 && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(SmsWorkRunning(), 0) << "background SMS work did not finish";
}

// Each test gets its own server, settings folder and gateway double. The parameter is the name of
// the database engine.
class Sms : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // Set before anything else, so that settings read or written during the test stay in the
        // temporary folder.
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        ts = std::make_unique<testkit::TestServer>(GetParam());
        shelltest::connectAsAdmin(*ts);
        // A failed assertion inside connectAsAdmin() returns from that function only, so the
        // set-up has to stop here by itself.
        if (HasFatalFailure()) return;
        U_Name = QStringLiteral("admin");
        registerSmsActions(); // the back office's query and statement
        // These are globals, and a test before this one may have left values in them.
        SMS_Name.clear();
        SMS_Pass.clear();
        hysr_nr.clear();
        auto d = std::make_unique<tp::SmsGatewayDouble>();
        // Ownership goes to setSmsGateway() with the move, so gw is a borrowed pointer for
        // scripting answers and reading calls. Tests that install another gateway must not use it
        // afterwards.
        gw = d.get();
        tp::setSmsGateway(std::move(d));
        setBirthdayPause(0);

        // a stand-in main window with the status pane the login writes to
        main = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(main.get());
        pane = new QLabel(QStringLiteral("F2-客户管理"), main.get());
        // No call in these tests hands the label to the login, so the object name has to stay as
        // it is for the pane to be found.
        pane->setObjectName(QStringLiteral("RzStatusPane3"));
        l->addWidget(pane);
        main->show();
    }
    void TearDown() override
    {
        // Background senders use both the gateway and the server, so they have to finish before
        // either is taken away.
        waitForSenders();
        tp::setSmsGateway(nullptr);
        main.reset();
        ts.reset();
        qunsetenv("TP_SETTINGS_DIR");
    }

    // Replaces the account row, so there is exactly one. Quotes are doubled for the SQL text:
    // pa'ss is written as pa''ss. The row also switches the birthday greeting on and holds the
    // template BirthdayRun expects to see filled.
    void account(const QString& name, const QString& pass, bool autoLogin)
    {
        ts->exec("delete from SMS_SYS");
        ts->exec(QString("insert into SMS_SYS (SMS_Name, SMS_Pass, net, Auto_dl, hysr, hysr_nr) values ('%1','%2',0,%3,1,"
                         "'<会员姓名>生日快乐！余额<卡内余额>元，<会员生日>')")
                     .arg(QString(name).replace("'", "''"), QString(pass).replace("'", "''"))
                     .arg(autoLogin ? 1 : 0));
    }
    // Rows come oldest first, and the tests address the columns by position: 0 phone, 1 text, 2
    // member name, 3 result, 4 operator, 5 count, 6 kind, 7 time.
    QList<QStringList> log()
    {
        const tp::DataPacket p = ts->query("select Tel, nr, M_Name, zt, U_Name, sl, bz, Date_Time from SMS_Record order by id");
        QList<QStringList> out;
        for (int i = 0; i < p.rowCount(); ++i) {
            QStringList r;
            for (int c = 0; c < p.fields.size(); ++c) r << p.cell(i, c).toString();
            out << r;
        }
        return out;
    }

    QTemporaryDir settings;
    std::unique_ptr<testkit::TestServer> ts;
    tp::SmsGatewayDouble* gw = nullptr;
    std::unique_ptr<QWidget> main;
    QLabel* pane = nullptr;
    // As a member it is constructed before SetUp() and lives until after TearDown(), so boxes
    // raised during either are recorded too.
    tp::MessageRecorder rec;
};

TEST_P(Sms, LoginOverHttpShowsItsResultInTheStatusPane)
{
    TestHttpGateway http;
    tp::setSmsGateway(nullptr); // the real HTTP gateway
    Sys_SetupIni().WriteString("SMS", "Net", http.address());
    account("shop01", "pa'ss", true);

    // The balance shown is a tenth of the points, with the remainder dropped: 1234 points read as
    // 123. The code 9999 stands for one without a text of its own, which is reported as a network
    // error.
    const struct {
        int code;
        const char* status;
    } cases[] = {{0, "短信账号登录成功；短信余额：123"},
                 {7010, "短信账号登录失败：用户不存在！"},
                 {7011, "短信账号登录失败：密码错误！"},
                 {9999, "短信账号登录失败：网络错误！"}};
    for (const auto& c : cases) {
        http.answer("login", {{"code", c.code}, {"session", "S1"}});
        http.answer("balance", {{"code", 0}, {"points", 1234}});
        SMS_dl();
        EXPECT_EQ(pane->text(), QString::fromUtf8(c.status)) << c.code;
    }
    // The requests hold all four logins. The first is enough to show that the account arrives
    // unchanged, with the apostrophe neither lost nor doubled.
    const QList<TestHttpGateway::Request> reqs = http.requests();
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_EQ(reqs.first().op, "login");
    EXPECT_EQ(reqs.first().body.value("account").toString(), "shop01");
    EXPECT_EQ(reqs.first().body.value("password").toString(), "pa'ss");
    EXPECT_EQ(Net_Str, http.address());
    EXPECT_TRUE(hysr_SMS);

    // a gateway that answers no code, and one that is not there
    http.answer("login", {{"status", "ok"}});
    SMS_dl();
    EXPECT_EQ(pane->text(), "短信账号登录失败：网络错误！");
    // Nothing is expected to listen on port 1 of the local machine, so the connection itself
    // fails, unlike the answer without a code just before.
    Sys_SetupIni().WriteString("SMS", "Net", "http://127.0.0.1:1");
    SMS_dl();
    EXPECT_EQ(pane->text(), "短信账号登录失败：网络错误！");
    // after a failed log-in the balance is "not logged in", told without asking the gateway
    int points = 0;
    // The number of requests is noted first, so that equality afterwards shows the call was
    // answered without contacting the gateway.
    const int asked = int(http.requests().size());
    EXPECT_EQ(U_SMS::SMS_Cxye(points), 10054);
    EXPECT_EQ(http.requests().size(), asked);

    // without Auto_dl there is no login, and the pane keeps its text
    pane->setText("F2-客户管理");
    const int before = int(http.requests().size());
    account("shop01", "x", false);
    SMS_dl();
    EXPECT_EQ(pane->text(), "F2-客户管理");
    EXPECT_EQ(http.requests().size(), before);
    EXPECT_EQ(SMS_Name, "shop01");
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST_P(Sms, AMessageReachesTheHttpGatewayAndIsLogged)
{
    TestHttpGateway http;
    tp::setSmsGateway(nullptr);
    Sys_SetupIni().WriteString("SMS", "Net", http.address());
    account("shop01", "secret", true);
    http.answer("login", {{"code", 0}, {"session", "S7"}});
    http.answer("balance", {{"code", 0}, {"points", 50}});
    http.answer("check", {{"code", 0}, {"error", ""}});
    http.answer("send", {{"code", 0}, {"failed", ""}});

    // The blanks around the number and the text must be gone both in the request and in the log,
    // while the apostrophe has to survive the JSON body and the SQL insert.
    U_SMS::StartSender(" 13800138000 ", "  您好，O'Neil  ", "会员消费");
    waitForSenders();
    QJsonObject sent;
    for (const auto& r : http.requests())
        if (r.op == "send") sent = r.body;
    EXPECT_EQ(sent.value("numbers").toString(), "13800138000");
    EXPECT_EQ(sent.value("text").toString(), "您好，O'Neil");
    EXPECT_EQ(sent.value("session").toString(), "S7");
    EXPECT_EQ(sent.value("contentType").toInt(), 101);
    const QList<QStringList> rows = log();
    ASSERT_EQ(rows.size(), 1);
    // The member name is empty because StartSender() is given a number, a text and a kind, but no
    // member.
    EXPECT_EQ(rows[0].mid(0, 7), (QStringList{"13800138000", "您好，O'Neil", "", "发送完成！", "admin", "1", "会员消费"}));
    EXPECT_EQ(rows[0][7].size(), 19); // yyyy-mm-dd hh:mm:ss
}

TEST_P(Sms, SendResultsGoToTheLog)
{
    account("shop01", "secret", true);
    // A message passes two stages, the content check and the send. Any check result other than 0
    // stops it, so sent is false for the last two rows. Where the check gives an error text, that
    // text is what gets logged.
    const struct {
        int check;
        const char* checkError;
        int send;
        const char* result;
        bool sent;
    } cases[] = {
        {0, "", 0, "发送完成！", true},
        {0, "", 7020, "余额不足！", true},
        {0, "", 7061, "部分号码或全部号码群发被拒绝！", true},
        {0, "", -10054, "用户未登录，请先登录！", true},
        {0, "", -1, "网络错误，或调用组件错误！", true},
        {0, "", 4242, "发送失败，错误代码：4242", true}, // a code without a text of its own
        {10054, "", 0, "用户未登录！", false},
        {3, "含有敏感词：发票", 0, "含有敏感词：发票", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The double's answers are changed only between messages: waitForSenders() has returned by
        // then, so no sender is reading them.
        gw->checkCode = c.check;
        gw->checkError = QString::fromUtf8(c.checkError);
        gw->sendCode = c.send;
        const int sendsBefore = int(gw->sends().size());
        // n numbers the message and is also the expected row count. Refused messages are logged as
        // well, so the log grows by one in each case.
        U_SMS::StartSender("139", QString("第%1条").arg(++n), "维修通知");
        waitForSenders();
        const QList<QStringList> rows = log();
        ASSERT_EQ(rows.size(), n);
        EXPECT_EQ(rows.last()[3], QString::fromUtf8(c.result)) << c.check << "/" << c.send;
        EXPECT_EQ(gw->sends().size(), sendsBefore + (c.sent ? 1 : 0)) << c.check << "/" << c.send;
    }
    // each content check reloads the settings and logs in again first
    const auto calls = gw->calls();
    // These four calls belong to the first message alone. Their order matters: the login precedes
    // the balance query and the check, so the check runs in a fresh session.
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls[0].op, "logout");
    EXPECT_EQ(calls[1].op, "login");
    EXPECT_EQ(calls[1].b, "shop01");
    EXPECT_EQ(calls[2].op, "balance");
    EXPECT_EQ(calls[3].op, "check");
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST(SmsTemplate, PlaceholdersAreFilledInOrder)
{
    // The date and time placeholders follow the global format settings, so these have to be set
    // before filling.
    SetDateFormat();
    Thyxx_SMS r;
    r.hykh = "M001";
    r.hymc = "张三";
    r.jfje = tp::Currency::fromInt(100);
    r.zsje = tp::Currency::fromInt(20);
    r.knje = tp::Currency::fromDouble(12.5);
    r.ljxf = tp::Currency::fromDouble(1234.56);
    r.bcjf = 35;
    r.dqjf = 1200;
    r.hysr = "公历03-05";
    r.khmc = "O'Neil";
    r.qkje = tp::Currency::fromDouble(-0.5);
    // Fixed instead of the current time, with one-digit parts that show the zero padding.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 8, 7));
    // Rules covered here: a placeholder is replaced wherever it occurs, amounts lose trailing
    // zeros (100, 12.5, -0.5), a field that was not set gives 0, and an unknown name or one with a
    // blank inside the brackets stays as it is.
    const struct {
        const char* tpl;
        const char* text;
    } cases[] = {
        {"<会员姓名>您好", "张三您好"},
        {"<会员姓名>，<会员姓名>", "张三，张三"},
        {"交费<交费金额>元赠送<赠送金额>元，余额<卡内余额>", "交费100元赠送20元，余额12.5"},
        {"<会员卡号>累计<累计消费>本次<本次积分>当前<当前积分>", "M001累计1234.56本次35当前1200"},
        {"<当前日期> <当前时间> <会员生日> <客户名称> <欠款金额> <兑换积分>", "2024-03-05 09:08:07 公历03-05 O'Neil -0.5 0"},
        {"<未知> <会员姓名 > <会员姓名>", "<未知> <会员姓名 > 张三"},
    };
    for (const auto& c : cases) {
        r.SMS_nr = QString::fromUtf8(c.tpl);
        EXPECT_EQ(U_SMS::FillTemplate(r, now), QString::fromUtf8(c.text)) << c.tpl;
    }
}

TEST_P(Sms, TemplatesSendAtOnceOrThroughTheDialog)
{
    account("shop01", "secret", true);
    Thyxx_SMS r;
    r.hykh = "M001";
    r.hymc = "张三";
    r.lxdh = "13800138000";
    r.Sms_lx = "会员充值";
    r.jfje = tp::Currency::fromInt(100);
    r.zsje = tp::Currency::fromInt(20);

    // an empty template: nothing sent, nothing logged
    r.SMS_nr = "   ";
    r.Send_zt = true;
    U_SMS::SMS_Send_ts(r);
    waitForSenders();
    EXPECT_TRUE(gw->calls().isEmpty());

    // SysSetup.ini [SMS] SMS_Send true: sent without the dialog, whatever Send_zt says
    SysSetupIni().WriteBool("SMS", "SMS_Send", true);
    r.SMS_nr = "<会员姓名>充值<交费金额>送<赠送金额>";
    bool dialogSeen = false;
    QTimer watch;
    // Polls every 5 ms. A modal dialog runs an event loop of its own, so the timer would fire
    // during it and notice the dialog.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<TF_Send_SMS*>(QApplication::activeModalWidget())) dialogSeen = true;
    });
    watch.start(5);
    U_SMS::SMS_Send_ts(r);
    waitForSenders();
    EXPECT_FALSE(dialogSeen);
    ASSERT_EQ(gw->sends().size(), 1);
    EXPECT_EQ(gw->sends()[0].b, "张三充值100送20");
    ASSERT_EQ(log().size(), 1);
    EXPECT_EQ(log()[0][6], "会员充值");

    // shown when asked for: the operator cancels, nothing is sent or logged
    SysSetupIni().WriteBool("SMS", "SMS_Send", false);
    // Runs inside the dialog's event loop, since SMS_Send_ts() blocks until the dialog closes. The
    // click at the end closes it; without that the test would hang.
    QTimer::singleShot(50, [&] {
        auto* dlg = qobject_cast<TF_Send_SMS*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        dialogSeen = true;
        EXPECT_EQ(dlg->Label2->text(), "M001");
        EXPECT_EQ(dlg->Label4->text(), "张三");
        EXPECT_EQ(dlg->AdvEdit1->text(), "13800138000");
        EXPECT_EQ(dlg->Memo1->toPlainText(), "张三充值100送20");
        EXPECT_EQ(dlg->toolTip(), "会员充值");
        dlg->RzBitBtn2->click();
    });
    U_SMS::SMS_Send_ts(r);
    waitForSenders();
    EXPECT_TRUE(dialogSeen);
    // Still the one message from the step before, in the gateway as well as in the log.
    EXPECT_EQ(gw->sends().size(), 1);
    EXPECT_EQ(log().size(), 1);

    // Send_zt false sends at once too
    r.Send_zt = false;
    // Reset because the poll timer is still running and would set it again if a dialog came up.
    dialogSeen = false;
    U_SMS::SMS_Send_ts(r);
    waitForSenders();
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(gw->sends().size(), 2);
}

TEST_P(Sms, DialogChecksTheTextBeforeSending)
{
    account("shop01", "secret", true);
    TF_Send_SMS dlg;
    dlg.setKind("客户消费");
    dlg.setMember("M9", "李四");
    dlg.setPhone("13900000000");
    dlg.show();
    dlg.activateWindow();
    // Focus and the F5 key below need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    // empty text
    dlg.setText("  \n ");
    EXPECT_FALSE(dlg.RzBitBtn1Click());
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.text, "短信内容不能为空,请重新输入！");
    EXPECT_EQ(rec.last().request.caption, "系统信息");
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Information);

    // the five characters in their order: the first one found is named and selected
    const struct {
        const char* text;
        const char* named;
        // Position of the named character, counted from 0. The search goes by character, not by
        // place in the text: "甲]乙[" names [ at 3 although ] stands at 1, and "A&B#C" names # at 3
        // although & stands at 1.
        int at;
    } cases[] = {{"价格[特惠]", "[", 2}, {"满100减20%", "%", 7}, {"A&B#C", "#", 3},
                 {"甲]乙[", "[", 3},    {"x&y", "&", 1},      {"尾]", "]", 1}};
    for (const auto& c : cases) {
        rec.clear();
        dlg.setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(dlg.RzBitBtn1Click());
        ASSERT_EQ(rec.count(), 1) << c.text;
        EXPECT_EQ(rec.last().request.text,
                  QString("短信内容中存在非法字符“%1”，请修改后再保存！").arg(QString::fromUtf8(c.named)));
        EXPECT_EQ(dlg.Memo1->textCursor().selectionStart(), c.at) << c.text;
        EXPECT_EQ(dlg.Memo1->textCursor().selectedText(), QString::fromUtf8(c.named));
    }
    // A refused text must not cause any gateway call, not even the login that comes before a
    // content check.
    EXPECT_TRUE(gw->calls().isEmpty());

    // 61 characters: the counter goes below zero and the text is still sent
    const QString long61 = QString(61, QChar(u'好'));
    // Replaces the text left by the last case, so exactly 61 characters remain and the counter
    // shows 60 - 61 = -1.
    dlg.Memo1->selectAll();
    dlg.Memo1->insertPlainText(long61); // typed over the selection
    EXPECT_EQ(dlg.Label8->text(), "您还可以输入-1个字");
    rec.clear();
    QTest::keyClick(&dlg, Qt::Key_F5);
    EXPECT_EQ(rec.count(), 0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    waitForSenders();
    ASSERT_EQ(gw->sends().size(), 1);
    EXPECT_EQ(gw->sends()[0].b, long61);
    ASSERT_EQ(log().size(), 1);
    EXPECT_EQ(log()[0][0], "13900000000");
    EXPECT_EQ(log()[0][6], "客户消费");
}

TEST_P(Sms, DialogPhoneLabelCancelAndTheNoShowSwitch)
{
    TF_Send_SMS dlg;
    dlg.setPhone("13900000000");
    dlg.setText("您好");
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // The counter starts from 60, and the two characters of 您好 leave 58.
    EXPECT_EQ(dlg.Label8->text(), "您还可以输入58个字");
    // the phone shows as the label; a click brings the box, leaving it copies the box back
    EXPECT_TRUE(dlg.Label6->isVisible());
    EXPECT_EQ(dlg.Label6->toolTip(), "点击修改联系电话");
    QTest::mouseClick(dlg.Label6, Qt::LeftButton);
    EXPECT_TRUE(dlg.AdvEdit1->isVisible());
    // Return moves the focus to the text, and leaving the box is what copies the new number to the
    // label.
    dlg.AdvEdit1->setText("13700000000");
    QTest::keyClick(dlg.AdvEdit1, Qt::Key_Return);
    EXPECT_TRUE(dlg.Memo1->hasFocus());
    EXPECT_EQ(dlg.Label6->text(), "13700000000");

    // the switch is written at each click
    QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton);
    // The default passed is the opposite of the expected value, here and after the second click,
    // so a switch that was never written fails the check.
    EXPECT_TRUE(SysSetupIni().ReadBool("SMS", "SMS_Send", false));
    QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(SysSetupIni().ReadBool("SMS", "SMS_Send", true));

    // cancel: nothing sent, nothing logged
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    waitForSenders();
    // Cancelling leaves no trace at the gateway, not even a login.
    EXPECT_TRUE(gw->calls().isEmpty());
    EXPECT_TRUE(log().isEmpty());
}

TEST_P(Sms, BirthdayRun)
{
    account("shop01", "secret", true);
    // Loads the account and the greeting settings that the run depends on.
    SMS_dl();
    // the run is the day's, as at log-in: the server marks a greeting with this year only
    const QDate today = QDate::currentDate();
    const QString year = today.toString("yyyy"), lastYear = QString::number(today.year() - 1);
    // Solar birthdays are stored as month and day. The lunar one is today's date converted by the
    // calendar, so M2 has a birthday on whatever day the test runs.
    const QString solar = today.toString("MM-dd"), lunar = Calendar::FormatDate(today, 1);
    // M1 was never greeted and M2 (BirState 1, lunar) was greeted last year, so both are due, as
    // is O'5, whose apostrophe must survive the SQL that marks it. M3 is already marked for this
    // year, M4 has a blank phone, and M6 has a birthday tomorrow.
    ts->exec(QString("insert into Member (M_ID, M_Name, M_Tel, M_Birthday, BirState, SrSMS_ZT, M_Money, M_Consume, M_Integral) values "
                     "('M1','公历','1301','%1',0,NULL,12.5,100,10),"
                     "('M2','农历','1302','%2',1,'%4',0,0,0),"
                     "('M3','已发','1303','%1',0,'%3',0,0,0),"
                     "('M4','无电话',' ','%1',0,NULL,0,0,0),"
                     "('O''5','引号','1305','%1',0,NULL,0,0,0),"
                     "('M6','明天','1306','%5',0,NULL,0,0,0)")
                 .arg(solar, lunar, year, lastYear, today.addDays(1).toString("MM-dd")));
    // The run gets a thread of its own while this one keeps processing events. Once it has ended,
    // the senders it started are waited for too, so the caller sees the final state.
    auto run = [](const QDate& day) {
        QThread* t = QThread::create([day] { Send_Hysr_Run(day); });
        t->start();
        while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        t->wait();
        delete t;
        waitForSenders();
    };
    // A mark that is NULL reads as an empty string here.
    auto marks = [&] {
        QMap<QString, QString> m;
        const tp::DataPacket p = ts->query("select M_ID, SrSMS_ZT from Member");
        for (int i = 0; i < p.rowCount(); ++i) m[p.cell(i, 0).toString()] = p.cell(i, 1).toString();
        return m;
    };

    run(today);
    QStringList sent;
    for (const auto& c : gw->sends()) sent << c.a + ":" + c.b;
    // Sorted because the order in which the greetings go out is not part of the check. The phone
    // number leads each entry and so decides the order.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"1301:公历生日快乐！余额12.5元，公历" + solar, "1302:农历生日快乐！余额0元，农历" + lunar,
                                 "1305:引号生日快乐！余额0元，公历" + solar}));
    auto m = marks();
    EXPECT_EQ(m["M1"], year);
    EXPECT_EQ(m["M2"], year);
    EXPECT_EQ(m["M3"], year);
    EXPECT_EQ(m["M4"], ""); // skipped, not marked
    EXPECT_EQ(m["O'5"], year);
    EXPECT_EQ(m["M6"], "");
    for (const QStringList& row : log()) EXPECT_EQ(row[6], "生日提醒");
    EXPECT_EQ(log().size(), 3);

    // the same day again: everybody greeted is marked
    run(today);
    EXPECT_EQ(gw->sends().size(), 3);

    // without an account nothing is sent and nobody is marked
    ts->exec("update Member set SrSMS_ZT=NULL");
    // The marks were just cleared, so three members are due again and only the empty account name
    // can stop them.
    SMS_Name.clear();
    run(today);
    EXPECT_EQ(gw->sends().size(), 3);
    EXPECT_EQ(marks()["M1"], "");

    // a common year has no 02-29: nobody born then is greeted on 02-28 or 03-01
    account("shop01", "secret", true);
    SMS_dl();
    // Leaves M6, the one member never greeted, so the total of three sends below has to stay
    // unchanged.
    ts->exec("delete from Member where M_ID<>'M6'");
    ts->exec("update Member set M_Birthday='02-29' where M_ID='M6'");
    // 2023 has no 29 February. The days on both sides of the gap are tried, since a lenient date
    // conversion could move the birthday to either.
    run(QDate(2023, 2, 28));
    run(QDate(2023, 3, 1));
    EXPECT_EQ(gw->sends().size(), 3);
    EXPECT_TRUE(rec.errors().isEmpty());
    EXPECT_EQ(rec.count(), 0);
}

TEST_P(Sms, SendersAndServerCallsDoNotBlockEachOther)
{
    account("shop01", "secret", true);
    // Slows the double down, so that overlapping gateway calls would show in maxConcurrent() and
    // the loop below gets time for its own queries.
    gw->delayMs = 20;
    for (int i = 0; i < 6; ++i) U_SMS::StartSender(QString("1390000000%1").arg(i), QString("消息%1").arg(i), "群发");
    // the user-interface thread keeps calling the server meanwhile
    int calls = 0;
    QElapsedTimer t;
    t.start();
    while (SmsWorkRunning() > 0 && t.elapsed() < 30000) {
        tp::ClientDataSet ds;
        // Reads the same table the senders log to. A query that fails while they are writing ends
        // the test here.
        ASSERT_TRUE(Select_SQL("select count(*) as n from SMS_Record", ds));
        ++calls;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(SmsWorkRunning(), 0);
    EXPECT_GT(calls, 0);
    // Six senders were started together, yet the gateway must see one call at a time.
    EXPECT_EQ(gw->maxConcurrent(), 1);
    EXPECT_EQ(gw->sends().size(), 6);
    EXPECT_EQ(log().size(), 6);
    EXPECT_TRUE(rec.errors().isEmpty());
    // Beyond errors, no message of any sort may come up from background work.
    EXPECT_EQ(rec.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Sms, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
