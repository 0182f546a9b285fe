/*
 * Turns a client's write text into a declared statement and runs that in its place. run() matches
 * the text, then checks in turn the operator's right, each value, the rows the values must name
 * and the declaration's rule, and only then builds the SQL from the shape and the bound values.
 * checkCatalogue() goes over the declarations beforehand, reading through targetOf() what each
 * shape writes; run() relies on it and calls a named rule without testing that it exists. The
 * rules sit in one registry, filled on first use.
 */
#include "StatementGate.h"
#include "Call.h"
#include "Log.h"
#include "OperatorRights.h"
#include "db/Database.h"
#include "db/GenericRules.h"
#include "db/Schema.h"
#include "methods/Cells.h"
#include "methods/ledger/Ledger.h"
#include "protocol/Currency.h"
#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>

namespace srv::StatementGate {

namespace st = tp::Statements;

namespace {

// A long text column (a remark, a list kept in Sys_Setup, a log line) has no size of its own: no
// form's box holds more than this.
constexpr int kLongestMemo = 8000;

// Only builds the exception; the caller has to throw it.
std::invalid_argument badDeclaration(const st::Statement& s, const QString& why)
{
    return std::invalid_argument(QStringLiteral("statement %1: %2").arg(QLatin1String(s.name), why).toStdString());
}

// "Table.Column" of the schema; null when either is unknown.
const ColumnDef* columnOf(const char* tableDotColumn, const TableDef** table = nullptr)
{
    // The name is split at its first dot. The table is handed out even when the column is unknown,
    // so a caller can tell the two cases apart.
    const QString t = QString::fromLatin1(tableDotColumn);
    const TableDef* def = findTable(QStringView(t).left(t.indexOf(u'.')));
    if (table) *table = def;
    return def ? findColumn(*def, QStringView(t).mid(t.indexOf(u'.') + 1)) : nullptr;
}

// The longest text a slot takes: the column's declared size, or kLongestMemo when the column is
// unknown, is not text or has no size.
int textSizeOf(const st::Slot& slot)
{
    const ColumnDef* col = columnOf(slot.column);
    return col && col->type == ColType::Text && col->size > 0 ? col->size : kLongestMemo;
}

QString nameOf(const st::Slot& slot) { return slot.caption ? QString::fromUtf8(slot.caption) : QStringLiteral("输入的值"); }

// Splits at the commas outside parentheses.
QStringList topLevelParts(const QString& text)
{
    // The depth count keeps a function's arguments together: "a=round(?,2), b=?" gives
    // "a=round(?,2)" and "b=?", not three parts.
    QStringList out;
    int depth = 0;
    QString part;
    for (const QChar ch : text) {
        if (ch == u'(') ++depth;
        if (ch == u')') --depth;
        if (ch == u',' && depth == 0) { out << part.trimmed(); part.clear(); continue; }
        part += ch;
    }
    // The last part has no comma after it and is added here; a blank one, as from an empty text or
    // a trailing comma, is dropped.
    if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

// A row holding each value must exist.
QString missing(Database& db, const st::Slot& slot, const QVariant& value)
{
    // Table and column names cannot be bound, so they are put into the SQL as text; they come from
    // the declaration, while the value itself is bound.
    const QString where = QString::fromLatin1(slot.mustExist);
    const QString table = where.section(u'.', 0, 0), column = where.section(u'.', 1);
    const QVariantList values = slot.list ? value.toList() : QVariantList{value};
    for (const QVariant& v : values) {
        // A null names no row and passes, as does an empty list; the first value without a row
        // ends the search.
        if (v.isNull()) continue;
        if (!db.exec(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(table, column), {bound(slot, v)}).next())
            return QStringLiteral("%1[%2]不存在！").arg(nameOf(slot), v.toString());
    }
    return QString();
}

} // namespace

void Rules::add(const char* name, Rule rule)
{
    // QHash::insert would silently replace the earlier rule, so a repeated name is stopped first.
    if (m_rules.contains(QLatin1String(name))) throw std::invalid_argument(std::string("statement rule registered twice: ") + name);
    m_rules.insert(QString::fromLatin1(name), rule);
}

const Rules& rules()
{
    // Built once, on the first call. If a name is registered twice the exception leaves the static
    // unset, and the next call builds it again.
    static const Rules r = [] {
        Rules m;
        addMasterRules(m);
        addShellRules(m);
        addFormRules(m);
        return m;
    }();
    return r;
}

// Reads the table and columns from the shape by pattern, not by a full SQL parse. A shape that
// fits none of the three forms gives an empty table, which checkCatalogue() rejects; a delete
// gives a table and no columns.
Target targetOf(const st::Statement& s)
{
    const QString shape = QString::fromUtf8(s.shape);
    static const QRegularExpression insert(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)\\s*\\(([^)]*)\\)"), QRegularExpression::CaseInsensitiveOption);
    // The assignments are matched lazily up to the where clause, or to the end when there is none;
    // the dot also matches line breaks, so a shape may run over several lines.
    static const QRegularExpression update(QStringLiteral("^\\s*update\\s+(\\w+)\\s+set\\s+(.*?)(?:\\s+where\\s.*)?$"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression remove(QStringLiteral("^\\s*delete\\s+from\\s+(\\w+)(?:\\s|$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assigned(QStringLiteral("^(\\w+)\\s*="));
    Target t;
    if (const auto m = insert.match(shape); m.hasMatch()) {
        t.table = m.captured(1);
        for (const QString& c : topLevelParts(m.captured(2))) t.columns << c;
    } else if (const auto u = update.match(shape); u.hasMatch()) {
        t.table = u.captured(1);
        for (const QString& part : topLevelParts(u.captured(2))) {
            const auto a = assigned.match(part);
            // A part that does not start with "name =" is kept whole, so the column lookup in
            // checkCatalogue() sees it instead of it being dropped.
            t.columns << (a.hasMatch() ? a.captured(1) : part);
        }
    } else if (const auto d = remove.match(shape); d.hasMatch()) {
        t.table = d.captured(1);
    }
    return t;
}

void checkCatalogue(const QList<const st::Statement*>& among)
{
    // Matches REPLACE as a statement or after "or", as in "insert or replace"; the function in
    // "update T set a=replace(a,?,?)" does not match.
    static const QRegularExpression replace(QStringLiteral("(^\\s*replace\\b|\\bor\\s+replace\\b)"), QRegularExpression::CaseInsensitiveOption);
    for (const st::Statement* s : among) {
        if (s->serverRule && !rules().find(QString::fromLatin1(s->serverRule)))
            throw badDeclaration(*s, QStringLiteral("the server implements no rule %1").arg(QLatin1String(s->serverRule)));
        const QString shape = QString::fromUtf8(s->shape);
        if (replace.match(shape).hasMatch()) throw badDeclaration(*s, QStringLiteral("a REPLACE"));
        const Target t = targetOf(*s);
        const TableDef* table = findTable(QStringView(t.table));
        if (t.table.isEmpty() || !table) throw badDeclaration(*s, QStringLiteral("not an insert, update or delete of a table of the schema"));
        // Names are compared without regard to case, since a shape may spell a table differently
        // from the schema.
        if (t.table.compare(QLatin1String("Users"), Qt::CaseInsensitive) == 0 || serverOwnTables().contains(t.table, Qt::CaseInsensitive))
            throw badDeclaration(*s, QStringLiteral("writes %1, which only the server writes").arg(t.table));
        for (const QString& c : t.columns) {
            if (!findColumn(*table, QStringView(c))) throw badDeclaration(*s, QStringLiteral("no column %1.%2").arg(t.table, c));
            // passwordColumns() is searched with the lower-cased "table.column", so its entries
            // must be in lower case.
            if (passwordColumns().contains((t.table + u'.' + c).toLower()) || !GenericRules::updateRefusal(t.table, c).isEmpty())
                throw badDeclaration(*s, QStringLiteral("writes %1.%2, which only the server writes").arg(t.table, c));
        }
        // run() takes a text's length limit from the slot's column and puts mustExist into a
        // query, so both must name real columns.
        for (const st::Slot& sl : s->fields) {
            if (!sl.column || !columnOf(sl.column)) throw badDeclaration(*s, QStringLiteral("a slot of no column of the schema: %1").arg(QLatin1String(sl.column)));
            if (sl.mustExist && !columnOf(sl.mustExist)) throw badDeclaration(*s, QStringLiteral("mustExist of no column: %1").arg(QLatin1String(sl.mustExist)));
        }
    }
}

// For a list slot this takes one element at a time; run() and missing() unpack the list
// themselves.
QVariant bound(const st::Slot& slot, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QVariant();
    switch (slot.kind) {
    case st::Kind::Money: {
        if (v.userType() == qMetaTypeId<tp::Currency>()) return v;
        const std::optional<tp::Currency> c = tp::Currency::parse(v.toString());
        // The text is parsed as currency first, which avoids a detour through floating point; the
        // double is only the fallback for what does not parse.
        return bindMoney(c ? *c : tp::Currency::fromDouble(v.toDouble()));
    }
    case st::Kind::Quantity:
    case st::Kind::Number: return v.toDouble();
    case st::Kind::Integer:
    case st::Kind::Flag: return v.toLongLong();
    case st::Kind::Text:
    case st::Kind::Date:
    case st::Kind::DateTime: return v.toString();
    }
    return v;
}

int run(Call& c, const QString& sql, QString* table)
{
    // The code below dereferences the matched statement, so every refusal here counts on refuse()
    // not returning.
    const st::Match m = st::match(sql);
    if (!m.statement) {
        Log::warn(QStringLiteral("Exe_SQL refused, no declaration matches: %1").arg(sql.left(300)));
        refuse(rights::refusal());
    }
    const st::Statement& s = *m.statement;
    Database& db = c.db();
    const rights::Operator op(db, c.loggedInOperator(), c.loggedInAtTill());
    // A declaration that lists no right is open to any known operator; otherwise one of the listed
    // items is enough.
    if (s.right.anyOf.isEmpty() ? !op.known() : !op.holdsAny(s.right.anyOf)) {
        Log::warn(QStringLiteral("Exe_SQL refused, %1 lacks the right of %2").arg(c.loggedInOperator(), QLatin1String(s.name)));
        refuse(rights::refusal());
    }
    // Taken once, so all the slots are checked against the same day even when midnight passes
    // during the call.
    const QDate today = clock::date();
    for (qsizetype i = 0; i < s.fields.size(); ++i) {
        const st::Slot& slot = s.fields.at(i);
        const QString bad = st::checkValue(slot, m.values.at(i), today, slot.kind == st::Kind::Text ? textSizeOf(slot) : 0);
        if (!bad.isEmpty()) refuse(bad);
    }
    // A second pass, so the database is asked about rows only after every value has passed its own
    // check.
    for (qsizetype i = 0; i < s.fields.size(); ++i)
        if (s.fields.at(i).mustExist)
            if (const QString bad = missing(db, s.fields.at(i), m.values.at(i)); !bad.isEmpty()) refuse(bad);
    if (s.serverRule)
        if (const QString bad = rules().find(QString::fromLatin1(s.serverRule))(c, s, m.values); !bad.isEmpty()) refuse(bad);

    // the declaration's own shape, each value bound
    const QString shape = QString::fromUtf8(s.shape);
    QString text;
    QVariantList binds;
    // Counts the placeholders: the nth "?" of the shape takes the nth field and value. Every "?"
    // counts, so a shape must not hold one inside a literal.
    int k = 0;
    for (const QChar ch : shape) {
        if (ch != u'?') { text += ch; continue; }
        const st::Slot& slot = s.fields.at(k);
        const QVariant& v = m.values.at(k++);
        if (slot.list) {
            QVariantList list;
            for (const QVariant& one : v.toList()) list << bound(slot, one);
            // The parentheses are added here, so a shape writes a list as a bare "?". The list is
            // expanded in its place among the binds, which keeps the later values in step with
            // their placeholders.
            text += u'(' + ledger::inList(list, binds) + u')';
        } else {
            text += u'?';
            binds << bound(slot, v);
        }
    }
    if (table) *table = targetOf(s).table;
    // QSqlQuery gives -1 when the number of changed rows cannot be determined.
    return db.exec(text, binds).numRowsAffected();
}

} // namespace srv::StatementGate
