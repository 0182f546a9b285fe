#pragma once
// "进销存变动情况": per goods of a period the opening stock, the receipts and issues by movement
// kind and the closing stock (the shared stock movement statement), by warehouse, text and goods
// category; "查看明细" opens the goods detail window for the current goods.
#include "client_shell/queries/QueryForm.h"

class TF_KC_MX;

class TF_kc_jxcbdqk : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_kc_jxcbdqk(QWidget* parent = nullptr);

    QPushButton* SpeedButton_mx = nullptr; // "查看明细"
    tp::ClientDataSet* CDS_StockBD = nullptr;

    // Sets up the detail window for the current goods (the window's warehouse position, the goods
    // name and its closing quantity); false on an empty list.
    bool prepareDetail(TF_KC_MX& detail) const;

public slots:
    void openDetail(); // "查看明细"

protected:
    void runQuery(int tab) override;
};
