#pragma once
// The customer event list "客户事件跟踪": the sales-side document heads of a period (sales, returns,
// customer payments with the opening balances), newest first, each opening its document.
#include "client_shell/queries/QueryForm.h"

class TF_s_khsjgz : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_s_khsjgz(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS = nullptr;
    QComboBox* AdvComboBox1 = nullptr; // 所有事件 / 销售事件 / 退货事件 / 收款事件

public slots:
    // The current row's document in the viewer of its kind; nothing on an empty list.
    void viewDocument();

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
