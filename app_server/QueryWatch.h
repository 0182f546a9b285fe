#pragma once
// Stops a generic query or statement that runs past its time limit or whose client has gone: one
// thread per server looks at the running ones several times a second and cancels them through the
// engine (sqlite3_interrupt, PQcancel), which both allow from another thread, again each second
// until the query has ended. A server that stops stops them all first, so that none runs on in the
// database server after it (the engine's own limits bound a server that was killed).
#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace srv {

class QueryWatch {
public:
    enum class Stop { None, TimedOut, ClientGone, ServerStopped };

    QueryWatch();
    ~QueryWatch();
    QueryWatch(const QueryWatch&) = delete;
    QueryWatch& operator=(const QueryWatch&) = delete;

    struct Entry {
        qintptr socket = -1; // the client's connection; its hang-up stops the query
        std::chrono::steady_clock::time_point deadline;
        std::function<void()> cancel;
        Stop stop = Stop::None;
        std::chrono::steady_clock::time_point cancelled; // when the cancel was last sent
    };

    // Watches one query for as long as it lives.
    class Ticket {
    public:
        Ticket(QueryWatch& watch, qintptr socket, int timeoutSeconds, std::function<void()> cancel);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        // Why the query was stopped (None: it was not).
        Stop stopped() const;

    private:
        QueryWatch& m_watch;
        std::list<Entry>::iterator m_it;
    };

    // Cancels every query now and each one that starts from now on (the server stops), until resume().
    void stopAll();
    void resume();

private:
    void run();
    bool m_stopping = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<Entry> m_entries;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace srv
