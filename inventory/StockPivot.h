#pragma once
// The per-warehouse stock pivot shared by the stock windows: one line per goods with, for every
// warehouse position i of the window's warehouse box (1 = the first warehouse after "所有仓库"),
// the fields F_i_sl (quantity), F_i_cb (average cost), F_i_cbzj (cost total), F_i_xsj (retail
// price), F_i_xszj (retail total), and the line totals sl, cbzj, xszj.
//
//   StockPivot::createDataSet(*CDS_Kcfb, box->count() - 1);              // when the window opens
//   StockPivot::buildColumns(*grid, {}, 0, false);                        // the goods columns
//   if (Select_SQL(StockPivot::statement(" and a.w_name in (...)", textCondition), rows))
//       StockPivot::show(*grid, *CDS_Kcfb, rows, warehouses, box->currentIndex(), StockPivot::costsShown());
#include <QString>
#include <QStringList>

class DBGridEh;
namespace tp {
class ClientDataSet;
class DataPacket;
}

namespace StockPivot {

// The pivot's fields for positions 1..positions, every figure a Float defaulting to 0; opened empty.
void createDataSet(tp::ClientDataSet& ds, int positions);

// Item 4.15 exactly '1' (admin: always): the pivot shows cost columns.
bool costsShown();

// The grid's columns: the three goods columns, frozen (footers "记录数：" and the row count), then
// for the chosen position (1-based; 0 = every warehouse in box order, -1 none) a group titled with the warehouse name over "数量", with costs
// "成本价" and "成本总额", then "销售价" and "销售总值", each 60 wide with a footer sum, then the totals
// "合计|总数量", with costs "合计|成本总额", and "合计|销售总值".
void buildColumns(DBGridEh& grid, const QStringList& warehouses, int chosen, bool costs);

// The Stock rows joined with the goods (p_id, p_name, P_Unit, part_cb, part_sl, P_RetailPrice,
// w_name), disabled goods and zero stock included; the conditions start with " and ".
QString statement(const QString& warehouseCondition, const QString& textCondition);

// A query's answer shown: the pivot emptied, the columns laid out over no rows, then filled.
void show(DBGridEh& grid, tp::ClientDataSet& pivot, tp::ClientDataSet& rows, const QStringList& warehouses, int chosen, bool costs);

// Empties the pivot and merges the rows of statement() into it: per row its goods' line (appended
// in the order first met) gets the figures at its warehouse's position; the totals grow. Rows of a
// warehouse not in the list are left out.
void fill(tp::ClientDataSet& pivot, const tp::DataPacket& rows, const QStringList& warehouses);

} // namespace StockPivot
