#include "TestServer.h"
#include "AdminLogin.h"
#include "app_server/Log.h"
#include "app_server/db/Caches.h"
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <atomic>

namespace testkit {

void ensureApp()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "tests";
    static char* argv[] = {arg0, nullptr};
    new QCoreApplication(argc, argv);
}

std::vector<std::string> testEngines()
{
    std::vector<std::string> e{"sqlite"};
    if (!qEnvironmentVariableIsEmpty("TP_TEST_PG")) e.push_back("postgresql");
    return e;
}

srv::ServerSettings serverSettings(const std::string& engine, const QString& dir, const QString& pgPrefix)
{
    srv::ServerSettings s;
    s.port = 0;
    s.bind = QStringLiteral("127.0.0.1");
    s.dataDir = dir;
    s.engine = QString::fromStdString(engine);
    s.logFile = QDir(dir).filePath(QStringLiteral("server.log"));
    if (engine == "postgresql") {
        // TP_TEST_PG: "host=... port=... user=... password=..."
        for (const QString& kv : qEnvironmentVariable("TP_TEST_PG").split(u' ', Qt::SkipEmptyParts)) {
            const QString k = kv.section(u'=', 0, 0), v = kv.section(u'=', 1);
            if (k == u"host") s.pgHost = v;
            else if (k == u"port") s.pgPort = quint16(v.toUInt());
            else if (k == u"user") s.pgUser = v;
            else if (k == u"password") s.pgPassword = v;
        }
        s.pgPrefix = pgPrefix;
    }
    return s;
}

TestServer::TestServer(const std::string& engine, const QString& adminPassword, const std::function<void(srv::ServerSettings&)>& tweak)
{
    ensureApp();
    srv::Log::setQuiet(true);
    static std::atomic<int> n{0};
    // each test server gets databases of its own
    m_settings = serverSettings(engine, m_dir.path(), QStringLiteral("t%1_%2_").arg(QCoreApplication::applicationPid()).arg(++n));
    m_settings.adminPassword = adminPassword;
    if (tweak) tweak(m_settings);
    m_server = std::make_unique<srv::AppServer>(m_settings);
    m_server->start();
    m_account = m_server->context().accounts->list().value(0).sName;
}

TestServer::~TestServer()
{
    m_fixtureDb.reset();
    m_proxy.reset();
    m_conns.clear();
    m_server->stop();
    if (m_settings.engine == u"postgresql") {
        auto engine = srv::makePostgresEngine(m_settings);
        try {
            srv::AccountRegistry reg(*engine, m_settings);
            for (const srv::AccountInfo& a : reg.list()) engine->drop(a.sName);
            engine->dropRegistry();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cleaning up the test databases: " << e.what();
        }
    }
}

void TestServer::restart()
{
    const quint16 p = port();
    m_fixtureDb.reset();
    m_server->stop();
    m_server.reset();
    m_settings.port = p;
    m_server = std::make_unique<srv::AppServer>(m_settings);
    m_server->start();
}

std::unique_ptr<tp::DSConnection> TestServer::connect(const QString& user)
{
    auto c = std::make_unique<tp::DSConnection>();
    c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->setParam(QStringLiteral("Port"), QString::number(port()));
    c->setParam(QStringLiteral("DSAuthenticationUser"), user);
    c->setParam(QStringLiteral("DSAuthenticationPassword"), m_settings.password);
    c->open();
    return c;
}

std::unique_ptr<tp::DSConnection> connectAsAdmin(TestServer& ts, const QString& user)
{
    auto c = ts.connect(user);
    // business methods need an operator logged in on the connection
    TServerMethods1Client p(c.get());
    QString msg;
    tp::OleVariant row;
    if (p.Yz_use(ts.account(), QStringLiteral("admin"), ts.settings().adminPassword, msg, row) != 0 ||
        p.czydl(ts.account(), msg, QStringLiteral("admin"), user, 50) != 0)
        ADD_FAILURE() << "admin login on a test connection: " << msg.toStdString();
    return c;
}

TServerMethods1Client& TestServer::proxy()
{
    if (!m_proxy) {
        m_conns.push_back(connectAsAdmin(*this));
        m_proxy = std::make_unique<TServerMethods1Client>(m_conns.back().get());
    }
    return *m_proxy;
}

tp::DataPacket TestServer::query(const QString& sql)
{
    QString msg;
    tp::OleVariant v;
    const int rc = proxy().GetSearchData(m_account, msg, sql, v);
    EXPECT_EQ(rc, 0) << msg.toStdString() << " — " << sql.toStdString();
    return v.isPacket() ? v.packet() : tp::DataPacket();
}

void TestServer::exec(const QString& sql)
{
    // fixtures are written straight into the account set: the clients' own statements may not
    // touch operators or the server's tables
    if (!m_fixtureDb) m_fixtureDb = m_server->context().accounts->open(m_account);
    try {
        m_fixtureDb->exec(sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << " — " << sql.toStdString();
    }
}

void TestServer::execDirect(const QString& sql)
{
    m_server->context().accounts->open(m_account)->exec(sql);
}

QStringList TestServer::cacheDifferences()
{
    auto db = m_server->context().engine->open(m_account);
    std::vector<srv::Caches::Difference> d;
    db->begin();
    srv::Caches::rebuild(*db, /*write=*/false, &d);
    db->rollback();
    QStringList out;
    for (const auto& x : d) out << QStringLiteral("%1 %2: %3 / %4").arg(x.cache, x.key).arg(x.stored).arg(x.formula);
    return out;
}

void TestServer::loginAdmin(const QString& password)
{
    QString msg;
    tp::OleVariant row;
    ASSERT_EQ(proxy().Yz_use(m_account, QStringLiteral("admin"), password, msg, row), 0) << msg.toStdString();
    ASSERT_EQ(proxy().czydl(m_account, msg, QStringLiteral("admin"), QStringLiteral("tavrix-TEST"), 50), 0) << msg.toStdString();
}

} // namespace testkit
