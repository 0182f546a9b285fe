/*
 * Sets up the list of dispatched and completed in-shop orders for TRepairList. The Scope selects
 * the orders and the columns to load, and the Stage describes the step from Dispatched to
 * Completed with its dialog, refusals and cancel statement.
 */
#include "TF_Wx_Wxwc.h"

#include "TF_Wx_WxwcAdd.h"

#include "protocol/StatementsRepair.h"

TF_Wx_Wxwc::TF_Wx_Wxwc(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Wxwc"), QStringLiteral("维修完成")), parent)
{
    using namespace repair;
    // Estimate and dispatch columns are loaded beside the completion ones, because the grid below
    // shows all three groups.
    const Scope scope{.routes = ShopRoutes,
                      .states = {{Dispatched, QStringLiteral("已派工未完成")}, {Completed, QStringLiteral("已完成")}},
                      .filter = {{QStringLiteral("已派工未完成"), Dispatched}, {QStringLiteral("已完成"), Completed}},
                      .stageColumns = EstimateGroup.all() + DispatchGroup.all() + CompletionGroup.all()};
    // the cancel leaves the parts issue as it is
    const Stage completion{.from = Dispatched,
                           .to = Completed,
                           .dialog = dialogOf<TF_Wx_WxwcAdd>(),
                           .moveRefusal = QStringLiteral("已完工的记录不能再添加完工了！"),
                           .modifyRefusal = QStringLiteral("未完工的记录不能修改！"),
                           .cancelRefusal = QStringLiteral("未完工的记录不能取消！"),
                           .cancelQuestion = QStringLiteral("是否要取消该维修完工记录吗?"),
                           .cleared = CompletionGroup,
                           .cancelBy = &tp::Statements::repair::completionCancel};
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), scope, completion, QStringLiteral("维修完成信息|完成状态"),
             columns::completion() + columns::dispatch() + columns::estimate(true));
    // Double-click is switched off for this list, so a change has to be started by its command.
    // The SMS is tied to the state Completed.
    addStageCommands({.move = QStringLiteral("添加完工"), .cancel = QStringLiteral("取消完工"), .doubleClick = false, .smsState = Completed});
    finishSetup();
}
