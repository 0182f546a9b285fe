// A PostgreSQL server of the test's own, set up as the README tells a shop: the role without a
// superuser's rights made by the README's statement, the server running as it, the README's backup
// and restore commands run as printed while ten clients post; and the database server restarted
// under a running server, whose next calls are answered.
#include "protocol/StatementsLogin.h"
#include "posting_clients.h"
#include "app_server/Log.h"
#include "app_server/db/DbPool.h"
#include "support/CommandLine.h"
#include "support/GenericCalls.h"
#include "support/Readme.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives a real server and the PostgreSQL tools from end to end against a private database
// cluster. The suite's start-up runs a script and keeps the address and log-in it prints in the
// one shared Cluster, which settings() and toolEnv() read later. Each case then starts its own
// AppServer on that cluster, seeds the shop through the server's pool and works through client
// calls as a till would. The cluster has to be up before settings are built, and the server
// started before the shop is seeded.
const QString kAccount = QStringLiteral("Tavrix_Data");
// The account set that exists once the restore script has run; nothing in the case creates it by
// other means.
const QString kCopy = QStringLiteral("Tavrix_Copy");

// The cluster, made by the script CI makes its own with, for this file's cases only: the shared one
// is neither restarted nor given the README's fixed names.
struct Cluster {
    // dir is what the script's stop command takes. It stays empty when the start failed, and the
    // teardown then has nothing to stop.
    QString dir, host, user, password;
    // Zero also means that no usable port was found in the script's output.
    quint16 port = 0;
    // Filled by the suite's start-up and turned into a failure by SetUp(), so a cluster that did
    // not start fails the cases with the script's own output.
    QString error;
};

// A function's static, because the suite hooks are static and have no fixture object to keep the
// cluster in.
Cluster& cluster()
{
    static Cluster c;
    return c;
}

// The tools get port and password through libpq's variables, so the README's commands can run
// without either being written into them. The rest of the environment is kept, as PATH is needed
// to find the tools.
QProcessEnvironment toolEnv(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPORT"), QString::number(cluster().port));
    env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

// The static hooks start and stop the cluster once around all the cases, while GoogleTest makes a
// new fixture object, and so a new m_dir, for each case.
class ShopCluster : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("TP_TEST_PG")) return;
        testkit::ensureApp();
        srv::Log::setQuiet(true);
        const testkit::ToolRun r = testkit::runTool(QStringLiteral("bash"), {QStringLiteral(TP_SOURCE_DIR "/scripts/pg-test-cluster.sh"), QStringLiteral("start")});
        Cluster& c = cluster();
        // Only stored here. Returning now leaves dir empty and port 0, and SetUp() reports the
        // text.
        if (r.exitCode != 0) {
            c.error = r.out;
            return;
        }
        for (const QString& line : r.out.split(u'\n')) {
            // The text between the first two single quotes: export TP_PG_CLUSTER='/tmp/c' gives
            // /tmp/c.
            const QString value = line.section(u'\'', 1, 1);
            if (line.startsWith(QLatin1String("export TP_PG_CLUSTER="))) c.dir = value;
            if (!line.startsWith(QLatin1String("export TP_TEST_PG="))) continue;
            for (const QString& kv : value.split(u' ', Qt::SkipEmptyParts)) {
                // The key ends at the first equals sign and the value is all that follows, so
                // password=a=b gives a=b. A value with a space would be cut, as the pairs are
                // split at spaces.
                const QString k = kv.section(u'=', 0, 0), v = kv.section(u'=', 1);
                if (k == u"host") c.host = v;
                else if (k == u"port") c.port = quint16(v.toUInt());
                else if (k == u"user") c.user = v;
                else if (k == u"password") c.password = v;
            }
        }
        // Catches a script that ended well but printed no TP_TEST_PG line, or one whose port is
        // not a number, which toUInt() turns into 0.
        if (c.port == 0) c.error = QStringLiteral("no cluster in: ") + r.out;
    }
    static void TearDownTestSuite()
    {
        // Asks for dir and not for error: a cluster whose port could not be read has still been
        // started and must be stopped.
        if (!cluster().dir.isEmpty())
            testkit::runTool(QStringLiteral("bash"), {QStringLiteral(TP_SOURCE_DIR "/scripts/pg-test-cluster.sh"), QStringLiteral("stop"), cluster().dir});
        cluster() = Cluster();
    }
    void SetUp() override
    {
        // Has to come first: without the variable no cluster was started and error is empty, so
        // the check below would let the case run on.
        if (qEnvironmentVariableIsEmpty("TP_TEST_PG")) GTEST_SKIP() << "TP_TEST_PG is not set: no PostgreSQL to run";
        ASSERT_TRUE(cluster().error.isEmpty()) << cluster().error.toStdString();
    }

    // Port 0 lets the system choose a free port, which the cases read back from server.port().
    // Data and log go into the case's own directory. An empty prefix leaves the database names as
    // the README writes them.
    srv::ServerSettings settings(const QString& user, const QString& password, const QString& prefix = QString())
    {
        srv::ServerSettings s;
        s.port = 0;
        s.bind = QStringLiteral("127.0.0.1");
        s.engine = QStringLiteral("postgresql");
        s.dataDir = m_dir.path();
        s.logFile = QDir(m_dir.path()).filePath(QStringLiteral("server.log"));
        s.pgHost = cluster().host;
        s.pgPort = cluster().port;
        s.pgUser = user;
        s.pgPassword = password;
        s.pgPrefix = prefix;
        return s;
    }
    QString log() const
    {
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("server.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs the shop's SQL on a connection of the running server's pool, so the tables come from
    // the log-in the server itself was given.
    static void seedShop(srv::AppServer& server)
    {
        srv::DbPool::Lease lease(*server.context().pool);
        srv::Database* db = lease.get(srv::DbPool::Kind::Own, kAccount);
        for (const QString& sql : pt::shopSql()) db->exec(sql);
    }

    QTemporaryDir m_dir;
};

// The README's role, its server, its backup into a new account set while ten clients post: every
// step as printed, the copy whole and listed, the client's list of account sets holding both.
TEST_F(ShopCluster, TheReadmesRoleWithoutSuperuserRunsTheServerAndItsBackupCommandsCopyWhileClientsPost)
{
    // Base 36 gives digits and lower-case letters only, so the password needs no escaping in the
    // SQL statement or in the environment.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString createRole = testkit::readmeBlock(QStringLiteral("create role tavrix")).join(u'\n').replace(QStringLiteral("'...'"), u'\'' + password + u'\'');
    ASSERT_FALSE(createRole.isEmpty());
    // Run as the cluster's own user, since the new role does not exist yet. ON_ERROR_STOP turns a
    // failed statement into a non-zero exit code, which the next check relies on.
    const testkit::ToolRun made = testkit::runTool(QStringLiteral("psql"), {QStringLiteral("-h"), cluster().host, QStringLiteral("-U"), cluster().user,
                                                                             QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-v"),
                                                                             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), createRole},
                                                   toolEnv(cluster().password));
    ASSERT_EQ(made.exitCode, 0) << made.out.toStdString();

    srv::AppServer server(settings(QStringLiteral("tavrix"), password));
    server.start();
    EXPECT_FALSE(log().contains(QStringLiteral("not available"))) << log().toStdString();
    {
        // settings() leaves the server's password at its default, so a default ServerSettings
        // supplies the matching one.
        auto conn = testkit::connectTo(server.port(), srv::ServerSettings().password, QStringLiteral("tavrix-L"));
        TServerMethods1Client p(conn.get());
        QString msg;
        tp::OleVariant list;
        ASSERT_EQ(p.Get_Account(msg, list), 0) << msg.toStdString();
        ASSERT_TRUE(list.isPacket());
        ASSERT_EQ(list.packet().rowCount(), 1) << log().toStdString();
        EXPECT_EQ(list.packet().cell(0, 0).toString(), kAccount);
    }
    seedShop(server);
    auto conn = testkit::connectAsAdmin(server.port(), kAccount, QStringLiteral("tavrix-R"));
    TServerMethods1Client p(conn.get());
    ASSERT_EQ(testkit::query(p, kAccount, QStringLiteral("select count(*) from PartBasic")).status, 0);
    pt::Answer stocked;
    // 1000 pieces at 20 make the 20000 in the head. The stock is laid in before the figures are
    // taken, so it belongs to the starting point the copy is measured from.
    stocked.status = p.Save_cgjh(kAccount, stocked.msg, stocked.djid, pt::ole(pt::packet({pt::line("P002", QString(), 20, 1000)})),
                                 pt::ole(pt::packet({pt::head("G001", pt::kBackupWarehouse, 20000, 0)})));
    ASSERT_EQ(stocked.status, 0) << stocked.msg.toStdString();
    const pt::Figures start = pt::figures(p, kAccount);

    const QString backups = QDir(m_dir.path()).filePath(QStringLiteral("backups"));
    // Puts the case's directory in place of the README's /backups, for the dump and the restore
    // alike, so the second reads what the first wrote.
    const QList<std::pair<QString, QString>> put{{QStringLiteral("/backups"), backups}};
    pt::PostingClients clients(server.port(), kAccount);
    // The dump must begin while postings are under way, not before the clients have got going.
    ASSERT_TRUE(clients.waitForSaved(20));
    // The lower bound for the copy: these documents were answered before pg_dump took its
    // snapshot.
    const int savedBefore = clients.saved();
    const testkit::ToolRun dump = testkit::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), testkit::readmeScript(QStringLiteral("pg_dump"), put)},
                                                   toolEnv(password));
    // The upper bound, counted by sent and not by saved, since a document may be in the snapshot
    // before its answer arrives. With 23 saved before and 61 sent after, the copy may hold 23 to
    // 61.
    const int sentAfter = clients.sent();
    ASSERT_EQ(dump.exitCode, 0) << dump.out.toStdString();
    // Another 20 saved documents show that the clients go on posting after the dump.
    EXPECT_TRUE(clients.waitForSaved(clients.saved() + 20));
    const QStringList refusals = clients.stop();
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'\n').toStdString();

    const testkit::ToolRun restore = testkit::runTool(QStringLiteral("sh"), {QStringLiteral("-c"), testkit::readmeScript(QStringLiteral("pg_restore"), put)},
                                                      toolEnv(password));
    ASSERT_EQ(restore.exitCode, 0) << restore.out.toStdString();
    // The same server, not restarted, has to open the account set that was restored beside its
    // own.
    auto copyConn = testkit::connectAsAdmin(server.port(), kCopy, QStringLiteral("tavrix-K"));
    TServerMethods1Client copy(copyConn.get());
    pt::expectWholeCopy(copy, kCopy, start, savedBefore, sentAfter);
    // One piece at 50 sold in the copy shows that it takes new postings and can do more than be
    // read.
    pt::Answer sale;
    sale.status = copy.Save_PfXs(kCopy, sale.msg, sale.djid, pt::ole(pt::packet({pt::line("P002", QString(), 50, 1)})),
                                 pt::ole(pt::packet({pt::head("K001", pt::kBackupWarehouse, 50, 50)})));
    EXPECT_EQ(sale.status, 0) << sale.msg.toStdString();
    // 42501 is PostgreSQL's SQLSTATE for insufficient privilege: no statement of the server may
    // have needed more than the README's role has.
    EXPECT_FALSE(log().contains(QStringLiteral("42501"))) << log().toStdString();
    server.stop();
}

// The database server restarts under a running server: the next log-in, generic query and posting
// of clients connected before and after are answered, each at its first try.
TEST_F(ShopCluster, AfterTheDatabaseServerRestartsTheNextCallsAreAnswered)
{
    // databases of its own beside those of the README's names
    srv::AppServer server(settings(cluster().user, cluster().password, QStringLiteral("restart_")));
    server.start();
    seedShop(server);
    // several connections of each kind wait in the pool
    std::vector<std::unique_ptr<tp::DSConnection>> conns;
    // Kept open across the restart, so that later calls come from clients that connected before
    // it.
    for (int i = 0; i < 4; ++i) conns.push_back(testkit::connectAsAdmin(server.port(), kAccount, QStringLiteral("tavrix-P%1").arg(i)));
    // Posts through Save_cgjh, the method that lays in stock in the case above, and not a sale:
    // two pieces at 20 for the head's 40. Repeating it therefore cannot run out of goods.
    const auto sale = [&](tp::DSConnection& c) {
        TServerMethods1Client p(&c);
        pt::Answer a;
        a.status = p.Save_cgjh(kAccount, a.msg, a.djid, pt::ole(pt::packet({pt::line("P002", QString(), 20, 2)})),
                               pt::ole(pt::packet({pt::head("G001", pt::kBackupWarehouse, 40, 20)})));
        return a;
    };
    // One round of all the calls. It uses EXPECT throughout, so a refused call does not hide the
    // answers to those after it.
    const auto calls = [&](const char* when) {
        SCOPED_TRACE(when);
        for (auto& c : conns) {
            TServerMethods1Client p(c.get());
            const testkit::Answer q = testkit::query(p, kAccount, QStringLiteral("select count(*) from PJ_CK"));
            EXPECT_EQ(q.status, 0) << q.msg.toStdString();
            const pt::Answer a = sale(*c);
            EXPECT_EQ(a.status, 0) << a.msg.toStdString();
        }
        // Not logged in yet: the operator list is asked for first and Yz_use logs in afterwards,
        // the order a client's log-in dialog keeps.
        auto fresh = testkit::connectTo(server.port(), srv::ServerSettings().password, QStringLiteral("tavrix-N"));
        TServerMethods1Client p(fresh.get());
        const testkit::Answer before = testkit::query(p, kAccount, tp::Statements::login::text(tp::Statements::login::backOfficeOperators()));
        EXPECT_EQ(before.status, 0) << before.msg.toStdString();
        QString msg;
        tp::OleVariant row;
        EXPECT_EQ(p.Yz_use(kAccount, QStringLiteral("admin"), QString(), msg, row), 0) << msg.toStdString();
    };
    // Besides proving the calls good, this round uses the database connections that the restart is
    // about to break.
    calls("before the restart");
    // Takes the newest installed version; sort -V puts 9.6 before 16, which a plain sort would
    // not. Fast mode ends open sessions instead of waiting for them, and -w returns once the
    // server is up again, so the next round does not meet one still starting. pg_ctl refuses to
    // run as root, hence the change to the postgres user either way.
    const testkit::ToolRun restart = testkit::runTool(
        QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("pgbin=\"$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)\"; "
                                                                      "cmd=\"$pgbin/pg_ctl -D '%1/data' -l '%1/server.log' -m fast -w restart\"; "
                                                                      "if [ \"$(id -u)\" -eq 0 ]; then su postgres -s /bin/sh -c \"$cmd\"; "
                                                                      "else sudo -u postgres sh -c \"$cmd\"; fi")
                                                           .arg(cluster().dir)});
    ASSERT_EQ(restart.exitCode, 0) << restart.out.toStdString();
    calls("after the restart");
    // A second round, for calls that follow those which first met the broken connections.
    calls("again");
    server.stop();
}

} // namespace
