/*
 * Configures the month pivot for movement kinds 4 and 5; the setup names its criteria and
 * TMonthPivotForm does the work.
 */
#include "TF_s_xsyfx.h"

namespace {

TQueryForm::Setup xsyfxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_xsyfx");
    s.caption = QStringLiteral("商品销售月分析");
    s.criteria = TQueryForm::Text | TQueryForm::Warehouse | TQueryForm::Category;
    s.textLabel = QStringLiteral("商品信息：");
    s.textHint = QStringLiteral("也可以输入相关信息进行查询");
    // The customer criterion is asked for through party and its texts, not by a flag in criteria.
    s.party = TQueryForm::PartyKind::Customer;
    s.partyLabel = QStringLiteral("客户名称：");
    s.partyEditName = QStringLiteral("khmc");
    s.partyHint = QStringLiteral("可以输入客户编号、名称、简码查询");
    return s;
}

} // namespace

// sales and sales returns: returns are negative, so the months are net
TF_s_xsyfx::TF_s_xsyfx(QWidget* parent) : TMonthPivotForm(xsyfxSetup(), QStringLiteral("4,5"), parent) {}
