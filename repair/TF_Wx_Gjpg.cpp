#include "TF_Wx_Gjpg.h"

#include "TF_Wx_GjAdd.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QPushButton>

TF_Wx_Gjpg::TF_Wx_Gjpg(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Gjpg"), QStringLiteral("维修估价")), parent)
{
    repair::Scope s;
    s.routes = repair::ShopRoutes;
    s.states = {{repair::Registered, QStringLiteral("已登记待估价")}, {repair::Estimated, QStringLiteral("已估价")}};
    s.filter = {{QStringLiteral("已登记未估价"), repair::Registered}, {QStringLiteral("已估价"), repair::Estimated}};
    s.stageColumns = {"Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_bz", "Wxjl_Gj_Wxxm", "Wxjl_Gj_Cb", "Wxjl_Gj_Je"};
    const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
    DBGridEh1 = grid(t);
    CDS_Wx = dataSet(t);
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh1->setColumns(QList<GridColumn>{{"Wxjl_ID", "单据信息|维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "单据信息|添加日期", 0, F::Count},
                           {"Wxjl_Khwxztsm", "维修估价信息|估价状态"}, {"Wxjl_Gj_Gjrq", "维修估价信息|估价日期"},
                           {"Wxjl_Gj_Gjjbr", "维修估价信息|经办人"}, {"Wxjl_Gj_Cb", "维修估价信息|维修成本", 0, F::None, {}, K::Money},
                           {"Wxjl_Gj_Je", "维修估价信息|维修金额", 0, F::None, {}, K::Money}, {"Wxjl_Gj_Wxxm", "维修估价信息|维修项目或配件"},
                           {"Wxjl_Gj_bz", "维修估价信息|备注信息"}} + orderColumns());
    SpeedButton_Add = command("SpeedButton_Add", QStringLiteral("添加估价"), [this] { Add(); });
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", QStringLiteral("取消估价"), [this] { CancelEstimate(); });
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (!hasRow()) return;
        if (shown().state == repair::Registered) Add();
        else if (shown().state == repair::Estimated) Modify();
    });
    finishSetup();
}

void TF_Wx_Gjpg::openDialog(bool change)
{
    const repair::Shown order = shown();
    TF_Wx_GjAdd d(this);
    d.fill(row(), order, change);
    d.exec();
    requery(order.id);
}

void TF_Wx_Gjpg::Add()
{
    if (!hasRow() || refuse(repair::Registered, QStringLiteral("已估价的记录不能再估价了！"))) return;
    openDialog(false);
}

void TF_Wx_Gjpg::Modify()
{
    if (!hasRow() || refuse(repair::Estimated, QStringLiteral("未估价的记录不能修改！"))) return;
    openDialog(true);
}

void TF_Wx_Gjpg::CancelEstimate()
{
    if (!hasRow() || refuse(repair::Estimated, QStringLiteral("未估价的记录不能取消！"))) return;
    if (!tp::Msg::Question(QStringLiteral("是否要取消该维修估价记录吗?"))) return;
    const repair::Shown order = shown();
    // the state goes back first, checked; the lines go only with it
    if (repair::move(order, repair::Registered,
                     repair::cleared({"Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_bz", "Wxjl_Gj_Wxxm"}, {"Wxjl_Gj_Cb", "Wxjl_Gj_Je"})) ==
        repair::Moved::Done)
        U_Public::Exec_SQL(QStringLiteral("delete from Wxxmjl where Wxjl_ID = %1 and exists (select 1 from Wxjl where Wxjl_ID = %1 and Wxjl_Khwxzt = 0)")
                               .arg(U_Public::QuotedStr(order.id)));
    requery(order.id);
}
