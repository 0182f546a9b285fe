/*
 * Runs the server program as a child process on a settings file in a temporary folder and watches
 * it from outside, through its log and /proc. The constructor writes the settings once and calls
 * start(), which finds the port in the log. After terminate() or killHard() has seen the child
 * end, start() can run again on the same folder.
 */
#include "ChildServer.h"
#include "TestServer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

#ifndef TP_SERVER_BIN
#error "TP_SERVER_BIN names the server program"
#endif

namespace testkit {

ChildServer::ChildServer(const QMap<QString, QString>& settings, int fileLimit)
{
    ensureApp();
    QFile ini(m_dir.filePath(QStringLiteral("Tavrix_Pelmo.ini")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    QMap<QString, QString> all{{QStringLiteral("port"), QStringLiteral("0")}, {QStringLiteral("bind"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("engine"), QStringLiteral("sqlite")}, {QStringLiteral("data"), QStringLiteral("data")},
                               {QStringLiteral("log"), QStringLiteral("server.log")}};
    all.insert(settings); // each key once: the settings given over the defaults
    QByteArray text = "[server]\n";
    for (auto it = all.begin(); it != all.end(); ++it) text += (it.key() + u'=' + it.value() + u'\n').toUtf8();
    ini.write(text);
    ini.close();
    m_proc.setProcessChannelMode(QProcess::SeparateChannels);
    // Output goes to the null device because a pipe that the test does not read could fill and
    // block the child.
    m_proc.setStandardOutputFile(QProcess::nullDevice());
    m_proc.setStandardErrorFile(QProcess::nullDevice());
    if (fileLimit > 0) {
        // Runs in the child before the program is loaded, so the test's own limit stays as it is;
        // later starts use it too.
        m_proc.setChildProcessModifier([fileLimit] {
            rlimit rl{rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &rl);
        });
    }
    start();
}

void ChildServer::start()
{
    // the port comes from the log's "listening on" line of this start
    const qsizetype from = log().size();
    // Cleared so that a failed restart cannot pass with the port of the previous run.
    m_port = 0;
    m_proc.start(QStringLiteral(TP_SERVER_BIN), {QStringLiteral("--settings"), m_dir.filePath(QStringLiteral("Tavrix_Pelmo.ini"))});
    EXPECT_TRUE(m_proc.waitForStarted(5000));
    static const QRegularExpression re(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && running()) {
        // Skipping the first `from` characters keeps an earlier start's port from matching.
        const auto m = re.match(log().mid(from));
        if (m.hasMatch()) { m_port = quint16(m.captured(1).toUInt()); break; }
        QThread::msleep(20);
    }
    EXPECT_NE(m_port, 0) << log().toStdString();
}

ChildServer::~ChildServer()
{
    if (running()) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

QString ChildServer::log() const
{
    QFile f(QDir(m_dir.path()).filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

qint64 ChildServer::rssKiB() const
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid()));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // "VmRSS:   1234 kB" loses its six-character label, is trimmed to "1234 kB" and gives 1234.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int ChildServer::openFiles() const
{
    // QDir::System is needed to count sockets and pipes, whose links in /proc point to no existing
    // path.
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

QString ChildServer::dataDir() const { return QDir(m_dir.path()).filePath(QStringLiteral("data")); }

void ChildServer::killHard()
{
    ::kill(pid_t(pid()), SIGKILL);
    EXPECT_TRUE(m_proc.waitForFinished(5000));
}

qint64 ChildServer::terminate(int waitMs)
{
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(pid()), SIGTERM);
    // On -1 the child may still be running; the destructor then kills it.
    if (!m_proc.waitForFinished(waitMs)) return -1;
    return t.elapsed();
}

} // namespace testkit
