#include "client_shell/printing/U_Public_Money.h"

#include <gtest/gtest.h>

using U_Public::UpperMoney;

TEST(UpperMoney, Table)
{
    const struct { const char* amount; const char16_t* text; } rows[] = {
        {"0", u"零元零角零分整"},
        {"12.34", u"壹拾贰元叁角肆分整"},
        {"100.5", u"壹佰零拾零元伍角零分整"},
        {"100", u"壹佰零拾零元零角零分整"},
        {"0.05", u"零元零角伍分整"},
        {"0.6", u"零元陆角零分整"},
        {"7", u"柒元零角零分整"},
        {"0.005", u"零元零角壹分整"},          // rounded to fen, half away from zero
        {"0.0049", u"零元零角零分整"},
        {"10000", u"壹万零仟零佰零拾零元零角零分整"},
        {"123456789.01", u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元零角壹分整"},
        {"999999999999.99", u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整"},
        // 万亿 and more: the units go on in the same eight-place cycle
        {"1000000000000", u"壹万零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分整"},
        {"-12.34", u"负壹拾贰元叁角肆分整"},
        {"-100.5", u"负壹佰零拾零元伍角零分整"},
        {"-0.001", u"零元零角零分整"},         // rounds to zero: no sign
    };
    for (const auto& r : rows) {
        const auto amount = tp::Currency::parse(QString::fromLatin1(r.amount));
        ASSERT_TRUE(amount.has_value()) << r.amount;
        EXPECT_EQ(UpperMoney(*amount), QString::fromUtf16(r.text)) << r.amount;
    }
}

TEST(UpperMoney, FromFloat)
{
    EXPECT_EQ(UpperMoney(12.34), u"壹拾贰元叁角肆分整"_qs);
    EXPECT_EQ(UpperMoney(-0.1), u"负零元壹角零分整"_qs);
    EXPECT_EQ(UpperMoney(0.285), u"零元贰角玖分整"_qs);  // no binary representation error
}
