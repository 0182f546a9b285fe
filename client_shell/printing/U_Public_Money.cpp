#include "U_Public_Money.h"

namespace U_Public {

namespace {

const char16_t Figures[] = u"零壹贰叁肆伍陆柒捌玖";

// Unit of the digit at position p (0 = yuan). From 万 on the units repeat every eight places
// (万 拾 佰 仟 亿 拾 佰 仟), so amounts of 万亿 yuan and more get 万, 拾, 佰 … again.
QChar unitOf(int p)
{
    static const char16_t fraction[] = u"分角";
    static const char16_t low[] = u"元拾佰仟";
    static const char16_t high[] = u"万拾佰仟亿拾佰仟";
    if (p < 0)
        return QChar(fraction[p + 2]);
    if (p < 4)
        return QChar(low[p]);
    return QChar(high[(p - 4) % 8]);
}

} // namespace

QString UpperMoney(tp::Currency x)
{
    const tp::Currency rounded = x.rounded(2);
    QString digits = rounded.toString(2);  // "0.00", no thousands separator
    if (digits.startsWith(u'-'))
        digits.remove(0, 1);
    QString out;
    out.reserve(digits.size() * 2 + 2);
    int position = -2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar ch = digits.at(i);
        if (ch == u'.')
            continue;
        out.prepend(unitOf(position));
        out.prepend(QChar(Figures[ch.unicode() - u'0']));
        ++position;
    }
    // Sign of the amount as written: an amount that rounds to 0.00 is not "负零元…".
    if (rounded.raw() < 0)
        out.prepend(u'负');
    out.append(u'整');
    return out;
}

QString UpperMoney(double x)
{
    return UpperMoney(tp::Currency::fromDouble(x));
}

} // namespace U_Public
