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
    return m_inCalls;
}

void DbPool::closeIdle()
{
    QMutexLocker l(&m_mutex);
    while (!m_idle.empty()) closeOldestIdle();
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

void DbPool::give(const QString& key, Kind kind, std::unique_ptr<Database> db)
{
    bool keep = !db->lost();
    try {
        if (keep && db->inTransaction()) db->rollback();
        db->setReadOnly(false);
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
    if (!m_entered) {
        m_pool.enter();
        m_entered = true;
    }
    bool none = false;
    std::unique_ptr<Database> db = m_pool.take(key, kind, account, &none);
    Database* p = db.get();
    m_held.push_back(Held{key, kind, std::move(db), none});
    return p;
}

DbPool::Lease::~Lease()
{
    for (Held& h : m_held)
        if (h.db) m_pool.give(h.key, h.kind, std::move(h.db));
    if (m_entered) m_pool.leave();
}

} // namespace srv
