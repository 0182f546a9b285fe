// The account sets' files (with their -wal and -shm), the registry and the log hold password hashes
// and every document: the server's user alone reads them, also files an older server left open to all.
#include "support/AdminLogin.h"
#include "support/TestServer.h"
#include "app_server/Log.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testkit::TestServer;

namespace {

unsigned modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return unsigned(st.st_mode & 0777);
}

// Every data file of the folder with its mode, "name 600".
QStringList modes(const QString& dir)
{
    QStringList out;
    for (const QString& f : QDir(dir).entryList({QStringLiteral("*.sqlite*")}, QDir::Files, QDir::Name))
        out << QStringLiteral("%1 %2").arg(f).arg(modeOf(QDir(dir).filePath(f)), 0, 8);
    return out;
}

QStringList allOwnerOnly(const QString& dir)
{
    QStringList out;
    for (const QString& f : QDir(dir).entryList({QStringLiteral("*.sqlite*")}, QDir::Files, QDir::Name)) out << f + QStringLiteral(" 600");
    return out;
}

TEST(DataFileModes, AccountSetsTheirLogsAndTheServerLogAreTheServerUsersAlone)
{
    const mode_t mask = ::umask(022); // as a shell leaves it
    TestServer ts("sqlite");
    {
        // a write makes the account set's -wal and -shm
        auto c = testkit::connectAsAdmin(ts);
        TServerMethods1Client p(c.get());
        QString msg;
        ASSERT_EQ(p.InsertLog_Sys(ts.account(), msg, QStringLiteral("x"), QStringLiteral("admin")), 0) << msg.toStdString();
    }
    const QString dir = ts.dataDir();
    const QString account = QDir(dir).filePath(ts.account() + QStringLiteral(".sqlite"));
    ASSERT_TRUE(QFile::exists(account + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::exists(account + QStringLiteral("-shm")));
    EXPECT_EQ(modes(dir), allOwnerOnly(dir));

    const QString log = QDir(dir).filePath(QStringLiteral("fresh.log"));
    srv::Log::setFile(log);
    srv::Log::info(QStringLiteral("started"));
    EXPECT_EQ(modeOf(log), 0600u);
    srv::Log::setFile(QString());

    // files an older server made readable to every local user are made the server's alone at start
    for (const QString& f : {account, account + QStringLiteral("-wal"), account + QStringLiteral("-shm"), log})
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0644), 0);
    ts.restart();
    EXPECT_EQ(modes(dir), allOwnerOnly(dir));
    srv::Log::setFile(log);
    EXPECT_EQ(modeOf(log), 0600u);
    srv::Log::setFile(QString());
    ::umask(mask);
}

} // namespace
