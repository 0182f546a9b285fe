#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths. Never a float on the wire or in storage.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

namespace tp {

class Currency {
public:
    static constexpr qint64 Scale = 10000;
    // Below this many units a double times Scale is exact enough to round (2^53 ten-thousandths);
    // from it on fromDouble splits the value. The SQL that reads stored doubles as money
    // (SqliteDialect) switches at the same point.
    static constexpr double kExactBelow = 900719925474.0;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 raw) { Currency c; c.m_raw = raw; return c; }
    static constexpr Currency fromInt(qint64 units) { return fromRaw(units * Scale); }
    // The range: ±922,337,203,685,477.5807.
    static constexpr Currency max() { return fromRaw(std::numeric_limits<qint64>::max()); }
    // What an amount past the range is refused with; `where` ("Settlement.dqje") names the column.
    static QString outOfRangeText(const QString& where = QString());
    // Rounds half away from zero to four decimals; NaN and infinities give zero, a finite value
    // beyond the range raises tp::Exception. A value too large for its ten-thousandths to be a
    // double's (above 2^53 of them) is read exactly as the double it is.
    static Currency fromDouble(double v);
    // Accepts an optional sign, digits, an optional point and up to any number of decimals
    // (rounded half away from zero to four); surrounding blanks are ignored. Empty or bad text gives nullopt.
    static std::optional<Currency> parse(const QString& text);
    // The same over ASCII text (an engine's answer), without a QString.
    static std::optional<Currency> parse(const char* text, qsizetype n);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }

    // Fixed decimals, no thousands separators: "12.50", "-0.0100".
    QString toString(int decimals = 2) const;
    QString toString2() const { return toString(2); }
    QString toString4() const { return toString(4); }

    // Rounds to the given number of decimals (0..4), half away from zero.
    Currency rounded(int decimals) const;
    // Cuts to the given number of decimals (towards zero).
    Currency truncated(int decimals) const;

    // Arithmetic beyond the 64-bit range raises tp::Exception ("金额超出范围") instead of wrapping.
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Product with a quantity or rate, rounded half away from zero to four decimals.
    Currency operator*(double f) const;
    Currency operator*(Currency o) const;
    // Quotient rounded half away from zero; division by zero gives zero.
    Currency operator/(double d) const;

    auto operator<=>(const Currency&) const = default;
    bool isZero() const { return m_raw == 0; }

private:
    qint64 m_raw = 0;
};

} // namespace tp

Q_DECLARE_TYPEINFO(tp::Currency, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(tp::Currency)
