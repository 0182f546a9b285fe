#pragma once
// The purchase price analysis "商品进价分析": the purchase receipt lines of a period, and the price
// trend of the current line's goods in the line chart window.
#include "client_shell/queries/QueryForm.h"

class TF_p_jjfx : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_p_jjfx(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_DJ = nullptr;
    QPushButton* SpeedButton_Trend = nullptr; // "价格走势"

public slots:
    // The receipt prices of the current line's goods, in date order, as a line; nothing on an empty list.
    void priceTrend();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
