#pragma once
// Combo loaders over the master tables, the warehouse in-list of a filter combo, a customer's last
// sale price and the operation log. A loader replaces the whole item list and leaves no item chosen
// (the caller chooses); on a failed query the combo keeps its items (Load_Wxd: it stays empty).
#include "server_access/ClientDataSet.h"
#include "protocol/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace U_Public {

// Repair points (Wxd.Wxd_mc), in row order.
void Load_Wxd(QComboBox* combo);
// Active branches: the combo gets Chain_Name, FD_id at the same index the Chain_ID.
void Load_Chain(QComboBox* combo, QStringList& FD_id);
// Settlement methods; entry i of Settlement_qk := whether method i is on credit, on the purchase
// side (xszt 0, jhqk) or the sales side (xszt 1, xsqk); any other xszt leaves the flags alone. The
// flag list keeps at least 51 entries and grows when there are more methods.
void Load_Settlement(QComboBox* combo, QList<bool>& Settlement_qk, int xszt);
// The operators of the login list (column U_Name of the data module's CDS_Czy); no query.
void Load_Czy(QComboBox* combo, const tp::ClientDataSet& CDS_Czy);
void Load_Czy(QComboBox* combo); // from DM->CDS_Czy
// Expense names (zt 0) or income names (zt 1) of Fy_Sr.
void Load_FyZc(QComboBox* combo, int zt);
// Member types in id order.
void Load_Hylx(QComboBox* combo);
// Active employees; with the option Setup_ygxx on and zt 0 only those of the operator's branch.
void Load_Ygxx(QComboBox* combo, int zt);
// Every warehouse (not only the operator's).
void Load_AllCkxx(QComboBox* combo);
// Units of measure through the server method Get_dwxx.
void Get_dwxx(QComboBox* combo);
// The SQL in-list of items 1 to n-1 of a warehouse filter (item 0 is "所有仓库"), each a quoted
// literal: "'甲','乙'"; "'无'" (matching nothing) when the combo holds at most one item.
QString Get_Selectck(const QComboBox* combo);
// The last sale price of goods p_id to the party dw_id (server method Get_Zjsj); 0 after any failure.
tp::Currency Get_khxsje(const QString& dw_id, const QString& p_id, int zt);
// One operation-log row for the logged-in operator (server method InsertLog_Sys).
void InsertLog(const QString& Content);

} // namespace U_Public
