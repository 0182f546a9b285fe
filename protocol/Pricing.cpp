/*
 * Works out the discount rate and unit price of one sale line from its arguments alone. priceLine
 * first asks specialPriceHolds whether a fixed promotion price applies, which ends the decision;
 * otherwise promotion and membership choose a rate and a base price, and a member-type rate may
 * then replace both.
 */
#include "Pricing.h"
#include <QDateTime>

namespace tp {

namespace {

// A stored date with an optional time part; invalid when it does not read as one.
QDateTime readDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10) return {};
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return {};
    const QString rest = t.mid(10).trimmed();
    if (rest.isEmpty()) return QDateTime(d, QTime(0, 0));
    QTime tm = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
    // Seconds may be missing, so "08:30" is read by this second try. Other trailing text makes the
    // whole value invalid, and a date range with such an end does not hold.
    if (!tm.isValid()) tm = QTime::fromString(rest, QStringLiteral("HH:mm"));
    if (!tm.isValid()) return {};
    return QDateTime(d, tm);
}

Currency rate(double v) { return Currency::fromDouble(v); }

} // namespace

bool specialPriceHolds(const PromotionRow& row, const QDate& today)
{
    if (!row.sptj) return false;
    switch (row.rqZt) {
    case 0: return true;
    case 1: {
        // today at midnight against the stored ends, both included
        const QDateTime from = readDateTime(row.rq1), to = readDateTime(row.rq2), now(today, QTime(0, 0));
        return from.isValid() && to.isValid() && from <= now && now <= to;
    }
    case 2: {
        const int pos = today.dayOfWeek() % 7; // Sunday first: Sunday 0, Monday 1, ... Saturday 6
        // A string too short to reach the day refuses; "0111110" holds from Monday to Friday.
        return pos < row.rq3.size() && row.rq3.at(pos) == u'1';
    }
    default: return false;
    }
}

PricingResult priceLine(const PricingLine& line, const std::optional<PromotionRow>& promotion,
                        const std::optional<MemberTypeRate>& typeRate, const QDate& today)
{
    const bool member = line.isMember();
    PricingResult r;
    if (promotion) {
        const PromotionRow& p = *promotion;
        if (specialPriceHolds(p, today)) {
            r.sptj = true;
            r.dzl = Currency::fromInt(1);
            r.xsdj = member ? p.hytjje : p.tjje;
            return r; // a special price is final: no member-type rate
        }
        if (!member) {
            r.dzl = rate(p.dzl);
            r.xsdj = line.retailPrice;
        } else {
            const Currency promo = rate(p.dzl), own = rate(line.hyzk);
            // With promo 0.9 and own 0.8, a nonzero zszZt gives 0.72 and zero gives 0.8.
            r.dzl = p.zszZt != 0 ? promo * own : std::min(promo, own);
            r.xsdj = line.memberPrice;
        }
    } else if (member) {
        r.dzl = rate(line.hyzk);
        r.xsdj = line.memberPrice;
    } else {
        r.dzl = Currency::fromInt(1);
        r.xsdj = line.retailPrice;
    }
    // This has to stay last: it overwrites the rate chosen above instead of combining with it, and
    // moves the base from member price back to retail price.
    if (member && typeRate) {
        r.dzl = rate(typeRate->dzl);
        r.xsdj = line.retailPrice;
    }
    return r;
}

} // namespace tp
