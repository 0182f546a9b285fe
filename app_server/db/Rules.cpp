#include "Rules.h"
#include "Database.h"
#include "Schema.h"
#include "protocol/InputLimits.h"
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

// A memo keeps at most this many characters: more than any box a form has (a mass message's
// numbers of every member, a log line), so that no statement stores megabytes in one cell.
constexpr int kMemoMost = 1000000;

// The names a user knows the text columns by, where a form asks for them.
QString captionOf(const QString& column)
{
    static const QHash<QString, QString> byColumn = [] {
        const char* const pairs[][2] = {
            {"bz", "备注"}, {"c_bz", "备注"}, {"m_bz", "备注"}, {"p_bz", "备注"}, {"m_m_bz", "备注"}, {"provide_bz", "备注"},
            {"personnel_bz", "备注"}, {"chain_bz", "备注"}, {"tc_bz", "备注"}, {"wxd_bz", "备注"}, {"wxxm_bz", "备注"},
            {"wxxmjl_bz", "备注"}, {"integral_bz", "备注"}, {"spbz", "备注"}, {"dj_bz", "备注"}, {"sm", "说明"},
            {"c_id", "客户编号"}, {"c_name", "客户名称"}, {"c_nameshort", "简码"}, {"c_linkman", "联系人"}, {"c_tel", "联系电话"},
            {"c_address", "地址"}, {"c_fax", "传真"}, {"c_net", "网址"}, {"c_postalcode", "邮编"},
            {"provide_id", "供货商编号"}, {"provide_name", "供货商名称"}, {"provide_nameshort", "简码"},
            {"provide_linkman", "联系人"}, {"provide_tel", "联系电话"}, {"provide_address", "地址"},
            {"m_id", "会员卡号"}, {"m_name", "会员姓名"}, {"m_nameshort", "简码"}, {"m_tel", "联系电话"}, {"m_address", "地址"},
            {"m_credentials", "证件号码"}, {"m_type", "会员类型"}, {"m_t_name", "会员类型"}, {"m_pass", "密码"},
            {"p_id", "商品编号"}, {"p_name", "商品名称"}, {"p_nameshort", "简码"}, {"p_tm", "条码"}, {"p_unit", "单位"},
            {"p_brand", "品牌"}, {"p_specifications", "规格"}, {"p_type", "商品类别"}, {"p_address", "产地"},
            {"t_p_unit", "单位"}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}, {"w_name", "仓库"}, {"w_name1", "调入仓库"},
            {"personnel_id", "员工编号"}, {"personnel_name", "经手人"}, {"personnel_nameshort", "简码"},
            {"personnel_section", "部门"}, {"ygmc", "经手人"}, {"settlement", "付款方式"}, {"fkfs", "付款方式"},
            {"mc", "名称"}, {"type_name", "类别名称"}, {"notename", "类别名称"}, {"chain_name", "分店名称"},
            {"chain_tel", "联系电话"}, {"chain_address", "地址"}, {"invoiceno", "发票号"}, {"u_name", "操作员"},
            {"wxjl_khmc", "客户名称"}, {"wxjl_lxr", "联系人"}, {"wxjl_lxdh", "联系电话"}, {"wxjl_lxdz", "联系地址"},
            {"wxjl_ch", "串号"}, {"wxjl_ys", "颜色"}, {"wxjl_spmc", "机型"}, {"wxjl_pz", "配置"}, {"wxjl_gzsm", "故障说明"},
            {"wxjl_spbz", "备注"}, {"wxjl_wxbz", "备注"}, {"wxjl_qj_bz", "备注"}, {"wxjl_fc_bz", "备注"}, {"wxjl_fh_bz", "备注"},
            {"wxjl_gj_bz", "备注"}, {"wxjl_pg_bz", "备注"}, {"wxjl_wg_bz", "备注"}, {"wxxm_id", "维修编号"},
            {"wxxm_mc", "维修名称"}, {"wxd_mc", "维修点名称"}, {"wxd_lxr", "联系人"}, {"wxd_lxdh", "联系电话"},
            {"wxd_lxdz", "联系地址"},
        };
        QHash<QString, QString> m;
        for (const auto& p : pairs) m.insert(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
        return m;
    }();
    return byColumn.value(column.toLower());
}

// The most characters a text column's rule lets in: a column's own size, or the widest column of
// the same name where the name is kept in several tables (a code or name copied from its own table
// into a document fits the document); a memo kMemoMost.
int textMost(const TableDef& t, const ColumnDef& c)
{
    if (c.type == ColType::Memo) return kMemoMost;
    // an operator's rights strings hold a character per item of their group, more than the packets'
    // size says for the larger groups
    if (qstrcmp(t.name, "Users") == 0 && qstrnicmp(c.name, "U_", 2) == 0 && qstricmp(c.name, "U_Name") != 0 && qstricmp(c.name, "U_Pass") != 0)
        return std::max(c.size, 255);
    static const QHash<QString, int> widest = [] {
        QHash<QString, int> m;
        for (const TableDef& t : schemaTables())
            for (const ColumnDef& x : t.columns)
                if (x.type == ColType::Text) {
                    int& w = m[L(x.name).toLower()];
                    w = std::max(w, x.size);
                }
        return m;
    }();
    return widest.value(L(c.name).toLower(), c.size);
}

// A text column keeps no more characters than textMost; the message names the column as the form
// does.
RowRule textRule(const TableDef& t, const ColumnDef& c)
{
    const QString col = L(c.name), caption = captionOf(col);
    const int most = textMost(t, c);
    const QString message = caption.isEmpty() ? QStringLiteral("输入的文字不能超过%1个字符！").arg(most)
                                              : QStringLiteral("%1不能超过%2个字符！").arg(caption).arg(most);
    return {ruleName(t.name, col + QStringLiteral("_size")), {col}, QStringLiteral("length(%1") + col + QStringLiteral(") <= %1").arg(most),
            message};
}

// The largest amount the pickup dialog's boxes take (tp::kLargestEntryUnits), as every money box.
const QString kSettlementMost = QString::number(tp::kLargestEntryUnits);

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
                       QStringLiteral("%1") + L(a.column) + QStringLiteral(" between 0 and ") + kSettlementMost,
                       QStringLiteral("%1不能小于0，也不能大于%2！").arg(QString::fromUtf8(a.caption), kSettlementMost)});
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
            else if ((c.type == ColType::Text && c.size > 0) || c.type == ColType::Memo) r.push_back(textRule(t, c));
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
