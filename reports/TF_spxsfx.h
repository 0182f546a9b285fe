#pragma once
// The goods sales analysis "商品销售分析": goods in stock that do not sell, per goods and supplier
// with the last purchase from that supplier, the goods' last sale and the stock now; either those not
// sold within N days after their last purchase, or those never sold.
#include "client_shell/queries/QueryForm.h"

class QRadioButton;

class TF_spxsfx : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_spxsfx(QWidget* parent = nullptr);

    tp::ClientDataSet* ClientDataSet1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "显示最后一次进货后" N "天内未销售的商品"
    QLineEdit* AdvEdit2 = nullptr;        // N, whole days
    QRadioButton* RadioButton2 = nullptr; // "进货后一直未销售的商品"

    // Whether a sold goods is listed: its last sale S is not after its last purchase P, and P is at
    // least `days` days before `now`.
    static bool unsoldSince(const QDateTime& lastPurchase, const QDateTime& lastSale, int days, const QDateTime& now);

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
