#pragma once
// The purchase summary "采购汇总报表": a period's purchase receipts and returns summed by goods, by
// goods category and by supplier, each tab with its detail of movement rows and its bar chart.
#include "client_shell/queries/QueryForm.h"

class QComboBox;

class TF_P_cghz : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabGoods, TabCategory, TabSupplier };
    explicit TF_P_cghz(QWidget* parent = nullptr);

    QComboBox* AdvComboBox_djzt = nullptr; // 所有单据 / 进货单据 / 退货单据

protected:
    void runQuery(int tab) override;
    void runDetail(int tab) override;

private:
    // The conditions the summaries and details share (period, kind, supplier, warehouse, handler).
    QString common() const;
    QString summaryQuery(int tab) const;
};
