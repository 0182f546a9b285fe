#pragma once
// "商品分布": one goods' stock in the operator's warehouses and its sales of today, this month and
// this year (sales less returns, over every warehouse). Costs, profits and the stock amount need
// rights item 4.25; without it they read 0. Esc closes.
#include <QDialog>

class DBGridEh;
class QLabel;
namespace tp {
class ClientDataSet;
}

class TF_KC_FB : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_FB(QWidget* parent = nullptr);

    QLabel* Label_spmc = nullptr;     // after "商品名称："
    DBGridEh* DBGridEh1 = nullptr;    // "库存分布情况"
    DBGridEh* DBGridEh2 = nullptr;    // "统计信息"
    tp::ClientDataSet* CDS_Kc = nullptr; // w_name, Part_SL, Part_CB, kcje
    tp::ClientDataSet* CDS_Tj = nullptr; // xm (caption), sz (value): eleven rows

    // Fills both lists for the goods (busy cursor).
    void OpenDate(const QString& pid, const QString& name);
};
