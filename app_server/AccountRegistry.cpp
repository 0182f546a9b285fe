/*
 * Keeps the table of account sets and opens their databases. Statements on that table go through
 * withRegistry, which reuses one kept connection. m_mutex guards that connection and m_ready, the
 * lower-cased names already brought up to date in this process. Opening first turns the caller's
 * spelling into the registered one, then prepares the database if m_ready lacks it. list() locks
 * the mutex itself, so methods built on it must call it before they lock.
 */
#include "AccountRegistry.h"
#include "Log.h"
#include "db/AccountDb.h"
#include "db/SqlFunctions.h"
#include "protocol/Exception.h"
#include <QDate>
#include <QRegularExpression>

namespace srv {

AccountRegistry::AccountRegistry(DbEngine& engine, ServerSettings settings)
    : m_engine(engine), m_settings(std::move(settings)) {}

AccountRegistry::~AccountRegistry() { close(); }

void AccountRegistry::close()
{
    QMutexLocker l(&m_mutex);
    if (!m_registry) return;
    // Each step in withRegistry leaves the connection released, so it is adopted again here before
    // it is destroyed.
    m_registry->adopt();
    m_registry.reset();
}

bool AccountRegistry::validName(const QString& sName)
{
    // a database (file) name: letters, digits and underscores only
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    // One leading letter, then up to 62 more characters: "A2024" passes, "2024A" and the empty
    // string do not.
    return re.match(sName).hasMatch();
}

void AccountRegistry::initRegistry(Database& reg)
{
    // Runs on every newly opened registry connection, so it has to leave an existing table as it
    // is.
    reg.exec(QStringLiteral("create table if not exists Accounts (S_Name text primary key, DB_Name text not null default '', "
                            "rq text not null default '', db_zt integer not null default 0, ztbz text not null default '', "
                            "DB_Bz text not null default '')"));
}

template <class F> auto AccountRegistry::withRegistry(F use)
{
    // again is false on the first pass and true on the second. A connection lost during the first
    // pass sends the loop round; a second loss, or an error on a live connection, goes to the
    // caller.
    for (bool again = false;; again = true) {
        if (m_registry) {
            m_registry->adopt();
            if (m_registry->lost()) m_registry.reset();
        }
        if (!m_registry) {
            auto opened = m_engine.openRegistry();
            initRegistry(*opened);
            // Stored only once the table is ensured: if opening or initRegistry throws, m_registry
            // stays empty and the next call starts afresh.
            m_registry = std::move(opened);
        }
        Database& reg = *m_registry;
        try {
            auto result = use(reg);
            // The result is taken before the release, so `use` must return plain data, not a query
            // still reading from the connection.
            reg.release();
            return result;
        } catch (const tp::Exception&) {
            // a connection the database server dropped: the step runs once more on a new one
            const bool lost = reg.lost();
            // reg dangles after the reset, which is why lost was read first and decides the throw
            // below.
            if (!lost) reg.release();
            else m_registry.reset();
            if (!lost || again) throw;
        }
    }
}

QList<AccountInfo> AccountRegistry::list()
{
    QMutexLocker l(&m_mutex);
    return withRegistry([](Database& reg) {
        // Declared inside the step, so a repeat starts from an empty list instead of adding rows
        // twice.
        QList<AccountInfo> out;
        QSqlQuery q = reg.exec(QStringLiteral("select S_Name, DB_Name, rq, db_zt, ztbz, DB_Bz from Accounts order by rq, S_Name"));
        while (q.next()) {
            AccountInfo a;
            a.sName = q.value(0).toString();
            a.dbName = q.value(1).toString();
            a.rq = q.value(2).toString();
            a.dbZt = q.value(3).toInt();
            a.ztbz = q.value(4).toString();
            a.remark = q.value(5).toString();
            out << a;
        }
        return out;
    });
}

bool AccountRegistry::contains(const QString& sName)
{
    for (const AccountInfo& a : list())
        if (a.sName.compare(sName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void AccountRegistry::create(const AccountInfo& info)
{
    if (!validName(info.sName)) throw tp::Exception(QStringLiteral("账套数据库名称无效：%1").arg(info.sName));
    // Held from the check to the insert, so two calls cannot both find the same name free.
    QMutexLocker l(&m_mutex);
    const bool taken = withRegistry([&](Database& reg) {
        return reg.scalar(QStringLiteral("select count(*) from Accounts where lower(S_Name)=lower(?)"), {info.sName}).toInt() > 0;
    });
    if (taken) throw tp::Exception(QStringLiteral("账套已经存在：%1").arg(info.sName));
    // The database is built before its row is written: a failure while building leaves no listed
    // account set behind.
    m_engine.create(info.sName);
    {
        auto db = m_engine.open(info.sName);
        AccountDb::prepare(*db, m_settings);
        m_engine.grantGeneric(*db);
    }
    // As year-month-day text the date sorts correctly in list(), which orders by rq.
    const QString rq = info.rq.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : info.rq;
    withRegistry([&](Database& reg) {
        reg.exec(QStringLiteral("insert into Accounts (S_Name, DB_Name, rq, db_zt, ztbz, DB_Bz) values (?,?,?,?,?,?)"),
                 {info.sName, info.dbName, rq, info.dbZt, info.ztbz, info.remark});
        // withRegistry stores what the step returns, so even a plain insert must return something.
        return true;
    });
    m_ready.insert(info.sName.toLower());
    Log::info(QStringLiteral("account set %1 created").arg(info.sName));
}

void AccountRegistry::ensureDefault()
{
    if (!list().isEmpty()) return;
    // rq is left empty, so create() fills in today's date.
    AccountInfo a;
    a.sName = QStringLiteral("Tavrix_Data");
    a.dbName = QStringLiteral("我的账套");
    a.dbZt = 1;
    a.ztbz = QStringLiteral("默认账套");
    create(a);
}

tp::DataPacket AccountRegistry::listPacket()
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("S_Name"), tp::FieldType::String, 50}, {QStringLiteral("DB_Name"), tp::FieldType::String, 100},
                {QStringLiteral("rq"), tp::FieldType::String, 10}, {QStringLiteral("db_zt"), tp::FieldType::Integer, 0},
                {QStringLiteral("ztbz"), tp::FieldType::String, 50}, {QStringLiteral("DB_Bz"), tp::FieldType::String, 255}};
    for (const AccountInfo& a : list()) p.appendRow({a.sName, a.dbName, a.rq, qint64(a.dbZt), a.ztbz, a.remark});
    return p;
}

// Asked for "tavrix_data" with "Tavrix_Data" registered, this returns the latter, the spelling the
// engine is then given.
QString AccountRegistry::canonicalName(const QString& sName)
{
    QString canonical;
    for (const AccountInfo& a : list())
        if (a.sName.compare(sName, Qt::CaseInsensitive) == 0) canonical = a.sName;
    if (canonical.isEmpty()) throw tp::Exception(QStringLiteral("账套不存在：%1").arg(sName));
    return canonical;
}

std::unique_ptr<Database> AccountRegistry::open(const QString& sName)
{
    const QString canonical = canonicalName(sName);
    auto db = m_engine.open(canonical);
    QMutexLocker l(&m_mutex);
    // Prepared under the mutex, so two first opens cannot overlap. The name enters m_ready last:
    // if a step throws, the next open prepares again.
    if (!m_ready.contains(canonical.toLower())) {
        db->dialect().installFunctions(*db);
        AccountDb::prepare(*db, m_settings);
        AccountDb::freshenStatistics(*db);
        m_engine.grantGeneric(*db);
        m_ready.insert(canonical.toLower());
    }
    return db;
}

std::unique_ptr<Database> AccountRegistry::openGeneric(const QString& sName, bool loggedIn)
{
    const QString canonical = canonicalName(sName);
    bool ready;
    {
        // The lock ends with this block because open() takes it too; open() also checks m_ready
        // again, in case another thread got there meanwhile.
        QMutexLocker l(&m_mutex);
        ready = m_ready.contains(canonical.toLower());
    }
    if (!ready) open(canonical); // brings it up to date and grants the roles first
    return m_engine.openGeneric(canonical, loggedIn);
}

} // namespace srv
