#pragma once
// The goods picker of the outgoing non-sale documents "选择商品": purchase return (Tag 0), loss
// report (1) and stock transfer (3). It offers only the stock goods of the document's warehouse and,
// per goods, the units in stock there (TF_Temp_SL2); every line carries discount rate 1.
#include "GoodsPicker.h"

class TF_SelectSP1 : public TGoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP1(QWidget* parent = nullptr);

    QString kcmc;    // the document's warehouse
    QString dw_id;   // the supplier of a purchase return (second tab)
    QString dw_name; // kept, not used
    QString DJid;    // kept, not used
    int Tag = 0;     // 0 purchase return, 1 loss report, 3 stock transfer

    tp::ClientDataSet* CDS_Spxx_Ghs = nullptr;
    tp::ClientDataSet* secondDataSet() const override { return CDS_Spxx_Ghs; }

protected:
    void showEvent(QShowEvent* event) override;
    QString queryText(int tab) const override;
    void Select_Spxx(tp::ClientDataSet& ds) override;
    bool linePrices(const QString& pid, QList<std::pair<QString, double>>& prices) override;
    double editedAmount(double dj, double sl, double) const override { return dj * sl; }
    double chosenAmount(double dj, double sl, double) const override { return dj * sl; }

private:
    bool m_shown = false;
};
