/*
 * Checks the fixed-point money type, whose raw value is a 64-bit count of ten-thousandths.
 * Parsing, formatting and arithmetic are compared through raw values or exact text, so that no
 * tolerance can hide a wrong last digit. Many rows sit on a rounding half or at the ends of the
 * range.
 */
#include "protocol/Currency.h"
#include "protocol/Exception.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>

using tp::Currency;

TEST(Currency, ParseTable)
{
    // A text of 12.5 gives raw 125000. A fifth decimal is rounded half away from zero, so -0.00005
    // gives -1. Where ok is false, raw is not looked at.
    struct Case { const char* text; bool ok; qint64 raw; };
    const Case cases[] = {
        {"0", true, 0}, {"12", true, 120000}, {"12.5", true, 125000}, {"-12.34", true, -123400},
        {"+0.0001", true, 1}, {".5", true, 5000}, {"5.", true, 50000}, {"  7.25 ", true, 72500},
        {"0.00005", true, 1}, {"0.00004", true, 0}, {"-0.00005", true, -1}, {"1.23456", true, 12346},
        {"", false, 0}, {"-", false, 0}, {"1,000", false, 0}, {"1e3", false, 0}, {"abc", false, 0},
        {"1.2.3", false, 0}, {"922337203685477.5807", true, std::numeric_limits<qint64>::max()},
        {"922337203685478", false, 0}, {"\t-3.5\r\n", true, -35000}, {" ", false, 0},
        // other scripts' digits are no number (their code less '0' is not their value)
        {"\xef\xbc\x91\xef\xbc\x92", false, 0}, {"1\xd9\xa3", false, 0},
    };
    for (const Case& c : cases) {
        // the text road and the engine answer's byte road read alike
        const auto v = Currency::parse(QString::fromUtf8(c.text));
        const auto b = Currency::parse(c.text, qsizetype(std::strlen(c.text)));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        EXPECT_EQ(b.has_value(), c.ok) << c.text;
        // The value is read only if parsing succeeded, since an empty optional must not be
        // dereferenced.
        if (v && c.ok) EXPECT_EQ(v->raw(), c.raw) << c.text;
        if (b && c.ok) EXPECT_EQ(b->raw(), c.raw) << c.text;
    }
}

TEST(Currency, FormattingRoundsHalfAwayFromZero)
{
    struct Case { qint64 raw; int dec; const char* text; };
    // A result that rounds to zero loses its sign: raw -49 prints 0.00, while -50 reaches -0.01.
    // The smallest raw value has no positive counterpart in 64 bits, so it cannot be formatted by
    // simply negating it.
    const Case cases[] = {
        {125000, 2, "12.50"}, {125050, 2, "12.51"}, {125049, 2, "12.50"}, {-125050, 2, "-12.51"},
        {-49, 2, "0.00"}, {-50, 2, "-0.01"}, {1, 4, "0.0001"}, {-1, 4, "-0.0001"}, {123456, 0, "12"},
        {125000, 0, "13"}, {0, 2, "0.00"},
        {std::numeric_limits<qint64>::max(), 4, "922337203685477.5807"},
        {std::numeric_limits<qint64>::min(), 4, "-922337203685477.5808"},
    };
    for (const Case& c : cases) EXPECT_EQ(Currency::fromRaw(c.raw).toString(c.dec).toStdString(), c.text) << c.raw;
}

TEST(Currency, ArithmeticAndConversions)
{
    EXPECT_EQ(Currency::fromDouble(0.285).raw(), 2850);       // no binary drift
    EXPECT_EQ(Currency::fromDouble(1.00005).raw(), 10001);
    EXPECT_EQ(Currency::fromDouble(-1.00005).raw(), -10001);
    // above 2^53 ten-thousandths a double is read as the value it is, not as its product rounded;
    // the range's end has no double of its own, the nearest one inside is read, the next refused
    EXPECT_EQ(Currency::fromDouble(900000000000000.0).raw(), 9000000000000000000);
    EXPECT_EQ(Currency::fromDouble(812345678901233.75).raw(), 8123456789012337500);
    EXPECT_EQ(Currency::fromDouble(-922337203685477.5).raw(), -9223372036854775000);
    EXPECT_THROW(Currency::fromDouble(Currency::max().toDouble()), tp::Exception);
    EXPECT_THROW(Currency::fromDouble(1e20), tp::Exception);
    EXPECT_EQ((Currency::fromInt(3) * 0.333).raw(), 9990);
    // Quotients round to the nearest raw unit: 3333.33 becomes 3333 and 6666.67 becomes 6667.
    // Dividing by zero yields zero instead of raising.
    EXPECT_EQ((Currency::fromRaw(10000) / 3).raw(), 3333);
    EXPECT_EQ((Currency::fromRaw(20000) / 3).raw(), 6667);
    EXPECT_EQ((Currency::fromInt(5) / 0).raw(), 0);
    // The product of two raws carries the scale twice: 15000 times 15000 is 225000000, and divided
    // by 10000 it is 22500, or 2.25.
    EXPECT_EQ((Currency::fromRaw(15000) * Currency::fromRaw(15000)).raw(), 22500);
    EXPECT_EQ(Currency::fromRaw(12345).rounded(2).raw(), 12300);
    EXPECT_EQ(Currency::fromRaw(12355).rounded(2).raw(), 12400);
    EXPECT_EQ(Currency::fromRaw(-12355).truncated(2).raw(), -12300);
    EXPECT_EQ(Currency::fromRaw(19999).truncated(0).raw(), 10000);
    EXPECT_LT(Currency::fromInt(-1), Currency());
}
