/*
 * Keeps summary tables in step with the movement and sales head rows they add up, by generating
 * the SQL that creates, maintains, rebuilds and checks them. Everything comes from one declared
 * list of summaries: each names its key and sum expressions over a source row, and the table,
 * trigger, rebuild and comparison statements are built by putting a row alias into those
 * expressions. A writer may instead total its own movements in memory with Added, send the
 * resulting upserts, and hold the insert triggers with Held meanwhile. That path repeats the SQL
 * expressions in C++, so both must change together.
 */
#include "Summaries.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace srv::Summaries {

namespace {

// The expression is a template: the %1 in it becomes NEW, OLD, a transition table's alias or src,
// so a single text serves the triggers and the rebuild alike.
struct Column {
    const char* name;
    QString expr; // SQL over the source row, written %1.column
};

// The order of the columns here is the order of the values in every generated statement: keys,
// then the count n, then quantities, then money, then Last_Time where it is kept. Leaving out the
// last member gives a summary without a latest time.
struct Summary {
    const char* table;
    const char* source;
    std::vector<Column> keys;
    std::vector<Column> quantities; // summed as they are
    std::vector<Column> money;      // summed in ten-thousandths
    QStringList reads;              // the source columns the keys and sums read
    // The latest Date_Time of the rows (Last_Time), made again from the source where rows go
    // (the source rows `src` of the summary row, matched on its key by `latestMatch`); none when empty.
    QString latestMatch;
};

// A null becomes an empty text, because the key columns are declared not null and form the primary
// key that the upserts conflict on. The %1 stays in the result for the row alias to be filled in
// later.
QString text(const char* column) { return QStringLiteral("coalesce(%1.") + QLatin1String(column) + QStringLiteral(", '')"); }
QString number(const char* column) { return QStringLiteral("coalesce(%1.") + QLatin1String(column) + QStringLiteral(", 0)"); }
// A Date_Time of '2024-03-05 10:20:00' gives '2024-03-05' here and '2024-03-01' from kMonth, so
// both levels share one text format for Sum_Day.
const QString kDay = QStringLiteral("coalesce(substr(%1.Date_Time, 1, 10), '')");
const QString kMonth = QStringLiteral("coalesce(substr(%1.Date_Time, 1, 7) || '-01', '')");

// A new key or sum on StockChange also needs its branch in ownKey, ownQuantity or ownProduct, and
// every source column it reads must be in the list of reads.
std::vector<Summary> declare()
{
    // The update triggers act only when one of these columns changes. A column used in an
    // expression but absent here could change without the sums following it.
    const QStringList moveReads{"Date_Time", "W_Name", "Chain_ID", "P_ID", "T_P_Unit", "zt", "DW_ID", "DW_Name", "Personnel_Name",
                                "U_Name", "sl", "dj", "dzl", "cb"};
    // With dj 2.5, dzl 0.8 and sl -4, je is -8, aje 8, js -10 and ajs 10: the sums starting with a
    // take the size of sl, so movements in opposite directions do not cancel in them.
    const std::vector<Column> goodsSums{{"je", "%1.dj * %1.dzl * %1.sl"},       {"aje", "%1.dj * %1.dzl * abs(%1.sl)"},
                                        {"js", "%1.dj * %1.sl"},                 {"ajs", "%1.dj * abs(%1.sl)"},
                                        {"cb", "%1.cb * %1.sl"}};
    const std::vector<Column> qty{{"sl", "coalesce(%1.sl, 0)"}, {"asl", "abs(coalesce(%1.sl, 0))"}};
    std::vector<Summary> s;
    // The two levels differ only in the table name and the Sum_Day expression. Added::add tells
    // them apart by the _Month ending of the name, so that ending has to stay.
    for (const bool month : {false, true}) {
        const QString d = month ? kMonth : kDay;
        s.push_back({month ? "Sum_Goods_Month" : "Sum_Goods_Day", "StockChange",
                     {{"Sum_Day", d}, {"W_Name", text("W_Name")}, {"Chain_ID", text("Chain_ID")}, {"P_ID", text("P_ID")},
                      {"T_P_Unit", text("T_P_Unit")}, {"zt", number("zt")}},
                     qty, goodsSums, moveReads});
        s.push_back({month ? "Sum_Party_Month" : "Sum_Party_Day", "StockChange",
                     {{"Sum_Day", d}, {"W_Name", text("W_Name")}, {"DW_ID", text("DW_ID")}, {"DW_Name", text("DW_Name")}, {"zt", number("zt")}},
                     qty,
                     {{"je", "%1.dj * %1.dzl * %1.sl"}, {"aje", "%1.dj * %1.dzl * abs(%1.sl)"}, {"cb", "%1.cb * %1.sl"}},
                     moveReads});
    }
    s.push_back({"Sum_Staff_Day", "StockChange",
                 {{"Sum_Day", kDay}, {"W_Name", text("W_Name")}, {"Personnel_Name", text("Personnel_Name")}, {"U_Name", text("U_Name")},
                  {"zt", number("zt")}},
                 {{"sl", "coalesce(%1.sl, 0)"}},
                 {{"je", "%1.dj * %1.dzl * %1.sl"}, {"cb", "%1.cb * %1.sl"}},
                 moveReads});
    // the last movement of each goods and kind, per supplier for receipts: the goods sales analysis
    const QString supplier = QStringLiteral("(case when %1.zt = 2 then coalesce(%1.DW_Name, '') else '' end)");
    // This summary has no quantities or money, only n and Last_Time. Its match condition ties
    // source rows to a summary row, with DW_Name compared only for zt 2 because the key leaves it
    // empty for the other kinds.
    s.push_back({"Sum_Last", "StockChange",
                 {{"P_ID", text("P_ID")}, {"zt", number("zt")}, {"DW_Name", supplier}},
                 {},
                 {},
                 {"P_ID", "zt", "DW_Name", "Date_Time"},
                 QStringLiteral("src.P_ID = %1.P_ID and src.zt = %1.zt and (%1.zt <> 2 or src.DW_Name = %1.DW_Name)")});
    QStringList headReads{"Date_Time", "W_Name", "Chain_ID", "U_Name", "Dj_zt"};
    std::vector<Column> heads;
    // Each of these columns is summed as it stands, so one loop puts it both among the sums and
    // among the columns the update trigger watches.
    for (const char* c : {"YS_je", "SS_je", "YH_je", "yfk_je", "XS_CB", "SS", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "FK_JF", "FK_wx",
                          "FK_zfb", "FK_qt1"}) {
        heads.push_back({c, QStringLiteral("%1.") + QLatin1String(c)});
        headReads << QLatin1String(c);
    }
    s.push_back({"Sum_Head_Day", "PJ_CK",
                 {{"Sum_Day", kDay}, {"W_Name", text("W_Name")}, {"Chain_ID", text("Chain_ID")}, {"U_Name", text("U_Name")},
                  {"Dj_zt", number("Dj_zt")}},
                 {},
                 heads,
                 headReads});
    return s;
}

// Built at the first call and never changed afterwards, so a position in this list can identify a
// summary; Added::Rows relies on that.
const std::vector<Summary>& all()
{
    static const std::vector<Summary> s = declare();
    return s;
}

QString L(const char* s) { return QString::fromLatin1(s); }

// A row's money in ten-thousandths, rounded once where the row is read, as the balances read it
// (an amount past the range, kept from before the rules, counts as nothing).
QString tenThousandths(const QString& e, Engine engine) { return dialectOf(engine).moneyTenThousandthsSql(QStringLiteral("(%1)").arg(e)); }

QStringList keyNames(const Summary& s)
{
    QStringList k;
    for (const Column& c : s.keys) k << L(c.name);
    return k;
}

// The count comes first, then quantities, then money. rowValues and Added::statements give their
// values in this same order, and they are matched by position, not by name.
QStringList sumNames(const Summary& s)
{
    QStringList v{QStringLiteral("n")};
    for (const Column& c : s.quantities) v << L(c.name);
    for (const Column& c : s.money) v << L(c.name);
    return v;
}

// Last_Time where the summary keeps its rows' latest time.
QStringList latestNames(const Summary& s) { return s.latestMatch.isEmpty() ? QStringList() : QStringList{QStringLiteral("Last_Time")}; }
const QString kLatest = QStringLiteral("coalesce(%1.Date_Time, '')");

// The latest time of the summary row of `table` (in scope) made again from its source rows.
QString latestAgain(const Summary& s, const QString& table)
{
    // The maximum over no rows is null, which the coalesce turns into the empty text that the not
    // null column requires.
    return QStringLiteral("Last_Time = coalesce((select max(src.Date_Time) from %1 src where %2), '')").arg(L(s.source), s.latestMatch.arg(table));
}

// The key values of the row `row`, then its count (`one`) and sums, each negated with `sign` -1,
// then its time where the latest is kept.
QStringList rowValues(const Summary& s, const QString& row, int sign, Engine e)
{
    QStringList out;
    for (const Column& c : s.keys) out << QString(c.expr).arg(row);
    // Only the count and the sums take the sign. The keys must stay as they are to find the same
    // summary row, and a latest time cannot be subtracted, so it is read again from the source
    // instead.
    const QString neg = sign < 0 ? QStringLiteral("-") : QString();
    out << neg + QStringLiteral("1");
    for (const Column& c : s.quantities) out << neg + u'(' + QString(c.expr).arg(row) + u')';
    for (const Column& c : s.money) out << neg + tenThousandths(QString(c.expr).arg(row), e);
    if (!s.latestMatch.isEmpty()) out << kLatest.arg(row);
    return out;
}

QString createTable(const Summary& s, Engine e)
{
    QStringList defs;
    // The two kind columns are the only integer keys; the rest are texts, Sum_Day included.
    for (const Column& c : s.keys)
        defs << L(c.name) + (qstrcmp(c.name, "zt") == 0 || qstrcmp(c.name, "Dj_zt") == 0 ? QStringLiteral(" integer not null")
                                                                                           : QStringLiteral(" text not null"));
    // PostgreSQL's plain integer has 32 bits and would end at 2147483647 ten-thousandths, which is
    // 214748.3647, so counts and money take bigint there. SQLite's integer already holds 64 bits.
    const QString big = e == Engine::PostgreSQL ? QStringLiteral(" bigint not null") : QStringLiteral(" integer not null");
    const QString real = e == Engine::PostgreSQL ? QStringLiteral(" double precision not null") : QStringLiteral(" real not null");
    defs << QStringLiteral("n") + big;
    for (const Column& c : s.quantities) defs << L(c.name) + real;
    for (const Column& c : s.money) defs << L(c.name) + big;
    for (const QString& c : latestNames(s)) defs << c + QStringLiteral(" text not null");
    // The primary key is what every "on conflict" clause names, so it must list exactly the key
    // columns.
    defs << QStringLiteral("primary key (%1)").arg(keyNames(s).join(u','));
    return QStringLiteral("create table if not exists %1 (%2)").arg(L(s.table), defs.join(QStringLiteral(", ")));
}

// Adds the grouped rows of `rows` (a select giving the key values, count and sums) to the table,
// then drops the rows that `removed` (the rows taken away, if any) emptied.
QString addRows(const Summary& s, const QString& rows, const QString& removed)
{
    const QStringList k = keyNames(s), v = sumNames(s);
    QStringList set, nonZero;
    for (const QString& c : v) {
        set << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, L(s.table));
        // A group whose sums all come to zero is left out of the upsert. An update that changes
        // only U_Name gives n = 1 - 1 = 0 and zero sums in Sum_Goods_Day, so that summary row is
        // neither written nor locked.
        nonZero << QStringLiteral("sum(%1) <> 0").arg(c);
    }
    QStringList sums;
    for (const QString& c : v) sums << QStringLiteral("sum(%1)").arg(c);
    for (const QString& c : latestNames(s)) {
        sums << QStringLiteral("max(%1)").arg(c);
        set << QStringLiteral("%1 = greatest(%2.%1, excluded.%1)").arg(c, L(s.table));
    }
    QStringList match;
    for (const QString& c : k) match << QStringLiteral("%1.%2 = d.%2").arg(L(s.table), c);
    const QStringList cols = v + latestNames(s);
    // in key order: postings side by side that meet on summary rows then lock them in one order,
    // where the order of a hashed grouping would let each hold a row the other waits for
    QString out = QStringLiteral("insert into %1 (%2, %3) select %2, %4 from (%5) r group by %2 having %6 order by %2 on conflict (%2) do update set %7;")
                      .arg(L(s.table), k.join(u','), cols.join(u','), sums.join(u','), rows, nonZero.join(QStringLiteral(" or ")), set.join(u','));
    // These statements follow the upsert because n is only final once added and removed rows are
    // both in it. A row is judged by n alone: its floating-point quantities may not return to
    // exactly zero, and their remainder goes with the row.
    if (!removed.isEmpty()) {
        const QString gone = QStringLiteral("(select distinct %1 from (%2) r) d").arg(k.join(u','), removed);
        out += QStringLiteral(" delete from %1 using %2 where %3 and %1.n = 0;").arg(L(s.table), gone, match.join(QStringLiteral(" and ")));
        // Runs on the rows that outlive the delete. It is needed even where the upsert skipped the
        // group: an update moving only Date_Time leaves n unchanged, and an earlier time could
        // never win over the stored one through greatest.
        if (!s.latestMatch.isEmpty())
            out += QStringLiteral(" update %1 set %2 from %3 where %4;").arg(L(s.table), latestAgain(s, L(s.table)), gone, match.join(QStringLiteral(" and ")));
    }
    return out;
}

// Every value is named after its summary column, so that addRows can group and sum by name over
// the union of new and old rows.
QString selectRows(const Summary& s, const QString& table, const QString& alias, int sign, Engine e)
{
    QStringList cols = rowValues(s, alias, sign, e);
    const QStringList names = keyNames(s) + sumNames(s) + latestNames(s);
    for (int i = 0; i < cols.size(); ++i) cols[i] += QStringLiteral(" as ") + names[i];
    return QStringLiteral("select %1 from %2 %3").arg(cols.join(u','), table, alias);
}

const QString kHoldTable = QStringLiteral("Sys_SumHold");
const QString kHoldSetting = QStringLiteral("tp.summaries_held");

// The movement triggers add nothing while a writer holds them for rows it sums itself (Held). On
// PostgreSQL the setting is heeded only in the owner's own sessions: the trigger runs as the owner,
// and a generic role's session is someone else's.
QString notHeld(Engine e)
{
    // The second argument of current_setting makes an unset name give null instead of an error,
    // and the coalesce then counts it as not held.
    if (e == Engine::PostgreSQL)
        return QStringLiteral("(coalesce(current_setting('%1', true), '') <> '1' or session_user <> current_user)").arg(kHoldSetting);
    return QStringLiteral("not exists (select 1 from %1 where Hold > 0)").arg(kHoldTable);
}

// Builds insert, delete and update triggers for each source table, in one of two forms: row
// triggers that work on NEW and OLD, or statement triggers that group all changed rows at once
// through transition tables.
QStringList triggers(const Dialect& d, Engine e)
{
    QStringList out;
    // Several summaries share a source, and one trigger per event serves them all, so the sources
    // are collected without repeats.
    QStringList sources;
    for (const Summary& s : all())
        if (!sources.contains(L(s.source))) sources << L(s.source);
    for (const QString& source : sources) {
        const QString stem = QStringLiteral("sm_") + source.toLower();
        // only the movements have a writer that sums its own rows
        const bool holdable = source == u"StockChange";
        // The union of the columns read by all summaries of this source; a change in any one of
        // them makes the update trigger run for every summary.
        QStringList reads;
        for (const Summary& s : all())
            if (source == L(s.source))
                for (const QString& c : s.reads)
                    if (!reads.contains(c)) reads << c;
        if (!d.hasStatementTriggers()) {
            QString ins, del;
            for (const Summary& s : all()) {
                if (source != L(s.source)) continue;
                const QStringList k = keyNames(s), v = sumNames(s);
                QStringList set, match, less;
                for (const QString& c : v) set << QStringLiteral("%1 = %1 + excluded.%1").arg(c);
                for (const QString& c : latestNames(s)) set << QStringLiteral("%1 = max(%1, excluded.%1)").arg(c);
                // Taken with a positive sign because the values serve twice: the first ones as the
                // key to match, the following ones as amounts to subtract.
                const QStringList oldValues = rowValues(s, QStringLiteral("OLD"), +1, e);
                for (int i = 0; i < k.size(); ++i) match << QStringLiteral("%1 = %2").arg(k[i], oldValues[i]);
                // The sums start right after the keys, hence the offset by the number of keys. A
                // latest time at the end of the list is left unused here.
                for (int i = 0; i < v.size(); ++i) less << QStringLiteral("%1 = %1 - %2").arg(v[i], oldValues[k.size() + i]);
                ins += QStringLiteral(" insert into %1 (%2, %3) values (%4) on conflict (%2) do update set %5;")
                           .arg(L(s.table), k.join(u','), (v + latestNames(s)).join(u','), rowValues(s, QStringLiteral("NEW"), +1, e).join(u','),
                                set.join(u','));
                const QString where = match.join(QStringLiteral(" and "));
                // Subtracts first, then deletes the row if that was its last source row. The
                // delete has to see the reduced n, so the two statements cannot change places.
                del += QStringLiteral(" update %1 set %2 where %3; delete from %1 where %3 and n = 0;").arg(L(s.table), less.join(u','), where);
                // only where the row was the latest of its summary row
                if (!s.latestMatch.isEmpty())
                    del += QStringLiteral(" update %1 set %2 where %3 and Last_Time <= %4;")
                               .arg(L(s.table), latestAgain(s, L(s.table)), where, kLatest.arg(QStringLiteral("OLD")));
            }
            QStringList changed;
            // "is not" treats null as a value, so a change from null to 5 counts as one; with <>
            // the comparison would give null and the trigger would not run.
            for (const QString& c : reads) changed << QStringLiteral("OLD.%1 is not NEW.%1").arg(c);
            // a held insert is a writer's own row; deletes and updates are never held
            out << d.createTrigger(stem + QStringLiteral("_ins"), source, QStringLiteral("insert"), {}, holdable ? notHeld(e) : QStringLiteral("1"),
                                   ins);
            out << d.createTrigger(stem + QStringLiteral("_del"), source, QStringLiteral("delete"), {}, QStringLiteral("1"), del);
            // The old row is taken off before the new one is added. If it was the only row under
            // its key, the summary row is deleted and then inserted afresh.
            out << d.createTrigger(stem + QStringLiteral("_upd"), source, QStringLiteral("update"), reads, changed.join(QStringLiteral(" or ")),
                                   del + ins);
            continue;
        }
        const QString nw = QStringLiteral("sm_new"), od = QStringLiteral("sm_old");
        for (const QString& event : {QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("update")}) {
            QString body;
            for (const Summary& s : all()) {
                if (source != L(s.source)) continue;
                QStringList parts;
                // An update contributes its new rows with a plus and its old rows with a minus, so
                // sl going from 3 to 5 under one key reaches the summary as +2 with n unchanged.
                if (event != u"delete") parts << selectRows(s, nw, QStringLiteral("n"), +1, e);
                const QString gone = event != u"insert" ? selectRows(s, od, QStringLiteral("o"), -1, e) : QString();
                if (!gone.isEmpty()) parts << gone;
                body += addRows(s, parts.join(QStringLiteral(" union all ")), gone);
            }
            QString when = event == u"delete" ? QStringLiteral("exists (select 1 from %1)").arg(od) : QStringLiteral("exists (select 1 from %1)").arg(nw);
            if (event == u"update")
                when = QStringLiteral("exists (select %1 from %2 except all select %1 from %3)").arg(reads.join(u','), nw, od);
            else if (event == u"insert" && holdable)
                when = notHeld(e) + QStringLiteral(" and ") + when;
            // The first three letters of the event give ins, del and upd, the endings that the row
            // triggers also use and that dropTriggers looks for.
            out << d.createStatementTrigger(stem + u'_' + event.left(3), source, event, when, body, nw, od);
            // the clients' statements fire them too: they write the tables only the server may
            out << QStringLiteral("alter function %1_%2_fn() security definer set search_path = public").arg(stem, event.left(3));
        }
    }
    return out;
}

// The full content of a summary as one grouped select over its source, its columns in the order of
// the table. rebuild inserts it and differences compares against it.
QString rebuiltRows(const Summary& s, Engine e)
{
    const QStringList k = keyNames(s), v = sumNames(s);
    QStringList cols = rowValues(s, QStringLiteral("src"), +1, e);
    QStringList sums;
    for (int i = 0; i < k.size(); ++i) cols[i] += QStringLiteral(" as ") + k[i];
    for (int i = 0; i < v.size(); ++i) sums << QStringLiteral("sum(%1) as %2").arg(cols[k.size() + i], v[i]);
    for (const QString& c : latestNames(s)) sums << QStringLiteral("max(%1) as %2").arg(kLatest.arg(QStringLiteral("src")), c);
    // grouped by position: a key's name is also a source column's, which a name would group by
    QStringList at;
    for (int i = 1; i <= k.size(); ++i) at << QString::number(i);
    return QStringLiteral("select %1, %2 from %3 src group by %4")
        .arg(cols.mid(0, k.size()).join(u','), sums.join(u','), L(s.source), at.join(u','));
}

// ---------------------------------------------------------------- rows a writer sums itself

// A row's amount in ten-thousandths as the engine's expression (tenThousandths) rounds the product
// the expression computed; nullopt past the part of the range where this is certain.
std::optional<qint64> ownTenThousandths(Engine e, double x)
{
    // Written as a negated "less than" so that NaN is refused too, since every comparison with it
    // is false.
    if (!(std::fabs(x) < tp::Currency::kExactBelow)) return std::nullopt;
    const double r = x * 10000.0;
    if (e == Engine::SQLite) {
        // round(): half away from zero by adding a half, a double past 2^52 being whole already
        if (std::fabs(r) > 4503599627370496.0) return qint64(r);
        // Adding the half with the sign of r and cutting off the fraction rounds away from zero:
        // -2.5 becomes -3.0 and then -3, while 2.4 becomes 2.9 and then 2.
        return qint64(r + (r < 0 ? -0.5 : 0.5));
    }
    // a double made numeric keeps 15 significant digits, then rounds half away from zero
    char buf[64];
    // The cut to 15 digits can itself decide the rounding. A product just under the half, such as
    // 12344.4999999999982, prints as 12344.5 and so gives 12345, where rounding the double
    // directly would give 12344.
    std::snprintf(buf, sizeof buf, "%.15g", r);
    const char* exp = std::strchr(buf, 'e');
    if (exp) {
        if (std::atoi(exp + 1) < 0) return 0; // under a ten-thousandth: none
        return qint64(std::strtold(buf, nullptr)); // 15 digits and a power of ten at least as large: whole
    }
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    qint64 whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p) whole = whole * 10 + (*p - '0');
    // The first decimal settles the rounding, done on the size alone with the sign put back
    // afterwards: "-2.5" reads as 2, goes up to 3 and returns -3.
    if (*p == '.' && p[1] >= '5') ++whole;
    return negative ? -whole : whole;
}

// A key column's value for a movement, as its expression over the row gives it.
QVariant ownKey(const char* column, bool month, const Movement& m)
{
    const QLatin1String c(column);
    if (c == "Sum_Day") return month ? m.dateTime.left(7) + QStringLiteral("-01") : m.dateTime.left(10);
    if (c == "W_Name") return m.wName;
    if (c == "Chain_ID") return m.chain;
    if (c == "P_ID") return m.pid;
    if (c == "T_P_Unit") return m.unit;
    if (c == "zt") return m.zt;
    if (c == "DW_ID") return m.dwId;
    if (c == "DW_Name") return m.dwName;
    if (c == "Personnel_Name") return m.handler;
    if (c == "U_Name") return m.user;
    // A key added to a movement summary without a branch above stops the writer here instead of
    // being summed under a wrong key.
    throw tp::Exception(QStringLiteral("summary key %1 has no value of its own").arg(c));
}

// A money column's product for a movement, in the order its expression multiplies.
double ownProduct(const char* column, const Movement& m)
{
    const QLatin1String c(column);
    // The products are computed in double, and floating-point multiplication can give another last
    // digit in another order. Each line below therefore multiplies from left to right as its SQL
    // expression in declare() does.
    const double dj = m.dj.toDouble(), cb = m.cb.toDouble();
    if (c == "je") return dj * m.dzl * m.sl;
    if (c == "aje") return dj * m.dzl * std::fabs(m.sl);
    if (c == "js") return dj * m.sl;
    if (c == "ajs") return dj * std::fabs(m.sl);
    if (c == "cb") return cb * m.sl;
    throw tp::Exception(QStringLiteral("summary sum %1 has no value of its own").arg(c));
}

// Quantities are added as doubles without rounding, unlike money, so they need no range check.
double ownQuantity(const char* column, const Movement& m)
{
    if (qstrcmp(column, "sl") == 0) return m.sl;
    if (qstrcmp(column, "asl") == 0) return std::fabs(m.sl);
    throw tp::Exception(QStringLiteral("summary quantity %1 has no value of its own").arg(QLatin1String(column)));
}

// Keys compared as `order by` compares them: texts by code point, numbers as numbers.
struct KeyLess {
    // Both keys must have the same length and the same type at each position, which holds because
    // each map contains the keys of a single summary. The first differing value decides; equal
    // keys give false both ways and so share one entry.
    bool operator()(const QVariantList& a, const QVariantList& b) const
    {
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].typeId() == QMetaType::Int) {
                if (a[i].toInt() != b[i].toInt()) return a[i].toInt() < b[i].toInt();
            } else if (const int c = a[i].toString().compare(b[i].toString()); c != 0) {
                return c < 0;
            }
        }
        return false;
    }
};

// An entry with n at 0 has just been created and its vectors are still empty; add() sizes them
// before the first sum.
struct OwnSums {
    qint64 n = 0;
    std::vector<double> qty;
    std::vector<qint64> money;
    QString latest;
};

} // namespace

// The positions of all() include the summary fed by PJ_CK. Its map stays empty, as add() passes
// over it, but it keeps the indexes aligned.
struct Added::Rows {
    // per summary of the movements (in the order of all()), its rows by key
    std::vector<std::map<QVariantList, OwnSums, KeyLess>> bySummary;
};

Added::Added(Engine engine) : m_engine(engine), m_rows(std::make_unique<Rows>()) { m_rows->bySummary.resize(all().size()); }

// Defined here because the unique_ptr needs the complete Rows to delete it, and the header only
// declares that type.
Added::~Added() = default;

// Works in two passes: every summary's key and amounts are computed first, and only then merged
// into the maps. A refusal halfway through the first pass thus leaves no summary with a row that
// the others lack.
bool Added::add(const Movement& m)
{
    struct One {
        size_t at;
        QVariantList key;
        std::vector<double> qty;
        std::vector<qint64> money;
    };
    std::vector<One> parts;
    for (size_t i = 0; i < all().size(); ++i) {
        const Summary& s = all()[i];
        if (qstrcmp(s.source, "StockChange") != 0) continue;
        One o{i, {}, {}, {}};
        const bool month = QLatin1String(s.table).endsWith(QLatin1String("_Month"));
        const bool last = !s.latestMatch.isEmpty();
        // In the summary that keeps a latest time, DW_Name enters the key only for zt 2, as its
        // SQL expression has it. ownKey would give the name for every kind and split those rows by
        // it.
        for (const Column& c : s.keys)
            o.key << (last && qstrcmp(c.name, "DW_Name") == 0 ? QVariant(m.zt == 2 ? m.dwName : QString()) : ownKey(c.name, month, m));
        for (const Column& c : s.quantities) o.qty.push_back(ownQuantity(c.name, m));
        for (const Column& c : s.money) {
            const std::optional<qint64> v = ownTenThousandths(m_engine, ownProduct(c.name, m));
            if (!v) return false;
            o.money.push_back(*v);
        }
        parts.push_back(std::move(o));
    }
    for (One& o : parts) {
        OwnSums& t = m_rows->bySummary[o.at][o.key];
        if (t.n == 0) {
            t.qty.assign(o.qty.size(), 0);
            t.money.assign(o.money.size(), 0);
        }
        ++t.n;
        for (size_t i = 0; i < o.qty.size(); ++i) t.qty[i] += o.qty[i];
        for (size_t i = 0; i < o.money.size(); ++i) t.money[i] += o.money[i];
        // Date texts in year-first order compare as times do. The latest is tracked for every
        // summary, but statements() writes it only where the table has the column.
        if (m.dateTime > t.latest) t.latest = m.dateTime;
    }
    return true;
}

bool Added::empty() const
{
    return std::all_of(m_rows->bySummary.begin(), m_rows->bySummary.end(), [](const auto& rows) { return rows.empty(); });
}

std::vector<std::pair<QString, QVariantList>> Added::statements() const
{
    std::vector<std::pair<QString, QVariantList>> out;
    const bool pg = m_engine == Engine::PostgreSQL;
    // Limits the values bound to one statement: the widest summary has 14 columns, so at most 2800
    // values. A summary with 450 keys goes out as statements of 200, 200 and 50 rows.
    constexpr size_t kPerStatement = 200;
    for (size_t i = 0; i < all().size(); ++i) {
        const auto& rows = m_rows->bySummary[i];
        if (rows.empty()) continue;
        const Summary& s = all()[i];
        const QStringList k = keyNames(s), v = sumNames(s), latest = latestNames(s);
        QStringList set;
        for (const QString& c : v) set << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, L(s.table));
        // The larger of two values is greatest on PostgreSQL, while SQLite uses max with two
        // arguments.
        for (const QString& c : latest) set << QStringLiteral("%1 = %3(%2.%1, excluded.%1)").arg(c, L(s.table), pg ? QStringLiteral("greatest") : QStringLiteral("max"));
        const int width = int(k.size() + v.size() + latest.size());
        const QString tuple = u'(' + QStringList(width, QStringLiteral("?")).join(u',') + u')';
        auto it = rows.begin();
        while (it != rows.end()) {
            QVariantList binds;
            size_t n = 0;
            for (; it != rows.end() && n < kPerStatement; ++it, ++n) {
                // Appends the key's values one by one, then the count, sums and latest time, in
                // the column order of the insert. Keys are unique in the map, so no statement
                // proposes the same row twice, which PostgreSQL refuses in an upsert.
                binds << it->first << it->second.n;
                for (double q : it->second.qty) binds << q;
                for (qint64 m : it->second.money) binds << m;
                if (!latest.isEmpty()) binds << it->second.latest;
            }
            out.emplace_back(QStringLiteral("insert into %1 (%2) values %3 on conflict (%4) do update set %5")
                                 .arg(L(s.table), (k + v + latest).join(u','), QStringList(qsizetype(n), tuple).join(u','), k.join(u','),
                                      set.join(u',')),
                             std::move(binds));
        }
    }
    return out;
}

Held::Held(Database& db) : m_db(db)
{
    // The setting on PostgreSQL is local to a transaction, and on SQLite a rollback takes the
    // raised count back, so on both engines a failed transaction also ends the hold.
    if (!db.inTransaction()) throw tp::Exception(QStringLiteral("the summaries are held only inside a transaction"));
    if (db.kind() == Engine::PostgreSQL) db.execLater(QStringLiteral("select set_config(?, ?, true)"), {kHoldSetting, QStringLiteral("1")});
    else db.exec(sql(db.kind(), true));
}

Held::~Held()
{
    // An exception leaving a destructor would end the program, and this one may run while another
    // error is being handled, so a failed release is swallowed here.
    try {
        if (m_db.kind() == Engine::PostgreSQL) m_db.execLater(QStringLiteral("select set_config(?, ?, true)"), {kHoldSetting, QStringLiteral("0")});
        else m_db.exec(sql(m_db.kind(), false));
    } catch (...) {}
}

// The values are written into the text instead of bound, so a caller can send the statement as it
// stands. On SQLite every "on" needs its "off", since the count is raised and lowered by one.
QString Held::sql(Engine engine, bool on)
{
    if (engine == Engine::PostgreSQL) return QStringLiteral("select set_config('%1', '%2', true)").arg(kHoldSetting, on ? QStringLiteral("1") : QStringLiteral("0"));
    return QStringLiteral("update %1 set Hold = Hold %2 1").arg(kHoldTable, on ? QStringLiteral("+") : QStringLiteral("-"));
}

QString holdTable() { return kHoldTable; }

const QStringList& tables()
{
    static const QStringList t = [] {
        QStringList out;
        for (const Summary& s : all()) out << L(s.table);
        return out;
    }();
    return t;
}

// Returns the statements without running them. The row that install puts into the hold table is
// not among them, since it is data and not part of the schema.
QStringList definitionSql(Engine engine)
{
    QStringList out;
    for (const Summary& s : all()) out << createTable(s, engine);
    out << QStringLiteral("create table if not exists %1 (Hold integer not null)").arg(kHoldTable);
    out << triggers(dialectOf(engine), engine);
    return out;
}

// Tables come before the triggers that write to them. Existing source rows are not summed here, so
// a newly created summary stays without them until rebuild.
void install(Database& db)
{
    for (const Summary& s : all()) db.exec(createTable(s, db.kind()));
    db.exec(QStringLiteral("create table if not exists %1 (Hold integer not null)").arg(kHoldTable));
    // The hold table needs its one row, because the hold is an update: on an empty table it would
    // change nothing and the triggers would go on adding. A row already there keeps its count.
    db.exec(QStringLiteral("insert into %1 (Hold) select 0 where not exists (select 1 from %1)").arg(kHoldTable));
    for (const QString& t : triggers(db.dialect(), db.kind())) db.exec(t);
}

void dropTriggers(Database& db)
{
    QStringList sources;
    for (const Summary& s : all())
        if (!sources.contains(L(s.source))) sources << L(s.source);
    // The names are put together as in triggers(): the stem sm_ with the source in lower case,
    // then the event's ending. A change to either place must be made in both.
    for (const QString& source : sources)
        for (const char* event : {"_ins", "_del", "_upd"})
            db.exec(db.dialect().dropTrigger(QStringLiteral("sm_") + source.toLower() + QLatin1String(event), source));
}

// No destructor ends the suspension. A transaction committed without finish() leaves the sources
// without triggers and the summaries standing still.
Suspended::Suspended(Database& db) : m_db(db) { dropTriggers(db); }

void Suspended::finish()
{
    // install comes first since rebuild deletes from and fills the tables, which must exist by
    // then. The rebuild then covers every change made while no trigger was there.
    install(m_db);
    rebuild(m_db);
}

// Empties and refills each table in turn. It opens no transaction of its own, so outside one a
// failure between the two statements would leave that table empty.
void rebuild(Database& db)
{
    for (const Summary& s : all()) {
        db.exec(QStringLiteral("delete from %1").arg(L(s.table)));
        db.exec(QStringLiteral("insert into %1 (%2, %3) %4")
                    .arg(L(s.table), keyNames(s).join(u','), (sumNames(s) + latestNames(s)).join(u','), rebuiltRows(s, db.kind())));
    }
}

// Compares in both directions, so a summary row with a wrong sum shows up twice, once as kept and
// once as rebuilt, while a missing or surplus row shows up once.
QStringList differences(Database& db)
{
    QStringList out;
    for (const Summary& s : all()) {
        // quantities compared to a millionth: their sums may differ by the order they were added in
        const QStringList k = keyNames(s), v = sumNames(s);
        QStringList cols = k;
        for (const QString& c : v) {
            // Only the quantities are rounded: 0.1 + 0.2 is kept as 0.30000000000000004 and must
            // equal 0.3. The count, money and latest time are compared exactly.
            const bool qty = c != u"n" && std::any_of(s.quantities.begin(), s.quantities.end(), [&](const Column& q) { return c == L(q.name); });
            cols << (qty ? (db.kind() == Engine::PostgreSQL ? QStringLiteral("round(%1::numeric, 6)") : QStringLiteral("round(%1, 6)")).arg(c)
                         : c);
        }
        cols << latestNames(s);
        const QString kept = QStringLiteral("select %1 from %2").arg(cols.join(u','), L(s.table));
        const QString made = QStringLiteral("select %1 from (%2) b").arg(cols.join(u','), rebuiltRows(s, db.kind()));
        for (const auto& [a, b, what] : {std::tuple{kept, made, "kept"}, std::tuple{made, kept, "rebuilt"}}) {
            QSqlQuery q = db.exec(QStringLiteral("select * from (%1 except %2) x").arg(a, b));
            while (q.next()) {
                QStringList vals;
                for (int i = 0; i < cols.size(); ++i) vals << q.value(i).toString();
                out << QStringLiteral("%1 %2: %3").arg(L(s.table), QLatin1String(what), vals.join(u'/'));
            }
        }
    }
    return out;
}

} // namespace srv::Summaries
