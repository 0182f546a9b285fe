#pragma once
// The monthly goods sales analysis "商品销售月分析": this year's net sales (sales less returns) per
// goods over the twelve months, narrowed by category, warehouse, customer and goods text.
#include "MonthPivot.h"

class TF_s_xsyfx : public TMonthPivotForm {
    Q_OBJECT
public:
    explicit TF_s_xsyfx(QWidget* parent = nullptr);
};
