#include "TF_Wx_Scfh.h"

#include "TF_Wx_Fcfh.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"

#include <QPushButton>

TF_Wx_Scfh::TF_Wx_Scfh(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Scfh"), QStringLiteral("送厂返回")), parent)
{
    repair::Scope s;
    s.routes = repair::PointRoutes;
    s.states = {{repair::Back, QStringLiteral("送厂已返回")}, {repair::Sent, QStringLiteral("已返厂未返回")}};
    s.filter = {{QStringLiteral("送厂未返回"), repair::Sent}, {QStringLiteral("已返回"), repair::Back}};
    s.stageColumns = {"Wxjl_Fc_Fcrq", "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz",
                      "Wxjl_Fh_Fhrq", "Wxjl_Fh_jbr",   "Wxjl_Fh_je",     "Wxjl_Fh_cb",      "Wxjl_Fh_bz",      "Wxjl_Fh_wxcs", "Wxjl_Fh_ch"};
    s.filterDropDown = true;
    s.filterLabel = QStringLiteral("返厂状态：");
    AdvComboBox_Wxd = addPointFilter(s);
    const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
    DBGridEh1 = grid(t);
    CDS_Wx = dataSet(t);
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh1->setColumns(QList<GridColumn>{{"Wxjl_ID", "单据信息|维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "单据信息|添加日期", 0, F::Count},
                           {"Wxjl_Khwxztsm", "送厂(维修点)返回信息|返回状态"}, {"Wxjl_Fh_Fhrq", "送厂(维修点)返回信息|返回时间"},
                           {"Wxjl_Fh_jbr", "送厂(维修点)返回信息|经办人"},
                           {"Wxjl_Fh_cb", "送厂(维修点)返回信息|维修成本", 0, F::None, {}, K::Money},
                           {"Wxjl_Fh_je", "送厂(维修点)返回信息|维修金额", 0, F::None, {}, K::Money},
                           {"Wxjl_Fh_ch", "送厂(维修点)返回信息|更换新串号"}, {"Wxjl_Fh_wxcs", "送厂(维修点)返回信息|维修措施"}} + orderColumns());
    SpeedButton_Add = command("SpeedButton_Add", QStringLiteral("送厂返回"), [this] { Add(); });
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", QStringLiteral("返回取消"), [this] { CancelReturn(); });
    N_Sms = addSmsCommand(t, repair::Back);
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (!hasRow()) return;
        if (shown().state == repair::Sent) Add();
        else if (shown().state == repair::Back) Modify();
    });
    finishSetup();
}

void TF_Wx_Scfh::openDialog(bool change)
{
    const repair::Shown order = shown();
    TF_Wx_Fcfh d(this);
    d.fill(row(), order, change);
    d.exec();
    requery(order.id);
}

void TF_Wx_Scfh::Add()
{
    if (!hasRow() || refuse(repair::Sent, QStringLiteral("已经返回的记录不能再做返回了！"))) return;
    openDialog(false);
}

void TF_Wx_Scfh::Modify()
{
    if (!hasRow() || refuse(repair::Back, QStringLiteral("送厂未返回的记录不能修改！"))) return;
    openDialog(true);
}

void TF_Wx_Scfh::CancelReturn()
{
    cancelMove(repair::Back, repair::Sent, QStringLiteral("送厂未返回的记录不能返回取消！"), QStringLiteral("是否确定要取消返回记录吗?"),
               repair::cleared({"Wxjl_Fh_Fhrq", "Wxjl_Fh_jbr", "Wxjl_Fh_wxcs", "Wxjl_Fh_ch", "Wxjl_Fh_bz"}, {"Wxjl_Fh_je", "Wxjl_Fh_cb"}));
}
