#pragma once
// The customer spending ranking "客户消费能力排行": the period's back-office sales and returns of
// customers on file (terminal sales, members and walk-ins never count) ranked by net amount per
// customer and per customer type, with bar charts, and the movement lines newest first.
#include "client_shell/queries/QueryForm.h"

class TF_s_khxfnl : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabCustomer, TabType, TabLines };
    explicit TF_s_khxfnl(QWidget* parent = nullptr);

    // the chosen customer type and the types below it, quoted and comma-separated; "" for all
    QString SelectKHID;

protected:
    void runQuery(int tab) override;
    void tabChanged(int tab) override;
    void categoryChosen(const QString& filter, const QString& caption) override;
};
