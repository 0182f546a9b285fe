#include "Rules.h"
#include "Database.h"
#include "Schema.h"
#include <QHash>

namespace srv::Rules {

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

QString ruleName(const char* table, const QString& what) { return (QStringLiteral("ck_") + L(table) + u'_' + what).toLower(); }

// Every money column keeps an amount within the currency range, as the engine stores it.
RowRule moneyRule(const Dialect& d, const TableDef& t, const ColumnDef& c)
{
    const QString col = L(c.name), bound = d.moneyBoundSql();
    return {ruleName(t.name, col), {col}, QStringLiteral("%1") + col + QStringLiteral(" between -%1 and %1").arg(bound),
            tp::Currency::outOfRangeText(L(t.name) + u'.' + col)};
}

// The largest amount the pickup dialog's boxes take: fourteen whole digits, so that no settlement
// alone comes near the range a balance must stay in.
const char* const kSettlementMost = "99999999999999.99";

// A repair settlement books its amount into the account it names (the Settlement.dqje cache):
// the account exists, the amount and the technician's commission are not below 0 and no more than
// a shop can type, and its dates are real dates ('' until the stage writes them).
std::vector<RowRule> repairRules(const Dialect& d, const TableDef& t)
{
    std::vector<RowRule> out;
    const struct {
        const char* column;
        const char* caption;
    } amounts[] = {{"Wxjl_Qj_je", "结算金额"}, {"Wxjl_Qj_Ygtc", "提成金额"}};
    for (const auto& a : amounts)
        out.push_back({ruleName(t.name, L(a.column) + QStringLiteral("_amount")), {L(a.column)},
                       QStringLiteral("%1") + L(a.column) + QStringLiteral(" between 0 and ") + L(kSettlementMost),
                       QStringLiteral("%1不能小于0，也不能大于%2！").arg(QString::fromUtf8(a.caption), L(kSettlementMost))});
    out.push_back({ruleName(t.name, QStringLiteral("wxjl_qj_fkfs_account")), {QStringLiteral("Wxjl_Qj_Fkfs")},
                   QStringLiteral("coalesce(%1Wxjl_Qj_Fkfs, '') = '' or exists (select 1 from Settlement s where s.Settlement = %1Wxjl_Qj_Fkfs)"),
                   QStringLiteral("结算的付款方式不存在！"), /*readsOtherTables=*/true});
    out.push_back({ruleName(t.name, QStringLiteral("wxjl_qj_fkfs_given")), {QStringLiteral("Wxjl_Qj_je"), QStringLiteral("Wxjl_Qj_Fkfs")},
                   QStringLiteral("coalesce(%1Wxjl_Qj_je, 0) = 0 or coalesce(%1Wxjl_Qj_Fkfs, '') <> ''"),
                   QStringLiteral("付款方式不能为空，请选择！")});
    for (const ColumnDef& c : t.columns) {
        if (c.type != ColType::Date) continue;
        const QString col = L(c.name);
        out.push_back({ruleName(t.name, col + QStringLiteral("_date")), {col},
                       QStringLiteral("%1") + col + QStringLiteral(" = '' or ") + d.machineDateSql(QStringLiteral("%1") + col),
                       QStringLiteral("日期不正确：%1.%2").arg(L(t.name), col)});
    }
    return out;
}

} // namespace

std::vector<std::pair<QString, std::vector<RowRule>>> rules(const Dialect& d)
{
    std::vector<std::pair<QString, std::vector<RowRule>>> out;
    for (const TableDef& t : schemaTables()) {
        std::vector<RowRule> r;
        for (const ColumnDef& c : t.columns)
            if (c.type == ColType::Money) r.push_back(moneyRule(d, t, c));
        if (qstrcmp(t.name, "Wxjl") == 0)
            for (RowRule& x : repairRules(d, t)) r.push_back(std::move(x));
        if (!r.empty()) out.emplace_back(L(t.name), std::move(r));
    }
    return out;
}

QStringList sql(const Dialect& d)
{
    QStringList out;
    for (const auto& [table, r] : rules(d)) out << d.createRules(table, r);
    return out;
}

QStringList pastTheRange(Database& db)
{
    const QString bound = db.dialect().moneyBoundSql();
    QStringList out;
    for (const TableDef& t : schemaTables()) {
        QStringList cols, counts;
        for (const ColumnDef& c : t.columns) {
            if (c.type != ColType::Money) continue;
            cols << L(c.name);
            counts << QStringLiteral("sum(case when %1 between -%2 and %2 or %1 is null then 0 else 1 end)").arg(L(c.name), bound);
        }
        if (cols.isEmpty()) continue;
        QSqlQuery q = db.exec(QStringLiteral("select %1 from %2").arg(counts.join(u','), L(t.name)));
        if (!q.next()) continue;
        for (int i = 0; i < cols.size(); ++i)
            if (const qint64 n = q.value(i).toLongLong(); n > 0) out << QStringLiteral("%1.%2(%3)").arg(L(t.name), cols[i]).arg(n);
    }
    return out;
}

QString explain(const QString& text)
{
    // names and messages are the same on both engines
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> m;
        for (const auto& [table, r] : rules(dialectOf(Engine::SQLite)))
            for (const RowRule& x : r) m.insert(x.name, x.message);
        return m;
    }();
    // PostgreSQL names a broken check: … violates check constraint "ck_…"
    static const QString quoted = QStringLiteral("check constraint \"");
    if (const qsizetype at = text.indexOf(quoted); at >= 0) {
        const qsizetype from = at + quoted.size(), to = text.indexOf(u'"', from);
        if (to > from) {
            const auto it = byName.constFind(text.mid(from, to - from));
            if (it != byName.cend()) return *it;
        }
    }
    // a trigger's refusal is its message inside the engine's words; the longest that fits
    QString best;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (it->size() > best.size() && text.contains(*it)) best = *it;
    if (!best.isEmpty()) return best;
    // past what numeric(19,4) holds, before any check sees it
    if (text.contains(QStringLiteral("numeric field overflow"))) return tp::Currency::outOfRangeText();
    return text;
}

} // namespace srv::Rules
