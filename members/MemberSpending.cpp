/*
 * Shows terminal sales to members as a query form with two grids: one row per sold line, and one
 * row per member with totals. The constructor hands its setup to the base form, adds a goods box,
 * creates the two tabs and runs the first query. runQuery then builds one shared condition from
 * the period and the member box and fills both data sets with it. The order of the tabs matters,
 * because runQuery addresses the data sets by number: 0 for the lines, 1 for the totals.
 */
#include "MemberSpending.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The Dates and Text criteria asked for here are the ones runQuery reads back through
// periodFilter, textBlank and textMatches, so the two places must change together.
TQueryForm::Setup msSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_MemberXF");
    s.caption = QStringLiteral("会员消费统计");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.dateLabel = QStringLiteral("统计日期：");
    s.textLabel = QStringLiteral("会员编号：");
    s.textHint = QStringLiteral("可以输入会员编号、姓名查询");
    s.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    return s;
}

} // namespace

TF_MemberXF::TF_MemberXF(QWidget* parent) : TQueryForm(msSetup(), parent)
{
    // The base form's own text box already serves the member, so the goods box is added as a
    // further criterion. runQuery reads it directly, so it must exist before the first Query
    // below.
    addCriterion(new QLabel(QStringLiteral("商品编码：")));
    AdvEdit2 = new QLineEdit;
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setToolTip(QStringLiteral("可以输入商品编码、名称查询"));
    addCriterion(AdvEdit2);
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TQueryForm::Query);
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });

    // The column names must match the fields and aliases selected in runQuery.
    const int detail = addTab(QStringLiteral("会员消费明细"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Mx"));
    DBGridEh1 = grid(detail);
    DBGridEh1->setColumns({{QStringLiteral("id"), QStringLiteral("单据号"), 120, FooterValueType::StaticText, QStringLiteral("记录数：")},
                           {QStringLiteral("Date_Time"), QStringLiteral("消费日期"), 130, FooterValueType::Count},
                           {QStringLiteral("DW_ID"), QStringLiteral("会员编号"), 90},
                           {QStringLiteral("DW_Name"), QStringLiteral("会员姓名"), 80},
                           {QStringLiteral("InvoiceNO"), QStringLiteral("联系电话"), 100},
                           {QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90},
                           {QStringLiteral("P_Name"), QStringLiteral("商品名称"), 140},
                           {QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 40},
                           {QStringLiteral("Dj"), QStringLiteral("单价"), 70, FooterValueType::None, {}, ColumnKind::Money},
                           {QStringLiteral("dzl"), QStringLiteral("折扣率"), 60},
                           {QStringLiteral("zhj"), QStringLiteral("售价"), 70, FooterValueType::None, {}, ColumnKind::Money},
                           {QStringLiteral("sl"), QStringLiteral("数量"), 60, FooterValueType::Sum},
                           {QStringLiteral("zje"), QStringLiteral("总金额"), 80, FooterValueType::Sum, {}, ColumnKind::Money}});
    const int summary = addTab(QStringLiteral("会员消费汇总"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Hz"));
    DBGridEh2 = grid(summary);
    DBGridEh2->setColumns({{QStringLiteral("DW_ID"), QStringLiteral("会员编号"), 90, FooterValueType::StaticText, QStringLiteral("记录数：")},
                           {QStringLiteral("DW_Name"), QStringLiteral("会员姓名"), 80, FooterValueType::Count},
                           {QStringLiteral("xssl"), QStringLiteral("销售数量"), 70, FooterValueType::Sum},
                           {QStringLiteral("xsje"), QStringLiteral("销售总额"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("xscb"), QStringLiteral("销售成本"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("lr"), QStringLiteral("利润"), 80, FooterValueType::Sum, {}, ColumnKind::Money}});
    finishSetup();
    // By now the object is a TF_MemberXF, so the virtual runQuery reaches the override below;
    // called from the base constructor it would not.
    Query(); // once on opening
}

// The tab number is ignored: one call fills both data sets, so both grids follow the same period
// and member text whichever tab is open.
void TF_MemberXF::runQuery(int)
{
    // terminal sales with a member, in the period (a range on Date_Time, so its index serves)
    QString where = QStringLiteral(" where s.id like 'LS%' and s.DW_ID<>''") + periodFilter(QStringLiteral("s.Date_Time"));
    if (!textBlank()) where += QStringLiteral(" and ") + textMatches({QStringLiteral("s.DW_ID"), QStringLiteral("s.DW_Name")});
    QString goods;
    if (!AdvEdit2->text().trimmed().isEmpty())
        goods = QStringLiteral(" and ") + textMatches(AdvEdit2->text(), {QStringLiteral("s.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"),
                                                                        QStringLiteral("s.id"), QStringLiteral("p.P_Tm")});
    // With price 10, discount rate 0.8, quantity 3 and unit cost 5, a line gives zhj 8 and zje 24;
    // the totals add 24 to xsje, 15 to xscb and (8-5)*3 = 9 to lr. The inner join drops lines
    // whose P_ID has no PartBasic row. The totals use no join and group by number and name
    // together, so a member sold to under two names gets two rows.
    U_Public::Select_SQL(QStringLiteral("select s.id, s.P_ID, p.P_Name, s.T_P_Unit, s.DW_ID, s.DW_Name, s.dj as Dj, s.sl, s.dzl,"
                                        " s.dj*s.sl*s.dzl as zje, s.dj*s.dzl as zhj, s.Date_Time, s.InvoiceNO"
                                        " from StockChange s join PartBasic p on p.P_ID=s.P_ID") +
                             where + goods + QStringLiteral(" order by s.Date_Time desc"),
                         *dataSet(0));
    // the goods box narrows the lines only
    U_Public::Select_SQL(QStringLiteral("select s.DW_ID, s.DW_Name, sum(s.sl) as xssl, sum(s.sl*s.dj*s.dzl) as xsje,"
                                        " sum(s.cb*s.sl) as xscb, sum((s.dj*s.dzl-s.cb)*s.sl) as lr from StockChange s") +
                             where + QStringLiteral(" group by s.DW_ID, s.DW_Name"),
                         *dataSet(1));
}
