/*
 * Two reports over the stock movements. The first sums receipts, sales and stock per goods into a
 * scratch dataset on the server's answer, then copies the rows into the tab's own dataset while
 * working out a turnover text for each. The second loads its joined query straight into the tab's
 * dataset, and viewDocument later reads the current row's kind and number from there to open the
 * document. Both constructors add the tab first, because the grid, columns and menu are reached
 * through its index, and call finishSetup last.
 */
#include "TF_s_zxsptj.h"

#include "SalesSql.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using tp::FieldType;

namespace {

// Evaluated in the constructor's initializer list, before any base part of the form exists, so it
// is a free function returning a value and not a member. The two criteria chosen here are the ones
// runQuery reads through textBlank, textMatches and warehouseFilter.
TQueryForm::Setup zxsptjSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_zxsptj");
    s.caption = QStringLiteral("滞销商品查询");
    s.criteria = TQueryForm::Text | TQueryForm::Warehouse;
    s.textLabel = QStringLiteral("商品编码：");
    s.keepLayouts = false;
    s.columnChooser = false;
    return s;
}

// Only the text criterion is asked for, so the serial query has no warehouse condition.
TQueryForm::Setup chcxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_chcx");
    s.caption = QStringLiteral("串号变动查询");
    s.criteria = TQueryForm::Text;
    s.textLabel = QStringLiteral("商品串号：");
    s.viewButton = true;
    return s;
}

} // namespace

TF_s_zxsptj::TF_s_zxsptj(QWidget* parent) : TQueryForm(zxsptjSetup(), parent)
{
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh3"), QStringLiteral("CDS"));
    // The fields are declared by hand because the rows are built here: bl exists in no table. The
    // names must match both the grid columns below and the names runQuery writes to.
    declareSummary(t, {{"p_id", FieldType::String, 50}, {"p_name", FieldType::String, 100}, {"P_Unit", FieldType::String, 20},
                       {"jhsl", FieldType::Float},      {"xssl", FieldType::Float},         {"kcsl", FieldType::Float},
                       {"bl", FieldType::String, 20}});
    grid(t)->setColumns({{"p_id", "商品编号", 90, FooterValueType::StaticText, "记录数："},
                         {"p_name", "商品名称", 150, FooterValueType::Count},
                         {"P_Unit", "单位", 40},
                         {"jhsl", "进货数量", 70, FooterValueType::Sum},
                         {"xssl", "销售数量", 70, FooterValueType::Sum},
                         {"kcsl", "库存数量", 70, FooterValueType::Sum},
                         {"bl", "周转比率", 70}});
    finishSetup();
}

void TF_s_zxsptj::runQuery(int tab)
{
    // three stacked sums per goods, each over the chosen warehouse or the operator's warehouses
    const QString w = warehouseFilter(QStringLiteral("W_Name"));
    // all time of the movements: the month summaries hold every movement, a month and goods a row
    const QString moves = reports::readSummaries ? QStringLiteral("Sum_Goods_Month") : QStringLiteral("StockChange");
    // Each branch fills one quantity and puts 0 in the other two, so the outer sum folds them into
    // one row per goods: receipts of 10 and 4, a sale of 6 and a stock of 8 give 14, 6 and 8. It
    // has to be "union all", since a plain union would merge two equal receipts into one. %1
    // stands directly after a condition, so the warehouse filter must bring its own " and". Both
    // movement sources need the columns P_ID, sl, zt and W_Name.
    QString sql = QStringLiteral("select u.p_id,PartBasic.P_Name as p_name,PartBasic.P_Unit,sum(u.jhsl) as jhsl,sum(u.xssl) as xssl,"
                                 "sum(u.kcsl) as kcsl from ("
                                 "select P_ID as p_id,sl as jhsl,0 as xssl,0 as kcsl from %2 where zt in (1,2,3)%1"
                                 " union all select P_ID,0,sl,0 from %2 where zt in (4,5)%1"
                                 " union all select P_ID,0,0,Part_SL from Stock where 1=1%1"
                                 ") u join PartBasic on u.p_id=PartBasic.P_ID where 1=1")
                      .arg(w, moves);
    // Added after the arg() call, so a percent sign in the typed text is never taken for a
    // placeholder. The trailing "where 1=1" lets the condition start with " and ".
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("u.p_id"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_Tm"),
                                                     QStringLiteral("PartBasic.P_NameShort")});
    sql += QStringLiteral(" group by u.p_id,PartBasic.P_Name,PartBasic.P_Unit");
    tp::ClientDataSet rows;
    const bool ok = U_Public::Select_SQL(sql, rows);
    tp::ClientDataSet& s = *dataSet(tab);
    // A failed query leaves before the tab's dataset is touched, so the earlier result stays on
    // the grid.
    if (!ok) return;
    s.setIndexName(QString());
    if (s.Active()) s.Close();
    s.CreateDataSet();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        s.Append();
        for (const char* f : {"p_id", "p_name", "P_Unit"})
            s.FieldByName(QString::fromLatin1(f)).setAsString(rows.cellAt(r, rows.FieldIndex(QString::fromLatin1(f))).toString());
        // Filled in the order of the field list below: v[0] taken in, v[1] sold, v[2] in stock.
        // The turnover call relies on these positions, so reordering the list would change what
        // the rate is worked out from.
        double v[3];
        int i = 0;
        for (const char* f : {"jhsl", "xssl", "kcsl"}) {
            v[i] = reports::cellNumber(rows.cellAt(r, rows.FieldIndex(QString::fromLatin1(f))));
            s.FieldByName(QString::fromLatin1(f)).setAsFloat(v[i++]);
        }
        s.FieldByName(QStringLiteral("bl")).setAsString(reports::turnoverRate(v[1], v[0]));
        s.Post();
    }
    s.First();
}

TF_chcx::TF_chcx(QWidget* parent) : TQueryForm(chcxSetup(), parent)
{
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_ch"));
    DBGridEh* g = grid(t);
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"Date_Time", "日期", 130, FooterValueType::Count},
                   {"ztsm", "单据说明", 80},
                   {"DW_Name", "往来单位名称", 120},
                   {"P_ID", "商品编码", 90},
                   {"P_Name", "商品名称", 140},
                   {"P_Unit", "单位", 40},
                   {"ch", "串号", 120, FooterValueType::None, {}, ColumnKind::Serial},
                   {"ys", "颜色", 50},
                   {"pz", "配置", 60},
                   {"sl", "数量", 60, FooterValueType::Sum},
                   {"sj", "单价", 70, FooterValueType::None, {}, ColumnKind::Money},
                   {"dzl", "折扣率", 50},
                   {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"U_Name", "操作员", 70},
                   {"Personnel_Name", "经办人", 70},
                   {"bz", "备注", 120}});
    for (const char* f : {"P_ID", "Personnel_Name", "bz"}) g->setColumnVisible(QString::fromLatin1(f), false);
    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_chcx::viewDocument);
    // the grid menu's 查看单据 does what the button does
    QMenu* menu = gridMenu(t);
    // Owned by the menu and deleted with it.
    auto* view = new QAction(QStringLiteral("查看单据"), menu);
    view->setObjectName(QStringLiteral("N3"));
    connect(view, &QAction::triggered, this, &TF_chcx::viewDocument);
    menu->addAction(view);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_chcx::viewDocument);
    finishSetup();
}

void TF_chcx::runQuery(int tab)
{
    // A blank text stops here, before any query, and the rows of the last search remain.
    if (textBlank()) {
        tp::Msg::Info(QStringLiteral("请输入商品串号！"));
        AdvEdit_cx->setFocus();
        return;
    }
    // The unit price sj is the price after discount and zje the amount of the line: dj 100, sl 2
    // and dzl 0.9 give 90 and 180. zt has no grid column but must stay in the select, because
    // viewDocument picks the document kind by it.
    U_Public::Select_SQL(QStringLiteral("select StockChange.id,StockChange.ztsm,StockChange.Date_Time,StockChange.P_ID,PartBasic.P_Name,"
                                        "PartBasic.P_Unit,StockChange.dj,StockChange.sl,StockChange.dzl,"
                                        "StockChange.dj*StockChange.sl*StockChange.dzl as zje,StockChange.DW_Name,"
                                        "StockChange.dj*StockChange.dzl as sj,StockChange.Personnel_Name,StockChange.ch,StockChange.ys,"
                                        "StockChange.pz,StockChange.U_Name,StockChange.zt"
                                        " from StockChange join PartBasic on StockChange.P_ID=PartBasic.P_ID where ") +
                             textMatches({QStringLiteral("StockChange.ch")}),
                         *dataSet(tab));
    // Leaves the text selected, so the next serial typed replaces it.
    AdvEdit_cx->selectAll();
}

void TF_chcx::viewDocument()
{
    // The form has a single tab, hence index 0. Before the first search the dataset may not be
    // open, so that is checked ahead of the row count.
    tp::ClientDataSet& ds = *dataSet(0);
    if (!ds.Active() || ds.IsEmpty()) return;
    U_Print::Print_ByKind(ds.FieldByName(QStringLiteral("zt")).AsInteger(), ds.FieldByName(QStringLiteral("id")).AsString());
}
