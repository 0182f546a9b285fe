#include "TF_Wx_Fcwx.h"

#include "SendBox.h"
#include "TF_Wx_FcwxAdd.h"
#include "TF_Wx_Plfc.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

TF_Wx_Fcwx::TF_Wx_Fcwx(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Fcwx"), QStringLiteral("返厂(维修点)维修登记")), parent)
{
    repair::Scope s;
    s.routes = repair::PointRoutes;
    s.states = {{repair::Registered, QStringLiteral("已登记待返厂")}, {repair::Sent, QStringLiteral("已返厂")}};
    s.filter = {{QStringLiteral("已登记待返厂"), repair::Registered}, {QStringLiteral("已返厂"), repair::Sent}};
    s.stageColumns = {"Wxjl_Fc_Fcrq", "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz"};
    s.filterDropDown = true;
    s.filterLabel = QStringLiteral("返厂状态：");
    AdvComboBox_Wxd = addPointFilter(s);
    const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
    DBGridEh1 = grid(t);
    CDS_Wx = dataSet(t);
    using F = FooterValueType;
    DBGridEh1->setColumns(QList<GridColumn>{{"Wxjl_ID", "单据信息|维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "单据信息|添加日期", 0, F::Count},
                           {"Wxjl_Khwxztsm", "返厂(维修点)信息|返厂状态"}, {"Wxjl_Fc_Fcrq", "返厂(维修点)信息|返厂时间"},
                           {"Wxjl_Fc_Wxdmc", "返厂(维修点)信息|维修点名称"}, {"Wxjl_Fc_Wxdlxr", "返厂(维修点)信息|联系人"},
                           {"Wxjl_Fc_Wxdlxdh", "返厂(维修点)信息|联系电话"}, {"Wxjl_Fc_Wxdlxdz", "返厂(维修点)信息|联系地址"},
                           {"Wxjl_Fc_jbr", "返厂(维修点)信息|经办人"}} + orderColumns());
    // on the toolbar only: the grid has no context menu here
    SpeedButton_Send = command("SpeedButton_Send", QStringLiteral("返厂"), [] {});
    auto* sendMenu = new QMenu(SpeedButton_Send);
    sendMenu->setObjectName(QStringLiteral("PopupMenu_Send"));
    N_Single = sendMenu->addAction(QStringLiteral("单个返厂"), this, &TF_Wx_Fcwx::SendOne);
    N_Batch = sendMenu->addAction(QStringLiteral("批量返厂"), this, &TF_Wx_Fcwx::SendMany);
    SpeedButton_Send->setMenu(sendMenu);
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", QStringLiteral("返厂取消"), [this] { CancelSending(); });
    DBGridEh1->setContextMenuPolicy(Qt::NoContextMenu);
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (!hasRow()) return;
        if (shown().state == repair::Registered) SpeedButton_Send->showMenu();
        else if (shown().state == repair::Sent) Modify();
    });
    finishSetup();
}

void TF_Wx_Fcwx::openDialog(bool change)
{
    const repair::Shown order = shown();
    TF_Wx_FcwxAdd d(this);
    d.fill(row(), order, change);
    d.exec();
    requery(order.id);
}

void TF_Wx_Fcwx::SendOne()
{
    if (!hasRow() || refuse(repair::Registered, QStringLiteral("已返厂的记录不能再返厂了！"))) return;
    openDialog(false);
}

void TF_Wx_Fcwx::SendMany()
{
    TF_Wx_Plfc d(this);
    d.exec();
    Query();
}

void TF_Wx_Fcwx::Modify()
{
    if (!hasRow() || refuse(repair::Sent, QStringLiteral("待返厂的记录不能修改！"))) return;
    openDialog(true);
}

void TF_Wx_Fcwx::CancelSending()
{
    cancelMove(repair::Sent, repair::Registered, QStringLiteral("待返厂的记录不能返厂取消！"), QStringLiteral("是否确定要取消返厂记录吗?"),
               TSendBox::clearedColumns());
}
