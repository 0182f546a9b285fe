/*
 * Hands out turns by ticket: enter() draws a number and sleeps until m_serving reaches it, and
 * leave() or passOn() moves m_serving on. m_gaveUp holds the tickets dropped before their turn, so
 * the count steps over them instead of stalling. Each turn taken by enter() has to end in one
 * leave() or one successful passOn().
 */
#include "WriterQueue.h"
#include <QFileInfo>
#include <QHash>

namespace srv {

std::shared_ptr<WriterQueue> WriterQueue::of(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<WriterQueue>> queues;
    const QFileInfo fi(path);
    const QString key = fi.absoluteFilePath();
    QMutexLocker l(&mutex);
    // The map holds weak pointers, so a queue lives only as long as its users; dead entries are
    // dropped here.
    for (auto it = queues.begin(); it != queues.end();)
        it = it.value().expired() ? queues.erase(it) : std::next(it);
    std::shared_ptr<WriterQueue> q = queues.value(key).lock();
    if (!q) {
        q = std::make_shared<WriterQueue>();
        queues.insert(key, q);
    }
    return q;
}

bool WriterQueue::enter(QDeadlineTimer deadline, bool sharing)
{
    QMutexLocker l(&m_mutex);
    const quint64 ticket = m_next++;
    if (m_serving == ticket) return true;
    QWaitCondition mine;
    m_waiters.emplace(ticket, Waiter{&mine, sharing});
    while (m_serving != ticket) {
        // A turn granted just as the deadline passes is still taken: nobody else would end it.
        if (!mine.wait(&m_mutex, deadline) && m_serving != ticket) {
            m_waiters.erase(ticket);
            m_gaveUp.insert(ticket);
            return false;
        }
    }
    m_waiters.erase(ticket);
    return true;
}

void WriterQueue::leave()
{
    QMutexLocker l(&m_mutex);
    ++m_serving;
    while (m_gaveUp.erase(m_serving)) ++m_serving;
    wakeServing();
}

bool WriterQueue::passOn()
{
    QMutexLocker l(&m_mutex);
    quint64 next = m_serving + 1;
    while (m_gaveUp.count(next)) ++next;
    const auto it = m_waiters.find(next);
    if (it == m_waiters.end() || !it->second.sharing) return false;
    // Skipped tickets are forgotten only once the handover is certain; after a false, leave()
    // still needs them.
    for (quint64 t = m_serving + 1; t < next; ++t) m_gaveUp.erase(t);
    m_serving = next;
    it->second.wake->wakeOne();
    return true;
}

void WriterQueue::wakeServing()
{
    const auto it = m_waiters.find(m_serving);
    if (it != m_waiters.end()) it->second.wake->wakeOne();
}

int WriterQueue::waiting()
{
    QMutexLocker l(&m_mutex);
    // the holder's ticket is m_serving while it holds; when none holds, m_next == m_serving
    const quint64 ahead = m_next - m_serving;
    // Serving 4, next 8, ticket 6 given up: 4 - 1 - 1 = 2 waiting.
    return int(ahead > 0 ? ahead - 1 : 0) - int(m_gaveUp.size());
}

} // namespace srv
