#include "TF_Wx_Gjpg.h"

#include "TF_Wx_GjAdd.h"

#include "server_access/U_Public_Net.h"

TF_Wx_Gjpg::TF_Wx_Gjpg(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Gjpg"), QStringLiteral("维修估价")), parent)
{
    repair::Scope s;
    s.routes = repair::ShopRoutes;
    s.states = {{repair::Registered, QStringLiteral("已登记待估价")}, {repair::Estimated, QStringLiteral("已估价")}};
    s.filter = {{QStringLiteral("已登记未估价"), repair::Registered}, {QStringLiteral("已估价"), repair::Estimated}};
    s.stageColumns = repair::EstimateGroup.all();
    repair::Stage e;
    e.from = repair::Registered;
    e.to = repair::Estimated;
    e.dialog = repair::dialogOf<TF_Wx_GjAdd>();
    e.moveRefusal = QStringLiteral("已估价的记录不能再估价了！");
    e.modifyRefusal = QStringLiteral("未估价的记录不能修改！");
    e.cancelRefusal = QStringLiteral("未估价的记录不能取消！");
    e.cancelQuestion = QStringLiteral("是否要取消该维修估价记录吗?");
    e.cleared = repair::EstimateGroup;
    // the lines go only with the state, which went back first
    e.afterCancel = [](const repair::Shown& order) {
        U_Public::Exec_SQL(QStringLiteral("delete from Wxxmjl where Wxjl_ID = %1 and exists (select 1 from Wxjl where Wxjl_ID = %1 and Wxjl_Khwxzt = %2)")
                               .arg(U_Public::QuotedStr(order.id))
                               .arg(repair::Registered));
    };
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s, e, QStringLiteral("维修估价信息|估价状态"),
             repair::columns::estimate(false));
    repair::Commands c;
    c.move = QStringLiteral("添加估价");
    c.cancel = QStringLiteral("取消估价");
    addStageCommands(c);
    finishSetup();
}
