#pragma once
// The monthly purchase analysis "商品进货月分析": this year's incoming goods (opening stock,
// receipts, returns) per goods over twelve month pairs with the year's totals, and the twelve
// months of the current goods as a line in the line chart window.
#include "client_shell/queries/QueryForm.h"

class QMenu;

class TF_p_jhyfx : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_p_jhyfx(QWidget* parent = nullptr);

    tp::ClientDataSet* ClientDataSet1 = nullptr;
    QPushButton* SpeedButton1_Chart = nullptr; // "图表分析"
    QMenu* PopupMenu_Chart = nullptr;           // 按金额显示 (0) / 按数量显示 (1)

    static QString monthCaption(int month); // "一月份" .. "十二月份"

public slots:
    // The current row's twelve months by amount (0) or quantity (1); nothing on an empty summary.
    void monthChart(int byQuantity);

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
