#include "Wire.h"
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QtEndian>
#include <limits>

namespace tp {

QString argKindName(ArgKind k)
{
    switch (k) {
    case ArgKind::String: return QStringLiteral("string");
    case ArgKind::Integer: return QStringLiteral("Integer");
    case ArgKind::Boolean: return QStringLiteral("Boolean");
    case ArgKind::Currency: return QStringLiteral("Currency");
    case ArgKind::DateTime: return QStringLiteral("TDateTime");
    case ArgKind::OleVariant: return QStringLiteral("OleVariant");
    }
    return {};
}

Value defaultValue(ArgKind k)
{
    switch (k) {
    case ArgKind::String: return QString();
    case ArgKind::Integer: return qint32(0);
    case ArgKind::Boolean: return false;
    case ArgKind::Currency: return Currency();
    case ArgKind::DateTime: return QDateTime();
    case ArgKind::OleVariant: return OleVariant();
    }
    return QString();
}

ArgKind kindOf(const Value& v) { return ArgKind(v.index()); }

static const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool coerce(const WireValue& in, ArgKind kind, Value* out, QString* err)
{
    auto bad = [&](const char* what) {
        if (err) *err = QStringLiteral("expected %1, got %2").arg(argKindName(kind), QLatin1String(what));
        return false;
    };
    const char* got = "null";
    switch (in.index()) {
    case 1: got = "undefined"; break;
    case 2: got = "text"; break;
    case 3: got = "integer"; break;
    case 4: got = "boolean"; break;
    case 5: got = "decimal"; break;
    case 6: got = "float"; break;
    case 7: got = "bytes"; break;
    case 8: got = "packet"; break;
    }
    switch (kind) {
    case ArgKind::String:
        if (auto s = std::get_if<QString>(&in)) { *out = *s; return true; }
        return bad(got);
    case ArgKind::Integer:
        if (auto i = std::get_if<qint64>(&in)) {
            if (*i < std::numeric_limits<qint32>::min() || *i > std::numeric_limits<qint32>::max()) {
                if (err) *err = QStringLiteral("Integer out of the 32-bit range");
                return false;
            }
            *out = qint32(*i);
            return true;
        }
        return bad(got);
    case ArgKind::Boolean:
        if (auto b = std::get_if<bool>(&in)) { *out = *b; return true; }
        return bad(got);
    case ArgKind::Currency:
        if (auto c = std::get_if<Currency>(&in)) { *out = *c; return true; }
        return bad(got);
    case ArgKind::DateTime:
        if (auto s = std::get_if<QString>(&in)) {
            QDateTime dt = QDateTime::fromString(*s, kDateTimeFormat);
            if (!dt.isValid()) {
                QDate d = QDate::fromString(*s, QStringLiteral("yyyy-MM-dd"));
                if (!d.isValid()) { if (err) *err = QStringLiteral("bad TDateTime text"); return false; }
                dt = d.startOfDay();
            }
            *out = dt;
            return true;
        }
        return bad(got);
    case ArgKind::OleVariant:
        if (std::holds_alternative<Undefined>(in)) { *out = OleVariant(); return true; }
        if (auto b = std::get_if<QByteArray>(&in)) { *out = OleVariant::fromBytes(*b); return true; }
        if (auto p = std::get_if<DataPacket>(&in)) { *out = OleVariant(*p); return true; }
        return bad(got);
    }
    return false;
}

QString Message::text(const QString& k) const
{
    auto it = entries.find(k);
    if (it == entries.end()) return {};
    if (auto s = std::get_if<QString>(&*it)) return *s;
    return {};
}

// ---------------------------------------------------------------- encoding

static void writeDecimal(QCborStreamWriter& w, Currency c)
{
    w.append(QCborTag(4));
    w.startArray(2);
    w.append(qint64(-4));
    w.append(c.raw());
    w.endArray();
}

// The metatype a cell of that field type holds once normalised.
static int canonicalType(FieldType t)
{
    switch (t) {
    case FieldType::String: case FieldType::Memo: case FieldType::Date: case FieldType::DateTime: return QMetaType::QString;
    case FieldType::Integer: case FieldType::LargeInt: return QMetaType::LongLong;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Currency: return qMetaTypeId<Currency>();
    case FieldType::Float: return QMetaType::Double;
    case FieldType::Blob: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

static void writeCell(QCborStreamWriter& w, FieldType t, const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull()) { w.append(nullptr); return; }
    QVariant copy;
    const QVariant* v = &cell;
    if (cell.metaType().id() != canonicalType(t)) {
        copy = cell;
        if (!DataPacket::normalizeCell(t, copy) || !copy.isValid()) { w.append(nullptr); return; }
        v = &copy;
    }
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime:
        w.append(*static_cast<const QString*>(v->constData()));
        return;
    case FieldType::Integer:
    case FieldType::LargeInt:
        w.append(*static_cast<const qlonglong*>(v->constData()));
        return;
    case FieldType::Boolean:
        w.append(*static_cast<const bool*>(v->constData()));
        return;
    case FieldType::Currency:
        writeDecimal(w, *static_cast<const Currency*>(v->constData()));
        return;
    case FieldType::Float:
        w.append(*static_cast<const double*>(v->constData()));
        return;
    case FieldType::Blob:
        w.append(*static_cast<const QByteArray*>(v->constData()));
        return;
    }
}

void writePacket(QCborStreamWriter& w, const DataPacket& p)
{
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(p.fields.size());
    for (const FieldDef& f : p.fields) {
        w.startArray(3);
        w.append(f.name);
        w.append(QLatin1String(fieldTypeName(f.type).toLatin1()));
        w.append(qint64(f.size));
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1String("rows"));
    const int rows = p.rowCount(), cols = p.fieldCount();
    w.startArray(rows);
    for (int r = 0; r < rows; ++r) {
        w.startArray(cols);
        for (int c = 0; c < cols; ++c) writeCell(w, p.fields[c].type, p.cell(r, c));
        w.endArray();
    }
    w.endArray();
    w.endMap();
}

void writeValue(QCborStreamWriter& w, const Value& v)
{
    switch (kindOf(v)) {
    case ArgKind::String: w.append(std::get<QString>(v)); break;
    case ArgKind::Integer: w.append(qint64(std::get<qint32>(v))); break;
    case ArgKind::Boolean: w.append(std::get<bool>(v)); break;
    case ArgKind::Currency: writeDecimal(w, std::get<Currency>(v)); break;
    case ArgKind::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(v);
        w.append(dt.isValid() ? dt.toString(kDateTimeFormat) : QStringLiteral("1899-12-30 00:00:00"));
        break;
    }
    case ArgKind::OleVariant: {
        const OleVariant& o = std::get<OleVariant>(v);
        if (o.isBytes()) w.append(o.bytes());
        else if (o.isPacket()) writePacket(w, o.packet());
        else w.append(QCborSimpleType::Undefined);
        break;
    }
    }
}

QByteArray encodeHello(const QString& user, const QString& password, const QString& context)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(4);
    w.append(QLatin1String("hello")); w.append(qint64(1));
    w.append(QLatin1String("user")); w.append(user);
    w.append(QLatin1String("password")); w.append(password);
    w.append(QLatin1String("context")); w.append(context);
    w.endMap();
    return out;
}

QByteArray encodeHelloReply(bool ok, const QString& error)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(ok ? 1 : 2);
    w.append(QLatin1String("ok")); w.append(ok);
    if (!ok) { w.append(QLatin1String("error")); w.append(error); }
    w.endMap();
    return out;
}

QByteArray encodeCall(const QString& method, const QList<Value>& args)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1String("method")); w.append(method);
    w.append(QLatin1String("args"));
    w.startArray(args.size());
    for (const Value& a : args) writeValue(w, a);
    w.endArray();
    w.endMap();
    return out;
}

QByteArray encodeAnswer(const Value& result, const QList<Value>& vars)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1String("result")); writeValue(w, result);
    w.append(QLatin1String("vars"));
    w.startArray(vars.size());
    for (const Value& a : vars) writeValue(w, a);
    w.endArray();
    w.endMap();
    return out;
}

QByteArray encodeError(const QString& error)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(1);
    w.append(QLatin1String("error")); w.append(error);
    w.endMap();
    return out;
}

QByteArray encodePacket(const DataPacket& p)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    writePacket(w, p);
    return out;
}

QByteArray frame(const QByteArray& item)
{
    QByteArray out;
    out.resize(4);
    qToBigEndian<quint32>(quint32(item.size()), out.data());
    out.append(item);
    return out;
}

// ---------------------------------------------------------------- decoding

namespace {

struct Decoder {
    QCborStreamReader& r;
    QString err;
    int depth = 0;

    bool fail(const QString& e) { if (err.isEmpty()) err = e; return false; }
    bool ok() const { return r.lastError() == QCborError::NoError && err.isEmpty(); }

    bool readText(QString* out)
    {
        if (!r.isString()) return fail(QStringLiteral("text expected"));
        out->clear();
        auto chunk = r.readString();
        while (chunk.status == QCborStreamReader::Ok) { out->append(chunk.data); chunk = r.readString(); }
        if (chunk.status == QCborStreamReader::Error) return fail(QStringLiteral("bad text string"));
        return true;
    }

    bool readBytes(QByteArray* out)
    {
        out->clear();
        auto chunk = r.readByteArray();
        while (chunk.status == QCborStreamReader::Ok) { out->append(chunk.data); chunk = r.readByteArray(); }
        if (chunk.status == QCborStreamReader::Error) return fail(QStringLiteral("bad byte string"));
        return true;
    }

    bool readInteger(qint64* out)
    {
        if (r.isUnsignedInteger()) {
            quint64 u = r.toUnsignedInteger();
            if (u > quint64(std::numeric_limits<qint64>::max())) return fail(QStringLiteral("integer out of range"));
            *out = qint64(u);
            r.next();
            return true;
        }
        if (r.isNegativeInteger()) {
            quint64 u = quint64(r.toNegativeInteger());
            if (u > quint64(std::numeric_limits<qint64>::max()) + 1) return fail(QStringLiteral("integer out of range"));
            *out = qint64(-1 - qint64(u - 1)) ;
            r.next();
            return true;
        }
        return fail(QStringLiteral("integer expected"));
    }

    // tag 4 [exponent, mantissa]; rescaled to ten-thousandths, rounding half away from zero.
    bool readDecimalBody(Currency* out)
    {
        if (!r.isArray() || !r.isLengthKnown() || r.length() != 2) return fail(QStringLiteral("bad decimal fraction"));
        r.enterContainer();
        qint64 e = 0, m = 0;
        if (!readInteger(&e) || !readInteger(&m)) return fail(QStringLiteral("bad decimal fraction"));
        if (!r.leaveContainer()) return fail(QStringLiteral("bad decimal fraction"));
        if (e < -18 || e > 18) return fail(QStringLiteral("decimal exponent out of range"));
        __int128 v = m;
        int shift = int(e) + 4;
        if (shift >= 0) {
            for (int i = 0; i < shift; ++i) v *= 10;
        } else {
            __int128 d = 1;
            for (int i = 0; i < -shift; ++i) d *= 10;
            __int128 q = v / d, rem = v % d;
            if (rem < 0) rem = -rem;
            if (2 * rem >= d) q += (v < 0 ? -1 : 1);
            v = q;
        }
        if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
            return fail(QStringLiteral("decimal out of range"));
        *out = Currency::fromRaw(qint64(v));
        return true;
    }

    // One scalar item; maps and arrays are left to the caller (false with no error set).
    enum class Atom { None, Null, Undefined, Int, Text, Bytes, Bool, Float, Decimal };
    struct AtomValue { Atom kind = Atom::None; qint64 i = 0; double d = 0; bool b = false; Currency c; QString s; QByteArray bytes; };

    bool readAtom(AtomValue* a)
    {
        switch (r.type()) {
        case QCborStreamReader::UnsignedInteger:
        case QCborStreamReader::NegativeInteger: a->kind = Atom::Int; return readInteger(&a->i);
        case QCborStreamReader::String: a->kind = Atom::Text; return readText(&a->s);
        case QCborStreamReader::ByteArray: a->kind = Atom::Bytes; return readBytes(&a->bytes);
        case QCborStreamReader::SimpleType: {
            auto st = r.toSimpleType();
            r.next();
            if (st == QCborSimpleType::False || st == QCborSimpleType::True) { a->kind = Atom::Bool; a->b = st == QCborSimpleType::True; return true; }
            if (st == QCborSimpleType::Null) { a->kind = Atom::Null; return true; }
            if (st == QCborSimpleType::Undefined) { a->kind = Atom::Undefined; return true; }
            return fail(QStringLiteral("bad simple value"));
        }
        case QCborStreamReader::Float16: a->kind = Atom::Float; a->d = double(r.toFloat16()); r.next(); return true;
        case QCborStreamReader::Float: a->kind = Atom::Float; a->d = double(r.toFloat()); r.next(); return true;
        case QCborStreamReader::Double: a->kind = Atom::Float; a->d = r.toDouble(); r.next(); return true;
        case QCborStreamReader::Tag:
            if (r.toTag() != QCborTag(4)) return fail(QStringLiteral("unsupported tag"));
            r.next();
            a->kind = Atom::Decimal;
            return readDecimalBody(&a->c);
        default:
            a->kind = Atom::None;
            return false;
        }
    }

    // A cell of a packet row, before its field type is applied.
    bool readCell(QVariant* out)
    {
        AtomValue a;
        if (!readAtom(&a)) return fail(QStringLiteral("bad cell"));
        switch (a.kind) {
        case Atom::Int: *out = a.i; break;
        case Atom::Text: *out = std::move(a.s); break;
        case Atom::Bytes: *out = std::move(a.bytes); break;
        case Atom::Bool: *out = a.b; break;
        case Atom::Float: *out = a.d; break;
        case Atom::Decimal: *out = QVariant::fromValue(a.c); break;
        default: *out = QVariant(); break;
        }
        return true;
    }

    bool readFields(DataPacket* p)
    {
        if (!r.isArray()) return fail(QStringLiteral("packet fields must be an array"));
        r.enterContainer();
        while (r.hasNext() && ok()) {
            if (!r.isArray()) return fail(QStringLiteral("bad field definition"));
            r.enterContainer();
            FieldDef f;
            QString type;
            qint64 size = 0;
            if (!readText(&f.name) || !readText(&type) || !readInteger(&size)) return fail(QStringLiteral("bad field definition"));
            if (r.hasNext()) return fail(QStringLiteral("bad field definition"));
            if (!r.leaveContainer()) return fail(QStringLiteral("bad field definition"));
            if (!fieldTypeFromName(type, &f.type)) return fail(QStringLiteral("unknown field type %1").arg(type));
            if (size < 0 || size > 1 << 30) return fail(QStringLiteral("bad field size"));
            f.size = int(size);
            p->fields.append(f);
        }
        return ok() && r.leaveContainer();
    }

    bool readRows(QList<QList<QVariant>>* rows, DataPacket* p, bool fieldsKnown)
    {
        if (!r.isArray()) return fail(QStringLiteral("packet rows must be an array"));
        if (fieldsKnown && r.isLengthKnown()) p->reserveRows(int(std::min<quint64>(r.length(), 1u << 24)));
        r.enterContainer();
        QList<QVariant> row;
        QList<QVariant>& cells = p->cells();
        const qsizetype n = p->fieldCount();
        while (r.hasNext() && ok()) {
            if (!r.isArray()) return fail(QStringLiteral("packet row must be an array"));
            r.enterContainer();
            if (fieldsKnown) {
                // straight into the packet, typed as each cell comes
                const qsizetype start = cells.size();
                qsizetype c = 0;
                while (r.hasNext() && ok()) {
                    if (c >= n) return fail(QStringLiteral("packet row has more cells than the %1 fields").arg(n));
                    QVariant v;
                    if (!readCell(&v)) return false;
                    if (v.isValid() && v.metaType().id() != canonicalType(p->fields[c].type) &&
                        !DataPacket::normalizeCell(p->fields[c].type, v))
                        return fail(QStringLiteral("cell of field %1 does not fit its type").arg(p->fields[c].name));
                    cells.append(std::move(v));
                    ++c;
                }
                if (!ok() || !r.leaveContainer()) return fail(QStringLiteral("bad packet row"));
                if (c != n) { cells.resize(start); return fail(QStringLiteral("packet row has %1 cells for %2 fields").arg(c).arg(n)); }
                continue;
            }
            row.clear();
            while (r.hasNext() && ok()) {
                QVariant c;
                if (!readCell(&c)) return false;
                row.append(std::move(c));
            }
            if (!ok() || !r.leaveContainer()) return fail(QStringLiteral("bad packet row"));
            rows->append(row);
        }
        return ok() && r.leaveContainer();
    }

    bool readPacketBody(DataPacket* p)
    {
        r.enterContainer();
        bool haveFields = false, haveRows = false;
        QList<QList<QVariant>> pending; // rows seen before the fields
        while (r.hasNext() && ok()) {
            QString key;
            if (!readText(&key)) return false;
            if (key == u"fields") {
                if (haveFields) return fail(QStringLiteral("fields given twice"));
                if (!readFields(p)) return false;
                haveFields = true;
            } else if (key == u"rows") {
                if (haveRows) return fail(QStringLiteral("rows given twice"));
                if (!readRows(&pending, p, haveFields)) return false;
                haveRows = true;
            } else {
                return fail(QStringLiteral("unknown packet key %1").arg(key));
            }
        }
        if (!ok() || !r.leaveContainer()) return fail(QStringLiteral("bad packet"));
        if (!haveFields) return fail(QStringLiteral("packet without fields"));
        for (auto& row : pending) {
            if (row.size() != p->fieldCount()) return fail(QStringLiteral("packet row has %1 cells for %2 fields").arg(row.size()).arg(p->fieldCount()));
            for (int c = 0; c < row.size(); ++c)
                if (!DataPacket::normalizeCell(p->fields[c].type, row[c]))
                    return fail(QStringLiteral("cell of field %1 does not fit its type").arg(p->fields[c].name));
            p->cells().append(row);
        }
        return true;
    }

    // An argument, var or result value.
    bool readValue(WireValue* out)
    {
        if (r.isMap()) {
            DataPacket p;
            if (!readPacketBody(&p)) return false;
            *out = std::move(p);
            return true;
        }
        AtomValue a;
        if (!readAtom(&a)) return fail(QStringLiteral("unsupported value"));
        switch (a.kind) {
        case Atom::Int: *out = a.i; break;
        case Atom::Text: *out = std::move(a.s); break;
        case Atom::Bytes: *out = std::move(a.bytes); break;
        case Atom::Bool: *out = a.b; break;
        case Atom::Float: *out = a.d; break;
        case Atom::Decimal: *out = a.c; break;
        case Atom::Undefined: *out = Undefined(); break;
        default: *out = std::monostate(); break;
        }
        return true;
    }

    bool readArray(QList<WireValue>* out)
    {
        if (!r.isArray()) return fail(QStringLiteral("array expected"));
        r.enterContainer();
        while (r.hasNext() && ok()) {
            WireValue v;
            if (!readValue(&v)) return false;
            out->append(std::move(v));
            if (out->size() > 4096) return fail(QStringLiteral("too many values"));
        }
        return ok() && r.leaveContainer();
    }
};

} // namespace

bool decodeMessage(const QByteArray& item, Message* out, QString* err)
{
    QCborStreamReader r(item);
    Decoder d{r};
    auto done = [&](bool okk) {
        if (!okk || r.lastError() != QCborError::NoError) {
            if (err) *err = d.err.isEmpty() ? QStringLiteral("malformed CBOR: %1").arg(r.lastError().toString()) : d.err;
            return false;
        }
        return true;
    };
    if (!r.isMap()) return done(d.fail(QStringLiteral("message must be a map")));
    r.enterContainer();
    while (r.hasNext() && d.ok()) {
        QString key;
        if (!d.readText(&key)) return done(false);
        if (key == u"args" || key == u"vars") {
            bool isArgs = key == u"args";
            if ((isArgs && out->hasArgs) || (!isArgs && out->hasVars)) return done(d.fail(QStringLiteral("%1 given twice").arg(key)));
            if (!d.readArray(isArgs ? &out->args : &out->vars)) return done(false);
            (isArgs ? out->hasArgs : out->hasVars) = true;
        } else {
            WireValue v;
            if (!d.readValue(&v)) return done(false);
            out->entries.insert(key, std::move(v));
        }
    }
    if (!d.ok() || !r.leaveContainer()) return done(false);
    // exactly one item
    if (r.currentOffset() != item.size()) return done(d.fail(QStringLiteral("trailing bytes after the message")));
    return done(true);
}

bool decodePacket(const QByteArray& item, DataPacket* out, QString* err)
{
    QCborStreamReader r(item);
    Decoder d{r};
    bool okk = r.isMap() && d.readPacketBody(out) && r.currentOffset() == item.size();
    if (!okk || r.lastError() != QCborError::NoError) {
        if (err) *err = d.err.isEmpty() ? QStringLiteral("malformed packet") : d.err;
        return false;
    }
    return true;
}

FrameReader::Status FrameReader::next(QByteArray* item, QString* err)
{
    const qsizetype avail = m_buf.size() - m_pos;
    if (avail < 4) return Status::NeedMore;
    const quint32 n = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
    if (n == 0) { if (err) *err = QStringLiteral("empty frame"); return Status::Error; }
    if (n > m_limit) { if (err) *err = QStringLiteral("frame of %1 bytes exceeds the limit of %2").arg(n).arg(m_limit); return Status::Error; }
    if (avail - 4 < qsizetype(n)) return Status::NeedMore;
    *item = m_buf.mid(m_pos + 4, n);
    m_pos += 4 + n;
    if (m_pos == m_buf.size()) { m_buf.clear(); m_pos = 0; }
    else if (m_pos > (1 << 20)) { m_buf.remove(0, m_pos); m_pos = 0; }
    return Status::Frame;
}

qsizetype FrameReader::pending() const
{
    const qsizetype avail = m_buf.size() - m_pos;
    if (avail < 4) return 0;
    const quint32 n = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
    return qsizetype(n) + 4 - avail;
}

} // namespace tp
