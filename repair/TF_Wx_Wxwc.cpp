#include "TF_Wx_Wxwc.h"

#include "TF_Wx_WxwcAdd.h"

TF_Wx_Wxwc::TF_Wx_Wxwc(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Wxwc"), QStringLiteral("维修完成")), parent)
{
    repair::Scope s;
    s.routes = repair::ShopRoutes;
    s.states = {{repair::Dispatched, QStringLiteral("已派工未完成")}, {repair::Completed, QStringLiteral("已完成")}};
    s.filter = {{QStringLiteral("已派工未完成"), repair::Dispatched}, {QStringLiteral("已完成"), repair::Completed}};
    s.stageColumns = repair::EstimateGroup.all() + repair::DispatchGroup.all() + repair::CompletionGroup.all();
    repair::Stage w;
    w.from = repair::Dispatched;
    w.to = repair::Completed;
    w.dialog = repair::dialogOf<TF_Wx_WxwcAdd>();
    w.moveRefusal = QStringLiteral("已完工的记录不能再添加完工了！");
    w.modifyRefusal = QStringLiteral("未完工的记录不能修改！");
    w.cancelRefusal = QStringLiteral("未完工的记录不能取消！");
    w.cancelQuestion = QStringLiteral("是否要取消该维修完工记录吗?");
    // the parts issue stays as it is
    w.cleared = repair::CompletionGroup;
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s, w, QStringLiteral("维修完成信息|完成状态"),
             repair::columns::completion() + repair::columns::dispatch() + repair::columns::estimate(true));
    repair::Commands c;
    c.move = QStringLiteral("添加完工");
    c.cancel = QStringLiteral("取消完工");
    c.doubleClick = false;
    c.smsState = repair::Completed;
    addStageCommands(c);
    finishSetup();
}
