// Prepared statements of one PostgreSQL connection. Each text is parsed and planned once per
// connection (PQprepare) and then run with its values bound (PQexecPrepared): one round trip, and
// the planner's work on the wide movement table is done once. A parameter gets the type its value
// would have as a literal in the text (an integer, an exact numeric for money and decimals, a
// string left for the statement to type, as a quoted literal is), so that every statement means
// what it meant with its values written in. A result reads its rows through the QSqlQuery callers
// expect, converting values and reporting errors as the Qt driver does.
#include "Statements.h"
#include "Database.h"
#include "SqlText.h"
#include "protocol/Currency.h"
#include "protocol/Exception.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimeZone>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <libpq-fe.h>
#include <vector>

namespace srv {

namespace {
std::atomic<qint64> roundTrips{0};
} // namespace

qint64 pgRoundTrips() { return roundTrips.load(std::memory_order_relaxed); }
void countPgRoundTrip() { roundTrips.fetch_add(1, std::memory_order_relaxed); }

// named apart from the other engine's file compiled in the same batch
namespace pg_statements {
namespace {

enum : Oid { UnknownOid = 0, BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24,
             TextOid = 25, OidOid = 26, XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701, AbstimeOid = 702,
             ReltimeOid = 703, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184,
             TimetzOid = 1266, NumericOid = 1700 };

// The value type the Qt driver gives a column of this type.
QMetaType metaTypeOf(Oid t)
{
    switch (t) {
    case BoolOid: return QMetaType::fromType<bool>();
    case Int8Oid: return QMetaType::fromType<qlonglong>();
    case Int2Oid: case Int4Oid: case OidOid: case RegprocOid: case XidOid: case CidOid: return QMetaType::fromType<int>();
    case NumericOid: case Float4Oid: case Float8Oid: return QMetaType::fromType<double>();
    case AbstimeOid: case ReltimeOid: case DateOid: return QMetaType::fromType<QDate>();
    case TimeOid: case TimetzOid: return QMetaType::fromType<QTime>();
    case TimestampOid: case TimestamptzOid: return QMetaType::fromType<QDateTime>();
    case ByteaOid: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// One value as it travels: its type, where its text (or bytes) lies among the values', and
// whether it is NULL.
struct Param {
    Oid type = UnknownOid;
    qsizetype at = 0, size = 0;
    bool null = false;
    bool binary = false;
};

// The values of one statement, their texts one after another in one buffer (a posting's insert
// binds hundreds), each ended by the NUL libpq reads a text value up to.
struct Params {
    std::vector<Param> list;
    QByteArray bytes;
    size_t size() const { return list.size(); }
    Param& begin(Oid type)
    {
        list.push_back(Param{type, bytes.size()});
        return list.back();
    }
    void end(Param& p)
    {
        p.size = bytes.size() - p.at;
        bytes.append('\0');
    }
    void add(Oid type, const char* text, qsizetype n)
    {
        Param& p = begin(type);
        bytes.append(text, n);
        end(p);
    }
};

// The values as libpq takes them, pointing into `params`, which must outlive it.
struct Bound {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    explicit Bound(const Params& params) : values(params.size()), lengths(params.size()), formats(params.size())
    {
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params.list[i];
            values[i] = p.null ? nullptr : params.bytes.constData() + p.at;
            lengths[i] = int(p.size);
            formats[i] = p.binary ? 1 : 0;
        }
    }
};

// Money as its exact decimal text with four decimals, as tp::Currency::toString(4) writes it.
void addMoney(Params& out, qint64 raw)
{
    char buf[32];
    char* end = buf + sizeof buf;
    char* at = end;
    // unsigned to survive the most negative value
    quint64 a = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    for (int i = 0; i < 4; ++i, a /= 10) *--at = char('0' + a % 10);
    *--at = '.';
    do { *--at = char('0' + a % 10); a /= 10; } while (a);
    if (raw < 0) *--at = '-';
    out.add(NumericOid, at, end - at);
}

void addInteger(Params& out, Oid type, auto n)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.add(type, buf, r.ptr - buf);
}

void paramOf(const QVariant& bound, Params& out)
{
    const QMetaType type = bound.metaType();
    if (type == QMetaType::fromType<tp::Currency>()) {
        addMoney(out, static_cast<const tp::Currency*>(bound.constData())->raw());
        return;
    }
    if (type.id() == QMetaType::QString) {
        // texts stay untyped, as a quoted literal is: the statement gives them their type; an empty
        // text, null or not, is stored as '' (Database::boundValue)
        Param& p = out.begin(UnknownOid);
        out.bytes.append(static_cast<const QString*>(bound.constData())->toUtf8());
        out.end(p);
        return;
    }
    if (!bound.isValid() || bound.isNull()) {
        Param& p = out.begin(UnknownOid); // typed by the statement, as NULL written in it is
        p.null = true;
        out.end(p);
        return;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        out.add(BoolOid, bound.toBool() ? "t" : "f", 1);
        break;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::UInt: case QMetaType::Long: case QMetaType::LongLong: {
        // a literal's type: integer while it fits, bigint beyond
        const qlonglong n = bound.toLongLong();
        addInteger(out, n >= INT_MIN && n <= INT_MAX ? Int4Oid : Int8Oid, n);
        break;
    }
    case QMetaType::ULong: case QMetaType::ULongLong: {
        const qulonglong n = bound.toULongLong();
        addInteger(out, n <= qulonglong(INT_MAX) ? Int4Oid : n <= qulonglong(LLONG_MAX) ? Int8Oid : NumericOid, n);
        break;
    }
    case QMetaType::Double: case QMetaType::Float: {
        const double d = bound.toDouble();
        if (std::isnan(d) || std::isinf(d)) {
            const char* t = std::isnan(d) ? "NaN" : d < 0 ? "-Infinity" : "Infinity";
            out.add(Float8Oid, t, qsizetype(qstrlen(t)));
        } else {
            // a decimal literal is numeric; its shortest text that reads back as the same double
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general);
            out.add(NumericOid, buf, r.ptr - buf);
        }
        break;
    }
    case QMetaType::QByteArray: {
        Param& p = out.begin(ByteaOid);
        p.binary = true;
        out.bytes.append(bound.toByteArray());
        out.end(p);
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = bound.toDateTime();
        if (!dt.isValid()) {
            Param& p = out.begin(UnknownOid);
            p.null = true;
            out.end(p);
        } else {
            const QByteArray t = dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs).toUtf8();
            out.add(TimestamptzOid, t.constData(), t.size());
        }
        break;
    }
    case QMetaType::QTime: {
        const QByteArray t = QLocale::c().toString(bound.toTime(), u"hh:mm:ss.zzz").toUtf8();
        out.add(UnknownOid, t.constData(), t.size());
        break;
    }
    case QMetaType::QDate: {
        const QByteArray t = bound.toDate().toString(Qt::ISODate).toUtf8();
        out.add(UnknownOid, t.constData(), t.size());
        break;
    }
    default: {
        // texts stay untyped, as a quoted literal is: the statement gives them their type
        const QByteArray t = bound.toString().toUtf8();
        out.add(UnknownOid, t.constData(), t.size());
    }
    }
}

QString sqlState(const PGresult* r)
{
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QString::fromLatin1(s) : QString();
}

// The text a failed statement reports, as the Qt driver words it.
QString errorText(pg_conn* conn, const PGresult* r, const char* driverWords)
{
    QString msg = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn));
    if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(conn));
    const QString state = sqlState(r);
    if (!state.isEmpty()) msg += QStringLiteral("(%1)").arg(state);
    return msg + u' ' + QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", driverWords);
}

struct ResultPtr {
    PGresult* r = nullptr;
    explicit ResultPtr(PGresult* res = nullptr) : r(res) {}
    ResultPtr(ResultPtr&& o) noexcept : r(o.r) { o.r = nullptr; }
    ResultPtr& operator=(ResultPtr&& o) noexcept { std::swap(r, o.r); return *this; }
    ~ResultPtr() { PQclear(r); }
    bool ok() const
    {
        const auto st = PQresultStatus(r);
        return r && (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK);
    }
};

// What a prepared statement is kept under: its text and the types of its values (a text
// shared, not copied, with the caller's).
struct Key {
    QString sql, types;
    bool operator==(const Key& o) const { return types == o.types && sql == o.sql; }
};
size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.sql, k.types); }

// The answer of a change sent ahead: filled when the answers owed are read.
struct Owed {
    Key key;
    ResultPtr res;
    bool command = false; // a command sent ahead: its error in the words it gives alone
};

// Reads the answers owed by a connection's statements; empty once the statements are gone.
using Settler = std::shared_ptr<std::function<void()>>;

class Result final : public QSqlResult {
public:
    Result(const QSqlDriver* driver, ResultPtr res, const QString& sql) : QSqlResult(driver), m_res(std::move(res))
    {
        setForwardOnly(true);
        setQuery(sql);
        m_columns = PQnfields(m_res.r);
        m_rows = PQntuples(m_res.r);
        setSelect(PQresultStatus(m_res.r) == PGRES_TUPLES_OK);
        setActive(true);
    }
    // A change without rows whose answer comes later: its count reads the answers owed first.
    Result(const QSqlDriver* driver, std::shared_ptr<Owed> owed, Settler settle, const QString& sql)
        : QSqlResult(driver), m_owed(std::move(owed)), m_settle(std::move(settle))
    {
        setForwardOnly(true);
        setQuery(sql);
        setSelect(false);
        setActive(true);
    }

protected:
    QVariant data(int i) override
    {
        if (i < 0 || i >= m_columns || !onRow()) return QVariant();
        const int row = at();
        const Oid t = PQftype(m_res.r, i);
        const QMetaType type = metaTypeOf(t);
        if (PQgetisnull(m_res.r, row, i)) return QVariant(type, nullptr);
        const char* val = PQgetvalue(m_res.r, row, i);
        const int len = PQgetlength(m_res.r, row, i);
        switch (type.id()) {
        case QMetaType::Bool: return QVariant(val[0] == 't');
        case QMetaType::QString: return QString::fromUtf8(val, len);
        case QMetaType::LongLong:
            if (val[0] == '-') return QByteArray::fromRawData(val, len).toLongLong();
            return QByteArray::fromRawData(val, len).toULongLong();
        case QMetaType::Int: return atoi(val);
        case QMetaType::Double: {
            if (t == NumericOid && numericalPrecisionPolicy() == QSql::HighPrecision) return QString::fromLatin1(val, len);
            bool ok = false;
            double d = QByteArray::fromRawData(val, len).toDouble(&ok);
            if (!ok) {
                if (qstricmp(val, "NaN") == 0) d = qQNaN();
                else if (qstricmp(val, "Infinity") == 0) d = qInf();
                else if (qstricmp(val, "-Infinity") == 0) d = -qInf();
                else return QVariant();
            }
            if (t == NumericOid) {
                if (numericalPrecisionPolicy() == QSql::LowPrecisionInt64) return QVariant(qlonglong(d));
                if (numericalPrecisionPolicy() == QSql::LowPrecisionInt32) return QVariant(int(d));
            }
            return d;
        }
        case QMetaType::QDate: return QDate::fromString(QString::fromLatin1(val, len), Qt::ISODate);
        case QMetaType::QTime: return QTime::fromString(QString::fromLatin1(val, len), Qt::ISODate);
        case QMetaType::QDateTime: {
            const QString s = QString::fromLatin1(val, len);
            const QString time = s.mid(11);
            if (time.contains(u'-') || time.contains(u'+') || time.endsWith(u'Z')) return QDateTime::fromString(s, Qt::ISODate);
            return QDateTime::fromString(s + u'Z', Qt::ISODate);
        }
        case QMetaType::QByteArray: {
            size_t n = 0;
            unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &n);
            QByteArray out(reinterpret_cast<const char*>(b), qsizetype(n));
            PQfreemem(b);
            return out;
        }
        default: return QVariant();
        }
    }
    bool isNull(int i) override { return i < 0 || i >= m_columns || !onRow() || PQgetisnull(m_res.r, at(), i); }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override { return i == at() + 1 && fetchNext(); }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchNext() override
    {
        const int next = at() == QSql::BeforeFirstRow ? 0 : at() + 1;
        if (at() == QSql::AfterLastRow || next >= m_rows) return false;
        setAt(next);
        return true;
    }
    bool fetchLast() override { return false; }
    int size() override { return -1; } // the driver's forward-only queries tell no size either
    int numRowsAffected() override
    {
        if (m_owed) {
            if (!m_owed->res.r && *m_settle) (*m_settle)();
            return m_owed->res.r ? QByteArray(PQcmdTuples(m_owed->res.r)).toInt() : -1;
        }
        return QByteArray(PQcmdTuples(m_res.r)).toInt();
    }
    QVariant lastInsertId() const override { return QVariant(); }
    QSqlRecord record() const override
    {
        // asked again for every value read by name
        if (!m_recordMade && isSelect() && m_res.r) {
            for (int i = 0; i < m_columns; ++i)
                m_record.append(QSqlField(QString::fromUtf8(PQfname(m_res.r, i)), metaTypeOf(PQftype(m_res.r, i))));
            m_recordMade = true;
        }
        return m_record;
    }
    void detachFromResultSet() override { m_res = ResultPtr(); m_rows = 0; }

private:
    bool onRow() const { return at() >= 0 && at() < m_rows; }

    ResultPtr m_res;
    std::shared_ptr<Owed> m_owed;
    Settler m_settle;
    int m_columns = 0;
    int m_rows = 0;
    mutable QSqlRecord m_record;
    mutable bool m_recordMade = false;
};

class PgStatements final : public Statements {
public:
    PgStatements(pg_conn* conn, const QSqlDriver* driver, int capacity)
        : m_conn(conn), m_driver(driver), m_capacity(capacity), m_settler(std::make_shared<std::function<void()>>([this] { settle(); }))
    {
    }
    ~PgStatements() override
    {
        // the connection's end drops its statements; what is still owed is read and left
        *m_settler = nullptr;
        try { settle(); } catch (...) {}
    }

    bool takes(const QString& sql) const override
    {
        // only these are planned; a command of another kind has no parameters to bind
        static const QStringList planned{QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                         QStringLiteral("delete"), QStringLiteral("with"), QStringLiteral("values")};
        return planned.contains(SqlText::firstKeyword(sql));
    }

    // The statement's key (its text and the types of its values) and its values as they travel.
    static Key keyOf(const QString& sql, const QVariantList& binds, Params& params)
    {
        params.list.reserve(size_t(binds.size()));
        params.bytes.reserve(binds.size() * 8);
        Key key{sql, QString()};
        key.types.reserve(binds.size());
        for (const QVariant& b : binds) {
            paramOf(b, params);
            key.types += QChar(char16_t(params.list.back().null ? 0xffff : params.list.back().type));
        }
        return key;
    }

    QSqlQuery exec(const QString& sql, const QVariantList& binds) override
    {
        Params params;
        const Key key = keyOf(sql, binds, params);
        if (m_deferring) {
            const auto it = m_slots.constFind(key);
            if (it != m_slots.cend() && it->rowless && (m_owed.empty() ? enterPipeline() : true)) {
                // a change without rows: its answer is read with the next statement that has one
                return QSqlQuery(new Result(m_driver, sendOwed(it->name, params, key), m_settler, sql));
            }
            if (it != m_slots.cend() && !m_owed.empty()) {
                // this one's answer is wanted: it goes with the answers owed, in one round trip
                send(it->name, params);
                ResultPtr res = readOwed(&key);
                learn(key, res);
                return QSqlQuery(new Result(m_driver, std::move(res), sql));
            }
            settle(); // a text prepared now waits for what was sent before
        }
        ResultPtr res = run(key, sql, params);
        learn(key, res);
        auto* r = new Result(m_driver, std::move(res), sql);
        return QSqlQuery(r);
    }

    std::function<QSqlQuery()> execLater(const QString& sql, const QVariantList& binds) override
    {
        if (m_deferring) {
            Params params;
            const Key key = keyOf(sql, binds, params);
            const auto it = m_slots.constFind(key);
            // a text prepared before: sent now, its rows kept when the answers owed are read
            if (it != m_slots.cend() && (m_owed.empty() ? enterPipeline() : true)) {
                std::shared_ptr<Owed> owed = sendOwed(it->name, params, key);
                return [owed, settle = m_settler, driver = m_driver, sql]() -> QSqlQuery {
                    if (!owed->res.r && *settle) (*settle)();
                    if (!owed->res.r) throw tp::Exception(QStringLiteral("no answer to the statement: %1").arg(sql)); // its connection went
                    return QSqlQuery(new Result(driver, std::move(owed->res), sql));
                };
            }
        }
        return readLaterOf(exec(sql, binds));
    }

    void setDeferring(bool on) override { m_deferring = on; }

    bool owes() const override { return !m_owed.empty(); }

    QSqlQuery execText(const QString& sql) override
    {
        if (m_owed.empty()) return exec(sql, {});
        // unnamed, with no values: a text of literals is not kept
        const QByteArray utf8 = sql.toUtf8();
        if (PQsendQueryParams(m_conn, utf8.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
            throw tp::Exception(errorText(m_conn, nullptr, "Unable to create query"));
        const Key none;
        ResultPtr res = readOwed(&none);
        return QSqlQuery(new Result(m_driver, std::move(res), sql));
    }

    bool sendAhead(const char* command) override
    {
        if (m_owed.empty() && !enterPipeline()) return false;
        if (PQsendQueryParams(m_conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
            if (m_owed.empty()) PQexitPipelineMode(m_conn);
            return false;
        }
        PQflush(m_conn);
        auto owed = std::make_shared<Owed>();
        owed->command = true;
        m_owed.push_back(std::move(owed));
        return true;
    }

    void settle() override
    {
        if (!m_owed.empty()) readOwed(nullptr);
    }

    bool finish(const char* command) override
    {
        if (m_owed.empty()) return false;
        // behind a sync of its own, so that it runs whatever became of the changes before it: a
        // COMMIT after a failed change ends the aborted transaction as a rollback
        const bool sent = PQpipelineSync(m_conn) == 1 && PQsendQueryParams(m_conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        if (sent) m_owed.push_back(std::make_shared<Owed>());
        readOwed(nullptr);
        if (!sent) throw tp::Exception(errorText(m_conn, nullptr, "Unable to create query")); // a connection in trouble
        return true;
    }

    void forgetAll() override
    {
        settle();
        if (m_slots.isEmpty()) return;
        m_slots.clear();
        // names are never used again, so a statement the server still holds (this fails while a
        // transaction is aborted) only takes a little memory until the connection ends
        countPgRoundTrip();
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
    }

    int kept() const override { return int(m_slots.size()); }
    qint64 prepared() const override { return m_prepared; }

private:
    struct Slot {
        QByteArray name;
        quint64 used = 0;
        bool rowless = false; // its last run changed rows and gave none back
    };

    void learn(const Key& key, const ResultPtr& res)
    {
        const auto it = m_slots.find(key);
        if (it != m_slots.end()) it->rowless = PQresultStatus(res.r) == PGRES_COMMAND_OK;
    }

    bool enterPipeline() { return PQpipelineStatus(m_conn) == PQ_PIPELINE_ON || PQenterPipelineMode(m_conn) == 1; }

    void send(const QByteArray& name, const Params& params)
    {
        const Bound b(params);
        if (PQsendQueryPrepared(m_conn, name.constData(), int(params.size()), b.values.data(), b.lengths.data(), b.formats.data(), 0) != 1)
            throw tp::Exception(errorText(m_conn, nullptr, "Unable to create query"));
        // on its way at once: the server works on it while the posting goes on
        PQflush(m_conn);
    }

    // Sends a prepared statement whose answer is read with the answers owed.
    std::shared_ptr<Owed> sendOwed(const QByteArray& name, const Params& params, const Key& key)
    {
        send(name, params);
        auto owed = std::make_shared<Owed>();
        owed->key = key;
        m_owed.push_back(owed);
        return owed;
    }

    // Reads the answers owed in the order sent and leaves the pipeline; the last one sent is given
    // back when `last` (the statement whose answer was wanted). Raises the first error, in the words
    // the statement would have raised alone.
    ResultPtr readOwed(const Key* lastKey)
    {
        std::vector<std::shared_ptr<Owed>> owed;
        owed.swap(m_owed);
        const bool last = lastKey != nullptr;
        if (last) {
            owed.push_back(std::make_shared<Owed>());
            owed.back()->key = *lastKey;
        }
        PQpipelineSync(m_conn); // and sends what waits in the buffer
        countPgRoundTrip();
        int failed = -1;
        for (size_t i = 0; i < owed.size(); ++i) {
            for (int ends = 0;;) {
                PGresult* r = PQgetResult(m_conn);
                if (!r) {
                    // a statement behind a sync of its own (finish) comes after that sync's answer
                    if (owed[i]->res.r || PQstatus(m_conn) != CONNECTION_OK || ++ends > 1) break;
                    continue;
                }
                if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) { PQclear(r); continue; }
                if (owed[i]->res.r) PQclear(r); // more than one result: keep the first
                else owed[i]->res = ResultPtr(r);
            }
            if (failed < 0 && !owed[i]->res.ok()) failed = int(i);
            if (PQstatus(m_conn) != CONNECTION_OK && !owed[i]->res.r) break;
        }
        // the sync's own answer, then out of the pipeline
        for (PGresult* r; PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF && (r = PQgetResult(m_conn));) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
        PQexitPipelineMode(m_conn);
        ResultPtr wanted;
        if (last) wanted = std::move(owed.back()->res);
        if (failed >= 0) {
            const PGresult* r = size_t(failed) + 1 == owed.size() && last ? wanted.r : owed[size_t(failed)]->res.r;
            const QString state = sqlState(r);
            // outdated or dropped: prepared again when next run
            if (state == QLatin1String("26000")) m_slots.clear();
            else if (state == QLatin1String("0A000")) m_slots.remove(owed[size_t(failed)]->key);
            if (owed[size_t(failed)]->command) {
                const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn)).trimmed();
                // a conflict with another transaction names its state, as every other failure's text does
                throw tp::Exception(state.startsWith(QLatin1String("40")) ? text + QStringLiteral("(%1)").arg(state) : text);
            }
            throw tp::Exception(errorText(m_conn, r, "Unable to create query"));
        }
        return wanted;
    }

    ResultPtr run(const Key& key, const QString& sql, Params& params)
    {
        for (int attempt = 0;; ++attempt) {
            const QByteArray name = slotFor(key, sql, params);
            const Bound b(params);
            countPgRoundTrip();
            ResultPtr res(PQexecPrepared(m_conn, name.constData(), int(params.size()), b.values.data(), b.lengths.data(),
                                         b.formats.data(), 0));
            if (res.ok()) return res;
            // a statement outdated by a change of the schema made elsewhere, or one the server no
            // longer holds: prepared again, and run again where no transaction was spoilt by it
            const QString state = sqlState(res.r);
            const bool stale = state == QLatin1String("0A000") || state == QLatin1String("26000");
            if (state == QLatin1String("26000")) m_slots.clear(); // the session's statements were all dropped
            else if (stale) m_slots.remove(key);
            if (!stale || attempt > 0 || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                throw tp::Exception(errorText(m_conn, res.r, "Unable to create query"));
        }
    }

    QByteArray slotFor(const Key& key, const QString& sql, Params& params)
    {
        auto it = m_slots.find(key);
        if (it != m_slots.end()) {
            it->used = ++m_clock;
            return it->name;
        }
        QString text;
        const int n = SqlText::rewritePlaceholders(sql, text, [](QString& out, int i) { out += u'$'; out += QString::number(i + 1); });
        if (n != int(params.size()))
            throw tp::Exception(QStringLiteral("%1 values bound to %2 placeholders: %3").arg(params.size()).arg(n).arg(sql));
        const QByteArray utf8 = text.toUtf8();
        std::vector<Oid> types(params.size());
        for (size_t i = 0; i < params.size(); ++i) types[i] = params.list[i].type;
        typeBeforeIs(text, types);
        if (m_slots.size() >= m_capacity) evictOne();
        const QByteArray name = "tp_" + QByteArray::number(++m_named);
        for (;;) {
            countPgRoundTrip();
            ResultPtr res(PQprepare(m_conn, name.constData(), utf8.constData(), int(types.size()), types.data()));
            if (res.ok()) break;
            // outside a transaction a text the server cannot type is typed as text and tried again
            const int pos = undeterminedParameter(res.r);
            if (pos < 0 || types[size_t(pos)] != UnknownOid || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
                throw tp::Exception(errorText(m_conn, res.r, "Unable to prepare statement"));
            types[size_t(pos)] = TextOid;
        }
        ++m_prepared;
        m_slots.insert(key, Slot{name, ++m_clock});
        return name;
    }

    // "? is null" has no type to give an untyped value; a quoted literal there is text.
    static void typeBeforeIs(const QString& text, std::vector<Oid>& types)
    {
        for (qsizetype i = text.indexOf(u'$'); i >= 0; i = text.indexOf(u'$', i + 1)) {
            qsizetype j = i + 1;
            while (j < text.size() && text[j].isDigit()) ++j;
            const int n = text.mid(i + 1, j - i - 1).toInt();
            if (n < 1 || n > int(types.size()) || types[size_t(n - 1)] != UnknownOid) continue;
            const qsizetype k = SqlText::skipBlank(text, j);
            if (text.mid(k, 3).compare(QLatin1String("is "), Qt::CaseInsensitive) == 0) types[size_t(n - 1)] = TextOid;
        }
    }

    static int undeterminedParameter(const PGresult* r)
    {
        if (sqlState(r) != QLatin1String("42P18")) return -1;
        const QString msg = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        const qsizetype at = msg.lastIndexOf(u'$');
        if (at < 0) return -1;
        bool ok = false;
        const int n = msg.mid(at + 1).toInt(&ok);
        return ok && n >= 1 ? n - 1 : -1;
    }

    void evictOne()
    {
        auto oldest = m_slots.begin();
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        if (oldest == m_slots.end()) return;
        countPgRoundTrip();
        PQclear(PQexec(m_conn, ("DEALLOCATE " + oldest->name).constData()));
        m_slots.erase(oldest);
    }

    pg_conn* m_conn;
    const QSqlDriver* m_driver;
    qsizetype m_capacity;
    Settler m_settler;
    // the changes sent whose answers are not read yet, in the order sent
    std::vector<std::shared_ptr<Owed>> m_owed;
    bool m_deferring = false;
    QHash<Key, Slot> m_slots;
    quint64 m_clock = 0;
    quint64 m_named = 0;
    qint64 m_prepared = 0;
};

} // namespace
} // namespace pg_statements

std::unique_ptr<Statements> makePgStatements(pg_conn* conn, const QSqlDriver* driver, int capacity)
{
    return std::make_unique<pg_statements::PgStatements>(conn, driver, capacity);
}

} // namespace srv
