#pragma once
// What every posting refuses (with the checks over the client's packets in methods/PostingFrame.h) before it writes, whatever the document: a date that names no day, a
// header of more than one row, goods lines that cannot be meant (none, a negative price, a rate
// above 1, an amount that is not price × quantity × rate, a due that is not the lines' sum), a
// document with no party where its form asks for one, and a warehouse the account set does not know.
#include "Ledger.h"
#include "Posting.h"

namespace srv::ledger {

// A date a posting or method takes, in the machine format (Calendar::IsMachineDate); refused
// "<caption>[text]不正确！". An empty text passes only when `optional`.
void requireDate(const QString& text, const QString& caption, bool optional = false);
// The same for the date of a document or money record, within the days a shop dates them
// (Calendar::IsShopDate, from the server's date); refused with Calendar::ShopDateRefusal.
void requireShopDate(const QString& text, const QString& caption, bool optional = false);

// A goods document needs a line ("请选择商品信息！").
void requireLines(const std::vector<DocLine>& lines);
// Every line's price is at least 0 and its rate at most 1, the largest a discount may be; price and
// quantity within what the line dialogs take (tp::entryFits).
void requirePriceAndRate(const std::vector<DocLine>& lines, GoodsCache& goods);
// The party a document is made out to ("请选择客户！" / "请选择供货商！").
void requireParty(const QString& partyId, Side side);
// A warehouse on file in WareBasic ("仓库[name]不存在！"), the empty name too.
void requireWarehouse(Database& db, const QString& w);

} // namespace srv::ledger
