#include "TestServer.h"
#include "AdminLogin.h"
#include "PgAdmin.h"
#include "app_server/Log.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Rules.h"
#include "app_server/db/DbPool.h"
#include "app_server/db/QueryRunner.h"
#include "app_server/db/Dialect.h"
#include "app_server/db/Schema.h"
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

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

QSqlDatabase openPgAdmin(const srv::ServerSettings& s, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.pgHost);
    db.setPort(s.pgPort);
    db.setUserName(s.pgUser);
    db.setPassword(s.pgPassword);
    db.setDatabaseName(QStringLiteral("postgres"));
    db.open();
    return db;
}

namespace {

// Drops the databases and roles of ended test servers, on a thread and a connection of its own.
// A new PostgreSQL connection costs about 0.1 s on a loaded machine and a server's cleanup needed
// five of them, so dropping inline cost every test case more than half a second. The queue is
// short (a test case takes longer than a drop), so the cluster never holds many spent sets.
class PgDropper {
public:
    explicit PgDropper(const srv::ServerSettings& s) : m_settings(s), m_thread([this] { run(); }) {}

    // Everything named `prefix`... goes once the drops queued before it are done.
    void drop(const QString& prefix)
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_queue.push_back(prefix);
        }
        m_wake.notify_one();
    }

    // Waits until the queue is empty and ends the thread; returns what could not be dropped.
    QStringList finish()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
        return m_errors;
    }

private:
    void run()
    {
        const QString name = QStringLiteral("testkit-dropper");
        {
            QSqlDatabase db;
            for (;;) {
                QString prefix;
                {
                    std::unique_lock<std::mutex> l(m_mutex);
                    m_wake.wait(l, [this] { return m_done || !m_queue.empty(); });
                    if (m_queue.empty()) break;
                    prefix = m_queue.front();
                }
                if (!db.isOpen()) db = openPgAdmin(m_settings, name);
                dropAll(db, prefix);
                std::lock_guard<std::mutex> l(m_mutex);
                m_queue.pop_front();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    // the databases first: a role that a database still names cannot go
    void dropAll(QSqlDatabase& db, const QString& prefix)
    {
        static const char* const lists[][2] = {
            {"select datname from pg_database where left(datname, length(?)) = ?", "drop database if exists %1 with (force)"},
            {"select rolname from pg_roles where left(rolname, length(?)) = ?", "drop role if exists %1"},
        };
        for (const auto& l : lists) {
            QSqlQuery q(db);
            q.prepare(QString::fromLatin1(l[0]));
            q.addBindValue(prefix);
            q.addBindValue(prefix);
            if (!q.exec()) {
                m_errors << prefix + QStringLiteral(": ") + q.lastError().text();
                continue;
            }
            QStringList names;
            while (q.next()) names << q.value(0).toString();
            for (const QString& n : names) {
                QSqlQuery d(db);
                const QString id = db.driver()->escapeIdentifier(n, QSqlDriver::TableName);
                if (!d.exec(QString::fromLatin1(l[1]).arg(id))) m_errors << n + QStringLiteral(": ") + d.lastError().text();
            }
        }
    }

    const srv::ServerSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_queue;
    bool m_done = false;
    QStringList m_errors;
    std::thread m_thread;
};

// What a template holds, as this build makes it: the tables with their indexes, the fixed rows and
// the triggers and the rules. A template made by another build of the server is not used.
QString schemaKey(const std::string& engine)
{
    const srv::Engine e = engine == "postgresql" ? srv::Engine::PostgreSQL : srv::Engine::SQLite;
    QCryptographicHash h(QCryptographicHash::Sha1);
    const auto add = [&h](const QString& s) { h.addData(s.toUtf8()); h.addData("\n"); };
    add(QString::number(srv::schemaVersion()));
    for (const srv::TableDef& t : srv::schemaTables())
        for (const QString& s : srv::createTableSql(t, e)) add(s);
    for (const QString& s : srv::seedSql(e)) add(s);
    for (const QString& s : srv::Caches::triggerSql(srv::dialectOf(e))) add(s);
    for (const QString& s : srv::Rules::sql(srv::dialectOf(e))) add(s);
    return QString::fromLatin1(h.result().toHex().left(12));
}

// The PostgreSQL server a template lives on.
QString clusterOf(const srv::ServerSettings& s) { return s.pgHost + u':' + QString::number(s.pgPort); }

// A test run's templates live in the folder TP_TEST_TEMPLATES names, one subfolder per engine and
// schema ("sqlite-<key>"): the account set's files on SQLite; on PostgreSQL the file "prefix" naming
// the template's databases and "cluster" their server. "ready" is written last.
QString sharedFolder(const std::string& engine)
{
    const QString root = qEnvironmentVariable("TP_TEST_TEMPLATES");
    if (root.isEmpty()) return {};
    return QDir(root).filePath(QString::fromStdString(engine) + u'-' + schemaKey(engine));
}

QString readLine(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
}

bool writeLine(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8() + '\n') > 0 && f.flush();
}

// Makes the default account set of `t` with a server of its own; the error, or empty.
QString makeTemplate(const srv::ServerSettings& t)
{
    try {
        srv::AppServer server(t);
        server.start();
        server.stop();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A fresh account set costs seconds on PostgreSQL (hundreds of tables, indexes and triggers), and
// nearly every test wants one. So a test run makes the default account set once per engine (the
// ctest fixture testkit_templates_make), and every test server starts from a copy of it: a copy
// of the files on SQLite, a database made from it as template on PostgreSQL. The server then finds
// its account set current and only does what each start does (its roles and their grants). A test
// program run on its own, or built with another schema than the run's templates, makes its own
// template once.
class Templates {
public:
    static Templates& instance()
    {
        // made on first use and cleaned up when the test program ends, while Qt is still whole
        static Templates* t = [] {
            auto* made = new Templates;
            testing::UnitTest::GetInstance()->listeners().Append(new Cleanup(made));
            return made;
        }();
        return *t;
    }

    // Puts a copy of the template account set where `s` will look for it.
    void seed(const srv::ServerSettings& s)
    {
        const std::string engine = s.engine.toStdString();
        auto it = m_made.find(engine);
        if (it == m_made.end()) it = m_made.emplace(engine, find(s)).first;
        const srv::ServerSettings& t = it->second.settings;
        if (engine == "postgresql") {
            // a template may have no other session: the template server is gone by now; with
            // fsync off, copying the files beats copying through the log
            for (const QString& n : {QStringLiteral("tavrix_accounts"), QStringLiteral("tavrix_data")}) {
                QSqlQuery q(admin(s));
                if (!q.exec(QStringLiteral("create database %1 template %2 strategy file_copy").arg(s.pgPrefix + n, t.pgPrefix + n)))
                    ADD_FAILURE() << "copying the template account set: " << q.lastError().text().toStdString();
            }
        } else {
            for (const QString& f : QDir(t.dataDir).entryList({QStringLiteral("*.sqlite*")}, QDir::Files))
                QFile::copy(QDir(t.dataDir).filePath(f), QDir(s.dataDir).filePath(f));
        }
    }

    // The databases and roles of a stopped server on PostgreSQL go in the background.
    void dropLater(const srv::ServerSettings& s)
    {
        if (!m_dropper) m_dropper = std::make_unique<PgDropper>(s);
        m_dropper->drop(s.pgPrefix);
    }

private:
    struct Cleanup : testing::EmptyTestEventListener {
        explicit Cleanup(Templates* t) : t(t) {}
        void OnTestProgramEnd(const testing::UnitTest&) override { t->dropAll(); }
        Templates* t;
    };

    struct Made {
        srv::ServerSettings settings;
        bool own = false; // made by this program, dropped at its end
    };

    // The run's template for the engine of `s` where there is one for this schema, else one of
    // this program's own.
    Made find(const srv::ServerSettings& s)
    {
        const std::string engine = s.engine.toStdString();
        const QString dir = sharedFolder(engine);
        if (!dir.isEmpty()) {
            const QDir d(dir);
            if (QFile::exists(d.filePath(QStringLiteral("ready")))) {
                if (engine != "postgresql") return {serverSettings(engine, dir, QString()), false};
                const QString prefix = readLine(d.filePath(QStringLiteral("prefix")));
                if (!prefix.isEmpty() && readLine(d.filePath(QStringLiteral("cluster"))) == clusterOf(s))
                    return {serverSettings(engine, dir, prefix), false};
            }
            std::fprintf(stderr, "test kit: no template of this schema in %s; this program makes its own\n", qPrintable(dir));
        }
        m_dirs.push_back(std::make_unique<QTemporaryDir>());
        Made m{serverSettings(engine, m_dirs.back()->path(), QStringLiteral("t%1_tpl_").arg(QCoreApplication::applicationPid())), true};
        const QString error = makeTemplate(m.settings);
        if (!error.isEmpty()) ADD_FAILURE() << "making the template account set: " << error.toStdString();
        return m;
    }

    // the connection that makes the copies, opened once: each new one costs a tenth of a second
    QSqlDatabase admin(const srv::ServerSettings& s)
    {
        const QString name = QStringLiteral("testkit-template");
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isValid()) db = openPgAdmin(s, name);
        if (!db.isOpen() && !db.open()) ADD_FAILURE() << "template: " << db.lastError().text().toStdString();
        return db;
    }

    void dropAll()
    {
        for (auto& [engine, t] : m_made)
            if (engine == "postgresql" && t.own) dropLater(t.settings);
        if (QSqlDatabase::contains(QStringLiteral("testkit-template"))) QSqlDatabase::removeDatabase(QStringLiteral("testkit-template"));
        if (m_dropper) {
            // the test cluster is thrown away anyway; a developer's own server is told what stayed
            for (const QString& e : m_dropper->finish()) std::fprintf(stderr, "test kit: not dropped: %s\n", qPrintable(e));
            m_dropper.reset();
        }
        m_made.clear();
        m_dirs.clear();
    }

    std::map<std::string, Made> m_made;
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    std::unique_ptr<PgDropper> m_dropper;
};

// Removes every template folder under `root`, and on PostgreSQL the databases and roles it names.
bool dropShared(const QString& root)
{
    bool ok = true;
    const QDir r(root);
    const QStringList folders = r.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::unique_ptr<PgDropper> dropper;
    for (const QString& name : folders) {
        const QDir d(r.filePath(name));
        const QString prefix = readLine(d.filePath(QStringLiteral("prefix")));
        if (prefix.isEmpty()) continue;
        const srv::ServerSettings s = serverSettings("postgresql", d.path(), prefix);
        const QString cluster = readLine(d.filePath(QStringLiteral("cluster")));
        if (qEnvironmentVariableIsEmpty("TP_TEST_PG") || cluster != clusterOf(s)) {
            std::fprintf(stderr, "test kit: the databases %s… stay on %s\n", qPrintable(prefix), qPrintable(cluster));
            continue;
        }
        if (!dropper) dropper = std::make_unique<PgDropper>(s);
        dropper->drop(prefix);
    }
    if (dropper)
        for (const QString& e : dropper->finish()) {
            std::fprintf(stderr, "test kit: not dropped: %s\n", qPrintable(e));
            ok = false;
        }
    for (const QString& name : folders) QDir(r.filePath(name)).removeRecursively();
    return ok;
}

// Nobody may connect to a template: a copy fails while anyone is connected to its source.
QString closeForConnections(const srv::ServerSettings& t)
{
    const QString name = QStringLiteral("testkit-close");
    QString error;
    {
        QSqlDatabase db = openPgAdmin(t, name);
        for (const QString& n : {QStringLiteral("tavrix_accounts"), QStringLiteral("tavrix_data")}) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("alter database %1 allow_connections false").arg(t.pgPrefix + n))) error = q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

TestServer::TestServer(const std::string& engine, const QString& adminPassword, const std::function<void(srv::ServerSettings&)>& tweak)
{
    ensureApp();
    srv::Log::setQuiet(true);
    static std::atomic<int> n{0};
    // each test server gets databases of its own
    m_settings = serverSettings(engine, m_dir.path(), QStringLiteral("t%1_%2_").arg(QCoreApplication::applicationPid()).arg(++n));
    m_settings.adminPassword = adminPassword;
    if (tweak) tweak(m_settings);
    // the template's admin has the default password
    if (adminPassword.isEmpty()) Templates::instance().seed(m_settings);
    m_server = std::make_unique<srv::AppServer>(m_settings);
    m_server->start();
    m_account = m_server->context().accounts->list().value(0).sName;
}

TestServer::~TestServer()
{
    m_proxy.reset();
    m_conns.clear();
    m_server->stop();
    if (m_settings.engine == u"postgresql") Templates::instance().dropLater(m_settings);
}

void TestServer::restart()
{
    const quint16 p = port();
    // the proxy's connection ends with the server: the next proxy() logs in again
    m_proxy.reset();
    m_conns.clear();
    m_server->stop();
    m_server.reset();
    m_settings.port = p;
    m_server = std::make_unique<srv::AppServer>(m_settings);
    m_server->start();
}

std::unique_ptr<tp::DSConnection> connectTo(quint16 port, const QString& password, const QString& user)
{
    auto c = std::make_unique<tp::DSConnection>();
    c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->setParam(QStringLiteral("Port"), QString::number(port));
    c->setParam(QStringLiteral("DSAuthenticationUser"), user);
    c->setParam(QStringLiteral("DSAuthenticationPassword"), password);
    c->open();
    return c;
}

std::unique_ptr<tp::DSConnection> TestServer::connect(const QString& user) { return connectTo(port(), m_settings.password, user); }

void logInAdmin(tp::DSConnection& c, const QString& account, const QString& adminPassword, const QString& user)
{
    // business methods need an operator logged in on the connection
    TServerMethods1Client p(&c);
    QString msg;
    tp::OleVariant row;
    if (p.Yz_use(account, QStringLiteral("admin"), adminPassword, msg, row) != 0 || p.czydl(account, msg, QStringLiteral("admin"), user, 50) != 0)
        ADD_FAILURE() << "admin login on a test connection: " << msg.toStdString();
}

std::unique_ptr<tp::DSConnection> connectAsAdmin(TestServer& ts, const QString& user)
{
    auto c = ts.connect(user);
    logInAdmin(*c, ts.account(), ts.settings().adminPassword, user);
    return c;
}

std::unique_ptr<tp::DSConnection> connectAsAdmin(quint16 port, const QString& account, const QString& user)
{
    auto c = connectTo(port, srv::ServerSettings().password, user);
    logInAdmin(*c, account, QString(), user);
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
    try {
        execDirect(sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << " — " << sql.toStdString();
    }
}

void TestServer::execDirect(const QString& sql)
{
    // on a connection of the server's pool, as a call takes it: a connection of its own would
    // cost the database server a backend per test server
    srv::DbPool::Lease lease(*m_server->context().pool);
    lease.get(srv::DbPool::Kind::Own, m_account)->exec(sql);
}

tp::DataPacket TestServer::queryDirect(const QString& sql)
{
    srv::DbPool::Lease lease(*m_server->context().pool);
    try {
        return srv::QueryRunner::select(*lease.get(srv::DbPool::Kind::Own, m_account), sql);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << " — " << sql.toStdString();
        return {};
    }
}

QStringList TestServer::cacheDifferences(const QString& account)
{
    srv::DbPool::Lease lease(*m_server->context().pool);
    srv::Database& db = *lease.get(srv::DbPool::Kind::Own, account.isEmpty() ? m_account : account);
    std::vector<srv::Caches::Difference> d;
    db.begin();
    srv::Caches::rebuild(db, /*write=*/false, &d);
    db.rollback();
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

int makeSharedTemplates()
{
    ensureApp();
    srv::Log::setQuiet(true);
    const QString root = qEnvironmentVariable("TP_TEST_TEMPLATES");
    if (root.isEmpty()) {
        std::fprintf(stderr, "TP_TEST_TEMPLATES names no folder\n");
        return 2;
    }
    dropShared(root); // what a run that was stopped left behind
    int failed = 0;
    for (const std::string& engine : testEngines()) {
        const QString dir = sharedFolder(engine);
        QDir().mkpath(dir);
        const bool pg = engine == "postgresql";
        const srv::ServerSettings t = serverSettings(engine, dir, pg ? QStringLiteral("ts%1_").arg(QCoreApplication::applicationPid()) : QString());
        QString error;
        // named before the databases exist, so that a run stopped halfway still drops them
        if (pg && !(writeLine(QDir(dir).filePath(QStringLiteral("prefix")), t.pgPrefix) &&
                    writeLine(QDir(dir).filePath(QStringLiteral("cluster")), clusterOf(t))))
            error = QStringLiteral("cannot write into ") + dir;
        if (error.isEmpty()) error = makeTemplate(t);
        if (error.isEmpty() && pg) error = closeForConnections(t);
        if (error.isEmpty() && !writeLine(QDir(dir).filePath(QStringLiteral("ready")), schemaKey(engine)))
            error = QStringLiteral("cannot write into ") + dir;
        std::fprintf(stderr, "%s template %s: %s\n", engine.c_str(), qPrintable(dir), error.isEmpty() ? "made" : qPrintable(error));
        if (!error.isEmpty()) ++failed;
    }
    return failed ? 1 : 0;
}

int dropSharedTemplates()
{
    ensureApp();
    const QString root = qEnvironmentVariable("TP_TEST_TEMPLATES");
    if (root.isEmpty()) return 0;
    return dropShared(root) ? 0 : 1;
}

} // namespace testkit
