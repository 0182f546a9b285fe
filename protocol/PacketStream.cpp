/*
 * Writes rows as CBOR behind reserved space in one buffer, then sets the packet head, known only
 * at the end, into that space. Each row goes through beginRow, exactly m_columns cell calls, and
 * endRow, which counts it and enforces the byte limit; finish comes last and gives the buffer
 * away. They share m_front, the offset where row bytes begin.
 */
#include "PacketStream.h"
#include "Exception.h"
#include "Wire.h"

namespace tp {

PacketStream::PacketStream(int columns, qint64 limit, qint64 headBytes, QString overLimit)
    : m_columns(columns), m_limit(limit), m_headBytes(headBytes), m_overLimit(std::move(overLimit))
{
    // the head, the rows array's own head, and room for whatever the packet travels in
    m_front = qsizetype(std::max<qint64>(headBytes, 0)) + 9 + 64;
    m_rowsBytes.resize(m_front);
    // The buffer was resized outside the writer, so the writer is rebased before the first cell;
    // endRow relies on m_w.size() counting the reserved room too.
    m_w.rebase();
}

qint64 PacketStream::headSize(const QList<FieldDef>& fields)
{
    QByteArray out;
    cbor::Writer w(&out);
    writePacketHead(w, fields);
    return w.size();
}

void PacketStream::beginRow() { m_w.startArray(quint64(m_columns)); }
void PacketStream::null() { m_w.null(); }
void PacketStream::integer(qint64 v) { m_w.integer(v); }
void PacketStream::boolean(bool v) { m_w.boolean(v); }
void PacketStream::real(double v) { m_w.real(v); }
void PacketStream::decimal(Currency v) { m_w.decimal(v); }
void PacketStream::bytes(const char* p, qsizetype n) { m_w.bytes(p, n); }

void PacketStream::text(const char* utf8, qsizetype n)
{
    if (isValidUtf8(utf8, n)) {
        m_w.text(utf8, n);
        return;
    }
    // A lone 0xFF byte becomes U+FFFD, three bytes in UTF-8, so the length comes from the repaired
    // copy, not from n.
    const QByteArray fixed = QString::fromUtf8(utf8, n).toUtf8();
    m_w.text(fixed.constData(), fixed.size());
}

void PacketStream::cell(FieldType type, const QVariant& value)
{
    QVariant v = value;
    if (!v.isValid() || !DataPacket::normalizeCell(type, v) || !v.isValid()) { m_w.null(); return; }
    // The casts read the variant's storage directly and hold only while normalizeCell leaves
    // exactly these types, such as qlonglong for both integer kinds. A field type without a case
    // would write no cell and leave the row short.
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime: m_w.text(*static_cast<const QString*>(v.constData())); return;
    case FieldType::Blob: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        m_w.bytes(b.constData(), b.size());
        return;
    }
    case FieldType::Integer:
    case FieldType::LargeInt: m_w.integer(*static_cast<const qlonglong*>(v.constData())); return;
    case FieldType::Boolean: m_w.boolean(*static_cast<const bool*>(v.constData())); return;
    case FieldType::Currency: m_w.decimal(*static_cast<const Currency*>(v.constData())); return;
    case FieldType::Float: m_w.real(*static_cast<const double*>(v.constData())); return;
    }
}

void PacketStream::endRow()
{
    ++m_rows;
    const quint64 n = quint64(m_rows);
    // Size of the CBOR array head for n rows: 23 rows take 1 byte, 24 take 2, 300 take 3.
    const int rowsHead = n < 24 ? 1 : n <= 0xff ? 2 : n <= 0xffff ? 3 : n <= 0xffffffffu ? 5 : 9;
    if (m_headBytes + rowsHead + (m_w.size() - m_front) > m_limit) throw Exception(m_overLimit);
}

QByteArray PacketStream::finish(const QList<FieldDef>& fields, bool rewrite)
{
    m_w.finish();
    QByteArray head;
    {
        cbor::Writer w(&head);
        writePacketHead(w, fields);
        w.startArray(quint64(m_rows));
    }
    QByteArray out;
    if (head.size() <= m_front) {
        // The head must end where the rows start: with m_front 173 and a 90-byte head it goes to
        // offset 83, and the 83 unused bytes before it are dropped.
        const qsizetype at = m_front - head.size();
        std::memcpy(m_rowsBytes.data() + at, head.constData(), size_t(head.size()));
        out = std::move(m_rowsBytes);
        out.remove(0, at); // moves the start only: the room stays in front
    } else {
        out = head;
        out.append(QByteArrayView(m_rowsBytes).sliced(m_front));
    }
    m_rowsBytes = QByteArray();
    m_w.rebase();
    m_front = 0;
    if (!rewrite) return out;
    // decoding with the final fields brings every cell to its field's type
    DataPacket p;
    QString err;
    if (!decodePacket(out, &p, &err)) throw Exception(err);
    out = encodePacket(p);
    // cells in their final type may take more room than as they came
    if (out.size() > m_limit) throw Exception(m_overLimit);
    return out;
}

int PacketStream::utf16Length(const char* utf8, qsizetype n)
{
    if (!isValidUtf8(utf8, n)) return int(QString::fromUtf8(utf8, n).size());
    qsizetype units = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(utf8[i]);
        // Continuation bytes count nothing, and a four-byte sequence counts twice, as a surrogate
        // pair: 1 + 3 + 4 bytes give 1 + 1 + 2 = 4 units.
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return int(units);
}

} // namespace tp
