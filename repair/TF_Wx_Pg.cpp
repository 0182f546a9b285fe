#include "TF_Wx_Pg.h"

#include "TF_Wx_PgAdd.h"

#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

namespace {

// The server puts the parts back and the order to 4, refusing any other state; the undo of the
// issue runs with the normal cursor, as the issue does.
bool undoIssue(const repair::Shown& order)
{
    return U_Public::ServerCall(U_Public::Prefix{U_Public::PostingPrefix, U_Public::CallCursor::Normal}, &TServerMethods1Client::Delete_WxPj, order.id);
}

} // namespace

TF_Wx_Pg::TF_Wx_Pg(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Pg"), QStringLiteral("维修派工")), parent)
{
    repair::Scope s;
    s.routes = repair::ShopRoutes;
    s.states = {{repair::Dispatched, QStringLiteral("已派工")}, {repair::Estimated, QStringLiteral("已估价未派工")}};
    s.filter = {{QStringLiteral("已估价未派工"), repair::Estimated}, {QStringLiteral("已派工"), repair::Dispatched}};
    s.stageColumns = repair::EstimateGroup.all() + repair::DispatchGroup.all();
    repair::Stage d;
    d.from = repair::Estimated;
    d.to = repair::Dispatched;
    d.dialog = repair::dialogOf<TF_Wx_PgAdd>();
    d.moveRefusal = QStringLiteral("已派工的记录不能再派工了！");
    d.modifyRefusal = QStringLiteral("未派工的记录不能修改！");
    d.cancelRefusal = QStringLiteral("未派工的记录不能取消！");
    d.cancelQuestion = QStringLiteral("是否要取消该维修派工记录吗?");
    d.cleared = repair::DispatchGroup;
    d.undo = undoIssue;
    // only an estimated order is listed here; the list opens empty until a query
    d.emptyList = QStringLiteral("没有可派工的维修单：店内维修的单据估价后才列在这里，请先在“维修估价”中估价，再查询！");
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s, d, QStringLiteral("维修派工信息|派工状态"),
             repair::columns::dispatch() + repair::columns::estimate(false));
    repair::Commands c;
    c.move = QStringLiteral("添加派工");
    c.cancel = QStringLiteral("取消派工");
    // on the toolbar only: the grid has no context menu here
    c.gridMenu = false;
    addStageCommands(c);
    finishSetup();
}
