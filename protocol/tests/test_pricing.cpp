// The till's price of a line: validity of the special price and the price rule.
#include "protocol/Pricing.h"
#include <gtest/gtest.h>

using tp::Currency;
using tp::MemberTypeRate;
using tp::PricingLine;
using tp::PromotionRow;

namespace {

// The weekday cases rest on this date being a Friday, and the day is passed in as an argument, so
// the results do not depend on the clock.
const QDate kFriday(2024, 3, 15);

// The parse result is used unchecked, so the text must be a valid amount.
Currency c(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Makes a row with its special price switched on. The kind decides which texts count: 0 needs
// none, 1 is a range from rq1 to rq2, 2 reads the weekday mask in rq3.
PromotionRow special(int kind, const char* rq1 = "", const char* rq2 = "", const char* rq3 = "")
{
    PromotionRow r;
    r.sptj = true;
    r.rqZt = kind;
    r.rq1 = QString::fromLatin1(rq1);
    r.rq2 = QString::fromLatin1(rq2);
    r.rq3 = QString::fromLatin1(rq3);
    return r;
}

struct ValidityCase {
    const char* name;
    PromotionRow row;
    QDate today;
    bool holds;
};

} // namespace

TEST(Pricing, ValidityKinds)
{
    // Kind 0 has no condition of its own, so a false answer can come only from the switch.
    PromotionRow off = special(0);
    off.sptj = false;
    // Today counts as its midnight and both ends are included. An end at 10:00 on the 15th
    // therefore still covers the 15th, 23:59:59 on the 14th does not, and a start at 09:00 on the
    // 15th has not been reached. In a mask Sunday is position 1, which puts Friday at 6, so
    // "0000010" holds and the five characters of "00000" have no place for it. Unreadable or
    // missing dates and unknown kinds never hold.
    const ValidityCase cases[] = {
        {"always", special(0), kFriday, true},
        {"switched off", off, kFriday, false},
        {"range holds inside", special(1, "2024-03-01", "2024-03-31"), kFriday, true},
        {"range of one day, that day", special(1, "2024-03-15", "2024-03-15"), kFriday, true},
        {"range of one day, the next day", special(1, "2024-03-15", "2024-03-15"), kFriday.addDays(1), false},
        {"range not begun", special(1, "2024-03-16", "2024-03-20"), kFriday, false},
        {"range with time parts, end later that day", special(1, "2024-03-01 08:00:00", "2024-03-15 10:00:00"), kFriday, true},
        {"range ending the evening before", special(1, "2024-03-01", "2024-03-14 23:59:59"), kFriday, false},
        {"range beginning later on today (compared at midnight)", special(1, "2024-03-15 09:00:00", "2024-03-20"), kFriday, false},
        {"range without dates", special(1), kFriday, false},
        {"range with an unreadable date", special(1, "2024-02-30", "2024-03-31"), kFriday, false},
        {"weekday Friday only, on a Friday", special(2, "", "", "0000010"), kFriday, true},
        {"weekday Friday only, on a Thursday", special(2, "", "", "0000010"), kFriday.addDays(-1), false},
        {"weekday Sunday is position 1", special(2, "", "", "1000000"), QDate(2024, 3, 17), true},
        {"weekday Saturday is position 7", special(2, "", "", "0000001"), QDate(2024, 3, 16), true},
        {"weekday Monday is position 2", special(2, "", "", "0100000"), QDate(2024, 3, 18), true},
        {"weekday Monday to Friday, on a Sunday", special(2, "", "", "0111110"), QDate(2024, 3, 17), false},
        {"weekday mask too short for the day", special(2, "", "", "00000"), kFriday, false},
        {"unknown kind", special(3), kFriday, false},
    };
    for (const ValidityCase& v : cases) EXPECT_EQ(tp::specialPriceHolds(v.row, v.today), v.holds) << v.name;
}

TEST(Pricing, PriceRule)
{
    PricingLine walkIn;
    walkIn.pid = QStringLiteral("P1");
    walkIn.retailPrice = c("100");
    walkIn.memberPrice = c("90");
    // The member differs from the walk-in only by id, own rate and type, so differing results come
    // from membership alone.
    PricingLine member = walkIn;
    member.mid = QStringLiteral("M1");
    member.hyzk = 0.9;
    member.hylx = QStringLiteral("金卡");

    PromotionRow promo; // no special price, rate 0.95
    promo.dzl = 0.95;
    // zszZt 1 multiplies the member's rate by the promotion's: 0.9 * 0.95 = 0.855. Without it the
    // lower one wins: 0.9 against 0.95, or 0.8 against lowPromo.
    PromotionRow multiply = promo;
    multiply.zszZt = 1;
    PromotionRow lowPromo = promo;
    lowPromo.dzl = 0.8;
    // The rate of 0.5 would win any comparison, so an expected rate of 1 proves that an active
    // special price sets the rates aside.
    PromotionRow active = special(0);
    active.dzl = 0.5;
    active.tjje = c("70");
    active.hytjje = c("65");
    // The range ended in January, so the special prices of 70 and 65 must not appear, while the
    // row's 0.95 still takes part: the lower of 0.9 and 0.95 is 0.9.
    PromotionRow expired = special(1, "2024-01-01", "2024-01-31");
    expired.dzl = 0.95;
    expired.tjje = c("70");
    expired.hytjje = c("65");
    // 0.333333 * 0.9 = 0.2999997, which gives 0.3 at four decimals.
    PromotionRow oddRate;
    oddRate.dzl = 0.333333;
    oddRate.zszZt = 1;

    const std::optional<MemberTypeRate> none;
    const std::optional<MemberTypeRate> typeRate = MemberTypeRate{0.85};
    // dzl is the expected rate and xsdj the unit price before that rate: a member at 0.9 still
    // shows 90 and not 81. A type rate moves the member back to the retail price, 100 at 0.85,
    // unless a special price is active.
    struct Case {
        const char* name;
        PricingLine line;
        std::optional<PromotionRow> row;
        std::optional<MemberTypeRate> type;
        const char* dzl;
        const char* xsdj;
        bool sptj;
    } cases[] = {
        {"walk-in, no promotion row", walkIn, std::nullopt, none, "1", "100", false},
        {"member, no promotion row", member, std::nullopt, none, "0.9", "90", false},
        {"walk-in, promotion rate", walkIn, promo, none, "0.95", "100", false},
        {"member, lower of the rates", member, promo, none, "0.9", "90", false},
        {"member, lower of the rates is the promotion's", member, lowPromo, none, "0.8", "90", false},
        {"member, rates multiplied", member, multiply, none, "0.855", "90", false},
        {"walk-in, active special price", walkIn, active, none, "1", "70", true},
        {"member, active special price", member, active, none, "1", "65", true},
        {"member, active special price beats the type rate", member, active, typeRate, "1", "65", true},
        {"member, expired special price", member, expired, none, "0.9", "90", false},
        {"member, type rate overrides the promotion", member, multiply, typeRate, "0.85", "100", false},
        {"member, type rate without promotion row", member, std::nullopt, typeRate, "0.85", "100", false},
        {"walk-in, a type rate does not apply", walkIn, promo, typeRate, "0.95", "100", false},
        {"rates rounded to four decimals", member, oddRate, none, "0.3", "90", false},
    };
    for (const Case& k : cases) {
        const tp::PricingResult r = tp::priceLine(k.line, k.row, k.type, kFriday);
        // Both sides are Currency values, so the comparison is exact and needs no tolerance for
        // doubles.
        EXPECT_EQ(r.dzl, c(k.dzl)) << k.name << ": " << r.dzl.toString(4).toStdString();
        EXPECT_EQ(r.xsdj, c(k.xsdj)) << k.name;
        EXPECT_EQ(r.sptj, k.sptj) << k.name;
    }
}
