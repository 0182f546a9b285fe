/*
 * Fills a synthetic shop database and times hand-written statements for two kinds of sale, a batch
 * price change and a goods import; packets for the same two sales are built here too. A timed
 * method first reads what its rows need (next number, lot keys, stock levels) and lays the values
 * out in flat lists, then starts the timer and sends prepared statements through a Runner in one
 * transaction. Statement names often carry a row count, so the list sizes must match what was
 * prepared. The serial numbers, goods and member codes follow the arithmetic of buildShop, and
 * both sides have to change together.
 */
#include "bench_floor.h"
#include "app_server/db/Caches.h"
#include "app_server/db/DbPool.h"
#include "app_server/db/Schema.h"
#include "app_server/db/Summaries.h"
#include "app_server/methods/Clock.h"
#include "app_server/methods/short_code.h"
#include "protocol/Currency.h"
#include "protocol/Exception.h"
#include "protocol/MovementKinds.h"
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cmath>
#include <ctime>
#include <optional>

namespace floors {

// The recursive CTE yields its first row whatever the limit, so a count of 0 still makes one row.
// The sizes must leave at least 100 quantity receipts, or some even BQ goods have no stock row in
// 仓库1 for the member sales.
void buildShop(srv::Database& db, const Size& z)
{
    // all rows made by the database itself in one transaction (the recursive CTE runs in both engines)
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
    db.begin();
    // Kept in an optional so that the hold can be ended at a chosen point, before the commit, and
    // not at the end of the scope.
    std::optional<srv::Caches::Hold> hold(db);
    db.exec(QStringLiteral("insert into WareBasic (W_Name) values ('仓库1'), ('仓库2')"));
    db.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('K001', '批发客户')"));
    db.exec(QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name) values ('G001', '供货商')"));
    // Both families run from 0 to 99, the remainders that i % 100 gives in the movement rows
    // below. BP goods are sold by serial number, BQ goods by quantity.
    db.exec(numbers.arg(100) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) "
                                              "select 'BP' || (i - 1), '手机' || (i - 1), '台', 0 from n union all "
                                              "select 'BQ' || (i - 1), '配件' || (i - 1), '个', 0 from n"));
    // The selects below fill these columns by position. In their text the space in "i % 100"
    // matters: without it QString::arg would take %10 for a place marker.
    const QString cols = QStringLiteral("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, "
                                        "W_Name, w_name_kcdb, DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, "
                                        "InvoiceNO, Chain_ID, T_P_Unit, T_P_Tm, Useful_Life, tcje, sptj, wx_zt, Compare_ZW) ");
    // serial receipts
    db.exec(numbers.arg(z.serialReceipts) + cols +
            QStringLiteral("select 'RKB' || (i / 20), 2, '采购入库', 'BP' || (i % 100), 1000, 1, 1, 1000, case when i > %1 then 1 else 0 end, 1, 0, "
                           "'SN' || i, '', '', '', case when i % 2 = 0 then '仓库1' else '仓库2' end, '', 'G001', '供货商', "
                           "'2023-01-01 10:00:00', '2023-01-01 10:00:00', 'admin', '张三', '现金', '', '01', '台', '', '', 0, 0, 0, '' from n")
                .arg(z.sold));
    // their sales
    db.exec(numbers.arg(z.sold) + cols +
            QStringLiteral("select 'CKB' || (i / 20), 4, '商品销售', 'BP' || (i % 100), 1500, 1, 1, 1000, 1, 1, 0, "
                           "'SN' || i, '', '', '', case when i % 2 = 0 then '仓库1' else '仓库2' end, '', 'K001', '批发客户', "
                           "'2023-06-01 10:00:00', '2023-06-01 10:00:00', 'admin', '张三', '现金', '', '01', '台', '', '', 0, 0, 0, '' from n"));
    // quantity receipts, sold oldest first: the last ten lots of each goods are left
    const int quantity = z.rows - z.serialReceipts - z.sold;
    // Lot i holds goods i % 100 in the warehouse of i's parity, so even BQ goods lie in 仓库1 only
    // and odd ones in 仓库2. The last 1000 lots over 100 goods leave 10 lots of 10 pieces, 100
    // pieces of each.
    db.exec(numbers.arg(quantity) + cols +
            QStringLiteral("select 'RKQ' || (i / 20), 2, '采购入库', 'BQ' || (i % 100), 20, 10, 1, 20, case when i > %1 then 10 else 0 end, 10, 0, "
                           "'', '', '', '', case when i % 2 = 0 then '仓库1' else '仓库2' end, '', 'G001', '供货商', "
                           "'2023-01-01 10:00:00', '2023-01-01 10:00:00', 'admin', '张三', '现金', '', '01', '个', '', '', 0, 0, 0, '' from n")
                .arg(quantity - 1000));
    // Built from the receipts, so a goods gets a row just for the warehouse it was received in. It
    // must come after both receipt inserts.
    db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) select P_ID, W_Name, 0, min(cb), 0 "
                           "from StockChange where zt = 2 group by P_ID, W_Name"));
    // The amounts are those of 20 sale rows: 20 × 1500 = 30000 due and paid, 20 × 1000 = 20000
    // cost. Changing the price, the cost or the 20 in the ids above means changing these too.
    db.exec(numbers.arg(z.sold / 20) + QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Settlement, YS_je, SS_je, SS, "
                                                      "XS_CB, sm) select 'CKB' || i, 1, '2023-06-01 10:00:00', 'K001', '批发客户', '仓库1', '现金', "
                                                      "30000, 30000, 30000, 20000, '销售出库' from n"));
    // the members, each with a top-up of 1000 and 5000 points
    const QString memberNo = QStringLiteral("'M' || substr('000' || i, length('000' || i) - 3, 4)");
    db.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 10, 0, 100000000, '')"));
    // The code is padded to four digits by cutting the last four characters of '000' || i: 7 gives
    // M0007, 1234 gives M1234. TillShop::memberOf has to produce the same form.
    db.exec(numbers.arg(kMembers) +
            QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, M_Birthday) "
                           "select %1, '会员' || i, '普通', 0, 0, 500, 0, 1, 0, '01-01' from n").arg(memberNo));
    db.exec(numbers.arg(kMembers) + QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, dqje) "
                                                   "select 'CZB' || i, %1, 1000, 0, '2023-01-01 09:00:00', '现金', 0 from n").arg(memberNo));
    db.exec(numbers.arg(kMembers) + QStringLiteral("insert into M_Integral (M_ID, Integral, Integral_bz, Date_Time, U_Name) "
                                                   "select %1, 5000, '期初积分', '2023-01-01 09:00:00', 'admin' from n").arg(memberNo));
    // Changes the rows that exist and inserts none. Floor::memberSale writes figures worked out
    // beforehand that agree with these: a point for 10 of money, and 1000 points spent for 10.
    db.exec(QStringLiteral("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jfxf = 100"));
    if (z.tillSales > 0) {
        // a member sale takes 100 of stored value, 1000 points and a piece of three of the 50 goods
        const int perMember = z.tillSales / kMembers + 1;
        // The + 1 in perMember covers the remainder of the division. Were there 300 members, 1000
        // sales would give 1000 / 300 + 1 = 4 turns each, so 400 of stored value here and 4000
        // points below.
        db.exec(numbers.arg(kMembers) + QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, dqje) "
                                                       "select 'CZT' || i, %1, %2, 0, '2023-01-02 09:00:00', '现金', 0 from n")
                                            .arg(memberNo)
                                            .arg(100 * perMember));
        db.exec(numbers.arg(kMembers) + QStringLiteral("insert into M_Integral (M_ID, Integral, Integral_bz, Date_Time, U_Name) "
                                                       "select %1, %2, '期初积分', '2023-01-02 09:00:00', 'admin' from n")
                                            .arg(memberNo)
                                            .arg(1000 * perMember));
        // The goods are BQ0, BQ2 up to BQ98, the even ones kept in 仓库1. A sale takes 3 pieces
        // spread over these 50, so 1000 sales need 60 of each and the lot gets 3 × 1000 / 50 + 10
        // = 70. The one arg fills the three %1 places: received, left and unit quantity.
        db.exec(numbers.arg(50) + cols +
                QStringLiteral("select 'RKT', 2, '采购入库', 'BQ' || (2 * (i - 1)), 20, %1, 1, 20, %1, %1, 0, "
                               "'', '', '', '', '仓库1', '', 'G001', '供货商', "
                               "'2023-01-02 10:00:00', '2023-01-02 10:00:00', 'admin', '张三', '现金', '', '01', '个', '', '', 0, 0, 0, '' from n")
                    .arg(3 * z.tillSales / 50 + 10));
    }
    // Ended before the commit, so whatever the hold does on its release belongs to the same
    // transaction as the rows.
    hold.reset();
    db.commit();
}

// Gives n serial numbers of one warehouse and moves past them, so no unit is handed out twice.
// From 1002, three units are SN1002, SN1004 and SN1006, and the next call starts at 1008. The step
// of 2 keeps the parity, by which buildShop chose the warehouse.
QStringList Units::take(int w, int n)
{
    // All or nothing: with too few units left the list is empty and the position stays, so callers
    // must check for an empty list.
    if (left(w) < n) return {};
    QStringList out;
    for (int i = 0; i < n; ++i, m_next[w] += 2) out << QStringLiteral("SN%1").arg(m_next[w]);
    return out;
}

// Index 0 is the warehouse of the even serial numbers; any other index gives the second one.
QString warehouse(int w) { return w == 0 ? QStringLiteral("仓库1") : QStringLiteral("仓库2"); }

namespace {

// Skips the two letters of "SN1234" to get 1234; text without a number there gives 0.
int unitNo(const QString& ch) { return ch.mid(2).toInt(); }
// The floors name goods and members with TillShop's defaults. Packets made with a differently set
// shop would not describe the same sale.
const TillShop kShop;
QString unitGoods(const QString& ch) { return kShop.unitGoods(ch); }
// Wrapped as a Currency so that a runner can tell money from a plain double; PgRunner writes it
// with four decimals.
QVariant money(double v) { return QVariant::fromValue(tp::Currency::fromDouble(v)); }
QString memberOf(int k) { return kShop.memberOf(k); }
// the three quantity goods of member sale k, all kept in 仓库1
QString memberGoods(int k, int q) { return kShop.caseGoods(k, q); }

// A member sale is two units and three case goods: 2 × 1999 + 3 × 39 = 4115, the total written out
// in the header packet and in Floor::memberSale. A new price here means new payment figures in
// both.
constexpr double kUnitPrice = 1500, kTillUnit = 1999, kTillCase = 39;

// Processor time of this process over all its threads. SQLite's work runs inside the process and
// is counted; a PostgreSQL server's work is not.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

// Must agree with buildShop, which gives receipt i the goods i % 100: SN1234 belongs to number 34.
QString TillShop::unitGoods(const QString& ch) const { return units + QString::number(unitNo(ch) % 100); }
// Sale k takes three neighbours in a ring of caseCount goods. With 50 goods and a step of 2, sale
// 16 takes places 48, 49 and 0, so numbers 96, 98 and 0. The three differ as long as caseCount is
// at least 3.
QString TillShop::caseGoods(int k, int q) const { return cases + QString::number(caseStep * ((k * 3 + q) % caseCount)); }
// Multiplying by the prime 7919 scatters neighbouring sales over the members, and visits each
// member once before repeating unless members is a multiple of 7919. With 300 members and 4
// digits, k = 1 gives 7919 % 300 + 1 = 120, so M0120. The product is an int, so k must not go
// above 271181.
QString TillShop::memberOf(int k) const { return QStringLiteral("M%1").arg(1 + (k * 7919) % members, digits, 10, QLatin1Char('0')); }

// The lines as a client would send them to the server, one row for a unit. Values are matched to
// the fields by position.
tp::DataPacket serialSaleLines(const QStringList& units)
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("P_ID"), tp::FieldType::String, 50}, {QStringLiteral("ch"), tp::FieldType::String, 50},
                {QStringLiteral("dj"), tp::FieldType::Float, 0},     {QStringLiteral("sl"), tp::FieldType::Float, 0},
                {QStringLiteral("dzl"), tp::FieldType::Float, 0},    {QStringLiteral("bz"), tp::FieldType::String, 150}};
    for (const QString& ch : units) p.appendRow({unitGoods(ch), ch, kUnitPrice, 1.0, 1.0, QString()});
    return p;
}

// Pairs with serialSaleLines; lines must be its row count, as the amount due is worked out from it
// and not from the packet.
tp::DataPacket serialSaleHeader(int w, const QString& key, int lines)
{
    tp::DataPacket p;
    const char* texts[] = {"ghs_id", "Ghs_Name", "rq", "ckmc", "ckmc1", "ygmc", "fkfs", "bz", "U_name", "Chain_ID", "old_id", "InvoiceNO", "Client_Key"};
    for (const char* t : texts) p.fields.append({QString::fromLatin1(t), tp::FieldType::String, 200});
    for (const char* m : {"yfje", "sfje", "yhje", "yfk"}) p.fields.append({QString::fromLatin1(m), tp::FieldType::Float, 0});
    // A third is paid at once, by the same formula as in Floor::serialSale: 20 lines make 30000
    // due and 10000 paid.
    const double due = kUnitPrice * lines;
    p.appendRow({QStringLiteral("K001"), QStringLiteral("批发客户"), QStringLiteral("2024-03-15"), warehouse(w), QString(), QStringLiteral("张三"),
                 QStringLiteral("现金"), QString(), QStringLiteral("admin"), QStringLiteral("01"), QString(), QString(), key, due,
                 std::round(due / 3), 0.0, 0.0});
    return p;
}

// The goods and prices match those of Floor::memberSale for the same k and the default shop. The
// header's fixed total of 4115 holds only when twoUnits has exactly two entries.
tp::DataPacket memberSaleLines(const QStringList& twoUnits, int k, const TillShop& shop)
{
    tp::DataPacket p;
    p.fields = {{QStringLiteral("P_id"), tp::FieldType::String, 50}, {QStringLiteral("T_P_Unit"), tp::FieldType::String, 20},
                {QStringLiteral("DZL"), tp::FieldType::Float, 0},    {QStringLiteral("zhj"), tp::FieldType::Currency, 0},
                {QStringLiteral("sl"), tp::FieldType::Float, 0},     {QStringLiteral("zje"), tp::FieldType::Currency, 0},
                {QStringLiteral("ch"), tp::FieldType::String, 50},   {QStringLiteral("ys"), tp::FieldType::String, 20},
                {QStringLiteral("spbz"), tp::FieldType::String, 100}, {QStringLiteral("bz"), tp::FieldType::String, 20},
                {QStringLiteral("kc_sp"), tp::FieldType::Integer, 0}, {QStringLiteral("sptj"), tp::FieldType::Boolean, 0},
                {QStringLiteral("pz"), tp::FieldType::String, 100},  {QStringLiteral("dj"), tp::FieldType::Currency, 0}};
    for (const QString& ch : twoUnits)
        p.appendRow({shop.unitGoods(ch), QString(), 1.0, money(kTillUnit), 1.0, money(kTillUnit), ch, QString(), QString(), QStringLiteral("销售"),
                     qint64(0), false, QString(), money(kTillUnit)});
    // Three goods without a serial number, picked by k, so the packet and the floor's rows name
    // the same ones.
    for (int q = 0; q < 3; ++q)
        p.appendRow({shop.caseGoods(k, q), QString(), 1.0, money(kTillCase), 1.0, money(kTillCase), QString(), QString(), QString(),
                     QStringLiteral("销售"), qint64(0), false, QString(), money(kTillCase)});
    return p;
}

// The row below follows the field order built here: the texts, then the Float payments, then the
// Currency ones. The payments add up to the total: 3905 + 100 + 10 + 100 = 4115.
tp::DataPacket memberSaleHeader(int k, const QString& key, const TillShop& shop)
{
    tp::DataPacket p;
    const char* texts[] = {"ghs_id", "ghs_Name", "rq", "ckmc", "ygmc", "U_name", "Chain_ID", "u_id", "fkfs", "bz", "InvoiceNO", "old_id",
                           "ZfbWx_ID", "Client_Key"};
    for (const char* t : texts) p.fields.append({QString::fromLatin1(t), tp::FieldType::String, 64});
    for (const char* f : {"xj", "czk", "xyk", "djq"}) p.fields.append({QString::fromLatin1(f), tp::FieldType::Float, 0});
    for (const char* m : {"jf", "yh", "yfje", "sfje", "zfb", "wx", "qt1", "qt2"}) p.fields.append({QString::fromLatin1(m), tp::FieldType::Currency, 0});
    // 4115 due: 3905 cash, 100 stored value, 10 in points, 100 by wallet
    p.appendRow({shop.memberOf(k), QStringLiteral("会员"), QStringLiteral("2024-03-15 10:20:30"), QStringLiteral("仓库1"), QStringLiteral("张三"),
                 QStringLiteral("admin"), QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("现金"), QString(), QString(), QString(),
                 QString(), key, 3905.0, 100.0, 0.0, 0.0, money(10), money(0), money(4115), money(4115), money(100), money(0), money(0),
                 money(0)});
    return p;
}

// ---------------------------------------------------------------- the transactions

// Statements with "?" placeholders, prepared once by name and run with values inside one write
// transaction: on SQLite each at once, on PostgreSQL all sent in one pipeline and read at the commit.
class Floor::Runner {
public:
    // Runners are owned and deleted through a pointer to this base.
    virtual ~Runner() = default;
    virtual void prepare(const char* name, const QString& sql) = 0;
    // Before the transaction, untimed: its statements prepared (again where the connection dropped them).
    virtual void ready() {}
    // A runner takes begin, then its runs, then commit. Prepare and ready belong before begin: on
    // PostgreSQL they wait for an answer, which the pipeline does not allow.
    virtual void begin() = 0;
    // Values go to the placeholders in order. A failure may show here or, on PostgreSQL, only at
    // the commit.
    virtual void run(const char* name, const QVariantList& values) = 0;
    virtual void commit() = 0;
};

namespace {

// Borrows the connection's handle and owns the statements made on it, so it must be destroyed
// before the connection is closed.
class SqliteRunner final : public Floor::Runner {
public:
    explicit SqliteRunner(sqlite3* db) : m_db(db) {}
    ~SqliteRunner() override
    {
        for (sqlite3_stmt* s : std::as_const(m_stmts)) sqlite3_finalize(s);
    }
    void prepare(const char* name, const QString& sql) override
    {
        sqlite3_stmt* s = nullptr;
        const QByteArray text = sql.toUtf8();
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) fail(name);
        // The key is a copy of the name, as callers pass pointers into temporary strings. A name
        // is to be prepared once: a second insert would replace the only pointer to the first
        // statement.
        m_stmts.insert(QByteArray(name), s);
    }
    // Takes the write lock at the start, so the transaction cannot fail later on turning from
    // reader to writer.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    void run(const char* name, const QVariantList& values) override
    {
        // Looks the name up without copying it, since this is inside the timed part. An unknown
        // name gives a null statement, which sqlite3_step answers with SQLITE_MISUSE, and fail
        // throws.
        sqlite3_stmt* s = m_stmts.value(QByteArray::fromRawData(name, qsizetype(qstrlen(name))));
        for (int i = 0; i < values.size(); ++i) {
            // The type after Database's conversion chooses the bind call, not the type the caller
            // put in the list.
            const QVariant v = srv::Database::boundValue(values[i]);
            // SQLite counts parameters from 1.
            const int at = i + 1;
            // A null of whatever type is sent to the first case and bound as NULL.
            switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
            case QMetaType::UnknownType: sqlite3_bind_null(s, at); break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool: sqlite3_bind_int64(s, at, v.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(s, at, v.toDouble()); break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                // SQLite has to make its own copy, because t is gone at the end of this block,
                // before the statement is stepped.
                sqlite3_bind_text(s, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        int rc;
        // Rows a statement may return are read and dropped; running it to the end is what counts.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
        // Reset before the check, so the statement is ready for its next use and does not stay
        // open into the commit. The outcome is kept in rc.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) fail(name);
    }
    void commit() override { exec("COMMIT"); }

private:
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    [[noreturn]] void fail(const char* what)
    {
        // The message is copied first, as the rollback would replace it. Without an open
        // transaction, as during prepare, the rollback merely fails and its result is ignored.
        const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw tp::Exception(QStringLiteral("floor %1: %2").arg(QLatin1String(what), err));
    }
    sqlite3* m_db;
    QHash<QByteArray, sqlite3_stmt*> m_stmts;
};

// Sends statements without waiting for their answers, so a transaction costs few round trips
// however many statements it has. The price is that an error is known only at the commit.
class PgRunner final : public Floor::Runner {
public:
    explicit PgRunner(pg_conn* conn) : m_conn(conn) {}
    void prepare(const char* name, const QString& sql) override
    {
        // "?" becomes $1, $2, …
        QByteArray text;
        // Each question mark counts as a placeholder, even inside a literal, so the SQL may not
        // hold one otherwise. "set xh = ? where qz = ? and rq = ?" ends with $1, $2 and $3.
        int n = 0;
        for (const QChar c : sql) text += c == u'?' ? QByteArray("$") + QByteArray::number(++n) : QString(c).toUtf8();
        // Kept so that ready can prepare the statement again.
        m_texts[QByteArray(name)] = text;
        make(name, text);
    }
    // the server's statements of the connection are dropped with the schema seen changed, the floor's with them
    void ready() override
    {
        // The view lists this session's statements only, and the backslash makes the underscore
        // literal. The count is compared with the kept texts, so one connection can serve one
        // runner. PQexec is refused in pipeline mode, hence before begin.
        PGresult* r = PQexec(m_conn, "select count(*) from pg_prepared_statements where name like 'floor\\_%'");
        const bool all = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)).toInt() == m_texts.size();
        PQclear(r);
        if (!all)
            for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
                PQclear(PQexec(m_conn, ("DEALLOCATE IF EXISTS floor_" + it.key()).constData()));
                make(it.key().constData(), it.value());
            }
    }
    void make(const char* name, const QByteArray& text)
    {
        // The prefix keeps the names apart from other statements on the connection and lets ready
        // find them. No parameter types are given, so the server infers them; that is why some
        // statements carry casts.
        PGresult* r = PQprepare(m_conn, (QByteArray("floor_") + name).constData(), text.constData(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied out before PQclear frees the result that holds it.
        const QString err = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok) throw tp::Exception(QStringLiteral("floor %1: %2").arg(QLatin1String(name), err));
    }
    // These commands only join the pipeline. The lock mode conflicts with itself, so one such
    // writer runs at a time while plain reads go on. SET LOCAL ends with the transaction; generic
    // plans spare planning anew for the values of each run.
    void begin() override
    {
        if (PQenterPipelineMode(m_conn) != 1) throw tp::Exception(QStringLiteral("floor: no pipeline"));
        // the server's write transaction and its posting lock
        for (const char* c : {"BEGIN", "LOCK TABLE sys_version IN SHARE UPDATE EXCLUSIVE MODE", "SET LOCAL plan_cache_mode = force_generic_plan"})
            send(c);
    }
    void run(const char* name, const QVariantList& values) override
    {
        // The buffers need to last only until the send below, as libpq copies the parameters into
        // its output; the next run can reuse them.
        m_values.clear();
        m_values.reserve(values.size());
        for (const QVariant& v : values) {
            // The empty array keeps the positions in step with the values; the pointer built below
            // is what makes it NULL and not an empty text.
            if (v.isNull()) m_values.push_back(QByteArray());
            else if (v.metaType() == QMetaType::fromType<tp::Currency>()) m_values.push_back(v.value<tp::Currency>().toString(4).toUtf8());
            else if (v.typeId() == QMetaType::Double) m_values.push_back(QByteArray::number(v.toDouble(), 'g', 17));
            else if (v.typeId() == QMetaType::Bool) m_values.push_back(v.toBool() ? "1" : "0");
            else m_values.push_back(v.toString().toUtf8());
        }
        // Pointers are taken after m_values is complete, and a null pointer is how libpq is told
        // NULL.
        std::vector<const char*> ptrs;
        ptrs.reserve(values.size());
        for (int i = 0; i < values.size(); ++i) ptrs.push_back(values[i].isNull() ? nullptr : m_values[size_t(i)].constData());
        if (PQsendQueryPrepared(m_conn, (QByteArray("floor_") + name).constData(), int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0) != 1)
            throw tp::Exception(QStringLiteral("floor %1: %2").arg(QLatin1String(name), QString::fromUtf8(PQerrorMessage(m_conn))));
    }
    void commit() override
    {
        send("COMMIT");
        // Marks the end of the pipeline and flushes it. After an error the server skips what
        // follows up to this point, the COMMIT included.
        PQpipelineSync(m_conn);
        QString err;
        // every statement's answer, then the sync's
        for (;;) {
            PGresult* r = PQgetResult(m_conn);
            // A null only ends the answers of one statement, so the loop goes on to the next. On a
            // lost connection nulls would come without end, hence the status check.
            if (!r) {
                if (PQstatus(m_conn) != CONNECTION_OK) throw tp::Exception(QStringLiteral("floor: the connection was lost"));
                continue;
            }
            const ExecStatusType st = PQresultStatus(r);
            // The first message is the cause; later ones only say that a statement was skipped.
            if ((st == PGRES_FATAL_ERROR || st == PGRES_PIPELINE_ABORTED) && err.isEmpty()) err = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (st == PGRES_PIPELINE_SYNC) break;
        }
        // Normal mode has to be back before the PQexec below, and before the next ready.
        PQexitPipelineMode(m_conn);
        if (!err.isEmpty()) {
            // The COMMIT was skipped with the rest, so the failed transaction is still open and
            // would block further use of the connection.
            PQclear(PQexec(m_conn, "ROLLBACK"));
            throw tp::Exception(QStringLiteral("floor: ") + err);
        }
    }

private:
    void send(const char* command)
    {
        // The form with parameters is used even for plain commands, because PQsendQuery is not
        // allowed in pipeline mode.
        if (PQsendQueryParams(m_conn, command, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
            throw tp::Exception(QString::fromUtf8(PQerrorMessage(m_conn)));
    }
    pg_conn* m_conn;
    QHash<QByteArray, QByteArray> m_texts; // by name
    std::vector<QByteArray> m_values;
};

// Three of "?" give "?,?,?". The same call joins whole row groups for inserts of several rows.
QString placeholders(int n, const QString& one) { return QStringList(n, one).join(u','); }

const QString kMovementInsert = QStringLiteral(
    "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, "
    "W_Name, w_name_kcdb, DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, "
    "Chain_ID, T_P_Unit, T_P_Tm, Useful_Life, tcje, sptj, wx_zt, Compare_ZW, Pre_CB) values ");
// Takes 31 values, in the order Row::bind appends them; the other three columns are constants in
// the text. Five rows therefore need 155 values.
const QString kMovementRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, 0, '', ?)");
// the sales head with its settlement's balance, this head's payment in it
const QString kHeadColumns = QStringLiteral(
    "id, Dj_zt, Date_Time, C_id, C_Name, W_Name, Personnel_Name, Settlement, bz, U_Name, Chain_ID, InvoiceNO, YS_je, SS_je, YH_je, yfk_je, "
    "SS, YH, ck_jrrq, th_zt, sm, TH_ID, XS_CB, HK_Date_Time, jf, xf_jf, FK_Xj, FK_Czk, FK_Xyk, FK_Djq, FK_JF, FK_Zfb, FK_Wx, FK_Qt1, FK_Qt2, "
    "ZfbWx_ID, POSXS_ZT, dqje");

// One movement row's values, as the server binds them.
} // namespace

// One movement row of a floor.
struct Row {
    // The defaults describe one piece sold. The import overrides the kind, quantities, user,
    // handler, settlement and chain for its opening rows.
    QString id, ztsm, pid, ch, w, dwId, dwName, dateTime, now, unit, bz;
    QString user = QStringLiteral("admin"), handler = QStringLiteral("张三"), settlement = QStringLiteral("现金"), chain = QStringLiteral("01");
    int zt = 4;
    double dj = 0, sl = 1, cb = 0, tsl = 1, kcSl = 0;
    // Appends exactly one kMovementRow. The quantity goes in twice, for sl and Unit_SL, and the
    // last value, for Pre_CB, is NULL. A column added to the insert needs its value at the same
    // place here.
    void bind(QVariantList& v) const
    {
        v << id << zt << ztsm << pid << money(dj) << sl << 1.0 << money(cb) << tsl << sl << kcSl << ch << QString() << QString() << bz << w
          << QString() << dwId << dwName << dateTime << now << user << handler << settlement << QString() << chain << unit << QString()
          << money(0) << 0 << QVariant();
    }
};

namespace {

// The statements' runner on a connection opened as the server's writer is.
std::unique_ptr<Floor::Runner> runnerOn(srv::Database& db)
{
    if (db.kind() == srv::Engine::PostgreSQL) return std::make_unique<PgRunner>(db.pgHandle());
    // the cache the server's writer keeps
    db.setPageCache(srv::DbPool::kWriterCacheKiB);
    return std::make_unique<SqliteRunner>(db.sqliteHandle());
}

// The counter row of a document number's prefix and day as the server keeps it: the last number
// given, and whether the row exists.
struct Counter {
    QString prefix, day;
    int last = 0;
    bool known = false;
};

// Only reads the counter; the number is taken when the transaction writes it. Nothing else may
// number documents of this prefix in between. Without a row, last is 0 and known is false.
Counter counterOf(srv::Database& db, const QString& prefix)
{
    Counter c{prefix, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))};
    const QVariant xh = db.scalar(QStringLiteral("select xh from Sys_DjNo where qz = ? and rq = ?"), {c.prefix, c.day});
    c.known = xh.isValid();
    c.last = xh.toInt();
    return c;
}

// After last = 7, n = 1 on 15 March 2024 gives CK202403150008. Beyond 9999 the number simply grows
// wider.
QString numberAfter(const Counter& c, int n) { return c.prefix + c.day + QStringLiteral("%1").arg(c.last + n, 4, 10, QLatin1Char('0')); }

void prepareCounter(Floor::Runner& r)
{
    r.prepare("counter", QStringLiteral("update Sys_DjNo set xh = ? where qz = ? and rq = ?"));
    r.prepare("counter_new", QStringLiteral("insert into Sys_DjNo (qz, rq, xh) values (?, ?, ?)"));
}

// The counter moved on to its n-th next number.
void countTo(Floor::Runner& r, const Counter& c, int n)
{
    // One write covers a whole run of numbers: from 7, 300 documents set the counter to 307.
    if (c.known) r.run("counter", {c.last + n, c.prefix, c.day});
    else r.run("counter_new", {c.prefix, c.day, c.last + n});
}

double elapsedMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

// runnerOn reads m_db, so m_db has to be declared before m_run in the class; members are
// initialised in that order.
Floor::Floor(std::unique_ptr<srv::Database> db) : m_db(std::move(db)), m_run(runnerOn(*m_db))
{
    Runner& r = *m_run;
    // Parameters in a CTE's values list have no column to take a type from, and PostgreSQL would
    // treat them as text; the casts settle it.
    const QString cast = QStringLiteral("cast(? as integer)"), castQ = QStringLiteral("(cast(? as text), cast(? as double precision))");
    prepareCounter(r);
    r.prepare("hold", QStringLiteral("insert into Sys_CacheHold (Hold) values (?)"));
    r.prepare("unhold", QStringLiteral("delete from Sys_CacheHold where Hold = ?"));
    r.prepare("sumhold", srv::Summaries::Held::sql(m_db->kind(), true));
    r.prepare("sumunhold", srv::Summaries::Held::sql(m_db->kind(), false));
    // The number of rows is part of a statement's text, so each size has a statement and a name of
    // its own. kSaleLines must differ from 5, and from 2 in the loop below, or a name would be
    // prepared twice.
    for (int n : {kSaleLines, 5}) {
        const QByteArray k = QByteArray::number(n);
        r.prepare(("rows" + k).constData(), kMovementInsert + placeholders(n, kMovementRow));
        // The warehouse is the last placeholder, after the pairs. An update from a joined list
        // applies one match for each stock row, so a goods may not repeat in a sale. Units taken
        // in a row in steps of 2 have different goods for up to 50 lines.
        r.prepare(("stock" + k).constData(),
                  QStringLiteral("with v(p, q) as (values %1) update Stock set Part_SL = Part_SL - v.q, xssl = xssl + v.q from v "
                                 "where Stock.P_ID = v.p and Stock.W_Name = ?").arg(placeholders(n, castQ)));
    }
    for (int n : {kSaleLines, 2})
        r.prepare(("take" + QByteArray::number(n)).constData(),
                  QStringLiteral("update StockChange set T_SL = 0 where Auto_ID in (%1)").arg(placeholders(n, cast)));
    r.prepare("lower3", QStringLiteral("with v(a, q) as (values %1) update StockChange set T_SL = T_SL - v.q from v where StockChange.Auto_ID = v.a")
                            .arg(placeholders(3, QStringLiteral("(cast(? as integer), cast(? as double precision))"))));
    // 37 plain values, then two more for the last column: the settlement's name and the amount
    // added to its balance. An unknown settlement counts as a balance of 0.
    r.prepare("head", QStringLiteral("insert into PJ_CK (%1) values (%2, coalesce((select dqje from Settlement where Settlement = ?), 0) + ?)")
                          .arg(kHeadColumns, placeholders(37, QStringLiteral("?"))));
    r.prepare("allocation", QStringLiteral("insert into KhFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, zt, fk_jrrq) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    r.prepare("member", QStringLiteral("update Member set M_Consume = M_Consume + ?, End_Rq = ? where M_ID = ?"));
    r.prepare("key", QStringLiteral("insert into Sys_PostKey (Client_Key, djid, Gz_Time) values (?, ?, ?)"));
}

// Defined here, where Runner is a complete type, as the owning pointer needs it to delete the
// runner.
Floor::~Floor() = default;

// The next number of the prefix as the server gives it; `known`: its counter row exists.
QString Floor::number(const QString& prefix, bool& known)
{
    const Counter c = counterOf(*m_db, prefix);
    known = c.known;
    return numberAfter(c, 1);
}

namespace {

struct Level {
    double qty = 0, cost = 0;
};

// What the rows need to know before they are written: the lots' keys, the stock levels.
QHash<QString, qint64> unitKeys(srv::Database& db, const QStringList& units)
{
    QHash<QString, qint64> out;
    // T_SL alone would not find the receipt, since sale rows carry the same serial number and a
    // T_SL of 1 as well; the list of kinds decides. A unit without an open lot gets the key 0.
    for (const QString& ch : units)
        out.insert(ch, db.scalar(QStringLiteral("select Auto_ID from StockChange where ch = ? and T_SL > 0 and zt in (%1)").arg(tp::inStockKindList()), {ch})
                           .toLongLong());
    return out;
}

Level levelOf(srv::Database& db, const QString& pid, const QString& w)
{
    QSqlQuery q = db.exec(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = ? and W_Name = ?"), {pid, w});
    // Without a stock row both figures stay 0.
    Level l;
    if (q.next()) {
        l.qty = q.value(0).toDouble();
        l.cost = srv::moneyOf(q.value(1)).toDouble();
    }
    return l;
}

} // namespace

// Returns the milliseconds of the transaction alone; reading and building come before it. units
// must hold kSaleLines entries, the one size with rows, take and stock statements, and must come
// from warehouse wNo, as the stock is lowered there.
double Floor::serialSale(const QStringList& units, int wNo, const QString& key)
{
    srv::Database& db = *m_db;
    const QString w = warehouse(wNo);
    bool counted = false;
    const QString id = number(QStringLiteral("CK"), counted);
    const QHash<QString, qint64> keys = unitKeys(db, units);
    // A fixed day with the present time: mid(11) drops the ten characters of the date and the
    // space.
    const QString dateTime = QStringLiteral("2024-03-15 ") + srv::clock::now().mid(11), now = srv::clock::now();
    QVariantList rows, take, stock;
    std::vector<Row> written;
    double xsCb = 0;
    for (const QString& ch : units) {
        Row r;
        r.id = id;
        r.ztsm = tp::moveKindText(tp::MoveKind::Sale);
        r.pid = unitGoods(ch);
        r.ch = ch;
        r.w = w;
        r.dwId = QStringLiteral("K001");
        r.dwName = QStringLiteral("批发客户");
        r.dateTime = dateTime;
        r.now = now;
        r.unit = QStringLiteral("台");
        r.dj = kUnitPrice;
        const Level l = levelOf(db, r.pid, w);
        r.cb = l.cost;
        // The level after this line, worked out from the stock as it was before the sale. That is
        // right only because no goods comes twice.
        r.kcSl = l.qty - 1;
        xsCb += r.cb;
        r.bind(rows);
        written.push_back(r);
        take << keys.value(ch);
        stock << r.pid << 1.0;
    }
    // Goes last, to match the warehouse placeholder behind the pairs.
    stock << w;
    const double due = kUnitPrice * double(units.size()), paid = std::round(due / 3);
    QVariantList head{id, 1, dateTime, QStringLiteral("K001"), QStringLiteral("批发客户"), w, QStringLiteral("张三"), QStringLiteral("现金"), QString(),
                      QStringLiteral("admin"), QStringLiteral("01"), QString(), money(due), money(paid), money(0), money(0), money(paid), money(0),
                      now, 0, QStringLiteral("销售出库"), QString(), money(xsCb), QString(), 0, 0};
    for (int i = 0; i < 9; ++i) head << money(0);
    head << QString() << 1 << QStringLiteral("现金") << money(paid);
    const QByteArray n = QByteArray::number(units.size());
    // Has to come before the transaction: it may prepare statements, which cannot be done once the
    // pipeline is open.
    const Sums sums = summaryRows(written);
    return transaction(id, counted, [&](Runner& r) {
        writeMovements(r, ("rows" + n).constData(), rows, sums);
        r.run(("take" + n).constData(), take);
        r.run(("stock" + n).constData(), stock);
        r.run("head", head);
        r.run("allocation", {id, id, dateTime, money(paid), money(0), QStringLiteral("现金"), 1, now});
        r.run("key", {key, id, now});
    });
}

// Needs exactly two units, and from warehouse 0: with the three case goods they fill the
// statements rows5, take2, lower3 and stock5.
double Floor::memberSale(const QStringList& twoUnits, int k, const QString& key)
{
    srv::Database& db = *m_db;
    const QString w = warehouse(0);
    bool counted = false;
    const QString id = number(QStringLiteral("LS"), counted);
    const QHash<QString, qint64> keys = unitKeys(db, twoUnits);
    const QString dateTime = QStringLiteral("2024-03-15 10:20:30"), now = srv::clock::now(), member = memberOf(k);
    QVariantList rows, take, lower, stock;
    std::vector<Row> written;
    double xsCb = 0;
    // Adds one line to the values, the summary rows, the stock pairs and the cost together, so
    // that the lists cannot fall out of step.
    const auto row = [&](const QString& pid, const QString& ch, double dj, const QString& unit) {
        Row r;
        r.id = id;
        r.ztsm = QStringLiteral("POS销售");
        r.pid = pid;
        r.ch = ch;
        r.w = w;
        r.dwId = member;
        r.dwName = QStringLiteral("会员");
        r.dateTime = dateTime;
        r.now = now;
        r.unit = unit;
        r.bz = QStringLiteral("销售;");
        r.dj = dj;
        const Level l = levelOf(db, pid, w);
        r.cb = l.cost;
        r.kcSl = l.qty - 1;
        xsCb += r.cb;
        r.bind(rows);
        written.push_back(r);
        stock << pid << 1.0;
    };
    for (const QString& ch : twoUnits) {
        row(unitGoods(ch), ch, kTillUnit, QStringLiteral("台"));
        take << keys.value(ch);
    }
    for (int q = 0; q < 3; ++q) {
        const QString pid = memberGoods(k, q);
        row(pid, QString(), kTillCase, QStringLiteral("个"));
        // the posting's own test of an open lot, which its index holds: picked before the timer
        lower << db.scalar(QStringLiteral("select min(Auto_ID) from StockChange where P_ID = ? and W_Name = ? and %1").arg(QLatin1String(srv::openQuantityLots())),
                           {pid, w})
                     .toLongLong()
              << 1.0;
    }
    stock << w;
    // 4115 due and paid: 3905 cash, 100 stored value, 10 in points (1000 of them), 100 by wallet; a point a 10 yuan
    QVariantList head{id, 1, dateTime, member, QStringLiteral("会员"), w, QStringLiteral("张三"), QStringLiteral("现金"), QStringLiteral("POS销售"),
                      QStringLiteral("admin"), QStringLiteral("01"), QString(), money(4115), money(4115), money(0), money(0), money(4005), money(0),
                      now, 0, QStringLiteral("POS销售:[现金:3905;储值卡:100;积分:10;支付宝:100;]"), QString(), money(xsCb), QString(), 410, 1000,
                      money(3905), money(100), money(0), money(0), money(10), money(100), money(0), money(0), money(0), QString(), 1,
                      QStringLiteral("现金"), money(4005)};
    const Sums sums = summaryRows(written);
    return transaction(id, counted, [&](Runner& r) {
        writeMovements(r, "rows5", rows, sums);
        r.run("take2", take);
        r.run("lower3", lower);
        r.run("stock5", stock);
        // The 4005 in it, also added to the settlement's balance, is 3905 in cash and 100 by
        // wallet; 4115 less the stored value and the points.
        r.run("head", head);
        r.run("member", {money(4115), dateTime, member});
        r.run("key", {key, id, now});
    });
}

// Takes the number apart again: CK202403150008 gives CK, 20240315 and 8, so a prefix must have two
// characters. counted tells whether the day's counter row is updated or inserted.
double Floor::transaction(const QString& id, bool counted, const std::function<void(Runner&)>& body)
{
    const QString prefix = id.left(2), day = id.mid(2, 8);
    const int xh = id.mid(10).toInt();
    Runner& r = *m_run;
    // Before both clocks start, so that preparing again does not count as part of the sale.
    r.ready();
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    r.begin();
    if (counted) r.run("counter", {xh, prefix, day});
    else r.run("counter_new", {prefix, day, xh});
    body(r);
    r.commit();
    const double ms = t.nsecsElapsed() / 1e6;
    // Kept for the latest transaction only; the next one overwrites it.
    m_cpuMs = cpuMs() - cpu0;
    return ms;
}

// The movement rows with the cache triggers held, as the server writes them: the stock they move
// is written by key after them.
// Their report summary rows written lean, summed per key beforehand, with the summaries' own
// triggers held.
void Floor::writeMovements(Runner& r, const char* statement, const QVariantList& rows, const Sums& sums)
{
    // Each call holds under a new number, and the unhold below deletes that same one. The holds
    // are released in reverse order, straight after the rows, so the stock and summary statements
    // that follow run without them.
    r.run("hold", {++m_hold});
    r.run("sumhold", {});
    r.run(statement, rows);
    r.run("sumunhold", {});
    r.run("unhold", {m_hold});
    for (const auto& [name, values] : sums) r.run(name.constData(), values);
}

// The summary upserts of the rows, each prepared by its text the first time (before the timer).
Floor::Sums Floor::summaryRows(const std::vector<Row>& rows)
{
    srv::Summaries::Added added(m_db->kind());
    for (const Row& r : rows)
        if (!added.add({r.dateTime, r.w, r.chain, r.pid, r.unit, r.dwId, r.dwName, r.handler, r.user, r.zt, r.sl, 1.0,
                        tp::Currency::fromDouble(r.dj), tp::Currency::fromDouble(r.cb)}))
            throw tp::Exception(QStringLiteral("the floor's amounts are out of the summaries' exact range"));
    Sums out;
    for (auto& [sql, values] : added.statements()) {
        // The SQL text is the key, so a text seen before keeps its name and is not prepared again.
        QByteArray& name = m_sums[sql];
        if (name.isEmpty()) {
            // The new entry is already counted in the size, so the first name is sums1, and names
            // stay unique as long as nothing is removed.
            name = "sums" + QByteArray::number(m_sums.size());
            m_run->prepare(name.constData(), sql);
        }
        out.emplace_back(name, std::move(values));
    }
    return out;
}

// ---------------------------------------------------------------- the batch price change

PriceFloor::PriceFloor(std::unique_ptr<srv::Database> db) : m_db(std::move(db)), m_run(runnerOn(*m_db))
{
    // the average cost as the window reads it from the stock, a money value: 0 without stock
    m_run->prepare("purchase2", QStringLiteral("update PartBasic set P_PurchasePrice2 = coalesce((select round(cast(case sum(Part_SL) when 0 then 0 "
                                               "else sum(Part_SL * Part_CB) / sum(Part_SL) end as numeric), 4) from Stock "
                                               "where Stock.P_ID = PartBasic.P_ID), 0) + ? where P_Specifications = ?"));
    m_run->prepare("retail", QStringLiteral("update PartBasic set P_RetailPrice = P_RetailPrice * ? where P_Specifications = ?"));
    // Reads the retail price that the statement before it has just raised, so it has to run
    // second. A price of 100 becomes 110 and the member price 108.
    m_run->prepare("member", QStringLiteral("update PartBasic set P_Member_Price = P_RetailPrice - ? where P_Specifications = ?"));
}

PriceFloor::~PriceFloor() = default;

// The retail price is multiplied anew on each call, so repeated runs on one category keep raising
// it. The purchase price is set from the average cost, 20 becoming 25, and does not build up.
double PriceFloor::change(const QString& category)
{
    Floor::Runner& r = *m_run;
    r.ready();
    QElapsedTimer t;
    t.start();
    r.begin();
    r.run("purchase2", {money(5), category});
    r.run("retail", {money(1.1), category});
    r.run("member", {money(2), category});
    r.commit();
    return elapsedMs(t);
}

// ---------------------------------------------------------------- the goods import

namespace {

// the columns of a new goods the import writes, and their values but the code, name, short code,
// unit and retail price
const QString kGoodsColumns = QStringLiteral(
    "P_ID, P_Name, P_NameShort, P_Unit, P_A_Unit, P_Type, P_Specifications, P_Brand, P_Address, P_Costing, P_Useful_Life, P_Tm, "
    "P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice, P_MinimumPrice, "
    "P_Member_Price, P_StockUp, P_StockDown, P_BZ, P_StopUse, Tc, Tc_Money, P_Pz, P_Gn, bxq");
// Must equal the number of names in kGoodsColumns and of the values batch appends for one goods.
constexpr int kGoodsValues = 30;
const QString kRootCategory = QStringLiteral("00000001");

} // namespace

// Only the counter's statements are made here; the others depend on the size of a batch and wait
// for prepareFor.
ImportFloor::ImportFloor(std::unique_ptr<srv::Database> db, const QString& ware, const QString& user, const QString& chain)
    : m_db(std::move(db)), m_run(runnerOn(*m_db)), m_ware(ware), m_user(user), m_chain(chain)
{
    prepareCounter(*m_run);
}

ImportFloor::~ImportFloor() = default;

// Makes the statements for a batch size the first time it is met and keeps them. PostgreSQL allows
// 65535 parameters in a statement; at 31 for an opening row and 30 for a goods, a batch can have
// at most 2114 openings and 2184 goods.
void ImportFloor::prepareFor(int goods, int openings)
{
    Floor::Runner& r = *m_run;
    // One set serves both sizes: goods counts go in as they are, opening counts as negatives. 500
    // goods with 480 openings leave 500 and -480.
    if (!m_prepared.contains(goods)) {
        r.prepare(("goods" + QByteArray::number(goods)).constData(),
                  QStringLiteral("insert into PartBasic (%1) values %2")
                      .arg(kGoodsColumns, placeholders(goods, QLatin1Char('(') + placeholders(kGoodsValues, QStringLiteral("?")) + QLatin1Char(')'))));
        m_prepared.insert(goods);
    }
    if (openings > 0 && !m_prepared.contains(-openings)) {
        const QByteArray n = QByteArray::number(openings);
        r.prepare(("stock" + n).constData(),
                  QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values %1").arg(placeholders(openings, QStringLiteral("(?, ?, 0, ?, 0)"))));
        r.prepare(("openings" + n).constData(), kMovementInsert + placeholders(openings, kMovementRow));
        m_prepared.insert(-openings);
    }
}

// Returns the milliseconds of the writes alone; short codes, numbers and values are made
// beforehand. An empty batch returns 0 without touching the database.
double ImportFloor::batch(const QList<ImportRow>& rows)
{
    if (rows.isEmpty()) return 0;
    const Counter counter = counterOf(*m_db, QStringLiteral("JZ"));
    const QString now = srv::clock::now();
    QVariantList goods, stock, openings;
    int opened = 0;
    for (const ImportRow& x : rows) {
        goods << x.code << x.name << srv::shortCodeOf("PartBasic", "P_NameShort", x.name) << x.unit << QString() << QString() << kRootCategory
              << QString() << QString() << QStringLiteral("加权平均法") << 0 << QString();
        // The nine price columns in their order; index 6 is P_RetailPrice, and the others start at
        // 0.
        for (int p = 0; p < 9; ++p) goods << money(p == 6 ? x.retail : 0);
        goods << 0 << 0 << QString() << 0 << 0 << money(0) << QString() << QString() << 0;
        // A goods without a quantity gets its PartBasic row only, so opened can be less than the
        // number of rows.
        if (x.quantity <= 0) continue;
        stock << x.code << m_ware << money(x.cost);
        Row m;
        // Counts from 1, so the first opening takes the number after the last one given.
        m.id = numberAfter(counter, ++opened);
        m.zt = tp::zt(tp::MoveKind::Opening);
        m.ztsm = tp::moveKindText(tp::MoveKind::Opening);
        m.pid = x.code;
        m.w = m_ware;
        m.dateTime = now;
        m.now = now;
        m.unit = x.unit;
        m.user = m_user;
        // Clears the defaults that Row carries for a sale.
        m.handler = m.settlement = QString();
        m.chain = m_chain;
        m.dj = m.cb = x.cost;
        // Nothing of an opening lot has been sold yet, so the quantity, what is left of it and the
        // level after it are the same.
        m.sl = m.tsl = m.kcSl = x.quantity;
        m.bind(openings);
    }
    // Comes before ready, which then checks the new statements along with the older ones.
    prepareFor(int(rows.size()), opened);
    Floor::Runner& r = *m_run;
    r.ready();
    QElapsedTimer t;
    t.start();
    r.begin();
    r.run(("goods" + QByteArray::number(rows.size())).constData(), goods);
    // With no openings there is no statement of that size to run, and the counter stays as it was.
    if (opened > 0) {
        const QByteArray n = QByteArray::number(opened);
        countTo(r, counter, opened);
        r.run(("stock" + n).constData(), stock);
        r.run(("openings" + n).constData(), openings);
    }
    r.commit();
    return elapsedMs(t);
}

} // namespace floors
