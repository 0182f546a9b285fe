#include "TF_Wx_Fcwx.h"

#include "TF_Wx_FcwxAdd.h"
#include "TF_Wx_Plfc.h"

#include <QMenu>
#include <QPushButton>

TF_Wx_Fcwx::TF_Wx_Fcwx(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Fcwx"), QStringLiteral("返厂(维修点)维修登记")), parent)
{
    repair::Scope s;
    s.routes = repair::PointRoutes;
    s.states = {{repair::Registered, QStringLiteral("已登记待返厂")}, {repair::Sent, QStringLiteral("已返厂")}};
    s.filter = {{QStringLiteral("已登记待返厂"), repair::Registered}, {QStringLiteral("已返厂"), repair::Sent}};
    s.stageColumns = repair::SendGroup.all();
    s.filterDropDown = true;
    s.filterLabel = QStringLiteral("返厂状态：");
    AdvComboBox_Wxd = addPointFilter(s);
    repair::Stage send;
    send.from = repair::Registered;
    send.to = repair::Sent;
    send.dialog = repair::dialogOf<TF_Wx_FcwxAdd>();
    send.moveRefusal = QStringLiteral("已返厂的记录不能再返厂了！");
    send.modifyRefusal = QStringLiteral("待返厂的记录不能修改！");
    send.cancelRefusal = QStringLiteral("待返厂的记录不能返厂取消！");
    send.cancelQuestion = QStringLiteral("是否确定要取消返厂记录吗?");
    send.cleared = repair::SendGroup;
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s, send, QStringLiteral("返厂(维修点)信息|返厂状态"),
             {{"Wxjl_Fc_Fcrq", "返厂(维修点)信息|返厂时间"}, {"Wxjl_Fc_Wxdmc", "返厂(维修点)信息|维修点名称"},
              {"Wxjl_Fc_Wxdlxr", "返厂(维修点)信息|联系人"}, {"Wxjl_Fc_Wxdlxdh", "返厂(维修点)信息|联系电话"},
              {"Wxjl_Fc_Wxdlxdz", "返厂(维修点)信息|联系地址"}, {"Wxjl_Fc_jbr", "返厂(维修点)信息|经办人"}});
    auto* sendMenu = new QMenu(this);
    sendMenu->setObjectName(QStringLiteral("PopupMenu_Send"));
    N_Single = sendMenu->addAction(QStringLiteral("单个返厂"), this, &TRepairList::moveOn);
    N_Batch = sendMenu->addAction(QStringLiteral("批量返厂"), this, &TF_Wx_Fcwx::SendMany);
    repair::Commands c;
    c.moveName = "SpeedButton_Send";
    c.move = QStringLiteral("返厂");
    c.cancel = QStringLiteral("返厂取消");
    c.moveMenu = sendMenu;
    // on the toolbar only: the grid has no context menu here
    c.gridMenu = false;
    addStageCommands(c);
    SpeedButton_Send = SpeedButton_Add;
    finishSetup();
}

void TF_Wx_Fcwx::SendMany()
{
    TF_Wx_Plfc d(this);
    d.exec();
    Query();
}
