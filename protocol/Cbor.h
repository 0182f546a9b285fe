#pragma once
// The few CBOR (RFC 8949) pieces the wire format uses, read and written straight on the bytes:
// packets run to millions of items, and a general stream class costs more per item than the cell
// itself. Output is what QCborStreamWriter writes for the same items: shortest heads, definite
// lengths, doubles as 64-bit floats.
#include "Currency.h"

#include <QByteArray>
#include <QtEndian>
#include <QString>
#include <cstring>

namespace tp::cbor {

enum Major : quint8 { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Array = 4, Map = 5, Tag = 6, Simple = 7 };

// Appends to a QByteArray; the array has its final size once the writer is finished or destroyed.
class Writer {
public:
    explicit Writer(QByteArray* out) : m_out(out), m_len(out->size()) {}
    ~Writer() { finish(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void finish()
    {
        if (m_out->size() != m_len) m_out->resize(m_len);
        forget();
    }
    qsizetype size() const { return m_len; }
    // After the array was emptied or replaced by its owner: write on from its end.
    void rebase()
    {
        m_len = m_out->size();
        forget();
    }

    void head(quint8 major, quint64 v)
    {
        char* p = room(9);
        const quint8 m = quint8(major << 5);
        if (v < 24) { p[0] = char(m | v); m_len += 1; }
        else if (v <= 0xff) { p[0] = char(m | 24); p[1] = char(v); m_len += 2; }
        else if (v <= 0xffff) { p[0] = char(m | 25); p[1] = char(v >> 8); p[2] = char(v); m_len += 3; }
        else if (v <= 0xffffffffu) {
            p[0] = char(m | 26);
            for (int i = 0; i < 4; ++i) p[1 + i] = char(v >> (24 - 8 * i));
            m_len += 5;
        } else {
            p[0] = char(m | 27);
            for (int i = 0; i < 8; ++i) p[1 + i] = char(v >> (56 - 8 * i));
            m_len += 9;
        }
    }
    void integer(qint64 v)
    {
        if (v >= 0) head(Unsigned, quint64(v));
        else head(Negative, quint64(-1 - v));
    }
    void text(const char* utf8, qsizetype n) { head(Text, quint64(n)); raw(utf8, n); }
    void text(QStringView s) { const QByteArray u = s.toUtf8(); text(u.constData(), u.size()); }
    void latin1(const char* ascii) { text(ascii, qsizetype(std::strlen(ascii))); }
    void bytes(const char* p, qsizetype n) { head(Bytes, quint64(n)); raw(p, n); }
    void boolean(bool b) { byte(b ? 0xf5 : 0xf4); }
    void null() { byte(0xf6); }
    void undefined() { byte(0xf7); }
    void real(double d)
    {
        quint64 u;
        std::memcpy(&u, &d, 8);
        char* p = room(9);
        p[0] = char(0xfb);
        for (int i = 0; i < 8; ++i) p[1 + i] = char(u >> (56 - 8 * i));
        m_len += 9;
    }
    // Money: tag 4, [-4, count of ten-thousandths].
    void decimal(Currency c)
    {
        char* p = room(3);
        p[0] = char(0xc4);
        p[1] = char(0x82);
        p[2] = char(0x23);
        m_len += 3;
        integer(c.raw());
    }
    void startArray(quint64 n) { head(Array, n); }
    void startMap(quint64 n) { head(Map, n); }
    void raw(const char* p, qsizetype n)
    {
        if (n <= 0) return;
        std::memcpy(room(n), p, size_t(n));
        m_len += n;
    }
    void byte(quint8 b) { *room(1) = char(b); ++m_len; }

private:
    // The array's bytes and size, kept here from one growth to the next: every item asks for room,
    // and asking the array each time (a detach check included) cost more than writing the item.
    // Nothing but the writer touches the array between finish/rebase calls.
    void take()
    {
        m_data = m_out->data();
        m_size = m_out->size();
    }
    void forget()
    {
        m_data = nullptr;
        m_size = 0;
    }
    char* room(qsizetype n)
    {
        if (m_len + n > m_size) [[unlikely]] grow(n);
        return m_data + m_len;
    }
    Q_NEVER_INLINE void grow(qsizetype n)
    {
        // A reserved capacity is used before the array grows; growing reserves exactly double:
        // resize() alone rounds past the next power of two, so a packet just over 8 MiB took 32.
        const qsizetype need = m_len + n;
        auto room = [this] { return m_out->capacity() - m_out->data_ptr().freeSpaceAtBegin(); };
        if (need > room()) m_out->reserve(std::max<qsizetype>(need, m_out->size() * 2 + 64));
        m_out->resize(std::max(need, room()));
        take();
    }
    QByteArray* m_out;
    qsizetype m_len;
    char* m_data = nullptr;
    qsizetype m_size = 0;
};

// Reads items from a byte range. Every read checks the bounds; a failed read leaves an error and
// the reader returns false from then on.
class Reader {
public:
    Reader(const char* data, qsizetype size) : m_p(reinterpret_cast<const uchar*>(data)), m_begin(m_p), m_end(m_p + size) {}

    qsizetype offset() const { return m_p - m_begin; }
    qsizetype left() const { return m_end - m_p; }
    bool atEnd() const { return m_p >= m_end; }
    const QString& error() const { return m_err; }
    bool failed() const { return !m_err.isEmpty(); }
    bool fail(const QString& e)
    {
        if (m_err.isEmpty()) m_err = e;
        m_p = m_end;
        return false;
    }

    // The initial byte of the next item without taking it; -1 at the end.
    int peek() const { return m_p < m_end ? *m_p : -1; }
    int peekMajor() const { return m_p < m_end ? (*m_p >> 5) : -1; }
    void takeByte() { if (m_p < m_end) ++m_p; }
    // An indefinite-length container or string ends at a break (0xff); takes it when it is next.
    bool takeBreak()
    {
        if (m_p < m_end && *m_p == 0xff) { ++m_p; return true; }
        return false;
    }

    // Reads an item's head: major type, and the argument; *indefinite for info 31 (no argument).
    Q_ALWAYS_INLINE bool head(quint8* major, quint64* arg, bool* indefinite)
    {
        // most heads hold their argument in their one byte: that case inline, the others apart
        if (m_p < m_end) [[likely]] {
            const quint8 b = *m_p;
            if ((b & 31) < 24) {
                ++m_p;
                *major = b >> 5;
                *arg = b & 31;
                *indefinite = false;
                return true;
            }
        }
        return longHead(major, arg, indefinite);
    }

    Q_NEVER_INLINE bool longHead(quint8* major, quint64* arg, bool* indefinite)
    {
        if (m_p >= m_end) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        const quint8 b = *m_p++;
        *major = b >> 5;
        const quint8 info = b & 31;
        *indefinite = false;
        if (info < 24) { *arg = info; return true; }
        int n;
        switch (info) {
        case 24: n = 1; break;
        case 25: n = 2; break;
        case 26: n = 4; break;
        case 27: n = 8; break;
        case 31:
            if (*major == Unsigned || *major == Negative || *major == Tag)
                return fail(QStringLiteral("malformed CBOR: bad indefinite length"));
            *indefinite = true;
            *arg = 0;
            return true;
        default: return fail(QStringLiteral("malformed CBOR: reserved value"));
        }
        if (m_end - m_p < n) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        // big-endian loads of the argument's width: a loop over its bytes cost more than the item
        switch (n) {
        case 1: *arg = *m_p; break;
        case 2: *arg = qFromBigEndian<quint16>(m_p); break;
        case 4: *arg = qFromBigEndian<quint32>(m_p); break;
        default: *arg = qFromBigEndian<quint64>(m_p); break;
        }
        m_p += n;
        return true;
    }

    // The bytes of a definite-length string just after its head (no copy); false when cut short.
    Q_ALWAYS_INLINE bool span(quint64 n, const char** out)
    {
        if (quint64(m_end - m_p) < n) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
        *out = reinterpret_cast<const char*>(m_p);
        m_p += n;
        return true;
    }

    // A text or byte string (its head is next): bytes in *ptr/*len, gathered into *scratch when it
    // comes in chunks. False (with no error) when the next item is not of that major type.
    Q_ALWAYS_INLINE bool string(quint8 wanted, const char** ptr, qsizetype* len, QByteArray* scratch)
    {
        if (peekMajor() != wanted) return false;
        quint8 major;
        quint64 n;
        bool indef;
        if (!head(&major, &n, &indef)) return false;
        if (!indef) {
            if (!span(n, ptr)) return false;
            *len = qsizetype(n);
            return true;
        }
        scratch->clear();
        while (!takeBreak()) {
            if (atEnd()) return fail(QStringLiteral("malformed CBOR: unexpected end of data"));
            if (!head(&major, &n, &indef)) return false;
            if (major != wanted || indef) return fail(QStringLiteral("malformed CBOR: bad string chunk"));
            const char* p;
            if (!span(n, &p)) return false;
            scratch->append(p, qsizetype(n));
        }
        *ptr = scratch->constData();
        *len = scratch->size();
        return true;
    }

private:
    const uchar* m_p;
    const uchar* m_begin;
    const uchar* m_end;
    QString m_err;
};

} // namespace tp::cbor
