// Guessing passwords from many connections at once: an operator's, a member's and the connection
// password take at most 20 wrong guesses a minute each, however many connections send them; the
// right password of a target nobody attacks is answered at once. The throttle's clock is the
// test's, so a minute passes without waiting for it.
#include "support/RawClient.h"
#include "support/TestServer.h"
#include "protocol/PasswordHash.h"
#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::TestServer;

namespace {

constexpr int kConnections = 40;

struct Guesses {
    int wrong = 0;     // checked and refused
    int throttled = 0; // refused unchecked
    int right = 0;
};

QString messageOf(const tp::Message& m)
{
    return !m.vars.isEmpty() && std::holds_alternative<QString>(m.vars[0]) ? std::get<QString>(m.vars[0]) : QString();
}

qint64 statusOf(const tp::Message& m)
{
    const tp::WireValue* r = m.get(QStringLiteral("result"));
    return r && std::holds_alternative<qint64>(*r) ? std::get<qint64>(*r) : -100;
}

class Guessing : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<TestServer>(GetParam());
        ts->server().context().loginThrottle.setClock([this] { return now.load(); });
        const QString pw = tp::PasswordHash::make(QStringLiteral("pw"), 1000);
        ts->exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt) values ('02', '张三', '%1', 1, 1), ('03', '李四', '%1', 1, 1)").arg(pw));
        ts->exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Pass, M_State) values ('M001', '王五', '普通', '%1', 0), "
                                "('M002', '赵六', '普通', '%1', 0)")
                     .arg(tp::PasswordHash::make(QStringLiteral("m"), 1000)));
        for (int i = 0; i < kConnections; ++i) {
            clients.push_back(std::make_unique<RawClient>(ts->port()));
            ASSERT_FALSE(clients.back()->hello(QStringLiteral("tavrix-G%1").arg(i)).isEmpty()) << i;
        }
        // the member's password is checked for a logged-in operator
        ASSERT_TRUE(logIn(*clients.front(), QStringLiteral("tavrix-G0")));
    }

    bool logIn(RawClient& c, const QString& id)
    {
        if (statusOf(c.call(QStringLiteral("Yz_use"), {ts->account(), QStringLiteral("admin"), QString(), QString(), tp::OleVariant()})) != 0) return false;
        return statusOf(c.call(QStringLiteral("czydl"), {ts->account(), QString(), QStringLiteral("admin"), id, qint32(50)})) == 0;
    }

    // Every connection sends `rounds` calls at once, then all answers are read: the server works
    // on them side by side.
    Guesses flood(int rounds, const std::function<QByteArray()>& call, const QString& wrongText)
    {
        Guesses g;
        for (int r = 0; r < rounds; ++r) {
            for (auto& c : clients) c->send(tp::frame(call()));
            for (auto& c : clients) {
                const tp::Message m = RawClient::decoded(c->answer(20000));
                const QString msg = messageOf(m);
                if (statusOf(m) == 0) ++g.right;
                else if (msg == wrongText) ++g.wrong;
                else if (msg == srv::LoginThrottle::refusal()) ++g.throttled;
                else ADD_FAILURE() << "unexpected answer: " << msg.toStdString();
            }
        }
        return g;
    }

    QByteArray yzUse(const QString& user, const QString& pass)
    {
        return tp::encodeCall(QStringLiteral("TServerMethods1.Yz_use"), {ts->account(), user, pass, QString(), tp::OleVariant()});
    }

    tp::Message yzUseNow(const QString& user, const QString& pass, qint64* ms = nullptr)
    {
        QElapsedTimer t;
        t.start();
        const tp::Message m = clients.back()->call(QStringLiteral("Yz_use"), {ts->account(), user, pass, QString(), tp::OleVariant()});
        if (ms) *ms = t.elapsed();
        return m;
    }

    std::atomic<qint64> now{1000000};
    std::unique_ptr<TestServer> ts;
    std::vector<std::unique_ptr<RawClient>> clients;
};

} // namespace

TEST_P(Guessing, AnOperatorTakesTwentyWrongGuessesAMinuteFromFortyConnections)
{
    const Guesses g = flood(3, [&] { return yzUse(QStringLiteral("张三"), QStringLiteral("guess")); }, QStringLiteral("用户名或密码错误！"));
    EXPECT_EQ(g.wrong, srv::LoginThrottle::kGuesses);
    EXPECT_EQ(g.throttled, 3 * kConnections - srv::LoginThrottle::kGuesses);
    EXPECT_EQ(g.right, 0);

    // another operator, under no attack: his right password is answered at once
    qint64 ms = 0;
    EXPECT_EQ(statusOf(yzUseNow(QStringLiteral("李四"), QStringLiteral("pw"), &ms)), 0);
    EXPECT_LT(ms, 2000);
    // the attacked one is refused unchecked, his right password too, until the minute has passed
    EXPECT_EQ(messageOf(yzUseNow(QStringLiteral("张三"), QStringLiteral("pw"))), srv::LoginThrottle::refusal());
    now += srv::LoginThrottle::kWindowMs - 1;
    EXPECT_EQ(messageOf(yzUseNow(QStringLiteral("张三"), QStringLiteral("pw"))), srv::LoginThrottle::refusal());
    now += 1;
    EXPECT_EQ(statusOf(yzUseNow(QStringLiteral("张三"), QStringLiteral("pw"))), 0);
    // the right password took nothing from the allowance: the next minute holds 20 again
    const Guesses next = flood(1, [&] { return yzUse(QStringLiteral("张三"), QStringLiteral("guess")); }, QStringLiteral("用户名或密码错误！"));
    EXPECT_EQ(next.wrong, srv::LoginThrottle::kGuesses);
    // an unknown name is a target of its own
    EXPECT_EQ(messageOf(yzUseNow(QStringLiteral("nobody"), QStringLiteral("x"))), QStringLiteral("用户名或密码错误！"));
}

TEST_P(Guessing, AMembersPasswordTakesTwentyWrongGuessesAMinute)
{
    // the member check needs a logged-in operator: every connection logs admin in
    for (int i = 1; i < kConnections; ++i) ASSERT_TRUE(logIn(*clients[size_t(i)], QStringLiteral("tavrix-G%1").arg(i)));
    auto hymm = [&](const QString& mid, const QString& pass) {
        return tp::encodeCall(QStringLiteral("TServerMethods1.Yz_hymm"), {ts->account(), QString(), mid, pass});
    };
    const Guesses g = flood(2, [&] { return hymm(QStringLiteral("M001"), QStringLiteral("guess")); }, QStringLiteral("密码不正确，请重新输入！"));
    EXPECT_EQ(g.wrong, srv::LoginThrottle::kGuesses);
    EXPECT_EQ(g.throttled, 2 * kConnections - srv::LoginThrottle::kGuesses);
    // the other member's right password at once
    const tp::Message other = clients.back()->call(QStringLiteral("Yz_hymm"), {ts->account(), QString(), QStringLiteral("M002"), QStringLiteral("m")});
    EXPECT_EQ(statusOf(other), 0) << messageOf(other).toStdString();
    now += srv::LoginThrottle::kWindowMs;
    const tp::Message back = clients.back()->call(QStringLiteral("Yz_hymm"), {ts->account(), QString(), QStringLiteral("M001"), QStringLiteral("m")});
    EXPECT_EQ(statusOf(back), 0) << messageOf(back).toStdString();
}

TEST_P(Guessing, TheConnectionPasswordTakesTwentyWrongGuessesAMinuteFromOneAddress)
{
    auto helloWith = [&](const QString& pass) {
        auto c = std::make_unique<RawClient>(ts->port());
        c->send(tp::frame(tp::encodeHello(QStringLiteral("tavrix-H"), pass, QStringLiteral("datasnap/"), QString())));
        return c;
    };
    auto errorOf = [](RawClient& c) { return RawClient::decoded(c.answer(10000)).text(QStringLiteral("error")); };
    std::vector<std::unique_ptr<RawClient>> guesses;
    for (int i = 0; i < kConnections; ++i) guesses.push_back(helloWith(QStringLiteral("guess%1").arg(i)));
    int wrong = 0, throttled = 0;
    for (auto& c : guesses) {
        const QString e = errorOf(*c);
        if (e == QStringLiteral("连接密码错误")) ++wrong;
        else if (e == QStringLiteral("连接密码错误次数过多，请稍后再试")) ++throttled;
        else ADD_FAILURE() << e.toStdString();
    }
    EXPECT_EQ(wrong, srv::LoginThrottle::kGuesses);
    EXPECT_EQ(throttled, kConnections - srv::LoginThrottle::kGuesses);
    // the connections made before keep working; a new one from this address waits out the minute
    EXPECT_TRUE(clients.front()->echoes(QStringLiteral("still here")));
    EXPECT_TRUE(RawClient(ts->port()).hello().isEmpty());
    now += srv::LoginThrottle::kWindowMs;
    EXPECT_FALSE(RawClient(ts->port()).hello().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Guessing, ::testing::ValuesIn(testkit::testEngines()));
