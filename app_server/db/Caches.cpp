#include "Caches.h"
#include "protocol/Exception.h"
#include "protocol/MovementKinds.h"
#include <QSqlQuery>
#include <atomic>
#include <cmath>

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

// The statements one row brings to one cache: sign +1 adds it (NEW), -1 takes it away (OLD).
QString adjust(const Cache& c, const Source& s, int sign)
{
    const QString row = sign > 0 ? QStringLiteral("NEW") : QStringLiteral("OLD");
    const QString t = L(c.table), col = L(c.column);
    QString out;
    if (c.createsRow && sign > 0) {
        QStringList cols, vals;
        for (size_t i = 0; i < c.key.size(); ++i) { cols << L(c.key[i]); vals << row + u'.' + L(s.key[i]); }
        out += QStringLiteral("insert into %1 (%2) select %3 where %4 <> 0 and not exists (select 1 from %1 where %5);")
                   .arg(t, cols.join(u','), vals.join(u','), contributionOf(s, row), keyMatch(c, s, t, row));
    }
    out += QStringLiteral(" update %1 set %2 = %3 where %4;")
               .arg(t, col, valueExpr(c, QStringLiteral("coalesce(%1, 0) %2 %3").arg(col, sign > 0 ? QStringLiteral("+") : QStringLiteral("-"), contributionOf(s, row))),
                    keyMatch(c, s, t, row));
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

QString keyText(const QSqlQuery& q, int n)
{
    QStringList k;
    for (int i = 0; i < n; ++i) k << q.value(i).toString();
    return k.join(u'/');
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
    const QString when = QStringLiteral("not exists (select 1 from Sys_CacheHold)");
    QStringList out;
    for (const QString& table : tables) {
        QString ins, del;
        QStringList of;
        for (const Cache& c : caches())
            for (const Source& s : c.sources) {
                if (table != L(s.table)) continue;
                ins += adjust(c, s, +1);
                del += adjust(c, s, -1);
                // a cache row that is its own source moves only by its value; its key is renamed with
                // the cache held
                if (table != L(c.table))
                    for (const char* k : s.key) if (!of.contains(L(k))) of << L(k);
                for (const char* col : s.columns) if (!of.contains(L(col))) of << L(col);
            }
        const QString stem = QStringLiteral("tc_") + table.toLower();
        out << d.createTrigger(stem + QStringLiteral("_ins"), table, QStringLiteral("insert"), {}, when, ins);
        out << d.createTrigger(stem + QStringLiteral("_del"), table, QStringLiteral("delete"), {}, when, del);
        out << d.createTrigger(stem + QStringLiteral("_upd"), table, QStringLiteral("update"), of, when, del + ins);
    }
    return out;
}

int rebuild(Database& db, bool write, std::vector<Difference>* differences)
{
    int count = 0;
    for (const Cache& c : caches()) {
        const QString t = L(c.table), col = L(c.column);
        QStringList keys;
        for (const char* k : c.key) keys << t + u'.' + L(k);
        if (c.createsRow) {
            // key combinations that history moves but that have no cache row
            for (const Source& s : c.sources) {
                QStringList srcKeys;
                for (const char* k : s.key) srcKeys << QStringLiteral("src.") + L(k);
                const QString missing = QStringLiteral(" from %1 src where not exists (select 1 from %2 where %3) group by %4 having sum(%5) <> 0")
                                            .arg(L(s.table), t, keyMatch(c, s, t, QStringLiteral("src")), srcKeys.join(u','), contributionOf(s, QStringLiteral("src")));
                if (!write) {
                    // when writing, the rows made here are counted with the values below
                    QSqlQuery q = db.exec(QStringLiteral("select ") + srcKeys.join(u',') + QStringLiteral(", sum(%1)").arg(contributionOf(s, QStringLiteral("src"))) + missing);
                    while (q.next()) {
                        ++count;
                        if (differences) differences->push_back({t + u'.' + col, keyText(q, int(c.key.size())), 0, q.value(int(c.key.size())).toDouble()});
                    }
                } else {
                    QStringList cols;
                    for (const char* k : c.key) cols << L(k);
                    db.exec(QStringLiteral("insert into %1 (%2) select %3").arg(t, cols.join(u','), srcKeys.join(u',')) + missing);
                }
            }
        }
        const QString f = formula(c);
        const QString tolerance = c.money ? QStringLiteral("0.00005") : QStringLiteral("0.0000001");
        const QString differs = QStringLiteral("abs(coalesce(%1.%2, 0) - (%3)) > %4").arg(t, col, f, tolerance);
        QSqlQuery q = db.exec(QStringLiteral("select %1, coalesce(%2.%3, 0), %4 from %2 where %5").arg(keys.join(u','), t, col, f, differs));
        QList<QStringList> rows;
        while (q.next()) {
            ++count;
            if (differences)
                differences->push_back({t + u'.' + col, keyText(q, int(c.key.size())), q.value(int(c.key.size())).toDouble(),
                                        q.value(int(c.key.size()) + 1).toDouble()});
        }
        if (write) db.exec(QStringLiteral("update %1 set %2 = %3 where %4").arg(t, col, f, differs));
    }
    return count;
}

QVariant fromHistory(Database& db, const char* table, const char* column, const QVariantList& key)
{
    for (const Cache& c : caches()) {
        if (qstrcmp(c.table, table) != 0 || qstrcmp(c.column, column) != 0) continue;
        QStringList where;
        for (const char* k : c.key) where << L(k) + QStringLiteral(" = ?");
        return db.scalar(QStringLiteral("select %1 from %2 where %3").arg(formula(c), L(c.table), where.join(QStringLiteral(" and "))), key);
    }
    throw tp::Exception(QStringLiteral("no cache %1.%2").arg(L(table), L(column)));
}

// each hold its own row, so a hold inside another releases only itself
static std::atomic<int> holdNo{0};

Hold::Hold(Database& db) : m_db(db), m_no(++holdNo)
{
    if (!db.inTransaction()) throw tp::Exception(QStringLiteral("the caches are held only inside a transaction"));
    db.exec(QStringLiteral("insert into Sys_CacheHold (Hold) values (?)"), {m_no});
}

Hold::~Hold()
{
    try { m_db.exec(QStringLiteral("delete from Sys_CacheHold where Hold = ?"), {m_no}); } catch (...) {}
}

} // namespace srv::Caches
