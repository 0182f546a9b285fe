#pragma once
// "库存分布情况": how stock is spread over the warehouses. The first tab sums each warehouse's
// quantity, cost and sale value as a table or a pie chart; the second is a pivot with one row per
// goods and one column group per warehouse (quantity, cost price and total when the operator may see
// costs, retail price and total) and the goods' totals.
//
// The pivot (inventory/StockPivot, shared with the stock overview) has its per-warehouse fields made
// once at opening, for the warehouses of the box then; its columns are rebuilt on every query.
#include "client_shell/queries/QueryForm.h"

#include <QHash>
#include <QStringList>

class QChartView;
class QPieSeries;
class QRadioButton;

class TF_kc_kcfbqk : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_kc_kcfbqk(QWidget* parent = nullptr);

    QRadioButton* RadioButton_table = nullptr; // "表格显示"
    QRadioButton* RadioButton_chart = nullptr; // "图表显示"
    QRadioButton* RadioButton_sl = nullptr;    // "按库存数量显示"
    QRadioButton* RadioButton_cb = nullptr;    // "按成本总值显示"
    QRadioButton* RadioButton_je = nullptr;    // "按销售总值显示"
    QChartView* ChartView1 = nullptr;          // "库存分布图表"
    tp::ClientDataSet* CDS_hz = nullptr;
    tp::ClientDataSet* CDS_mx = nullptr;

    // The pie's series as last drawn (one slice per summary row).
    QPieSeries* pie() const { return m_pie; }
    // The pivot's statement for the criteria as they stand (StockPivot lays out and fills the pivot).
    QString pivotStatement() const;

public slots:
    void drawChart();

protected:
    void runQuery(int tab) override;
    void tabChanged(int tab) override;
    void SaveGridLayouts() override {} // the pivot's columns change with every query: no layout is kept

private:
    void queryPivot();

    QStringList m_warehouses;      // the box's warehouses at opening, position i at index i - 1
    QHash<QString, int> m_position;
    QPieSeries* m_pie = nullptr;
};
