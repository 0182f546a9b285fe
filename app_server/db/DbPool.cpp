#include "DbPool.h"

#include "app_server/AccountRegistry.h"
#include "app_server/Log.h"
#include "protocol/Exception.h"
#include <QSqlDriver>
#include <algorithm>

namespace srv {

namespace {
QChar kindMark(DbPool::Kind k) { return k == DbPool::Kind::Own ? u'o' : k == DbPool::Kind::GenericIn ? u'i' : u'u'; }
} // namespace

DbPool::DbPool(AccountRegistry& accounts, int size, int waitSeconds)
    : m_accounts(accounts), m_size(std::max(2, size)), m_calls(std::max(1, m_size / 2)), m_waitMs(waitSeconds * 1000)
{
}

DbPool::~DbPool() { closeIdle(); }

int DbPool::openCount()
{
    QMutexLocker l(&m_mutex);
    return m_open;
}

int DbPool::peakOpen()
{
    QMutexLocker l(&m_mutex);
    return m_peak;
}

int DbPool::busyCalls()
{
    QMutexLocker l(&m_mutex);
    return m_inCalls + m_writerCalls;
}

void DbPool::closeIdle()
{
    QMutexLocker l(&m_mutex);
    while (!m_idle.empty()) closeOldestIdle();
    for (const std::shared_ptr<Writer>& w : std::as_const(m_writers)) {
        if (!w->db) continue; // a call holds it, or none is open
        w->db->adopt();
        w->db.reset();
    }
}

bool DbPool::hasNoGeneric(const QString& account)
{
    QMutexLocker l(&m_mutex);
    return m_noGeneric.contains(account.toLower());
}

void DbPool::enter()
{
    QMutexLocker l(&m_mutex);
    if (m_waiting.empty() && m_inCalls < m_calls) {
        ++m_inCalls;
        return;
    }
    // first come, first served: a call that arrives while others wait queues behind them
    QDeadlineTimer deadline(m_waitMs);
    QWaitCondition mine;
    m_waiting.push_back(&mine);
    while (m_inCalls >= m_calls || m_waiting.front() != &mine) {
        if (!mine.wait(&m_mutex, deadline) && (m_inCalls >= m_calls || m_waiting.front() != &mine)) {
            const bool first = m_waiting.front() == &mine;
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &mine));
            if (first && !m_waiting.empty() && m_inCalls < m_calls) m_waiting.front()->wakeOne();
            throw tp::Exception(QStringLiteral("服务器繁忙，请稍后再试！"));
        }
    }
    m_waiting.pop_front();
    ++m_inCalls;
    if (!m_waiting.empty() && m_inCalls < m_calls) m_waiting.front()->wakeOne();
}

void DbPool::leave()
{
    QMutexLocker l(&m_mutex);
    --m_inCalls;
    if (!m_waiting.empty()) m_waiting.front()->wakeOne();
}

void DbPool::closeOldestIdle()
{
    Idle oldest = std::move(m_idle.front());
    m_idle.pop_front();
    oldest.db->adopt(); // a connection waiting in the pool belongs to no thread
    oldest.db.reset();
    --m_open;
}

std::unique_ptr<Database> DbPool::take(const QString& key, Kind kind, const QString& account, bool* none)
{
    {
        QMutexLocker l(&m_mutex);
        if (kind != Kind::Own && m_noGeneric.contains(account.toLower())) { *none = true; return nullptr; }
        for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
            if (it->key != key) continue;
            std::unique_ptr<Database> db = std::move(it->db);
            m_idle.erase(std::next(it).base());
            l.unlock();
            db->adopt();
            // a connection the database server dropped (a restart) is replaced by a new one
            if (!db->lost()) return db;
            Log::warn(QStringLiteral("connection to account set %1 lost; opening it again").arg(account));
            db.reset();
            l.relock();
            --m_open;
            break;
        }
        // each call holds at most two connections and at most half the pool's size calls run, so
        // an idle connection is there to close whenever the pool is full
        while (m_open >= m_size && !m_idle.empty()) closeOldestIdle();
        ++m_open;
        m_peak = std::max(m_peak, m_open);
    }
    std::unique_ptr<Database> db;
    try {
        db = kind == Kind::Own ? m_accounts.open(account) : m_accounts.openGeneric(account, kind == Kind::GenericIn);
        if (db) db->setPageCache(kReaderCacheKiB);
    } catch (...) {
        QMutexLocker l(&m_mutex);
        --m_open;
        throw;
    }
    if (!db) {
        QMutexLocker l(&m_mutex);
        --m_open;
        m_noGeneric.insert(account.toLower());
        *none = true;
    }
    return db;
}

namespace {
// Ends what a call left open on its connection; false when the connection cannot serve the next call.
bool endCall(Database& db)
{
    if (db.lost()) return false;
    if (db.inTransaction()) db.rollback();
    // a transaction opened around begin() would hold the next call's statements, or SQLite's log
    if (db.engineInTransaction()) db.exec(QStringLiteral("ROLLBACK"));
    db.setReadOnly(false);
    return !db.engineInTransaction();
}
} // namespace

std::unique_ptr<Database> DbPool::takeWriter(const QString& key, const QString& account, std::shared_ptr<Writer>* turn)
{
    if (m_accounts.engine().kind() != Engine::SQLite) return nullptr;
    std::shared_ptr<Writer> w;
    {
        QMutexLocker l(&m_mutex);
        w = m_writers.value(key);
        ++m_writerCalls;
    }
    try {
        if (!w) {
            // the first write call of the account set: its connection names the file's turns
            auto fresh = std::make_shared<Writer>();
            std::unique_ptr<Database> db = m_accounts.open(account);
            fresh->turns = db->writers();
            db->setWriters(nullptr); // the turn is the call's, taken before the connection
            db->setPageCache(kWriterCacheKiB);
            db->release();
            fresh->db = std::move(db);
            QMutexLocker l(&m_mutex);
            w = m_writers.value(key);
            if (!w) m_writers.insert(key, w = fresh);
            else fresh->db->adopt(); // another call came first: this one closes (below)
        }
        if (!w->turns) throw tp::Exception(QStringLiteral("no writer turns for account set %1").arg(account));
        if (!w->turns->enter(QDeadlineTimer(Database::kWriterWaitMs))) throw tp::Exception(QStringLiteral("服务器繁忙，请稍后再试！"));
        std::unique_ptr<Database> db;
        {
            QMutexLocker l(&m_mutex);
            db = std::move(w->db);
        }
        try {
            if (db) {
                db->adopt();
                if (db->lost()) {
                    Log::warn(QStringLiteral("writer connection to account set %1 lost; opening it again").arg(account));
                    db.reset();
                }
            }
            if (!db) {
                db = m_accounts.open(account);
                db->setWriters(nullptr);
                db->setPageCache(kWriterCacheKiB);
            }
        } catch (...) {
            w->turns->leave();
            throw;
        }
        *turn = std::move(w);
        return db;
    } catch (...) {
        QMutexLocker l(&m_mutex);
        --m_writerCalls;
        throw;
    }
}

void DbPool::giveWriter(std::unique_ptr<Database> db, const std::shared_ptr<Writer>& turn)
{
    bool keep = false;
    try {
        keep = endCall(*db);
    } catch (const std::exception& e) {
        Log::warn(QStringLiteral("writer connection not reusable, closed: %1").arg(QString::fromUtf8(e.what())));
    }
    // a broken writer is replaced by the next call that takes the turn
    if (keep) db->release();
    else db.reset();
    {
        QMutexLocker l(&m_mutex);
        turn->db = std::move(db);
        --m_writerCalls;
    }
    turn->turns->leave();
}

void DbPool::give(const QString& key, Kind kind, std::unique_ptr<Database> db)
{
    bool keep = true;
    try {
        keep = endCall(*db);
        // what one client set on a generic connection must not reach the next one
        if (keep && kind != Kind::Own) keep = m_accounts.engine().recycleGeneric(*db, kind == Kind::GenericIn);
    } catch (const std::exception& e) {
        Log::warn(QStringLiteral("database connection not reusable, closed: %1").arg(QString::fromUtf8(e.what())));
        keep = false;
    }
    if (!keep) {
        db.reset();
        QMutexLocker l(&m_mutex);
        --m_open;
        return;
    }
    db->release();
    QMutexLocker l(&m_mutex);
    m_idle.push_back(Idle{key, std::move(db)});
    int warm = 0;
    for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
        if (it->cold || ++warm <= kWarm) continue;
        it->db->dropCache(); // idle: no thread uses it meanwhile
        it->cold = true;
    }
}

Database* DbPool::Lease::get(Kind kind, const QString& account)
{
    const QString key = account.toLower() + u'\n' + kindMark(kind);
    for (Held& h : m_held)
        if (h.key == key) return h.db.get();
    if (kind != Kind::Own && m_pool.hasNoGeneric(account)) {
        m_held.push_back(Held{key, kind, nullptr, true, nullptr});
        return nullptr;
    }
    if (m_writing && kind == Kind::Own && !m_wrote) {
        // only the call's first account set: two turns held at once could wait for each other
        m_wrote = true;
        std::shared_ptr<Writer> turn;
        if (std::unique_ptr<Database> db = m_pool.takeWriter(key, account, &turn)) {
            Database* p = db.get();
            m_held.push_back(Held{key, kind, std::move(db), false, std::move(turn)});
            return p;
        }
    }
    if (!m_entered) {
        m_pool.enter();
        m_entered = true;
    }
    bool none = false;
    std::unique_ptr<Database> db = m_pool.take(key, kind, account, &none);
    Database* p = db.get();
    m_held.push_back(Held{key, kind, std::move(db), none, nullptr});
    return p;
}

DbPool::Lease::~Lease()
{
    for (Held& h : m_held) {
        if (h.writer) m_pool.giveWriter(std::move(h.db), h.writer);
        else if (h.db) m_pool.give(h.key, h.kind, std::move(h.db));
    }
    if (m_entered) m_pool.leave();
}

} // namespace srv
