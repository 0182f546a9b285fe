#pragma once
// Date parsing and the quick date menu of query windows.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace U_Public {

// Date-time from "yyyy-mm-dd" with an optional time "hh:nn[:ss[.zzz]]" after a blank (month, day
// and time fields may have one digit). Malformed text raises tp::Exception.
QDateTime ChangeDateTime(const QString& sTime);

// The two dates of a quick date menu item (zt 0..7: 今天, 昨天, 前天, 本周, 上周, 本月, 上月, 所有)
// on the given day; weeks begin on Monday. Any other zt gives nothing.
struct DateRange {
    QDate start;
    QDate end;
};
std::optional<DateRange> Select_Date_Range(int zt, const QDate& today);

// The menu text of item zt, empty for any other zt.
QString Select_Date_Caption(int zt);

} // namespace U_Public
