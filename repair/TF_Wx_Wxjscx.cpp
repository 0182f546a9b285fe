/*
 * Shows settled orders with their repair items and replaced parts on three tabs that share one set
 * of criteria. Each query fills all three data sets: the orders through the base class, the two
 * line tabs through queryLines(), which joins the line table Wxxmjl to the orders. The column
 * lists above the class define the grids, and the hidden lists decide what starts out invisible.
 * Only the orders grid has its layout restored and saved, and it alone feeds export and print.
 */
#include "TF_Wx_Wxjscx.h"

#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/DBGridEh.h"
#include "protocol/Exception.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QPushButton>

namespace {

using F = FooterValueType;
using K = ColumnKind;

// The settled state, with the text of the in-shop pickup list.
const repair::StateTexts kSettled{{repair::Settled, QStringLiteral("已取机")}};

// The stage columns of the in-shop pickup list.
const QStringList kStages{"Wxjl_Qj_Qjrq", "Wxjl_Qj_jbr",  "Wxjl_Qj_je",    "Wxjl_Qj_Fkfs", "Wxjl_Qj_bz",   "Wxjl_Qj_Ygtc",  "Wxjl_Fc_Fcrq",
                          "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz",
                          "Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_cb",   "Wxjl_Wg_je",   "Wxjl_Wg_bz",    "Wxjl_Pg_rq",
                          "Wxjl_Pg_Yg",   "Wxjl_Pg_bz",    "Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_Wxxm", "Wxjl_Gj_Cb",   "Wxjl_Gj_Je",
                          "Wxjl_Gj_bz"};

// The footer of the first column holds the caption and the next column holds the count, so the two
// read as one phrase. They should stay side by side.
QList<GridColumn> ordersColumns()
{
    return {{"Wxjl_ID", "维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "登记日期", 0, F::Count},
            {"Wxjl_Khwxztsm", "取机状态"}, {"Wxjl_Qj_Qjrq", "结算日期"},
            {"Wxjl_Wg_cb", "维修成本", 0, F::Sum, {}, K::Money}, {"Wxjl_Qj_je", "结算金额", 0, F::Sum, {}, K::Money},
            {"Wxjl_Qj_Fkfs", "付款方式"}, {"Wxjl_Qj_jbr", "经办人"}, {"Wxjl_Qj_bz", "结算备注"}, {"Wxjl_Pg_Yg", "维修员工"},
            {"Wxjl_Gj_Wxxm", "维修项目或配件"}, {"Wxjl_Khmc", "客户名称", 0, F::Count}, {"Wxjl_Lxr", "联系人"},
            {"Wxjl_Lxdh", "联系电话"}, {"Wxjl_Ch", "手机串号"}, {"Wxjl_Bxztsm", "保修状态"}, {"Wxjl_Spmc", "手机品牌"},
            {"Wxjl_Wxztsm", "维修状态"}, {"Wxjl_Gzsm", "故障说明"}, {"Wxjl_Wxbz", "维修备注"},
            // shown by the column chooser
            {"Wxjl_Wg_Wgrq", "完成日期"}, {"Wxjl_Wg_Wgjbr", "完成经办人"}, {"Wxjl_Wg_je", "完成金额", 0, F::None, {}, K::Money},
            {"Wxjl_Wg_bz", "完成备注"}, {"Wxjl_Pg_rq", "派工日期"}, {"Wxjl_Pg_bz", "派工备注"}, {"Wxjl_Gj_Gjrq", "估价日期"},
            {"Wxjl_Gj_Gjjbr", "估价经办人"}, {"Wxjl_Gj_Cb", "估价成本", 0, F::None, {}, K::Money},
            {"Wxjl_Gj_Je", "估价金额", 0, F::None, {}, K::Money}, {"Wxjl_Gj_bz", "估价备注"}, {"Wxjl_Lxdz", "联系地址"},
            {"Wxjl_Ys", "颜色"}, {"Wxjl_Xsrq", "销售日期"}, {"Wxjl_Pz", "手机配置"}, {"Wxjl_Spbz", "其它信息"},
            {"Wxjl_djrq", "接机日期"}, {"Wxjl_jbr", "接机经办人"}};
}
// The names must match fields in ordersColumns(). These columns are part of the grid and loaded
// with it, but stay out of sight until chosen.
const QStringList kOrdersHidden{"Wxjl_Khwxztsm", "Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_je", "Wxjl_Wg_bz", "Wxjl_Pg_rq",
                                "Wxjl_Pg_bz",    "Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_Cb", "Wxjl_Gj_Je", "Wxjl_Gj_bz",
                                "Wxjl_Lxdz",     "Wxjl_Ys",      "Wxjl_Xsrq",     "Wxjl_Pz",    "Wxjl_Spbz", "Wxjl_djrq",
                                "Wxjl_jbr"};

// The item and part tabs: the same frame around the line's own columns.
QList<GridColumn> lineColumns(const QList<GridColumn>& own)
{
    // The line's own columns go between the settlement date and the remark, so both line tabs
    // begin and end alike.
    QList<GridColumn> c{{"Wxjl_ID", "维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "登记日期", 0, F::Count},
                        {"Wxjl_Qj_Qjrq", "结算日期"}};
    c << own;
    c << QList<GridColumn>{{"Wxjl_Qj_bz", "结算备注"}, {"Wxjl_Pg_Yg", "维修员工"}, {"Wxjl_Khmc", "客户名称", 0, F::Count},
                           {"Wxjl_Lxr", "联系人"}, {"Wxjl_Lxdh", "联系电话"}, {"Wxjl_Ch", "手机串号"}, {"Wxjl_Gzsm", "故障说明"},
                           // shown by the column chooser
                           {"Wxjl_Khwxztsm", "取机状态"}, {"Wxjl_Wg_Wgrq", "完成日期"}, {"Wxjl_Wg_Wgjbr", "完成经办人"},
                           {"Wxjl_Wg_bz", "完成备注"}, {"Wxjl_Pg_bz", "派工备注"}, {"Wxjl_jbr", "接机经办人"}};
    return c;
}
// These belong to the tail that lineColumns() adds, so one list serves both line tabs.
const QStringList kLinesHidden{"Wxjl_Khwxztsm", "Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_bz", "Wxjl_Pg_bz", "Wxjl_jbr"};

void hideColumns(DBGridEh* g, const QStringList& fields)
{
    for (const QString& f : fields) g->setColumnVisible(f, false);
}

} // namespace

// The lambda is called on the spot because the base class needs the finished Setup before this
// constructor's body runs.
TF_Wx_Wxjscx::TF_Wx_Wxjscx(QWidget* parent) : TRepairList([] {
    Setup s = listSetup(QStringLiteral("F_Wx_Wxjscx"), QStringLiteral("维修结算查询"));
    s.dateLabel = QStringLiteral("结算日期：");
    s.keepLayouts = false; // the orders grid only, below
    return s;
}(), parent)
{
    repair::Scope orders;
    orders.states = kSettled;
    orders.stageColumns = kStages;
    orders.periodColumn = QStringLiteral("Wxjl_Qj_Qjrq");
    // The addScope() calls must follow the order of enum Tab, since runQuery() addresses the data
    // sets by those numbers: orders 0, items 1, parts 2.
    DBGridEh1 = grid(addScope(QStringLiteral("维修结算单查询"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wxjs"), orders));
    DBGridEh1->setColumns(ordersColumns());
    hideColumns(DBGridEh1, kOrdersHidden);
    // The same scope is passed again to create the tab, but its rows come from queryLines(). A
    // change to the scope's conditions therefore has to be repeated in the SQL there.
    DBGridEh2 = grid(addScope(QStringLiteral("维修项目查询"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Wxxm"), orders));
    DBGridEh2->setColumns(lineColumns({{"Wxxmjl_Mc", "维修项目"}, {"Wxxmjl_Cb", "维修成本", 0, F::Sum, {}, K::Money},
                                       {"Wxxmjl_Je", "维修金额", 0, F::Sum, {}, K::Money}}));
    hideColumns(DBGridEh2, kLinesHidden);
    DBGridEh3 = grid(addScope(QStringLiteral("更换配件查询"), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Pj"), orders));
    DBGridEh3->setColumns(lineColumns({{"Wxxmjl_Mc", "配件名称"}, {"Wxjl_sl", "数量", 0, F::Sum},
                                       {"Wxxmjl_Je", "单价", 0, F::None, {}, K::Money}, {"zje", "总金额", 0, F::Sum, {}, K::Money}}));
    hideColumns(DBGridEh3, kLinesHidden);

    // the toolbar's export and print take the orders, whichever tab is shown
    SpeedButton10->disconnect(this);
    SpeedButton12->disconnect(this);
    connect(SpeedButton10, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh1); });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh1, windowTitle()); });
    finishSetup();
    // Runs after the columns are set and the default ones hidden, so the stored layout is applied
    // on top of the defaults. The file and section are the same as in SaveGridLayouts().
    DBGridEh1->RestoreGridLayoutIni(U_Public::SettingsPath(QStringLiteral("Grid.ini")), objectName());
}

// The tab number is ignored: all three lists are read again, so they match the same criteria when
// the user switches tabs.
void TF_Wx_Wxjscx::runQuery(int)
{
    TRepairList::runQuery(OrdersTab);
    queryLines(ItemsTab, 0);
    queryLines(PartsTab, 1);
}

// The kind is compared with b.Wxjl_zt and separates the lines: 0 gives repair items, 1 gives
// parts. A failed query is not reported to the caller.
void TF_Wx_Wxjscx::queryLines(int tab, int kind)
{
    // both tables have Wxjl_ID and Wxjl_Ch: every column is named with its table; the serial
    // shown and searched is the line's
    QStringList cols{"b.Wxjl_ID as Wxjl_ID", "b.Wxxmjl_ID as Wxxmjl_ID", "b.Wxxmjl_Mc as Wxxmjl_Mc", "b.Wxxmjl_Cb as Wxxmjl_Cb",
                     "b.Wxxmjl_Je as Wxxmjl_Je", "b.Wxxmjl_Bz as Wxxmjl_Bz", "b.Wxjl_zt as Wxjl_zt", "b.Wxjl_sl as Wxjl_sl",
                     "b.Wxjl_Ckmc as Wxjl_Ckmc", "b.Wxjl_Ch as Wxjl_Ch", "a.Wxjl_Ch as Wxjl_Sjch"};
    // Wxjl_ID and Wxjl_Ch are already in the list from the line table, and a second column of the
    // same name would be ambiguous. Both placeholders take the same name, so Wxjl_Qj_bz becomes
    // "a.Wxjl_Qj_bz as Wxjl_Qj_bz".
    for (const QString& c : repair::intakeColumns() + kStages)
        if (c != QLatin1String("Wxjl_ID") && c != QLatin1String("Wxjl_Ch")) cols << QStringLiteral("a.%1 as %1").arg(c);
    cols << repair::warrantyColumn() << repair::routeColumn() << repair::stateColumn(kSettled);
    // Quantity times unit price, so 3 pieces at 20 give 60. Only the parts grid has a column for
    // it.
    if (kind == 1) cols << QStringLiteral("b.Wxjl_sl * b.Wxxmjl_Je as zje");
    // The inner join returns one row per line: an order with three parts appears three times, and
    // one without lines of this kind does not appear. The record count in the footer therefore
    // counts lines, not orders.
    QString sql = QStringLiteral("select %1 from Wxxmjl b inner join Wxjl a on a.Wxjl_ID = b.Wxjl_ID where a.Wxjl_Khwxzt = %2 and b.Wxjl_zt = %3")
                      .arg(cols.join(QStringLiteral(", ")))
                      .arg(int(repair::Settled))
                      .arg(kind);
    // Appended without a joining word, unlike the text condition below, which gets its " and "
    // here. The column needs the prefix a. because the period applies to the order's settlement.
    sql += periodFilter(QStringLiteral("a.Wxjl_Qj_Qjrq"));
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("a.Wxjl_ID"), QStringLiteral("a.Wxjl_Khmc"), QStringLiteral("a.Wxjl_Lxdh"),
                                                       QStringLiteral("b.Wxjl_Ch")});
    // Without the right to all branches, the lines are limited by the branch of their order.
    if (!U_Public::HasRight(tp::Rights::RepairAllBranches)) sql += QStringLiteral(" and a.Chain_ID = ") + U_Public::QuotedStr(U_Public::Chain_ID);
    U_Public::Select_SQL(sql, *dataSet(tab));
}

// Replaces the base class's saving, matching keepLayouts = false in the constructor. Only
// tp::Exception is caught; it becomes a warning.
void TF_Wx_Wxjscx::SaveGridLayouts()
{
    try {
        DBGridEh1->SaveGridLayoutIni(U_Public::SettingsPath(QStringLiteral("Grid.ini")), objectName());
    } catch (const tp::Exception& e) {
        // the window still closes
        tp::Msg::Warning(e.message());
    }
}
