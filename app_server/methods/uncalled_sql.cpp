/*
 * Builds SQL conditions piece by piece and turns query results into typed packets. The add helpers
 * append text that begins with " and ", so the statement must already stand in a where clause, and
 * they add text and bindings in step because the nth ? takes the nth bind. fetch then runs the
 * statement, settles a field for each column and fits the cells to it. Column and table names go
 * into the text unbound, so they must come from the program and not from client values.
 */
#include "uncalled_sql.h"
#include "app_server/db/Schema.h"
#include "PostingFrame.h"
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace srv::uncalled {

bool isAll(const QString& value)
{
    const QString v = value.trimmed();
    return v.isEmpty() || v == u"所有仓库" || v == u"所有员工" || v == u"所有类型" || v == u"所有分店"
        || v == u"所有客户" || v == u"所有供货商";
}

// The text "A_1%" becomes "%a\_1\%%". The pattern matches as intended only against a lowered
// column and with the escape clause that addContains writes.
QString containsPattern(const QString& text)
{
    QString p;
    p.reserve(text.size() + 4);
    p += u'%';
    for (QChar ch : text.toLower()) {
        if (ch == u'%' || ch == u'_' || ch == u'\\') p += u'\\';
        p += ch;
    }
    p += u'%';
    return p;
}

void addContains(Sql& s, const QStringList& columns, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || columns.isEmpty()) return;
    const QString pattern = containsPattern(t);
    QStringList tests;
    for (const QString& c : columns) {
        tests << QStringLiteral("lower(%1) like ? escape '\\'").arg(c);
        // The same pattern is bound once per column, so two columns give two marks and two binds.
        s.binds << pattern;
    }
    // The parentheses keep the or tests from loosening the conditions before them.
    s.text += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + u')';
}

void addPeriod(Sql& s, const QString& column, const QString& rq1, const QString& rq2)
{
    // either end may be left open; a given end is a day as the programs write it
    for (const QString& rq : {rq1.trimmed(), rq2.trimmed()}) ledger::requireDate(rq, QStringLiteral("查询日期"), true);
    const QString a = rq1.trimmed().left(10), b = rq2.trimmed().left(10);
    // Cutting the column to ten characters drops any time of day, so a row stamped 2024-05-31
    // 18:00 still falls within an end of 2024-05-31.
    if (!a.isEmpty() && !b.isEmpty()) s.add(QStringLiteral(" and substr(%1,1,10) between ? and ?").arg(column), {a, b});
    else if (!a.isEmpty()) s.add(QStringLiteral(" and substr(%1,1,10) >= ?").arg(column), {a});
    else if (!b.isEmpty()) s.add(QStringLiteral(" and substr(%1,1,10) <= ?").arg(column), {b});
}

void addEquals(Sql& s, const QString& column, const QString& value)
{
    if (isAll(value)) return;
    s.add(QStringLiteral(" and %1 = ?").arg(column), {value.trimmed()});
}

void addIn(Sql& s, const QString& column, const QStringList& values)
{
    // An empty list means no restriction, not no rows. This fits subtreeCodes, which returns an
    // empty list for the whole tree.
    if (values.isEmpty()) return;
    QStringList marks;
    for (const QString& v : values) {
        marks << QStringLiteral("?");
        s.binds << v;
    }
    s.text += QStringLiteral(" and %1 in (%2)").arg(column, marks.join(u','));
}

QString limitClause(int n) { return n > 0 ? QStringLiteral(" limit %1").arg(n) : QString(); }

QStringList subtreeCodes(Database& db, const QString& table, const QString& code)
{
    const QString root = code.trimmed();
    if (isAll(root) || root == u"00000001") return {};
    // the table name is one of the fixed tree tables, never client text
    QSqlQuery q = db.exec(QStringLiteral("select Father_Num, Child_Num from %1").arg(table));
    QMultiHash<QString, QString> children;
    while (q.next()) children.insert(q.value(0).toString(), q.value(1).toString());
    QStringList out{root};
    // The list grows while it is walked, hence the index and the size read anew each turn. With
    // rows A-B, A-C and B-D, root A yields A, its children B and C, then D. Skipping codes already
    // listed also ends the walk if the tree has a cycle.
    for (qsizetype i = 0; i < out.size(); ++i) {
        for (const QString& c : children.values(out[i]))
            if (!out.contains(c)) out << c;
    }
    return out;
}

namespace {

struct Column {
    tp::FieldDef field;
    // While false, only the field's name is meaningful and fetch infers the type from the cells.
    bool resolved = false;
};

bool fromSchema(const ColumnDef& def, Column& c)
{
    c.field.name = QLatin1String(def.name);
    c.field.type = packetType(def);
    c.field.size = packetSize(def);
    c.resolved = true;
    return true;
}

// The field of a column the schema and the hints do not know, from its values.
tp::FieldDef inferred(const QString& name, const QList<QVariant>& cells, int col, int n)
{
    tp::FieldDef f{name, tp::FieldType::String, 1};
    bool sawInt = false, sawFloat = false, sawText = false, sawBlob = false;
    int maxLen = 1;
    // The cells lie row after row in one list, so with n = 3, column 1 is read at 1, 4, 7 and so
    // on.
    for (qsizetype i = col; i < cells.size(); i += n) {
        const QVariant& v = cells[i];
        if (!v.isValid() || v.isNull()) continue;
        switch (v.metaType().id()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: sawInt = true; break;
        case QMetaType::Double: case QMetaType::Float: sawFloat = true; break;
        case QMetaType::QByteArray: sawBlob = true; break;
        default: sawText = true; maxLen = std::max(maxLen, int(v.toString().size())); break;
        }
    }
    // Any text makes the column String, as do bytes mixed with numbers; Float wins over Integer. A
    // column with only nulls or no rows stays String of size 1.
    if (sawText || (sawBlob && (sawInt || sawFloat))) f.size = maxLen;
    else if (sawBlob) { f.type = tp::FieldType::Blob; f.size = 0; }
    else if (sawFloat) { f.type = tp::FieldType::Float; f.size = 0; }
    else if (sawInt) { f.type = tp::FieldType::Integer; f.size = 0; }
    return f;
}

} // namespace

tp::DataPacket fetch(Database& db, const Sql& s, const std::vector<const char*>& tables, const std::vector<Hint>& hints)
{
    QSqlQuery q = db.exec(s.text, s.binds);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QList<Column> cols(n);
    for (int i = 0; i < n; ++i) {
        const QString name = rec.fieldName(i);
        Column& c = cols[i];
        c.field.name = name;
        for (const Hint& h : hints) {
            if (name.compare(QLatin1String(h.name), Qt::CaseInsensitive) == 0) {
                c.field = {QLatin1String(h.name), h.type, h.type == tp::FieldType::String ? h.size : 0};
                c.resolved = true;
                break;
            }
        }
        // Table order matters: when two tables share a column name, the earlier one decides the
        // type.
        for (const char* t : tables) {
            if (c.resolved) break;
            if (const TableDef* td = findTable(QLatin1String(t)))
                if (const ColumnDef* cd = findColumn(*td, QStringView(name))) fromSchema(*cd, c);
        }
        if (!c.resolved)
            if (const ColumnDef* cd = findAnyColumn(QStringView(name))) fromSchema(*cd, c);
    }
    tp::DataPacket p;
    // All rows are collected before the fields are set, because inferred needs a column's values.
    QList<QVariant> cells;
    while (q.next())
        for (int i = 0; i < n; ++i) cells.append(q.value(i));
    for (int i = 0; i < n; ++i)
        p.fields.append(cols[i].resolved ? cols[i].field : inferred(cols[i].field.name, cells, i, n));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QVariant& v = cells[i];
        // A cell that cannot be brought to its field's type becomes null instead of failing the
        // whole fetch.
        if (v.isValid() && !tp::DataPacket::normalizeCell(p.fields[int(i % n)].type, v)) v = QVariant();
    }
    p.appendCells(cells);
    return p;
}

void appendRows(tp::DataPacket& to, const tp::DataPacket& from)
{
    // A target without fields takes over the whole packet, so a caller can start from an empty one
    // and append results in turn.
    if (to.fields.isEmpty()) { to = from; return; }
    to.appendRows(from);
}

} // namespace srv::uncalled
