#pragma once
// The report summaries the server keeps (sums by day, and by month for goods and parties), read by
// the reports in place of the movements and heads where their criteria allow.
#include <QDate>
#include <QString>

namespace summaries {

// Whether the reports read the server's summary rows where their criteria allow; off, they read
// the movements and heads every time (the two answers are compared so).
extern bool readSummaries;
// The summary rows of `level` (Goods, Party, Staff or Head) of the days from `from` to `to`, as the
// derived table s: the whole months from the month level where the level has one and `byDay` is
// not asked for, the days before and after them from the day level.
enum class Level { Goods, Party, Staff, Head };
QString summaryRows(Level level, QDate from, QDate to, bool byDay = false);
// The sum of a summary's money column (in ten-thousandths) in currency units: "sum(s.je)/10000.0";
// an expression of several columns ("YS_je-SS_je") sums each.
QString summaryMoney(const QString& columns);

} // namespace summaries
