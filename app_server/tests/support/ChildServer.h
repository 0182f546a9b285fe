#pragma once
// The real server program in a child process, with a descriptor limit of its own, for the tests of
// what a hostile network can do to the whole process (descriptors, memory, signals) and of what
// happens to its data files around it (other processes on them, a kill).
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace testkit {

class ChildServer {
public:
    // `settings`: keys of section [server] over those of a fresh SQLite data folder; `fileLimit`: the
    // soft and hard RLIMIT_NOFILE of the child (0 keeps the test's).
    explicit ChildServer(const QMap<QString, QString>& settings = {}, int fileLimit = 0);
    ~ChildServer();

    bool running() const { return m_proc.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_proc.processId(); }
    // Resident memory of the child in KiB.
    qint64 rssKiB() const;
    // Open descriptors of the child.
    int openFiles() const;
    // Sends SIGTERM; the milliseconds until the child ended (-1 when it did not within `waitMs`).
    qint64 terminate(int waitMs);
    // Sends SIGKILL and waits until the child is gone.
    void killHard();
    // Starts the program again on the same settings and data (after terminate or killHard).
    void start();
    QString log() const;
    QString dir() const { return m_dir.path(); }
    // The folder of the SQLite account sets.
    QString dataDir() const;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_port = 0;
};

} // namespace testkit
