#include "protocol/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

// Hashes already stored in account sets and copied to the terminals keep verifying whatever
// computes the derivation: these were made by the earlier one (Qt's), with a key of the default
// length, one shorter, and one longer than a digest of a password longer than a block.
TEST(PasswordHash, StoredHashesOfTheEarlierDerivationStillVerify)
{
    const QString full = QStringLiteral("pbkdf2-sha256$20000$ABEiM0RVZneImaq7zN3u/w==$02gTASj/knW+5x8Xm/uyGo7iTFbxNM+DNG3vt4s5rHE=");
    EXPECT_TRUE(tp::PasswordHash::verify(QStringLiteral("pässwort 1"), full));
    EXPECT_FALSE(tp::PasswordHash::verify(QStringLiteral("pässwort 2"), full));
    EXPECT_FALSE(tp::PasswordHash::verify(QStringLiteral("pässwort 1"), QString(full).replace(QStringLiteral("$20000$"), QStringLiteral("$19999$"))));

    const QString shortKey = QStringLiteral("pbkdf2-sha256$1000$ABEiM0RVZneImaq7zN3u/w==$wqKmdCxIVbGb422oO0P1Uc72Q/4=");
    EXPECT_TRUE(tp::PasswordHash::verify(QStringLiteral("pw"), shortKey));
    EXPECT_FALSE(tp::PasswordHash::verify(QStringLiteral("pw "), shortKey));

    const QString longPassword = QStringLiteral("一个很长的口令").repeated(5); // 105 bytes in UTF-8
    const QString longKey = QStringLiteral("pbkdf2-sha256$3$ABEiM0RVZneImaq7zN3u/w==$9iIRx8AifFvsljYW6QtbjqnGUEoMHI3unHiLmHwEgIcoUHzEYtrp9g==");
    EXPECT_TRUE(tp::PasswordHash::verify(longPassword, longKey));
    EXPECT_FALSE(tp::PasswordHash::verify(longPassword.chopped(1), longKey));
}

TEST(PasswordHash, MadeHashesAreSaltedAndVerify)
{
    const QString a = tp::PasswordHash::make(QStringLiteral("secret"), 1000);
    const QString b = tp::PasswordHash::make(QStringLiteral("secret"), 1000);
    EXPECT_TRUE(tp::PasswordHash::isHash(a));
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_NE(a, b);
    EXPECT_TRUE(tp::PasswordHash::verify(QStringLiteral("secret"), a));
    EXPECT_TRUE(tp::PasswordHash::verify(QStringLiteral("secret"), b));
    EXPECT_FALSE(tp::PasswordHash::verify(QStringLiteral("Secret"), a));
    EXPECT_FALSE(tp::PasswordHash::verify(QString(), a));
    // a password kept in the clear by an older client is compared as it stands
    EXPECT_TRUE(tp::PasswordHash::verify(QStringLiteral("plain"), QStringLiteral("plain")));
    EXPECT_FALSE(tp::PasswordHash::verify(QStringLiteral("plain"), QStringLiteral("plain ")));
    // broken hashes match nothing
    for (const char* bad : {"pbkdf2-sha256$", "pbkdf2-sha256$0$ABEiM0RVZneImaq7zN3u/w==$wqKm", "pbkdf2-sha256$1000$$wqKm",
                            "pbkdf2-sha256$1000$ABEiM0RVZneImaq7zN3u/w==$", "pbkdf2-sha256$x$ABEi$wqKm"})
        EXPECT_FALSE(tp::PasswordHash::verify(QString(), QString::fromLatin1(bad))) << bad;
}

} // namespace
