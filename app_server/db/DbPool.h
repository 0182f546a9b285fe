#pragma once
// The database connections of the whole server. A call takes what it needs when it first touches
// the database and gives it back when it ends, so a session holds none between calls and the
// connections stay within `db_pool` however many clients are connected. At most half as many calls
// use the database at once (each may need its own connection and one for the generic calls); a
// call that finds every place taken waits for one, in the order the calls came, then gives up with a
// message.
#include "Database.h"
#include <QSet>
#include <QMutex>
#include <QWaitCondition>
#include <deque>
#include <list>
#include <vector>

namespace srv {

class AccountRegistry;

class DbPool {
public:
    // Which connection of an account set: the server's own, or the generic calls' after / before
    // login (DbEngine::openGeneric).
    enum class Kind { Own, GenericIn, GenericOut };

    DbPool(AccountRegistry& accounts, int size, int waitSeconds);
    ~DbPool();
    DbPool(const DbPool&) = delete;
    DbPool& operator=(const DbPool&) = delete;

    // The connections one call holds; all go back when it ends.
    class Lease {
    public:
        explicit Lease(DbPool& pool) : m_pool(pool) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The connection of that kind for the account set, taken on first use. nullptr for a generic
        // kind the engine has none of (SQLite: the generic calls share the own connection).
        // Raises tp::Exception when no place frees in time or the database cannot be opened.
        Database* get(Kind kind, const QString& account);

    private:
        struct Held { QString key; Kind kind; std::unique_ptr<Database> db; bool none = false; };
        DbPool& m_pool;
        bool m_entered = false;
        std::vector<Held> m_held;
    };

    int size() const { return m_size; }
    // Connections open now and the most ever open at once (tests, log).
    int openCount();
    int peakOpen();
    int busyCalls();
    // Closes the connections that wait in the pool (the server stops; its databases may be dropped).
    void closeIdle();

private:
    friend class Lease;
    void enter();                   // a place for one call, or tp::Exception after the wait
    void leave();
    std::unique_ptr<Database> take(const QString& key, Kind kind, const QString& account, bool* none);
    void give(const QString& key, Kind kind, std::unique_ptr<Database> db);
    void closeOldestIdle();         // with the mutex held

    AccountRegistry& m_accounts;
    const int m_size, m_calls, m_waitMs;
    QMutex m_mutex;
    int m_inCalls = 0, m_open = 0, m_peak = 0;
    // the calls waiting for a place, in their order, each with its own wake-up
    std::deque<QWaitCondition*> m_waiting;
    // An idle connection keeps its page cache only while it is among the kWarm given back last
    // (the next calls take those first); the others' caches are dropped, so the memory of the
    // server's page caches is bounded by the calls at work and those few, not by the pool's size.
    static constexpr int kWarm = 2;
    struct Idle { QString key; std::unique_ptr<Database> db; bool cold = false; };
    std::list<Idle> m_idle; // oldest first
    QSet<QString> m_noGeneric; // account sets whose engine gives no generic connection
};

} // namespace srv
