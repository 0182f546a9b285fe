/*
 * Supplies the sales-side table, field names and captions for TPartyEvents, which does the
 * querying and display; nothing is overridden here. The values in khsjgzSide() belong together, as
 * the party, due and paid names are columns read with the table PJ_CK.
 */
#include "TF_s_khsjgz.h"

#include "client_shell/U_Print.h"

namespace {

PartyEventSide khsjgzSide()
{
    PartyEventSide side;
    // Bound by reference so that the form settings end up inside the returned side.
    TQueryForm::Setup& s = side.setup;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_s_khsjgz");
    s.caption = QStringLiteral("客户事件跟踪");
    s.criteria = TQueryForm::Dates;
    s.party = TQueryForm::PartyKind::Customer;
    s.partyLabel = QStringLiteral("客户名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn2");
    s.partyHint = QStringLiteral("可以输入客户编号、名称、简码查询");
    s.viewButton = true;
    // The leading entry means no restriction and has no partner in kindTexts; from there on, entry
    // n pairs with kindTexts[n - 1].
    side.events = {QStringLiteral("所有事件"), QStringLiteral("销售事件"), QStringLiteral("退货事件"), QStringLiteral("收款事件")};
    side.kindTexts = {QStringLiteral("销售出库"), QStringLiteral("销售退货"), QStringLiteral("客户付款")};
    side.dataSet = QStringLiteral("CDS");
    side.viewAction = QStringLiteral("N10");
    side.table = QStringLiteral("PJ_CK");
    side.partyId = QStringLiteral("C_id");
    side.partyName = QStringLiteral("C_Name");
    side.partyTitle = QStringLiteral("客户名称");
    side.due = QStringLiteral("YS_je");
    side.dueTitle = QStringLiteral("应收金额");
    side.paid = QStringLiteral("SS_je");
    side.paidTitle = QStringLiteral("实收金额");
    side.moneyPaid = QStringLiteral("SS");
    side.view = U_Print::Print_BySalesHead;
    return side;
}

} // namespace

TF_s_khsjgz::TF_s_khsjgz(QWidget* parent) : TPartyEvents(khsjgzSide(), parent) {}
