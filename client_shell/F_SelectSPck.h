#pragma once
// The goods picker of the sales side "选择商品": sale, sales return, exchange, sales order, goods loan
// and repair parts. With a warehouse (kcmc) it offers that warehouse's stock and the non-stock goods
// and, per goods, the units in stock there; without one (return mode) the whole goods list and the
// units sold earlier, each at its own sale price. The choice of units is TF_Temp_SL2.
#include "GoodsPicker.h"

class TF_SelectSPck : public TGoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSPck(QWidget* parent = nullptr);

    QString kcmc;    // the document's warehouse; empty: return mode
    QString dw_id;   // the document's customer (may be empty)
    QString dw_name; // kept, not used
    double xszk = 1; // proposed discount rate
    int khmrsj = 0;  // default price level: 0 retail, 1..3 trade price 1..3, 4 last sale price
    int Tag = 0;     // 4: goods loan
    QString DJid;    // kept, not used

    tp::ClientDataSet* CDS_Spxx_kh = nullptr;
    tp::ClientDataSet* secondDataSet() const override { return CDS_Spxx_kh; }

protected:
    QString queryText(int tab) const override;
    void Select_Spxx(tp::ClientDataSet& ds) override;
    bool linePrices(const QString& pid, QList<std::pair<QString, double>>& prices) override;
    double editedAmount(double dj, double sl, double dzl) const override;
    double chosenAmount(double dj, double sl, double dzl) const override;
};
