#include "ResultColumns.h"
#include "protocol/Exception.h"
#include "protocol/Wire.h"
#include <atomic>
#include <limits>

namespace srv::ResultColumns {

static std::atomic<qint64> g_limit{qint64(64) * 1024 * 1024};

void setLimit(qint64 bytes) { g_limit = bytes; }

static QString overLimit()
{
    return QStringLiteral("查询结果超过 %1 MB，请缩小查询范围！").arg(g_limit / (1024 * 1024));
}

namespace {

// A column known by name only that is not a number in the schema: typed from its values, with the
// schema's type where the values fit it.
bool hinted(const Column& c)
{
    if (!c.def || !c.byName) return false;
    const tp::FieldType t = packetType(*c.def);
    return t != tp::FieldType::Currency && t != tp::FieldType::Float;
}

bool valuesFit(const Column& c)
{
    switch (packetType(*c.def)) {
    case tp::FieldType::String:
    case tp::FieldType::Memo:
    case tp::FieldType::Date:
    case tp::FieldType::DateTime: return !c.sawInt && !c.sawFloat && !c.sawBlob;
    case tp::FieldType::Integer:
    case tp::FieldType::LargeInt:
    case tp::FieldType::Boolean: return !c.sawFloat && !c.sawText && !c.sawBlob;
    case tp::FieldType::Blob: return !c.sawInt && !c.sawFloat && !c.sawText;
    default: return false;
    }
}

tp::FieldDef fieldOf(const Column& c)
{
    tp::FieldDef f;
    f.name = c.name;
    if (c.def && (!hinted(c) || valuesFit(c))) {
        f.type = packetType(*c.def);
        f.size = (f.type == tp::FieldType::String) ? std::max(c.def->size, c.maxLen) : 0;
        return f;
    }
    if (c.sawText || (c.sawBlob && (c.sawInt || c.sawFloat))) {
        f.type = tp::FieldType::String;
        f.size = std::max(c.maxLen, 1);
    } else if (c.sawBlob) {
        f.type = tp::FieldType::Blob;
    } else if (c.sawFloat) {
        f.type = tp::FieldType::Float;
    } else if (c.sawInt) {
        f.type = tp::FieldType::Integer;
    } else {
        f.type = tp::FieldType::String;
        f.size = 1;
    }
    return f;
}

// Room for the rest of the answer around the packet: status 0 and an empty message.
qint64 answerRoom()
{
    static const qint64 room = tp::encodeAnswer(qint32(0), {QString(), tp::OleVariant()}).size() - 1;
    return room;
}

// The most the fields can take: a column typed at the end at most the longest type name and size.
qint64 headBound(const QList<Column>& cols)
{
    QList<tp::FieldDef> fields;
    for (const Column& c : cols) {
        tp::FieldDef f = fieldOf(c);
        if (!c.def || hinted(c)) {
            f.type = tp::FieldType::Integer;
            f.size = std::numeric_limits<int>::max();
        }
        fields.append(f);
    }
    return tp::PacketStream::headSize(fields);
}

} // namespace

const ColumnDef* knownColumn(const QString& resultName, const QString& originTable, const QString& originColumn, QString* spelling, bool* byName)
{
    if (byName) *byName = false;
    if (!originTable.isEmpty() && !originColumn.isEmpty()) {
        if (const TableDef* t = findTable(originTable)) {
            if (const ColumnDef* c = findColumn(*t, originColumn)) {
                if (resultName.compare(originColumn, Qt::CaseInsensitive) == 0) *spelling = QLatin1String(c->name);
                return c;
            }
        }
    }
    if (const ColumnDef* c = findAnyColumn(resultName)) {
        *spelling = QLatin1String(c->name);
        if (byName) *byName = true;
        return c;
    }
    return nullptr;
}

Writer::Writer(QList<Column> cols)
    : m_cols(std::move(cols)), m_types(size_t(m_cols.size()), kTypedAtEnd),
      m_stream(int(m_cols.size()), g_limit - answerRoom(), headBound(m_cols), overLimit())
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].def && !hinted(m_cols[i])) m_types[size_t(i)] = int(packetType(*m_cols[i].def));
}

void Writer::integer(int i, qint64 v)
{
    switch (type(i)) {
    case kTypedAtEnd: m_cols[i].sawInt = true; m_stream.integer(v); return;
    case int(tp::FieldType::Integer):
    case int(tp::FieldType::LargeInt): m_stream.integer(v); return;
    case int(tp::FieldType::Boolean): m_stream.boolean(v != 0); return;
    case int(tp::FieldType::Currency):
        // whole units past the range (kept from before the rules) read as none, as a REAL does
        if (v > tp::Currency::max().raw() / tp::Currency::Scale || v < -tp::Currency::max().raw() / tp::Currency::Scale) m_stream.null();
        else m_stream.decimal(tp::Currency::fromInt(v));
        return;
    case int(tp::FieldType::Float): m_stream.real(double(v)); return;
    default: m_stream.cell(tp::FieldType(type(i)), QVariant(v)); return;
    }
}

void Writer::real(int i, double v)
{
    switch (type(i)) {
    case kTypedAtEnd: m_cols[i].sawFloat = true; m_stream.real(v); return;
    case int(tp::FieldType::Currency):
        // a stored amount past the range (kept from before the rules) reads as none, as on
        // PostgreSQL, rather than failing the whole answer
        try {
            m_stream.decimal(tp::Currency::fromDouble(v));
        } catch (const tp::Exception&) {
            m_stream.null();
        }
        return;
    case int(tp::FieldType::Float): m_stream.real(v); return;
    default: m_stream.cell(tp::FieldType(type(i)), QVariant(v)); return;
    }
}

void Writer::decimal(int i, tp::Currency v)
{
    if (type(i) == int(tp::FieldType::Currency)) m_stream.decimal(v);
    else if (type(i) == kTypedAtEnd) real(i, v.toDouble());
    else m_stream.cell(tp::FieldType(type(i)), QVariant::fromValue(v));
}

void Writer::text(int i, const char* utf8, qsizetype n)
{
    switch (type(i)) {
    case kTypedAtEnd:
        m_cols[i].sawText = true;
        m_cols[i].maxLen = std::max(m_cols[i].maxLen, tp::PacketStream::utf16Length(utf8, n));
        m_stream.text(utf8, n);
        return;
    case int(tp::FieldType::String):
    case int(tp::FieldType::Memo):
    case int(tp::FieldType::Date):
    case int(tp::FieldType::DateTime): m_stream.text(utf8, n); return;
    default: m_stream.cell(tp::FieldType(type(i)), QVariant(QString::fromUtf8(utf8, n))); return;
    }
}

void Writer::bytes(int i, const char* p, qsizetype n)
{
    switch (type(i)) {
    case kTypedAtEnd: m_cols[i].sawBlob = true; m_stream.bytes(p, n); return;
    case int(tp::FieldType::Blob): m_stream.bytes(p, n); return;
    default: m_stream.cell(tp::FieldType(type(i)), QVariant(QByteArray(p, n))); return;
    }
}

QByteArray Writer::finish()
{
    QList<tp::FieldDef> fields;
    bool rewrite = false;
    for (const Column& c : m_cols) {
        fields.append(fieldOf(c));
        // a column typed from values of more than one kind holds cells in another form than its type
        if (!c.def) rewrite |= int(c.sawInt) + int(c.sawFloat) + int(c.sawText) + int(c.sawBlob) > 1;
        // a hinted column's cells came as they were; the hint's type may hold them in another form
        else if (hinted(c)) rewrite |= fields.last().type == tp::FieldType::Boolean && c.sawInt;
    }
    return m_stream.finish(fields, rewrite);
}

} // namespace srv::ResultColumns
