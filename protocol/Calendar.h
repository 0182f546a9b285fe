#pragma once
// Chinese lunar dates for lunar years 1901 to 2050 from two built-in tables, and a few fixed date
// styles. Lunar birthdays and festivals are compared as "MM-DD" text (FormatDate style 1).
#include <QDate>
#include <QDateTime>
#include <QString>

namespace Calendar {

constexpr int FirstLunarYear = 1901;
constexpr int LastLunarYear = 2050;

// 0, or the month (1..12) that the year's leap month follows. 0 outside the tables.
int GetLeapMonth(int iLunarYear);

// Low 16 bits: days of that month (29 or 30); high 16 bits: days of the leap month following it,
// or 0. Years up to 1900 answer 30; years after the tables and months outside 1..12 answer 0.
quint32 LunarMonthDays(int iLunarYear, int iLunarMonth);

// Sum of both halves of LunarMonthDays over months 1 to 12.
int LunarYearDays(int iLunarYear);

// Whole days from StartDate to EndDate (the difference truncated towards zero).
int CalcDateDiff(const QDate& StartDate, const QDate& EndDate);
int CalcDateDiff(const QDateTime& StartDate, const QDateTime& EndDate);

// The lunar date of a solar date. A date in a leap month keeps the number of the month it follows.
// Dates before 1901-01-01 or after the last day of lunar 2050 give false and leave the outputs alone.
bool GetLunarDate(const QDate& InDate, int& iLunarYear, int& iLunarMonth, int& iLunarDay);

// 1: lunar "MM-DD" (empty outside the tables); 2: "yyyy-mm-d"; 3: "yyyy/mm/d"; 4: "yyyy年mm月d日";
// 5 and 6: as 4 with the digits written out ("○一二…" and "零壹贰…"); any other format: empty.
QString FormatDate(const QDate& Date, int Format);

// A date as the programs exchange it: "yyyy-MM-dd", optionally followed by " HH:mm" or
// " HH:mm:ss", every part with all its digits and naming a real day and time of day.
bool IsMachineDate(const QString& text);

// The days a shop dates its documents and money records in: from FirstShopDate to a year after
// `today` (a later or much earlier day sorts before every list and falls outside every period).
// Dates that look ahead by their nature (an order's delivery day) are not held to it.
const QDate& FirstShopDate();
QDate LastShopDate(const QDate& today);
// A machine date (IsMachineDate) whose day is within those days.
bool IsShopDate(const QString& text, const QDate& today);
// The refusal of a date outside them: "<caption>[text]超出范围（2000-01-01 至 yyyy-MM-dd）！".
QString ShopDateRefusal(const QString& caption, const QString& text, const QDate& today);

} // namespace Calendar
