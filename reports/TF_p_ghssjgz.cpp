#include "TF_p_ghssjgz.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

namespace {

TQueryForm::Setup ghssjgzSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_p_ghssjgz");
    s.caption = QStringLiteral("供货商事件跟踪");
    s.criteria = TQueryForm::Dates;
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    s.viewButton = true;
    return s;
}

} // namespace

TF_p_ghssjgz::TF_p_ghssjgz(QWidget* parent) : TQueryForm(ghssjgzSetup(), parent)
{
    AdvComboBox1 = addComboCriterion("AdvComboBox1", QStringLiteral("事件类型："),
                                     {QStringLiteral("所有事件"), QStringLiteral("进货事件"), QStringLiteral("退货事件"), QStringLiteral("付款事件")});
    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_p_ghssjgz::viewDocument);
    const int t = addTab(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_DJ"));
    CDS_DJ = dataSet(t);
    DBGridEh* g = grid(t);
    g->setColumns({{"id", "单据号", 110, FooterValueType::StaticText, "记录数："},
                   {"sjlx", "事件类型", 70},
                   {"Date_Time", "发生日期", 130, FooterValueType::Count},
                   {"Provide_Name", "供货商名称", 130},
                   {"Personnel_Name", "经办人", 70},
                   {"YF_je", "应付金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"SF_je", "实付金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"YH_je", "优惠金额", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"YFK_JE", "预付款扣除", 80, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"qk", "欠款金额", 90, FooterValueType::Sum, {}, ColumnKind::Money},
                   {"Settlement", "付款方式", 70},
                   {"sm", "备注", 160}});
    g->setFrozenCols(2);
    // the grid menu: 设置显示列, separator, 查看单据, 导出, 打印
    QMenu* menu = gridMenu(t);
    auto* view = new QAction(QStringLiteral("查看单据"), menu);
    view->setObjectName(QStringLiteral("N_View"));
    connect(view, &QAction::triggered, this, &TF_p_ghssjgz::viewDocument);
    menu->insertAction(menu->actions().value(2), view);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_p_ghssjgz::viewDocument);
    finishSetup();
}

void TF_p_ghssjgz::runQuery(int)
{
    QString sql = QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,yfk_je as YFK_JE,"
                                 "YF_je-SF_je-YH_je-yfk_je as qk,Personnel_Name,Settlement,bz,Dj_zt,sm,"
                                 "case Dj_zt when 1 then '采购进货' when 2 then '采购退货' when 3 then '我方付款' else '' end as sjlx "
                                 "from PJ_RK where 1=1") +
                  periodFilter(QStringLiteral("Date_Time")) + partyFilter(QStringLiteral("Provide_Name"));
    if (AdvComboBox1->currentIndex() > 0) sql += QStringLiteral(" and Dj_zt=%1").arg(AdvComboBox1->currentIndex());
    U_Public::Select_SQL(sql + QStringLiteral(" order by Date_Time desc"), *CDS_DJ);
}

void TF_p_ghssjgz::viewDocument()
{
    if (!CDS_DJ->Active() || CDS_DJ->IsEmpty()) return;
    U_Print::Print_ByPurchaseHead(CDS_DJ->FieldByName(QStringLiteral("Dj_zt")).AsInteger(), CDS_DJ->FieldByName(QStringLiteral("id")).AsString());
}
