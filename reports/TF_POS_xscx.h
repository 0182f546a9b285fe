#pragma once
// The terminal sales query "前台POS销售查询": the till's receipts (numbers beginning "LS") of a
// period with their tenders and lines, the sold lines one by one, the takings per cashier with their
// lines, and the cash, savings-card and credit-card takings of the operator logged in.
#include "client_shell/queries/QueryForm.h"

class QComboBox;
class QLabel;

class TF_POS_xscx : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabReceipts, TabLines, TabCashiers, TabTakings };
    explicit TF_POS_xscx(QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // cashier: "所有操作员", then the till's operators
    // the takings: a total ("0.00元") and a count per tender
    QLabel* Label_xj = nullptr;
    QLabel* Label_xjbs = nullptr;
    QLabel* Label_zfb = nullptr;
    QLabel* Label_zfbbs = nullptr;
    QLabel* Label_xyk = nullptr;
    QLabel* Label_xykbs = nullptr;

protected:
    void runQuery(int tab) override;
    void runDetail(int tab) override;

private:
    QString people(const QString& handler, const QString& cashier) const; // the handler and cashier boxes
    bool m_profit = false; // rights item 3.38: the receipts' profit
};
