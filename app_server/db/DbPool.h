#pragma once
// The database connections of the whole server. A call takes what it needs when it first touches
// the database and gives it back when it ends, so a session holds none between calls and the
// connections stay within `db_pool` however many clients are connected. At most half as many calls
// use the database at once (each may need two connections); a
// call that finds every place taken waits for one, in the order the calls came, then gives up with a
// message.
//
// The clients' generic queries and statements take their connections from a lane of their own
// (`db_generic`, besides `db_pool`), so however many of them run, the postings and the log-ins find
// their places: a generic call takes one place and one connection there, and waits in its own queue.
//
// On SQLite the write calls of one account set do not take pooled connections: they take turns, in
// the order they came, on the account set's one writer connection, and hold the turn until the call
// ends. In WAL mode a connection drops its whole page cache whenever another one has committed, so
// writes rotating over pooled connections read their pages again on every turn, while the one writer
// keeps a warm cache (kWriterCacheKiB). The readers keep the pool, beside the writer, with a small
// cache each (kReaderCacheKiB), dropped while they wait idle (kWarm).
//
// The writer commits in groups: each commit waits for the log's sync, which costs more than a
// posting's work, so a call that ends its work while the next write call already waits hands it the
// open transaction instead of committing, and the last of the group commits for all. Each call
// writes inside a savepoint of its own, so a refused or failed call undoes its part alone; a call's
// commit, and so its answer, returns only once the group's commit has, and a failed group commit
// fails every call of the group. A group holds a few calls and takes new ones for a few
// milliseconds after its start (DbPool.cpp); the turns stay in the order the calls came.
#include "Database.h"
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>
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
    // The places of the server's own work, and those of the clients' generic calls.
    enum class Lane { Shop, Generic };

    DbPool(AccountRegistry& accounts, int size, int genericSize, int waitSeconds);

    // How long after its first call a SQLite commit group takes more (milliseconds). The writer
    // tests lengthen it, so that which calls share a commit does not hang on the machine's speed.
    static inline std::atomic<int> groupWindowMs{50};
    ~DbPool();
    DbPool(const DbPool&) = delete;
    DbPool& operator=(const DbPool&) = delete;

private:
    class Writer;

public:
    // The connections one call holds; all go back when it ends.
    class Lease {
    public:
        explicit Lease(DbPool& pool) : m_pool(pool) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // A write call's lease: on SQLite its first account set's own connection is that account
        // set's writer, taken in turn (set before the first get).
        void setWriting(bool on, bool share = true)
        {
            m_writing = on;
            m_share = share;
        }
        // The connection of that kind for the account set, taken on first use. nullptr for a generic
        // kind the engine has none of (SQLite: the generic calls share the own connection).
        // Raises tp::Exception when no place or turn frees in time or the database cannot be opened.
        Database* get(Kind kind, const QString& account);
        // The connection of the client's generic query or statement, in the generic lane: the
        // engine's generic connection, or where it has none an own connection of that lane (a write
        // call's: its own, the writer on SQLite).
        Database* generic(bool loggedIn, const QString& account);

    private:
        Database* take(Kind kind, Lane lane, const QString& account);
        struct Held {
            QString key;
            Kind kind;
            Lane lane;
            std::unique_ptr<Database> db; // a pooled connection
            bool none = false;
            std::shared_ptr<Writer> writer; // the writer whose turn this call holds (its connection: written)
            Database* written = nullptr;
            std::shared_ptr<bool> handedOn; // set once the call passed the turn on with its commit
        };
        Database* connection(const Held& h) const { return h.writer ? h.written : h.db.get(); }
        DbPool& m_pool;
        bool m_entered[2] = {false, false}; // a place taken in each lane
        bool m_writing = false, m_wrote = false;
        bool m_share = true; // may share a commit with the write calls beside it
        std::vector<Held> m_held;
    };

    int size() const { return m_lanes[0].size; }
    int genericSize() const { return m_lanes[1].size; }
    // Connections open now and the most ever open at once, in all or in one lane (tests, log).
    int openCount();
    int peakOpen();
    int peakOpen(Lane lane);
    // Calls that hold or wait for a place or a writer's turn, in all or in one lane.
    int busyCalls();
    int busyCalls(Lane lane);
    // Closes the connections that wait in the pool and the writers no call holds (the server stops;
    // its databases may be dropped).
    void closeIdle();

    static constexpr int kWriterCacheKiB = 64 * 1024; // the indexes a posting touches in years of data
    static constexpr int kReaderCacheKiB = 8 * 1024;

private:
    friend class Lease;
    bool hasNoGeneric(const QString& account);
    // One SQLite account set's writer: the turns of the write calls, the connection they hand on and
    // the transaction they share.
    class Writer final : public SharedWrites {
    public:
        ~Writer() override;
        void begin(Database& db) override;
        void commit(Database& db) override;
        void rollback(Database& db) override;
        bool holds() const override;

        // The turn's holder is the calling thread from now on / no call's.
        void take(const std::shared_ptr<bool>& handedOn, bool share);
        void drop();
        // Ends the transaction a holder leaves open at its end: what earlier calls of the group
        // wrote is committed, the holder's own part undone.
        void closeLeftOpen(Database& db);
        // Fails the calls of the open group, whose transaction is lost (the connection broke).
        void loseGroup(const QString& why);

        std::shared_ptr<WriterQueue> turns;
        std::unique_ptr<Database> db; // nullptr until opened, or after it broke
        bool held = false;            // a call holds the turn (the pool's mutex)

    private:
        struct Group;
        // The group's commit (or its loss when the transaction is gone) and its outcome to the waiting calls.
        void closeGroup(Database& db);
        static void endGroup(const std::shared_ptr<Group>& g, const QString& error);
        // The turn goes to the next write call with the transaction open; false: it stays here.
        bool handOn(Database& db);

        // the holder's, while it holds the turn
        std::shared_ptr<Group> m_group; // the open transaction, with the calls whose rows it holds
        std::shared_ptr<bool> m_handedOn;
        bool m_share = true; // the holder may hand its open transaction on
        std::atomic<Qt::HANDLE> m_thread{nullptr};
    };
    void enter(Lane lane);          // a place for one call, or tp::Exception after the wait
    void leave(Lane lane);
    std::unique_ptr<Database> take(const QString& key, Kind kind, Lane lane, const QString& account, bool* none);
    void give(const QString& key, Kind kind, Lane lane, std::unique_ptr<Database> db);
    bool closeOldestIdle(Lane lane); // with the mutex held; false when the lane has none idle
    // The account set's writer in this call's turn (nullptr where the engine writes through the
    // pool), or tp::Exception after kWriterWaitMs; giveWriter ends the turn.
    Database* takeWriter(const QString& key, const QString& account, std::shared_ptr<Writer>* turn, const std::shared_ptr<bool>& handedOn,
                         bool share);
    void giveWriter(const std::shared_ptr<Writer>& turn, const std::shared_ptr<bool>& handedOn);

    AccountRegistry& m_accounts;
    const int m_waitMs;
    QMutex m_mutex;
    struct LaneState {
        int size = 0, calls = 0; // connections, and calls at once
        int inCalls = 0, open = 0, peak = 0;
        // the calls waiting for a place, in their order, each with its own wake-up
        std::deque<QWaitCondition*> waiting;
    };
    LaneState m_lanes[2];
    LaneState& lane(Lane l) { return m_lanes[l == Lane::Shop ? 0 : 1]; }
    int m_peak = 0; // of both lanes together
    // An idle connection keeps its page cache only while it is among the kWarm given back last
    // (the next calls take those first); the others' caches are dropped, so the memory of the
    // server's page caches is bounded by the calls at work and those few, not by the pool's size.
    static constexpr int kWarm = 2;
    struct Idle { QString key; Lane lane; std::unique_ptr<Database> db; bool cold = false; };
    std::list<Idle> m_idle; // oldest first
    QSet<QString> m_noGeneric; // account sets whose engine gives no generic connection
    // by account set (lower case); each hands its connection from turn to turn
    QHash<QString, std::shared_ptr<Writer>> m_writers;
    int m_writerCalls = 0;
};

} // namespace srv
