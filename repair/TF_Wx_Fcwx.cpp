/*
 * Sets up the shared repair list for sending orders to a repair point. The constructor describes
 * the stage as data (states, filters, columns, texts, statements) and hands it to TRepairList,
 * whose finishSetup is called at the end. Sending one order goes through the base's moveOn;
 * SendMany opens the batch dialog instead.
 */
#include "TF_Wx_Fcwx.h"

#include "TF_Wx_FcwxAdd.h"
#include "TF_Wx_Plfc.h"

#include "protocol/StatementsRepair.h"

#include <QMenu>
#include <QPushButton>

TF_Wx_Fcwx::TF_Wx_Fcwx(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Fcwx"), QStringLiteral("返厂(维修点)维修登记")), parent)
{
    using namespace repair;
    // The list covers two states: Registered, still to be sent, and Sent. The filter offers the
    // same two.
    Scope scope{.routes = PointRoutes,
                .states = {{Registered, QStringLiteral("已登记待返厂")}, {Sent, QStringLiteral("已返厂")}},
                .filter = {{QStringLiteral("已登记待返厂"), Registered}, {QStringLiteral("已返厂"), Sent}},
                .filterDropDown = true,
                .filterLabel = QStringLiteral("返厂状态："),
                .stageColumns = SendGroup.all()};
    AdvComboBox_Wxd = addPointFilter(scope);
    // The refusals split by state: a Sent order cannot be sent again, while a Registered one has
    // no sending to modify or cancel.
    const Stage send{.from = Registered,
                     .to = Sent,
                     .dialog = dialogOf<TF_Wx_FcwxAdd>(),
                     .moveRefusal = QStringLiteral("已返厂的记录不能再返厂了！"),
                     .modifyRefusal = QStringLiteral("待返厂的记录不能修改！"),
                     .cancelRefusal = QStringLiteral("待返厂的记录不能返厂取消！"),
                     .cancelQuestion = QStringLiteral("是否确定要取消返厂记录吗?"),
                     .cleared = SendGroup,
                     .cancelBy = &tp::Statements::repair::sendCancel};
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), scope, send, QStringLiteral("返厂(维修点)信息|返厂状态"),
             {{"Wxjl_Fc_Fcrq", "返厂(维修点)信息|返厂时间"}, {"Wxjl_Fc_Wxdmc", "返厂(维修点)信息|维修点名称"},
              {"Wxjl_Fc_Wxdlxr", "返厂(维修点)信息|联系人"}, {"Wxjl_Fc_Wxdlxdh", "返厂(维修点)信息|联系电话"},
              {"Wxjl_Fc_Wxdlxdz", "返厂(维修点)信息|联系地址"}, {"Wxjl_Fc_jbr", "返厂(维修点)信息|经办人"}});
    auto* sendMenu = new QMenu(this);
    sendMenu->setObjectName(QStringLiteral("PopupMenu_Send"));
    N_Single = sendMenu->addAction(QStringLiteral("单个返厂"), this, &TRepairList::moveOn);
    N_Batch = sendMenu->addAction(QStringLiteral("批量返厂"), this, &TF_Wx_Fcwx::SendMany);
    // on the toolbar only: the grid has no context menu here
    addStageCommands({.moveName = "SpeedButton_Send", .move = QStringLiteral("返厂"), .cancel = QStringLiteral("返厂取消"), .gridMenu = false,
                      .moveMenu = sendMenu});
    // A second name for the same button, not a second widget.
    SpeedButton_Send = SpeedButton_Add;
    finishSetup();
}

void TF_Wx_Fcwx::SendMany()
{
    TF_Wx_Plfc d(this);
    d.exec();
    // Runs whatever exec returned, so the list shows the state after the batch dialog in either
    // case.
    Query();
}
