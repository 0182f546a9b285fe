/*
 * Ranks customers and customer types by what they bought less what they returned, and lists the
 * single movements behind the figures. The three tabs share one from clause built in runQuery, so
 * period, customer and type filters act alike on them. The two rankings fetch sums per movement
 * kind and fold them into one row per key, while the lines are loaded page by page. The base
 * form's category box is reused for customer types: categoryChosen stores the choice in
 * SelectKHID, and runQuery reads it from there.
 */
#include "TF_s_khxfnl.h"

#include "ReportSql.h"
#include "SalesSql.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using tp::FieldType;

namespace {

// Shown in the type box and as the root of the tree whenever no type is chosen.
const QString kAllCustomers = QStringLiteral("所有客户");

TQueryForm::Setup khxfnlSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_khxfnl");
    s.caption = QStringLiteral("客户消费能力排行");
    s.criteria = TQueryForm::Dates | TQueryForm::Category;
    s.party = TQueryForm::PartyKind::Customer;
    s.partyLabel = QStringLiteral("客户信息：");
    s.partyEditName = QStringLiteral("AdvEditBtn1");
    s.partyHint = QStringLiteral("可以输入客户编号、名称、简码查询");
    return s;
}

// The grid columns shared by both rankings; only the first, the key, differs. The other field
// names have to match rankFields.
QList<GridColumn> rankColumns(const char* key, const char* title)
{
    return {{key, title, 160},
            {"xssl", "销售数量", 70, FooterValueType::Sum},
            {"xsje", "销售总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"thsl", "退货数量", 70, FooterValueType::Sum},
            {"thje", "退货总额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"zsl", "数量合计", 70, FooterValueType::Sum},
            {"zje", "金额合计", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"cb", "销售成本", 90, FooterValueType::Sum, {}, ColumnKind::Money},
            {"lr", "销售利润", 90, FooterValueType::Sum, {}, ColumnKind::Money}};
}

// The fields behind rankColumns. khid is carried without a column, as the customer ranking folds
// by it; the type ranking declares it too but does not select it.
QList<tp::FieldDef> rankFields(const char* key)
{
    return {{key, FieldType::String, 200},     {"xssl", FieldType::Float}, {"xsje", FieldType::Currency},
            {"thsl", FieldType::Float},        {"thje", FieldType::Currency}, {"zsl", FieldType::Float},
            {"zje", FieldType::Currency},      {"khid", FieldType::String, 20}, {"cb", FieldType::Currency},
            {"lr", FieldType::Currency}};
}

} // namespace

TF_s_khxfnl::TF_s_khxfnl(QWidget* parent) : TQueryForm(khxfnlSetup(), parent)
{
    // the category box of the bar chooses customer types here
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("商品类型：")) l->setText(QStringLiteral("客户类型："));
    AdvEditBtn_splx->setObjectName(QStringLiteral("AdvEditBtn2"));
    AdvEditBtn_splx->setText(kAllCustomers);
    // The root caption is replaced only if the copy succeeded and left at least one node, since
    // topLevelItem(0) is null on an empty tree.
    if (CategoryTrees::copyTo(CategoryTrees::Kind::Customer, RzTreeView1) && RzTreeView1->topLevelItemCount() > 0) {
        RzTreeView1->topLevelItem(0)->setText(0, kAllCustomers);
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    }

    // runQuery and tabChanged compare with the Tab constants, not with the indices returned here,
    // so the order of the addTab calls has to agree with those constants.
    const int cust = addTab(QStringLiteral("按客户排行"), QStringLiteral("DBGridEh3"), QStringLiteral("ClientDataSet3"));
    declareSummary(cust, rankFields("khmc"));
    grid(cust)->setColumns(rankColumns("khmc", "客户名称"));
    addChart(cust, QStringLiteral("Chart3"), QStringLiteral("客户汇总图表"), QStringLiteral("BarSeries2"), QStringLiteral("khmc"));

    const int type = addTab(QStringLiteral("按客户类型排行"), QStringLiteral("DBGridEh1"), QStringLiteral("ClientDataSet1"));
    declareSummary(type, rankFields("khlx"));
    grid(type)->setColumns(rankColumns("khlx", "客户类型"));
    addChart(type, QStringLiteral("Chart1"), QStringLiteral("客户汇总图表"), QStringLiteral("BarSeries1"), QStringLiteral("khlx"));

    const int lines = addTab(QStringLiteral("客户消费明细"), QStringLiteral("DBGridEh2"), QStringLiteral("ClientDataSet2"));
    grid(lines)->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                             {"Date_Time", "日期", 130, FooterValueType::Count},
                             {"DW_Name", "客户名称", 120},
                             {"W_Name", "仓库名称", 80},
                             {"P_ID", "商品编码", 90},
                             {"P_Name", "商品名称", 140},
                             {"P_Unit", "单位", 40},
                             {"ch", "串号", 120, FooterValueType::None, {}, ColumnKind::Serial},
                             {"ys", "颜色", 50},
                             {"dj", "单价", 70, FooterValueType::None, {}, ColumnKind::Money},
                             {"dzl", "折扣率", 50},
                             {"sl", "销售数量", 70, FooterValueType::Sum},
                             {"zje", "总金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"lr", "利润", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                             {"bz", "备注", 120}});
    RadioButton1->setObjectName(QStringLiteral("r1"));
    RadioButton2->setObjectName(QStringLiteral("r2"));
    finishSetup();
}

// Takes over a choice of customer type. The filter goes into an SQL "in (...)" as it stands, so it
// has to be a comma-separated list of type values; an empty one means no restriction.
void TF_s_khxfnl::categoryChosen(const QString& filter, const QString& caption)
{
    // Has to be set before the click at the end, because runQuery reads it.
    SelectKHID = filter;
    AdvEditBtn_splx->setText(filter.isEmpty() ? kAllCustomers : caption);
    BitBtn1->click();
}

// Hides the whole parent of the chart's radio buttons on the lines tab and shows it again on the
// rankings. The null check covers a call made before the buttons exist.
void TF_s_khxfnl::tabChanged(int tab)
{
    // the lines have no chart
    if (RadioButton1) RadioButton1->parentWidget()->setVisible(tab != TabLines);
}

// Assembles the shared from clause, then runs the query of the tab in view. The type table is
// joined only for the type ranking, and as a left join, so customers whose type is not in it still
// count, under a null name.
void TF_s_khxfnl::runQuery(int tab)
{
    // back-office movements of customers on file: never a till receipt, a member or a walk-in
    const QString from = QStringLiteral(" from StockChange join PartBasic on StockChange.P_ID=PartBasic.P_ID"
                                        " join CustomerBasic on StockChange.DW_ID=CustomerBasic.C_ID") +
                         (tab == TabType ? QStringLiteral(" left join Customer_Type on Customer_Type.Child_Num=CustomerBasic.C_Type")
                                         : QString()) +
                         // the lines read newest first by the date's index, not by the kind's (SqlFunctions.h)
                         (tab == TabLines ? QStringLiteral(" where unindexed(StockChange.zt) in (4,5)") : QStringLiteral(" where StockChange.zt in (4,5)")) +
                         QStringLiteral(" and upper(substring(StockChange.id,1,2))<>'LS'") +
                         periodFilter(QStringLiteral("StockChange.Date_Time")) + partyFilter(QStringLiteral("StockChange.DW_Name")) +
                         (SelectKHID.isEmpty() ? QString() : QStringLiteral(" and CustomerBasic.C_Type in (") + SelectKHID + QLatin1Char(')'));
    // Amount, cost and profit per group and movement kind. For example 3 pieces at 100 with a dzl
    // of 0.9 and a cost of 60 give je 270, cb 180 and lr 90.
    const QString sums = QStringLiteral("StockChange.zt,sum(StockChange.sl) as sl,sum(StockChange.sl*StockChange.dzl*StockChange.dj) as je,"
                                        "sum(StockChange.cb*StockChange.sl) as cb,"
                                        "sum(StockChange.sl*StockChange.dzl*StockChange.dj)-sum(StockChange.cb*StockChange.sl) as lr");
    // Grouping by zt as well gives up to two rows per customer, one for kind 4 and one for kind 5.
    // The fold brings them together by khid, and khmc is copied along because the rule itself only
    // knows the id.
    if (tab == TabCustomer) {
        FoldRule r = reports::signedSalesRule(QStringLiteral("khid"), QStringLiteral("khid"));
        r.copy = {{"khmc", "khmc"}};
        foldQuery(tab, QStringLiteral("select StockChange.DW_ID as khid,StockChange.DW_Name as khmc,") + sums + from +
                           QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.zt"),
                  r);
    } else if (tab == TabType) {
        // Grouped and folded by the type's name, so types that share a name form one row.
        foldQuery(tab, QStringLiteral("select Customer_Type.NoteName as khlx,") + sums + from +
                           QStringLiteral(" group by Customer_Type.NoteName,StockChange.zt"),
                  reports::signedSalesRule(QStringLiteral("khlx"), QStringLiteral("khlx")));
    } else {
        // Select list, from clause and order are passed separately for the paged loading. The
        // profit of a line is (dj*dzl-cb)*sl, the same figure as in the rankings: (90 - 60) * 3 =
        // 90.
        loadPages(tab,
                  QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,"
                                 "PartBasic.P_Unit,StockChange.dzl,StockChange.Dj,StockChange.sl,"
                                 "StockChange.dj*StockChange.sl*StockChange.dzl as zje,"
                                 "(StockChange.dj*StockChange.dzl-StockChange.cb)*StockChange.sl as lr,StockChange.Date_Time,"
                                 "StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,StockChange.Personnel_Name,"
                                 "StockChange.bz,StockChange.ys,StockChange.ch"),
                  from, reports::newestMovementsFirst());
    }
}
