/*
 * Checks the text scrambler by round trips, by results worked out by hand and by inputs it must
 * refuse. A scrambled text is hex: one pair for the start value, then one pair per character, each
 * pair feeding into the scrambling of the next character. The default and settings keys are state
 * shared by the whole process, so the test that replaces them puts them back for the others.
 */
#include "client_shell/devices/DES.h"

#include "protocol/Exception.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace DES;

namespace {

// Codes 1 to Modulus - 1, each once. Sums are taken modulo 255, so codes 0 and 255 would leave the
// same remainder and could not be told apart on the way back.
QString allCodes()
{
    QString s;
    for (int c = 1; c < Modulus; ++c)
        s.append(QChar(char16_t(c)));
    return s;
}

} // namespace

TEST(DES, RoundTripForEveryStartValue)
{
    const QString texts[] = {u"0123456789ABCDEF"_qs, u"ffffff"_qs, u"a"_qs, allCodes()};
    QString highKey;
    // 128, 135, ... 254: 19 key characters with the top bit set, so the XOR changes that bit too.
    for (int c = 128; c < 256; c += 7)
        highKey.append(QChar(char16_t(c)));
    const QString keys[] = {u"worbex"_qs, u"quvemb"_qs, u"k"_qs, highKey};
    for (const QString& key : keys)
        for (const QString& text : texts)
            for (int start = 0; start < 256; ++start) {
                const QString s = EncrypStrFrom(text, key, start);
                ASSERT_EQ(s.size(), 2 + 2 * text.size());
                ASSERT_EQ(s.left(2).toInt(nullptr, 16), start);
                ASSERT_EQ(UncrypStr(s, key), text) << "start " << start << " key " << key.toStdString();
                ASSERT_EQ(UncrypStr(s.toLower(), key), text);  // digits read in either case
            }
}

TEST(DES, KnownScrambledText)
{
    // R=0x10; '1'(49): (16+49)%255=65 ^ 'w'(119) = 54 → 36; 'A'(65): (54+65)=119 ^ 'o'(111) = 24 → 18
    EXPECT_EQ(EncrypStrFrom(u"1A"_qs, QString(), 0x10), u"103618"_qs);
    // wrap past the modulus: R=0xFF, '9'(57): (255+57)%255=57 ^ 'w'(119) = 78 → 4E
    EXPECT_EQ(EncrypStrFrom(u"9"_qs, QString(), 0xFF), u"FF4E"_qs);
    EXPECT_EQ(UncrypStr(u"FF4E"_qs, QString()), u"9"_qs);
}

TEST(DES, RandomStartAndLength)
{
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString s = EncrypStr(u"8A3F00"_qs, settingsKey());
        EXPECT_EQ(s.size(), 2 + 2 * 6);
        EXPECT_EQ(s, s.toUpper());
        EXPECT_EQ(UncrypStr(s, settingsKey()), u"8A3F00"_qs);
        seen.insert(s);
    }
    // A fixed start value would make all 20 results equal and leave one entry in the set.
    EXPECT_GT(seen.size(), 1);
}

TEST(DES, EmptyKeyMeansDefaultKey)
{
    const QString s = EncrypStrFrom(u"C0FFEE"_qs, QString(), 77);
    EXPECT_EQ(s, EncrypStrFrom(u"C0FFEE"_qs, u"worbex"_qs, 77));
    EXPECT_EQ(UncrypStr(s, u"worbex"_qs), u"C0FFEE"_qs);
    EXPECT_EQ(UncrypStr(EncrypStr(u"C0FFEE"_qs, QString()), QString()), u"C0FFEE"_qs);
    EXPECT_NE(UncrypStr(s, u"quvemb"_qs), u"C0FFEE"_qs);
}

TEST(DES, KeysComeFromTheSettings)
{
    EXPECT_EQ(defaultKey(), u"worbex"_qs);
    EXPECT_EQ(settingsKey(), u"quvemb"_qs);
    setDefaultKey(u"other"_qs);
    setSettingsKey(u"site"_qs);
    EXPECT_EQ(EncrypStrFrom(u"12"_qs, QString(), 5), EncrypStrFrom(u"12"_qs, u"other"_qs, 5));
    EXPECT_EQ(settingsKey(), u"site"_qs);
    // An empty key brings the built-in one back; without this, tests expecting the built-in keys
    // would fail when run after this one.
    setDefaultKey(QString());
    setSettingsKey(QString());
    EXPECT_EQ(defaultKey(), u"worbex"_qs);
    EXPECT_EQ(settingsKey(), u"quvemb"_qs);
}

TEST(DES, EmptyAndMalformedTexts)
{
    EXPECT_EQ(UncrypStr(QString(), QString()), QString());
    EXPECT_EQ(UncrypStr(u"A7"_qs, QString()), QString());  // start pair only
    EXPECT_EQ(EncrypStrFrom(QString(), QString(), 0xA7), u"A7"_qs);
    // Half a pair is refused, and so is a pair that is not hex.
    EXPECT_THROW(UncrypStr(u"A7B"_qs, QString()), tp::Exception);
    EXPECT_THROW(UncrypStr(u"A7ZZ"_qs, QString()), tp::Exception);
    // characters that could not be read back are refused rather than stored
    EXPECT_THROW(EncrypStr(u"密码"_qs, QString()), tp::Exception);
    EXPECT_THROW(EncrypStr(QString(QChar(u'\0')), QString()), tp::Exception);
    EXPECT_THROW(EncrypStr(u"12"_qs, u"钥"_qs), tp::Exception);
}
