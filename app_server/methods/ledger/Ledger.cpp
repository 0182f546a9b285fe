/*
 * Supplies the building blocks a posting is put together from: document numbers, goods data, stock
 * cost, open lots, party credits, document heads and the retirement of temporary documents.
 * Functions ending in Later send their statement at once and return a callable that collects the
 * answer, so a caller can send several before waiting; their plain namesakes send and collect in
 * one go. The stock functions compute the quantity but store the cost alone, since Part_SL moves
 * when the caller then writes the movement row. Open quantity lives in T_SL of the StockChange
 * rows, which the lot functions lower and raise to match. Apart from the goods cache and some SQL
 * texts kept per thread or process, state is in the database, so the order of calls within a
 * posting matters.
 */
#include "Ledger.h"
#include "PostingChecks.h"
#include "protocol/Exception.h"
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QtAlgorithms>
#include <algorithm>
#include <cmath>

namespace srv::ledger {

namespace {

// Pasted as text, not bound, into the zt conditions of the lot queries below, which keeps their
// choice of movement kinds the same.
const QString& kI = tp::inStockKindList();

QString intList(const std::vector<int>& v)
{
    QStringList s;
    for (int i : v) s << QString::number(i);
    return s.join(QStringLiteral(", "));
}

// The order is a contract with lotFrom, which reads these columns by position 0 to 12; a column
// added or moved here must be moved there too.
const char* lotColumns = "Auto_ID, zt, id, P_ID, W_Name, DW_ID, ch, ys, pz, dj, cb, sl, T_SL";

// Reads the row the query stands on, so the caller must have had a successful next() first.
Lot lotFrom(const QSqlQuery& q)
{
    Lot l;
    l.autoId = q.value(0).toLongLong();
    l.zt = q.value(1).toInt();
    l.id = q.value(2).toString();
    l.pid = q.value(3).toString();
    l.wName = q.value(4).toString();
    l.dwId = q.value(5).toString();
    l.ch = q.value(6).toString();
    l.ys = q.value(7).toString();
    l.pz = q.value(8).toString();
    l.dj = moneyOf(q.value(9));
    l.cb = moneyOf(q.value(10));
    l.sl = q.value(11).toDouble();
    l.tsl = q.value(12).toDouble();
    return l;
}

// Reads one value as money; nothing is added up here, so a statement meant to give a total has to
// sum in its own SQL.
tp::Currency sumMoney(Database& db, const QString& sql, const QVariantList& binds)
{
    return moneyOf(db.scalar(sql, binds));
}

} // namespace

// ---------------------------------------------------------------- values

QString normaliseDate(const QString& rqIn)
{
    // The length after trimming decides what is completed. Sixteen characters lack the seconds and
    // get :00; ten are a bare date and get the present time of day, so 2024-03-05 entered at
    // 14:30:07 becomes 2024-03-05 14:30:07. Other lengths that pass the date check are returned as
    // they are.
    const QString rq = rqIn.trimmed();
    if (rq.isEmpty()) return clock::now();
    // a day that does not exist, or a short form, would drop out of every period the reports ask for
    requireShopDate(rq, QStringLiteral("单据日期"));
    if (rq.size() == 16) return rq + QStringLiteral(":00");
    if (rq.size() == 10) return rq + u' ' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return rq;
}

// ---------------------------------------------------------------- numbers and keys

namespace {

// Where document numbers are kept, so that a counter row lost or set back never hands out a
// number again.
const char* const kNumbered[][2] = {
    {"StockChange", "id"}, {"PJ_CK", "id"}, {"PJ_RK", "id"}, {"TempSheet", "id"},
    {"Xj_Yh_jl", "T_ID"}, {"M_Money", "id"}, {"ghsjb", "djid"}, {"Wxjl", "Wxjl_ID"},
};

// The terms of the question whether a number is in use, one per table, each finding at most one
// row by its index; `number` is the SQL of the number.
QString numberInUseSql(const QString& from, const QString& number)
{
    // The inner limit stops a table at its first hit, the outer one stops the whole statement. The
    // aliases t0, t1 and so on come from the number of terms built so far. `from` is pasted
    // directly behind the table name, so it must be empty or begin with a comma, as ", n" does.
    QStringList terms;
    for (const auto& t : kNumbered)
        terms << QStringLiteral("select 1 from (select 1 from %1%2 where %3 = %4 limit 1) t%5")
                     .arg(QLatin1String(t[0]), from, QLatin1String(t[1]), number)
                     .arg(terms.size());
    return terms.join(QStringLiteral(" union all ")) + QStringLiteral(" limit 1");
}

bool numberInUse(Database& db, const QString& number)
{
    // one statement over every table
    static const QString sql = numberInUseSql(QString(), QStringLiteral("?"));
    // The statement has one placeholder per table, so the same number is bound as many times as
    // kNumbered has entries. Any row at all means the number is taken.
    return db.scalar(sql, QVariantList(std::size(kNumbered), number)).isValid();
}

// The same for the number the counter of prefix and day now gives (none while it has no row), in
// words both engines read alike: prefix + day + the sequence, four digits, wider after 9999.
std::function<QSqlQuery()> counterNumberInUseLater(Database& db, const QString& prefix, const QString& day)
{
    // The padding takes the last four characters of '0000' followed by the sequence: 42 gives
    // '000042', six long, read from position 3 as '0042'. It has to agree with the padding in
    // takeNumber, or the check would ask about a different number than the one handed out.
    static const QString sql = QStringLiteral("with n(v) as (select ? || case when xh < 10000 then substr('0000' || xh, length('0000' || xh) - 3) "
                                              "else '' || xh end from Sys_DjNo where qz = ? and rq = ?) ") +
        numberInUseSql(QStringLiteral(", n"), QStringLiteral("n.v"));
    return db.execLater(sql, {prefix + day, prefix, day});
}

// The highest sequence in use under prefix + day.
int highestInUse(Database& db, const QString& stem)
{
    int top = 0;
    for (const auto& t : kNumbered) {
        QSqlQuery q = db.exec(QStringLiteral("select distinct %2 from %1 where %2 like ?").arg(QLatin1String(t[0]), QLatin1String(t[1])),
                              {stem + u'%'});
        while (q.next()) {
            bool ok = false;
            // A suffix such as 0042 reads as 42 in base 10. An id with letters behind the stem, or
            // with nothing there, does not convert and is passed over.
            const int n = q.value(0).toString().mid(stem.size()).toInt(&ok);
            if (ok) top = std::max(top, n);
        }
    }
    return top;
}

} // namespace

namespace {

// Stepping and reading happen in one statement, so two postings cannot read the same value between
// a read and a write. No row comes back when the prefix has no counter for that day yet.
const QString kCounterStep = QStringLiteral("update Sys_DjNo set xh = xh + 1 where qz = ? and rq = ? returning xh");

// The number the counter's step `sent` gives (a step of its own when none is sent), `inUse` whether
// the number it stepped to is in use already (counterNumberInUseLater, sent after the step).
QString takeNumber(Database& db, const QString& prefix, const QString& day, std::function<QSqlQuery()> sent,
                   std::function<QSqlQuery()> inUse)
{
    const QString stem = prefix + day;
    for (;;) {
        QVariant next;
        {
            // A step sent ahead serves the first pass alone; it is cleared below so that a further
            // pass steps the counter anew instead of reading the old answer again. The block ends
            // the query before the next statement runs.
            QSqlQuery q = sent ? sent() : db.exec(kCounterStep, {prefix, day});
            sent = {};
            if (q.next()) next = q.value(0);
        }
        // Empty means nobody has asked yet, which is different from a number found free; in that
        // case numberInUse is asked further down.
        std::optional<bool> used;
        if (inUse) {
            QSqlQuery q = inUse();
            inUse = {};
            // a counter without a row stepped nothing: the number is asked for below
            if (next.isValid()) used = q.next();
        }
        // the day's first number; a posting beside this one may have made the row first: then step it
        if (!next.isValid() &&
            db.exec(QStringLiteral("insert into Sys_DjNo (qz, rq, xh) values (?, ?, 1) on conflict do nothing"), {prefix, day}).numRowsAffected() != 1)
            continue;
        // Without a stepped value, getting this far means the insert above made the counter row
        // itself, and that row starts at 1.
        const int xh = next.isValid() ? next.toInt() : 1;
        // Four is a minimum width: 7 becomes 0007, while 10000 keeps its five digits.
        const QString number = stem + QStringLiteral("%1").arg(xh, 4, 10, QLatin1Char('0'));
        // Say the counter steps to 5 while 5 to 12 are in use: it is set to 12 and the next pass
        // steps to 13. Taking the larger of the two values keeps the correction from moving the
        // counter backwards.
        if (!(used ? *used : numberInUse(db, number))) return number;
        // the counter lost track: go on after the highest number in use
        db.exec(QStringLiteral("update Sys_DjNo set xh = ? where qz = ? and rq = ?"), {std::max(xh, highestInUse(db, stem)), prefix, day});
    }
}

} // namespace

QString nextNumber(Database& db, const QString& prefix) { return nextNumberLater(db, prefix)(); }

// The callable keeps a reference to db, which must outlive it. What was sent ahead is used up by
// the first call, so calling again draws a further number rather than repeating the first.
std::function<QString()> nextNumberLater(Database& db, const QString& prefix)
{
    // The day is fixed when the step is sent, so a number collected after midnight still carries
    // the day whose counter was stepped.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Must go out before the question whether the number is in use, because that question reads
    // the counter as this step leaves it.
    std::function<QSqlQuery()> sent = db.execLater(kCounterStep, {prefix, day});
    return [&db, prefix, day, sent = std::move(sent), inUse = counterNumberInUseLater(db, prefix, day)]() mutable {
        return takeNumber(db, prefix, day, std::exchange(sent, {}), std::exchange(inUse, {}));
    };
}

// Draws n numbers with one read, one check over the numbered tables and one write of the counter,
// where n calls of nextNumber would need several statements each. The numbers are consecutive
// unless one of them is already in use.
QStringList nextNumbers(Database& db, const QString& prefix, int n)
{
    QStringList out;
    if (n <= 0) return out;
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString stem = prefix + day;
    const QVariant stored = db.scalar(QStringLiteral("select xh from Sys_DjNo where qz = ? and rq = ?"), {prefix, day});
    // The last sequence given out, or 0 on a day without a counter row. With 7 stored and n = 3
    // the numbers end in 0008, 0009 and 0010, and the counter is left at 10.
    const int from = stored.isValid() ? stored.toInt() : 0;
    QVariantList numbers;
    for (int i = 1; i <= n; ++i) {
        out << stem + QStringLiteral("%1").arg(from + i, 4, 10, QLatin1Char('0'));
        numbers << out.last();
    }
    QVariantList binds;
    QStringList terms;
    // valuesList appends its values to binds once per table, in the order of the terms, which is
    // the order the placeholders are met in. SQLite calls the first column of a bare values list
    // column1, hence v.column1.
    for (const auto& t : kNumbered)
        terms << QStringLiteral("select 1 from (select 1 from (values %3) v where exists (select 1 from %1 n where n.%2 = v.column1) limit 1) t")
                     .arg(QLatin1String(t[0]), QLatin1String(t[1]), valuesList(numbers, binds));
    if (db.scalar(terms.join(QStringLiteral(" union all ")) + QStringLiteral(" limit 1"), binds).isValid()) {
        // one is taken: the counter lost track, which nextNumber mends on the way
        out.clear();
        // Nothing has been written to the counter yet, so these steps begin at the stored value.
        // Numbers in use are passed over, and the list may then have gaps.
        for (int i = 0; i < n; ++i) out << nextNumber(db, prefix);
        return out;
    }
    if (stored.isValid()) db.exec(QStringLiteral("update Sys_DjNo set xh = ? where qz = ? and rq = ?"), {from + n, prefix, day});
    else db.exec(QStringLiteral("insert into Sys_DjNo (qz, rq, xh) values (?, ?, ?)"), {prefix, day, n});
    return out;
}

QString postedNumber(Database& db, const QString& clientKey) { return postedNumberLater(db, clientKey)(); }

// Tells whether a client's posting has been booked before: the answer is the document number
// stored by recordPostingKey, or an empty string when there is none. An empty key gives the empty
// string without asking the database.
std::function<QString()> postedNumberLater(Database& db, const QString& clientKey)
{
    if (clientKey.isEmpty()) return [] { return QString(); };
    std::function<QSqlQuery()> sent = db.execLater(QStringLiteral("select djid from Sys_PostKey where Client_Key = ?"), {clientKey});
    return [sent = std::move(sent)] {
        QSqlQuery q = sent();
        return q.next() ? q.value(0).toString() : QString();
    };
}

// The counterpart of postedNumberLater, to be called once the document number is known. A posting
// without a key leaves no row, so it cannot be recognised when it is sent again.
void recordPostingKey(Database& db, const QString& clientKey, const QString& djid)
{
    if (clientKey.isEmpty()) return;
    db.exec(QStringLiteral("insert into Sys_PostKey (Client_Key, djid, Gz_Time) values (?, ?, ?)"), {clientKey, djid, clock::now()});
}

// ---------------------------------------------------------------- master data

namespace {
// fromRow reads these by position 0 to 10, so both must change together. The subselect names
// PartBasic itself, so the surrounding query has to select from that table without giving it an
// alias.
const char* const goodsColumns = "P_ID, P_Name, P_Unit, P_Tm, Kc_SP, Tc, Tc_Money, Lately_PurchasePrice, P_jf_zt, P_jf, "
                                 "(select c.jf from Part_Class c where c.Child_Num = PartBasic.P_Specifications limit 1)";
} // namespace

Goods GoodsCache::fromRow(const QSqlQuery& q)
{
    Goods x;
    x.pid = q.value(0).toString();
    x.name = q.value(1).toString();
    x.unit = q.value(2).toString();
    x.barcode = q.value(3).toString();
    x.nonStock = q.value(4).toInt() != 0;
    x.tc = q.value(5).toInt();
    x.tcMoney = moneyOf(q.value(6));
    x.lastPurchasePrice = moneyOf(q.value(7));
    x.fixedPoints = q.value(8).toInt() != 0;
    x.points = q.value(9).toLongLong();
    x.categoryRate = moneyOf(q.value(10));
    return x;
}

// Answers from the cache and asks the database just for a code not looked up before. A code
// without a row is remembered too, as an empty entry, so asking again costs no statement. The
// pointer refers into the cache and lives no longer than the entry there.
const Goods* GoodsCache::find(const QString& pid)
{
    // A batch still under way is taken in first; otherwise a code it is about to deliver would be
    // asked for a second time.
    if (m_sent) takeSent();
    auto it = m_cache.find(pid);
    if (it == m_cache.end()) {
        QSqlQuery q = m_db.exec(QStringLiteral("select %1 from PartBasic where P_ID = ?").arg(QLatin1String(goodsColumns)), {pid});
        std::optional<Goods> g;
        if (q.next()) g = fromRow(q);
        it = m_cache.insert(pid, g);
    }
    return it->has_value() ? &**it : nullptr;
}

void GoodsCache::prefetch(const QStringList& pids)
{
    prefetchLater(pids);
    if (m_sent) takeSent();
}

// Sends one query for the codes the cache does not hold yet, leaving out repeated ones. The answer
// is collected by the next find, prefetch or prefetchLater, so there is at most one batch under
// way.
void GoodsCache::prefetchLater(const QStringList& pids)
{
    if (m_sent) takeSent();
    QVariantList wanted;
    QSet<QString> seen;
    for (const QString& pid : pids)
        if (!m_cache.contains(pid) && !seen.contains(pid)) {
            seen.insert(pid);
            wanted << pid;
        }
    if (wanted.isEmpty()) return;
    QVariantList binds;
    const QString in = inList(wanted, binds);
    m_sent = m_db.execLater(QStringLiteral("select %1 from PartBasic where P_ID in (%2)").arg(QLatin1String(goodsColumns), in), binds);
    // Keeps what was asked for, so that takeSent can tell which codes came back without a row.
    m_sentFor = std::move(seen);
}

void GoodsCache::takeSent()
{
    // Both members are emptied as they are read, so a later find sees nothing pending and does not
    // collect the same answer twice.
    QSqlQuery q = std::exchange(m_sent, {})();
    QSet<QString> seen = std::exchange(m_sentFor, {});
    while (q.next()) {
        Goods g = fromRow(q);
        // a code matched only by a padding or case rule of the engine stays for find() to decide
        if (seen.remove(g.pid)) {
            const QString pid = g.pid; // the key must not refer into the value moved
            m_cache.insert(pid, std::move(g));
        }
    }
    // Codes whose exact spelling came back in no row are entered as absent, and find then answers
    // them with a null pointer and no further query.
    for (const QString& pid : std::as_const(seen)) m_cache.insert(pid, std::nullopt);
}

// Makes the placeholder text for an `in (...)` list and appends the values to binds. The list is
// padded to the next power of two by repeating the last value, which leaves the set unchanged but
// keeps the number of different statement texts small: five values become eight placeholders, the
// fifth bound four times. Values for placeholders earlier in the statement must be in binds before
// the call.
QString inList(const QVariantList& values, QVariantList& binds)
{
    // `in (null)` matches no row, so an empty list needs no special case in the caller, and
    // nothing is bound for it.
    if (values.isEmpty()) return QStringLiteral("null");
    qsizetype n = 1;
    while (n < values.size()) n *= 2;
    binds.reserve(binds.size() + n);
    binds << values;
    for (qsizetype i = values.size(); i < n; ++i) binds << values.last();
    // the few texts of the padded lengths, built once a thread
    thread_local QString texts[64];
    // As n is a power of two, its trailing zero bits are its exponent: eight placeholders use slot
    // 3.
    QString& out = texts[qCountTrailingZeroBits(quint64(n))];
    if (out.isEmpty()) {
        out.reserve(n * 3);
        for (qsizetype i = 0; i < n; ++i) out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    return out;
}

// The same padding as inList, written as rows of one column for a `values` list. Repeated rows do
// no harm where the list is merely tested for a match; a use that counts or adds up its rows would
// see the padding.
QString valuesList(const QVariantList& values, QVariantList& binds)
{
    if (values.isEmpty()) return QStringLiteral("(null)");
    // inList does the binding and padding; the growth of binds tells how many placeholders it
    // settled on, which can be more than the values passed in.
    const qsizetype before = binds.size();
    inList(values, binds);
    const qsizetype n = binds.size() - before;
    thread_local QString texts[64];
    QString& out = texts[qCountTrailingZeroBits(quint64(n))];
    if (out.isEmpty()) {
        out.reserve(n * 5);
        for (qsizetype i = 0; i < n; ++i) out += i ? QStringLiteral(", (?)") : QStringLiteral("(?)");
    }
    return out;
}

const Goods& GoodsCache::get(const QString& pid)
{
    const Goods* g = find(pid);
    // Relies on refuse throwing and not coming back, as the pointer is used right after it.
    if (!g) refuse(QStringLiteral("商品[%1]不存在！").arg(pid), 1);
    return *g;
}

bool negativeStockAllowed(Database& db)
{
    QSqlQuery q = negativeStockAllowedLater(db)();
    // Without a row in the settings the answer is no.
    return q.next() && q.value(0).toInt() != 0;
}

std::function<QSqlQuery()> negativeStockAllowedLater(Database& db)
{
    // with a bound value the statement stays prepared between postings
    return db.execLater(QStringLiteral("select Fkc from Sys_Setup limit ?"), {1});
}

bool warehouseExists(Database& db, const QString& w)
{
    return db.scalar(QStringLiteral("select count(*) from WareBasic where W_Name = ?"), {w}).toInt() > 0;
}

bool settlementExists(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("select count(*) from Settlement where Settlement = ?"), {name}).toInt() > 0;
}

QString defaultSupplier(Database& db)
{
    // If several suppliers are marked, the lowest Provide_id wins, so the choice is the same on
    // each call. With none marked the result is an empty string.
    const QVariant v = db.scalar(QStringLiteral("select Provide_id from ProvideBasic where mr <> 0 order by Provide_id limit 1"));
    return v.isValid() ? v.toString() : QString();
}

// Takes the goods' commission rule and one line's quantity, price, price factor and unit cost.
// With tcMoney 5, quantity 2, price 200, factor 0.9 and cost 100, kind 1 pays 5 a piece, 10; kind
// 2 pays 5 percent of the 180 charged, 18; kind 3 pays 5 percent of the margin of 80, 8. Kind 3
// turns negative when the charged price is below cost.
tp::Currency commission(const Goods& g, double sl, tp::Currency dj, double dzl, tp::Currency cb)
{
    // A factor of 0 ends it here for kind 1 as well, whose formula does not look at the price.
    if (dzl == 0) return {};
    const double m = g.tcMoney.toDouble();
    switch (g.tc) {
    case 1: return tp::Currency::fromDouble(m * sl);
    case 2: return tp::Currency::fromDouble(m / 100.0 * dj.toDouble() * dzl * sl);
    case 3: return tp::Currency::fromDouble(m / 100.0 * (dj.toDouble() * dzl - cb.toDouble()) * sl);
    default: return {};
    }
}

// ---------------------------------------------------------------- stock

StockLevel stockLevel(Database& db, const QString& pid, const QString& w)
{
    QSqlQuery q = db.exec(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = ? and W_Name = ?"), {pid, w});
    StockLevel s;
    if (q.next()) {
        // Tells a missing row from a row with quantity 0; stockOut and stockUndoIn choose their
        // cost by it, and writeStock chooses between update and insert.
        s.exists = true;
        s.qty = q.value(0).toDouble();
        s.cost = moneyOf(q.value(1));
    }
    return s;
}

QHash<QString, StockLevel> stockLevels(Database& db, const QStringList& pids, const QString& w) { return stockLevelsLater(db, pids, w)(); }

std::function<QHash<QString, StockLevel>()> stockLevelsLater(Database& db, const QStringList& pids, const QString& w)
{
    // the padded key list stays well inside the engines' limits on bound values
    constexpr qsizetype kPerStatement = 4096;
    // A full part of 4096 is already a power of two, so inList adds no padding to it. The parts
    // are all sent before the first answer is collected.
    std::vector<std::function<QSqlQuery()>> reads;
    for (qsizetype from = 0; from < pids.size(); from += kPerStatement) {
        const QStringList part = pids.mid(from, kPerStatement);
        QVariantList binds{w};
        const QString in = inList(QVariantList(part.begin(), part.end()), binds);
        reads.push_back(db.execLater(QStringLiteral("select P_ID, Part_SL, Part_CB from Stock where W_Name = ? and P_ID in (%1)").arg(in), binds));
    }
    // Goods without a row in this warehouse have no entry in the result; the caller has to treat a
    // missing key as stockLevel's exists == false.
    return [reads = std::move(reads)] {
        QHash<QString, StockLevel> out;
        for (const auto& read : reads) {
            QSqlQuery q = read();
            while (q.next()) {
                StockLevel& s = out[q.value(0).toString()];
                if (s.exists) continue; // the first row, as stockLevel reads it
                s.exists = true;
                s.qty = q.value(1).toDouble();
                s.cost = moneyOf(q.value(2));
            }
        }
        return out;
    };
}

// Part_SL moves with the movement row the caller writes next (the cache triggers); only the cost is
// written here, and the row made when missing.
static void writeStock(Database& db, const StockLevel& before, const QString& pid, const QString& w, tp::Currency cost)
{
    // A new row starts with quantity 0 because the movement row still to come adds its own;
    // entering the quantity here would count it twice.
    if (before.exists)
        db.exec(QStringLiteral("update Stock set Part_CB = ? where P_ID = ? and W_Name = ?"), {bindMoney(cost), pid, w});
    else
        db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values (?, ?, 0, ?, 0)"),
                {pid, w, bindMoney(cost)});
}

// The moving average: 10 on hand at 5.00 plus 5 at 8.00 gives 90 / 15 = 6.00. With nothing on
// hand, or less than nothing, the receipt's cost is taken as it is, since a negative quantity
// would weigh against it and distort the average. The second test keeps the division away from
// zero.
tp::Currency averageAfterReceipt(double qty, tp::Currency cost, double q, tp::Currency c)
{
    const double after = qty + q;
    if (qty > kEps && std::fabs(after) > kEps) return tp::Currency::fromDouble((qty * cost.toDouble() + q * c.toDouble()) / after);
    return c;
}

// Books the cost side of a receipt and returns the quantity as it will be once the movement row is
// written. costBefore, when asked for, receives the cost before the new average replaces it, or
// null when there was no stock row; stockUndoIn can put such a value back if it gets it in its
// trace.
double stockIn(Database& db, const QString& pid, const QString& w, double q, tp::Currency c, QVariant* costBefore)
{
    const StockLevel s = stockLevel(db, pid, w);
    if (costBefore) *costBefore = s.exists ? QVariant(bindMoney(s.cost)) : QVariant();
    writeStock(db, s, pid, w, s.exists ? averageAfterReceipt(s.qty, s.cost, q, c) : c);
    return s.qty + q;
}

void refuseShortStock(const Goods& g) { refuse(QStringLiteral("[%1]库存数量小于出库数量。").arg(g.name), 1); }

// An issue leaves the average cost alone; r.cost is the unit cost at which the goods go out.
// Without a stock row the last purchase price stands in and becomes the cost of the row made here.
// With 3 on hand and 5 wanted the issue is refused, unless the caller does not ask for refusal or
// negative stock is allowed; then r.after is -2.
IssueResult stockOut(Database& db, const Goods& g, const QString& w, double q, ShortStock shortStock, bool allowNegative)
{
    const StockLevel s = stockLevel(db, g.pid, w);
    if (shortStock == ShortStock::Refuse && !allowNegative && s.qty + kEps < q) refuseShortStock(g);
    IssueResult r;
    r.cost = s.exists ? s.cost : g.lastPurchasePrice;
    r.after = s.qty - q;
    writeStock(db, s, g.pid, w, r.cost);
    return r;
}

// Takes a receipt back out of the average, the reverse of stockIn: 15 at 6.00 less 5 received at
// 8.00 gives (90 - 40) / 10 = 5.00. If nothing would remain, the present cost stays, as there is
// no quantity left to divide by.
double stockUndoIn(Database& db, const Goods& g, const QString& w, double q, tp::Currency c, ShortStock shortStock, bool allowNegative,
                   const ReceiptTrace* trace)
{
    const StockLevel s = stockLevel(db, g.pid, w);
    if (shortStock == ShortStock::Refuse && !allowNegative && s.qty + kEps < q) refuseShortStock(g);
    const double after = s.qty - q;
    tp::Currency cost = s.exists ? s.cost : c;
    if (s.exists && after > kEps) {
        cost = tp::Currency::fromDouble((s.qty * s.cost.toDouble() - q * c.toDouble()) / after);
        // Averages are rounded to money, so working backwards can miss the former cost by a
        // little. If the quantity is still what it was right after the receipt, the recorded cost
        // can be put back exactly, provided the tests below hold too.
        if (trace && !trace->preCb.isNull() && std::fabs(s.qty - trace->kcSl) < kEps) {
            const tp::Currency before = moneyOf(trace->preCb);
            // The cost must be what this receipt made of the recorded one, and no later movement
            // of the goods in this warehouse may exist. The comparison comes first, so the query
            // runs just when it can still matter.
            const bool untouched =
                s.cost == averageAfterReceipt(after, before, q, c) &&
                !db.scalar(QStringLiteral("select 1 from StockChange where P_ID = ? and W_Name = ? and Auto_ID > ? limit 1"), {g.pid, w, trace->autoId})
                     .isValid();
            if (untouched) cost = before;
        }
    }
    writeStock(db, s, g.pid, w, cost);
    return after;
}

// Call this after stockOut, not before: a row made here has cost 0, and stockOut would then take
// that 0 in place of the last purchase price.
void addSold(Database& db, const QString& pid, const QString& w, double sl)
{
    QSqlQuery u = db.exec(QStringLiteral("update Stock set xssl = xssl + ? where P_ID = ? and W_Name = ?"), {sl, pid, w});
    if (u.numRowsAffected() <= 0)
        db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values (?, ?, 0, 0, ?)"), {pid, w, sl});
}

void addSold(Database& db, const QHash<QString, double>& slByGoods, const QString& w)
{
    if (slByGoods.isEmpty()) return;
    QVariantList binds;
    QStringList rows;
    for (auto it = slByGoods.begin(); it != slByGoods.end(); ++it) {
        rows << QStringLiteral("(?, ?)");
        binds << it.key() << it.value();
    }
    // The warehouse placeholder stands behind the values list in the statement, so it is bound
    // after the pairs.
    binds << w;
    QSqlQuery u = db.exec(QStringLiteral("with v(pid, n) as (values %1) update Stock set xssl = xssl + v.n from v "
                                         "where Stock.P_ID = v.pid and Stock.W_Name = ?").arg(rows.join(u',')),
                          binds);
    // The keys of the hash are distinct, so as many changed rows as entries means each of the
    // goods had its stock row.
    if (u.numRowsAffected() == int(slByGoods.size())) return;
    // some goods have no stock row yet
    u.finish();
    // Goods that have a row were raised by the update above, so they are passed over here; adding
    // to them again would count the sale twice.
    for (auto it = slByGoods.begin(); it != slByGoods.end(); ++it)
        if (!stockLevel(db, it.key(), w).exists)
            db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values (?, ?, 0, 0, ?)"), {it.key(), w, it.value()});
}

// ---------------------------------------------------------------- movement rows

namespace {

// Rows per insert statement: lists of many rows run as statements of this many and one remainder.
constexpr int kRowsPerInsert = 50;

// Appends the 31 values of one row in the order of the placeholders in insertMovementsLater, where
// Useful_Life, wx_zt and Compare_ZW are literals and take no value. m.sl goes in twice, for sl and
// Unit_SL. A column added there needs its value at the same place here.
void movementValues(const Movement& m, const QString& now, QVariantList& v)
{
    v << m.id << m.zt << m.ztsm << m.pid << bindMoney(m.dj) << m.sl << m.dzl << bindMoney(m.cb) << m.tsl << m.sl << m.kcSl << m.ch
      << m.ys << m.pz << m.bz << m.wName << m.wNameKcdb << m.dwId << m.dwName << m.dateTime << now << m.user << m.handler
      << m.settlement << m.invoiceNo << m.chain << m.unit << m.barcode << bindMoney(m.tcje) << (m.sptj ? 1 : 0) << m.preCb;
}

} // namespace

qint64 insertMovement(Database& db, const Movement& m) { return insertMovements(db, {m}).front(); }

std::vector<qint64> insertMovements(Database& db, const std::vector<Movement>& rows) { return insertMovementsLater(db, rows)(); }

// Writes the rows in batches and returns their Auto_IDs in the order of `rows`, so the caller can
// pair them by index. The values are bound when the batches are sent; the callable does not look
// at `rows` again.
std::function<std::vector<qint64>()> insertMovementsLater(Database& db, const std::vector<Movement>& rows)
{
    static const QString head = QStringLiteral(
        "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, bz, "
        "W_Name, w_name_kcdb, DW_ID, DW_Name, Date_Time, jrrq, U_Name, Personnel_Name, Settlement, InvoiceNO, "
        "Chain_ID, T_P_Unit, T_P_Tm, Useful_Life, tcje, sptj, wx_zt, Compare_ZW, Pre_CB) values ");
    static const QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, 0, '', ?)");
    std::vector<std::pair<size_t, std::function<QSqlQuery()>>> sent;
    // Taken once, so all rows of one call carry the same entry time even when they go out in
    // several statements.
    const QString now = clock::now();
    for (size_t from = 0; from < rows.size(); from += kRowsPerInsert) {
        // 120 rows go out as 50, 50 and 20. The number of rows also picks the slot for the text,
        // which is why texts has one slot more than a full batch.
        const size_t n = std::min(rows.size() - from, size_t(kRowsPerInsert));
        // the text of n rows, built once a thread
        thread_local QString texts[kRowsPerInsert + 1];
        QString& sql = texts[n];
        if (sql.isEmpty()) {
            sql = head;
            for (size_t i = 0; i < n; ++i) {
                if (i) sql += u',';
                sql += one;
            }
            sql += QStringLiteral(" returning Auto_ID");
        }
        QVariantList binds;
        binds.reserve(qsizetype(n) * 31);
        for (size_t i = 0; i < n; ++i) movementValues(rows[from + i], now, binds);
        sent.emplace_back(n, db.execLater(sql, binds));
    }
    return [sent = std::move(sent)] {
        std::vector<qint64> ids;
        for (const auto& [n, read] : sent) {
            QSqlQuery q = read();
            std::vector<qint64> got;
            got.reserve(n);
            while (q.next()) got.push_back(q.value(0).toLongLong());
            // Without one id per row the pairing by position would give rows the ids of others, so
            // the posting is broken off.
            if (got.size() != n) throw tp::Exception(QStringLiteral("StockChange: %1 rows written, %2 Auto_IDs returned").arg(n).arg(got.size()));
            // the numbers are given in the order the rows are written; the answer's order is the engine's
            std::sort(got.begin(), got.end());
            ids.insert(ids.end(), got.begin(), got.end());
        }
        return ids;
    };
}

// ---------------------------------------------------------------- serial units and lots

std::optional<Lot> inStockLot(Database& db, const QString& ch)
{
    // Lowest Auto_ID first: if a serial number has several open rows, the oldest is taken. The
    // overload below also asks for the warehouse.
    QSqlQuery q = db.exec(QStringLiteral("select %1 from StockChange where ch = ? and T_SL > 0 and zt in (%2) order by Auto_ID limit 1")
                              .arg(QLatin1String(lotColumns), kI),
                          {ch});
    if (q.next()) return lotFrom(q);
    return std::nullopt;
}

std::optional<Lot> inStockLot(Database& db, const QString& ch, const QString& w)
{
    QSqlQuery q = db.exec(
        QStringLiteral("select %1 from StockChange where ch = ? and W_Name = ? and T_SL > 0 and zt in (%2) order by Auto_ID limit 1")
            .arg(QLatin1String(lotColumns), kI),
        {ch, w});
    if (q.next()) return lotFrom(q);
    return std::nullopt;
}

std::function<QHash<QString, std::vector<Lot>>()> inStockLotsLater(Database& db, const QStringList& chs)
{
    // each unit through the serial number index (its few rows of history): zt + 0 keeps SQLite, when
    // it has no statistics yet, off the (zt, T_SL) index, which would walk every lot of the shop
    static const QString sql = QStringLiteral("select %1 from StockChange where T_SL > 0 and zt + 0 in (%2) and ch in (%3) order by Auto_ID")
                                   .arg(QLatin1String(lotColumns), kI, QStringLiteral("%1"));
    constexpr qsizetype kPerStatement = 4096; // the padded list stays well inside the engines' limits on bound values
    std::vector<std::function<QSqlQuery()>> reads;
    for (qsizetype from = 0; from < chs.size(); from += kPerStatement) {
        const QStringList part = chs.mid(from, kPerStatement);
        QVariantList binds;
        const QString in = inList(QVariantList(part.begin(), part.end()), binds);
        // sql still holds a %1 of its own, put there in place of %3 above, and this part's
        // placeholders go into it.
        reads.push_back(db.execLater(sql.arg(in), binds));
    }
    return [reads = std::move(reads)] {
        QHash<QString, std::vector<Lot>> out;
        for (const auto& read : reads) {
            QSqlQuery q = read();
            while (q.next()) {
                Lot l = lotFrom(q);
                // The entry is looked up by l.ch before push_back moves the lot's contents;
                // std::move by itself moves nothing.
                out[l.ch].push_back(std::move(l));
            }
        }
        return out;
    };
}

QHash<QString, std::vector<Lot>> inStockLots(Database& db, const QStringList& chs) { return inStockLotsLater(db, chs)(); }

// Filters the lots by warehouse after reading them and drops serial numbers left without any, so a
// key in the result has at least one lot.
QHash<QString, std::vector<Lot>> inStockLots(Database& db, const QStringList& chs, const QString& w)
{
    QHash<QString, std::vector<Lot>> out = inStockLots(db, chs);
    for (auto it = out.begin(); it != out.end();) {
        std::erase_if(*it, [&](const Lot& l) { return l.wName != w; });
        it = it->empty() ? out.erase(it) : std::next(it);
    }
    return out;
}

bool onLoan(Database& db, const QString& ch)
{
    return db.scalar(QStringLiteral("select count(*) from StockChange where ch = ? and zt = 15 and T_SL > 0"), {ch}).toInt() > 0;
}

std::optional<Lot> movementRow(Database& db, qint64 autoId)
{
    QSqlQuery q = db.exec(QStringLiteral("select %1 from StockChange where Auto_ID = ?").arg(QLatin1String(lotColumns)), {autoId});
    if (q.next()) return lotFrom(q);
    return std::nullopt;
}

QHash<qint64, Lot> movementRows(Database& db, const std::vector<qint64>& autoIds)
{
    // An id without a row gets no entry, so callers must allow for a missing key.
    QHash<qint64, Lot> out;
    for (size_t from = 0; from < autoIds.size(); from += 4096) {
        QVariantList ids, binds;
        for (size_t i = from; i < std::min(autoIds.size(), from + 4096); ++i) ids << autoIds[i];
        QSqlQuery q = db.exec(QStringLiteral("select %1 from StockChange where Auto_ID in (%2)").arg(QLatin1String(lotColumns), inList(ids, binds)), binds);
        while (q.next()) {
            Lot l = lotFrom(q);
            out.insert(l.autoId, std::move(l));
        }
    }
    return out;
}

// Looks for the unit's oldest open lot in the warehouse and closes it. Nothing is returned when
// there is none, when the lot belongs to other goods than pid (an empty pid skips that test), or
// when another posting closed it between the read and the update. The lot returned is as read, so
// its tsl still shows the quantity before the taking.
std::optional<Lot> tryTakeSerialLot(Database& db, const QString& ch, const QString& w, const QString& pid)
{
    std::optional<Lot> lot = inStockLot(db, ch, w);
    if (!lot || (!pid.isEmpty() && lot->pid != pid)) return std::nullopt;
    // the condition re-checks the lot, so of two postings of one unit only one takes it
    QSqlQuery u = db.exec(QStringLiteral("update StockChange set T_SL = 0 where Auto_ID = ? and T_SL > 0"), {lot->autoId});
    if (u.numRowsAffected() != 1) return std::nullopt;
    return lot;
}

Lot takeSerialLot(Database& db, const QString& ch, const QString& w, const QString& pid)
{
    std::optional<Lot> lot = tryTakeSerialLot(db, ch, w, pid);
    if (!lot) refuse(QStringLiteral("串号[%1]不在仓库[%2]的库存中！").arg(ch, w), 1);
    return *lot;
}

// A serial number counts as known while it lies in any warehouse or is out on loan; the second
// query runs just when the first finds nothing.
bool serialOnFile(Database& db, const QString& ch) { return inStockLot(db, ch).has_value() || onLoan(db, ch); }

// With T_SL at 0 these sale rows are no longer found by latestReturnableSale, so the unit cannot
// be returned against them.
void closeReturnableSales(Database& db, const QString& ch)
{
    db.exec(QStringLiteral("update StockChange set T_SL = 0 where ch = ? and zt = 4 and T_SL > 0"), {ch});
}

// Takes q from the open lots, oldest first: from lots of 3 and 5, an issue of 4 leaves 0 and 4. If
// the lots hold less than q they are emptied and the rest is let go, as stock may be issued below
// zero.
void consumeQuantityLots(Database& db, const QString& pid, const QString& w, double q)
{
    if (q <= kEps) return;
    // through the open lots' index, as the booking reads them
    QSqlQuery s = db.exec(QStringLiteral("select Auto_ID, T_SL from StockChange where P_ID = ? and W_Name = ? and %1 order by Auto_ID")
                              .arg(QLatin1String(openQuantityLots())),
                          {pid, w});
    std::vector<std::pair<qint64, double>> lots;
    double need = q;
    while (need > kEps && s.next()) {
        const double t = s.value(1).toDouble();
        const double take = std::min(t, need);
        lots.emplace_back(s.value(0).toLongLong(), t - take);
        need -= take;
    }
    // The changes are gathered first and written after the read is finished, so the updates do not
    // alter rows the open query is still walking.
    s.finish();
    for (const auto& [id, left] : lots)
        db.exec(QStringLiteral("update StockChange set T_SL = ? where Auto_ID = ?"), {left, id});
}

// Gives quantity back to lots when an issue is undone, working from the newest backwards, the
// opposite way to consumeQuantityLots. Lots of 3 and 5 that were left at 0 and 4 are filled with 4
// like this: 1 to the newer, then 3 to the older.
void refillQuantityLots(Database& db, const QString& pid, const QString& w, double q, double before, double after)
{
    // Quantity that merely makes up a shortage belongs to no lot. From -2 to 3 with q = 5, just 3
    // go back to the lots, because the other 2 bring the stock up to zero.
    double amount = std::min(q, std::max(0.0, after) - std::max(0.0, before));
    if (amount <= kEps) return;
    QSqlQuery s = db.exec(QStringLiteral("select Auto_ID, sl, T_SL from StockChange where P_ID = ? and W_Name = ? and ch = '' "
                                         "and zt in (%1) order by Auto_ID desc")
                              .arg(kI),
                          {pid, w});
    std::vector<std::pair<qint64, double>> lots;
    while (amount > kEps && s.next()) {
        const double own = std::fabs(s.value(1).toDouble());
        const double t = s.value(2).toDouble();
        // A lot is filled up to the quantity it was booked with and no further; full ones are
        // passed over.
        if (own - t <= kEps) continue;
        const double add = std::min(own - t, amount);
        lots.emplace_back(s.value(0).toLongLong(), t + add);
        amount -= add;
    }
    s.finish();
    for (const auto& [id, v] : lots) db.exec(QStringLiteral("update StockChange set T_SL = ? where Auto_ID = ?"), {v, id});
}

// Reopens the newest closed lot of a unit in the warehouse. The bound on Auto_ID keeps the row
// being undone, and those after it, from being chosen. T_SL becomes 1 because a serial lot holds a
// single unit; with no such lot nothing is changed.
void reviveSerialLot(Database& db, const QString& ch, const QString& w, qint64 beforeAutoId)
{
    const QVariant id = db.scalar(QStringLiteral("select Auto_ID from StockChange where ch = ? and W_Name = ? and zt in (%1) "
                                                 "and T_SL = 0 and Auto_ID < ? order by Auto_ID desc limit 1")
                                      .arg(kI),
                                  {ch, w, beforeAutoId});
    if (id.isValid()) db.exec(QStringLiteral("update StockChange set T_SL = 1 where Auto_ID = ?"), {id});
}

std::optional<Lot> reviveLatestLot(Database& db, const QString& ch, qint64 beforeAutoId)
{
    QSqlQuery q = db.exec(QStringLiteral("select %1 from StockChange where ch = ? and zt in (%2) and T_SL = 0 and Auto_ID < ? "
                                         "order by Auto_ID desc limit 1")
                              .arg(QLatin1String(lotColumns), kI),
                          {ch, beforeAutoId});
    if (!q.next()) return std::nullopt;
    Lot l = lotFrom(q);
    q.finish();
    db.exec(QStringLiteral("update StockChange set T_SL = 1 where Auto_ID = ?"), {l.autoId});
    // The lot was read before the update, so the copy is brought into line with the row.
    l.tsl = 1;
    return l;
}

std::optional<Lot> latestReturnableSale(Database& db, const QString& ch, const QString& dwId)
{
    // An empty dwId accepts a sale to any customer. The newest sale with quantity still open is
    // the one a return is booked against.
    QSqlQuery q = dwId.isEmpty()
        ? db.exec(QStringLiteral("select %1 from StockChange where ch = ? and zt = 4 and T_SL > 0 order by Auto_ID desc limit 1")
                      .arg(QLatin1String(lotColumns)),
                  {ch})
        : db.exec(QStringLiteral("select %1 from StockChange where ch = ? and zt = 4 and T_SL > 0 and DW_ID = ? order by Auto_ID desc limit 1")
                      .arg(QLatin1String(lotColumns)),
                  {ch, dwId});
    if (q.next()) return lotFrom(q);
    return std::nullopt;
}

// The open quantity a new lot starts with. Of 5 received into a stock of -2 the stock afterwards
// is 3, and the lot opens with 3, since the other 2 were issued beforehand. refillQuantityLots
// applies the same rule when an issue is undone.
double newLotQty(bool serial, double q, double partSlAfter)
{
    if (serial) return 1;
    return std::min(q, std::max(0.0, partSlAfter));
}

// ---------------------------------------------------------------- parties, accounts, allocations

tp::Currency partyBalance(Database& db, Side s, const QString& id)
{
    const QString sql = s == Side::Customer ? QStringLiteral("select C_Money from CustomerBasic where C_ID = ?")
                                            : QStringLiteral("select Provide_Money from ProvideBasic where Provide_id = ?");
    return sumMoney(db, sql, {id});
}

bool partyExists(Database& db, Side s, const QString& id)
{
    const QString sql = s == Side::Customer ? QStringLiteral("select count(*) from CustomerBasic where C_ID = ?")
                                            : QStringLiteral("select count(*) from ProvideBasic where Provide_id = ?");
    return db.scalar(sql, {id}).toInt() > 0;
}

tp::Currency settlementBalance(Database& db, const QString& name)
{
    if (name.isEmpty()) return {};
    return sumMoney(db, QStringLiteral("select dqje from Settlement where Settlement = ?"), {name});
}

void insertAllocation(Database& db, Side s, const QString& toId, const QString& fkId, const QString& dateTime,
                      tp::Currency fk, tp::Currency yh, const QString& settlement, HeadKind zt)
{
    // Both statements take the same eight values in the same order, so one list of binds serves
    // either side. toId is the document being paid, fkId the one the money comes from.
    const QString sql = s == Side::Customer
        ? QStringLiteral("insert into KhFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, zt, fk_jrrq) values (?, ?, ?, ?, ?, ?, ?, ?)")
        : QStringLiteral("insert into GhsFk (FkTo_ID, Fk_ID, Date_Time, Fk_je, YH_JE, Settlement, zt, fk_jrrq) values (?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(sql, {toId, fkId, dateTime, bindMoney(fk), bindMoney(yh), settlement, int(zt), clock::now()});
}

// Pays part of a new document from credits the party has on earlier heads, oldest first. With
// credits of 100 and 50, an amount of 120 takes 100 from the first and 20 from the second, and
// writes one allocation for each. An amount of zero or less does nothing.
void deductPrepayment(Database& db, Side s, const QString& partyId, const QString& newDocId, tp::Currency amount,
                      const QString& dateTime)
{
    if (amount <= tp::Currency()) return;
    const bool cust = s == Side::Customer;
    // the party's credits are read and lowered: one posting at a time
    db.lockLater(QStringLiteral("party:%1:%2").arg(cust ? u'C' : u'G').arg(partyId));
    // What is still open on a head. Below zero the party has paid more than was due, and that
    // surplus is the credit; lowering yfk_je by the part used brings the figure back towards zero.
    // The limit of -0.00005 in the query leaves out remainders smaller than half of the fourth
    // decimal.
    const QString a = cust ? QStringLiteral("(YS_je - SS_je - YH_je - yfk_je)") : QStringLiteral("(YF_je - SF_je - YH_je - yfk_je)");
    QSqlQuery q = db.exec(QStringLiteral("select id, Dj_zt, %1 from %2 where %3 = ? and %1 < -0.00005 order by Date_Time, id")
                              .arg(a, cust ? QStringLiteral("PJ_CK") : QStringLiteral("PJ_RK"),
                                   cust ? QStringLiteral("C_id") : QStringLiteral("Provide_id")),
                          {partyId});
    struct Credit { QString id; int zt; tp::Currency credit; };
    std::vector<Credit> credits;
    tp::Currency total;
    while (q.next()) {
        Credit c{q.value(0).toString(), q.value(1).toInt(), -moneyOf(q.value(2))};
        total += c.credit;
        credits.push_back(c);
    }
    q.finish();
    // Checked against the full total before the first update, so a refused amount has not lowered
    // any credit.
    if (amount > total) refuse(QStringLiteral("扣除的预付款大于预付款余额！"), 1);
    tp::Currency rest = amount;
    for (const Credit& c : credits) {
        if (rest.isZero()) break;
        const tp::Currency t = std::min(rest, c.credit);
        db.exec(QStringLiteral("update %1 set yfk_je = yfk_je - ? where id = ?").arg(cust ? QStringLiteral("PJ_CK") : QStringLiteral("PJ_RK")),
                {bindMoney(t), c.id});
        insertAllocation(db, s, newDocId, c.id, dateTime, t, {}, QStringLiteral("预付款扣除"), HeadKind(c.zt));
        rest -= t;
    }
}

// ---------------------------------------------------------------- document heads

namespace {

// The head's insert for one side (the same text for every posting, so it is built once).
struct HeadSql {
    QString insert;
};

// Builds the insert for PJ_CK or PJ_RK, which share their layout but differ in some column names.
// The column order is a contract with the binds in insertHead; the columns PJ_CK has in addition
// come last, so the common part is bound alike for both.
HeadSql headSql(bool sales)
{
    const auto name = [&](const char* customer, const char* supplier) { return QLatin1String(sales ? customer : supplier); };
    QStringList cols{QStringLiteral("id"), QStringLiteral("Dj_zt"), QStringLiteral("Date_Time"), name("C_id", "Provide_id"),
                     name("C_Name", "Provide_Name"), QStringLiteral("W_Name"), QStringLiteral("Personnel_Name"),
                     QStringLiteral("Settlement"), QStringLiteral("bz"), QStringLiteral("U_Name"), QStringLiteral("Chain_ID"),
                     QStringLiteral("InvoiceNO"), name("YS_je", "YF_je"), name("SS_je", "SF_je"), QStringLiteral("YH_je"),
                     QStringLiteral("yfk_je"), name("SS", "SF"), QStringLiteral("YH"), name("ck_jrrq", "rk_jrrq"),
                     name("th_zt", "TH_Zt"), QStringLiteral("sm"), QStringLiteral("TH_ID"), QStringLiteral("dqje")};
    if (sales)
        for (const char* c : {"XS_CB", "HK_Date_Time", "jf", "xf_jf", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "FK_JF", "FK_Zfb", "FK_Wx",
                              "FK_Qt1", "FK_Qt2", "ZfbWx_ID", "POSXS_ZT"})
            cols << QLatin1String(c);
    const QLatin1String table = name("PJ_CK", "PJ_RK");
    HeadSql out;
    QStringList values(cols.size(), QStringLiteral("?"));
    // dqje: the settlement's balance with this head's own payment in it, worked out as the cache of
    // Settlement.dqje adds the head (Caches.cpp); 0 without a settlement on file
    values[cols.indexOf(QStringLiteral("dqje"))] =
        QStringLiteral("coalesce((select round(coalesce(dqje, 0) + ?, 4) from Settlement where Settlement = ?), 0)");
    out.insert = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    return out;
}

} // namespace

void insertHead(Database& db, const PartyHead& h)
{
    const bool sales = h.side == Side::Customer;
    static const HeadSql salesSql = headSql(true), purchaseSql = headSql(false);
    const HeadSql& sql = sales ? salesSql : purchaseSql;
    QVariantList v;
    v.reserve(38);
    // Follows the column order of headSql. The last two values both belong to dqje: the payment,
    // added for a customer and subtracted for a supplier, and then the settlement's name. A null
    // name matches no settlement, which makes dqje 0.
    v << h.id << int(h.djZt) << h.dateTime << h.partyId << h.partyName << h.wName << h.handler << h.settlement << h.bz << h.user << h.chain
      << h.invoiceNo << bindMoney(h.dueJe) << bindMoney(h.paidJe) << bindMoney(h.yhJe) << bindMoney(h.yfkJe) << bindMoney(h.paid)
      << bindMoney(h.yh) << clock::now() << 0 << h.sm << h.thId << bindMoney(sales ? h.paid : -h.paid)
      << (h.settlement.isEmpty() ? QVariant() : QVariant(h.settlement));
    if (sales)
        v << bindMoney(h.xsCb) << h.hkDate << h.jf << h.xfJf << bindMoney(h.fkXj) << bindMoney(h.fkCzk) << bindMoney(h.fkXyk)
          << bindMoney(h.fkDjq) << bindMoney(h.fkJf) << bindMoney(h.fkZfb) << bindMoney(h.fkWx) << bindMoney(h.fkQt1)
          << bindMoney(h.fkQt2) << h.zfbWxId << 1;
    db.exec(sql.insert, v);
}

// ---------------------------------------------------------------- temporary documents

bool isRetired(Database& db, const QString& id)
{
    return db.scalar(QStringLiteral("select count(*) from TempSheet_Retired where id = ?"), {id}).toInt() > 0;
}

// The order a temporary document refers to is stored on its rows; the first row of this kind with
// a DD_ID that is not empty decides.
QString tempDdId(Database& db, const QString& id, tp::MoveKind kind)
{
    const QVariant v = db.scalar(QStringLiteral("select DD_ID from TempSheet where id = ? and zt = ? and DD_ID <> '' limit 1"), {id, tp::zt(kind)});
    return v.isValid() ? v.toString() : QString();
}

// Marks a temporary document as posted, or deletes its rows, and records which document took its
// place. Returns false when the id is empty or unknown, so there was nothing to retire. A document
// that has been retired before is refused, which keeps it from being posted twice.
bool retireTemp(Database& db, const QString& oldId, const std::vector<tp::MoveKind>& kinds, const QString& newId, Retirement how)
{
    if (oldId.isEmpty()) return false;
    std::vector<int> zts;
    for (tp::MoveKind k : kinds) zts.push_back(tp::zt(k));
    const QString cond = QStringLiteral("id = ? and SaveZT in (%1) and zt in (%2)")
                             .arg(how.rejectedToo ? QStringLiteral("0, 2") : QStringLiteral("0"), intList(zts));
    int zt = 0;
    QString ddId;
    {
        // Read before the rows are changed: after a delete neither the kind nor the order's id
        // could be found any more.
        QSqlQuery q = db.exec(QStringLiteral("select zt, DD_ID from TempSheet where %1 limit 1").arg(cond), {oldId});
        if (q.next()) {
            zt = q.value(0).toInt();
            ddId = q.value(1).toString();
        }
    }
    QSqlQuery u = how.deleteRows ? db.exec(QStringLiteral("delete from TempSheet where %1").arg(cond), {oldId})
                             : db.exec(QStringLiteral("update TempSheet set SaveZT = 1 where %1").arg(cond), {oldId});
    // No row in the wanted state. If the id still has rows, or is on the retired list because its
    // rows were deleted, it is refused as already posted; otherwise it never was a temporary
    // document.
    if (u.numRowsAffected() <= 0) {
        const bool exists = db.scalar(QStringLiteral("select count(*) from TempSheet where id = ?"), {oldId}).toInt() > 0;
        if (exists || isRetired(db, oldId)) refuse(QStringLiteral("单据[%1]已经过账，不能重复过账！").arg(oldId), 1);
        return false;
    }
    // This entry outlives deleted rows, and isRetired finds it when the same document comes in
    // again.
    db.exec(QStringLiteral("insert into TempSheet_Retired (id, zt, Gz_ID, Gz_Time) values (?, ?, ?, ?)"), {oldId, zt, newId, clock::now()});
    const bool receipt = zt == tp::zt(tp::MoveKind::Receipt);
    // A receipt also retires the purchase order it was made from, a sale its sales order. The call
    // goes one level deep, as an order is of neither of the two kinds tested here. An order that
    // is already retired is refused in that call, and so ends this posting as well.
    if ((receipt || zt == tp::zt(tp::MoveKind::Sale)) && !ddId.isEmpty() && ddId != oldId)
        retireTemp(db, ddId, {receipt ? tp::MoveKind::PurchaseOrder : tp::MoveKind::SalesOrder}, newId);
    return true;
}

void useLog(Database& db, const QString& user, const QString& content)
{
    db.exec(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (?, ?, ?)"), {clock::now(), user, content});
}

} // namespace srv::ledger
