#pragma once
// The supplier event list "供货商事件跟踪": the purchase-side document heads of a period (receipts,
// returns, supplier payments with the opening balances), newest first, each opening its document.
#include "client_shell/queries/QueryForm.h"

class TF_p_ghssjgz : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_p_ghssjgz(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_DJ = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // 所有事件 / 进货事件 / 退货事件 / 付款事件

public slots:
    // The current row's document in the viewer of its kind; nothing on an empty list.
    void viewDocument();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
