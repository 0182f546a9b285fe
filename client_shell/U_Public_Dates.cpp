/*
 * Pure date logic without widgets: one part parses date text strictly, the other maps a menu tag
 * to a date range and to its caption. The tags in both mappings must stay in step, since a menu is
 * built from the captions and run through the ranges.
 */
#include "U_Public_Dates.h"

#include "protocol/Exception.h"

#include <QRegularExpression>

namespace U_Public {

QDateTime ChangeDateTime(const QString& sTime)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(sTime);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime time(0, 0);
        if (m.capturedLength(4) > 0) {
            // The fraction is padded on the right: ".5" becomes "500", so 500 ms and not 5.
            const QString ms = m.captured(7);
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                         ms.isEmpty() ? 0 : ms.leftJustified(3, u'0').toInt());
        }
        // The pattern checks digits only; 2023-02-30 or 25:00 matches it and is turned down here.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    throw tp::Exception(QStringLiteral("'%1' 不是有效的日期时间").arg(sTime));
}

std::optional<DateRange> Select_Date_Range(int zt, const QDate& today)
{
    switch (zt) {
    case 0:
        return DateRange{today, today};
    case 1:
        return DateRange{today.addDays(-1), today.addDays(-1)};
    case 2:
        return DateRange{today.addDays(-2), today.addDays(-2)};
    case 3:
        return DateRange{today.addDays(1 - today.dayOfWeek()), today};  // dayOfWeek: Monday = 1
    case 4: {
        // On a Wednesday (3) this adds 1 - 3 - 7 = -9 days: from the 15th to Monday the 6th.
        const QDate monday = today.addDays(1 - today.dayOfWeek() - 7);
        return DateRange{monday, monday.addDays(6)};
    }
    case 5:
        return DateRange{QDate(today.year(), today.month(), 1), today};
    case 6: {
        // Stepping back from the 1st also crosses the year: January gives 1 December.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return DateRange{first, first.addDays(first.daysInMonth() - 1)};
    }
    case 7:
        return DateRange{QDate(2000, 1, 1), today};
    default:
        return std::nullopt;
    }
}

QString Select_Date_Caption(int zt)
{
    static const char16_t* const captions[] = {u"今天", u"昨天", u"前天", u"本周",
                                               u"上周", u"本月", u"上月", u"所有"};
    if (zt < 0 || zt > 7)
        return QString();
    return QString::fromUtf16(captions[zt]);
}

} // namespace U_Public
