// What a peer with the shared connection password can do against operators: take over another
// client's login, pile up client ids, time or guess passwords, or listen on the wire.
#include "support/RawClient.h"
#include "support/TestServer.h"
#include "protocol/StatementsLogin.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using testkit::RawClient;
using testkit::TestServer;

namespace {

// Delete_Hy_jf_je with nothing to clear: answers 0 only to a client on which admin is logged in.
int adminProbe(RawClient& c, const QString& account)
{
    const tp::Message m = c.call(QStringLiteral("Delete_Hy_jf_je"), {account, QString(), false, false});
    const tp::WireValue* r = m.get(QStringLiteral("result"));
    return r && std::holds_alternative<qint64>(*r) ? int(std::get<qint64>(*r)) : -100;
}

bool login(RawClient& c, const QString& account, const QString& id)
{
    tp::Message m = c.call(QStringLiteral("Yz_use"), {account, QStringLiteral("admin"), QString(), QString(), tp::OleVariant()});
    if (m.get(QStringLiteral("result")) == nullptr || std::get<qint64>(*m.get(QStringLiteral("result"))) != 0) return false;
    m = c.call(QStringLiteral("czydl"), {account, QString(), QStringLiteral("admin"), id, qint32(50)});
    return m.get(QStringLiteral("result")) && std::get<qint64>(*m.get(QStringLiteral("result"))) == 0;
}

} // namespace

// A login belongs to the connection's session secret: saying another client's id starts with no
// operator, while the client itself resumes its login on a reconnect with the secret.
TEST(AttackLogins, LoginIsBoundToTheSessionSecret)
{
    TestServer ts;
    const QString id = QStringLiteral("tavrix-0123456789ABCDEF0123456789ABCDEF");
    RawClient victim(ts.port());
    const QString secret = victim.hello(id);
    ASSERT_EQ(secret.size(), 64);
    ASSERT_TRUE(login(victim, ts.account(), id));
    EXPECT_EQ(adminProbe(victim, ts.account()), 0);

    const struct { const char* what; QString session; } attacks[] = {
        {"no secret", QString()},
        {"a guessed secret", QString(64, u'0')},
        {"the secret with one digit changed", secret.left(63) + (secret.endsWith(u'0') ? u'1' : u'0')},
    };
    for (const auto& a : attacks) {
        RawClient thief(ts.port());
        const QString got = thief.hello(id, a.session);
        EXPECT_FALSE(got.isEmpty()) << a.what;
        EXPECT_NE(got, secret) << a.what;
        EXPECT_NE(adminProbe(thief, ts.account()), 0) << a.what;
    }
    // the same secret under another id resumes nothing either
    {
        RawClient thief(ts.port());
        thief.hello(QStringLiteral("tavrix-OTHER"), secret);
        EXPECT_NE(adminProbe(thief, ts.account()), 0);
    }
    // the victim itself: a second connection and a reconnect with the secret keep the login
    {
        RawClient again(ts.port());
        EXPECT_EQ(again.hello(id, secret), secret);
        EXPECT_EQ(adminProbe(again, ts.account()), 0);
    }
    victim.s.abort();
    RawClient back(ts.port());
    EXPECT_EQ(back.hello(id, secret), secret);
    EXPECT_EQ(adminProbe(back, ts.account()), 0);

    // the client's connection does the same by itself across close and open
    auto con = ts.connect(QStringLiteral("tavrix-PROXY"));
    TServerMethods1Client proxy(con.get());
    QString msg;
    tp::OleVariant row;
    ASSERT_EQ(proxy.Yz_use(ts.account(), QStringLiteral("admin"), QString(), msg, row), 0);
    ASSERT_EQ(proxy.czydl(ts.account(), msg, QStringLiteral("admin"), QStringLiteral("tavrix-PROXY"), 50), 0) << msg.toStdString();
    con->close();
    con->open();
    EXPECT_EQ(proxy.Delete_Hy_jf_je(ts.account(), msg, false, false), 0) << msg.toStdString();
}

// Client ids are short, and an id that no connection or login refers to is forgotten.
TEST(AttackLogins, ClientIdsAreLimitedAndForgotten)
{
    TestServer ts;
    {
        RawClient c(ts.port());
        EXPECT_TRUE(c.hello(QString(129, u'x')).isEmpty());
        EXPECT_TRUE(c.closedWithin(2000));
    }
    {
        RawClient c(ts.port());
        EXPECT_FALSE(c.hello(QString(128, u'x')).isEmpty());
    }
    for (int i = 0; i < 200; ++i) {
        RawClient c(ts.port());
        ASSERT_FALSE(c.hello(QStringLiteral("tavrix-%1").arg(i)).isEmpty());
    }
    RawClient kept(ts.port());
    const QString id = QStringLiteral("tavrix-KEPT");
    kept.hello(id);
    ASSERT_TRUE(login(kept, ts.account(), id));
    kept.s.abort();
    // the server notices the closed connections on its own threads
    QElapsedTimer t;
    t.start();
    while (ts.server().context().clientCount() > 1 && t.elapsed() < 5000) QThread::msleep(20);
    EXPECT_EQ(ts.server().context().clientCount(), 1); // only the one with a login
}

// Yz_use takes as long for an unknown operator as for a wrong password (how many wrong ones a
// target takes is test_guessing.cpp's).
TEST(AttackLogins, PasswordChecksTellNothing)
{
    TestServer ts;
    RawClient c(ts.port());
    ASSERT_FALSE(c.hello().isEmpty());
    auto timeOf = [&](const QString& user) {
        QElapsedTimer t;
        t.start();
        const tp::Message m = c.call(QStringLiteral("Yz_use"), {ts.account(), user, QStringLiteral("bad"), QString(), tp::OleVariant()});
        EXPECT_NE(std::get<qint64>(*m.get(QStringLiteral("result"))), 0);
        return t.nsecsElapsed();
    };
    // the first call of a connection also takes its database connection: not the one timed
    c.call(QStringLiteral("GetSearchData"),
           {ts.account(), QString(), tp::Statements::login::text(tp::Statements::login::company()), tp::OleVariant()});
    // both do one key derivation; before, the unknown one answered 128 times faster. The fastest of
    // three of each, and a loose bound: a loaded machine can stretch any single call several times
    // over.
    qint64 unknown = std::numeric_limits<qint64>::max(), known = unknown;
    for (int i = 0; i < 3; ++i) {
        unknown = std::min(unknown, timeOf(QStringLiteral("nobody")));
        known = std::min(known, timeOf(QStringLiteral("admin")));
    }
    EXPECT_GT(unknown * 10, known);
    EXPECT_GT(known * 10, unknown);
    // the right password still works
    tp::Message m = c.call(QStringLiteral("Yz_use"), {ts.account(), QStringLiteral("admin"), QString(), QString(), tp::OleVariant()});
    EXPECT_EQ(std::get<qint64>(*m.get(QStringLiteral("result"))), 0);
}

// With a certificate and key the server speaks TLS only; the client verifies it against the CA
// file of its settings and refuses a server it cannot verify.
TEST(AttackLogins, OptionalTls)
{
    const QString dir = QStringLiteral(TP_TEST_DATA_DIR "/tls");
    TestServer ts("sqlite", QString(), [&](srv::ServerSettings& s) {
        s.tlsCert = dir + QStringLiteral("/server.crt");
        s.tlsKey = dir + QStringLiteral("/server.key");
    });
    auto open = [&](const QString& ca) {
        tp::DSConnection c;
        c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c.setParam(QStringLiteral("Port"), QString::number(ts.port()));
        c.setParam(QStringLiteral("DSAuthenticationUser"), QStringLiteral("tavrix-TLS"));
        c.setParam(QStringLiteral("DSAuthenticationPassword"), ts.settings().password);
        c.setParam(QStringLiteral("TlsCaFile"), ca);
        c.setTimeoutMs(3000);
        try {
            c.open();
            TServerMethods1Client p(&c);
            return p.EchoString(QStringLiteral("over TLS"));
        } catch (const tp::Exception& e) {
            return QStringLiteral("refused: ") + e.message();
        }
    };
    EXPECT_EQ(open(dir + QStringLiteral("/ca.crt")), QStringLiteral("over TLS"));
    EXPECT_TRUE(open(dir + QStringLiteral("/other-ca.crt")).startsWith(QStringLiteral("refused")));
    EXPECT_TRUE(open(QString()).startsWith(QStringLiteral("refused"))); // plain TCP to a TLS server
    // the password never travels in the clear: a plain hello gets no answer
    RawClient plain(ts.port());
    EXPECT_TRUE(plain.hello().isEmpty());
}

// Only start-up and login are served before an operator has logged in on the client: every other
// method is refused before it runs, and served once the operator logs in.
TEST(AttackLogins, BusinessMethodsNeedALoggedInOperator)
{
    TestServer ts;
    auto con = ts.connect(QStringLiteral("tavrix-NOLOGIN"));
    TServerMethods1Client p(con.get());
    const QString acc = ts.account();
    QString msg;
    tp::OleVariant v;

    // what the start-up and the login dialog need
    EXPECT_EQ(p.EchoString(QStringLiteral("x")), "x");
    EXPECT_EQ(p.Get_Account(msg, v), 0) << msg.toStdString();
    EXPECT_EQ(p.GetSearchData(acc, msg, tp::Statements::login::text(tp::Statements::login::backOfficeOperators()), v), 0) << msg.toStdString();

    const struct { const char* what; std::function<int()> call; bool servedAfterLogin; } calls[] = {
        {"Exe_SQL", [&] { return p.Exe_SQL(acc, msg, QStringLiteral("insert into P_Unit(P_Unit) values('箱x')")); }, true},
        {"InsertLog_Sys", [&] { return p.InsertLog_Sys(acc, msg, QStringLiteral("x"), QStringLiteral("admin")); }, true},
        {"Delete_Hy_jf_je", [&] { return p.Delete_Hy_jf_je(acc, msg, false, false); }, true},
        {"Update_User", [&] { return p.Update_User(acc, msg, tp::OleVariant(), tp::OleVariant()); }, false},
        {"Update_Initialization", [&] { return p.Update_Initialization(acc, msg, 9, QString(), QString(), QStringLiteral("admin")); }, false},
    };
    for (const auto& c : calls) {
        msg.clear();
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(msg, QStringLiteral("操作员未登录，请重新登录！")) << c.what;
    }
    EXPECT_EQ(ts.query("select count(*) as n from UseLog").cell(0, 0).toLongLong(), 0);
    EXPECT_EQ(ts.query("select count(*) as n from P_Unit where P_Unit = '箱x'").cell(0, 0).toLongLong(), 0);

    // a proven password alone is not a login
    ASSERT_EQ(p.Yz_use(acc, QStringLiteral("admin"), QString(), msg, v), 0) << msg.toStdString();
    EXPECT_EQ(p.Delete_Hy_jf_je(acc, msg, false, false), -1);
    ASSERT_EQ(p.czydl(acc, msg, QStringLiteral("admin"), QStringLiteral("tavrix-NOLOGIN"), 50), 0) << msg.toStdString();
    for (const auto& c : calls) {
        msg.clear();
        const int rc = c.call();
        EXPECT_NE(msg, QStringLiteral("操作员未登录，请重新登录！")) << c.what;
        if (c.servedAfterLogin) EXPECT_EQ(rc, 0) << c.what << ": " << msg.toStdString();
    }
    EXPECT_GE(ts.query("select count(*) as n from UseLog").cell(0, 0).toLongLong(), 1);
    EXPECT_EQ(ts.query("select count(*) as n from P_Unit where P_Unit = '箱x'").cell(0, 0).toLongLong(), 1);
}
