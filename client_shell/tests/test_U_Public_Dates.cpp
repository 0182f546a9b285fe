/*
 * Checks the date ranges behind a numbered choice of periods, the code that puts a chosen range
 * into two date pickers and clicks a query button, and the parsing of stored date texts. The range
 * tests pass today in as an argument, so their expected dates are fixed; the picker test goes by
 * the real date. Both ends of a range belong to it.
 */
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Dates.h"

#include "protocol/Exception.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>

using namespace U_Public;

namespace {

struct Expect {
    int zt;
    QDate start, end;
};

// The rows may cover just some of the items. The ASSERT leaves this helper, not the calling test,
// before an empty result could be dereferenced.
void check(const QDate& today, const std::vector<Expect>& rows)
{
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.zt);
        const auto r = Select_Date_Range(e.zt, today);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->start, e.start);
        EXPECT_EQ(r->end, e.end);
    }
}

} // namespace

TEST(SelectDate, OnAMonday)
{
    // On a Monday the week so far (item 3) is a single day, and item 4 is the full Monday to
    // Sunday before it.
    const QDate today(2024, 3, 4);  // Monday
    check(today, {
        {0, {2024, 3, 4}, {2024, 3, 4}},
        {1, {2024, 3, 3}, {2024, 3, 3}},
        {2, {2024, 3, 2}, {2024, 3, 2}},
        {3, {2024, 3, 4}, {2024, 3, 4}},
        {4, {2024, 2, 26}, {2024, 3, 3}},
        {5, {2024, 3, 1}, {2024, 3, 4}},
        {6, {2024, 2, 1}, {2024, 2, 29}},   // leap February
        {7, {2000, 1, 1}, {2024, 3, 4}},
    });
}

TEST(SelectDate, OnASunday)
{
    const QDate today(2024, 3, 10);  // Sunday: still in the week that began on Monday the 4th
    check(today, {
        {0, {2024, 3, 10}, {2024, 3, 10}},
        {1, {2024, 3, 9}, {2024, 3, 9}},
        {2, {2024, 3, 8}, {2024, 3, 8}},
        {3, {2024, 3, 4}, {2024, 3, 10}},
        {4, {2024, 2, 26}, {2024, 3, 3}},
        {5, {2024, 3, 1}, {2024, 3, 10}},
        {6, {2024, 2, 1}, {2024, 2, 29}},
        {7, {2000, 1, 1}, {2024, 3, 10}},
    });
}

TEST(SelectDate, AcrossYearAndMonthEnds)
{
    // Item 3 starts in the old year, on Monday 30 December, and item 6 steps from January back to
    // December of the year before.
    check(QDate(2025, 1, 1), {  // Wednesday
        {1, {2024, 12, 31}, {2024, 12, 31}},
        {3, {2024, 12, 30}, {2025, 1, 1}},
        {4, {2024, 12, 23}, {2024, 12, 29}},
        {6, {2024, 12, 1}, {2024, 12, 31}},
    });
    // February has no 31st: the last month must still run from its 1st to its 28th.
    check(QDate(2023, 3, 31), {{6, {2023, 2, 1}, {2023, 2, 28}}});
}

TEST(SelectDate, OtherItemsGiveNothing)
{
    EXPECT_FALSE(Select_Date_Range(-1, QDate(2024, 3, 4)));
    EXPECT_FALSE(Select_Date_Range(8, QDate(2024, 3, 4)));
    EXPECT_EQ(Select_Date_Caption(0), u"今天"_qs);
    EXPECT_EQ(Select_Date_Caption(7), u"所有"_qs);
    EXPECT_EQ(Select_Date_Caption(8), QString());
}

TEST(SelectDate, SetsThePickersAndRunsTheQuery)
{
    // (the widgets' application is the program's, made by its main)
    QDateEdit ds1, ds2;
    QPushButton bit;
    int clicks = 0;
    QObject::connect(&bit, &QPushButton::clicked, [&] { ++clicks; });
    // A date that item 7 sets in neither picker, so a picker left untouched can be told from one
    // that was set.
    const QDate old(2010, 5, 5);
    ds1.setDate(old);
    ds2.setDate(old);

    // Item 9 has no range, so the pickers keep their dates and no query is started.
    Set_Select_Date(&ds1, &ds2, &bit, 9);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ds1.date(), old);

    Set_Select_Date(&ds1, &ds2, &bit, 7);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ds1.date(), QDate(2000, 1, 1));
    EXPECT_EQ(ds2.date(), QDate::currentDate());
}

TEST(ChangeDateTime, ParsesStoredTexts)
{
    EXPECT_EQ(ChangeDateTime(u"2021-02-04"_qs), QDateTime(QDate(2021, 2, 4), QTime(0, 0)));
    EXPECT_EQ(ChangeDateTime(u"2021-02-04 13:05:09"_qs), QDateTime(QDate(2021, 2, 4), QTime(13, 5, 9)));
    EXPECT_EQ(ChangeDateTime(u"2021-2-4 7:05"_qs), QDateTime(QDate(2021, 2, 4), QTime(7, 5)));
    EXPECT_EQ(ChangeDateTime(u" 2021-02-04 13:05:09.5 "_qs),
              QDateTime(QDate(2021, 2, 4), QTime(13, 5, 9, 500)));
    // Refused: an empty text, other separators, days, months or hours that do not exist, and an
    // hour without minutes.
    for (const QString& bad : {u""_qs, u"2021/02/04"_qs, u"2021-02-30"_qs, u"2021-13-01"_qs,
                               u"2021-02-04 25:00:00"_qs, u"2021-02-04T10:00:00"_qs, u"abc"_qs,
                               u"2021-02-04 10"_qs}) {
        EXPECT_THROW(ChangeDateTime(bad), tp::Exception) << bad.toStdString();
    }
}
