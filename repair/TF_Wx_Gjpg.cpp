/*
 * Sets up the shared repair list as a one-tab screen over in-shop orders that are Registered or
 * Estimated. The constructor describes the work as data: a scope for the orders listed and a stage
 * for the step between the two states, with TF_Wx_GjAdd as its dialog. The base list then drives
 * adding, changing and cancelling from that description.
 */
#include "TF_Wx_Gjpg.h"

#include "TF_Wx_GjAdd.h"

#include "protocol/StatementsRepair.h"
#include "server_access/U_Public_Net.h"

TF_Wx_Gjpg::TF_Wx_Gjpg(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Gjpg"), QStringLiteral("维修估价")), parent)
{
    using namespace repair;
    const Scope scope{.routes = ShopRoutes,
                      .states = {{Registered, QStringLiteral("已登记待估价")}, {Estimated, QStringLiteral("已估价")}},
                      .filter = {{QStringLiteral("已登记未估价"), Registered}, {QStringLiteral("已估价"), Estimated}},
                      .stageColumns = EstimateGroup.all()};
    // Forward is Registered to Estimated, and a cancel takes the same step back. The cancel clears
    // the EstimateGroup columns on the order itself, while the estimate's lines are kept apart and
    // need their own delete by order id.
    const Stage estimate{.from = Registered,
                         .to = Estimated,
                         .dialog = dialogOf<TF_Wx_GjAdd>(),
                         .moveRefusal = QStringLiteral("已估价的记录不能再估价了！"),
                         .modifyRefusal = QStringLiteral("未估价的记录不能修改！"),
                         .cancelRefusal = QStringLiteral("未估价的记录不能取消！"),
                         .cancelQuestion = QStringLiteral("是否要取消该维修估价记录吗?"),
                         .cleared = EstimateGroup,
                         .cancelBy = &tp::Statements::repair::estimateCancel,
                         // the lines go only with the state, which went back first
                         .afterCancel = [](const Shown& order) { U_Public::Exec_SQL(tp::Statements::repair::estimateLinesClear, {order.id}); }};
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), scope, estimate, QStringLiteral("维修估价信息|估价状态"),
             columns::estimate(false));
    addStageCommands({.move = QStringLiteral("添加估价"), .cancel = QStringLiteral("取消估价")});
    finishSetup();
}
