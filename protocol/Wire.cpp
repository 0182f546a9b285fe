/*
 * Turns call arguments, results and row packets into CBOR items and back, and cuts a byte stream
 * into frames that each carry one item. On the way out the encode functions build a map through
 * writeValue and writePacket, and frame puts the length in front. On the way in FrameReader
 * collects bytes until a frame is whole, decodeMessage runs a Decoder over its item, and coerce
 * then brings a decoded value to the kind a method declares. A Decoder and its cbor::Reader share
 * one error state: a read that returns false has mostly left its reason there, and loops must ask
 * for it once they end. A packet may also stay in encoded form inside an OleVariant, so that its
 * bytes can be sent on without being decoded.
 */
#include "Wire.h"
#include "Cbor.h"
#include "Exception.h"
#include <QCborStreamWriter>
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <limits>
#include <utility>

namespace tp {

// These names end up in the refusal texts of coerce. A number outside the enumeration gives an
// empty name.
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

// The empty value of each kind: an empty text, zero, false, an invalid date or an empty variant. A
// kind outside the enumeration falls through to an empty text.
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

// The variant's index is taken as the kind itself, so the alternatives of Value must stand in the
// same order as the enumerators of ArgKind. Adding or moving one means changing both.
ArgKind kindOf(const Value& v) { return ArgKind(v.index()); }

// Shared by coerce and writeValue, so that both directions agree. It has no milliseconds; a
// fraction of a second is dropped when a date is written.
static const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Strict by design of its cases: a value is taken only in the wire form of its kind, so an integer
// 5 is refused for a Currency and a text "5" for an Integer. On failure *out keeps its old value,
// and the reason is stored only when err is given.
bool coerce(const WireValue& in, ArgKind kind, Value* out, QString* err)
{
    auto bad = [&](const char* what) {
        if (err) *err = QStringLiteral("expected %1, got %2").arg(argKindName(kind), QLatin1String(what));
        return false;
    };
    // The word for what arrived, used only in a refusal. The case numbers are the positions of the
    // alternatives in WireValue; position 0, the null, has no case and keeps this first word.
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
            // The wire carries 64 bits and the argument 32. Without this test the cast below would
            // turn 2147483648 into -2147483648.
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
            // The full form is tried first, then a bare date, which becomes the start of that day
            // in local time. A text such as "2024-02-30" fits neither and is refused, as is an
            // empty text.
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
        // Undefined is the one form of an empty variant, matching what writeValue sends for it. A
        // null, a text or a number is refused here.
        if (std::holds_alternative<Undefined>(in)) { *out = OleVariant(); return true; }
        if (auto b = std::get_if<QByteArray>(&in)) { *out = OleVariant::fromBytes(*b); return true; }
        if (auto p = std::get_if<DataPacket>(&in)) { *out = OleVariant(*p); return true; }
        return bad(got);
    }
    return false;
}

// A key that is absent and one whose value is not a text both give an empty string, so a caller
// that must tell these apart has to look in entries itself.
QString Message::text(const QString& k) const
{
    auto it = entries.find(k);
    if (it == entries.end()) return {};
    if (auto s = std::get_if<QString>(&*it)) return *s;
    return {};
}

// ---------------------------------------------------------------- encoding

namespace {

// Texts and dates are taken as bytes from the column, numbers and booleans from the 64-bit slot of
// the row. How a slot is read depends on the column's type, and readCellInto fills the slots by
// the same rules.
void writeCell(cbor::Writer& w, const ColumnData& c, int r)
{
    if (c.isNull(r)) { w.null(); return; } // a value its type could not take travels as null too
    const qint64 s = c.slot[size_t(r)];
    switch (c.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime: {
        const QByteArrayView v = c.view(r);
        w.text(v.data(), v.size());
        return;
    }
    case FieldType::Blob: {
        const QByteArrayView v = c.view(r);
        w.bytes(v.data(), v.size());
        return;
    }
    case FieldType::Integer:
    case FieldType::LargeInt: w.integer(s); return;
    case FieldType::Boolean: w.boolean(s != 0); return;
    case FieldType::Currency: w.decimal(Currency::fromRaw(s)); return;
    case FieldType::Float: {
        // For a float the slot holds the bit pattern of the double, not a number to convert. A
        // plain cast would send 1.5 as 4609434218613702656.
        double d;
        std::memcpy(&d, &s, 8);
        w.real(d);
        return;
    }
    }
}

} // namespace

// Leaves the map open right after the key "rows": the caller must write exactly one array next.
// The map has a fixed count of 2, so nothing has to close it. With the fields ahead of the rows,
// the reader can type the cells in a single pass.
void writePacketHead(cbor::Writer& w, const QList<FieldDef>& fields)
{
    w.startMap(2);
    w.latin1("fields");
    w.startArray(quint64(fields.size()));
    for (const FieldDef& f : fields) {
        w.startArray(3);
        w.text(f.name);
        w.latin1(fieldTypeLatin1(f.type));
        w.integer(f.size);
    }
    w.latin1("rows");
}

void writePacket(cbor::Writer& w, const DataPacket& p)
{
    // The packet is const, so columns that no longer match the field list are put right on a copy.
    // The inner call relies on syncColumns having made them match, or it would come here again.
    // Without rows no column is touched and the check can be skipped.
    if (p.rowCount() > 0 && !p.columnsMatchFields()) {
        DataPacket q = p;
        q.syncColumns();
        writePacket(w, q);
        return;
    }
    writePacketHead(w, p.fields);
    const int rows = p.rowCount(), cols = p.fieldCount();
    // The column pointers are fetched once, not for each cell. For a packet without rows the list
    // stays empty, since its columns may not match the fields and must not be asked for.
    std::vector<const ColumnData*> data(static_cast<size_t>(rows ? cols : 0));
    for (int c = 0; rows && c < cols; ++c) data[size_t(c)] = &p.column(c).data();
    w.startArray(quint64(rows));
    for (int r = 0; r < rows; ++r) {
        w.startArray(quint64(cols));
        for (int c = 0; c < cols; ++c) writeCell(w, *data[size_t(c)], r);
    }
}

// The wire forms chosen here are the ones coerce accepts for the same kind, so a change to one
// needs the same change in the other.
void writeValue(cbor::Writer& w, const Value& v)
{
    switch (kindOf(v)) {
    case ArgKind::String: w.text(std::get<QString>(v)); break;
    case ArgKind::Integer: w.integer(std::get<qint32>(v)); break;
    case ArgKind::Boolean: w.boolean(std::get<bool>(v)); break;
    case ArgKind::Currency: w.decimal(std::get<Currency>(v)); break;
    case ArgKind::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(v);
        // CBOR text has no form for an invalid date, so the zero day of TDateTime stands in for
        // it. The receiver gets that day as an ordinary date.
        w.text(dt.isValid() ? dt.toString(kDateTimeFormat) : QStringLiteral("1899-12-30 00:00:00"));
        break;
    }
    case ArgKind::OleVariant: {
        const OleVariant& o = std::get<OleVariant>(v);
        // The order matters. A value made by fromEncodedPacket is of the packet kind too, so its
        // ready bytes are looked for before the packet itself; they go out as they are, without
        // being decoded and encoded again. What is neither bytes nor a packet is sent as
        // undefined.
        if (o.isBytes()) w.bytes(o.bytes().constData(), o.bytes().size());
        else if (!o.encodedPacket().isEmpty()) w.raw(o.encodedPacket().constData(), o.encodedPacket().size());
        else if (o.isPacket()) writePacket(w, o.packet());
        else w.undefined();
        break;
    }
    }
}

QByteArray encodeHello(const QString& user, const QString& password, const QString& context, const QString& session)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    // The count is written ahead of the entries and must equal the number of keys appended below:
    // four, and a fifth only when there is a session to name.
    w.startMap(session.isEmpty() ? 4 : 5);
    w.append(QLatin1String("hello")); w.append(qint64(1));
    w.append(QLatin1String("user")); w.append(user);
    w.append(QLatin1String("password")); w.append(password);
    w.append(QLatin1String("context")); w.append(context);
    if (!session.isEmpty()) { w.append(QLatin1String("session")); w.append(session); }
    w.endMap();
    return out;
}

QByteArray encodeHelloReply(bool ok, const QString& error, const QString& session)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    // The error text goes only with a refusal and the session only when there is one. A refusal
    // without a session counts 1 + 1 + 0 = 2 entries, an acceptance with one 1 + 0 + 1 = 2. The
    // conditions must stay the same as those of the appends below.
    w.startMap(1 + (ok ? 0 : 1) + (session.isEmpty() ? 0 : 1));
    w.append(QLatin1String("ok")); w.append(ok);
    if (!ok) { w.append(QLatin1String("error")); w.append(error); }
    if (!session.isEmpty()) { w.append(QLatin1String("session")); w.append(session); }
    w.endMap();
    return out;
}

// The arguments go by position, without names or kinds; the receiver sets the declared kind
// against each of them, as coerce does.
QByteArray encodeCall(const QString& method, const QList<Value>& args)
{
    QByteArray out;
    {
        cbor::Writer w(&out);
        w.startMap(2);
        w.latin1("method"); w.text(method);
        w.latin1("args");
        w.startArray(quint64(args.size()));
        for (const Value& a : args) writeValue(w, a);
    }
    return out;
}

QByteArray encodeAnswer(const Value& result, const QList<Value>& vars)
{
    // A query's answer is mostly its packet's bytes: room for them at once, so that the answer is
    // written once and never copied to grow.
    qsizetype room = 64;
    // The most a text can need: 9 bytes for the head of a CBOR string and 3 bytes of UTF-8 for
    // each UTF-16 unit. A text of 10 units asks for 39. Values not counted here share the first 64
    // bytes, and if the guess is too small the array just grows.
    if (const auto* t = std::get_if<QString>(&result)) room += 9 + 3 * t->size();
    for (const Value& a : vars) {
        if (const auto* o = std::get_if<OleVariant>(&a)) room += o->encodedPacket().size() + o->bytes().size();
        else if (const auto* t = std::get_if<QString>(&a)) room += 9 + 3 * t->size();
    }
    QByteArray out;
    out.reserve(room);
    {
        cbor::Writer w(&out);
        w.startMap(2);
        w.latin1("result"); writeValue(w, result);
        w.latin1("vars");
        w.startArray(quint64(vars.size()));
        for (const Value& a : vars) writeValue(w, a);
    }
    return out;
}

// Avoids copying a large row packet: the packet's own buffer becomes the answer and the rest is
// put in front of it. It gives the same layout as the copying overload, but empties the last var
// of its packet, so the caller must not use that var afterwards.
QByteArray encodeAnswer(const Value& result, QList<Value>&& vars)
{
    // a query's rows come with room in front of them (PacketStream): the answer's head goes there
    OleVariant* last = vars.isEmpty() ? nullptr : std::get_if<OleVariant>(&vars.last());
    // The short way works only when the last var holds an encoded packet, because its bytes must
    // come last in the answer. Below 4096 bytes a plain copy is made instead.
    if (!last || last->encodedPacket().size() < 4096) return encodeAnswer(result, std::as_const(vars));
    QByteArray out = last->takeEncodedPacket();
    QByteArray head;
    {
        cbor::Writer w(&head);
        w.startMap(2);
        w.latin1("result"); writeValue(w, result);
        w.latin1("vars");
        // The array announces its full length although the loop leaves out the last var. With
        // three vars the head says 3 and two are written; the packet's bytes already in out follow
        // as the third.
        w.startArray(quint64(vars.size()));
        for (qsizetype i = 0; i + 1 < vars.size(); ++i) writeValue(w, vars[i]);
    }
    // Uses the free room at the front of the buffer if there is enough; otherwise QByteArray moves
    // or reallocates the bytes, with the same result.
    out.prepend(head);
    return out;
}

// The only key is "error", where an answer has "result" and "vars"; a receiver can tell the two
// apart by that key.
QByteArray encodeError(const QString& error)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(1);
    w.append(QLatin1String("error")); w.append(error);
    w.endMap();
    return out;
}

// The bare packet without a message around it, the form that decodePacket reads and
// fromEncodedPacket takes.
QByteArray encodePacket(const DataPacket& p)
{
    QByteArray out;
    {
        cbor::Writer w(&out);
        writePacket(w, p);
    }
    return out;
}

// Nothing is checked here. Bytes that are no packet come to light only in decodeEncoded, or at the
// receiver, since writeValue copies them into the answer as they stand.
OleVariant OleVariant::fromEncodedPacket(QByteArray cbor)
{
    OleVariant v;
    v.m_kind = Kind::Packet;
    v.m_encoded = std::move(cbor);
    return v;
}

// Const for the caller, though it swaps the encoded form for the decoded one inside the object.
// Decoding goes into a local packet first, so that when it throws, the value still holds its
// encoded bytes unchanged.
void OleVariant::decodeEncoded() const
{
    QString err;
    DataPacket p;
    if (!decodePacket(m_encoded, &p, &err)) throw Exception(err);
    m_packet = std::move(p);
    // Empties the encoded form so that a single form remains. While it is not empty writeValue
    // prefers it, and would send the old bytes even after a change to the packet.
    m_encoded = QByteArray();
}

// The length is 4 bytes, highest byte first, and counts the item without itself: an item of 300
// bytes starts with 00 00 01 2c. FrameReader::next reads the same layout.
QByteArray frame(const QByteArray& item)
{
    QByteArray out;
    out.reserve(4 + item.size());
    out.resize(4);
    qToBigEndian<quint32>(quint32(item.size()), out.data());
    out.append(item);
    return out;
}

QByteArray frame(QByteArray&& item)
{
    // The length can be written in place only if no one else shares the buffer and 4 bytes are
    // free ahead of the data. In the other cases the copying overload builds a new array.
    if (item.data_ptr().needsDetach() || item.data_ptr().freeSpaceAtBegin() < 4) return frame(std::as_const(item));
    char len[4];
    qToBigEndian<quint32>(quint32(item.size()), len);
    item.prepend(len, 4);
    return std::move(item);
}

// ---------------------------------------------------------------- decoding

namespace {

// A half float has 1 sign bit, 5 exponent bits and 10 fraction bits. Exponent 0 marks the very
// small numbers without the hidden 1024; 31 marks infinity and NaN. 0xc000 has exponent 16 and
// fraction 0: 1024 * 2^(16-25) = 2, and the sign bit makes it -2.
double halfToDouble(quint16 h)
{
    const int e = (h >> 10) & 0x1f, m = h & 0x3ff;
    double v;
    if (e == 0) v = std::ldexp(double(m), -24);
    else if (e != 31) v = std::ldexp(double(m + 1024), e - 25);
    else v = m == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    return (h & 0x8000) ? -v : v;
}

// Most cells are short ASCII texts: checked here without a call.
inline bool isAscii(const char* p, qsizetype n)
{
    // Collects the bits of the whole text and tests them once at the end, since a byte outside
    // ASCII has its top bit set. The words are copied out because the text may start at an odd
    // address. An empty text counts as ASCII.
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; ++i) any |= uchar(p[i]);
    return (any & 0x8080808080808080ull) == 0;
}

// Characters (code points) of valid UTF-8: the bytes that do not continue a sequence.
qsizetype utf8Length(const char* p, qsizetype n)
{
    // Continuing bytes have the form 10xxxxxx. "新A" is e6 96 b0 41: two of the four bytes
    // continue, which leaves 2 characters.
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) k += (uchar(p[i]) & 0xc0) != 0x80;
    return k;
}

// Takes the first byte of an item, whose top three bits are its major type, or a negative number
// at the end of the data. The words serve refusals only.
const char* kindOfItem(int initial)
{
    switch (initial < 0 ? -1 : initial >> 5) {
    case cbor::Unsigned:
    case cbor::Negative: return "integer";
    case cbor::Bytes: return "bytes";
    case cbor::Text: return "text";
    case cbor::Array: return "array";
    case cbor::Map: return "map";
    case cbor::Tag: return "tagged item";
    case cbor::Simple:
        if (initial == 0xf4 || initial == 0xf5) return "boolean";
        if (initial >= 0xf9 && initial <= 0xfb) return "float";
        return "simple value";
    }
    return "nothing";
}

// Reads items one after another from r, moving it forward. It is built from a braced list in the
// order reader, scratch, rule, begin, size, so these five must keep their places and new members
// go after them. begin and size must describe the same buffer that r reads.
struct Decoder {
    cbor::Reader& r;
    QByteArray scratch;
    // Convert lets a cell of another kind be brought to its field's type; Exact refuses it, and
    // also refuses a text longer than its field.
    CellRule rule = CellRule::Convert;
    const char* begin = nullptr; // the whole item, for a second look at part of it
    qsizetype size = 0;

    const FieldDef* inField = nullptr; // the field of the cell being read, named in its refusal
    bool textTooLong = false;          // the failure was a text past its field's size

    bool fail(const QString& e)
    {
        // Puts the field's name in front of reasons raised deep inside a cell, such as "integer
        // out of range". A reason that already starts with "field " is left alone, so the name
        // does not appear twice.
        if (inField && !e.startsWith(QLatin1String("field "))) return r.fail(QStringLiteral("field %1: %2").arg(inField->name, e));
        return r.fail(e);
    }
    bool ok() const { return !r.failed(); }

    // A text or byte string next; *ptr stays valid until the next string is read.
    Q_ALWAYS_INLINE bool readString(quint8 major, const char** p, qsizetype* n, const char* expected)
    {
        // The reader can return false without having failed, which means that an item of another
        // kind comes next; only then is the "expected" text the reason. Its own failure keeps its
        // own reason. The full UTF-8 check below is run only for texts that are not plain ASCII.
        if (!r.string(major, p, n, &scratch)) return r.failed() ? false : fail(QLatin1String(expected));
        if (major == cbor::Text && !isAscii(*p, *n) && !isValidUtf8(*p, *n)) return fail(QStringLiteral("bad text string"));
        return true;
    }

    bool readText(QString* out)
    {
        const char* p;
        qsizetype n;
        if (!readString(cbor::Text, &p, &n, "text expected")) return false;
        *out = QString::fromUtf8(p, n);
        return true;
    }

    bool readBytes(QByteArray* out)
    {
        const char* p;
        qsizetype n;
        if (!readString(cbor::Bytes, &p, &n, "byte string expected")) return false;
        *out = QByteArray(p, n);
        return true;
    }

    Q_ALWAYS_INLINE bool readInteger(qint64* out)
    {
        // Looks at the kind before taking the head, so that an item of another kind is refused
        // while still unread. A negative number is stored as n for -1 - n: -5 arrives as n = 4.
        const int major = r.peekMajor();
        if (major != cbor::Unsigned && major != cbor::Negative) return fail(QStringLiteral("integer expected"));
        quint8 m;
        quint64 u;
        bool indef;
        if (!r.head(&m, &u, &indef)) return false;
        // -1 - n for a negative one: n up to 2^63 - 1 fits
        if (u > quint64(std::numeric_limits<qint64>::max())) return fail(QStringLiteral("integer out of range"));
        *out = m == cbor::Unsigned ? qint64(u) : -1 - qint64(u);
        return true;
    }

    // tag 4 [exponent, mantissa] after the tag; rescaled to ten-thousandths, rounding half away from zero.
    bool readDecimalBody(Currency* out)
    {
        if (r.peekMajor() != cbor::Array) return fail(QStringLiteral("bad decimal fraction"));
        quint8 m;
        quint64 n;
        bool indef;
        if (!r.head(&m, &n, &indef)) return false;
        if (indef || n != 2) return fail(QStringLiteral("bad decimal fraction"));
        qint64 e = 0, mant = 0;
        if (!readInteger(&e) || !readInteger(&mant)) return fail(QStringLiteral("bad decimal fraction"));
        if (e < -18 || e > 18) return fail(QStringLiteral("decimal exponent out of range"));
        // Exponent -4 is the scale of Currency itself, so the mantissa is the raw value: [-4,
        // 12345] is 1.2345.
        if (e == -4) { *out = Currency::fromRaw(mant); return true; }
        __int128 v = mant;
        // The power of ten between the sent scale and ten-thousandths. For 19.99 sent as [-2,
        // 1999] the shift is 2 and the raw value 199900.
        const int shift = int(e) + 4;
        if (shift >= 0) {
            for (int i = 0; i < shift; ++i) v *= 10;
        } else {
            __int128 d = 1;
            for (int i = 0; i < -shift; ++i) d *= 10;
            // Division cuts toward zero and the remainder takes the sign of v, hence the change of
            // sign below. 0.12345 as [-5, 12345] gives q = 1234 and rem = 5; twice 5 reaches 10,
            // so q becomes 1235. The negative amount gives -1235 in the same way.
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

    // quantities and rates are never NaN or infinite
    bool finite(double d) { return std::isfinite(d) || fail(QStringLiteral("number is not finite")); }

    // A float item (its initial byte is 0xf9, 0xfa or 0xfb).
    Q_ALWAYS_INLINE bool readFloat(double* out)
    {
        // The first byte is kept because the head hands back only the bits; it alone tells whether
        // they are a half, a single or a double.
        const int b = r.peek();
        quint8 m;
        quint64 bits;
        bool indef;
        if (!r.head(&m, &bits, &indef)) return false;
        if (b == 0xf9) *out = halfToDouble(quint16(bits));
        else if (b == 0xfa) { const quint32 f32 = quint32(bits); float f; std::memcpy(&f, &f32, 4); *out = double(f); }
        else std::memcpy(out, &bits, 8);
        return finite(*out);
    }

    // One scalar item; maps and arrays are left to the caller (false with no error set).
    enum class Atom { None, Null, Undefined, Int, Text, Bytes, Bool, Float, Decimal };
    // Only the member that belongs to kind has a meaning after a read; Null, Undefined and None
    // have none.
    struct AtomValue { Atom kind = Atom::None; qint64 i = 0; double d = 0; bool b = false; Currency c; QString s; QByteArray bytes; };

    bool readAtom(AtomValue* a)
    {
        const int b = r.peek();
        // The major type is the top three bits of the first byte. The end of the data has to be
        // kept apart, as -1, before the shift.
        switch (b < 0 ? -1 : b >> 5) {
        case cbor::Unsigned:
        case cbor::Negative: a->kind = Atom::Int; return readInteger(&a->i);
        case cbor::Text: a->kind = Atom::Text; return readText(&a->s);
        case cbor::Bytes: a->kind = Atom::Bytes; return readBytes(&a->bytes);
        case cbor::Simple:
            switch (b) {
            case 0xf4: case 0xf5: r.takeByte(); a->kind = Atom::Bool; a->b = b == 0xf5; return true;
            case 0xf6: r.takeByte(); a->kind = Atom::Null; return true;
            case 0xf7: r.takeByte(); a->kind = Atom::Undefined; return true;
            case 0xf9: case 0xfa: case 0xfb: a->kind = Atom::Float; return readFloat(&a->d);
            case 0xff: return fail(QStringLiteral("malformed CBOR: unexpected break"));
            default: return fail(QStringLiteral("bad simple value"));
            }
        // Tag 4, the decimal fraction, is the only one known. Others are refused, not skipped,
        // since ignoring a tag would change what its content means.
        case cbor::Tag: {
            quint8 m;
            quint64 tag;
            bool indef;
            if (!r.head(&m, &tag, &indef)) return false;
            if (tag != 4) return fail(QStringLiteral("unsupported tag"));
            a->kind = Atom::Decimal;
            return readDecimalBody(&a->c);
        }
        case -1: return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        default:
            // An array or map stays unread and no error is set, so that the caller can still look
            // at it: readCell names it in its refusal.
            a->kind = Atom::None;
            return false;
        }
    }

    // Moves the text or bytes out of the atom, which is spent afterwards. Null and undefined both
    // become an invalid variant, and readCellInto takes that as a null cell.
    static QVariant toVariant(AtomValue& a)
    {
        switch (a.kind) {
        case Atom::Int: return QVariant(a.i);
        case Atom::Text: return QVariant(std::move(a.s));
        case Atom::Bytes: return QVariant(std::move(a.bytes));
        case Atom::Bool: return QVariant(a.b);
        case Atom::Float: return QVariant(a.d);
        case Atom::Decimal: return QVariant::fromValue(a.c);
        default: return QVariant();
        }
    }

    // A cell of a packet row, before its field type is applied; `f` names the field in a refusal.
    bool readCell(QVariant* out, const FieldDef* f = nullptr)
    {
        AtomValue a;
        if (!readAtom(&a)) {
            // If a reason is already set it is the better one and stays. Otherwise the item is an
            // array or map, still unread, and gets named here.
            if (!ok()) return false;
            return fail(f ? QStringLiteral("field %1: %2 where a cell is expected").arg(f->name, QLatin1String(kindOfItem(r.peek())))
                          : QStringLiteral("bad cell"));
        }
        *out = toVariant(a);
        return true;
    }
    bool readCell(QVariant* out, const FieldDef& f) { return readCell(out, &f); }

    // A cell straight into its column: the usual forms take no detour through a QVariant; any other
    // form is brought to the field's type as a variant, or refused.
    Q_ALWAYS_INLINE bool readCellInto(PacketColumn& col, ColumnData& c, const FieldDef& f)
    {
        // On success exactly one cell is appended, through c or through col, which are the same
        // column. This keeps the columns equally long, as readRows needs.
        const int b = r.peek();
        // Null fits a field of every type, so it is taken before the kind is checked, under the
        // Exact rule too.
        if (b == 0xf6 || b == 0xf7) { r.takeByte(); c.appendNull(); return true; }
        const int major = b >> 5;
        // Tested before the item is taken, while its first byte can still be named in the refusal.
        // What passes under Exact is the field's own form or another exact number.
        if (rule == CellRule::Exact && !exactKind(f.type, b))
            return fail(QStringLiteral("field %1: %2 where %3 is declared").arg(f.name, QLatin1String(kindOfItem(b)), fieldTypeName(f.type)));
        switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Date:
        case FieldType::DateTime:
            if (major == cbor::Text) {
                const char* p;
                qsizetype n;
                if (!readString(cbor::Text, &p, &n, "text expected")) return false;
                if (!fitsSize(f, p, n)) return false;
                c.appendBytes(p, n);
                return true;
            }
            break;
        case FieldType::Blob:
            if (major == cbor::Bytes) {
                const char* p;
                qsizetype n;
                if (!readString(cbor::Bytes, &p, &n, "byte string expected")) return false;
                c.appendBytes(p, n);
                return true;
            }
            break;
        case FieldType::Integer:
        case FieldType::LargeInt:
            if (major == cbor::Unsigned || major == cbor::Negative) {
                qint64 v;
                if (!readInteger(&v)) return false;
                c.appendSlot(v);
                return true;
            }
            break;
        case FieldType::Boolean:
            // Stored as 1 or 0, which writeCell turns back into a boolean.
            if (b == 0xf4 || b == 0xf5) { r.takeByte(); c.appendSlot(b == 0xf5 ? 1 : 0); return true; }
            break;
        case FieldType::Currency:
            if (major == cbor::Tag) {
                // as readAtom reads a tagged item, without its texts' construction
                quint8 m;
                quint64 tag;
                bool indef;
                if (!r.head(&m, &tag, &indef)) return false;
                if (tag != 4) return fail(QStringLiteral("unsupported tag"));
                Currency money;
                if (!readDecimalBody(&money)) return false;
                // The slot takes the raw ten-thousandths: 1.5 is kept as 15000.
                c.appendSlot(money.raw());
                return true;
            }
            break;
        case FieldType::Float:
            if (b == 0xfb || b == 0xfa || b == 0xf9) {
                double d;
                if (!readFloat(&d)) return false;
                c.appendReal(d);
                return true;
            }
            break;
        }
        // The slow way, for an item that is not in the field's usual form, such as an integer 3 in
        // a float or money column. Under Exact only such number forms get this far; under Convert
        // a text in a number column does too, and normalizeCell decides whether it fits.
        QVariant v;
        if (!readCell(&v, f)) return false;
        if (v.isValid() && !DataPacket::normalizeCell(f.type, v))
            return fail(QStringLiteral("cell of field %1 does not fit its type").arg(f.name));
        col.append(v);
        return true;
    }

    // The kinds of item a field takes under CellRule::Exact: its own, and for numbers the exact
    // forms of another number (an integer for a float or money, a decimal for a float).
    static bool exactKind(FieldType t, int initial)
    {
        // Money takes an integer or a decimal but no float, because a binary float cannot hold
        // amounts such as 0.1 exactly.
        const int major = initial >> 5;
        const bool integer = major == cbor::Unsigned || major == cbor::Negative;
        switch (t) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::Date:
        case FieldType::DateTime: return major == cbor::Text;
        case FieldType::Blob: return major == cbor::Bytes;
        case FieldType::Integer:
        case FieldType::LargeInt: return integer;
        case FieldType::Boolean: return initial == 0xf4 || initial == 0xf5;
        case FieldType::Currency: return major == cbor::Tag || integer;
        case FieldType::Float: return (initial >= 0xf9 && initial <= 0xfb) || major == cbor::Tag || integer;
        }
        return false;
    }

    // A text no longer than its string field's declared size (in characters), under CellRule::Exact.
    bool fitsSize(const FieldDef& f, const char* p, qsizetype n)
    {
        // A character takes at least one byte, so a text with no more bytes than the size fits
        // without being counted. In a field of size 10, four Chinese characters take 12 bytes, get
        // counted and pass as 4. A size of 0 sets no limit.
        if (rule != CellRule::Exact || f.type != FieldType::String || f.size <= 0 || n <= f.size) return true;
        const qsizetype chars = utf8Length(p, n);
        if (chars <= f.size) return true;
        // Set apart from the reason text so that decodeMessageItem can pass this one cause on to
        // the caller in the message.
        textTooLong = true;
        return fail(QStringLiteral("field %1: %2 characters, more than its size %3").arg(f.name).arg(chars).arg(f.size));
    }

    // A definite count, or -1 for an indefinite container; the head of an array or map is next.
    bool readContainer(quint8 wanted, qint64* count, const QString& what)
    {
        if (r.peekMajor() != wanted) return fail(what);
        quint8 m;
        quint64 n;
        bool indef;
        if (!r.head(&m, &n, &indef)) return false;
        // An item takes at least one byte, so a count above the bytes left cannot be met. Refusing
        // it here keeps a claimed length of billions from being acted on.
        if (!indef && n > quint64(r.left())) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        *count = indef ? -1 : qint64(n);
        return true;
    }
    // Whether another item of a container follows (taking the break of an indefinite one).
    Q_ALWAYS_INLINE bool more(qint64 count, qint64 done)
    {
        // False means either that the container has ended or that reading failed, so a loop over
        // it must ask ok() afterwards. For an indefinite container the call that finds the break
        // also consumes it; it must not be repeated after that.
        if (!ok()) return false;
        if (count >= 0) return done < count;
        if (r.takeBreak()) return false;
        if (r.atEnd()) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        return true;
    }

    bool readFields(DataPacket* p)
    {
        qint64 n;
        if (!readContainer(cbor::Array, &n, QStringLiteral("packet fields must be an array"))) return false;
        for (qint64 i = 0; more(n, i); ++i) {
            qint64 parts;
            if (!readContainer(cbor::Array, &parts, QStringLiteral("bad field definition"))) return false;
            FieldDef f;
            QString type;
            qint64 size = 0;
            // more() is asked before each of the three parts because the array may be indefinite
            // and end early at a break.
            if (!more(parts, 0) || !readText(&f.name) || !more(parts, 1) || !readText(&type) || !more(parts, 2)
                || !readInteger(&size))
                return fail(QStringLiteral("bad field definition"));
            // The call for a fourth part has to find the end. For an indefinite array it also
            // takes the break, without which the next field would start at the wrong byte. As
            // false may also mean a failure, ok() is asked next.
            if (more(parts, 3)) return fail(QStringLiteral("bad field definition"));
            if (!ok()) return false;
            if (!fieldTypeFromName(type, &f.type)) return fail(QStringLiteral("unknown field type %1").arg(type));
            // The size is read as 64 bits and kept as an int; the upper limit of 2^30 makes the
            // cast below lossless.
            if (size < 0 || size > 1 << 30) return fail(QStringLiteral("bad field size"));
            f.size = int(size);
            p->fields.append(f);
        }
        return ok();
    }

    bool readRows(DataPacket* p)
    {
        qint64 n;
        if (!readContainer(cbor::Array, &n, QStringLiteral("packet rows must be an array"))) return false;
        // Creates the columns for the fields just read. It has to come before the column pointers
        // are taken.
        p->syncColumns();
        // A row takes at least 1 + nf bytes, one for its array head and one for each cell. With 4
        // fields and 500 bytes left, a claim of a million rows reserves only 500 / 5 = 100.
        const int nf = p->fieldCount();
        // a declared length is only a claim: reserve no more rows than the bytes left can hold
        if (n > 0) p->reserveRows(int(std::min<qint64>({n, r.left() / (1 + nf), qint64(1) << 24})));
        // Pointers fetched once for the whole loop. They hold only as long as no field or column
        // is added to the packet while the rows are read.
        std::vector<PacketColumn*> cols(static_cast<size_t>(nf));
        std::vector<ColumnData*> data(static_cast<size_t>(nf));
        std::vector<const FieldDef*> defs(static_cast<size_t>(nf)); // read without the list's detach check
        for (int c = 0; c < nf; ++c) {
            cols[size_t(c)] = &p->column(c);
            data[size_t(c)] = &cols[size_t(c)]->edit();
            defs[size_t(c)] = &std::as_const(p->fields)[c];
        }
        const int start = p->rowCount();
        qint64 rows = 0;
        for (; more(n, rows); ++rows) {
            // The packet counts its rows in an int, so a new row is refused once that range is
            // used up.
            if (start + rows >= std::numeric_limits<int>::max()) return fail(QStringLiteral("too many rows"));
            qint64 cells;
            if (!readContainer(cbor::Array, &cells, QStringLiteral("packet row must be an array"))) return false;
            qint64 c = 0;
            for (; more(cells, c); ++c) {
                // Must come before the lookup below: the lists have nf entries, and a longer row
                // would index past their end.
                if (c >= nf) return fail(QStringLiteral("packet row has more cells than the %1 fields").arg(nf));
                // Lets fail() name the field while its cell is read. It is cleared right after, so
                // that a fault of the row as a whole is not blamed on its last field.
                inField = defs[size_t(c)];
                const bool read = readCellInto(*cols[size_t(c)], *data[size_t(c)], *inField);
                inField = nullptr;
                if (!read) return false;
            }
            if (!ok()) return false;
            // A short row is refused, not padded: its last columns would lack a cell, and later
            // rows would slide up in them.
            if (c != nf) return fail(QStringLiteral("packet row has %1 cells for %2 fields").arg(c).arg(nf));
        }
        if (!ok()) return false;
        // The cells went straight into the columns, past the packet's own count. The count is set
        // only now, when each row is known to be complete.
        p->setRowCountAfterFill(int(start + rows));
        return true;
    }

    bool readPacketBody(DataPacket* p)
    {
        qint64 n;
        if (!readContainer(cbor::Map, &n, QStringLiteral("packet must be a map"))) return false;
        bool haveFields = false, haveRows = false;
        qsizetype rowsAt = -1; // rows seen before the fields: read again once the fields are known
        for (qint64 i = 0; more(n, i); ++i) {
            QString key;
            if (!readText(&key)) return false;
            if (key == u"fields") {
                if (haveFields) return fail(QStringLiteral("fields given twice"));
                if (!readFields(p)) return false;
                haveFields = true;
            } else if (key == u"rows") {
                if (haveRows) return fail(QStringLiteral("rows given twice"));
                if (haveFields) {
                    if (!readRows(p)) return false;
                } else {
                    // The cells cannot be typed before the fields are known, so the place is noted
                    // and the array passed over to reach the remaining keys.
                    rowsAt = r.offset();
                    if (!skipItem(0)) return false;
                }
                haveRows = true;
            } else {
                return fail(QStringLiteral("unknown packet key %1").arg(key));
            }
        }
        if (!ok()) return false;
        if (!haveFields) return fail(QStringLiteral("packet without fields"));
        // Either the rows have been read already or there are none; a packet with fields alone is
        // valid and empty.
        if (rowsAt < 0) return true;
        // A second reader starts at the noted place. It runs to the end of the whole item but
        // reads only the one array, and the main reader stays where it is.
        cbor::Reader rows(begin + rowsAt, size - rowsAt);
        Decoder d{rows, {}, rule, begin, size};
        // The second reader has an error state of its own, so its reason is carried over to the
        // one the caller will ask.
        if (!d.readRows(p)) return fail(rows.error().isEmpty() ? QStringLiteral("malformed CBOR") : rows.error());
        return true;
    }

    // Passes over one item of any kind, checking only its structure.
    bool skipItem(int depth)
    {
        // Each level of nesting is a call, so the limit keeps deeply nested input from using up
        // the stack.
        if (depth > 64) return fail(QStringLiteral("malformed CBOR: nested too deeply"));
        const int b = r.peek();
        if (b < 0) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        if (b == 0xff) return fail(QStringLiteral("malformed CBOR: unexpected break"));
        const quint8 major = quint8(b >> 5);
        if (major == cbor::Text || major == cbor::Bytes) {
            const char* p;
            qsizetype len;
            return r.string(major, &p, &len, &scratch) || fail(QStringLiteral("malformed CBOR"));
        }
        quint8 m;
        quint64 count;
        bool indef;
        if (!r.head(&m, &count, &indef)) return false;
        // A tag is a head followed by one item, which has to be passed over as well.
        if (m == cbor::Tag) return skipItem(depth + 1);
        if (m != cbor::Array && m != cbor::Map) return true; // integers, simple values and floats: the head is all
        if (indef) {
            while (!r.takeBreak()) {
                if (r.atEnd()) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
                if (!skipItem(depth + 1)) return false;
            }
            return true;
        }
        if (count > quint64(r.left())) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        // A map has a key and a value for each entry, so a count of 3 means 6 items. Doubling
        // cannot overflow, as count is no larger than the bytes left.
        for (quint64 i = 0; i < (m == cbor::Map ? 2 * count : count); ++i)
            if (!skipItem(depth + 1)) return false;
        return true;
    }

    // An argument, var or result value.
    bool readValue(WireValue* out)
    {
        // A map in the place of a value is read as a packet and as nothing else; its keys must be
        // "fields" and "rows".
        if (r.peekMajor() == cbor::Map) {
            DataPacket p;
            if (!readPacketBody(&p)) return false;
            *out = std::move(p);
            return true;
        }
        AtomValue a;
        if (!readAtom(&a)) return ok() ? fail(QStringLiteral("unsupported value")) : false;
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
        qint64 n;
        if (!readContainer(cbor::Array, &n, QStringLiteral("array expected"))) return false;
        for (qint64 i = 0; more(n, i); ++i) {
            WireValue v;
            if (!readValue(&v)) return false;
            out->append(std::move(v));
            // 4096 values pass and the next one is refused. This bounds the list, since a
            // WireValue takes far more memory than the single byte its item may have.
            if (out->size() > 4096) return fail(QStringLiteral("too many values"));
        }
        return ok();
    }
};

} // namespace

namespace {

// A decoder never raises: whatever a conversion throws is the frame's fault, given as its reason.
template <typename F>
bool noThrow(F&& f, QString* err)
{
    // Covers failures such as running out of memory in a container, so that bad input ends as a
    // false with a reason and the caller needs no handler.
    try {
        return f();
    } catch (const std::exception& e) {
        if (err) *err = QString::fromUtf8(e.what());
    } catch (...) {
        if (err) *err = QStringLiteral("malformed CBOR");
    }
    return false;
}

bool decodeMessageItem(const QByteArray& item, Message* out, QString* err, CellRule rule)
{
    cbor::Reader r(item.constData(), item.size());
    Decoder d{r, {}, rule, item.constData(), item.size()};
    // The common way out. Even a true is turned into a failure if the reader has failed, and only
    // here are the reason and the too-long flag handed over.
    auto done = [&](bool okk) {
        if (!okk || r.failed()) {
            out->textTooLong = d.textTooLong;
            if (err) *err = r.error().isEmpty() ? QStringLiteral("malformed CBOR") : r.error();
            return false;
        }
        return true;
    };
    qint64 n;
    if (!d.readContainer(cbor::Map, &n, QStringLiteral("message must be a map"))) return done(false);
    for (qint64 i = 0; d.more(n, i); ++i) {
        QString key;
        if (!d.readText(&key)) return done(false);
        // These two keys fill the lists of the message; other keys go to entries with their value.
        if (key == u"args" || key == u"vars") {
            bool isArgs = key == u"args";
            if ((isArgs && out->hasArgs) || (!isArgs && out->hasVars)) return done(d.fail(QStringLiteral("%1 given twice").arg(key)));
            if (!d.readArray(isArgs ? &out->args : &out->vars)) {
                // The values read before the fault are already in the list, so their number is the
                // position of the bad one: with arguments 0 and 1 read, a fault in the third gives
                // 2.
                if (isArgs) out->faultArg = int(out->args.size());
                return done(false);
            }
            (isArgs ? out->hasArgs : out->hasVars) = true;
        } else {
            WireValue v;
            if (!d.readValue(&v)) return done(false);
            out->entries.insert(key, std::move(v));
        }
    }
    // The loop also ends when more() fails, which would otherwise pass for the end of the map.
    if (r.failed()) return done(false);
    // exactly one item
    if (!r.atEnd()) return done(d.fail(QStringLiteral("trailing bytes after the message")));
    return done(true);
}

} // namespace

// Expects a fresh Message: flags left from an earlier one would make its args or vars look given
// twice. On false the message may be partly filled, and its entries should not be used as a whole
// request.
bool decodeMessage(const QByteArray& item, Message* out, QString* err, CellRule rule)
{
    return noThrow([&] { return decodeMessageItem(item, out, err, rule); }, err);
}

// Reads with the Convert rule. The fields are appended to *out, so it must come in empty; on
// failure it is left empty, not partly filled.
bool decodePacket(const QByteArray& item, DataPacket* out, QString* err)
{
    cbor::Reader r(item.constData(), item.size());
    Decoder d{r, {}, CellRule::Convert, item.constData(), item.size()};
    QString thrown;
    const bool okk = noThrow([&] {
        return d.readPacketBody(out) && (r.atEnd() || d.fail(QStringLiteral("trailing bytes after the packet")));
    }, &thrown);
    // What was thrown is put into the reader's error state, so that the reason is taken from one
    // place below.
    if (!thrown.isEmpty()) d.fail(thrown);
    if (!okk) {
        if (err) *err = r.error().isEmpty() ? QStringLiteral("malformed packet") : r.error();
        *out = DataPacket();
        return false;
    }
    return true;
}

// Hands out one frame per call, so the caller repeats it until NeedMore. After an Error nothing is
// consumed and the same bytes give the same error again: with a wrong length there is no way to
// find where the next frame starts.
FrameReader::Status FrameReader::next(QByteArray* item, QString* err)
{
    // m_pos is the start of the first frame not yet handed out; the bytes before it are used up
    // but may still lie in the buffer.
    const qsizetype avail = m_buf.size() - m_pos;
    if (avail < 4) return Status::NeedMore;
    const quint32 n = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
    if (n == 0) { if (err) *err = QStringLiteral("empty frame"); return Status::Error; }
    // Tested as soon as the 4 length bytes are there, before the buffer has to hold the body of an
    // oversized frame.
    if (n > m_limit) { if (err) *err = QStringLiteral("frame of %1 bytes exceeds the limit of %2").arg(n).arg(m_limit); return Status::Error; }
    if (avail - 4 < qsizetype(n)) return Status::NeedMore;
    // Taking over the buffer requires that it holds exactly this one frame, with no used bytes
    // before it and nothing of the next one after it, and that it is not shared.
    if (m_pos == 0 && avail - 4 == qsizetype(n) && m_buf.isDetached()) {
        // the usual case, one request read whole: its bytes become the item where they lie
        m_buf.remove(0, 4);
        *item = std::exchange(m_buf, QByteArray());
        return Status::Frame;
    }
    *item = m_buf.mid(m_pos + 4, n);
    // Moves the mark and leaves the bytes, so that many small frames from one read do not each
    // shift the rest. The buffer is emptied when the mark reaches its end, and cut once more than
    // 1 MiB of used bytes lies in front.
    m_pos += 4 + n;
    if (m_pos == m_buf.size()) { m_buf.clear(); m_pos = 0; }
    else if (m_pos > (1 << 20)) { m_buf.remove(0, m_pos); m_pos = 0; }
    return Status::Frame;
}

qint64 FrameReader::readFrom(QIODevice& device)
{
    qint64 total = 0;
    // Asks again after each read, because more bytes may have become ready in the meantime.
    for (qint64 ready; (ready = device.bytesAvailable()) > 0;) {
        const qsizetype at = m_buf.size();
        m_buf.resize(at + qsizetype(ready));
        const qint64 got = device.read(m_buf.data() + at, ready);
        // The buffer was grown by what the device announced and is cut back to what it gave. An
        // error gives -1 and counts as 0; without the cut, bytes never received would be taken for
        // data.
        m_buf.resize(at + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0) break;
        total += got;
    }
    return total;
}

// How many bytes the first frame still lacks. With a length of 1000 and 300 bytes present, the 4
// of the length included, it is 1000 + 4 - 300 = 704. Zero means either that the frame is just
// complete or that its length is not known yet; below zero, bytes of later frames are there too.
qsizetype FrameReader::pending() const
{
    const qsizetype avail = m_buf.size() - m_pos;
    if (avail < 4) return 0;
    const quint32 n = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
    return qsizetype(n) + 4 - avail;
}

} // namespace tp
