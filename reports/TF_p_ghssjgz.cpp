/*
 * Supplies the purchase-side table, field names and captions that TPartyEvents works with; the
 * class adds no behaviour of its own. A change to what the list reads or shows for suppliers is
 * made in ghssjgzSide().
 */
#include "TF_p_ghssjgz.h"

#include "client_shell/U_Print.h"

namespace {

PartyEventSide ghssjgzSide()
{
    PartyEventSide side;
    // A reference, not a copy: the assignments through s have to land in the side that is
    // returned.
    TQueryForm::Setup& s = side.setup;
    s.plainMenuTexts = true;
    s.form = QStringLiteral("F_p_ghssjgz");
    s.caption = QStringLiteral("供货商事件跟踪");
    s.criteria = TQueryForm::Dates;
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    s.viewButton = true;
    // The first entry stands for no restriction, so events is one longer than kindTexts: entry 1
    // here goes with kindTexts[0], entry 3 with kindTexts[2].
    side.events = {QStringLiteral("所有事件"), QStringLiteral("进货事件"), QStringLiteral("退货事件"), QStringLiteral("付款事件")};
    side.kindTexts = {QStringLiteral("采购进货"), QStringLiteral("采购退货"), QStringLiteral("我方付款")};
    side.dataSet = QStringLiteral("CDS_DJ");
    side.viewAction = QStringLiteral("N_View");
    side.table = QStringLiteral("PJ_RK");
    side.partyId = QStringLiteral("Provide_id");
    side.partyName = QStringLiteral("Provide_Name");
    side.partyTitle = QStringLiteral("供货商名称");
    side.due = QStringLiteral("YF_je");
    side.dueTitle = QStringLiteral("应付金额");
    side.paid = QStringLiteral("SF_je");
    side.paidTitle = QStringLiteral("实付金额");
    side.moneyPaid = QStringLiteral("SF");
    side.view = U_Print::Print_ByPurchaseHead;
    return side;
}

} // namespace

TF_p_ghssjgz::TF_p_ghssjgz(QWidget* parent) : TPartyEvents(ghssjgzSide(), parent) {}
