#include "TF_Wx_Pg.h"

#include "TF_Wx_PgAdd.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/PostingKey.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QPushButton>

namespace {
const char* const kDispatchColumns[] = {"Wxjl_Pg_rq", "Wxjl_Pg_Yg", "Wxjl_Pg_bz"};
}

TF_Wx_Pg::TF_Wx_Pg(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Pg"), QStringLiteral("维修派工")), parent)
{
    repair::Scope s;
    s.routes = repair::ShopRoutes;
    s.states = {{repair::Dispatched, QStringLiteral("已派工")}, {repair::Estimated, QStringLiteral("已估价未派工")}};
    s.filter = {{QStringLiteral("已估价未派工"), repair::Estimated}, {QStringLiteral("已派工"), repair::Dispatched}};
    s.stageColumns = {"Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_bz", "Wxjl_Gj_Wxxm", "Wxjl_Gj_Cb", "Wxjl_Gj_Je",
                      "Wxjl_Pg_rq",   "Wxjl_Pg_Yg",    "Wxjl_Pg_bz"};
    const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
    DBGridEh1 = grid(t);
    CDS_Wx = dataSet(t);
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh1->setColumns(QList<GridColumn>{{"Wxjl_ID", "单据信息|维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "单据信息|添加日期", 0, F::Count},
                           {"Wxjl_Khwxztsm", "维修派工信息|派工状态"}, {"Wxjl_Pg_rq", "维修派工信息|派工日期"},
                           {"Wxjl_Pg_Yg", "维修派工信息|维修员工"},   {"Wxjl_Pg_bz", "维修派工信息|备注信息"},
                           {"Wxjl_Gj_Gjrq", "维修估价信息|估价日期"}, {"Wxjl_Gj_Gjjbr", "维修估价信息|经办人"},
                           {"Wxjl_Gj_Cb", "维修估价信息|维修成本", 0, F::None, {}, K::Money},
                           {"Wxjl_Gj_Je", "维修估价信息|维修金额", 0, F::None, {}, K::Money}, {"Wxjl_Gj_Wxxm", "维修估价信息|维修项目或配件"},
                           {"Wxjl_Gj_bz", "维修估价信息|备注信息"}} + orderColumns());
    // on the toolbar only: the grid has no context menu here
    SpeedButton_Add = command("SpeedButton_Add", QStringLiteral("添加派工"), [this] { Add(); });
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", QStringLiteral("取消派工"), [this] { CancelDispatch(); });
    DBGridEh1->setContextMenuPolicy(Qt::NoContextMenu);
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (!hasRow()) return;
        if (shown().state == repair::Estimated) Add();
        else if (shown().state == repair::Dispatched) Modify();
    });
    finishSetup();
}

void TF_Wx_Pg::openDialog(bool change)
{
    const repair::Shown order = shown();
    TF_Wx_PgAdd d(this);
    d.fill(row(), order, change);
    d.exec();
    requery(order.id);
}

void TF_Wx_Pg::Add()
{
    if (!hasRow() || refuse(repair::Estimated, QStringLiteral("已派工的记录不能再派工了！"))) return;
    openDialog(false);
}

void TF_Wx_Pg::Modify()
{
    if (!hasRow() || refuse(repair::Dispatched, QStringLiteral("未派工的记录不能修改！"))) return;
    openDialog(true);
}

void TF_Wx_Pg::CancelDispatch()
{
    if (!hasRow() || refuse(repair::Dispatched, QStringLiteral("未派工的记录不能取消！"))) return;
    if (!tp::Msg::Question(QStringLiteral("是否要取消该维修派工记录吗?"))) return;
    const repair::Shown order = shown();
    // the server puts the parts back and the order to 4, refusing any other state; the columns follow, guarded on 4
    // the undo of the issue runs with the normal cursor, as the issue does
    if (m_undoOrder != order.id) {
        m_undoOrder = order.id;
        m_undoKey.clear();
    }
    if (U_Public::ServerCall(U_Public::Prefix{U_Public::PostingPrefix, U_Public::CallCursor::Normal}, &TServerMethods1Client::Delete_WxPj, order.id,
                             tp::keepPostingKey(m_undoKey))) {
        m_undoOrder.clear();
        m_undoKey.clear();
        QStringList cols;
        for (const char* c : kDispatchColumns) cols << QString::fromLatin1(c);
        repair::move(repair::Shown{order.id, repair::Estimated, order.routes}, repair::Estimated, repair::cleared(cols));
    }
    requery(order.id);
}
