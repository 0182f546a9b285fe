#include "DbPool.h"

#include "app_server/AccountRegistry.h"
#include "app_server/Log.h"
#include "protocol/Exception.h"
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <algorithm>

namespace srv {

namespace {
QChar kindMark(DbPool::Kind k) { return k == DbPool::Kind::Own ? u'o' : k == DbPool::Kind::GenericIn ? u'i' : u'u'; }
} // namespace

DbPool::DbPool(AccountRegistry& accounts, int size, int genericSize, int waitSeconds) : m_accounts(accounts), m_waitMs(waitSeconds * 1000)
{
    m_lanes[0].size = std::max(2, size);
    m_lanes[0].calls = std::max(1, m_lanes[0].size / 2);
    // a generic call holds one connection
    m_lanes[1].size = m_lanes[1].calls = std::max(1, genericSize);
}

DbPool::~DbPool() { closeIdle(); }

int DbPool::openCount()
{
    QMutexLocker l(&m_mutex);
    return m_lanes[0].open + m_lanes[1].open;
}

int DbPool::peakOpen()
{
    QMutexLocker l(&m_mutex);
    return m_peak;
}

int DbPool::peakOpen(Lane which)
{
    QMutexLocker l(&m_mutex);
    return lane(which).peak;
}

int DbPool::busyCalls()
{
    QMutexLocker l(&m_mutex);
    return m_lanes[0].inCalls + m_lanes[1].inCalls + m_writerCalls;
}

int DbPool::busyCalls(Lane which)
{
    QMutexLocker l(&m_mutex);
    return lane(which).inCalls;
}

void DbPool::closeIdle()
{
    QMutexLocker l(&m_mutex);
    while (closeOldestIdle(Lane::Shop) || closeOldestIdle(Lane::Generic)) {}
    for (const std::shared_ptr<Writer>& w : std::as_const(m_writers)) {
        if (w->held || !w->db) continue;
        w->db->adopt();
        w->db->setShared(nullptr);
        w->db.reset();
    }
}

bool DbPool::hasNoGeneric(const QString& account)
{
    QMutexLocker l(&m_mutex);
    return m_noGeneric.contains(account.toLower());
}

void DbPool::enter(Lane which)
{
    QMutexLocker l(&m_mutex);
    LaneState& ln = lane(which);
    if (ln.waiting.empty() && ln.inCalls < ln.calls) {
        ++ln.inCalls;
        return;
    }
    // first come, first served: a call that arrives while others wait queues behind them
    QDeadlineTimer deadline(m_waitMs);
    QWaitCondition mine;
    ln.waiting.push_back(&mine);
    while (ln.inCalls >= ln.calls || ln.waiting.front() != &mine) {
        if (!mine.wait(&m_mutex, deadline) && (ln.inCalls >= ln.calls || ln.waiting.front() != &mine)) {
            const bool first = ln.waiting.front() == &mine;
            ln.waiting.erase(std::find(ln.waiting.begin(), ln.waiting.end(), &mine));
            if (first && !ln.waiting.empty() && ln.inCalls < ln.calls) ln.waiting.front()->wakeOne();
            throw tp::Exception(QStringLiteral("服务器繁忙，请稍后再试！"));
        }
    }
    ln.waiting.pop_front();
    ++ln.inCalls;
    if (!ln.waiting.empty() && ln.inCalls < ln.calls) ln.waiting.front()->wakeOne();
}

void DbPool::leave(Lane which)
{
    QMutexLocker l(&m_mutex);
    LaneState& ln = lane(which);
    --ln.inCalls;
    if (!ln.waiting.empty()) ln.waiting.front()->wakeOne();
}

bool DbPool::closeOldestIdle(Lane which)
{
    const auto it = std::find_if(m_idle.begin(), m_idle.end(), [&](const Idle& i) { return i.lane == which; });
    if (it == m_idle.end()) return false;
    Idle oldest = std::move(*it);
    m_idle.erase(it);
    oldest.db->adopt(); // a connection waiting in the pool belongs to no thread
    oldest.db.reset();
    --lane(which).open;
    return true;
}

std::unique_ptr<Database> DbPool::take(const QString& key, Kind kind, Lane which, const QString& account, bool* none)
{
    LaneState& ln = lane(which);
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
            --ln.open;
            break;
        }
        // a shop call holds at most two connections and at most half the lane's size calls run, a
        // generic call one in a lane of as many places: an idle connection is there to close
        // whenever the lane is full
        while (ln.open >= ln.size && closeOldestIdle(which)) {}
        ++ln.open;
        ln.peak = std::max(ln.peak, ln.open);
        m_peak = std::max(m_peak, m_lanes[0].open + m_lanes[1].open);
    }
    std::unique_ptr<Database> db;
    try {
        db = kind == Kind::Own ? m_accounts.open(account) : m_accounts.openGeneric(account, kind == Kind::GenericIn);
        if (db) db->setPageCache(kReaderCacheKiB);
    } catch (...) {
        QMutexLocker l(&m_mutex);
        --ln.open;
        throw;
    }
    if (!db) {
        QMutexLocker l(&m_mutex);
        --ln.open;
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

namespace {
// A group's bound: how many calls wait for its commit (DbPool::groupWindowMs bounds its time).
constexpr int kGroupCalls = 16;

QString lostGroup()
{
    return QStringLiteral("数据库事务已中断，单据未保存，请重新保存！");
}
} // namespace

struct DbPool::Writer::Group {
    QMutex mutex;
    QWaitCondition ended;
    bool over = false;
    QString error; // why the group's rows were not committed; empty: they were
    int calls = 0; // calls whose rows it holds
    QElapsedTimer age;
};

DbPool::Writer::~Writer()
{
    if (db) db->setShared(nullptr);
}

void DbPool::Writer::take(const std::shared_ptr<bool>& handedOn, bool share)
{
    m_handedOn = handedOn;
    m_share = share;
    m_thread = QThread::currentThreadId();
}

void DbPool::Writer::drop()
{
    m_thread = nullptr;
    m_handedOn.reset();
}

bool DbPool::Writer::holds() const { return m_thread.load() == QThread::currentThreadId(); }

void DbPool::Writer::begin(Database& db)
{
    if (m_group && !db.engineInTransaction()) loseGroup(lostGroup());
    if (!m_group) {
        db.dialect().beginWrite(db);
        m_group = std::make_shared<Group>();
        m_group->age.start();
    }
    // a failure here leaves the group to the end of the call (closeLeftOpen)
    db.exec(QStringLiteral("SAVEPOINT call"));
}

void DbPool::Writer::commit(Database& db)
{
    try {
        db.exec(QStringLiteral("RELEASE call"));
    } catch (...) {
        // the engine undid more than this call (a transaction it rolled back itself): the group is
        // told so; otherwise the call's part goes and the others' stay
        if (db.engineInTransaction()) {
            try {
                db.exec(QStringLiteral("ROLLBACK TO call"));
                db.exec(QStringLiteral("RELEASE call"));
            } catch (...) {
                try { db.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
            }
        }
        closeGroup(db);
        throw;
    }
    const std::shared_ptr<Group> g = m_group;
    ++g->calls;
    if (m_share && g->calls < kGroupCalls && g->age.elapsed() < DbPool::groupWindowMs.load() && handOn(db)) {
        QMutexLocker l(&g->mutex);
        while (!g->over) g->ended.wait(&g->mutex);
        if (!g->error.isEmpty()) throw tp::Exception(g->error);
        return;
    }
    closeGroup(db);
    if (!g->error.isEmpty()) throw tp::Exception(g->error);
}

void DbPool::Writer::rollback(Database& db)
{
    bool undone = false;
    if (db.engineInTransaction()) {
        try {
            db.exec(QStringLiteral("ROLLBACK TO call"));
            db.exec(QStringLiteral("RELEASE call"));
            undone = true;
        } catch (const std::exception& e) {
            Log::warn(QStringLiteral("writer of account set %1: savepoint not undone: %2").arg(db.accountName(), QString::fromUtf8(e.what())));
        }
        // what is left of the transaction is not known: none of it is kept
        if (!undone) { try { db.exec(QStringLiteral("ROLLBACK")); } catch (...) {} }
    }
    // the earlier calls of the group are committed now, rather than handed on by a call that failed
    closeGroup(db);
}

void DbPool::Writer::closeLeftOpen(Database& db)
{
    if (db.inTransaction()) db.rollback();
    closeGroup(db);
}

void DbPool::Writer::loseGroup(const QString& why)
{
    if (std::shared_ptr<Group> g = std::exchange(m_group, nullptr)) endGroup(g, why);
}

bool DbPool::Writer::handOn(Database& db)
{
    const std::shared_ptr<bool> mine = m_handedOn;
    const Qt::HANDLE me = m_thread.load();
    m_thread = nullptr;
    m_handedOn.reset();
    db.release();
    if (turns->passOn()) {
        *mine = true; // this call's lease gives nothing back: the turn and the connection are the next call's
        return true;
    }
    db.adopt();
    m_handedOn = mine;
    m_thread = me;
    return false;
}

void DbPool::Writer::closeGroup(Database& db)
{
    const std::shared_ptr<Group> g = std::exchange(m_group, nullptr);
    if (!g) return;
    QString error;
    if (!db.engineInTransaction()) {
        if (g->calls) {
            error = lostGroup();
            Log::warn(QStringLiteral("writer of account set %1: transaction lost, %2 calls not saved").arg(db.accountName()).arg(g->calls));
        }
    } else if (!g->calls) {
        try { db.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
    } else {
        try {
            db.exec(QStringLiteral("COMMIT"));
        } catch (const std::exception& e) {
            const QString what = QString::fromUtf8(e.what());
            error = QStringLiteral("数据库提交失败，单据未保存，请重新保存：%1").arg(what);
            Log::warn(QStringLiteral("writer of account set %1: commit of %2 calls failed: %3").arg(db.accountName()).arg(g->calls).arg(what));
            if (db.engineInTransaction()) { try { db.exec(QStringLiteral("ROLLBACK")); } catch (...) {} }
        }
    }
    endGroup(g, error);
}

void DbPool::Writer::endGroup(const std::shared_ptr<Group>& g, const QString& error)
{
    QMutexLocker l(&g->mutex);
    g->over = true;
    g->error = error;
    g->ended.wakeAll();
}

Database* DbPool::takeWriter(const QString& key, const QString& account, std::shared_ptr<Writer>* turn, const std::shared_ptr<bool>& handedOn,
                             bool share)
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
            db->setShared(fresh.get());
            db->release();
            fresh->db = std::move(db);
            QMutexLocker l(&m_mutex);
            w = m_writers.value(key);
            if (!w) m_writers.insert(key, w = fresh);
            else fresh->db->adopt(); // another call came first: this one closes (below)
        }
        if (!w->turns) throw tp::Exception(QStringLiteral("no writer turns for account set %1").arg(account));
        if (!w->turns->enter(QDeadlineTimer(Database::kWriterWaitMs), share))
            throw tp::Exception(QStringLiteral("服务器繁忙，请稍后再试！"));
        w->take(handedOn, share);
        {
            QMutexLocker l(&m_mutex);
            w->held = true;
        }
        // the connection is the turn's holder's now (closeIdle leaves a held writer alone)
        try {
            if (w->db) {
                w->db->adopt();
                if (w->db->lost()) {
                    Log::warn(QStringLiteral("writer connection to account set %1 lost; opening it again").arg(account));
                    w->loseGroup(lostGroup());
                    w->db->setShared(nullptr);
                    w->db.reset();
                }
            }
            if (!w->db) {
                std::unique_ptr<Database> db = m_accounts.open(account);
                db->setWriters(nullptr);
                db->setPageCache(kWriterCacheKiB);
                db->setShared(w.get());
                w->db = std::move(db);
            }
        } catch (...) {
            w->loseGroup(lostGroup());
            w->drop();
            {
                QMutexLocker l(&m_mutex);
                w->held = false;
            }
            w->turns->leave();
            throw;
        }
        Database* db = w->db.get();
        *turn = std::move(w);
        return db;
    } catch (...) {
        QMutexLocker l(&m_mutex);
        --m_writerCalls;
        throw;
    }
}

void DbPool::giveWriter(const std::shared_ptr<Writer>& w, const std::shared_ptr<bool>& handedOn)
{
    if (*handedOn) {
        // the turn went on with this call's commit, to the next call of its group
        QMutexLocker l(&m_mutex);
        --m_writerCalls;
        return;
    }
    bool keep = false;
    if (Database* db = w->db.get()) {
        try {
            if (db->lost()) w->loseGroup(lostGroup());
            else {
                w->closeLeftOpen(*db);
                keep = endCall(*db);
            }
        } catch (const std::exception& e) {
            Log::warn(QStringLiteral("writer connection not reusable, closed: %1").arg(QString::fromUtf8(e.what())));
            w->loseGroup(lostGroup());
        }
        // a broken writer is replaced by the next call that takes the turn
        if (keep) db->release();
        else {
            db->setShared(nullptr);
            w->db.reset();
        }
    }
    w->drop();
    {
        QMutexLocker l(&m_mutex);
        w->held = false;
        --m_writerCalls;
    }
    w->turns->leave();
}

void DbPool::give(const QString& key, Kind kind, Lane which, std::unique_ptr<Database> db)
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
        --lane(which).open;
        return;
    }
    db->release();
    QMutexLocker l(&m_mutex);
    m_idle.push_back(Idle{key, which, std::move(db)});
    int warm = 0;
    for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
        if (it->cold || ++warm <= kWarm) continue;
        it->db->dropCache(); // idle: no thread uses it meanwhile
        it->cold = true;
    }
}

Database* DbPool::Lease::get(Kind kind, const QString& account)
{
    if (kind == Kind::Own) return take(kind, Lane::Shop, account);
    return generic(kind == Kind::GenericIn, account);
}

Database* DbPool::Lease::generic(bool loggedIn, const QString& account)
{
    const Kind kind = loggedIn ? Kind::GenericIn : Kind::GenericOut;
    if (!m_pool.hasNoGeneric(account)) {
        if (Database* db = take(kind, Lane::Generic, account)) return db;
        if (!m_pool.hasNoGeneric(account)) return nullptr;
    }
    // the engine holds the generic calls to the rules on any connection of its own: a write call's
    // is the one it writes on, a query's one of the generic lane
    return take(Kind::Own, m_writing ? Lane::Shop : Lane::Generic, account);
}

Database* DbPool::Lease::take(Kind kind, Lane lane, const QString& account)
{
    const QString key = account.toLower() + u'\n' + kindMark(kind) + (lane == Lane::Shop ? u's' : u'g');
    for (Held& h : m_held)
        if (h.key == key) return connection(h);
    if (kind != Kind::Own && m_pool.hasNoGeneric(account)) return nullptr;
    if (m_writing && kind == Kind::Own && lane == Lane::Shop && !m_wrote) {
        // only the call's first account set: two turns held at once could wait for each other
        m_wrote = true;
        std::shared_ptr<Writer> turn;
        auto handedOn = std::make_shared<bool>(false);
        if (Database* db = m_pool.takeWriter(key, account, &turn, handedOn, m_share)) {
            m_held.push_back(Held{key, kind, lane, nullptr, false, std::move(turn), db, std::move(handedOn)});
            return db;
        }
    }
    bool& entered = m_entered[lane == Lane::Shop ? 0 : 1];
    if (!entered) {
        m_pool.enter(lane);
        entered = true;
    }
    bool none = false;
    std::unique_ptr<Database> db = m_pool.take(key, kind, lane, account, &none);
    if (none) return nullptr; // the engine has no generic connections: nothing held
    Database* p = db.get();
    m_held.push_back(Held{key, kind, lane, std::move(db), false});
    return p;
}

DbPool::Lease::~Lease()
{
    for (Held& h : m_held) {
        if (h.writer) m_pool.giveWriter(h.writer, h.handedOn);
        else if (h.db) m_pool.give(h.key, h.kind, h.lane, std::move(h.db));
    }
    if (m_entered[0]) m_pool.leave(Lane::Shop);
    if (m_entered[1]) m_pool.leave(Lane::Generic);
}

} // namespace srv
