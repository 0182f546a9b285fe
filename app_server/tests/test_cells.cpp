// Packet cells are read one way by every method, and money crosses the database boundary exactly.
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include "app_server/methods/Cells.h"
#include "protocol/Exception.h"
#include <gtest/gtest.h>
#include <functional>

using testkit::TestServer;

namespace {

// The text has to parse as an amount, since the result is dereferenced directly; the cell then
// holds a Currency rather than a string or a double.
QVariant cur(const char* text) { return QVariant::fromValue(*tp::Currency::parse(QString::fromUtf8(text))); }

} // namespace

// Each case becomes a packet of one column and one row, read twice: by name, and through a Field
// looked up once. Both must give the same answer. The column is named V and mostly asked for as
// "v", so the lookup has to ignore case.
TEST(Cells, OneReadingOfEveryKindOfCell)
{
    // Has to differ from the default -1 and from every integer in the table: -1 there means the
    // default came back, kRefused means the read threw.
    constexpr qint64 kRefused = -999;
    // Compared by address further down, so the table has to use this variable; a separate literal
    // "refused" need not have the same address.
    const char* const refused = "refused";
    struct Case {
        const char* what;
        tp::FieldType type;
        QVariant cell;
        const char* text;
        double number; // read with default -1
        qint64 integer; // read with default -1; kRefused: a fraction is never rounded to a whole number, a flag or a word never read as one
        // Any number but zero counts as true, even 0.00005. Of the words, "True" does and "abc"
        // does not, though neither reads as a number.
        bool flag;
        std::optional<const char*> money; // nullopt: not money; "refused": an amount is never a text or a flag
    };
    // Blank text and null both fall back to the default as a number or integer but part ways as
    // money: blank text is refused, null is simply no amount. A boolean reads as the number 1 yet
    // is refused as an integer.
    const Case cases[] = {
        {"whole amount", tp::FieldType::Currency, cur("500"), "500", 500, 500, true, "500.0000"},
        {"amount with decimals", tp::FieldType::Currency, cur("-12.5"), "-12.5", -12.5, kRefused, true, "-12.5000"},
        {"decimal text", tp::FieldType::String, QStringLiteral(" 12.3456 "), " 12.3456 ", 12.3456, kRefused, true, refused},
        {"text past four decimals", tp::FieldType::String, QStringLiteral("0.00005"), "0.00005", 0.00005, kRefused, true, refused},
        {"double", tp::FieldType::Float, QVariant(0.1), "0.1", 0.1, kRefused, true, "0.1000"},
        {"whole double", tp::FieldType::Float, QVariant(3.0), "3", 3, 3, true, "3.0000"},
        {"integer", tp::FieldType::Integer, QVariant(qint64(7)), "7", 7, 7, true, "7.0000"},
        {"true", tp::FieldType::Boolean, QVariant(true), "1", 1, kRefused, true, refused},
        {"'true' as text", tp::FieldType::String, QStringLiteral("True"), "True", -1, kRefused, true, refused},
        {"'0' as text", tp::FieldType::String, QStringLiteral("0"), "0", 0, 0, false, refused},
        {"'10' as text", tp::FieldType::String, QStringLiteral("10"), "10", 10, 10, true, refused},
        {"bad text", tp::FieldType::String, QStringLiteral("abc"), "abc", -1, kRefused, false, refused},
        {"blank text", tp::FieldType::String, QStringLiteral("  "), "  ", -1, -1, false, refused},
        {"null", tp::FieldType::Currency, QVariant(), "", -1, -1, false, std::nullopt},
    };
    // True when the read returns, false when it throws tp::Exception. Another exception type is
    // not caught here and fails the test.
    const auto reads = [](const std::function<void()>& f) {
        try {
            f();
            return true;
        } catch (const tp::Exception& e) {
            // The message names the field as the packet spells it, V, also when the caller asked
            // for "v".
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("字段[V]的值不正确："))) << e.message().toStdString();
            return false;
        }
    };
    for (const Case& c : cases) {
        tp::DataPacket p;
        p.fields.append({QStringLiteral("V"), c.type, c.type == tp::FieldType::String ? 20 : 0});
        p.appendRow({c.cell});
        ASSERT_FALSE(p.hasLooseCells()) << c.what;
        const srv::Row r(p, 0);
        const srv::cells::Field f = srv::cells::field(p, "v");
        EXPECT_EQ(r.text("v").toStdString(), c.text) << c.what;
        EXPECT_FALSE(r.text("v").isNull()) << c.what << ": binds as '' rather than NULL";
        EXPECT_DOUBLE_EQ(r.number("v", -1), c.number) << c.what;
        EXPECT_DOUBLE_EQ(r.number(f, -1), c.number) << c.what;
        EXPECT_EQ(r.flag("v"), c.flag) << c.what;
        if (c.integer == kRefused) {
            EXPECT_FALSE(reads([&] { r.integer("v", -1); })) << c.what;
            EXPECT_FALSE(reads([&] { r.integer(f, -1); })) << c.what;
        } else {
            EXPECT_EQ(r.integer("v", -1), c.integer) << c.what;
            EXPECT_EQ(r.integer(f, -1), c.integer) << c.what;
        }
        // The optional is tested first, so the null case, which holds nullopt, goes to the other
        // branch instead of being dereferenced.
        if (c.money && *c.money == refused) {
            EXPECT_FALSE(reads([&] { srv::cells::moneyIfCarried(p, 0, "V"); })) << c.what;
            EXPECT_FALSE(reads([&] { r.money("v"); })) << c.what;
            EXPECT_FALSE(reads([&] { r.money(f); })) << c.what;
        } else {
            const auto m = srv::cells::moneyIfCarried(p, 0, "V");
            ASSERT_EQ(m.has_value(), c.money.has_value()) << c.what;
            if (m) EXPECT_EQ(m->toString4().toStdString(), *c.money) << c.what;
            // For the null cell moneyIfCarried returns nothing while money() gives a default
            // Currency, so only the former tells an absent amount from a zero one.
            EXPECT_EQ(r.money("v"), m.value_or(tp::Currency())) << c.what;
            EXPECT_EQ(r.money(f), r.money("v")) << c.what;
        }
        // a field looked up once for many rows reads the same
        EXPECT_TRUE(r.has(f)) << c.what;
        EXPECT_EQ(r.text(f), r.text("v")) << c.what;
        EXPECT_EQ(r.isNull(f), r.isNull("v")) << c.what;
    }
    // The column exists but there is no row, which keeps a missing row apart from a missing
    // column.
    tp::DataPacket empty;
    empty.fields.append({QStringLiteral("V"), tp::FieldType::String, 20});
    EXPECT_FALSE(srv::cells::carried(empty, 0, "v")) << "a row past the end is not carried";
    EXPECT_FALSE(srv::Row(empty, 0).has("w"));
    EXPECT_TRUE(srv::Row(empty, 0).isNull(srv::cells::field(empty, "V"))) << "a row past the end, by a field looked up once";
    // Looking up an unknown name does not throw; it gives a Field that has() reports as absent.
    EXPECT_FALSE(srv::Row(empty, 0).has(srv::cells::field(empty, "VV")));
}

// A number a field holds but money cannot is refused naming the field, however it is read.
TEST(Cells, MoneyPastItsRangeIsRefusedNamingTheField)
{
    // In steps of four decimals 9.3e14 is 9.3e18 units, just past the 9.22e18 a signed 64-bit
    // integer reaches; -1e300 is far out on the negative side.
    for (double v : {9.3e14, -1e300}) {
        tp::DataPacket p;
        p.fields.append({QStringLiteral("dj"), tp::FieldType::Float, 0});
        p.appendRow({QVariant(v)});
        const srv::Row r(p, 0);
        const std::function<void()> reads[] = {
            [&] { r.money("DJ"); },
            [&] { r.money(srv::cells::field(p, "dj")); },
            [&] { srv::cells::moneyIfCarried(p, 0, "dj"); },
        };
        for (const auto& read : reads) {
            try {
                read();
                // Records the failure without throwing, so the remaining ways of reading are still
                // tried.
                ADD_FAILURE() << v << " read as money";
            } catch (const tp::Exception& e) {
                // The whole message is compared, so asking for "DJ" must still report the packet's
                // own spelling, dj.
                EXPECT_EQ(e.message(), QStringLiteral("field dj: 金额超出范围")) << v;
            }
        }
        EXPECT_DOUBLE_EQ(r.number("dj"), v) << "as a number it is what was sent";
    }
}

TEST(Cells, MoneyBoundAndReadExactlyOnEveryEngine)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        TestServer ts(engine);
        auto db = ts.server().context().engine->open(ts.account());
        const auto m = [](const char* t) { return *tp::Currency::parse(QString::fromUtf8(t)); };
        // The scalar goes through moneyOf before it is compared, so the checks below are exact
        // Currency equality with no tolerance.
        const auto read = [&](const char* sql, const QVariantList& binds) { return srv::moneyOf(db->scalar(QString::fromUtf8(sql), binds)); };

        // Added as binary doubles these give 0.30000000000000004.
        EXPECT_EQ(read("select ? + ?", {srv::bindMoney(m("0.1")), srv::bindMoney(m("0.2"))}), m("0.3"));
        // a negative amount written straight after a minus must not turn into a comment
        EXPECT_EQ(read("select 5 -?", {srv::bindMoney(m("-2.5"))}), m("7.5"));
        // a whole amount must not divide as an integer
        EXPECT_EQ(read("select ? / 4", {srv::bindMoney(m("10"))}), m("2.5"));

        // A large amount using all four decimals, the smallest negative step, zero and an ordinary
        // price.
        for (const char* amount : {"987654321.1234", "-0.0001", "0", "19.99"}) {
            // Leaves M1 as a single row on every pass, so the sum below must equal the one amount
            // just stored.
            db->exec(QStringLiteral("delete from PartBasic where P_ID = 'M1'"));
            db->exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_RetailPrice) values ('M1', 'x', ?)"), {srv::bindMoney(m(amount))});
            EXPECT_EQ(read("select P_RetailPrice from PartBasic where P_ID = 'M1'", {}), m(amount)) << amount;
            EXPECT_EQ(read("select sum(P_RetailPrice) from PartBasic where P_ID = 'M1'", {}), m(amount)) << amount;
        }
    }
}
