#include "protocol/PYIndexUnit.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>

using namespace PYIndexUnit;

namespace {

QString entry(char16_t c)
{
    return QString::fromLatin1(InitialsTable + (c - TableFirst) * 3, 3);
}

} // namespace

TEST(PYIndexTable, LayoutAndLetters)
{
    ASSERT_EQ(std::strlen(InitialsTable), size_t(TableEntries) * 3);
    int multi = 0;
    for (int i = 0; i < TableEntries; ++i) {
        const char* e = InitialsTable + i * 3;
        SCOPED_TRACE(i + TableFirst);
        // one to three letters, then blanks only
        ASSERT_NE(e[0], ' ');
        int len = 0;
        while (len < 3 && e[len] != ' ')
            ++len;
        for (int k = len; k < 3; ++k)
            ASSERT_EQ(e[k], ' ');
        for (int k = 0; k < len; ++k) {
            ASSERT_TRUE(e[k] >= 'a' && e[k] <= 'z');
            ASSERT_TRUE(e[k] != 'i' && e[k] != 'u' && e[k] != 'v');
            for (int j = 0; j < k; ++j)
                ASSERT_NE(e[j], e[k]) << "initials of an entry are distinct";
        }
        multi += len > 1;
    }
    EXPECT_GT(multi, 300);  // polyphonic characters carry their other initials
}

TEST(PYIndexTable, TellingRows)
{
    const struct { char16_t c; const char* e; } rows[] = {
        {u'一', "y  "}, {u'丁', "dz "}, {u'中', "z  "}, {u'国', "g  "}, {u'手', "s  "}, {u'机', "j  "},
        {u'会', "hk "}, {u'行', "xh "}, {u'长', "cz "}, {u'重', "zc "}, {u'乐', "ly "},
    };
    for (const auto& r : rows)
        EXPECT_EQ(entry(r.c), QLatin1String(r.e)) << QString(QChar(r.c)).toStdString();
}

TEST(PYIndexUnit, ShortCodesOfMixedText)
{
    const struct { const char16_t* in; const char16_t* out; } cases[] = {
        {u"", u""},
        {u"手机", u"sj"},
        {u"中国移动", u"zgyd"},
        {u"苹果X 256G", u"pgX 256G"},                 // letters keep case, digits and blanks stay
        {u"华为Mate60 Pro", u"hwMate60 Pro"},
        {u"长虹电视", u"chds"},                       // polyphonic: first initial only
        {u"银行卡", u"yxk"},
        {u"绿色", u"ls"},                             // lǜ: its consonant
        {u"充电器(快充)", u"cdq(kc)"},                // ASCII punctuation copied
        {u"耳机，白色", u"ej，bs"},                   // full-width comma lies outside the table
        {u"１２３ＡＢ", u"１２３ＡＢ"},               // full-width digits and letters likewise
        {u"〇号", u"〇h"},                            // U+3007 is before the table
        {u"龥", u"y"},                                // U+9FA5, the table's last entry
        {u"\u9FA6", u"\u9FA6"},                       // first code point after the table
        {u"㐀", u"㐀"},                               // extension A is not covered
        {u"\U00020000机", u"\U00020000j"},            // a surrogate pair passes through whole
        {u"a-b_c~!@#$%^&*", u"a-b_c~!@#$%^&*"},
        {u"\t\n\x7f", u"\t\n\x7f"},
        {u"é金", u"éj"},                              // Latin-1 above 127 is kept
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(GetStrPYIndex(in), QString::fromUtf16(c.out)) << in.toStdString();
    }
}

TEST(PYIndexUnit, InitialsOfOneCharacter)
{
    EXPECT_EQ(GetPYIndex(QString(), true), QString());
    EXPECT_EQ(GetPYIndex(QString(), false), QString());
    EXPECT_EQ(GetPYIndex(u"行"_qs, true), u"x"_qs);
    EXPECT_EQ(GetPYIndex(u"行"_qs, false), u"xh"_qs);
    EXPECT_EQ(GetPYIndex(u"丁字路"_qs, false), u"dz"_qs);  // only the first character counts
    EXPECT_EQ(GetPYIndex(u"国"_qs, false), u"g"_qs);
    EXPECT_EQ(GetPYIndex(u"Nokia手机"_qs, true), u"Nokia手机"_qs);  // outside the table: unchanged
    EXPECT_EQ(GetPYIndex(u"，"_qs, false), u"，"_qs);
}
