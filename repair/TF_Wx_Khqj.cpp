#include "TF_Wx_Khqj.h"

#include "PickupDialog.h"
#include "RepairReceipt.h"

#include "client_shell/widgets/DBGridEh.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"

#include <QMenu>
#include <QPushButton>

namespace {

QList<GridColumn> pickupHead()
{
    using F = FooterValueType;
    using K = ColumnKind;
    return {{"Wxjl_ID", "单据信息|维修单号", 0, F::StaticText, "记录数："}, {"Wxjl_jrrq", "单据信息|添加日期", 0, F::Count},
            {"Wxjl_Khwxztsm", "客户取机结算信息|取机状态"}, {"Wxjl_Qj_Qjrq", "客户取机结算信息|取机日期"}, {"Wxjl_Qj_jbr", "客户取机结算信息|经办人"},
            {"Wxjl_Qj_je", "客户取机结算信息|结算金额", 0, F::None, {}, K::Money}, {"Wxjl_Qj_bz", "客户取机结算信息|备注"}};
}

const QStringList kPickup{"Wxjl_Qj_Qjrq", "Wxjl_Qj_jbr", "Wxjl_Qj_je", "Wxjl_Qj_Fkfs", "Wxjl_Qj_bz"};
const QStringList kSend{"Wxjl_Fc_Fcrq", "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz"};

} // namespace

TF_Wx_Khqj::TF_Wx_Khqj(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Khqj"), QStringLiteral("取机结算")), parent)
{
    using K = ColumnKind;
    using F = FooterValueType;
    repair::Scope point;
    point.routes = repair::PointRoutes;
    point.states = {{0, QStringLiteral("已登记待返厂")}, {1, QStringLiteral("已返厂未返回")}, {2, QStringLiteral("送厂已返回")}, {3, QStringLiteral("已取机")}};
    point.filter = {{QStringLiteral("已登记待维修"), 0}, {QStringLiteral("已返厂"), 1}, {QStringLiteral("返厂已送回"), 2}, {QStringLiteral("已取机"), 3}};
    point.initialFilter = 3;
    point.filterDropDown = true;
    point.ownBranchAlways = true;
    point.stageColumns = kPickup + kSend +
                         QStringList{"Wxjl_Fh_Fhrq", "Wxjl_Fh_jbr", "Wxjl_Fh_cb", "Wxjl_Fh_je", "Wxjl_Fh_ch", "Wxjl_Fh_wxcs", "Wxjl_Fh_bz"};
    const int p = addScope(QStringLiteral("返厂(维修点)客户取机"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Fc"), point);
    QList<GridColumn> pc = pickupHead();
    pc << GridColumn{"Wxjl_Fc_Wxdmc", "送厂(维修点)返回信息|维修点名称"} << GridColumn{"Wxjl_Fh_Fhrq", "送厂(维修点)返回信息|返回时间"}
       << GridColumn{"Wxjl_Fh_jbr", "送厂(维修点)返回信息|经办人"} << GridColumn{"Wxjl_Fh_cb", "送厂(维修点)返回信息|维修成本", 0, F::None, {}, K::Money}
       << GridColumn{"Wxjl_Fh_je", "送厂(维修点)返回信息|维修金额", 0, F::None, {}, K::Money}
       << GridColumn{"Wxjl_Fh_ch", "送厂(维修点)返回信息|更换新序列号"} << GridColumn{"Wxjl_Fh_wxcs", "送厂(维修点)返回信息|维修措施"};
    pc << TRepairList::orderColumns("配件");
    grid(p)->setColumns(pc);

    repair::Scope shop;
    shop.routes = repair::ShopRoutes;
    shop.states = {{0, QStringLiteral("已登记待维修")}, {4, QStringLiteral("已估价待派工")}, {5, QStringLiteral("已派工")},
                   {6, QStringLiteral("已完工待取机")}, {3, QStringLiteral("已取机")}};
    shop.filter = {{QStringLiteral("已登记待维修"), 0}, {QStringLiteral("已估价待派工"), 4}, {QStringLiteral("已派工"), 5},
                   {QStringLiteral("已完工待取机"), 6}, {QStringLiteral("已取机"), 3}};
    shop.initialFilter = 4;
    shop.filterDropDown = true;
    shop.stageColumns = kPickup + kSend +
                        QStringList{"Wxjl_Qj_Ygtc", "Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_cb", "Wxjl_Wg_je", "Wxjl_Wg_bz", "Wxjl_Pg_rq",
                                    "Wxjl_Pg_Yg", "Wxjl_Pg_bz", "Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_Wxxm", "Wxjl_Gj_Cb", "Wxjl_Gj_Je", "Wxjl_Gj_bz"};
    const int s = addScope(QStringLiteral("店内维修客户取机"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Dn"), shop);
    QList<GridColumn> sc = pickupHead();
    sc << GridColumn{"Wxjl_Wg_Wgrq", "维修完成信息|完成日期"} << GridColumn{"Wxjl_Wg_Wgjbr", "维修完成信息|经办人"}
       << GridColumn{"Wxjl_Wg_cb", "维修完成信息|维修成本", 0, F::None, {}, K::Money} << GridColumn{"Wxjl_Wg_je", "维修完成信息|维修金额", 0, F::None, {}, K::Money}
       << GridColumn{"Wxjl_Wg_bz", "维修完成信息|备注信息"} << GridColumn{"Wxjl_Pg_rq", "维修派工信息|派工日期"}
       << GridColumn{"Wxjl_Pg_Yg", "维修派工信息|维修员工"} << GridColumn{"Wxjl_Pg_bz", "维修派工信息|备注信息"}
       << GridColumn{"Wxjl_Gj_Gjrq", "维修估价信息|估价日期"} << GridColumn{"Wxjl_Gj_Gjjbr", "维修估价信息|经办人"}
       << GridColumn{"Wxjl_Gj_Wxxm", "维修估价信息|维修项目或配件"} << GridColumn{"Wxjl_Gj_Cb", "维修估价信息|维修成本", 0, F::None, {}, K::Money}
       << GridColumn{"Wxjl_Gj_Je", "维修估价信息|维修金额", 0, F::None, {}, K::Money} << GridColumn{"Wxjl_Gj_bz", "维修估价信息|备注信息"};
    sc << TRepairList::orderColumns("手机");
    grid(s)->setColumns(sc);

    SpeedButton_Qj = command("SpeedButton_Qj", QStringLiteral("取机结算"), [this] { Settle(); });
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", QStringLiteral("结算取消"), [this] { CancelSettlement(); });
    PopupMenu_Print = new QMenu(this);
    PopupMenu_Print->setObjectName(QStringLiteral("PopupMenu_Print"));
    PopupMenu_Print->addAction(QStringLiteral("打印取机单"), this, &TF_Wx_Khqj::PrintReceipt);
    PopupMenu_Print->addAction(QStringLiteral("打印取机记录"), this, &TQueryForm::printCurrent);
    SpeedButton12->disconnect(this);
    connect(SpeedButton12, &QPushButton::clicked, this, [this] { PopupMenu_Print->popup(SpeedButton12->mapToGlobal(QPoint(0, SpeedButton12->height()))); });
    for (int t = 0; t < tabCount(); ++t)
        for (QAction* a : gridMenu(t)->actions())
            if (a->objectName() == QLatin1String("N_Print")) a->setMenu(PopupMenu_Print);
    finishSetup();
}

void TF_Wx_Khqj::openDialog(bool change)
{
    const repair::Shown order = shown();
    std::unique_ptr<TPickupDialog> d(shopTab() ? static_cast<TPickupDialog*>(new TF_Wx_KhqjAdd1(this)) : new TF_Wx_KhqjAdd(this));
    d->fill(row(), order, change);
    d->exec();
    // after a save, and after an order found moved on, the tab shows where the order is now
    requery(order.id);
}

void TF_Wx_Khqj::Settle()
{
    if (!hasRow()) return;
    if (shopTab() ? refuse(repair::Completed, QStringLiteral("只有维修完工的记录才能取机结算！"))
                  : refuse(repair::Back, QStringLiteral("只有送厂返回的记录才能取机结算！")))
        return;
    openDialog(false);
}

void TF_Wx_Khqj::Modify()
{
    if (!hasRow()) return;
    if (refuse(repair::Settled, shopTab() ? QStringLiteral("只有维修取机的记录才能修改！") : QStringLiteral("只有取机结算的记录才能修改！"))) return;
    openDialog(true);
}

void TF_Wx_Khqj::CancelSettlement()
{
    QList<repair::Column> cols = repair::cleared({QStringLiteral("Wxjl_Qj_Qjrq"), QStringLiteral("Wxjl_Qj_jbr"), QStringLiteral("Wxjl_Qj_Fkfs"),
                                                  QStringLiteral("Wxjl_Qj_bz")},
                                                 {QStringLiteral("Wxjl_Qj_je")});
    if (shopTab()) cols << repair::Column::money(QStringLiteral("Wxjl_Qj_Ygtc"), tp::Currency());
    cancelMove(repair::Settled, shopTab() ? repair::Completed : repair::Back, QStringLiteral("只有取机结算的记录才能结算取消！"),
               QStringLiteral("是否确定要取消结算记录吗?"), cols);
}

void TF_Wx_Khqj::PrintReceipt()
{
    if (!hasRow() || refuse(repair::Settled, QStringLiteral("只有取机结算的记录才能打印取机单！"))) return;
    repair::PickupValues p;
    p.inShop = shopTab();
    p.qjrq = text("Wxjl_Qj_Qjrq");
    p.qjjbr = text("Wxjl_Qj_jbr");
    p.fkfs = text("Wxjl_Qj_Fkfs");
    p.paid = tp::Currency::parse(text("Wxjl_Qj_je")).value_or(tp::Currency()).toString2();
    p.remark = text("Wxjl_Qj_bz");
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
