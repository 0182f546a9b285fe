// The connection of U_Public against a real server in the test process: connect, the probe and its
// reconnect, the standard call pattern, the generic query and statement, quoting, the client id,
// the process search and the start of the local server program.
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/MsgService.h"
#include "protocol/IniFile.h"
#include "protocol/StatementsMaster.h"
#include "protocol/StatementsShell.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ostream>
#include <thread>

// GoogleTest finds PrintTo through argument-dependent lookup, so this overload must stay in the
// global namespace, where QString lives. Moved into the anonymous namespace below, it would no
// longer be picked up and a failed comparison would not print the string as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace U_Public;

namespace {

// The generic query answers a client on which an operator has logged in.
void logInAdmin()
{
    QString msg;
    tp::OleVariant row;
    // Needs a live _Server plus Client_Database and sGUID already set, so callers run Load_Server
    // first. A failing ASSERT leaves only this helper: the calling test is marked as failed but
    // carries on with its next line.
    ASSERT_EQ(_Server->Yz_use(Client_Database, QStringLiteral("admin"), QString(), msg, row), 0) << msg.toStdString();
    ASSERT_EQ(_Server->czydl(Client_Database, msg, QStringLiteral("admin"), sGUID, 50), 0) << msg.toStdString();
}

// Stands before errors that arise on the client side, such as a failed connection or an exception
// thrown in the call. Refusals from the server carry a different prefix, so the tests can tell the
// two apart by the text shown.
const QString kLocalPrefix = QStringLiteral("本地提示：") + QChar(13);

// A relay between the client and the server, on its own thread, that decodes every frame the
// client sends. It shows what travelled (one probe, the SQL text as sent) and can cut the line.
class WireTap {
public:
    // The thread runs before the queued call is posted, and the call blocks until the listener
    // exists, so m_port is valid once the constructor returns. Creating the QTcpServer inside the
    // call gives it to the relay thread, whose event loop then delivers its signals. Port 0 lets
    // the system choose a free port.
    explicit WireTap(quint16 upstream) : m_upstream(upstream)
    {
        m_thread.start();
        // Created without a parent because Qt refuses to move an object that has one to another
        // thread.
        m_ctx = new QObject;
        m_ctx->moveToThread(&m_thread);
        QMetaObject::invokeMethod(m_ctx, [this] {
            m_server = new QTcpServer(m_ctx);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_ctx, [this] { accept(); });
        }, Qt::BlockingQueuedConnection);
    }
    // The order matters. Sockets and listener are closed and deleted on their own thread while its
    // event loop still runs; only then is the loop told to quit and waited for. m_ctx goes last,
    // when no thread can deliver events to it any more, and m_thread must have finished before its
    // own destructor runs.
    ~WireTap()
    {
        QMetaObject::invokeMethod(m_ctx, [this] {
            m_server->close();
            for (QTcpSocket* s : m_ctx->findChildren<QTcpSocket*>()) s->abort();
            qDeleteAll(m_ctx->children());
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_ctx;
    }

    // Read without the mutex: the value is written once, before the constructor returns.
    quint16 port() const { return m_port; }

    // Every frame the clients sent so far: "hello" or the method name without the class prefix.
    QStringList methods() const
    {
        QMutexLocker l(&m_mutex);
        QStringList out;
        // A map with the key "hello" is the handshake of a new connection. Other frames name their
        // method with the class in front, so "TServerMethods1.EchoString" becomes "EchoString".
        for (const QCborMap& m : m_frames)
            out << (m.contains(QStringLiteral("hello")) ? QStringLiteral("hello")
                                                        : m.value(QStringLiteral("method")).toString().section(u'.', 1));
        return out;
    }
    // Returns a copy taken under the lock, so a test can walk through it while the relay thread
    // goes on recording.
    QList<QCborMap> frames() const
    {
        QMutexLocker l(&m_mutex);
        return m_frames;
    }
    // Forgets complete frames only. Bytes of a half-received frame stay in m_buffers, otherwise
    // the rest of that frame would be read as a new length header.
    void clear()
    {
        QMutexLocker l(&m_mutex);
        m_frames.clear();
    }
    // Cuts every open line (the server side stays up): the client's next call fails.
    void dropAll()
    {
        // Blocks until the sockets are aborted, so the lines are cut when the caller continues.
        // Both ends of each relayed connection are children of m_ctx and are found here. The
        // listener is left open, which lets the client reconnect through the same port.
        QMetaObject::invokeMethod(m_ctx, [this] {
            for (QTcpSocket* s : m_ctx->findChildren<QTcpSocket*>()) s->abort();
        }, Qt::BlockingQueuedConnection);
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied
        // each time.
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            // A pending connection belongs to the QTcpServer at first. Under m_ctx it has the same
            // owner as its upstream partner and no longer depends on the listener's lifetime.
            client->setParent(m_ctx);
            auto* up = new QTcpSocket(m_ctx);
            // Numbers the connection so that record() keeps the partial frames of different
            // clients in separate buffers.
            const int id = m_next++;
            QObject::connect(client, &QTcpSocket::readyRead, m_ctx, [this, client, up, id] {
                const QByteArray b = client->readAll();
                // Recorded before it is forwarded. The server cannot answer a frame that is not
                // yet in the list, so once a client call has returned, frames() already contains
                // its request.
                record(id, b);
                up->write(b);
            });
            QObject::connect(up, &QTcpSocket::readyRead, m_ctx, [client, up] { client->write(up->readAll()); });
            // A close on either side is passed on to the other. disconnectFromHost, unlike abort,
            // first sends what is still waiting to be written.
            QObject::connect(client, &QTcpSocket::disconnected, m_ctx, [up] { up->disconnectFromHost(); });
            QObject::connect(up, &QTcpSocket::disconnected, m_ctx, [client] { client->disconnectFromHost(); });
            // Called before control returns to the event loop, so no readyRead handler can run
            // while the upstream socket is still idle. What is written during connecting is
            // buffered by the socket.
            up->connectToHost(QHostAddress::LocalHost, m_upstream);
        }
    }
    // Rebuilds frames from a byte stream, where one read may hold half a frame or several. Each
    // frame is a four-byte length, highest byte first, followed by that many bytes of CBOR. The
    // header 00 00 01 02 means 258 bytes, so the frame is complete once 262 bytes are buffered.
    void record(int id, const QByteArray& bytes)
    {
        QMutexLocker l(&m_mutex);
        QByteArray& buf = m_buffers[id];
        buf += bytes;
        while (buf.size() >= 4) {
            // The cast to uchar comes first because char may be signed: a byte FF would otherwise
            // widen to FFFFFFFF and spoil the upper bytes of the length.
            const quint32 n = (quint32(uchar(buf[0])) << 24) | (quint32(uchar(buf[1])) << 16) |
                              (quint32(uchar(buf[2])) << 8) | quint32(uchar(buf[3]));
            // An incomplete frame stays in the buffer and is examined again when the next bytes of
            // this connection arrive.
            if (quint32(buf.size()) < 4 + n) break;
            m_frames.append(QCborValue::fromCbor(buf.mid(4, qsizetype(n))).toMap());
            // Removes header and content together, so the buffer starts with the next frame's
            // length, if there is one.
            buf.remove(0, qsizetype(4 + n));
        }
    }

    quint16 m_upstream;
    QThread m_thread;
    // Owner of the listener and the sockets, and the context object of every connect and queued
    // call here. Since it lives on m_thread, the handlers run there too.
    QObject* m_ctx = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    int m_next = 0;
    // Guards m_buffers and m_frames, which the relay thread fills and the test thread reads or
    // clears. It is mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QHash<int, QByteArray> m_buffers;
    QList<QCborMap> m_frames;
};

QString portText(quint16 p) { return QString::number(p); }

// Fresh settings folder and session globals for each test.
class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        qputenv("TP_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        // The client id and the globals below outlive a single test, so each test starts with a
        // new id, no account set, no leftover message and status 0.
        GetGUID();
        Client_Database.clear();
        Result_Str.clear();
        iRet = 0;
    }
    void TearDown() override
    {
        // Con1() is shared by the whole process. Closing it here keeps the next test from starting
        // on a line opened by this one.
        Con1().close();
        qunsetenv("TP_SETTINGS_DIR");
    }
    // Opens the file anew on each use, from the path SettingsPath gives at that moment.
    tp::IniFile sysSetup() { return tp::IniFile(SettingsPath(QStringLiteral("SysSetup.ini"))); }

    QTemporaryDir m_settings;
};

// ---------------------------------------------------------------------------------------------
// Pure helpers

TEST(ClientId, IsTavrixDashAnd32UpperCaseHexDigitsNewEachRun)
{
    GetGUID();
    const QString first = sGUID;
    // 39 is the 7 characters of "tavrix-" plus 32 hexadecimal digits.
    EXPECT_EQ(first.size(), 39);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tavrix-[0-9A-F]{32}$")).match(first).hasMatch()) << first.toStdString();
    GetGUID();
    EXPECT_NE(sGUID, first);
}

TEST(Quoting, QuotedStrDoublesSingleQuotes)
{
    // Each inner quote is doubled and one pair is put around the whole. Two quotes therefore
    // become four, plus the outer two makes six, and an empty text still gives a valid literal of
    // two quotes.
    const struct { const char* in; const char* out; } cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"O'Neil", "'O''Neil'"},
        {"''", "''''''"},
        {"a%b_c\\d", "'a%b_c\\d'"}, // only quotes matter outside LIKE
        {"x'); delete from Users; --", "'x''); delete from Users; --'"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedStr(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(QuotedStr(QStringLiteral("张'三")), QStringLiteral("'张''三'"));
}

TEST(Quoting, LikeStrEscapesWildcardsBackslashAndQuotes)
{
    // The match mode decides where the wildcard goes: both sides for Contains, the end for Prefix,
    // the front for Suffix, nowhere for Exact. With Contains, 50% becomes '%50\%%', in which the
    // escaped percent sign is text and the outer two are wildcards. An empty text gives '%%',
    // which filters out no text.
    const struct { const char* in; LikeMatch m; const char* out; } cases[] = {
        {"abc", LikeMatch::Contains, "'%abc%'"},
        {"50%", LikeMatch::Contains, "'%50\\%%'"},
        {"a_b", LikeMatch::Prefix, "'a\\_b%'"},
        {"x\\y", LikeMatch::Suffix, "'%x\\\\y'"},
        {"O'N", LikeMatch::Exact, "'O''N'"},
        {"", LikeMatch::Contains, "'%%'"},
    };
    for (const auto& c : cases) EXPECT_EQ(LikeStr(QString::fromUtf8(c.in), c.m), QString::fromUtf8(c.out)) << c.in;
    // LikeStr does not add this clause itself, so a query must append it after the pattern for the
    // backslash to work as the escape sign on every engine. The leading space allows plain
    // concatenation.
    EXPECT_EQ(LikeEscape, QStringLiteral(" escape '\\'"));
}

// ---------------------------------------------------------------------------------------------
// Processes and the local server program

TEST(Processes, FindProcessFindsThisProgramUnderEverySpellingAndNotAMadeUpName)
{
    // The running test program serves as the process that surely exists. The name must be found
    // regardless of case and with or without an .exe ending, while an empty name matches nothing.
    const QString me = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(FindProcess(me));
    EXPECT_TRUE(FindProcess(me.toUpper()));
    EXPECT_TRUE(FindProcess(me.toLower() + QStringLiteral(".exe")));
    EXPECT_TRUE(FindProcess(me + QStringLiteral(".EXE")));
    EXPECT_FALSE(FindProcess(QStringLiteral("no_such_program_4711")));
    EXPECT_FALSE(FindProcess(QStringLiteral("no_such_program_4711.exe")));
    EXPECT_FALSE(FindProcess(QString()));
}

// The order is the point: the child is killed, looked up again, and only then reaped with waitpid.
// Reaping earlier would remove the process entry, and the zombie case would not be tested.
TEST(Processes, AnEndedProcessNotYetReapedIsNotRunning)
{
    const char* name = "tp_child_4711";
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    // The child only renames itself and sleeps until the signal. Its 13-character name fits the 15
    // that Linux keeps for a process name. _exit avoids running exit handlers and flushing buffers
    // copied from the test process.
    if (live == 0) {
        ::prctl(PR_SET_NAME, name);
        ::pause();
        ::_exit(0);
    }
    // Polled because the child takes its name some time after fork has returned here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindProcess(QString::fromLatin1(name)); }, 3000));
    ::kill(live, SIGKILL);
    // killed but not waited for: a zombie under the same name
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FindProcess(QString::fromLatin1(name)); }, 3000));
    ::waitpid(live, nullptr, 0);
}

class OpenServer : public Connection {
protected:
    void SetUp() override
    {
        Connection::SetUp();
        ASSERT_TRUE(m_program.isValid());
        // a stand-in server program: notes its process id and stays a moment under the server's name
        QFile f(m_program.filePath(QStringLiteral("Tavrix_Pelmo")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each start appends one line such as "1234 --port 5000" to the file "started" beside the
        // script. The sleep runs in the background with wait after it, so a SIGTERM ends the shell
        // at once instead of being held back until a foreground command finishes.
        f.write("#!/bin/sh\necho $$ \"$@\" >> \"$(dirname \"$0\")/started\"\nsleep 3 &\nwait\n");
        // Must be closed before the start: the text has to be on disk, and Linux does not execute
        // a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The program folder is a process-wide setting, which is why TearDown sets it back to
        // empty.
        setProgramFolder(m_program.path());
    }
    void TearDown() override
    {
        // The process ids come from the file in m_program, so they are read and the scripts
        // stopped while that folder still exists.
        for (const QString& pid : startedPids()) ::kill(pid.toInt(), SIGTERM);
        setProgramFolder(QString());
        Connection::TearDown();
    }
    // "pid arguments…" of every start
    QStringList starts()
    {
        QFile f(m_program.filePath(QStringLiteral("started")));
        // No file means the script never ran, which counts as an empty list and not as an error.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList startedPids()
    {
        QStringList pids;
        for (const QString& line : starts()) pids << line.section(u' ', 0, 0);
        return pids;
    }
    QTemporaryDir m_program;
};

TEST_F(OpenServer, OtherInstallationTypesStartNothing)
{
    for (const char* v : {"", "0", "3"}) {
        // The empty entry writes nothing, so the first round tests a settings file without the
        // SoftVer key.
        if (*v) sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("SoftVer"), QString::fromLatin1(v));
        Open_Server();
    }
    // A start would show only after a moment. Without the pause the check could pass before a
    // wrongly started script had written its line.
    QTest::qWait(400);
    EXPECT_TRUE(startedPids().isEmpty());
}

// Whether the server runs is decided by the configured port answering, not by process names: a
// process of that name may be another installation on another port.
TEST_F(OpenServer, TypesOneAndTwoStartTheProgramWhenNothingAnswersOnTheConfiguredPort)
{
    QTcpServer listening;
    // Stays open for the whole test, so this port answers in both rounds.
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    const QString live = QString::number(listening.serverPort());
    QString dead;
    {
        // Borrows a free port from the system and releases it at the end of the block, which
        // yields a port number on which nothing answers.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        dead = QString::number(probe.serverPort());
    }
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
    for (const char* v : {"1", "2"}) {
        SCOPED_TRACE(v);
        // Removes the traces of the previous round. Otherwise the lines left by type 1 would upset
        // the checks for no start and for exactly one start in the round of type 2.
        for (const QString& pid : startedPids()) ::kill(pid.toInt(), SIGTERM);
        QFile::remove(m_program.filePath(QStringLiteral("started")));
        sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("SoftVer"), QString::fromLatin1(v));
        // something answers there: nothing is started
        sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_port"), live);
        EXPECT_FALSE(Open_Server());
        QTest::qWait(300);
        EXPECT_TRUE(starts().isEmpty());
        // nothing answers: started from the program's folder on that port
        sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_port"), dead);
        EXPECT_TRUE(Open_Server());
        // Waits for the line in the file as well as the process name, since the start runs on its
        // own and Open_Server returns without waiting for the script's output.
        ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() == 1 && FindProcess(QStringLiteral("Tavrix_Pelmo")); }, 3000));
        // Everything after the first space is the argument list, so this compares the exact
        // command line without the changing process id.
        EXPECT_EQ(starts().first().section(u' ', 1), QStringLiteral("--port ") + dead);
        EXPECT_TRUE(ServerStartNote().contains(m_program.filePath(QStringLiteral("Tavrix_Pelmo")))) << ServerStartNote().toStdString();
        // a process of that name runs now, but not on the port: started again
        EXPECT_TRUE(Open_Server());
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts().size() == 2; }, 3000));
        // the address and port given win over the settings
        EXPECT_FALSE(Open_Server(QStringLiteral("127.0.0.1"), live));
    }
}

TEST_F(OpenServer, AMissingProgramIsSwallowed)
{
    QFile::remove(m_program.filePath(QStringLiteral("Tavrix_Pelmo")));
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("SoftVer"), QStringLiteral("1"));
    // The port must be one that does not answer. Otherwise Open_Server would return false before
    // it looked for the program, and the note checked below would not be about the missing file.
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_port"), QStringLiteral("1"));
    EXPECT_FALSE(Open_Server());
    EXPECT_EQ(ServerStartNote(), QStringLiteral("程序目录中没有服务器程序：") + m_program.filePath(QStringLiteral("Tavrix_Pelmo")));
}

// ---------------------------------------------------------------------------------------------
// Connecting and the probe

class Connected : public Connection {
protected:
    // One server serves the whole suite, so whatever a test stores stays visible to the later
    // ones. Tests that write must remove their rows again.
    static void SetUpTestSuite() { s_ts = new testkit::TestServer; }
    static void TearDownTestSuite()
    {
        // The client's line is closed while its server still exists.
        Con1().close();
        delete s_ts;
        s_ts = nullptr;
    }
    void SetUp() override
    {
        Connection::SetUp();
        // Set after the base SetUp, which clears it, and before logIn, which passes it on.
        // Load_Server has to come between, because it creates the proxy that logIn calls through.
        Client_Database = s_ts->account();
        ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(s_ts->port())));
        logIn();
    }
    // statements are served to a client with an operator logged in
    static void logIn()
    {
        QString msg;
        tp::OleVariant row;
        ASSERT_EQ(_Server->Yz_use(Client_Database, QStringLiteral("admin"), QString(), msg, row), 0) << msg.toStdString();
        ASSERT_EQ(_Server->czydl(Client_Database, msg, QStringLiteral("admin"), sGUID, 50), 0) << msg.toStdString();
    }
    static testkit::TestServer* s_ts;
};
testkit::TestServer* Connected::s_ts = nullptr;

TEST_F(Connected, LoadServerSetsTheConnectionParametersAndMakesANewProxy)
{
    TServerMethods1Client* before = _Server;
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(s_ts->port())));
    EXPECT_NE(_Server, before);
    EXPECT_TRUE(Con1().connected());
    EXPECT_EQ(Con1().param(QStringLiteral("HostName")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Con1().param(QStringLiteral("Port")), portText(s_ts->port()));
    EXPECT_EQ(Con1().param(QStringLiteral("DSAuthenticationUser")), sGUID);
    EXPECT_EQ(Con1().param(QStringLiteral("DSAuthenticationPassword")), QStringLiteral("quvemb"));
    EXPECT_EQ(Con1().param(QStringLiteral("CommunicationProtocol")), QStringLiteral("tcp/ip"));
    EXPECT_EQ(Con1().param(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));
    EXPECT_EQ(Con1().param(QStringLiteral("Filters")), QStringLiteral("{}"));
}

TEST_F(Connected, LoadServerTakesThePasswordFromTheSettingsAndNeverThrows)
{
    sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_password"), QStringLiteral("not-the-one"));
    tp::MessageRecorder rec;
    EXPECT_FALSE(Load_Server(QStringLiteral("127.0.0.1"), portText(s_ts->port())));
    // A failed Load_Server leaves no proxy behind, so code that uses _Server directly must check
    // its result first.
    EXPECT_EQ(_Server, nullptr);
    EXPECT_FALSE(Con1().connected());
    sysSetup().DeleteKey(QStringLiteral("user"), QStringLiteral("server_password"));
    EXPECT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(s_ts->port())));
    EXPECT_FALSE(Load_Server(QString(), QString()));
    EXPECT_FALSE(Load_Server(QStringLiteral("127.0.0.1"), QStringLiteral("not a port")));
    // None of the failed attempts above opened a message window. The return value is the only sign
    // of failure, and showing something is left to the caller.
    EXPECT_EQ(rec.count(), 0);
}

TEST_F(Connected, AnEmptyPortLeavesThePortToTheDriver)
{
    // The result is ignored on purpose: whether anything answers on the driver's own port depends
    // on the machine. Only the stored parameters are checked.
    Load_Server(QStringLiteral("127.0.0.1"), QString());
    EXPECT_TRUE(Con1().param(QStringLiteral("Port")).isEmpty());
    // param() gives an empty text for a missing key too, so only this line shows that the key was
    // left out and not stored empty.
    EXPECT_FALSE(Con1().params().contains(QStringLiteral("Port")));
}

TEST_F(Connected, TestNetOnAHealthyConnectionSendsOneProbeAndKeepsTheProxy)
{
    WireTap tap(s_ts->port());
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(tap.port())));
    // The first probe on a new proxy prepares its command. Running it before the count is taken
    // lets the second probe show that the prepared command is used again.
    ASSERT_TRUE(Test_Net());
    tap.clear();
    TServerMethods1Client* proxy = _Server;
    const int prepared = tp::TDSAdminClient::preparedCount();
    EXPECT_TRUE(Test_Net());
    EXPECT_EQ(_Server, proxy);
    EXPECT_EQ(tp::TDSAdminClient::preparedCount(), prepared);
    const QList<QCborMap> frames = tap.frames();
    ASSERT_EQ(frames.size(), 1) << tap.methods().join(u',').toStdString();
    EXPECT_EQ(frames[0].value(QStringLiteral("method")).toString(), QStringLiteral("TServerMethods1.EchoString"));
    EXPECT_EQ(frames[0].value(QStringLiteral("args")).toArray(), QCborArray{QString()});
}

TEST_F(Connected, TestNetReconnectsOnceAfterALostLineWithANewProxy)
{
    WireTap tap(s_ts->port());
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(tap.port())));
    TServerMethods1Client* old = _Server;
    // The lines are cut before the list is cleared, so what is recorded afterwards comes from the
    // reconnect alone.
    tap.dropAll();
    tap.clear();
    EXPECT_TRUE(Test_Net());
    EXPECT_NE(_Server, old);
    // A single hello proves one reconnect with no second probe after it. The failed probe is
    // absent because it went out on the dead line and never reached the relay.
    EXPECT_EQ(tap.methods(), QStringList{QStringLiteral("hello")});
    EXPECT_EQ(Con1().param(QStringLiteral("DSAuthenticationUser")), sGUID); // same id on a reconnect
}

TEST_F(Connected, TestNetWithoutAProxyReconnects)
{
    // Only the pointer is cleared; the connection itself is not closed here.
    _Server = nullptr;
    EXPECT_TRUE(Test_Net());
    EXPECT_NE(_Server, nullptr);
}

TEST(Reconnect, AfterAServerRestartTestNetAnswersTrueWithANewProxyThatTheCallsUse)
{
    QTemporaryDir settings;
    // These tests run without the fixture, so they set the settings folder, client id and account
    // set themselves and remove the variable at the end.
    qputenv("TP_SETTINGS_DIR", settings.path().toLocal8Bit());
    testkit::TestServer ts;
    GetGUID();
    Client_Database = ts.account();
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(ts.port())));
    logInAdmin();
    tp::ClientDataSet ds;
    tp::MessageRecorder rec;
    ASSERT_TRUE(Select_SQL(QStringLiteral("select 1 as n"), ds));
    TServerMethods1Client* old = _Server;

    ts.restart();
    EXPECT_TRUE(Test_Net());
    EXPECT_NE(_Server, old);
    EXPECT_NE(_Server, nullptr);
    // a restarted server knows no login
    logInAdmin();
    // the next query's probe and call prepare their commands again on the new proxy
    const int prepared = tp::TDSAdminClient::preparedCount();
    EXPECT_TRUE(Select_SQL(QStringLiteral("select 2 as n"), ds));
    // Two commands: the probe and the query itself. The count is read after logInAdmin, whose two
    // calls also go through the new proxy and would otherwise be included.
    EXPECT_EQ(tp::TDSAdminClient::preparedCount(), prepared + 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("n")).AsInteger(), 2);
    EXPECT_EQ(rec.count(), 0) << rec.texts().join(u'|').toStdString();
    Con1().close();
    qunsetenv("TP_SETTINGS_DIR");
}

TEST(Reconnect, WithTheServerGoneTestNetIsFalseAndTheCallsShowTheLocalError)
{
    QTemporaryDir settings;
    qputenv("TP_SETTINGS_DIR", settings.path().toLocal8Bit());
    testkit::TestServer ts;
    // The client connects through the relay so that the server can vanish from its view simply by
    // destroying the relay, while the test server itself keeps running.
    auto tap = std::make_unique<WireTap>(ts.port());
    GetGUID();
    Client_Database = ts.account();
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(tap->port())));
    tap.reset(); // nothing listens on that port any more
    tp::MessageRecorder rec;
    EXPECT_FALSE(Test_Net());
    EXPECT_EQ(rec.count(), 0);

    tp::ClientDataSet ds;
    // A marker value: if either call reached the server, its status would replace the 77.
    iRet = 77;
    EXPECT_FALSE(Select_SQL(QStringLiteral("select 1 as n"), ds));
    EXPECT_FALSE(Exec_SQL(tp::Statements::shell::labelCountClearAll, {}));
    EXPECT_EQ(rec.texts(), QStringList({kLocalPrefix + QStringLiteral("连接服务器失败！"), kLocalPrefix + QStringLiteral("连接服务器失败！")}));
    EXPECT_EQ(iRet, 77); // no call was made
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    qunsetenv("TP_SETTINGS_DIR");
}

// ---------------------------------------------------------------------------------------------
// The standard pattern and the generic calls

TEST_F(Connected, ServerCallShowsTheBusyCursorDuringTheCallAndRestoresItOnEveryPath)
{
    tp::MessageRecorder rec;
    Qt::CursorShape during = Qt::ArrowCursor;
    // Builds a call for each outcome: 0 succeeds, a positive status is a refusal with its text in
    // Result_Str, a negative one throws after the server has already been used. The cursor shape
    // is noted from inside the call.
    auto probe = [&](int status) {
        return [&during, status](TServerMethods1Client& s) {
            during = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            s.EchoString(QString());
            if (status < 0) throw tp::Exception(QStringLiteral("本地出错"));
            Result_Str = QStringLiteral("拒绝");
            return status;
        };
    };
    EXPECT_TRUE(ServerCall(QStringLiteral("服务器返回提示！"), probe(0)));
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(iRet, 0);

    EXPECT_FALSE(ServerCall(QStringLiteral("服务器返回提示："), probe(3)));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(iRet, 3);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("服务器返回提示：拒绝"));
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("系统信息"));

    EXPECT_FALSE(ServerCall(QStringLiteral("服务器返回提示！"), probe(-1)));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(rec.last().request.text, kLocalPrefix + QStringLiteral("本地出错"));
    // One message for the refusal and one for the exception. The successful call left a text in
    // Result_Str as well, but with status 0 nothing is shown.
    EXPECT_EQ(rec.count(), 2);
}

TEST_F(Connected, SelectSqlDropsTheIndexAndTakesThePacketsFieldsAndRows)
{
    tp::ClientDataSet ds;
    // Gives the dataset a field and an index that do not fit the coming answer. Sorted by the old
    // index the rows would read 3, 2, 1, while the query's order by t gives 1, 2, 3.
    ds.addFieldDef(QStringLiteral("old"), tp::FieldType::String, 10);
    ds.addFieldDef(QStringLiteral("n"), tp::FieldType::Integer);
    ds.CreateDataSet();
    ds.AddIndex(QStringLiteral("byN"), QStringLiteral("n"), true);
    ds.setIndexName(QStringLiteral("byN"));
    tp::MessageRecorder rec;
    Result_Str = QStringLiteral("from an earlier call");
    ASSERT_TRUE(Select_SQL(QStringLiteral("select n, t from (select 1 as n, 'a' as t union all select 3, 'c' union all select 2, 'b') x order by t"), ds));
    EXPECT_EQ(rec.count(), 0);
    EXPECT_EQ(iRet, 0);
    EXPECT_TRUE(Result_Str.isEmpty()); // overwritten on success too
    EXPECT_TRUE(ds.IndexName().isEmpty());
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldIndex(QStringLiteral("old")), -1);
    QList<int> order;
    for (ds.First(); !ds.Eof(); ds.Next()) order << ds.FieldByName(QStringLiteral("n")).AsInteger();
    EXPECT_EQ(order, QList<int>({1, 2, 3})); // the server's order, not the old descending index
}

TEST_F(Connected, AnEmptyAnswerGivesAnEmptyDatasetWithTheAnswersFields)
{
    tp::ClientDataSet ds;
    tp::MessageRecorder rec;
    ASSERT_TRUE(Select_SQL(QStringLiteral("select Date_Time, U_Name, Content from UseLog where 1 = 0"), ds));
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    ASSERT_EQ(ds.FieldCount(), 3);
    // Compared in lower case, so the check does not depend on the case in which the engine reports
    // column names.
    EXPECT_EQ(ds.fields()[1].name.toLower(), QStringLiteral("u_name"));
}

TEST_F(Connected, ARefusedQueryShowsTheServersTextAndLeavesTheDatasetAsItWas)
{
    tp::ClientDataSet ds;
    ds.addFieldDef(QStringLiteral("n"), tp::FieldType::Integer);
    ds.CreateDataSet();
    for (int n : {2, 1}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("n")).setAsInteger(n);
        ds.Post();
    }
    ds.AddIndex(QStringLiteral("byN"), QStringLiteral("n"));
    ds.setIndexName(QStringLiteral("byN"));
    tp::MessageRecorder rec;
    EXPECT_FALSE(Select_SQL(QStringLiteral("select no_such_column from no_such_table"), ds));
    EXPECT_NE(iRet, 0);
    EXPECT_FALSE(Result_Str.isEmpty());
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("服务器返回提示！") + Result_Str);
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("系统信息"));
    // A successful Select_SQL clears the index name, as tested above. After a refusal the index,
    // both rows and the field list must still be there, so the window keeps showing its old data.
    EXPECT_EQ(ds.IndexName(), QStringLiteral("byN"));
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Text sent as the generic statement by the standard call pattern, as no form can: the client
// sends only declarations.
bool sendText(const QString& sql) { return ServerCall(&TServerMethods1Client::Exe_SQL, sql); }

// The barcode window's "clear every label count", as it goes on the wire: a statement needing no record.
const QString kDeclared = tp::Statements::render(tp::Statements::shell::labelCountClearAll, {});

TEST_F(Connected, ExecSqlRunsAStatementAndShowsTheRefusalOfAnythingElse)
{
    tp::MessageRecorder rec;
    // the barcode window's "clear every label count": a declared statement that needs no record
    EXPECT_TRUE(Exec_SQL(tp::Statements::shell::labelCountClearAll, {}));
    EXPECT_EQ(rec.count(), 0);
    EXPECT_EQ(iRet, 0);

    // not a statement, and a statement no form sends
    const struct {
        const char* sql;
        const char* refusal; // nullptr: any text of the server's
    } cases[] = {{"select 1", nullptr}, {"delete from UseLog where U_Name = 'nobody'", "您没有权限操作该功能！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Empties the recorder so that the count of one applies to this case alone.
        rec.clear();
        EXPECT_FALSE(sendText(QString::fromUtf8(c.sql)));
        EXPECT_NE(iRet, 0);
        ASSERT_EQ(rec.count(), 1);
        EXPECT_FALSE(Result_Str.isEmpty());
        if (c.refusal) EXPECT_EQ(Result_Str, QString::fromUtf8(c.refusal));
        EXPECT_EQ(rec.last().request.text, QStringLiteral("服务器返回提示！") + Result_Str);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Connected, TheCallFormSendsTheSessionsAccountSetAndShowsTheNamedPrefix)
{
    tp::MessageRecorder rec;
    EXPECT_TRUE(ServerCall(&TServerMethods1Client::Exe_SQL, kDeclared));
    EXPECT_EQ(rec.count(), 0);
    const struct {
        const char* prefix; // nullptr: the standard one
        const char* shown;
    } cases[] = {{nullptr, "服务器返回提示！"}, {"服务器返回提示：", "服务器返回提示："}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        rec.clear();
        const QString sql = QStringLiteral("select 1");
        // Wrapping the text in Prefix selects the overload that takes it as the message prefix; a
        // bare string would count as an argument of the server method.
        const bool ok = c.prefix ? ServerCall(Prefix{QString::fromUtf8(c.prefix)}, &TServerMethods1Client::Exe_SQL, sql)
                                 : ServerCall(&TServerMethods1Client::Exe_SQL, sql);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(Result_Str.isEmpty());
        EXPECT_EQ(rec.texts(), QStringList{QString::fromUtf8(c.shown) + Result_Str});
    }
    // the account set is the session's: one nobody logged in on is refused
    const QString account = Client_Database;
    // Shows that ServerCall reads the account set from the global at call time, since no argument
    // names it. It is put back directly after the call.
    Client_Database = QStringLiteral("no_such_account");
    rec.clear();
    EXPECT_FALSE(ServerCall(&TServerMethods1Client::Exe_SQL, kDeclared));
    Client_Database = account;
    EXPECT_EQ(rec.count(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Connected, ATypedNameWithAQuoteTravelsDoubledAndIsStoredAsTyped)
{
    WireTap tap(s_ts->port());
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(tap.port())));
    // The relay brought a new connection through Load_Server, so the login made in SetUp is
    // repeated before statements are sent.
    logIn();
    const QString typed = QStringLiteral("O'Neil 张'三");
    tp::MessageRecorder rec;
    // Cleared after the login so that the frames below come from Exec_SQL only.
    tap.clear();
    // a unit typed in the goods dialog's unit list
    ASSERT_TRUE(Exec_SQL(tp::Statements::master::unitAdd, {typed})) << Result_Str.toStdString();
    // Guards against an empty pass: without it the loop would succeed even if no Exe_SQL frame had
    // been recorded.
    bool seen = false;
    for (const QCborMap& f : tap.frames()) {
        // Other frames, such as the connection probe, may travel with the statement and are passed
        // over.
        if (f.value(QStringLiteral("method")).toString() != QStringLiteral("TServerMethods1.Exe_SQL")) continue;
        const QString sql = f.value(QStringLiteral("args")).toArray().at(2).toString();
        EXPECT_TRUE(sql.contains(QStringLiteral("'O''Neil 张''三'"))) << sql.toStdString();
        seen = true;
    }
    EXPECT_TRUE(seen);
    tp::ClientDataSet ds;
    ASSERT_TRUE(Select_SQL(QStringLiteral("select P_Unit from P_Unit where P_Unit = %1").arg(QuotedStr(typed)), ds));
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("P_Unit")).AsString(), typed);
    // Takes the unit out again, because the suite's later tests share this server's data.
    EXPECT_TRUE(Exec_SQL(tp::Statements::master::unitDelete, {typed}));
    EXPECT_EQ(rec.count(), 0) << rec.texts().join(u'|').toStdString();
}

// The LIKE convention on every engine the tests run on.
class LikeOnEngine : public ::testing::TestWithParam<std::string> {};

TEST_P(LikeOnEngine, LikeStrMatchesTheTextLiterally)
{
    QTemporaryDir settings;
    qputenv("TP_SETTINGS_DIR", settings.path().toLocal8Bit());
    testkit::TestServer ts(GetParam());
    GetGUID();
    Client_Database = ts.account();
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(ts.port())));
    logInAdmin();
    // The values come in near pairs that differ only where a wildcard, a backslash or a quote
    // matters. If the underscore in a_b were taken as a wildcard, axb would match too.
    const QStringList values{QStringLiteral("50%off"), QStringLiteral("50 off"), QStringLiteral("a_b"), QStringLiteral("axb"),
                             QStringLiteral("c\\d"), QStringLiteral("c\\\\d"), QStringLiteral("O'Neil"), QStringLiteral("ONeil")};
    QStringList rows;
    // Builds the test rows as selects joined by union all, so no table is needed and the same
    // query runs on every engine.
    for (const QString& v : values) rows << QStringLiteral("select %1 as v").arg(QuotedStr(v));
    const QString from = QStringLiteral("select v from (") + rows.join(QStringLiteral(" union all ")) + QStringLiteral(") t where v like ");

    // The suffix \d fits both backslash values, since c\\d ends in \d as well, while the exact
    // pattern c\d must find only the one with a single backslash.
    const struct { QString text; LikeMatch m; QStringList expected; } cases[] = {
        {QStringLiteral("0%"), LikeMatch::Contains, {QStringLiteral("50%off")}},
        {QStringLiteral("_"), LikeMatch::Contains, {QStringLiteral("a_b")}},
        {QStringLiteral("a_"), LikeMatch::Prefix, {QStringLiteral("a_b")}},
        {QStringLiteral("\\d"), LikeMatch::Suffix, {QStringLiteral("c\\d"), QStringLiteral("c\\\\d")}},
        {QStringLiteral("c\\d"), LikeMatch::Exact, {QStringLiteral("c\\d")}},
        {QStringLiteral("'N"), LikeMatch::Contains, {QStringLiteral("O'Neil")}},
        {QStringLiteral("off"), LikeMatch::Suffix, {QStringLiteral("50%off"), QStringLiteral("50 off")}},
    };
    tp::MessageRecorder rec;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        tp::ClientDataSet ds;
        ASSERT_TRUE(Select_SQL(from + LikeStr(c.text, c.m) + LikeEscape + QStringLiteral(" order by v"), ds))
            << rec.texts().join(u'|').toStdString();
        QStringList got;
        for (ds.First(); !ds.Eof(); ds.Next()) got << ds.FieldByName(QStringLiteral("v")).AsString();
        QStringList want = c.expected;
        // Both lists are sorted here because engines may order punctuation differently. What
        // counts is which rows match, not their sequence.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    Con1().close();
    qunsetenv("TP_SETTINGS_DIR");
}

// The engine name becomes part of the test name, so GoogleTest requires it to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, LikeOnEngine, ::testing::ValuesIn(testkit::testEngines()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// Background tasks

TEST_F(Connected, ABackgroundCallRunsUnderTheLockWithItsOwnVariablesAndShowsNothing)
{
    tp::MessageRecorder rec;
    // Marker values for the globals: a background call must leave both alone, since the
    // user-interface thread may be using them for a call of its own.
    Result_Str = QStringLiteral("untouched");
    iRet = 5;
    int status = -99;
    QString localError = QStringLiteral("x"), message;
    bool ok = false, done = false, onUiThread = false;
    std::thread worker([&] {
        ok = ServerCallQuiet(status, localError, [&](TServerMethods1Client& s) {
            onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            tp::OleVariant v;
            return s.GetSearchData(Client_Database, message, QStringLiteral("select 1 as n"), v);
        });
        done = true;
    });
    // ServerCallQuiet hands the call to this thread, so events must be processed here until the
    // worker is done. Calling join straight away would block the thread the worker is waiting for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15000));
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(localError.isEmpty());
    EXPECT_TRUE(onUiThread); // the socket's own thread made the call
    EXPECT_EQ(Result_Str, QStringLiteral("untouched"));
    EXPECT_EQ(iRet, 5);

    // a refusal gives the status and the task's own message
    done = false;
    std::thread refused([&] {
        ok = ServerCallQuiet(status, localError, [&](TServerMethods1Client& s) {
            tp::OleVariant v;
            return s.GetSearchData(Client_Database, message, QStringLiteral("select nothing from nowhere"), v);
        });
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15000));
    refused.join();
    EXPECT_FALSE(ok);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(message.isEmpty());
    // A refusal by the server is no local error: the status and the task's own message describe
    // it, and localError stays empty.
    EXPECT_TRUE(localError.isEmpty());
    EXPECT_EQ(rec.count(), 0);
}

TEST_F(Connected, ABackgroundCallWithoutAServerReportsTheLocalErrorAndShowsNothing)
{
    auto tap = std::make_unique<WireTap>(s_ts->port());
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(tap->port())));
    tap.reset();
    tp::MessageRecorder rec;
    // Starts at a marker value, and ok starts as true, so the checks below show that ok was really
    // set and that status was left untouched when no call took place.
    int status = 42;
    QString localError;
    bool ok = true, called = false, done = false;
    std::thread worker([&] {
        ok = ServerCallQuiet(status, localError, [&](TServerMethods1Client&) { called = true; return 0; });
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15000));
    worker.join();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(called);
    EXPECT_EQ(status, 42);
    EXPECT_EQ(localError, QStringLiteral("连接服务器失败！"));
    EXPECT_EQ(rec.count(), 0);

    // an exception inside the call is reported, not thrown onto the user-interface thread
    ASSERT_TRUE(Load_Server(QStringLiteral("127.0.0.1"), portText(s_ts->port())));
    // Called directly on the user-interface thread this time, without a worker. The lambda names
    // its return type because its body only throws, from which the compiler would deduce void
    // instead of a status.
    EXPECT_FALSE(ServerCallQuiet(status, localError, [](TServerMethods1Client&) -> int { throw tp::Exception(QStringLiteral("坏了")); }));
    EXPECT_EQ(localError, QStringLiteral("坏了"));
}

} // namespace
