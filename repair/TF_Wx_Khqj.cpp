/*
 * Shows pickups on two tabs, one for orders sent to a repair point and one for orders repaired in
 * the shop, and reprints their receipts. Each tab pairs a scope with a stage from settlement(),
 * and both stages end in Settled, so one set of commands and one state check in PrintReceipt serve
 * both. The constructor adds the tabs and commands first and then attaches one print menu to the
 * toolbar button and the grids.
 */
#include "TF_Wx_Khqj.h"

#include "PickupDialog.h"
#include "RepairReceipt.h"

#include "client_shell/widgets/DBGridEh.h"
#include "protocol/Currency.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Both tabs start with these columns and append those of their own route. The text before the "|"
// is the shared band over the columns, the text after it the column's own title.
QList<GridColumn> pickupColumns()
{
    using F = FooterValueType;
    using K = ColumnKind;
    return {{"Wxjl_Qj_Qjrq", "客户取机结算信息|取机日期"}, {"Wxjl_Qj_jbr", "客户取机结算信息|经办人"},
            {"Wxjl_Qj_je", "客户取机结算信息|结算金额", 0, F::None, {}, K::Money}, {"Wxjl_Qj_bz", "客户取机结算信息|备注"}};
}

// The settlement back to the state before it; the stage's dialog and refusals.
repair::Stage settlement(int from, bool inShop)
{
    // The route picks the dialog, the refusals, the columns cleared and the cancel statement, so
    // from and inShop must belong together. settlement(Back, false) goes 2 to 3 and cancels to 2;
    // settlement(Completed, true) goes 6 to 3 and cancels to 6. As both end at 3, the state alone
    // can't tell which state a cancel returns to.
    return {.from = from,
            .to = repair::Settled,
            .dialog = inShop ? repair::dialogOf<TF_Wx_KhqjAdd1>() : repair::dialogOf<TF_Wx_KhqjAdd>(),
            .moveRefusal = inShop ? QStringLiteral("只有维修完工的记录才能取机结算！") : QStringLiteral("只有送厂返回的记录才能取机结算！"),
            .modifyRefusal = inShop ? QStringLiteral("只有维修取机的记录才能修改！") : QStringLiteral("只有取机结算的记录才能修改！"),
            .cancelRefusal = QStringLiteral("只有取机结算的记录才能结算取消！"),
            .cancelQuestion = QStringLiteral("是否确定要取消结算记录吗?"),
            .cleared = inShop ? repair::ShopPickupGroup : repair::PickupGroup,
            .cancelBy = inShop ? &tp::Statements::repair::shopPickupCancel : &tp::Statements::repair::pickupCancel};
}

} // namespace

TF_Wx_Khqj::TF_Wx_Khqj(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Khqj"), QStringLiteral("取机结算")), parent)
{
    using K = ColumnKind;
    using F = FooterValueType;
    const QString state = QStringLiteral("客户取机结算信息|取机状态");
    repair::Scope point;
    point.routes = repair::PointRoutes;
    point.states = {{0, QStringLiteral("已登记待返厂")}, {1, QStringLiteral("已返厂未返回")}, {2, QStringLiteral("送厂已返回")}, {3, QStringLiteral("已取机")}};
    point.filter = {{QStringLiteral("已登记待维修"), 0}, {QStringLiteral("已返厂"), 1}, {QStringLiteral("返厂已送回"), 2}, {QStringLiteral("已取机"), 3}};
    point.initialFilter = 3;
    point.filterDropDown = true;
    point.ownBranchAlways = true;
    // PrintReceipt also reads Wxjl_Qj_Fkfs, which is not among the grid columns listed below, so
    // what the scope names here is not just what the grid displays.
    point.stageColumns = repair::PickupGroup.all() + repair::SendGroup.all() + repair::ReturnGroup.all();
    // The repair point must be added first and the shop second: the tab index has to agree with
    // PointTab = 0 and ShopTab = 1, by which PrintReceipt chooses the fields to read.
    addStage(QStringLiteral("返厂(维修点)客户取机"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Fc"), point, settlement(repair::Back, false), state,
             pickupColumns() + QList<GridColumn>{{"Wxjl_Fc_Wxdmc", "送厂(维修点)返回信息|维修点名称"}, {"Wxjl_Fh_Fhrq", "送厂(维修点)返回信息|返回时间"},
                                                 {"Wxjl_Fh_jbr", "送厂(维修点)返回信息|经办人"},
                                                 {"Wxjl_Fh_cb", "送厂(维修点)返回信息|维修成本", 0, F::None, {}, K::Money},
                                                 {"Wxjl_Fh_je", "送厂(维修点)返回信息|维修金额", 0, F::None, {}, K::Money},
                                                 {"Wxjl_Fh_ch", "送厂(维修点)返回信息|更换新序列号"}, {"Wxjl_Fh_wxcs", "送厂(维修点)返回信息|维修措施"}},
             "配件");

    repair::Scope shop;
    shop.routes = repair::ShopRoutes;
    // Listed in working order, not by number: 0, 4, 5, 6, then 3, because Settled keeps the same
    // number on both routes.
    shop.states = {{0, QStringLiteral("已登记待维修")}, {4, QStringLiteral("已估价待派工")}, {5, QStringLiteral("已派工")},
                   {6, QStringLiteral("已完工待取机")}, {3, QStringLiteral("已取机")}};
    shop.filter = {{QStringLiteral("已登记待维修"), 0}, {QStringLiteral("已估价待派工"), 4}, {QStringLiteral("已派工"), 5},
                   {QStringLiteral("已完工待取机"), 6}, {QStringLiteral("已取机"), 3}};
    shop.initialFilter = 4;
    shop.filterDropDown = true;
    shop.stageColumns = repair::ShopPickupGroup.all() + repair::SendGroup.all() + repair::CompletionGroup.all() + repair::DispatchGroup.all() +
                        repair::EstimateGroup.all();
    addStage(QStringLiteral("店内维修客户取机"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Dn"), shop, settlement(repair::Completed, true), state,
             pickupColumns() + repair::columns::completion() + repair::columns::dispatch() + repair::columns::estimate(true));

    addStageCommands({.moveName = "SpeedButton_Qj", .move = QStringLiteral("取机结算"), .cancel = QStringLiteral("结算取消"), .doubleClick = false,
                      .printHint = false});
    // A second name for the base's button, not a second button: a change through either pointer
    // shows on both.
    SpeedButton_Qj = SpeedButton_Add;
    PopupMenu_Print = new QMenu(this);
    PopupMenu_Print->setObjectName(QStringLiteral("PopupMenu_Print"));
    PopupMenu_Print->addAction(QStringLiteral("打印取机单"), this, &TF_Wx_Khqj::PrintReceipt);
    PopupMenu_Print->addAction(QStringLiteral("打印取机记录"), this, &TQueryForm::printCurrent);
    // Drops the connections this button already has to the form, so that a click opens the menu
    // and does not also run the earlier handler. It has to come before the connect below, which it
    // would otherwise remove as well.
    SpeedButton12->disconnect(this);
    // The point (0, height) is the button's lower left corner, so the menu drops down from under
    // it.
    connect(SpeedButton12, &QPushButton::clicked, this, [this] { PopupMenu_Print->popup(SpeedButton12->mapToGlobal(QPoint(0, SpeedButton12->height()))); });
    // Gives the print entry of each grid menu the same submenu as the toolbar. QAction::setMenu
    // takes no ownership; the menu belongs to the form. The loop works on menus that exist by now,
    // so it must follow the stages and their commands.
    for (int t = 0; t < tabCount(); ++t)
        for (QAction* a : gridMenu(t)->actions())
            if (a->objectName() == QLatin1String("N_Print")) a->setMenu(PopupMenu_Print);
    finishSetup();
}

// Builds the receipt from the current row's fields, with no dialog. The pickup fields are common
// to both tabs; the repair amount and the measure come from different columns on each route.
void TF_Wx_Khqj::PrintReceipt()
{
    // The row test comes first and short-circuits, so the state is not checked when there is no
    // row.
    if (!hasRow() || refuse(repair::Settled, QStringLiteral("只有取机结算的记录才能打印取机单！"))) return;
    repair::PickupValues p;
    p.inShop = currentTab() == ShopTab;
    p.qjrq = text("Wxjl_Qj_Qjrq");
    p.qjjbr = text("Wxjl_Qj_jbr");
    p.fkfs = text("Wxjl_Qj_Fkfs");
    // An amount that does not parse falls back to a default Currency, so the receipt still prints.
    // The same holds for the repair amounts below.
    p.paid = tp::Currency::parse(text("Wxjl_Qj_je")).value_or(tp::Currency()).toString2();
    p.remark = text("Wxjl_Qj_bz");
    // In the shop the amount comes from the completion and the measure from the estimate; only
    // this branch sets a technician. The other branch takes both from the return and is the only
    // one to set a new serial number.
    if (p.inShop) {
        p.technician = text("Wxjl_Pg_Yg");
        p.amount = tp::Currency::parse(text("Wxjl_Wg_je")).value_or(tp::Currency()).toString2();
        p.measure = text("Wxjl_Gj_Wxxm");
    } else {
        p.newSerial = text("Wxjl_Fh_ch");
        p.amount = tp::Currency::parse(text("Wxjl_Fh_je")).value_or(tp::Currency()).toString2();
        p.measure = text("Wxjl_Fh_wxcs");
    }
    repair::printPickup(repair::intakeOf(row()), p, true);
}
