#include "TF_s_khsjgz.h"

#include "SalesSql.h"

#include "client_shell/U_Print.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

namespace {

TQueryForm::Setup khsjgzSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_s_khsjgz");
    s.caption = QStringLiteral("客户事件跟踪");
    s.criteria = TQueryForm::Dates;
    s.party = TQueryForm::PartyKind::Customer;
    s.partyLabel = QStringLiteral("客户名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn2");
    s.partyHint = QStringLiteral("可以输入客户编号、名称、简码查询");
    s.viewButton = true;
    return s;
}

} // namespace

TF_s_khsjgz::TF_s_khsjgz(QWidget* parent) : TQueryForm(khsjgzSetup(), parent)
{
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("事件类型："),
                                     {QStringLiteral("所有事件"), QStringLiteral("销售事件"), QStringLiteral("退货事件"), QStringLiteral("收款事件")});
    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_s_khsjgz::viewDocument);
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS"));
    CDS = dataSet(t);
    DBGridEh* g = grid(t);
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"sjlx", "事件类型", 70},
                   {"Date_Time", "发生日期", 130, FooterValueType::Count},
                   {"C_Name", "客户名称", 130},
                   {"Personnel_Name", "经办人", 70},
                   {"YS_je", "应收金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"SS_je", "实收金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"YH_je", "优惠金额", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"YFK_JE", "预付款扣除", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"qk", "欠款金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"Settlement", "付款方式", 70},
                   {"sm", "备注", 160}});
    g->setFrozenCols(2);
    // the grid menu: 设置显示列, separator, 查看单据, 导出, 打印
    QMenu* menu = gridMenu(t);
    auto* view = new QAction(QStringLiteral("查看单据"), menu);
    view->setObjectName(QStringLiteral("N10"));
    connect(view, &QAction::triggered, this, &TF_s_khsjgz::viewDocument);
    menu->insertAction(menu->actions().value(2), view);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_s_khsjgz::viewDocument);
    finishSetup();
}

void TF_s_khsjgz::runQuery(int)
{
    QString sql = QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,yfk_je as YFK_JE,"
                                 "YS_je-SS_je-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz,Dj_zt,sm,"
                                 "case Dj_zt when 1 then '销售出库' when 2 then '销售退货' when 3 then '客户付款' else '' end as sjlx "
                                 "from PJ_CK where 1=1") +
                  periodFilter(QStringLiteral("Date_Time")) + partyFilter(QStringLiteral("C_Name"));
    if (AdvComboBox1->currentIndex() > 0) sql += QStringLiteral(" and Dj_zt=%1").arg(AdvComboBox1->currentIndex());
    U_Public::Select_SQL(sql + QStringLiteral(" order by Date_Time desc"), *CDS);
}

void TF_s_khsjgz::viewDocument()
{
    if (!CDS->Active() || CDS->IsEmpty()) return;
    U_Print::Print_BySalesHead(CDS->FieldByName(QStringLiteral("Dj_zt")).AsInteger(), CDS->FieldByName(QStringLiteral("id")).AsString());
}
