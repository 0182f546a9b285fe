#include "TF_Wx_Pg.h"

#include "TF_Wx_PgAdd.h"

#include "protocol/StatementsRepair.h"
#include "server_access/PostingKey.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

// The server puts the parts back and the order to 4, refusing any other state; the undo of the
// issue runs with the normal cursor, as the issue does. Its posting key is kept for its order until
// the undo is answered, so that a retry after a lost answer is answered as done.
bool TF_Wx_Pg::undoIssue(const repair::Shown& order)
{
    if (m_undo.order != order.id) m_undo = {order.id, QString()};
    const bool done = U_Public::ServerCall(U_Public::Prefix{U_Public::PostingPrefix, U_Public::CallCursor::Normal}, &TServerMethods1Client::Delete_WxPj,
                                           order.id, tp::keepPostingKey(m_undo.key));
    if (done) m_undo = {};
    return done;
}

TF_Wx_Pg::TF_Wx_Pg(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Pg"), QStringLiteral("维修派工")), parent)
{
    using namespace repair;
    const Scope scope{.routes = ShopRoutes,
                      .states = {{Dispatched, QStringLiteral("已派工")}, {Estimated, QStringLiteral("已估价未派工")}},
                      .filter = {{QStringLiteral("已估价未派工"), Estimated}, {QStringLiteral("已派工"), Dispatched}},
                      .stageColumns = EstimateGroup.all() + DispatchGroup.all()};
    const Stage dispatch{.from = Estimated,
                         .to = Dispatched,
                         .dialog = dialogOf<TF_Wx_PgAdd>(),
                         .moveRefusal = QStringLiteral("已派工的记录不能再派工了！"),
                         .modifyRefusal = QStringLiteral("未派工的记录不能修改！"),
                         .cancelRefusal = QStringLiteral("未派工的记录不能取消！"),
                         .cancelQuestion = QStringLiteral("是否要取消该维修派工记录吗?"),
                         .cleared = DispatchGroup,
                         .cancelBy = &tp::Statements::repair::dispatchCancel,
                         .undo = [this](const Shown& order) { return undoIssue(order); },
                         // only an estimated order is listed here, and the list opens empty until a query
                         .emptyList = QStringLiteral("没有可派工的维修单：店内维修的单据估价后才列在这里，请先在“维修估价”中估价，再查询！")};
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), scope, dispatch, QStringLiteral("维修派工信息|派工状态"),
             columns::dispatch() + columns::estimate(false));
    // on the toolbar only: the grid has no context menu here
    addStageCommands({.move = QStringLiteral("添加派工"), .cancel = QStringLiteral("取消派工"), .gridMenu = false});
    finishSetup();
}
