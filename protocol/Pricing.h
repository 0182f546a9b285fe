#pragma once
// The till's price of one sale line: special price, promotion rate, member rate and the rate of a
// member type for the goods. One rule for the terminal off-line and for the server's on-line answer.
#include "Currency.h"
#include <QDate>
#include <QString>
#include <optional>

namespace tp {

// The line as the sale window asks for it.
struct PricingLine {
    QString pid;            // goods code
    QString mid;            // member number; empty for a walk-in customer
    Currency retailPrice;   // P_RetailPrice
    Currency memberPrice;   // P_Member_Price
    double hyzk = 1;        // the member type's rate (1 for a walk-in customer)
    QString hylx;           // the member type's name
    bool isMember() const { return !mid.isEmpty(); }
};

// The goods' promotion row (Part_Money), validity kind as stored: 0 always, 1 date range,
// 2 weekdays.
struct PromotionRow {
    double dzl = 1;
    bool sptj = false;
    Currency tjje;   // special price for walk-in customers
    Currency hytjje; // special price for members
    int rqZt = 0;
    QString rq1, rq2; // "yyyy-mm-dd", a time part may follow
    QString rq3;      // seven '0'/'1', position 1 = Sunday
    int zszZt = 0;    // member rate and promotion rate: 0 the lower one, otherwise multiplied
};

// The rate of the member's type for the goods (Member_dzl).
struct MemberTypeRate {
    double dzl = 1;
};

struct PricingResult {
    Currency dzl;  // discount rate
    Currency xsdj; // unit price before the rate
    bool sptj = false;
    bool operator==(const PricingResult&) const = default;
};

// Whether the row's special price holds on `today`.
bool specialPriceHolds(const PromotionRow& row, const QDate& today);

// The line's rate, unit price and special-price flag. `promotion` is the goods' Part_Money row,
// `typeRate` the Member_dzl row of (goods, member type); either may be absent.
PricingResult priceLine(const PricingLine& line, const std::optional<PromotionRow>& promotion,
                        const std::optional<MemberTypeRate>& typeRate, const QDate& today);

} // namespace tp
