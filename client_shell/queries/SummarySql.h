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

// The goods' own columns beside summary rows of goods, each looked up by the goods' key once per
// group of the answer. A join of the period's summary rows with PartBasic is planned on the
// statistics of the day: on a set the engine has not analysed yet (loaded in bulk, restored) it
// can become a loop over every goods for every summary row, a year's rows taking minutes.
// The goods column `column` of the goods `key` (an expression of the grouped rows, "s.P_ID"):
QString goodsColumn(const QString& column, const QString& key = QStringLiteral("s.P_ID"));
// The name of the goods' category (Part_Class.NoteName; null for a goods of no known category):
QString goodsCategoryName(const QString& key = QStringLiteral("s.P_ID"));
// A condition on the group of the goods `key` that holds where the goods is in PartBasic and
// `conditions` (" and …" over PartBasic's columns, or empty) hold for it; for a HAVING, where the
// engines look it up per group (a WHERE's may be turned into a join):
QString goodsKept(const QString& conditions, const QString& key = QStringLiteral("s.P_ID"));
// The summary rows `rows` (summaryRows of the goods level) kept by `where` (" and …" over s),
// summed per goods and `keys` (", s.zt"): `columns` are the sums and lookups of a group, the goods
// kept by `goodsConditions` (as goodsKept); the derived table s, for an outer statement to group
// further (summaryMoney reads its sums).
QString goodsGroups(const QString& rows, const QString& where, const QString& keys, const QString& columns, const QString& goodsConditions);

} // namespace summaries
