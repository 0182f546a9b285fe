#pragma once
// The sales summary "销售汇总报表": a period's sales and sales returns summed by goods, by goods
// category, by customer or member and by employee, each with sold, returned and net figures, cost
// and profit, the movement rows behind the current row and a bar chart.
#include "client_shell/queries/QueryForm.h"

class QComboBox;

class TF_s_xshz : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabGoods, TabCategory, TabCustomer, TabEmployee };
    explicit TF_s_xshz(QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // 所有单据 / 销售单据 / 退货单据

protected:
    void runQuery(int tab) override;
    void runDetail(int tab) override;

private:
    // The conditions the summaries and details share (period, customer, kind, warehouse, handler).
    QString common(bool byOrder = false) const;
    QString summaryQuery(int tab) const;
    // The count and sums of a summary row's detail (its key `key` over the summary rows s), where
    // the criteria allow.
    QString detailTotals(int tab, const QString& key) const;
};
