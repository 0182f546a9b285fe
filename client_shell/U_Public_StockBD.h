#pragma once
// The stock movement statement: per goods of a selection, the opening stock of a period, its
// receipts and issues by movement kind, and the closing stock, as quantities and amounts.
//
// Stock is rolled back from today's Stock rows over the movements dated after the period; goods
// loans (kind 15) and their returns (kind 16) move stock, so they are counted like every other
// movement, and a loan turned into a sale (a kind-4 row "借货转销售", which moves no stock) is not.
// In the period it shows as the sale it is and closes the loan: it counts in the loan-return
// figures, so that opening = closing + issues − receipts holds.
#include "server_access/ClientDataSet.h"

#include <QString>
#include <QStringList>

namespace U_Public {

// Criteria of the statement; all text.
struct TStockBD {
    QString rq1;  // period start "yyyy-mm-dd"
    QString rq2;  // period end "yyyy-mm-dd"
    QString ckmc; // warehouse; empty: every warehouse
    QString spmc; // search text over code, name, short name, barcode, type, brand; empty: every goods
    QString splx; // category in-list as GetString gives it, with its leading comma; empty: every category
};

// The numeric fields of the result: quantities are floats, amounts (…je) Currency.
QStringList StockBDNumberFields();
// The same with the loan columns, which a result dataset may add: jhsl/jhje (goods lent, kind 15),
// hhsl/hhje (loans returned, kind 16, or turned into sales).
QStringList StockBDLoanFields();

// Defines the result fields (spid, spmc, dw, then every number, loan columns included) on a
// dataset and opens it empty.
void Create_CDS_StockBD(tp::ClientDataSet& CDS);

// Fills CDS (which must have spid, spmc, dw and every field of StockBDNumberFields; the loan
// fields are filled when present) with one row per goods of the selection. A missing field raises
// the dataset's field error; a failed query (already reported) leaves its part at 0.
void Load_StockBD(tp::ClientDataSet& CDS, const TStockBD& StockBD);

// Rebuilds CDS with one zeroed row per goods of T_ADO (P_ID, p_name, P_Unit).
void Load_StockData(const tp::ClientDataSet& T_ADO, tp::ClientDataSet& CDS);

} // namespace U_Public
