/*
 * Shows how stock is spread over warehouses, as a summary with a pie chart and as a pivot per
 * goods. runQuery branches on the tab: the summary select fills CDS_hz and drawChart turns those
 * rows into slices, while queryPivot selects raw rows and lets StockPivot lay them out in CDS_mx.
 * The warehouse names and their positions are taken from the box once, in the constructor, and
 * both the pivot's fields and the later lookup of the chosen warehouse depend on them.
 */
#include "TF_kc_kcfbqk.h"
#include "StockPivot.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QVBoxLayout>


namespace {

TQueryForm::Setup kcKcfbqkSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_kc_kcfbqk");
    s.caption = QStringLiteral("库存分布情况");
    s.criteria = TQueryForm::Warehouse | TQueryForm::Text;
    s.textLabel = QStringLiteral("商品编码或名称：");
    s.textHint = QStringLiteral("可以输入商品编码、名称、简码或条码查询");
    return s;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

TF_kc_kcfbqk::TF_kc_kcfbqk(QWidget* parent) : TQueryForm(kcKcfbqkSetup(), parent)
{
    // Entry 0 stands for no particular warehouse and is skipped. With A and B behind it,
    // m_warehouses holds A, B and m_position gives A 1 and B 2.
    for (int i = 1; i < AdvComboBox_ck->count(); ++i) {
        m_warehouses << AdvComboBox_ck->itemText(i);
        m_position.insert(AdvComboBox_ck->itemText(i), i);
    }

    // tab 1: the summary per warehouse, as a table or a pie chart
    const int t1 = addTab(QStringLiteral("库存分布情况"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_hz"));
    CDS_hz = dataSet(t1);
    DBGridEh* g1 = grid(t1);
    g1->addColumn(QStringLiteral("w_name"), QStringLiteral("仓库名称"));
    g1->addColumn(QStringLiteral("zsl"), QStringLiteral("库存数量"));
    g1->addColumn(QStringLiteral("zcb"), QStringLiteral("库存总成本"));
    g1->addColumn(QStringLiteral("zje"), QStringLiteral("库存销售总值"));
    g1->setFooter(QStringLiteral("w_name"), FooterValueType::StaticText, QStringLiteral("记录数："));
    for (const char* f : {"zsl", "zcb", "zje"}) g1->setFooter(QString::fromLatin1(f), FooterValueType::Sum);
    g1->setColumnKind({"zcb", "zje"}, ColumnKind::Money);

    QWidget* p1 = page(t1);
    RadioButton_table = radio(p1, "RadioButton_table", QStringLiteral("表格显示"));
    RadioButton_chart = radio(p1, "RadioButton_chart", QStringLiteral("图表显示"));
    RadioButton_sl = radio(p1, "RadioButton_sl", QStringLiteral("按库存数量显示"));
    RadioButton_cb = radio(p1, "RadioButton_cb", QStringLiteral("按成本总值显示"));
    RadioButton_je = radio(p1, "RadioButton_je", QStringLiteral("按销售总值显示"));
    // All five radio buttons share one parent, so without two groups Qt would allow only one of
    // them to be checked, and choosing a measure would undo the choice of table or chart.
    auto* view = new QButtonGroup(this);
    view->addButton(RadioButton_table);
    view->addButton(RadioButton_chart);
    auto* measure = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton_sl, RadioButton_cb, RadioButton_je}) measure->addButton(r);
    // Checked before the toggled signals are connected, so drawChart does not run during
    // construction. The start state matches the hidden chart view.
    RadioButton_table->setChecked(true);
    RadioButton_sl->setChecked(true);
    auto* row = new QHBoxLayout;
    for (QRadioButton* r : {RadioButton_table, RadioButton_chart}) row->addWidget(r);
    row->addSpacing(24);
    for (QRadioButton* r : {RadioButton_sl, RadioButton_cb, RadioButton_je}) row->addWidget(r);
    row->addStretch();

    m_pie = new QPieSeries(this);
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("库存分布图表"));
    // The chart takes ownership of the series here, and the view takes the chart below, so m_pie
    // is valid only as long as ChartView1 lives.
    chart->addSeries(m_pie);
    chart->legend()->setAlignment(Qt::AlignRight);
    ChartView1 = new QChartView(chart, p1);
    ChartView1->setObjectName(QStringLiteral("ChartView1"));
    ChartView1->setRenderHint(QPainter::Antialiasing);
    ChartView1->hide();
    // The cast is unchecked: the page must have a QVBoxLayout. The radio row goes in at position
    // 0, above the grid.
    auto* v = static_cast<QVBoxLayout*>(p1->layout());
    v->insertLayout(0, row);
    v->addWidget(ChartView1, 1);
    // One connection is enough, since choosing the table button unchecks this one and toggles it
    // too.
    connect(RadioButton_chart, &QRadioButton::toggled, this, [this, g1](bool chartShown) {
        g1->setVisible(!chartShown);
        ChartView1->setVisible(chartShown);
    });
    for (QRadioButton* r : {RadioButton_sl, RadioButton_cb, RadioButton_je})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the measure toggles two buttons, one off and one on; reacting to the second
            // alone draws the pie once.
            if (on) drawChart();
        });

    // tab 2: the pivot
    const int t2 = addTab(QStringLiteral("库存分布明细"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_mx"));
    CDS_mx = dataSet(t2);
    StockPivot::createDataSet(*CDS_mx, int(m_warehouses.size()));
    StockPivot::buildColumns(*grid(t2), m_warehouses, -1, StockPivot::costsShown()); // the goods columns only
    finishSetup();
}

void TF_kc_kcfbqk::tabChanged(int tab)
{
    // the text criterion belongs to the pivot
    AdvEdit_cx->setEnabled(tab == 1);
}

void TF_kc_kcfbqk::runQuery(int tab)
{
    // Tabs are counted from 0 here, so 1 is the pivot.
    if (tab == 1) {
        queryPivot();
        return;
    }
    // "where 1 = 1" lets the warehouse filter be appended as a further "and" condition. Three
    // pieces with cost 80 and retail price 100 add 3 to zsl, 240 to zcb and 300 to zje.
    const QString sql = QStringLiteral("select a.W_Name as w_name, sum(a.Part_SL) as zsl, sum(a.Part_SL * a.Part_CB) as zcb, "
                                       "sum(a.Part_SL * b.P_RetailPrice) as zje from Stock a join PartBasic b on a.P_ID = b.P_ID "
                                       "where 1 = 1") +
                        warehouseFilter(QStringLiteral("a.W_Name")) + QStringLiteral(" group by a.W_Name order by a.W_Name");
    if (U_Public::Select_SQL(sql, *CDS_hz) && !CDS_hz->IsEmpty()) CDS_hz->First();
    // Outside the test above, so the pie is also redrawn after an empty or failed select.
    drawChart();
}

void TF_kc_kcfbqk::drawChart()
{
    const QString measure = RadioButton_cb->isChecked() ? QStringLiteral("zcb")
                          : RadioButton_je->isChecked() ? QStringLiteral("zje")
                                                        : QStringLiteral("zsl");
    // Cleared before the early returns, so no slices of an earlier query remain when there is
    // nothing to draw.
    m_pie->clear();
    if (!CDS_hz->Active()) return;
    const int name = CDS_hz->FieldIndex(QStringLiteral("w_name")), value = CDS_hz->FieldIndex(measure);
    if (name < 0 || value < 0) return;
    // The loop moves the cursor of the data set behind the grid, so the current row is remembered
    // and put back afterwards.
    const int keep = CDS_hz->RecNo();
    int i = 0;
    // Each row yields a slice, even one of size 0: quantities 30, -5 and 10 give shares of 75, 0
    // and 25 percent.
    for (CDS_hz->First(); !CDS_hz->Eof(); CDS_hz->Next(), ++i) {
        // a warehouse in deficit has no share of the pie
        QPieSlice* s = m_pie->append(CDS_hz->Fields(name).AsString(), std::max(0.0, CDS_hz->Fields(value).AsFloat()));
        // The colour follows the row number, so a warehouse keeps it when the measure changes. The
        // modulo starts the palette again when there are more rows than colours.
        s->setColor(U_Public::ys[size_t(i) % U_Public::ys.size()]);
        s->setLabelVisible(true);
    }
    if (keep > 0) CDS_hz->setRecNo(keep);
}

// The chosen warehouse is looked up by name because StockPivot needs its position at opening. A
// name that was not in the box then gives -1.
void TF_kc_kcfbqk::queryPivot()
{
    if (m_warehouses.isEmpty()) return;
    // 0: every warehouse of the box, else the chosen one's position
    const int chosen = AdvComboBox_ck->currentIndex() > 0 ? m_position.value(AdvComboBox_ck->currentText(), -1) : 0;
    // The rows land in a local data set, so a failed select leaves the pivot on screen as it was.
    tp::ClientDataSet rows;
    if (!U_Public::Select_SQL(pivotStatement(), rows)) return;
    StockPivot::show(*grid(1), *CDS_mx, rows, m_warehouses, chosen, StockPivot::costsShown());
    AdvEdit_cx->selectAll();
}

QString TF_kc_kcfbqk::pivotStatement() const
{
    // Both filter parts are handed over as "and" conditions or as empty strings, so either can be
    // absent without breaking the statement.
    const QString text = textBlank() ? QString()
                                     : QStringLiteral(" and ") + textMatches({QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"),
                                                                               QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_TM")});
    return StockPivot::statement(warehouseFilter(QStringLiteral("a.W_Name")), text);
}
