// The backup a shop runs on a live account set, as the README tells it: the engine's own tool copies
// the account set while clients post (the README's own sqlite3 commands, pg_dump), the copy is restored
// into a new account set that the registry lists or in place of its own, and the server opens it
// with every balance equal to its movements and no document in it half there.
#include "posting_clients.h"
#include "support/CommandLine.h"
#include "support/Readme.h"
#include <QDir>
#include <QVersionNumber>
#include <gtest/gtest.h>
#include <algorithm>

using pt::head;
using pt::line;

namespace {

const QString A = pt::kBackupWarehouse;
const QString kCopy = QStringLiteral("Tavrix_Copy");

class LiveBackup : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, LiveBackup, ::testing::ValuesIn(testkit::testEngines()));

// PostgreSQL's tools take the password from the environment, never from the command line.
testkit::ToolRun run(const QString& program, const QStringList& args, const srv::ServerSettings& s)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.pgPassword);
    return testkit::runTool(program, args, env);
}

// PostgreSQL's tools of the newest version installed, as the test cluster runs it.
QString pgTool(const QString& name)
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return QVersionNumber::fromString(a) < QVersionNumber::fromString(b); });
    return versions.isEmpty() ? name : root.filePath(versions.last() + QStringLiteral("/bin/") + name);
}

QStringList pgLogin(const srv::ServerSettings& s)
{
    return {QStringLiteral("-h"), s.pgHost, QStringLiteral("-p"), QString::number(s.pgPort), QStringLiteral("-U"), s.pgUser};
}

// The account set copied while the server runs, into `dir`: on SQLite the README's commands as
// printed, its data folder and backup folder put in (the backup folder not there yet).
testkit::ToolRun backUp(testkit::TestServer& ts, const QString& dir)
{
    const srv::ServerSettings& s = ts.settings();
    if (s.engine == u"sqlite") {
        const QString script = testkit::readmeScript(QStringLiteral("VACUUM INTO"), {{QStringLiteral("build/bin/data"), s.dataDir},
                                                                                     {QStringLiteral("/backups"), QDir(dir).filePath(QStringLiteral("backups"))}});
        const testkit::ToolRun r = run(QStringLiteral("sh"), {QStringLiteral("-c"), script}, s);
        if (r.exitCode == 0) QFile::rename(QDir(dir).filePath(QStringLiteral("backups/Tavrix_Data-2026-12-18.sqlite")), QDir(dir).filePath(QStringLiteral("copy.sqlite")));
        return r;
    }
    return run(pgTool(QStringLiteral("pg_dump")), pgLogin(s) + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), QDir(dir).filePath(QStringLiteral("copy.dump")),
                                                                            s.pgPrefix + ts.account().toLower()}, s);
}

// The copy restored as the account set `target`: a new one, listed in the registry while the server
// runs, or the copied one itself, with the server stopped.
void restore(testkit::TestServer& ts, const QString& dir, const QString& target)
{
    const srv::ServerSettings& s = ts.settings();
    const bool fresh = target != ts.account();
    const QString row = QStringLiteral("insert into Accounts (S_Name, DB_Name, rq, db_zt) values ('%1', '恢复的账套', '2026-12-18', 0)").arg(target);
    if (s.engine == u"sqlite") {
        const QString file = QDir(s.dataDir).filePath(target + QStringLiteral(".sqlite"));
        // a log left beside the copy would be played into it
        for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(ext));
        ASSERT_TRUE(QFile::copy(QDir(dir).filePath(QStringLiteral("copy.sqlite")), file));
        if (!fresh) return;
        const testkit::ToolRun r = run(QStringLiteral("sqlite3"), {QDir(s.dataDir).filePath(QStringLiteral("accounts.sqlite")), row}, s);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        return;
    }
    const QString db = s.pgPrefix + target.toLower();
    std::vector<std::pair<QString, QStringList>> steps;
    if (!fresh) steps.push_back({QStringLiteral("dropdb"), {db}});
    steps.push_back({QStringLiteral("createdb"), {QStringLiteral("-T"), QStringLiteral("template0"), QStringLiteral("-E"), QStringLiteral("UTF8"), db}});
    steps.push_back({QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("-d"), db,
                                                    QDir(dir).filePath(QStringLiteral("copy.dump"))}});
    if (fresh)
        steps.push_back({QStringLiteral("psql"), {QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                                                  s.pgPrefix + QStringLiteral("tavrix_accounts"), QStringLiteral("-c"), row}});
    for (const auto& [tool, args] : steps) {
        const testkit::ToolRun r = run(pgTool(tool), pgLogin(s) + args, s);
        ASSERT_EQ(r.exitCode, 0) << tool.toStdString() << ": " << r.out.toStdString();
    }
}

using pt::Figures;
using pt::figures;

// A copy made while ten clients post, restored into a new account set, holds whole documents only,
// and its stock, customer, supplier and cash balances are those its documents make.
TEST_P(LiveBackup, ACopyMadeWhileClientsPostRestoresIntoANewAccountSet)
{
    pt::Shop s(GetParam());
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", QString(), 20, 1000)}, head("G001", A)).status, 0);
    const Figures start = figures(s.p(), s.acc());
    QTemporaryDir dir;

    pt::PostingClients clients(s.ts.port(), s.acc());
    ASSERT_TRUE(clients.waitForSaved(20));
    const int savedBefore = clients.saved();
    const testkit::ToolRun backup = backUp(s.ts, dir.path());
    const int savedAfter = clients.saved(), sentAfter = clients.sent();
    ASSERT_EQ(backup.exitCode, 0) << backup.out.toStdString();
    EXPECT_TRUE(clients.waitForSaved(savedAfter + 20));
    const QStringList refusals = clients.stop();
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'\n').toStdString();
    const int saved = clients.saved();

    // nothing the clients were told was saved went missing from the live account set
    const Figures live = figures(s.p(), s.acc());
    EXPECT_EQ(live.receipts - start.receipts + live.sales - start.sales, saved);
    EXPECT_TRUE(s.ts.cacheDifferences().isEmpty()) << s.ts.cacheDifferences().join(u'\n').toStdString();

    restore(s.ts, dir.path(), kCopy);
    if (HasFatalFailure()) return;
    auto conn = s.ts.connect(QStringLiteral("tavrix-R"));
    testkit::logInAdmin(*conn, kCopy, QString(), QStringLiteral("tavrix-R"));
    TServerMethods1Client p(conn.get());
    pt::expectWholeCopy(p, kCopy, start, savedBefore, sentAfter);
    const Figures copy = figures(p, kCopy);
    const QStringList differences = s.ts.cacheDifferences(kCopy);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();

    // the restored account set takes postings as any other
    pt::Answer a;
    a.status = p.Save_PfXs(kCopy, a.msg, a.djid, pt::ole(pt::packet({line("P002", QString(), 50, 1)})), pt::ole(pt::packet({head("K001", A, 50, 50)})));
    EXPECT_EQ(a.status, 0) << a.msg.toStdString();
    EXPECT_DOUBLE_EQ(figures(p, kCopy).stock, copy.stock - 1);
}

// A copy restored over its own account set, with the server stopped, brings back the account set
// as it was copied: what was posted after the copy is gone, and the balances are its documents'.
TEST_P(LiveBackup, ACopyRestoredOverItsAccountSetTakesItsPlace)
{
    pt::Shop s(GetParam());
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", QString(), 20, 100)}, head("G001", A)).status, 0);
    const auto sale = [&s] { return s.post("Save_PfXs", {line("P002", QString(), 50, 1)}, head("K001", A, 50, 30)).status; };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sale(), 0);
    const Figures copied = figures(s.p(), s.acc());
    QTemporaryDir dir;
    const testkit::ToolRun backup = backUp(s.ts, dir.path());
    ASSERT_EQ(backup.exitCode, 0) << backup.out.toStdString();
    for (int i = 0; i < 2; ++i) ASSERT_EQ(sale(), 0);

    s.ts.server().stop();
    restore(s.ts, dir.path(), s.acc());
    if (HasFatalFailure()) return;
    s.ts.restart();
    auto conn = testkit::connectAsAdmin(s.ts, QStringLiteral("tavrix-R"));
    TServerMethods1Client p(conn.get());
    const Figures restored = figures(p, s.acc());
    EXPECT_EQ(restored.sales, copied.sales);
    EXPECT_DOUBLE_EQ(restored.stock, copied.stock);
    EXPECT_DOUBLE_EQ(restored.customer, copied.customer);
    EXPECT_DOUBLE_EQ(restored.cash, copied.cash);
    EXPECT_TRUE(s.ts.cacheDifferences().isEmpty()) << s.ts.cacheDifferences().join(u'\n').toStdString();
    pt::Answer a;
    a.status = p.Save_PfXs(s.acc(), a.msg, a.djid, pt::ole(pt::packet({line("P002", QString(), 50, 1)})), pt::ole(pt::packet({head("K001", A, 50, 50)})));
    EXPECT_EQ(a.status, 0) << a.msg.toStdString();
}

} // namespace
