#include "protocol/TimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The local offset of a summer and a winter instant, as the C library and Qt see them.
struct Offsets {
    long cSummer, cWinter;
    int qtSummer, qtWinter;
    bool operator==(const Offsets&) const = default;
};

Offsets offsets()
{
    const time_t summer = 1751328000, winter = 1736035200; // 2025-07-01, 2025-01-05 UTC
    std::tm a{}, b{};
    ::tzset();
    localtime_r(&summer, &a);
    localtime_r(&winter, &b);
    return {a.tm_gmtoff, b.tm_gmtoff, QDateTime::fromSecsSinceEpoch(summer).offsetFromUtc(),
            QDateTime::fromSecsSinceEpoch(winter).offsetFromUtc()};
}

class TimeZonePin : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    void TearDown() override
    {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved_;
};

// Without TZ the program names the machine's zone file, and local time stays what it was.
TEST_F(TimeZonePin, NamesTheMachinesZoneAndKeepsItsOffsets)
{
    if (::access("/etc/localtime", R_OK) != 0) GTEST_SKIP() << "no /etc/localtime here";
    ::unsetenv("TZ");
    const Offsets before = offsets();
    const QByteArray zoneBefore = QTimeZone::systemTimeZoneId();
    ASSERT_TRUE(tp::timezone::pin());
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
    EXPECT_EQ(offsets(), before);
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zoneBefore);
}

// A zone the user chose is not overridden.
TEST_F(TimeZonePin, LeavesAUsersZoneAlone)
{
    ::setenv("TZ", "Asia/Shanghai", 1);
    EXPECT_FALSE(tp::timezone::pin());
    EXPECT_STREQ(std::getenv("TZ"), "Asia/Shanghai");
    EXPECT_EQ(offsets().cWinter, 8 * 3600);
}

} // namespace
