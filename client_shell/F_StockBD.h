#pragma once
// The stock movement statement "进销存变动情况" as a panel the inventory windows embed (the stock
// movement window and the stock overview's tab): the result dataset CDS_StockBD with every field
// of the statement, shown in DBGridEh1 with two-level titles and a footer sum under every figure.
#include "server_access/ClientDataSet.h"
#include "U_Public_StockBD.h"

#include <QWidget>

class DBGridEh;

class TF_StockBD : public QWidget {
    Q_OBJECT
public:
    explicit TF_StockBD(QWidget* parent = nullptr);

    // The statement's columns with their two-level titles and footer sums, on a grid over a
    // dataset made by Create_CDS_StockBD (for a window that shows the statement in its own grid).
    static void addColumns(DBGridEh* grid);
    // Fills the statement for the criteria (busy cursor while it runs).
    void Query(const U_Public::TStockBD& criteria);

    tp::ClientDataSet* CDS_StockBD = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
};
