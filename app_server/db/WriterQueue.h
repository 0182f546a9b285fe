#pragma once
// The writers of one database file take turns in the order they came. SQLite lets one writer in at
// a time and has the others poll with growing sleeps, so under many writers a late comer often gets
// in first and an early one waits out the busy timeout ("database is locked"). The server's write
// calls queue here for the whole call before they take the file's writer connection (DbPool), and
// its other connections before they open a write transaction (Database::begin).
#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <memory>
#include <map>
#include <set>

namespace srv {

class WriterQueue {
public:
    // The queue of the file at `path` (one per file in the process, whatever opened it).
    static std::shared_ptr<WriterQueue> of(const QString& path);

    // Waits for this caller's turn; false when the deadline passed first (the turn is given up).
    // A caller `sharing` may be handed the turn with its holder's transaction still open (passOn).
    bool enter(QDeadlineTimer deadline, bool sharing = false);
    // Ends the turn of the caller that entered; the next in line goes.
    void leave();
    // Ends the holder's turn only when the next in line entered sharing: that one goes at once and
    // can no longer give up. false, the turn kept, when none waits or the next does not share.
    bool passOn();

    // Callers waiting now (tests).
    int waiting();

private:
    void wakeServing(); // with the mutex held
    QMutex m_mutex;
    quint64 m_next = 0;    // the ticket the next comer draws
    quint64 m_serving = 0; // the ticket whose turn it is, until its holder leaves
    std::set<quint64> m_gaveUp;
    // each waiter's own wake-up: a turn wakes its one waiter, not all of them
    struct Waiter {
        QWaitCondition* wake;
        bool sharing;
    };
    std::map<quint64, Waiter> m_waiters;
};

} // namespace srv
