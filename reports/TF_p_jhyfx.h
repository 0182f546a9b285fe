#pragma once
// The monthly purchase analysis "商品进货月分析": this year's incoming goods (opening stock,
// receipts, returns) per goods over twelve month pairs with the year's totals, and the twelve
// months of the current goods as a line in the line chart window.
#include "MonthPivot.h"

class TF_p_jhyfx : public TMonthPivotForm {
    Q_OBJECT
public:
    explicit TF_p_jhyfx(QWidget* parent = nullptr);
};
