#pragma once
// One column of a dataset packet, stored by type rather than one QVariant per cell:
// - every cell has one 64-bit slot: the integer (Integer, LargeInt, Boolean as 0/1), the count of
//   ten-thousandths (Currency), the bits of the double (Float), or for texts and blobs the start
//   (high 32 bits) and length (low 32 bits) of its bytes in the column's one byte buffer;
// - texts (string, memo, date, datetime) are kept as UTF-8;
// - nulls are a bitmap beside the slots;
// - a value given for a cell that its type cannot hold is kept as given, aside ("loose"), so that
//   whoever loads the packet can refuse it with the value in the message.
// Columns are implicitly shared: copying a packet copies no cells, and changing one column of a
// shared packet copies only that column.
#include "Currency.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QSharedData>
#include <QString>
#include <QVariant>
#include <cstring>
#include <vector>

namespace tp {

enum class FieldType { String, Memo, Integer, LargeInt, Boolean, Currency, Float, Date, DateTime, Blob };

inline bool isTextField(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Date || t == FieldType::DateTime;
}
inline bool isBytesField(FieldType t) { return isTextField(t) || t == FieldType::Blob; }

// Code-point order of two UTF-8 texts as QString compares them (UTF-16 code units): -1, 0 or 1.
int compareUtf8(QByteArrayView a, QByteArrayView b);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const char* s, qsizetype n);

struct ColumnData : QSharedData {
    FieldType type = FieldType::String;
    std::vector<qint64> slot;
    std::vector<quint64> nulls; // bit set: null
    QByteArray bytes;           // texts and blobs, end to end
    qint64 dead = 0;            // bytes no slot points at any more (after edits)
    QMap<int, QVariant> loose;  // row -> value that did not fit the type (the row is null otherwise)

    int size() const { return int(slot.size()); }
    bool isNull(int r) const { return (nulls[size_t(r) >> 6] >> (r & 63)) & 1; }
    QByteArrayView view(int r) const
    {
        const quint64 s = quint64(slot[size_t(r)]);
        return QByteArrayView(bytes.constData() + (s >> 32), qsizetype(s & 0xffffffffu));
    }

    void reserve(qsizetype rows)
    {
        slot.reserve(size_t(rows));
        nulls.reserve(size_t((rows + 63) >> 6));
    }
    void pushBit(bool isNull)
    {
        const size_t r = slot.size() - 1;
        if ((r & 63) == 0) nulls.push_back(0);
        if (isNull) nulls.back() |= quint64(1) << (r & 63);
    }
    // The appends run once a cell while a packet is decoded: kept inline in the decoder's loop.
    Q_ALWAYS_INLINE void appendNull()
    {
        const size_t r = slot.size();
        slot.push_back(0);
        if ((r & 63) == 0) nulls.push_back(0);
        nulls.back() |= quint64(1) << (r & 63);
    }
    Q_ALWAYS_INLINE void appendSlot(qint64 v)
    {
        const size_t r = slot.size();
        slot.push_back(v);
        if ((r & 63) == 0) nulls.push_back(0);
    }
    Q_ALWAYS_INLINE void appendReal(double d) { qint64 v; std::memcpy(&v, &d, 8); appendSlot(v); }
    // Appends the bytes of a text or blob cell (throws when the column outgrows 4 GiB).
    Q_ALWAYS_INLINE void appendBytes(const char* p, qsizetype n) { appendSlot(storeBytes(p, n)); }
    Q_ALWAYS_INLINE qint64 storeBytes(const char* p, qsizetype n)
    {
        // one cell after another while a packet is read: copied into the room past the end,
        // without the general resize's call and checks; growing, and the limit, apart
        auto& dp = bytes.data_ptr();
        const qsizetype at = dp.size;
        if (dp.needsDetach() || dp.freeSpaceAtEnd() < n + 1 || at + n > qsizetype(0xffffffffu)) [[unlikely]]
            return storeBytesGrowing(p, n);
        if (n) {
            std::memcpy(dp.data() + at, p, size_t(n));
            dp.size = at + n;
            dp.data()[dp.size] = '\0';
        }
        return qint64((quint64(at) << 32) | quint64(n));
    }
    qint64 storeBytesGrowing(const char* p, qsizetype n);
};

class PacketColumn {
public:
    explicit PacketColumn(FieldType type = FieldType::String);

    FieldType type() const { return d->type; }
    int size() const { return d->size(); }
    const ColumnData& data() const { return *d; }
    ColumnData& edit() { return *d; } // detaches a shared column

    bool isNull(int r) const { return d->isNull(r); }
    bool hasLoose() const { return !d->loose.isEmpty(); }
    const QMap<int, QVariant>& loose() const { return d->loose; }
    qint64 integer(int r) const { return d->slot[size_t(r)]; }
    double real(int r) const { double x; std::memcpy(&x, &d->slot[size_t(r)], 8); return x; }
    QByteArrayView bytes(int r) const { return d->view(r); }

    // The cell as the packet gives it (see DataPacket); the value as given for a loose cell.
    QVariant value(int r) const;

    void reserve(qsizetype rows) { d->reserve(rows); }
    // Brings the value to the column's type and appends it; one that does not fit goes aside.
    void append(const QVariant& v);
    void set(int r, const QVariant& v);
    void insert(int r, const QVariant& v);
    void remove(int r);
    void clear();
    // Appends the rows of another column of the same type.
    void appendColumn(const PacketColumn& o);

    // Index order of two rows: by type, texts by code points, null before every value.
    int compare(int a, int b) const;
    bool sameCell(int r, const PacketColumn& o, int orow) const;
    bool operator==(const PacketColumn& o) const;

private:
    // Stores a normalised value (or null) into the slot of row r.
    void store(ColumnData& c, int r, const QVariant& v);
    void compact(ColumnData& c);
    QSharedDataPointer<ColumnData> d;
};

} // namespace tp
