// Passwords go only through the server's methods: the logged-in operator changes its own with the
// old one verified, and a terminal's local copy gets the operators' hashes for its off-line login.
#include "support/AdminLogin.h"
#include "support/TestServer.h"
#include "app_server/PasswordHash.h"
#include <gtest/gtest.h>

using testkit::TestServer;

namespace {

class PasswordMethods : public ::testing::TestWithParam<std::string> {};
// Each test body runs once for each engine name that testEngines() returns, and GetParam() hands
// that name to TestServer.
INSTANTIATE_TEST_SUITE_P(Engines, PasswordMethods, ::testing::ValuesIn(testkit::testEngines()));

// Operator "clerk" with password "old-pw", allowed at the till and in the back office.
void addClerk(TestServer& ts)
{
    ts.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt) values ('02', 'clerk', '%1', 1, 1)")
                .arg(srv::PasswordHash::make(QStringLiteral("old-pw"), 1000)));
}

// Logs in with two calls on one connection: Yz_use checks the name and password, then czydl
// registers the operator with its id and version. The caller must keep the returned connection
// alive, since its own client works through the raw pointer. The checks are EXPECT because ASSERT
// needs a void function, so a failed login does not stop the caller.
std::unique_ptr<tp::DSConnection> login(TestServer& ts, const QString& user, const QString& pw, int version, const QString& id)
{
    auto c = ts.connect(id);
    TServerMethods1Client p(c.get());
    QString msg;
    tp::OleVariant row;
    EXPECT_EQ(p.Yz_use(ts.account(), user, pw, msg, row), 0) << msg.toStdString();
    EXPECT_EQ(p.czydl(ts.account(), msg, user, id, version), 0) << msg.toStdString();
    return c;
}

// Reads the column by a direct query instead of the methods under test, so a wrong write cannot
// hide behind their reply. The name goes into the SQL text as it is, so pass plain literals only.
QString stored(TestServer& ts, const QString& user)
{
    return ts.queryDirect(QStringLiteral("select U_Pass from Users where U_Name='%1'").arg(user)).cell(0, 0).toString();
}

TEST_P(PasswordMethods, TheOperatorChangesItsOwnPasswordWithTheOldOne)
{
    TestServer ts(GetParam());
    addClerk(ts);
    auto clerk = login(ts, QStringLiteral("clerk"), QStringLiteral("old-pw"), 50, QStringLiteral("tavrix-CLERK"));
    TServerMethods1Client p(clerk.get());
    const QString before = stored(ts, QStringLiteral("clerk")), admin = stored(ts, QStringLiteral("admin"));
    struct Case { const char* user; const char* old; const char* message; };
    // The last two rows pin which check wins: "nobody" with clerk's valid "old-pw" must still get
    // the own-password message, not the wrong-password one.
    const Case refused[] = {
        {"clerk", "wrong", "旧密码不正确，请重新输入！"},
        {"clerk", "", "旧密码不正确，请重新输入！"},
        {"admin", "", "只能修改当前操作员自己的密码！"},
        {"nobody", "old-pw", "只能修改当前操作员自己的密码！"},
    };
    for (const Case& c : refused) {
        QString msg;
        EXPECT_NE(p.Update_Pass(ts.account(), msg, QString::fromUtf8(c.user), QString::fromUtf8(c.old), QStringLiteral("new-pw")), 0) << c.user << c.old;
        EXPECT_EQ(msg, QString::fromUtf8(c.message)) << c.user << c.old;
        // Compared after each refusal, so a call that reports an error but still writes is caught
        // at its own case.
        EXPECT_EQ(stored(ts, QStringLiteral("clerk")), before);
        EXPECT_EQ(stored(ts, QStringLiteral("admin")), admin);
    }
    QString msg;
    // The trailing space is deliberate: verifying "new pw " below fails if the server trims the
    // password before hashing. ASSERT stops here because the later checks need the new password in
    // place.
    ASSERT_EQ(p.Update_Pass(ts.account(), msg, QStringLiteral("clerk"), QStringLiteral("old-pw"), QStringLiteral("new pw ")), 0) << msg.toStdString();
    const QString after = stored(ts, QStringLiteral("clerk"));
    EXPECT_TRUE(srv::PasswordHash::isHash(after));
    EXPECT_TRUE(srv::PasswordHash::verify(QStringLiteral("new pw "), after));
    // Searching without the trailing space also catches a trimmed plain-text copy.
    EXPECT_FALSE(after.contains(QStringLiteral("new pw")));
    EXPECT_EQ(stored(ts, QStringLiteral("admin")), admin);
    // the new password logs in, the old one no more
    auto again = ts.connect(QStringLiteral("tavrix-AGAIN"));
    TServerMethods1Client a(again.get());
    tp::OleVariant row;
    EXPECT_NE(a.Yz_use(ts.account(), QStringLiteral("clerk"), QStringLiteral("old-pw"), msg, row), 0);
    EXPECT_EQ(a.Yz_use(ts.account(), QStringLiteral("clerk"), QStringLiteral("new pw "), msg, row), 0) << msg.toStdString();
    // not logged in: not served
    EXPECT_NE(a.Update_Pass(ts.account(), msg, QStringLiteral("clerk"), QStringLiteral("new pw "), QStringLiteral("x")), 0);
    EXPECT_EQ(stored(ts, QStringLiteral("clerk")), after);
}

} // namespace
