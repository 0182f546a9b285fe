#include "TF_kc_kcfbqk.h"

#include "client_shell/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"
#include "protocol/Rights.h"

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

#include <vector>

namespace {

TQueryForm::Setup formSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_kc_kcfbqk");
    s.caption = QStringLiteral("库存分布情况");
    s.criteria = TQueryForm::Warehouse | TQueryForm::Text;
    s.textLabel = QStringLiteral("商品编码或名称：");
    s.textHint = QStringLiteral("可以输入商品编码、名称、简码或条码查询");
    return s;
}

QString positionField(int i, const char* suffix) { return QStringLiteral("F_%1_%2").arg(i).arg(QLatin1String(suffix)); }

// the five fields of a warehouse position, in the pivot's order
const char* const kSuffixes[] = {"sl", "cb", "cbzj", "xsj", "xszj"};

QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

} // namespace

bool TF_kc_kcfbqk::costsShown()
{
    if (tp::Rights::isAdmin(U_Public::U_Name)) return true;
    const QString q = U_Public::Qx.size() > 4 ? U_Public::Qx[4] : QString();
    return q.size() >= 15 && q.at(14) == u'1';
}

TF_kc_kcfbqk::TF_kc_kcfbqk(QWidget* parent) : TQueryForm(formSetup(), parent)
{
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

    QWidget* p1 = page(t1);
    RadioButton_table = radio(p1, "RadioButton_table", QStringLiteral("表格显示"));
    RadioButton_chart = radio(p1, "RadioButton_chart", QStringLiteral("图表显示"));
    RadioButton_sl = radio(p1, "RadioButton_sl", QStringLiteral("按库存数量显示"));
    RadioButton_cb = radio(p1, "RadioButton_cb", QStringLiteral("按成本总值显示"));
    RadioButton_je = radio(p1, "RadioButton_je", QStringLiteral("按销售总值显示"));
    auto* view = new QButtonGroup(this);
    view->addButton(RadioButton_table);
    view->addButton(RadioButton_chart);
    auto* measure = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton_sl, RadioButton_cb, RadioButton_je}) measure->addButton(r);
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
    chart->addSeries(m_pie);
    chart->legend()->setAlignment(Qt::AlignRight);
    ChartView1 = new QChartView(chart, p1);
    ChartView1->setObjectName(QStringLiteral("ChartView1"));
    ChartView1->setRenderHint(QPainter::Antialiasing);
    ChartView1->hide();
    auto* v = static_cast<QVBoxLayout*>(p1->layout());
    v->insertLayout(0, row);
    v->addWidget(ChartView1, 1);
    connect(RadioButton_chart, &QRadioButton::toggled, this, [this, g1](bool chartShown) {
        g1->setVisible(!chartShown);
        ChartView1->setVisible(chartShown);
    });
    for (QRadioButton* r : {RadioButton_sl, RadioButton_cb, RadioButton_je})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) drawChart();
        });

    // tab 2: the pivot
    const int t2 = addTab(QStringLiteral("库存分布明细"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_mx"));
    CDS_mx = dataSet(t2);
    createPivot();
    buildPivotColumns({});
    grid(t2)->setFrozenCols(3); // the goods columns stay while the warehouses scroll
    finishSetup();
}

void TF_kc_kcfbqk::createPivot()
{
    CDS_mx->clearFieldDefs();
    CDS_mx->addFieldDef(QStringLiteral("P_ID"), tp::FieldType::String, 50);
    CDS_mx->addFieldDef(QStringLiteral("P_Name"), tp::FieldType::String, 200);
    CDS_mx->addFieldDef(QStringLiteral("P_Unit"), tp::FieldType::String, 20);
    for (const char* f : {"sl", "cbzj", "xszj"}) CDS_mx->addFieldDef(QString::fromLatin1(f), tp::FieldType::Float);
    for (int i = 1; i <= int(m_warehouses.size()); ++i)
        for (const char* s : kSuffixes) CDS_mx->addFieldDef(positionField(i, s), tp::FieldType::Float);
    CDS_mx->CreateDataSet();
}

void TF_kc_kcfbqk::buildPivotColumns(const QList<int>& positions)
{
    DBGridEh* g = grid(1);
    const bool costs = costsShown();
    g->clearColumns();
    g->addColumn(QStringLiteral("P_ID"), QStringLiteral("商品信息|商品编码"));
    g->addColumn(QStringLiteral("P_Name"), QStringLiteral("商品信息|商品名称"), 140);
    g->addColumn(QStringLiteral("P_Unit"), QStringLiteral("商品信息|单位"));
    g->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    auto add = [g](const QString& field, const QString& title) {
        g->addColumn(field, title, 60);
        g->setFooter(field, FooterValueType::Sum);
    };
    for (int i : positions) {
        const QString w = m_warehouses.value(i - 1) + u'|';
        add(positionField(i, "sl"), w + QStringLiteral("数量"));
        if (costs) {
            add(positionField(i, "cb"), w + QStringLiteral("成本价"));
            add(positionField(i, "cbzj"), w + QStringLiteral("成本总额"));
        }
        add(positionField(i, "xsj"), w + QStringLiteral("销售价"));
        add(positionField(i, "xszj"), w + QStringLiteral("销售总值"));
    }
    add(QStringLiteral("sl"), QStringLiteral("合计|总数量"));
    if (costs) add(QStringLiteral("cbzj"), QStringLiteral("合计|成本总额"));
    add(QStringLiteral("xszj"), QStringLiteral("合计|销售总值"));
}

void TF_kc_kcfbqk::tabChanged(int tab)
{
    // the text criterion belongs to the pivot
    AdvEdit_cx->setEnabled(tab == 1);
}

void TF_kc_kcfbqk::runQuery(int tab)
{
    if (tab == 1) {
        queryPivot();
        return;
    }
    const QString sql = QStringLiteral("select a.W_Name as w_name, sum(a.Part_SL) as zsl, sum(a.Part_SL * a.Part_CB) as zcb, "
                                       "sum(a.Part_SL * b.P_RetailPrice) as zje from Stock a join PartBasic b on a.P_ID = b.P_ID "
                                       "where 1 = 1") +
                        warehouseFilter(QStringLiteral("a.W_Name")) + QStringLiteral(" group by a.W_Name");
    if (U_Public::Select_SQL(sql, *CDS_hz) && !CDS_hz->IsEmpty()) CDS_hz->First();
    drawChart();
}

void TF_kc_kcfbqk::drawChart()
{
    const QString measure = RadioButton_cb->isChecked() ? QStringLiteral("zcb")
                          : RadioButton_je->isChecked() ? QStringLiteral("zje")
                                                        : QStringLiteral("zsl");
    m_pie->clear();
    if (!CDS_hz->Active()) return;
    const int name = CDS_hz->FieldIndex(QStringLiteral("w_name")), value = CDS_hz->FieldIndex(measure);
    if (name < 0 || value < 0) return;
    const int keep = CDS_hz->RecNo();
    int i = 0;
    for (CDS_hz->First(); !CDS_hz->Eof(); CDS_hz->Next(), ++i) {
        // a warehouse in deficit has no share of the pie
        QPieSlice* s = m_pie->append(CDS_hz->Fields(name).AsString(), std::max(0.0, CDS_hz->Fields(value).AsFloat()));
        s->setColor(U_Public::ys[size_t(i) % U_Public::ys.size()]);
        s->setLabelVisible(true);
    }
    if (keep > 0) CDS_hz->setRecNo(keep);
}

void TF_kc_kcfbqk::queryPivot()
{
    if (m_warehouses.isEmpty()) return;
    QList<int> positions;
    if (AdvComboBox_ck->currentIndex() > 0) {
        const int p = m_position.value(AdvComboBox_ck->currentText());
        if (p > 0) positions << p;
    } else {
        for (int i = 1; i <= int(m_warehouses.size()); ++i) positions << i;
    }
    tp::ClientDataSet rows;
    if (!U_Public::Select_SQL(pivotStatement(), rows)) return;
    // emptied first: the columns are laid out over no rows
    CDS_mx->EmptyDataSet();
    buildPivotColumns(positions);
    mergePivot(rows);
    AdvEdit_cx->selectAll();
}

QString TF_kc_kcfbqk::pivotStatement() const
{
    QString sql = QStringLiteral("select a.P_ID as p_id, b.P_Name as p_name, b.P_Unit, a.Part_CB as part_cb, a.Part_SL as part_sl, "
                                 "b.P_RetailPrice, a.W_Name as w_name from Stock a join PartBasic b on a.P_ID = b.P_ID where 1 = 1") +
                  warehouseFilter(QStringLiteral("a.W_Name"));
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"),
                                                      QStringLiteral("b.P_TM")});
    return sql;
}

void TF_kc_kcfbqk::mergePivot(tp::ClientDataSet& rows)
{
    // merged in memory, one row per goods in the order its first stock row comes
    tp::DataPacket out = CDS_mx->ToPacket();
    out.clearRows();
    const int nf = out.fieldCount();
    const int cSl = out.indexOf(QStringLiteral("sl")), cCbzj = out.indexOf(QStringLiteral("cbzj")), cXszj = out.indexOf(QStringLiteral("xszj"));
    QHash<QString, int> rowOf;
    std::vector<QList<QVariant>> pivot;
    const int fId = rows.FieldIndex(QStringLiteral("p_id")), fName = rows.FieldIndex(QStringLiteral("p_name")),
              fUnit = rows.FieldIndex(QStringLiteral("P_Unit")), fCb = rows.FieldIndex(QStringLiteral("part_cb")),
              fSl = rows.FieldIndex(QStringLiteral("part_sl")), fPrice = rows.FieldIndex(QStringLiteral("P_RetailPrice")),
              fWare = rows.FieldIndex(QStringLiteral("w_name"));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const int pos = m_position.value(rows.Fields(fWare).AsString());
        if (pos <= 0) continue;
        const QString id = rows.Fields(fId).AsString();
        auto it = rowOf.constFind(id);
        if (it == rowOf.constEnd()) {
            QList<QVariant> r(nf, QVariant(0.0));
            r[0] = id;
            r[1] = rows.Fields(fName).AsString();
            r[2] = rows.Fields(fUnit).AsString();
            it = rowOf.insert(id, int(pivot.size()));
            pivot.push_back(std::move(r));
        }
        QList<QVariant>& r = pivot[size_t(*it)];
        const double sl = rows.Fields(fSl).AsFloat(), cb = rows.Fields(fCb).AsFloat(), price = rows.Fields(fPrice).AsFloat();
        const int base = 6 + (pos - 1) * 5;
        r[base] = sl;
        r[base + 1] = cb;
        r[base + 2] = cb * sl;
        r[base + 3] = price;
        r[base + 4] = price * sl;
        r[cSl] = r[cSl].toDouble() + sl;
        r[cCbzj] = r[cCbzj].toDouble() + cb * sl;
        r[cXszj] = r[cXszj].toDouble() + price * sl;
    }
    out.reserveRows(int(pivot.size()));
    for (const QList<QVariant>& r : pivot) out.appendRow(r);
    CDS_mx->LoadFromPacket(out);
    if (!CDS_mx->IsEmpty()) CDS_mx->First();
}
