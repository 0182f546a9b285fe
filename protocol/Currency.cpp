/*
 * Checks, rounds and converts amounts as raw counts of ten-thousandths. Sums, differences,
 * negation and products that leave the 64-bit range end in outOfRange, which throws, while text
 * that cannot be read comes back as nullopt. Both parse overloads share parseChars, and the
 * operators taking a double go through fromDouble, so its rounding and range check apply to them
 * too.
 */
#include "Currency.h"
#include "Exception.h"
#include <cmath>
#include <limits>

namespace tp {

namespace {
// Gives 1 for n of zero; the callers here pass 0 to 4.
qint64 pow10(int n) { qint64 p = 1; while (n-- > 0) p *= 10; return p; }

// Rounds a/b half away from zero for b > 0.
qint64 divRound(__int128 a, __int128 b)
{
    // The remainder has the sign of a, so it is made positive before the half test. With b = 100,
    // -12350 gives q = -123 and r = 50, and moves away from zero to -124; -12345 stays at -123.
    __int128 q = a / b, r = a % b;
    if (r < 0) r = -r;
    if (2 * r >= b) q += (a < 0 ? -1 : 1);
    return qint64(q);
}
}

QString Currency::outOfRangeText(const QString& where)
{
    return where.isEmpty() ? QStringLiteral("金额超出范围") : QStringLiteral("金额超出范围：%1").arg(where);
}

[[noreturn]] static void outOfRange() { throw Exception(Currency::outOfRangeText()); }

Currency Currency::operator+(Currency o) const
{
    qint64 r;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r)) outOfRange();
    return fromRaw(r);
}

Currency Currency::operator-(Currency o) const
{
    qint64 r;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) outOfRange();
    return fromRaw(r);
}

Currency Currency::operator-() const
{
    // The lowest qint64 has no positive counterpart, so negating it would overflow.
    if (m_raw == std::numeric_limits<qint64>::min()) outOfRange();
    return fromRaw(-m_raw);
}

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v)) return {};
    if (!(std::fabs(v) < kExactBelow)) {
        // the product would round: the whole units and the fraction apart, each exactly
        const double whole = std::trunc(v);
        // Checked before the cast below, because casting a double outside the qint64 range is
        // undefined.
        if (!(std::fabs(whole) < 9223372036854775808.0)) outOfRange();
        // 900719925474.5 splits into 900719925474 and 0.5, giving 9007199254740000 + 5000.
        const __int128 raw = __int128(qint64(whole)) * Scale + qint64(std::round((v - whole) * Scale));
        if (raw > std::numeric_limits<qint64>::max() || raw < -std::numeric_limits<qint64>::max()) outOfRange();
        return fromRaw(qint64(raw));
    }
    double scaled = v * Scale;
    // 2^63 itself does not fit
    if (!(std::fabs(scaled) < 9223372036854775808.0)) outOfRange();
    // Correct representation error (0.285 * 10000 = 2849.9999...) before rounding.
    double r = std::round(scaled);
    // The tolerance grows with the value; where the nearest integer is not within it, the next
    // line rounds half away from zero, so -2.5 becomes -3.
    if (std::fabs(scaled - r) < 1e-6 * std::max(1.0, std::fabs(scaled))) return fromRaw(qint64(r));
    return fromRaw(qint64(scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5)));
}

namespace {

// The digits are ASCII only: QChar::isDigit also takes other scripts' digits (a full-width "１"),
// whose value is not their code less '0'.
template <typename Ch>
std::optional<Currency> parseChars(const Ch* t, qsizetype n)
{
    if (n <= 0) return std::nullopt;
    const auto digit = [](Ch c) { return c >= Ch('0') && c <= Ch('9'); };
    qsizetype i = 0;
    bool neg = false;
    if (t[0] == Ch('-') || t[0] == Ch('+')) { neg = t[0] == Ch('-'); ++i; }
    __int128 whole = 0;
    int digits = 0;
    for (; i < n && digit(t[i]); ++i) {
        whole = whole * 10 + (t[i] - Ch('0'));
        // Tested at each digit, so a number of any length stops here before it could overflow the
        // 128-bit total.
        if (whole > std::numeric_limits<qint64>::max() / Currency::Scale) return std::nullopt;
        ++digits;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < n && t[i] == Ch('.')) {
        ++i;
        for (; i < n && digit(t[i]); ++i) {
            const int d = int(t[i] - Ch('0'));
            // Four decimals are kept and the fifth alone decides the rounding; later ones only
            // have to be digits. "1.23455" gives 2345 plus one, raw 12346.
            if (fracDigits < 4) { frac = frac * 10 + d; ++fracDigits; }
            else if (fracDigits == 4) { roundUp = d >= 5; ++fracDigits; }
            ++digits;
        }
    }
    // Refuses trailing characters and text without a digit, such as "-" or "."; "5." and ".5" both
    // pass.
    if (i != n || digits == 0) return std::nullopt;
    const int used = std::min(fracDigits, 4);
    frac *= pow10(4 - used);
    const __int128 raw = whole * Currency::Scale + frac + (roundUp ? 1 : 0);
    if (raw > std::numeric_limits<qint64>::max()) return std::nullopt;
    // The sign goes on after rounding, so negative amounts also round away from zero: "-0.00005"
    // gives raw -1.
    return Currency::fromRaw(qint64(neg ? -raw : raw));
}

} // namespace

std::optional<Currency> Currency::parse(const QString& text)
{
    const QString t = text.trimmed();
    return parseChars(t.utf16(), t.size());
}

std::optional<Currency> Currency::parse(const char* text, qsizetype n)
{
    // blanks around, as QString::trimmed takes them in ASCII
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (n > 0 && blank(*text)) { ++text; --n; }
    while (n > 0 && blank(text[n - 1])) --n;
    return parseChars(text, n);
}

QString Currency::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Rounding comes before the sign is read, so -0.0040 at two decimals prints "0.00" without a
    // minus.
    const qint64 r = rounded(decimals).raw();
    const bool neg = r < 0;
    // unsigned to survive the most negative value
    quint64 a = neg ? quint64(0) - quint64(r) : quint64(r);
    quint64 whole = a / Scale, frac = a % Scale;
    QString s = QString::number(whole);
    if (decimals > 0) {
        // Padding restores leading zeros: raw 10500 leaves 500, which becomes "0500" and then
        // "05", for "1.05".
        QString f = QString::number(frac).rightJustified(4, u'0').left(decimals);
        s += u'.' + f;
    }
    return neg ? u'-' + s : s;
}

Currency Currency::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // At two decimals the unit is 100, so raw 12350 rounds to 124 units, raw 12400.
    const qint64 unit = pow10(4 - decimals);
    if (unit == 1) return *this;
    return fromRaw(divRound(m_raw, unit) * unit);
}

Currency Currency::truncated(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const qint64 unit = pow10(4 - decimals);
    return fromRaw((m_raw / unit) * unit);
}

Currency Currency::operator*(double f) const
{
    return fromDouble(toDouble() * f);
}

Currency Currency::operator*(Currency o) const
{
    // The raw product carries Scale twice, so one is divided out: 1.5 * 2.25 is 15000 * 22500 /
    // 10000 = 33750. It needs 128 bits on the way.
    const __int128 p = __int128(m_raw) * o.m_raw;
    const __int128 q = p / Scale;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) outOfRange();
    return fromRaw(divRound(p, Scale));
}

Currency Currency::operator/(double d) const
{
    if (d == 0) return {};
    return fromDouble(toDouble() / d);
}

} // namespace tp
