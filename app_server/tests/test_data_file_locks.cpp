// SQLite in another process (an administrator's backup, a reader) learns from the server's locks on
// an account set's file and its -shm that the server has it open, and then leaves the log the server
// writes into in place. The server keeps those locks for as long as its connections are open, so
// what it answered as saved stays saved whatever runs beside it. The cases run the real program in
// a child and the sqlite3 shell as an administrator runs it.
#include "test_postings_fixture.h"
#include "support/AdminLogin.h"
#include "support/ChildServer.h"
#include "support/CommandLine.h"
#include "support/GenericCalls.h"
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using pt::head;
using pt::line;
using testkit::ChildServer;

namespace {

const QString kAccount = QStringLiteral("Tavrix_Data");
const QString A = QStringLiteral("仓库A");

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The inodes of the files on which process `pid` holds a POSIX lock, as the kernel lists them.
QSet<quint64> lockedBy(qint64 pid)
{
    QFile f(QStringLiteral("/proc/locks"));
    QSet<quint64> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    // "1: POSIX  ADVISORY  READ 26370 fe:00:10953156 128 128"; a waiter's line has "->" after the number
    for (const QByteArray& l : f.readAll().split('\n')) {
        QList<QByteArray> w = l.simplified().split(' ');
        if (w.value(1) == "->") w.removeAt(1);
        if (w.size() < 6 || w[1] != "POSIX" || w[4].toLongLong() != pid) continue;
        out.insert(w[5].split(':').value(2).toULongLong());
    }
    return out;
}

// The sqlite3 shell on `file` with one command, waiting up to 15 s for the server's writes.
testkit::ToolRun sqlite3(const QString& file, const QString& command)
{
    return testkit::runTool(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 15000"), file, command});
}

// The warehouse, goods and supplier the receipts name, written into the child's account set as an
// administrator's shell writes them (the clients' statements do not add master records).
void setUpShop(const ChildServer& child)
{
    const QString file = QDir(child.dataDir()).filePath(kAccount + QStringLiteral(".sqlite"));
    const testkit::ToolRun r =
        sqlite3(file, QStringLiteral("insert into WareBasic (W_Name) values ('仓库A');"
                                     "insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_RetailPrice) values ('P002', '保护壳', '个', 0, 39);"
                                     "insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, mr) values ('G001', '供货商一', 0, 1);"));
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
}

// An admin on the child's account set, posting purchase receipts of one protective case.
class Clerk {
public:
    explicit Clerk(quint16 port, const QString& user = QStringLiteral("tavrix-TEST"))
        : m_conn(testkit::connectAsAdmin(port, kAccount, user)), m_p(m_conn.get()) {}

    TServerMethods1Client& p() { return m_p; }
    pt::Answer receipt()
    {
        pt::Answer a;
        a.status = m_p.Save_cgjh(kAccount, a.msg, a.djid, pt::ole(pt::packet({line("P002", QString(), 20, 1)})),
                                 pt::ole(pt::packet({head("G001", A, 20, 0)})));
        return a;
    }
    int receipts()
    {
        const testkit::Answer a = testkit::query(m_p, kAccount, QStringLiteral("select count(*) from PJ_RK"));
        EXPECT_EQ(a.status, 0) << a.msg.toStdString();
        return a.rows.rowCount() ? int(pt::num(a.rows.cell(0, 0))) : -1;
    }

private:
    std::unique_ptr<tp::DSConnection> m_conn;
    TServerMethods1Client m_p;
};

// A client posting receipts on its own connection until told to stop.
class Poster {
public:
    explicit Poster(quint16 port) : m_thread([this, port] {
        try {
            Clerk c(port, QStringLiteral("tavrix-P"));
            while (!m_stop) {
                const pt::Answer a = c.receipt();
                if (a.status != 0) m_refused = a.msg.isEmpty() ? QStringLiteral("status %1").arg(a.status) : a.msg;
                else ++m_posted;
            }
        } catch (const std::exception& e) {
            m_refused = QString::fromUtf8(e.what());
        }
    }) {}
    ~Poster() { stop(); }
    int posted() const { return m_posted; }
    // the receipts it posted, each answered as saved (the refusal's message otherwise)
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        EXPECT_TRUE(m_refused.isEmpty()) << m_refused.toStdString();
        return m_posted;
    }
    bool waitForPostings(int n)
    {
        for (int i = 0; i < 2000 && m_posted < n; ++i) QThread::msleep(10);
        return m_posted >= n;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_posted{0};
    QString m_refused;
    std::thread m_thread;
};

// While it runs, the server holds a lock on each account set's file and on its -shm, also once
// several connections of its pool have opened them one after another.
TEST(DataFileLocks, TheServerHoldsItsLocksWhileItRuns)
{
    ChildServer child;
    ASSERT_TRUE(child.running());
    {
        setUpShop(child);
        Clerk first(child.port());
        std::vector<std::unique_ptr<Clerk>> more;
        for (int i = 0; i < 3; ++i) {
            more.push_back(std::make_unique<Clerk>(child.port(), QStringLiteral("tavrix-%1").arg(i)));
            ASSERT_EQ(more.back()->receipt().status, 0);
            ASSERT_EQ(more.back()->receipts(), i + 1);
        }
        const QSet<quint64> locked = lockedBy(child.pid());
        const QDir data(child.dataDir());
        for (const QString& f : {kAccount + QStringLiteral(".sqlite"), kAccount + QStringLiteral(".sqlite-shm"),
                                 QStringLiteral("accounts.sqlite"), QStringLiteral("accounts.sqlite-shm")}) {
            const ino_t ino = inodeOf(data.filePath(f));
            ASSERT_NE(ino, 0u) << f.toStdString();
            EXPECT_TRUE(locked.contains(quint64(ino))) << f.toStdString() << " is not locked by the server";
        }
    }
}

// An outside backup, reader or writer while postings go on leaves the server's log in place: every
// receipt answered as saved, before, during and after it, is seen by another reader and survives a
// kill of the server, and the file stays whole; the backup's copy opens and holds what was saved
// before it began.
TEST(DataFileLocks, AnOutsideBackupReaderOrWriterCostsNoSavedPosting)
{
    const struct {
        const char* name;
        const char* command; // %1: the copy's path
    } cases[] = {{"backup", ".backup '%1'"},
                 {"reader", "select count(*) from PJ_RK"},
                 {"writer", "insert into WareBasic (W_Name) values ('仓库W')"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool backup = QByteArray(c.name) == "backup";
        ChildServer child;
        ASSERT_TRUE(child.running());
        const QString file = QDir(child.dataDir()).filePath(kAccount + QStringLiteral(".sqlite"));
        const QString copy = QDir(child.dir()).filePath(QStringLiteral("copy.sqlite"));
        int saved = 0, beforeOutside = 0;
        {
            setUpShop(child);
            Clerk clerk(child.port());
            const int opening = clerk.receipts();
            for (int i = 0; i < 2; ++i) {
                ASSERT_EQ(clerk.receipt().status, 0);
                ++saved;
            }
            Poster poster(child.port());
            ASSERT_TRUE(poster.waitForPostings(1));
            beforeOutside = saved + poster.posted();
            const testkit::ToolRun s = sqlite3(file, QString::fromUtf8(c.command).arg(copy));
            EXPECT_EQ(s.exitCode, 0) << s.out.toStdString();
            ASSERT_TRUE(poster.waitForPostings(poster.posted() + 2));
            saved += poster.stop();
            EXPECT_TRUE(QFile::exists(file + QStringLiteral("-wal"))) << "the server's log was deleted beside it";
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(clerk.receipt().status, 0);
                ++saved;
            }
            EXPECT_EQ(clerk.receipts(), opening + saved);
            EXPECT_EQ(sqlite3(file, QStringLiteral("select count(*) from PJ_RK")).out, QString::number(opening + saved))
                << "another reader does not see what the server saved";
            child.killHard();
            child.start();
            ASSERT_TRUE(child.running());
            Clerk after(child.port());
            EXPECT_EQ(after.receipts(), opening + saved) << "saved receipts lost by a kill";
            EXPECT_EQ(sqlite3(file, QStringLiteral("pragma integrity_check")).out, QStringLiteral("ok"));
            if (QByteArray(c.name) == "writer") {
                const testkit::Answer w = testkit::query(after.p(), kAccount, QStringLiteral("select count(*) from WareBasic where W_Name = '仓库W'"));
                EXPECT_EQ(w.rows.rowCount() ? pt::num(w.rows.cell(0, 0)) : 0, 1) << "the outside write is lost";
            }
            if (backup) {
                EXPECT_EQ(sqlite3(copy, QStringLiteral("pragma integrity_check")).out, QStringLiteral("ok"));
                const int copied = sqlite3(copy, QStringLiteral("select count(*) from PJ_RK")).out.toInt();
                EXPECT_GE(copied, opening + beforeOutside);
                EXPECT_LE(copied, opening + saved);
            }
        }
    }
}

} // namespace
