/*
 * Edits and compares the cells of a typed column. A new value is first normalised by DataPacket,
 * then store() writes its slot and clears its null bit; a value that does not fit leaves the row
 * null and goes into the loose map. Slots, null bits and loose keys share one row numbering, so
 * inserting or removing a row must shift all three. Text and blob bytes are only added at the end
 * of the buffer, so replaced cells leave dead bytes until compact() rebuilds it.
 */
#include "PacketColumn.h"
#include "DataPacket.h"
#include "Exception.h"

#include <algorithm>
#include <bit>

namespace tp {

// Skips equal bytes eight at a time, then decides on the first differing byte alone. When one text
// is a prefix of the other, the shorter sorts first.
int compareUtf8(QByteArrayView a, QByteArrayView b)
{
    const auto* x = reinterpret_cast<const uchar*>(a.data());
    const auto* y = reinterpret_cast<const uchar*>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v) {
            // The XOR has its first set bit inside the first differing byte. On a little-endian
            // machine that byte is the lowest: a difference at byte 2 gives 16 to 23 trailing
            // zeros, and dividing by 8 gives 2.
            if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(u ^ v) / 8;
            else i += std::countl_zero(u ^ v) / 8;
            goto differ;
        }
    }
    for (; i < n; ++i)
        if (x[i] != y[i]) goto differ;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
differ: {
    const uchar p = x[i], q = y[i];
    // UTF-16 puts the characters past U+FFFF (4-byte forms) before U+E000..U+FFFF (3-byte forms
    // from 0xEE); everywhere else UTF-8 byte order is that order.
    if (p >= 0xEE && q >= 0xEE) {
        // U+1F600 starts with F0 and U+FF01 with EF, yet the first must sort lower because its
        // UTF-16 form starts with the surrogate D83D.
        const bool p4 = p >= 0xF0, q4 = q >= 0xF0;
        if (p4 != q4) return p4 ? -1 : 1;
    }
    return p < q ? -1 : 1;
}
}

bool isValidUtf8(const char* str, qsizetype n)
{
    const auto* s = reinterpret_cast<const uchar*>(str);
    qsizetype i = 0;
    while (i < n) {
        // plain ASCII eight bytes at a time
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, s + i, 8);
            // A set top bit in one of the eight bytes means non-ASCII text, which the code below
            // takes one character at a time.
            if (w & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const uchar c = s[i];
        if (c < 0x80) { ++i; continue; }
        int len;
        uint cp;
        // Leads C0 and C1 could only start overlong forms, and those above F4 only values past
        // U+10FFFF, so they fall through to the refusal.
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1f; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0f; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const uchar t = s[i + k];
            if ((t & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E4 BD A0 goes from 4 to 13D to 4F60 (hex).
            cp = (cp << 6) | (t & 0x3f);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

// The slow path of storeBytes(): the buffer is shared, is full or would pass the limit. Start and
// length must each fit 32 bits of the slot, and the check throws before the buffer is touched. `p`
// must lie outside this buffer, which may be reallocated before the copy.
qint64 ColumnData::storeBytesGrowing(const char* p, qsizetype n)
{
    const qsizetype at = bytes.size();
    if (at + n > qsizetype(0xffffffffu) || n > qsizetype(0xffffffffu))
        throw Exception(QStringLiteral("数据集的一列超过 4 GB，请缩小查询范围！"));
    if (n) {
        // grow by doubling
        if (bytes.data_ptr().needsDetach() || at + n + 1 > bytes.capacity()) {
            bytes.reserve(std::max<qsizetype>(at + n, 2 * bytes.capacity() + 64));
            bytes.detach();
        }
        // Writing through data_ptr() bypasses QByteArray's own detaching and bookkeeping, so the
        // size and the closing zero byte are set by hand.
        auto& room = bytes.data_ptr();
        std::memcpy(room.data() + at, p, size_t(n));
        room.size = at + n;
        room.data()[room.size] = '\0';
    }
    return qint64((quint64(at) << 32) | quint64(n));
}

namespace {

// `count` is the number of rows before the insertion. Higher words shift first, from the top down,
// so that each takes its carry from a word not yet shifted. Within the word, inserting 1 at row 2
// of binary 0101 keeps the low 01, moves the rest up and gives 1101.
void insertBit(std::vector<quint64>& bits, size_t count, size_t r, bool v)
{
    if ((count & 63) == 0) bits.push_back(0);
    const size_t w = r >> 6;
    for (size_t i = bits.size() - 1; i > w; --i) bits[i] = (bits[i] << 1) | (bits[i - 1] >> 63);
    const quint64 low = (quint64(1) << (r & 63)) - 1;
    const quint64 x = bits[w];
    bits[w] = (x & low) | ((x & ~low) << 1) | (quint64(v) << (r & 63));
}

// `count` is the number of rows before the removal. Zeros move in at the top, which keeps the bits
// past the last row clear; appendSlot() relies on that, as it never clears a bit. Going from 65
// rows to 64 drops the second word.
void removeBit(std::vector<quint64>& bits, size_t count, size_t r)
{
    const size_t w = r >> 6;
    const quint64 low = (quint64(1) << (r & 63)) - 1;
    const quint64 x = bits[w];
    bits[w] = (x & low) | ((x >> 1) & ~low);
    for (size_t i = w + 1; i < bits.size(); ++i) {
        bits[i - 1] |= (bits[i] & 1) << 63;
        bits[i] >>= 1;
    }
    if (((count - 1) & 63) == 0) bits.pop_back();
}

void setBit(std::vector<quint64>& bits, size_t r, bool v)
{
    const quint64 m = quint64(1) << (r & 63);
    if (v) bits[r >> 6] |= m;
    else bits[r >> 6] &= ~m;
}

// Moves the loose cells at or after row r by delta rows (a row removed at r when delta < 0).
void shiftLoose(QMap<int, QVariant>& loose, int r, int delta)
{
    if (loose.isEmpty()) return;
    QMap<int, QVariant> out;
    for (auto it = loose.cbegin(); it != loose.cend(); ++it) {
        if (it.key() < r) out.insert(it.key(), it.value());
        else if (delta > 0) out.insert(it.key() + delta, it.value());
        else if (it.key() > r) out.insert(it.key() + delta, it.value());
    }
    loose.swap(out);
}

} // namespace

PacketColumn::PacketColumn(FieldType type) : d(new ColumnData) { d->type = type; }

QVariant PacketColumn::value(int r) const
{
    const ColumnData& c = *d;
    // A loose cell is also marked null, so its kept value must be looked for before the row is
    // reported as empty.
    if (c.isNull(r)) {
        if (!c.loose.isEmpty()) {
            auto it = c.loose.constFind(r);
            if (it != c.loose.cend()) return *it;
        }
        return QVariant();
    }
    switch (c.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime: {
        const QByteArrayView v = c.view(r);
        return QString::fromUtf8(v.data(), v.size());
    }
    case FieldType::Blob: {
        const QByteArrayView v = c.view(r);
        return QByteArray(v.data(), v.size());
    }
    case FieldType::Integer:
    case FieldType::LargeInt: return QVariant(qint64(c.slot[size_t(r)]));
    case FieldType::Boolean: return QVariant(c.slot[size_t(r)] != 0);
    case FieldType::Currency: return QVariant::fromValue(Currency::fromRaw(c.slot[size_t(r)]));
    case FieldType::Float: return QVariant(real(r));
    }
    return QVariant();
}

// The casts below do not check the variant's type: a valid `v` must already have been through
// normalizeCell() for this column type.
void PacketColumn::store(ColumnData& c, int r, const QVariant& v)
{
    qint64& s = c.slot[size_t(r)];
    // The old length has to be counted as dead before the slot is overwritten; null rows own no
    // bytes.
    if (isBytesField(c.type) && !c.isNull(r)) c.dead += qint64(quint64(s) & 0xffffffffu);
    if (!v.isValid()) {
        s = 0;
        setBit(c.nulls, size_t(r), true);
        return;
    }
    switch (c.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime: {
        const QByteArray u = static_cast<const QString*>(v.constData())->toUtf8();
        s = c.storeBytes(u.constData(), u.size());
        break;
    }
    case FieldType::Blob: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        s = c.storeBytes(b.constData(), b.size());
        break;
    }
    case FieldType::Integer:
    case FieldType::LargeInt: s = *static_cast<const qlonglong*>(v.constData()); break;
    case FieldType::Boolean: s = *static_cast<const bool*>(v.constData()) ? 1 : 0; break;
    case FieldType::Currency: s = static_cast<const Currency*>(v.constData())->raw(); break;
    case FieldType::Float: std::memcpy(&s, v.constData(), 8); break;
    }
    setBit(c.nulls, size_t(r), false);
}

void PacketColumn::append(const QVariant& v)
{
    ColumnData& c = *d;
    QVariant x = v;
    const bool fits = DataPacket::normalizeCell(c.type, x);
    c.appendNull();
    const int r = c.size() - 1;
    // The row already exists as a null, so only the original value, not the normalised copy, needs
    // keeping.
    if (!fits) { c.loose.insert(r, v); return; }
    if (x.isValid()) store(c, r, x);
}

void PacketColumn::set(int r, const QVariant& v)
{
    QVariant x = v;
    const bool fits = DataPacket::normalizeCell(d->type, x);
    // the same text again changes nothing (and leaves no dead bytes behind)
    if (fits && x.isValid() && isTextField(d->type) && !d->isNull(r)
        && d->view(r) == QByteArrayView(static_cast<const QString*>(x.constData())->toUtf8()))
        return;
    ColumnData& c = *d;
    c.loose.remove(r);
    if (!fits) {
        store(c, r, QVariant());
        c.loose.insert(r, v);
    } else {
        store(c, r, x);
    }
    // Compacting copies all live bytes, so it waits until more than 1 MiB is dead and that is over
    // half the buffer: 3 MiB dead out of 5 qualifies, 2 out of 5 does not.
    if (c.dead > (qint64(1) << 20) && c.dead > c.bytes.size() / 2) compact(c);
}

// Opens a null row at r, which may equal the size, and lets set() fill it. As the row is null by
// then, store() counts no dead bytes for it.
void PacketColumn::insert(int r, const QVariant& v)
{
    ColumnData& c = *d;
    const size_t n = c.slot.size();
    c.slot.insert(c.slot.begin() + r, 0);
    insertBit(c.nulls, n, size_t(r), true);
    shiftLoose(c.loose, r, 1);
    set(r, v);
}

void PacketColumn::remove(int r)
{
    ColumnData& c = *d;
    const size_t n = c.slot.size();
    if (isBytesField(c.type) && !c.isNull(r)) c.dead += qint64(quint64(c.slot[size_t(r)]) & 0xffffffffu);
    c.slot.erase(c.slot.begin() + r);
    removeBit(c.nulls, n, size_t(r));
    shiftLoose(c.loose, r, -1);
    // With no rows left no slot points into the buffer, so it can be emptied without compacting.
    if (c.slot.empty()) { c.bytes.clear(); c.dead = 0; }
}

void PacketColumn::clear()
{
    const FieldType t = d->type;
    // Columns that shared the old data keep their cells; only the type is carried over.
    d = new ColumnData;
    d->type = t;
}

// With equal types the cells are copied without normalising. Bytes are added cell by cell, which
// gives them new offsets and leaves the source's dead bytes behind. With different types each
// value goes through append() and may end up loose.
void PacketColumn::appendColumn(const PacketColumn& o)
{
    const ColumnData& s = *o.d;
    ColumnData& c = *d;
    if (s.type != c.type) {
        for (int r = 0; r < s.size(); ++r) append(o.value(r));
        return;
    }
    const int base = c.size();
    c.reserve(base + s.size());
    for (int r = 0; r < s.size(); ++r) {
        if (s.isNull(r)) c.appendNull();
        else if (isBytesField(c.type)) { const QByteArrayView v = s.view(r); c.appendBytes(v.data(), v.size()); }
        else c.appendSlot(s.slot[size_t(r)]);
    }
    // Loose keys are row numbers: row 3 of the source becomes 103 after 100 existing rows.
    for (auto it = s.loose.cbegin(); it != s.loose.cend(); ++it) c.loose.insert(base + it.key(), it.value());
}

void PacketColumn::compact(ColumnData& c)
{
    QByteArray out;
    out.reserve(c.bytes.size() - qsizetype(c.dead));
    for (size_t r = 0; r < c.slot.size(); ++r) {
        if (c.isNull(int(r))) continue;
        const QByteArrayView v = c.view(int(r));
        const quint64 at = quint64(out.size());
        out.append(v.data(), v.size());
        c.slot[r] = qint64((at << 32) | quint64(v.size()));
    }
    // The old buffer must stay in place until here, because view() reads each cell from it during
    // the loop.
    c.bytes = std::move(out);
    c.dead = 0;
}

int PacketColumn::compare(int a, int b) const
{
    const ColumnData& c = *d;
    const bool na = c.isNull(a), nb = c.isNull(b);
    // Loose rows are marked null too, so they tie with true nulls here.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (c.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime: return compareUtf8(c.view(a), c.view(b));
    case FieldType::Blob: {
        const QByteArrayView x = c.view(a), y = c.view(b);
        const int r = std::memcmp(x.data(), y.data(), size_t(std::min(x.size(), y.size())));
        if (r != 0) return r < 0 ? -1 : 1;
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case FieldType::Float: {
        const double x = real(a), y = real(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Integers, booleans and currency compare by slot; currency amounts share one scale, so 1.5
    // (15000) sorts below 2 (20000).
    default: {
        const qint64 x = c.slot[size_t(a)], y = c.slot[size_t(b)];
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

bool PacketColumn::sameCell(int r, const PacketColumn& o, int orow) const
{
    const bool na = isNull(r), nb = o.isNull(orow);
    if (na || nb) {
        if (na != nb) return false;
        // Without loose values two nulls are simply equal; otherwise value() has to tell a plain
        // null from a kept value.
        if (!hasLoose() && !o.hasLoose()) return true;
        return value(r) == o.value(orow);
    }
    if (type() != o.type()) return value(r) == o.value(orow);
    if (isBytesField(type())) return bytes(r) == o.bytes(orow);
    if (type() == FieldType::Float) return real(r) == o.real(orow);
    return integer(r) == o.integer(orow);
}

bool PacketColumn::operator==(const PacketColumn& o) const
{
    // Columns sharing the same data need no cell comparison. The types are not compared as such,
    // so two empty columns are equal whatever their types.
    if (d == o.d) return true;
    if (size() != o.size()) return false;
    for (int r = 0; r < size(); ++r)
        if (!sameCell(r, o, r)) return false;
    return true;
}

} // namespace tp
