/*
 * Converts Gregorian dates to lunar ones from two packed tables, and formats and checks date text.
 * The lunar part is layered: the leap month decides which bits of a year's word belong to which
 * month, month lengths add up to year lengths, and the conversion subtracts whole years, then
 * whole months, from a day count. The text checks are layered too: shape first, then calendar
 * validity, then the accepted range. Apart from constants there is no shared state, so calls may
 * come in any order.
 */
#include "protocol/Calendar.h"

namespace Calendar {

namespace {

// Month lengths of lunar years 1901..2050: bit 15 is month 1, downwards; a set bit means 30 days.
// A leap month's bit follows the bit of the month it follows.
constexpr quint16 MonthTable[150] = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0,  // 1901-1910
    0xA4D8, 0xA4D0, 0xD250, 0xD528, 0xB540, 0xD6A0, 0x96D0, 0x95B0, 0x49B8, 0x4970,  // 1911-1920
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0,  // 1921-1930
    0xD4A0, 0xEA50, 0x6B48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0,  // 1931-1940
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0,  // 1941-1950
    0xB550, 0x55A8, 0x4DA0, 0xA5D0, 0x52B8, 0x52D0, 0xA950, 0xE950, 0x6AA0, 0xAD50,  // 1951-1960
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0,  // 1961-1970
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB5A0, 0x96D0, 0x95B0,  // 1971-1980
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978,  // 1981-1990
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9368, 0x92E0, 0xC960,  // 1991-2000
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950,  // 2001-2010
    0xB4A0, 0xB550, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x52B0, 0xA930, 0x74A8,  // 2011-2020
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4E0, 0xD260, 0xE930, 0xD530, 0x5AA0,  // 2021-2030
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0,  // 2031-2040
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0,  // 2041-2050
};

// Leap months, two years per byte: the even offset from 1901 in the high nibble, the odd in the low.
constexpr quint8 LeapTable[75] = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00, 0x20, 0x70, 0x05, 0x00, 0x40, 0x02, 0x06,  // 1901-1930
    0x00, 0x50, 0x03, 0x07, 0x00, 0x60, 0x04, 0x00, 0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06,  // 1931-1960
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60, 0x04, 0x0A, 0x00, 0x60, 0x05,  // 1961-1990
    0x00, 0x30, 0x80, 0x05, 0x00, 0x40, 0x02, 0x07, 0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04,  // 1991-2020
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xB0, 0x06, 0x00, 0x50, 0x02, 0x07, 0x00, 0x50, 0x03,  // 2021-2050
};

const QDate TableStart(1901, 1, 1);
constexpr int DaysToLunar1901 = 49;  // lunar 1901-01-01 is 1901-02-19

// Guards the table index in GetLeapMonth; a year outside the range would read past the array.
inline bool inTables(int y) { return y >= FirstLunarYear && y <= LastLunarYear; }

// Swaps ASCII digits one for one and leaves other characters alone. The digits string must hold
// ten characters, zero first. The text is taken by value, so the caller's string stays unchanged.
QString withDigits(QString text, const char16_t* digits)
{
    for (QChar& ch : text)
        if (ch >= u'0' && ch <= u'9')
            ch = QChar(digits[ch.unicode() - u'0']);
    return text;
}

} // namespace

// Returns 0 both for a year without a leap month and for a year outside the tables. Example: 2023
// has offset 122, so byte 61 (0x20) is read, and the even offset picks the high nibble, 2.
int GetLeapMonth(int iLunarYear)
{
    if (!inTables(iLunarYear))
        return 0;
    const int i = iLunarYear - FirstLunarYear;
    const quint8 b = LeapTable[i / 2];
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

// Packs two lengths: the regular month in the low 16 bits, and the leap month that follows it, or
// 0, in the high 16. Example: 2023 has word 0x4DA8 and leap month 2, so month 2 reads bit 14 (30
// days) and its leap month bit 13 (29 days), while month 3 moves down to bit 12 (29 days).
quint32 LunarMonthDays(int iLunarYear, int iLunarMonth)
{
    // Tested before the month, so an early year gives 30 for any month number, even an invalid
    // one.
    if (iLunarYear < FirstLunarYear)
        return 30;
    if (iLunarYear > LastLunarYear || iLunarMonth < 1 || iLunarMonth > 12)
        return 0;
    const quint16 word = MonthTable[iLunarYear - FirstLunarYear];
    const int leap = GetLeapMonth(iLunarYear);
    int bit = 16 - iLunarMonth;
    if (leap != 0 && leap < iLunarMonth)
        --bit;  // the leap month's bit sits before this month's
    quint32 days = (word >> bit) & 1 ? 30 : 29;
    if (leap == iLunarMonth)
        days |= quint32((word >> (bit - 1)) & 1 ? 30 : 29) << 16;
    return days;
}

// Adds both halves of each month, so a leap year counts thirteen months: 2023 gives 384 days.
int LunarYearDays(int iLunarYear)
{
    int sum = 0;
    for (int m = 1; m <= 12; ++m) {
        const quint32 d = LunarMonthDays(iLunarYear, m);
        sum += int(d & 0xFFFF) + int(d >> 16);
    }
    return sum;
}

int CalcDateDiff(const QDate& StartDate, const QDate& EndDate)
{
    return int(StartDate.daysTo(EndDate));
}

int CalcDateDiff(const QDateTime& StartDate, const QDateTime& EndDate)
{
    // Calendar days and clock time, as the dates read on the wall: a change of daylight saving time
    // does not cut a day short.
    const qint64 ms = StartDate.date().daysTo(EndDate.date()) * 86400000LL
                      + (EndDate.time().msecsSinceStartOfDay() - StartDate.time().msecsSinceStartOfDay());
    // Division truncates toward zero, so only full 24-hour spans count: from 18:00 on the 1st to
    // 12:00 on the 3rd is 1, and a span of less than a day is 0 in either direction.
    return int(ms / 86400000LL);
}

// Returns false for an invalid date or one outside the covered years, and then leaves the three
// outputs untouched. A day in a leap month gets the same month number as in the regular month
// before it, so the outputs alone cannot tell the two apart.
bool GetLunarDate(const QDate& InDate, int& iLunarYear, int& iLunarMonth, int& iLunarDay)
{
    if (!InDate.isValid())
        return false;
    qint64 span = TableStart.daysTo(InDate);
    if (span < 0)
        return false;
    if (span < DaysToLunar1901) {
        // Tail of lunar 1900: month 11 from its day 11, month 12 from 1901-01-20.
        iLunarYear = 1900;
        if (span > 18) {
            iLunarMonth = 12;
            iLunarDay = int(span - 18);
        } else {
            iLunarMonth = 11;
            iLunarDay = int(span + 11);
        }
        return true;
    }
    span -= DaysToLunar1901;
    int year = FirstLunarYear;
    for (int days = LunarYearDays(year); span >= days; days = LunarYearDays(year)) {
        span -= days;
        // Leaving here matters: past the last year LunarYearDays returns 0, and the loop condition
        // would then stay true.
        if (++year > LastLunarYear)
            return false;
    }
    int month = 1;
    // Ends by month 12 because span is already less than the year's length. Example: 2023-03-22
    // enters with span 59; month 1 takes 29, regular month 2 takes 30, and the 0 left falls in the
    // leap month, giving month 2, day 1.
    for (;;) {
        const quint32 d = LunarMonthDays(year, month);
        const int regular = int(d & 0xFFFF);
        const int leap = int(d >> 16);
        if (span < regular)
            break;
        span -= regular;
        if (leap != 0) {
            if (span < leap)
                break;  // inside the leap month: it keeps its predecessor's number
            span -= leap;
        }
        ++month;
    }
    iLunarYear = year;
    iLunarMonth = month;
    iLunarDay = int(span) + 1;
    return true;
}

// Gives an empty string for an invalid date, an unknown format, or format 1 outside the lunar
// range. Formats 2 to 6 pad the month but not the day, so 2024-03-05 in format 2 is 2024-03-5.
QString FormatDate(const QDate& Date, int Format)
{
    if (!Date.isValid())
        return QString();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString yyyy = QStringLiteral("%1").arg(Date.year(), 4, 10, QLatin1Char('0'));
    const QString mm = two(Date.month());
    const QString d = QString::number(Date.day());
    switch (Format) {
    case 1: {
        int y = 0, m = 0, day = 0;
        if (!GetLunarDate(Date, y, m, day))
            return QString();
        return two(m) + u'-' + two(day);
    }
    case 2:
        return yyyy + u'-' + mm + u'-' + d;
    case 3:
        return yyyy + u'/' + mm + u'/' + d;
    case 4:
        return yyyy + QChar(u'年') + mm + QChar(u'月') + d + QChar(u'日');
    case 5:
        // Formats 5 and 6 reuse format 4 and replace digit by digit, so the month's leading zero
        // is kept: 03 becomes ○三.
        return withDigits(FormatDate(Date, 4), u"○一二三四五六七八九");
    case 6:
        return withDigits(FormatDate(Date, 4), u"零壹贰叁肆伍陆柒捌玖");
    default:
        return QString();
    }
}

// Accepts exactly three shapes: a date alone, with HH:mm, or with HH:mm:ss.
bool IsMachineDate(const QString& text)
{
    const qsizetype n = text.size();
    if (n != 10 && n != 16 && n != 19) return false;
    // QDate and QTime parsing take one-digit fields too ("2026-1-5"): the shape is checked first
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // The separator positions are tested first; everything else must be a digit. isDigit also
        // accepts digits of other scripts, hence the limit to ASCII.
        const bool sep = i == 4 || i == 7 ? c == u'-' : i == 10 ? c == u' ' : i == 13 || i == 16 ? c == u':' : c.isDigit() && c.unicode() < 128;
        if (!sep) return false;
    }
    // The shape alone would let 2023-02-30 through; parsing rejects it.
    if (!QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid()) return false;
    if (n == 10) return true;
    return QTime::fromString(text.mid(11), n == 16 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss")).isValid();
}

const QDate& FirstShopDate()
{
    static const QDate d(2000, 1, 1);
    return d;
}

// From February 29, addYears lands on February 28 of the next year.
QDate LastShopDate(const QDate& today) { return today.addYears(1); }

// Both ends of the range are included. Only the date part is compared, so any valid time on the
// last day still passes.
bool IsShopDate(const QString& text, const QDate& today)
{
    if (!IsMachineDate(text)) return false;
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return d >= FirstShopDate() && d <= LastShopDate(today);
}

// Only builds the message and does not test the date itself.
QString ShopDateRefusal(const QString& caption, const QString& text, const QDate& today)
{
    const QString f = QStringLiteral("yyyy-MM-dd");
    // The multi-argument arg fills all places in one pass, so a %3 inside the caption or text is
    // not replaced in turn.
    return QStringLiteral("%1[%2]超出范围（%3 至 %4）！").arg(caption, text, FirstShopDate().toString(f), LastShopDate(today).toString(f));
}

} // namespace Calendar
