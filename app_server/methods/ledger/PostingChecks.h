#pragma once
// What every posting refuses before it writes, whatever the document: a date that names no day, a
// header of more than one row, goods lines that cannot be meant (none, a negative price, a rate
// above 1, an amount that is not price × quantity × rate, a due that is not the lines' sum), a
// document with no party where its form asks for one, and a warehouse the account set does not know.
#include "Ledger.h"
#include "Posting.h"

namespace srv::ledger {

// A date a posting or method takes, in the machine format (Calendar::IsMachineDate); refused
// "<caption>[text]不正确！". An empty text passes only when `optional`.
void requireDate(const QString& text, const QString& caption, bool optional = false);

// The header packet of a posting: exactly one row ("单据数据不完整！" without, "单据表头只能有一行！"
// with more).
Row singleHeaderRow(const tp::DataPacket& p);

// A goods document needs a line ("请选择商品信息！").
void requireLines(const std::vector<DocLine>& lines);
// Every line's price is at least 0 and its rate at most 1, the largest a discount may be.
void requirePriceAndRate(const std::vector<DocLine>& lines, GoodsCache& goods);
// Where the line packet carries `zje`, each line's amount is dj × sl × dzl to within the last of its
// four decimals (the forms carry the product unrounded or rounded to four decimals); answers the
// sum of the line amounts (the product for a line without one).
double checkedLineAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods);
// requireLines, requirePriceAndRate and checkedLineAmounts: the lines of a goods document.
double checkedAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods);
// The header's amount due is the sum of its lines' amounts (the forms' footer sum).
void requireDue(const Row& header, double lineSum, const char* field = "yfje");

// A return pays out at most what it owes: due − paid − discount − prepayment is not below 0
// ("欠款金额不能为负数，请调整后再保存！"); the returns' forms refuse it, where a sale keeps it as a
// prepayment.
void requireNoNegativeArrears(const Row& header);

// The party a document is made out to ("请选择客户！" / "请选择供货商！").
void requireParty(const QString& partyId, Side side);
// A warehouse on file in WareBasic ("仓库[name]不存在！"), the empty name too.
void requireWarehouse(Database& db, const QString& w);

} // namespace srv::ledger
