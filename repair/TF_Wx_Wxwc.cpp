#include "TF_Wx_Wxwc.h"

#include "TF_Wx_WxwcAdd.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QPushButton>

TF_Wx_Wxwc::TF_Wx_Wxwc(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Wxwc"), QStringLiteral("维修完成")), parent)
{
    repair::Scope s;
    s.routes = repair::ShopRoutes;
    s.states = {{repair::Dispatched, QStringLiteral("已派工未完成")}, {repair::Completed, QStringLiteral("已完成")}};
    s.filter = {{QStringLiteral("已派工未完成"), repair::Dispatched}, {QStringLiteral("已完成"), repair::Completed}};
    s.stageColumns = {"Wxjl_Gj_Gjrq",  "Wxjl_Gj_Gjjbr", "Wxjl_Gj_bz", "Wxjl_Gj_Wxxm", "Wxjl_Gj_Cb", "Wxjl_Gj_Je", "Wxjl_Pg_rq",
                      "Wxjl_Pg_Yg",    "Wxjl_Pg_bz",    "Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_bz", "Wxjl_Wg_cb", "Wxjl_Wg_je"};
    const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
    DBGridEh1 = grid(t);
    CDS_Wx = dataSet(t);
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh1->setColumns(QList<GridColumn>{{"Wxjl_ID", "单据信息|维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "单据信息|添加日期", 0, F::Count},
                           {"Wxjl_Khwxztsm", "维修完成信息|完成状态"}, {"Wxjl_Wg_Wgrq", "维修完成信息|完成日期"},
                           {"Wxjl_Wg_Wgjbr", "维修完成信息|经办人"},
                           {"Wxjl_Wg_cb", "维修完成信息|维修成本", 0, F::None, {}, K::Money},
                           {"Wxjl_Wg_je", "维修完成信息|维修金额", 0, F::None, {}, K::Money}, {"Wxjl_Wg_bz", "维修完成信息|备注信息"},
                           {"Wxjl_Pg_rq", "维修派工信息|派工日期"},   {"Wxjl_Pg_Yg", "维修派工信息|维修员工"},
                           {"Wxjl_Pg_bz", "维修派工信息|备注信息"},   {"Wxjl_Gj_Gjrq", "维修估价信息|估价日期"},
                           {"Wxjl_Gj_Gjjbr", "维修估价信息|经办人"},   {"Wxjl_Gj_Wxxm", "维修估价信息|维修项目或配件"},
                           {"Wxjl_Gj_Cb", "维修估价信息|维修成本", 0, F::None, {}, K::Money},
                           {"Wxjl_Gj_Je", "维修估价信息|维修金额", 0, F::None, {}, K::Money}, {"Wxjl_Gj_bz", "维修估价信息|备注信息"}} + orderColumns());
    SpeedButton_Add = command("SpeedButton_Add", QStringLiteral("添加完工"), [this] { Add(); });
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", QStringLiteral("取消完工"), [this] { CancelCompletion(); });
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    N_Sms = addSmsCommand(t, repair::Completed);
    finishSetup();
}

void TF_Wx_Wxwc::openDialog(bool change)
{
    const repair::Shown order = shown();
    TF_Wx_WxwcAdd d(this);
    d.fill(row(), order, change);
    d.exec();
    requery(order.id);
}

void TF_Wx_Wxwc::Add()
{
    if (!hasRow() || refuse(repair::Dispatched, QStringLiteral("已完工的记录不能再添加完工了！"))) return;
    openDialog(false);
}

void TF_Wx_Wxwc::Modify()
{
    if (!hasRow() || refuse(repair::Completed, QStringLiteral("未完工的记录不能修改！"))) return;
    openDialog(true);
}

void TF_Wx_Wxwc::CancelCompletion()
{
    // the parts issue stays as it is
    cancelMove(repair::Completed, repair::Dispatched, QStringLiteral("未完工的记录不能取消！"), QStringLiteral("是否要取消该维修完工记录吗?"),
               repair::cleared({"Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_bz"}, {"Wxjl_Wg_cb", "Wxjl_Wg_je"}));
}
