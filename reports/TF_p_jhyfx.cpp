/*
 * Sets up the month pivot for purchases: the setup offers goods text, warehouse, category and
 * supplier but no dates, and the string "1,2,3" tells TMonthPivotForm which movement kinds belong
 * to the analysis.
 */
#include "TF_p_jhyfx.h"

namespace {

TQueryForm::Setup jhyfxSetup()
{
    TQueryForm::Setup s;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_p_jhyfx");
    s.caption = QStringLiteral("商品进货月分析");
    s.criteria = TQueryForm::Text | TQueryForm::Warehouse | TQueryForm::Category;
    s.textLabel = QStringLiteral("商品信息：");
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    return s;
}

} // namespace

// opening stock, receipts and returns
TF_p_jhyfx::TF_p_jhyfx(QWidget* parent) : TMonthPivotForm(jhyfxSetup(), QStringLiteral("1,2,3"), parent) {}
