#include "Caches.h"
#include "protocol/Exception.h"
#include "protocol/MovementKinds.h"
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace srv::Caches {

namespace {

// The stock effect of a movement row by its kind (protocol/MovementKinds.h); goods kept without
// stock move none.
QString stockEffect()
{
    return QStringLiteral("(case when coalesce((select Kc_SP from PartBasic where PartBasic.P_ID = %1.P_ID), 0) <> 0 then 0 else %2 end)")
        .arg(QStringLiteral("%1"), tp::stockEffectSql(QStringLiteral("%1")));
}

// A terminal sale ("LS…") is the member's, never the customer's of the same code.
#define TERMINAL_SALE "substr(%1.id, 1, 2) = 'LS'"

std::vector<Cache> declare()
{
    std::vector<Cache> c;
    c.push_back({"CustomerBasic", "C_Money", {"C_ID"},
                 {{"PJ_CK", {"C_id"}, {"id", "YS_je", "SS_je", "YH_je", "yfk_je"},
                   "(case when " TERMINAL_SALE " then 0 else coalesce(%1.YS_je, 0) - coalesce(%1.SS_je, 0) - coalesce(%1.YH_je, 0)"
                   " - coalesce(%1.yfk_je, 0) end)"}}});
    c.push_back({"ProvideBasic", "Provide_Money", {"Provide_id"},
                 {{"PJ_RK", {"Provide_id"}, {"YF_je", "SF_je", "YH_je", "yfk_je"},
                   "(coalesce(%1.YF_je, 0) - coalesce(%1.SF_je, 0) - coalesce(%1.YH_je, 0) - coalesce(%1.yfk_je, 0))"}}});
    c.push_back({"Member", "M_Money", {"M_ID"},
                 {{"M_Money", {"M_ID"}, {"M_M_Money", "M_Yh_Money"}, "(coalesce(%1.M_M_Money, 0) + coalesce(%1.M_Yh_Money, 0))"},
                  {"PJ_CK", {"C_id"}, {"id", "FK_Czk"}, "(case when " TERMINAL_SALE " then -coalesce(%1.FK_Czk, 0) else 0 end)"}}});
    c.push_back({"Member", "M_Integral", {"M_ID"},
                 {{"M_Integral", {"M_ID"}, {"Integral"}, "coalesce(%1.Integral, 0)"},
                  {"PJ_CK", {"C_id"}, {"id", "jf", "xf_jf"}, "(case when " TERMINAL_SALE " then coalesce(%1.jf, 0) - coalesce(%1.xf_jf, 0) else 0 end)"}},
                 /*money=*/false});
    c.push_back({"Settlement", "dqje", {"Settlement"},
                 {{"Settlement", {"Settlement"}, {"S_Money"}, "coalesce(%1.S_Money, 0)"},
                  {"Xj_Yh_jl", {"mc"}, {"je"}, "coalesce(%1.je, 0)"},
                  {"PJ_RK", {"Settlement"}, {"SF"}, "(-coalesce(%1.SF, 0))"},
                  {"PJ_CK", {"Settlement"}, {"SS"}, "coalesce(%1.SS, 0)"},
                  {"Fy_Sr_jl", {"Settlement"}, {"je", "zt"}, "(case when %1.zt = 1 then coalesce(%1.je, 0) when %1.zt = 0 then -coalesce(%1.je, 0) else 0 end)"},
                  {"M_Money", {"Settlement"}, {"M_M_Money"}, "coalesce(%1.M_M_Money, 0)"},
                  {"Wxjl", {"Wxjl_Qj_Fkfs"}, {"Wxjl_Qj_je", "Wxjl_Khwxzt"}, "(case when %1.Wxjl_Khwxzt = 3 then coalesce(%1.Wxjl_Qj_je, 0) else 0 end)"}}});
    c.push_back({"Stock", "Part_SL", {"P_ID", "W_Name"},
                 {{"StockChange", {"P_ID", "W_Name"}, {"zt", "ztsm", "sl"}, stockEffect()}},
                 /*money=*/false, /*createsRow=*/true});
    return c;
}

QString L(const char* s) { return QString::fromUtf8(s); }

QString contributionOf(const Source& s, const QString& row) { return QString(s.contribution).arg(row); }

QString keyMatch(const Cache& c, const Source& s, const QString& target, const QString& row)
{
    QStringList parts;
    for (size_t i = 0; i < c.key.size(); ++i) parts << QStringLiteral("%1.%2 = %3.%4").arg(target, L(c.key[i]), row, L(s.key[i]));
    return parts.join(QStringLiteral(" and "));
}

QString valueExpr(const Cache& c, const QString& e)
{
    return c.money ? QStringLiteral("round(%1, 4)").arg(e) : e;
}

// The cache plus what a row brings, as the update sets it: money exactly (Dialect::moneySumSql),
// quantities as summed.
QString added(const Dialect& d, const Cache& c, const QString& cache, const QString& x)
{
    return c.money ? d.moneySumSql(cache, x) : QStringLiteral("%1 + %2").arg(cache, x);
}

// The statements one row brings to one cache: sign +1 adds it (NEW), -1 takes it away (OLD).
QString adjust(const Dialect& d, const Cache& c, const Source& s, int sign)
{
    const QString row = sign > 0 ? QStringLiteral("NEW") : QStringLiteral("OLD");
    const QString t = L(c.table), col = L(c.column);
    QString out;
    if (c.createsRow && sign > 0) {
        QStringList cols, vals, known;
        for (size_t i = 0; i < c.key.size(); ++i) {
            cols << L(c.key[i]);
            vals << row + u'.' + L(s.key[i]);
            known << vals.last() + QStringLiteral(" is not null"); // a row naming no key belongs to no cache row
        }
        out += QStringLiteral("insert into %1 (%2) select %3 where %6 and %4 <> 0 and not exists (select 1 from %1 where %5);")
                   .arg(t, cols.join(u','), vals.join(u','), contributionOf(s, row), keyMatch(c, s, t, row), known.join(QStringLiteral(" and ")));
    }
    const QString x = c.money ? d.moneyCountedSql(contributionOf(s, row)) : contributionOf(s, row);
    out += QStringLiteral(" update %1 set %2 = %3 where %4;")
               .arg(t, col, added(d, c, QStringLiteral("coalesce(%1, 0)").arg(col), sign > 0 ? x : QStringLiteral("-(%1)").arg(x)),
                    keyMatch(c, s, t, row));
    return out;
}

// The rows a statement changed, as its statement trigger sees them.
const QString kNewRows = QStringLiteral("tc_new"), kOldRows = QStringLiteral("tc_old");

// The statement one whole statement's rows bring to one cache: per key, what the new rows
// contribute less what the old rows did, added in one update; a key whose sum is nothing is not
// written, so an update moving a row between keys moves its contribution, and one that changes
// nothing the cache reads writes nothing.
QString adjustAll(const Dialect& dialect, const Cache& c, const Source& s, bool adds, bool removes)
{
    const QString t = L(c.table), col = L(c.column);
    QStringList k, known, match;
    for (size_t i = 0; i < c.key.size(); ++i) {
        k << QStringLiteral("k%1").arg(i);
        known << k.last() + QStringLiteral(" is not null"); // a row naming no key belongs to no cache row
        match << QStringLiteral("%1.%2 = d.%3").arg(t, L(c.key[i]), k.last());
    }
    const auto rows = [&](const QString& table, const QString& alias, bool negated) {
        QStringList cols;
        for (size_t i = 0; i < s.key.size(); ++i) cols << QStringLiteral("%1.%2 as k%3").arg(alias, L(s.key[i])).arg(i);
        const QString x = c.money ? dialect.moneyCountedSql(contributionOf(s, alias)) : contributionOf(s, alias);
        cols << (negated ? QStringLiteral("-(%1)").arg(x) : x) + QStringLiteral(" as x");
        cols << (negated ? QStringLiteral("0 as nw") : QStringLiteral("1 as nw"));
        return QStringLiteral("select %1 from %2 %3").arg(cols.join(QStringLiteral(", ")), table, alias);
    };
    QStringList parts;
    if (adds) parts << rows(kNewRows, QStringLiteral("n"), false);
    if (removes) parts << rows(kOldRows, QStringLiteral("o"), true);
    // "offset 0" keeps the rows a subquery of their own, so each row's contribution is evaluated
    // once, not again for the condition on its sum
    // a key whose sum is nothing is not updated, but still gets its missing cache row below when
    // one of its new rows moves it (mk), as a row trigger makes it
    QString out = QStringLiteral("with a as (select %1, sum(x) as x, max(case when nw = 1 and x <> 0 then 1 else 0 end) as mk "
                                 "from (%2 offset 0) r where %3 group by %1), d as (select * from a where x <> 0)")
                      .arg(k.join(u','), parts.join(QStringLiteral(" union all ")), known.join(QStringLiteral(" and ")));
    if (c.createsRow && adds) {
        // a key the new rows name that has no cache row gets one, holding their sum (the update
        // below sees the rows as they were before this statement, so it never adds twice); as with
        // the row trigger, rows that only go away, or move nothing, make none
        QStringList cols;
        for (size_t i = 0; i < c.key.size(); ++i) cols << L(c.key[i]);
        out += QStringLiteral(", made as (insert into %1 (%2, %3) select %4, %5 from a d where d.mk = 1 and not exists (select 1 from %1 where %6))")
                   .arg(t, cols.join(u','), col, k.join(u','), valueExpr(c, QStringLiteral("d.x")), match.join(QStringLiteral(" and ")));
    }
    out += QStringLiteral(" update %1 set %2 = %3 from d where %4;")
               .arg(t, col, added(dialect, c, QStringLiteral("coalesce(%1.%2, 0)").arg(t, col), QStringLiteral("d.x")), match.join(QStringLiteral(" and ")));
    return out;
}

// The formula of a cache for the row of its table in scope.
QString formula(const Cache& c)
{
    QStringList terms;
    for (const Source& s : c.sources)
        terms << QStringLiteral("coalesce((select sum(%1) from %2 src where %3), 0)")
                     .arg(contributionOf(s, QStringLiteral("src")), L(s.table), keyMatch(c, s, L(c.table), QStringLiteral("src")));
    return valueExpr(c, terms.join(QStringLiteral(" + ")));
}

} // namespace

const std::vector<Cache>& caches()
{
    static const std::vector<Cache> c = declare();
    return c;
}

QStringList triggerSql(const Dialect& d)
{
    // one trigger per source table and event, adjusting every cache that table feeds
    QStringList tables;
    for (const Cache& c : caches())
        for (const Source& s : c.sources)
            if (!tables.contains(L(s.table))) tables << L(s.table);
    const QString when = QStringLiteral("not exists (select 1 from Sys_CacheHold where Hold > 0)");
    const bool perStatement = d.hasStatementTriggers();
    QStringList out;
    for (const QString& table : tables) {
        QString ins, del, insAll, delAll, updAll;
        QStringList of;
        bool ownSource = false;
        for (const Cache& c : caches())
            for (const Source& s : c.sources) {
                if (table != L(s.table)) continue;
                ins += adjust(d, c, s, +1);
                del += adjust(d, c, s, -1);
                if (perStatement) {
                    insAll += adjustAll(d, c, s, true, false);
                    delAll += adjustAll(d, c, s, false, true);
                    updAll += adjustAll(d, c, s, true, true);
                }
                // a cache row that is its own source moves only by its value; its key is renamed with
                // the cache held
                if (table != L(c.table)) {
                    for (const char* k : s.key) if (!of.contains(L(k))) of << L(k);
                } else {
                    ownSource = true;
                }
                for (const char* col : s.columns) if (!of.contains(L(col))) of << L(col);
            }
        const QString stem = QStringLiteral("tc_") + table.toLower();
        if (!perStatement) {
            out << d.createTrigger(stem + QStringLiteral("_ins"), table, QStringLiteral("insert"), {}, when, ins);
            out << d.createTrigger(stem + QStringLiteral("_del"), table, QStringLiteral("delete"), {}, when, del);
            out << d.createTrigger(stem + QStringLiteral("_upd"), table, QStringLiteral("update"), of, when, del + ins);
            continue;
        }
        // A statement trigger does nothing for a statement that touched no row, and on update for one
        // that left every column the caches read as it was (the sale taking its lots, a head's
        // totals written again): the same rows before and after, compared as a whole.
        const auto any = [](const QString& rows) { return QStringLiteral(" and exists (select 1 from %1)").arg(rows); };
        const QString cols = of.join(u',');
        out << d.createStatementTrigger(stem + QStringLiteral("_ins"), table, QStringLiteral("insert"), when + any(kNewRows), insAll,
                                        kNewRows, kOldRows);
        out << d.createStatementTrigger(stem + QStringLiteral("_del"), table, QStringLiteral("delete"), when + any(kOldRows), delAll,
                                        kNewRows, kOldRows);
        if (ownSource) // its key renamed is not a move: the row is paired with itself only row by row
            out << d.createTrigger(stem + QStringLiteral("_upd"), table, QStringLiteral("update"), of, when, del + ins);
        else
            out << d.createStatementTrigger(stem + QStringLiteral("_upd"), table, QStringLiteral("update"),
                                            when + QStringLiteral(" and exists (select %1 from %2 except all select %1 from %3)")
                                                       .arg(cols, kNewRows, kOldRows),
                                            updAll, kNewRows, kOldRows);
    }
    return out;
}

namespace {

// What history gives one cache row: money exactly, quantities as summed. A stored amount past the
// currency range counts as nothing (the triggers count it so too); a sum past it is kept as such.
struct Total {
    __int128 money = 0; // ten-thousandths
    double qty = 0;
    std::optional<tp::Currency> amount() const
    {
        if (money > tp::Currency::max().raw() || money < -tp::Currency::max().raw()) return std::nullopt;
        return tp::Currency::fromRaw(qint64(money));
    }
};
using Totals = QHash<QString, Total>; // by the cache key, "\x1f"-joined

// Adds to t the exact sum of a group's amounts, read from the aggregate columns of
// Dialect::moneyTotalSql at `at`; a group past the range counts past it on its side, whatever else
// the key has.
void addGroupTotal(const Dialect& d, const QSqlQuery& q, int at, Total& t)
{
    if (const auto m = d.moneyTotalOf(q, at)) t.money += m->raw();
    else t.money += __int128(tp::Currency::max().raw()) * (q.value(at).toString().startsWith(u'-') ? -4 : 4);
}

QString joinedKey(const QStringList& parts) { return parts.join(QChar(0x1f)); }

// A stored amount, read exactly; nullopt for one that is none (past the range, or text).
std::optional<tp::Currency> storedAmount(const QVariant& v)
{
    if (v.isNull()) return tp::Currency();
    if (v.metaType().id() == QMetaType::QString) return tp::Currency::parse(v.toString());
    try {
        return moneyOf(v);
    } catch (const tp::Exception&) {
        return std::nullopt;
    }
}

// The value a money cache should hold: history's sum as the engine stores it; the nearest end of
// the range for a sum past it, which no column keeps.
tp::Currency moneyFor(const Dialect& d, const Total& t)
{
    if (const auto a = t.amount()) return d.asStored(*a);
    return d.asStored(t.money > 0 ? tp::Currency::max() : -tp::Currency::max());
}

bool differs(const Dialect& d, const Cache& c, const QVariant& stored, const Total& t)
{
    if (c.money) {
        const auto s = storedAmount(stored);
        return !s || !t.amount() || *s != moneyFor(d, t);
    }
    return std::fabs(stored.toDouble() - t.qty) > 1e-7;
}

bool isZero(const Cache& c, const Total& t) { return c.money ? t.money == 0 : std::fabs(t.qty) <= 1e-7; }

QVariant bound(const Dialect& d, const Cache& c, const Total& t) { return c.money ? bindMoney(moneyFor(d, t)) : QVariant(t.qty); }

double shown(const Cache& c, const Total& t) { return c.money ? double(t.money) / tp::Currency::Scale : t.qty; }

// Every cache's formula over history for every key history names: one grouped pass per source
// table, grouped by every key column any of its caches reads.
std::vector<Totals> totalsFromHistory(Database& db)
{
    const Dialect& d = db.dialect();
    const std::vector<Cache>& all = caches();
    std::vector<Totals> totals(all.size());
    QStringList tables;
    for (const Cache& c : all)
        for (const Source& s : c.sources)
            if (!tables.contains(L(s.table))) tables << L(s.table);
    for (const QString& table : tables) {
        struct Part {
            size_t cache;
            std::vector<int> key; // positions in `keys`
            int at = 0;           // its sums' first position after the keys
        };
        QStringList keys, sums;
        std::vector<Part> parts;
        for (size_t ci = 0; ci < all.size(); ++ci)
            for (const Source& s : all[ci].sources) {
                if (table != L(s.table)) continue;
                Part part{ci, {}, int(sums.size())};
                for (const char* k : s.key) {
                    const QString col = QStringLiteral("src.") + L(k);
                    if (!keys.contains(col)) keys << col;
                    part.key.push_back(int(keys.indexOf(col)));
                }
                const QString x = contributionOf(s, QStringLiteral("src"));
                if (all[ci].money) sums << d.moneyTotalSql(x);
                else sums << QStringLiteral("sum(%1)").arg(x);
                parts.push_back(std::move(part));
            }
        QSqlQuery q = db.exec(QStringLiteral("select %1, %2 from %3 src group by %1").arg(keys.join(u','), sums.join(u','), table));
        const int nk = int(keys.size());
        while (q.next()) {
            for (const Part& part : parts) {
                QStringList k;
                bool null = false;
                for (int at : part.key) {
                    const QVariant v = q.value(at);
                    if (v.isNull()) null = true; // matches no cache row
                    k << v.toString();
                }
                if (null) continue;
                Total& t = totals[part.cache][joinedKey(k)];
                if (all[part.cache].money) addGroupTotal(d, q, nk + part.at, t);
                else t.qty += q.value(nk + part.at).toDouble();
            }
        }
    }
    return totals;
}

constexpr int kBatchRows = 400;

using KeyedValues = std::vector<std::pair<QStringList, QVariant>>;

// Runs `sql` (its %1 the batch's "(?, …, ?), …" tuples of key values and value) once per batch of rows.
void inBatches(Database& db, const KeyedValues& rows, int width, const QString& sql)
{
    const QString tuple = u'(' + QStringList(width, QStringLiteral("?")).join(u',') + u')';
    for (size_t from = 0; from < rows.size(); from += kBatchRows) {
        const size_t to = std::min(rows.size(), from + kBatchRows);
        QStringList tuples;
        QVariantList binds;
        for (size_t r = from; r < to; ++r) {
            tuples << tuple;
            for (const QString& k : rows[r].first) binds << k;
            binds << rows[r].second;
        }
        db.exec(sql.arg(tuples.join(u',')), binds);
    }
}

// Sets the cache of each listed key to its value.
void writeValues(Database& db, const Cache& c, const KeyedValues& rows)
{
    const QString t = L(c.table);
    QStringList names, match;
    for (size_t i = 0; i < c.key.size(); ++i) {
        names << QStringLiteral("k%1").arg(i);
        match << QStringLiteral("%1.%2 = v.k%3").arg(t, L(c.key[i])).arg(i);
    }
    inBatches(db, rows, int(c.key.size()) + 1,
              QStringLiteral("with v(%1, x) as (values %3) update %2 set %4 = v.x from v where %5")
                  .arg(names.join(u','), t, QStringLiteral("%1"), L(c.column), match.join(QStringLiteral(" and "))));
}

// Creates the cache rows of the listed keys with their values.
void insertRows(Database& db, const Cache& c, const KeyedValues& rows)
{
    QStringList cols;
    for (const char* k : c.key) cols << L(k);
    cols << L(c.column);
    inBatches(db, rows, int(cols.size()), QStringLiteral("insert into %1 (%2) values %3").arg(L(c.table), cols.join(u','), QStringLiteral("%1")));
}

} // namespace

int rebuild(Database& db, bool write, std::vector<Difference>* differences)
{
    const Dialect& d = db.dialect();
    const std::vector<Cache>& all = caches();
    std::vector<Totals> totals = totalsFromHistory(db);
    int count = 0;
    for (size_t ci = 0; ci < all.size(); ++ci) {
        const Cache& c = all[ci];
        Totals& want = totals[ci];
        const QString t = L(c.table), col = L(c.column);
        QStringList keys;
        for (const char* k : c.key) keys << L(k);
        KeyedValues updates, inserts;
        QSet<QString> seen;
        {
            QSqlQuery q = db.exec(QStringLiteral("select %1, %2 from %3").arg(keys.join(u','), c.money ? d.moneyTextSql(col) : col, t));
            const int nk = int(keys.size());
            while (q.next()) {
                QStringList k;
                bool null = false;
                for (int i = 0; i < nk; ++i) {
                    null = null || q.value(i).isNull();
                    k << q.value(i).toString();
                }
                if (null) continue; // no history can name it
                const QString jk = joinedKey(k);
                seen.insert(jk);
                const Total f = want.value(jk);
                const QVariant stored = q.value(nk);
                if (!differs(d, c, stored, f)) continue;
                ++count;
                if (differences) differences->push_back({t + u'.' + col, k.join(u'/'), stored.toDouble(), shown(c, f), c.money && !f.amount()});
                if (write) updates.emplace_back(k, bound(d, c, f));
            }
        }
        if (c.createsRow) {
            // keys that history moves but that have no cache row
            for (auto it = want.cbegin(); it != want.cend(); ++it) {
                if (seen.contains(it.key()) || isZero(c, it.value())) continue;
                const QStringList k = it.key().split(QChar(0x1f));
                ++count;
                if (differences) differences->push_back({t + u'.' + col, k.join(u'/'), 0, shown(c, it.value()), c.money && !it.value().amount()});
                if (write) inserts.emplace_back(k, bound(d, c, it.value()));
            }
        }
        if (write) {
            writeValues(db, c, updates);
            insertRows(db, c, inserts);
        }
    }
    return count;
}

QVariant fromHistory(Database& db, const char* table, const char* column, const QVariantList& key)
{
    for (const Cache& c : caches()) {
        if (qstrcmp(c.table, table) != 0 || qstrcmp(c.column, column) != 0) continue;
        QStringList where;
        for (const char* k : c.key) where << L(k) + QStringLiteral(" = ?");
        if (!c.money)
            return db.scalar(QStringLiteral("select %1 from %2 where %3").arg(formula(c), L(c.table), where.join(QStringLiteral(" and "))), key);
        if (!db.scalar(QStringLiteral("select 1 from %1 where %2").arg(L(c.table), where.join(QStringLiteral(" and "))), key).isValid()) return {};
        // money added as the rebuild adds it, source by source
        const Dialect& d = db.dialect();
        Total t;
        for (const Source& s : c.sources) {
            QStringList match;
            for (const char* k : s.key) match << QStringLiteral("src.") + L(k) + QStringLiteral(" = ?");
            QSqlQuery q = db.exec(QStringLiteral("select %1 from %2 src where %3")
                                      .arg(d.moneyTotalSql(contributionOf(s, QStringLiteral("src"))).join(u','), L(s.table), match.join(QStringLiteral(" and "))),
                                  key);
            if (q.next()) addGroupTotal(d, q, 0, t);
        }
        return bindMoney(moneyFor(d, t));
    }
    throw tp::Exception(QStringLiteral("no cache %1.%2").arg(L(table), L(column)));
}

// The holds are counted on the table's one row, so a hold inside another releases only itself. A
// row written and deleted for each hold would leave PostgreSQL a dead row at every posting, which
// each trigger's test then walked until the table was vacuumed; an update of the one row leaves
// nothing behind.
Hold::Hold(Database& db) : m_db(db)
{
    if (!db.inTransaction()) throw tp::Exception(QStringLiteral("the caches are held only inside a transaction"));
    db.exec(QStringLiteral("update Sys_CacheHold set Hold = Hold + ?"), {1});
}

Hold::~Hold()
{
    try { m_db.exec(QStringLiteral("update Sys_CacheHold set Hold = Hold - ?"), {1}); } catch (...) {}
}

} // namespace srv::Caches
