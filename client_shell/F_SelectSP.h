#pragma once
// The goods picker of the incoming documents "选择商品": purchase receipt (Tag 0), gain report (1)
// and purchase order (2). Per goods TF_Temp_SL1 takes the purchase price, the quantity and the
// serial numbers of the new units. With rights item 1.2 "新增" adds a goods record on the spot.
#include "GoodsPicker.h"

class TF_SelectSP : public TGoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP(QWidget* parent = nullptr);

    QString DW_ID;   // the document's supplier (may be empty)
    QString dw_name; // kept, not used
    QString DJid;    // kept, not used
    int Tag = 0;     // 0 purchase receipt, 1 gain report, 2 purchase order

    tp::ClientDataSet* CDS_Spxx_Ghs = nullptr;
    tp::ClientDataSet* secondDataSet() const override { return CDS_Spxx_Ghs; }

public slots:
    void AddGoods(); // "新增"

protected:
    QString queryText(int tab) const override;
    void Select_Spxx(tp::ClientDataSet& ds) override;
    bool linePrices(const QString& pid, QList<std::pair<QString, double>>& prices) override;
    double editedAmount(double dj, double sl, double) const override { return dj * sl; }
    double chosenAmount(double dj, double sl, double) const override { return dj * sl; }
};

// Shared by the incoming and outgoing pickers: the planned and last purchase prices of a goods.
bool PurchasePrices(const QString& pid, QList<std::pair<QString, double>>& prices);
