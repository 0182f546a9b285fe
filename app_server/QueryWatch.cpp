#include "QueryWatch.h"
#include <poll.h>

namespace srv {

namespace {

// The peer closed its end (or the connection failed); data still unread does not count.
bool hungUp(qintptr fd)
{
    if (fd < 0) return false;
    pollfd p{int(fd), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

// A cancel that reaches the engine before the query does (PostgreSQL drops a cancel for a
// connection that is not running one) is sent again while the query is still watched.
constexpr auto kCancelAgain = std::chrono::seconds(1);

} // namespace

QueryWatch::QueryWatch() : m_thread([this] { run(); }) {}

QueryWatch::~QueryWatch()
{
    {
        std::lock_guard l(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void QueryWatch::run()
{
    std::unique_lock l(m_mutex);
    while (!m_quit) {
        m_wake.wait_for(l, std::chrono::milliseconds(100));
        const auto now = std::chrono::steady_clock::now();
        for (Entry& e : m_entries) {
            if (e.stop == Stop::None) {
                if (now >= e.deadline) e.stop = Stop::TimedOut;
                else if (hungUp(e.socket)) e.stop = Stop::ClientGone;
                else continue;
            } else if (now - e.cancelled < kCancelAgain) {
                continue;
            }
            // under the lock: the query cannot have ended and another begun on its connection
            e.cancelled = now;
            e.cancel();
        }
    }
}

void QueryWatch::stopAll()
{
    std::lock_guard l(m_mutex);
    m_stopping = true;
    const auto now = std::chrono::steady_clock::now();
    for (Entry& e : m_entries) {
        if (e.stop == Stop::None) e.stop = Stop::ServerStopped;
        e.cancelled = now;
        e.cancel();
    }
}

void QueryWatch::resume()
{
    std::lock_guard l(m_mutex);
    m_stopping = false;
}

QueryWatch::Ticket::Ticket(QueryWatch& watch, qintptr socket, int timeoutSeconds, std::function<void()> cancel) : m_watch(watch)
{
    Entry e;
    e.socket = socket;
    e.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    e.cancel = std::move(cancel);
    std::lock_guard l(m_watch.m_mutex);
    // stopping: the query is cancelled by the watch's next look, once it has begun
    if (m_watch.m_stopping) e.stop = Stop::ServerStopped;
    m_it = m_watch.m_entries.insert(m_watch.m_entries.end(), std::move(e));
}

QueryWatch::Ticket::~Ticket()
{
    std::lock_guard l(m_watch.m_mutex);
    m_watch.m_entries.erase(m_it);
}

QueryWatch::Stop QueryWatch::Ticket::stopped() const
{
    std::lock_guard l(m_watch.m_mutex);
    return m_it->stop;
}

} // namespace srv
