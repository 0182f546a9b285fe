/*
 * Checks the lunar conversion, the date styles, the day difference and the date text check. The
 * longest test walks from 1901-01-01 until GetLunarDate refuses a date and compares each day with
 * ICU's Chinese calendar; inside the listed spans it relies on the published first day and on the
 * days following one another. The other tests are tables of fixed inputs and answers. A leap month
 * carries the number of the month before it, so year, month and day alone do not tell the two
 * apart.
 */
#include "protocol/Calendar.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using namespace Calendar;

namespace {

struct Lunar {
    int y = 0, m = 0, d = 0;
    bool operator==(const Lunar&) const = default;
};

// EXPECT is used because ASSERT needs a function returning void; a refused date is reported and
// the caller's comparison still runs.
Lunar lunarOf(const QDate& date)
{
    Lunar l;
    EXPECT_TRUE(GetLunarDate(date, l.y, l.m, l.d)) << date.toString(Qt::ISODate).toStdString();
    return l;
}

std::string show(const Lunar& l) { return std::to_string(l.y) + "-" + std::to_string(l.m) + "-" + std::to_string(l.d); }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Lunar;
// without it a failed comparison prints raw bytes.
void PrintTo(const Lunar& l, std::ostream* os) { *os << show(l); }

// ICU's Chinese calendar as the oracle: lunar year, month (a leap month keeps its predecessor's
// number) and day of a solar date, with ICU's leap flag.
class IcuChinese {
public:
    IcuChinese()
    {
        // One status serves both creations: ICU calls do nothing once it holds a failure, so a
        // single check at the end covers them. createInstance adopts the time zone it is given,
        // which must not be deleted here.
        UErrorCode st = U_ZERO_ERROR;
        m_greg.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone("UTC"),
                                                   icu::Locale("en@calendar=gregorian"), st));
        m_chinese.reset(icu::Calendar::createInstance(icu::TimeZone::createTimeZone("UTC"),
                                                      icu::Locale("zh@calendar=chinese"), st));
        m_ok = U_SUCCESS(st) && m_greg && m_chinese;
    }
    bool ok() const { return m_ok; }
    Lunar lunar(const QDate& date, bool* leap)
    {
        UErrorCode st = U_ZERO_ERROR;
        // Clearing drops what the previous date left, milliseconds included. ICU counts months
        // from 0, and noon keeps the instant well away from a change of day.
        m_greg->clear();
        m_greg->set(date.year(), date.month() - 1, date.day(), 12, 0, 0);
        m_chinese->setTime(m_greg->getTime(st), st);
        // ICU's extended year runs 2637 ahead of the numbering used here: 2021-02-12 lies in 4658,
        // which gives 2021. Its months start at 0.
        Lunar l{m_chinese->get(UCAL_EXTENDED_YEAR, st) - 2637, m_chinese->get(UCAL_MONTH, st) + 1,
                m_chinese->get(UCAL_DATE, st)};
        *leap = m_chinese->get(UCAL_IS_LEAP_MONTH, st) != 0;
        EXPECT_TRUE(U_SUCCESS(st));
        return l;
    }

private:
    std::unique_ptr<icu::Calendar> m_greg, m_chinese;
    bool m_ok = false;
};

// Months where ICU's astronomical computation differs from the published calendar that the tables
// follow (a new moon close to midnight, or the leap month placed one month later). Inside these
// spans the published first day is checked instead.
struct Span {
    // Both ends belong to the span.
    QDate from, to;
    Lunar published;  // of `from`
};
// A shifted new moon spoils one month, 30 days here; a moved leap month spoils two, 59 days. Where
// the published day is 30, the span opens on the last day of the published month, otherwise on day
// 1.
const Span IcuDiffers[] = {
    {{1917, 3, 23}, {1917, 5, 20}, {1917, 2, 1}},    // leap month after 2, ICU puts it after 3
    {{1922, 6, 25}, {1922, 8, 22}, {1922, 5, 1}},    // leap after 5
    {{1933, 7, 22}, {1933, 8, 20}, {1933, 6, 1}},
    {{1954, 2, 3}, {1954, 3, 4}, {1954, 1, 1}},
    {{1954, 11, 25}, {1954, 12, 24}, {1954, 10, 30}},
    {{1955, 2, 22}, {1955, 3, 23}, {1955, 2, 1}},
    {{1956, 12, 2}, {1956, 12, 31}, {1956, 10, 30}},
    {{1978, 9, 2}, {1978, 10, 1}, {1978, 8, 1}},
    {{1987, 7, 26}, {1987, 9, 22}, {1987, 6, 1}},    // leap after 6
    {{1999, 1, 17}, {1999, 2, 15}, {1998, 12, 1}},
    {{2012, 8, 17}, {2012, 9, 15}, {2012, 7, 1}},
    {{2018, 11, 7}, {2018, 12, 6}, {2018, 9, 30}},
    {{2027, 2, 6}, {2027, 3, 7}, {2027, 1, 1}},
    {{2030, 2, 2}, {2030, 3, 3}, {2029, 12, 30}},
};

const Span* knownDifference(const QDate& d)
{
    for (const Span& s : IcuDiffers)
        if (d >= s.from && d <= s.to)
            return &s;
    return nullptr;
}

} // namespace

TEST(Calendar, EveryDayOfTheTablesAgreesWithIcu)
{
    IcuChinese icu;
    ASSERT_TRUE(icu.ok());
    QDate day(1901, 1, 1);
    Lunar prev;
    int days = 0, differing = 0;
    // No end date is given: the first refusal ends the walk, and the checks after the loop prove
    // that it came on the right day.
    for (;; day = day.addDays(1)) {
        Lunar ours;
        if (!GetLunarDate(day, ours.y, ours.m, ours.d))
            break;
        bool leap = false;
        const Lunar theirs = icu.lunar(day, &leap);
        if (const Span* s = knownDifference(day)) {
            ++differing;
            if (day == s->from) {
                EXPECT_EQ(ours, s->published) << day.toString(Qt::ISODate).toStdString();
            }
        } else {
            ASSERT_EQ(ours, theirs) << day.toString(Qt::ISODate).toStdString() << " ours " << show(ours)
                                    << " ICU " << show(theirs);
            // ICU's flag is tested in one direction only; a month that repeats without being the
            // leap month is caught by the succession check below.
            if (leap) {
                ASSERT_EQ(GetLeapMonth(ours.y), ours.m) << day.toString(Qt::ISODate).toStdString();
            }
        }
        // Each day follows the one before: the next day, or day 1 of the next (or leap) month.
        if (days > 0 && !(ours.y == prev.y && ours.m == prev.m && ours.d == prev.d + 1)) {
            ASSERT_EQ(ours.d, 1) << day.toString(Qt::ISODate).toStdString();
            ASSERT_TRUE(prev.d == 29 || prev.d == 30);
            // For example 2020-05-22 is 4-30 and 2020-05-23 is 4-1: year and month stay while the
            // day restarts, which is accepted only because GetLeapMonth(2020) is 4.
            const bool sameMonth = ours.y == prev.y && ours.m == prev.m;  // into the leap month
            const bool nextMonth = (ours.y == prev.y && ours.m == prev.m + 1)
                                   || (ours.y == prev.y + 1 && ours.m == 1 && prev.m == 12);
            ASSERT_TRUE(sameMonth ? GetLeapMonth(ours.y) == ours.m : nextMonth)
                << day.toString(Qt::ISODate).toStdString();
        }
        prev = ours;
        ++days;
    }
    // The tables end with lunar 2050: the next day is lunar 2051-01-01.
    EXPECT_EQ(prev.y, 2050);
    EXPECT_EQ(prev.m, 12);
    EXPECT_EQ(day, QDate(2051, 2, 11));
    bool leap = false;
    EXPECT_EQ(icu.lunar(day, &leap), (Lunar{2051, 1, 1}));
    // Guards against a list of spans that the walk never meets.
    EXPECT_GT(differing, 0);
    EXPECT_EQ(days, QDate(1901, 1, 1).daysTo(QDate(2051, 2, 11)));
}

TEST(Calendar, TellingYears)
{
    // A leap of 0 means a year without a leap month, and days counts the leap month too.
    const struct { int year; int leap; int leapDays; int days; } rows[] = {
        {1901, 0, 0, 354}, {1903, 5, 29, 383}, {2020, 4, 29, 384},
        {2023, 2, 29, 384}, {2033, 11, 29, 384}, {2050, 3, 30, 384},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.year);
        EXPECT_EQ(GetLeapMonth(r.year), r.leap);
        EXPECT_EQ(LunarYearDays(r.year), r.days);
        if (r.leap) {
            // LunarMonthDays packs two lengths: the regular month in the low 16 bits, the leap
            // month that follows it in the high 16. The high half must be 0 for the other months.
            EXPECT_EQ(int(LunarMonthDays(r.year, r.leap) >> 16), r.leapDays);
        }
        for (int m = 1; m <= 12; ++m) {
            if (m != r.leap) {
                EXPECT_EQ(LunarMonthDays(r.year, m) >> 16, 0u);
            }
        }
    }
    // 1901 word 0x4AE0: months 29 30 29 29 30 29 30 29 30 30 30 29
    const int m1901[] = {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29};
    // Six months of 29 days and six of 30 add up to the 354 days expected for 1901 above.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(LunarMonthDays(1901, m), quint32(m1901[m - 1]));
    // 2020 word 0x74A8: month 4 has 30 days, the leap month after it 29
    EXPECT_EQ(LunarMonthDays(2020, 4), (29u << 16) | 30u);
    EXPECT_EQ(LunarMonthDays(1900, 5), 30u);
    EXPECT_EQ(LunarMonthDays(2051, 1), 0u);
    EXPECT_EQ(GetLeapMonth(2051), 0);
}

TEST(Calendar, AnchorAndEdgeDates)
{
    const struct { QDate solar; Lunar lunar; } rows[] = {
        {{1901, 1, 1}, {1900, 11, 11}},
        {{1901, 1, 19}, {1900, 11, 29}},
        {{1901, 1, 20}, {1900, 12, 1}},
        {{1901, 2, 18}, {1900, 12, 30}},
        {{1901, 2, 19}, {1901, 1, 1}},
        {{2020, 5, 22}, {2020, 4, 30}},
        {{2020, 5, 23}, {2020, 4, 1}},   // first day of the leap month after month 4
        {{2020, 6, 21}, {2020, 5, 1}},
        {{2021, 2, 12}, {2021, 1, 1}},   // Spring Festival
        {{2051, 2, 10}, {2050, 12, 29}},  // last day of the tables
    };
    for (const auto& r : rows)
        EXPECT_EQ(lunarOf(r.solar), r.lunar) << r.solar.toString(Qt::ISODate).toStdString();

    // The -1 start values show whether a refused date leaves the year output untouched.
    int y = -1, m = -1, d = -1;
    EXPECT_FALSE(GetLunarDate(QDate(1900, 12, 31), y, m, d));
    EXPECT_FALSE(GetLunarDate(QDate(2051, 2, 11), y, m, d));
    EXPECT_FALSE(GetLunarDate(QDate(), y, m, d));
    EXPECT_EQ(y, -1);
}

TEST(Calendar, FormatStyles)
{
    // Styles 2 to 4 pad the month but not the day, while the lunar style 1 pads both. Styles 5 and
    // 6 spell digit by digit, so day 30 becomes three and zero. Only style 1 needs the tables,
    // which is why 1900-06-01 is empty there and still formats in style 2.
    const struct { QDate date; int format; const char16_t* text; } rows[] = {
        {{2021, 2, 12}, 1, u"01-01"},
        {{2020, 5, 23}, 1, u"04-01"},   // leap month formats like the regular month 4
        {{2021, 2, 4}, 1, u"12-23"},
        {{2021, 2, 4}, 2, u"2021-02-4"},
        {{2021, 12, 25}, 2, u"2021-12-25"},
        {{2021, 2, 4}, 3, u"2021/02/4"},
        {{2021, 2, 4}, 4, u"2021年02月4日"},
        {{2021, 2, 4}, 5, u"二○二一年○二月四日"},
        {{2021, 2, 4}, 6, u"贰零贰壹年零贰月肆日"},
        {{1999, 10, 30}, 6, u"壹玖玖玖年壹零月叁零日"},
        {{2021, 2, 4}, 0, u""},
        {{2021, 2, 4}, 7, u""},
        {{1900, 6, 1}, 1, u""},          // outside the tables
        {{1900, 6, 1}, 2, u"1900-06-1"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FormatDate(r.date, r.format), QString::fromUtf16(r.text))
            << r.date.toString(Qt::ISODate).toStdString() << " format " << r.format;
}

TEST(Calendar, DateDiff)
{
    EXPECT_EQ(CalcDateDiff(QDate(1901, 1, 1), QDate(1901, 2, 19)), 49);
    EXPECT_EQ(CalcDateDiff(QDate(2021, 3, 1), QDate(2021, 2, 1)), -28);
    const QDateTime a(QDate(2021, 1, 1), QTime(18, 0));
    // With times, whole spans of 24 hours count and not calendar days: one minute short of a day
    // gives 0.
    EXPECT_EQ(CalcDateDiff(a, QDateTime(QDate(2021, 1, 2), QTime(17, 59))), 0);
    EXPECT_EQ(CalcDateDiff(a, QDateTime(QDate(2021, 1, 3), QTime(18, 0))), 2);
    EXPECT_EQ(CalcDateDiff(a, QDateTime(QDate(2020, 12, 31), QTime(19, 0))), 0);  // truncated towards zero
}

TEST(Calendar, MachineDates)
{
    // The whole text must match: padded ASCII digits, dashes, then optionally one blank and a time
    // with or without seconds. The day must also exist, so February 29 passes in 2024 and fails in
    // 2025.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2026-02-28", true},          {"2024-02-29", true},          {"2026-03-15 10:20", true},
        {"2026-03-15 23:59:59", true}, {"1899-12-30 00:00:00", true},
        {"2026-13-45", false},         {"2026-02-30", false},         {"2025-02-29", false},
        {"0000-00-00", false},         {"abc", false},                {"", false},
        {"2026-1-5", false},           {"2026-01-5", false},          {"1899-12-30 25:61:61", false},
        {"2026-03-15 24:00", false},   {"2026-03-15 10:2", false},    {"2026-03-15T10:20:30", false},
        {"2026-03-15 10:20:30.5", false}, {" 2026-03-15", false},     {"2026/03/15", false},
        {"２０２６-03-15", false},       {"2026-03-15 10:20:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMachineDate(QString::fromUtf8(c.text)), c.ok) << c.text;
}
