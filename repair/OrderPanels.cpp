/*
 * Shows the customer, the goods and the intake of a repair order in three disabled groups side by
 * side. The constructor builds the boxes once, with captions that depend on the wording, and
 * fill() puts one order into them through a callback that returns a column's text. Nothing is
 * written back, so the boxes serve display alone and fill() can be repeated for another order,
 * overwriting each box.
 */
#include "OrderPanels.h"

#include "DialogParts.h"
#include "RepairOrder.h"

#include "client_shell/U_Public_Lookups.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// The wording changes captions, not boxes or columns: whichever is chosen, the same members exist
// and fill() works unchanged.
TOrderPanels::TOrderPanels(Wording wording, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderPanels"));
    const bool part = wording == Wording::Part;
    // the three groups side by side: the dialogs keep their height for their own boxes and lines
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    using repair::lineBox;

    GroupBox_Kh = new QGroupBox(QStringLiteral("客户信息(以下内容不能编辑)"), this);
    GroupBox_Kh->setObjectName(QStringLiteral("GroupBox_Kh"));
    repair::FieldGrid kh(GroupBox_Kh, 1);
    AdvEdit_Khmc = lineBox(GroupBox_Kh, QStringLiteral("AdvEdit_Khmc"));
    AdvEdit_Lxr = lineBox(GroupBox_Kh, QStringLiteral("AdvEdit_Lxr"));
    AdvEdit_Lxdh = lineBox(GroupBox_Kh, QStringLiteral("AdvEdit_Lxdh"));
    AdvEdit_Lxdz = lineBox(GroupBox_Kh, QStringLiteral("AdvEdit_Lxdz"));
    kh.add(0, 0, QStringLiteral("客户名称："), AdvEdit_Khmc);
    kh.add(1, 0, QStringLiteral("联系人："), AdvEdit_Lxr);
    kh.add(2, 0, QStringLiteral("联系电话："), AdvEdit_Lxdh);
    kh.add(3, 0, QStringLiteral("联系地址："), AdvEdit_Lxdz);

    GroupBox_Sj = new QGroupBox(part ? QStringLiteral("配件信息(以下内容不能编辑)") : QStringLiteral("手机信息(以下内容不能编辑)"), this);
    GroupBox_Sj->setObjectName(QStringLiteral("GroupBox_Sj"));
    repair::FieldGrid sj(GroupBox_Sj, 2);
    AdvEdit_Ch = lineBox(GroupBox_Sj, QStringLiteral("AdvEdit_Ch"));
    AdvEdit_Ys = lineBox(GroupBox_Sj, QStringLiteral("AdvEdit_Ys"));
    DateTimePicker_Xsrq = repair::dateBox(GroupBox_Sj, QStringLiteral("DateTimePicker_Xsrq"), false);
    // Qt makes radio buttons with the same parent exclude one another. These three belong to
    // GroupBox_Sj and the route buttons to GroupBox_Dj, so checking a route leaves the warranty
    // choice alone; under one common parent they would clear each other.
    RadioButton_Zb = new QRadioButton(QStringLiteral("在保"), GroupBox_Sj);
    RadioButton_Zb->setObjectName(QStringLiteral("RadioButton_Zb"));
    RadioButton_Gb = new QRadioButton(QStringLiteral("过保"), GroupBox_Sj);
    RadioButton_Gb->setObjectName(QStringLiteral("RadioButton_Gb"));
    RadioButton_Qt = new QRadioButton(QStringLiteral("其它"), GroupBox_Sj);
    RadioButton_Qt->setObjectName(QStringLiteral("RadioButton_Qt"));
    AdvEdit_Spmc = lineBox(GroupBox_Sj, QStringLiteral("AdvEdit_Spmc"));
    AdvEdit_Pz = lineBox(GroupBox_Sj, QStringLiteral("AdvEdit_Pz"));
    AdvEdit_Spbz = lineBox(GroupBox_Sj, QStringLiteral("AdvEdit_Spbz"));
    auto* warranty = new QHBoxLayout;
    for (QRadioButton* r : {RadioButton_Zb, RadioButton_Gb, RadioButton_Qt}) warranty->addWidget(r);
    // Three captions for the one box AdvEdit_Spmc: Part gives 配件品牌, HandsetName gives 手机名称, and
    // any other wording gives 手机品牌.
    const QString make = part ? QStringLiteral("配件品牌：") : wording == Wording::HandsetName ? QStringLiteral("手机名称：") : QStringLiteral("手机品牌：");
    sj.add(0, 0, part ? QStringLiteral("序列号：") : QStringLiteral("手机串号："), AdvEdit_Ch);
    sj.add(0, 1, QStringLiteral("颜色："), AdvEdit_Ys);
    sj.add(1, 0, QStringLiteral("购买日期："), DateTimePicker_Xsrq);
    sj.add(1, 1, QStringLiteral("保修状态："), warranty);
    sj.add(2, 0, make, AdvEdit_Spmc);
    sj.add(2, 1, part ? QStringLiteral("配件配置：") : QStringLiteral("手机配置："), AdvEdit_Pz);
    sj.add(3, 0, QStringLiteral("其它信息："), AdvEdit_Spbz, 2);

    GroupBox_Dj = new QGroupBox(QStringLiteral("维修登记信息(以下内容不能编辑)"), this);
    GroupBox_Dj->setObjectName(QStringLiteral("GroupBox_Dj"));
    repair::FieldGrid dj(GroupBox_Dj, 2);
    DateTimePicker_Djrq = repair::dateBox(GroupBox_Dj, QStringLiteral("DateTimePicker_Djrq"), false);
    auto* routes = new QHBoxLayout;
    // The button's index is the route number itself, which fill() relies on when it picks
    // RadioButton_Route by the stored value.
    for (int r = 0; r < 3; ++r) {
        RadioButton_Route[r] = new QRadioButton(repair::routeCaption(r), GroupBox_Dj);
        RadioButton_Route[r]->setObjectName(QStringLiteral("RadioButton_Route%1").arg(r));
        routes->addWidget(RadioButton_Route[r]);
    }
    // The object name is AdvComboBox_Djjbr although the member is AdvComboBox_jbr, so a lookup by
    // object name has to use the longer one.
    AdvComboBox_jbr = repair::employeeBox(GroupBox_Dj, QStringLiteral("AdvComboBox_Djjbr"));
    AdvEdit_Gzsm = lineBox(GroupBox_Dj, QStringLiteral("AdvEdit_Gzsm"));
    AdvEdit_Wxbz = lineBox(GroupBox_Dj, QStringLiteral("AdvEdit_Wxbz"));
    dj.add(0, 0, QStringLiteral("登记日期："), DateTimePicker_Djrq);
    dj.add(0, 1, QStringLiteral("经办人："), AdvComboBox_jbr);
    dj.addPlain(1, 0, routes, 2);
    dj.add(2, 0, QStringLiteral("故障说明："), AdvEdit_Gzsm, 2);
    dj.add(3, 0, QStringLiteral("备注信息："), AdvEdit_Wxbz, 2);

    for (QGroupBox* b : {GroupBox_Kh, GroupBox_Sj, GroupBox_Dj}) {
        // Disabling the group disables every box in it, so the line boxes need no read-only flag;
        // setting their values from code still works.
        b->setEnabled(false);
        // Stretch 2 to 3 to 3: of 800 pixels the customer group gets about 200 and the others 300
        // each, as far as their minimum widths allow.
        h->addWidget(b, b == GroupBox_Kh ? 2 : 3);
    }
}

void TOrderPanels::fill(const std::function<QString(const char* column)>& value)
{
    AdvEdit_Khmc->setText(value("Wxjl_Khmc"));
    AdvEdit_Lxr->setText(value("Wxjl_Lxr"));
    AdvEdit_Lxdh->setText(value("Wxjl_Lxdh"));
    AdvEdit_Lxdz->setText(value("Wxjl_Lxdz"));
    AdvEdit_Ch->setText(value("Wxjl_Ch"));
    AdvEdit_Ys->setText(value("Wxjl_Ys"));
    DateTimePicker_Xsrq->setDate(repair::storedDate(value("Wxjl_Xsrq")));
    // 0 is 在保, 1 is 过保 and any other number 其它. Text that is no number, an empty one included,
    // turns into 0 and shows 在保.
    const int bxzt = value("Wxjl_Bxzt").toInt();
    (bxzt == 0 ? RadioButton_Zb : bxzt == 1 ? RadioButton_Gb : RadioButton_Qt)->setChecked(true);
    AdvEdit_Spmc->setText(value("Wxjl_Spmc"));
    AdvEdit_Pz->setText(value("Wxjl_Pz"));
    AdvEdit_Spbz->setText(value("Wxjl_Spbz"));
    DateTimePicker_Djrq->setDate(repair::storedDate(value("Wxjl_djrq")));
    const int route = value("Wxjl_Wxzt").toInt();
    // The range test keeps the index inside the three buttons: 0, 1 and 2 pick their own, while 5
    // or -1 falls back to the last one.
    RadioButton_Route[route >= 0 && route < 3 ? route : 2]->setChecked(true);
    // A handler who is not in the drop-down gives index -1, so the box shows no selection instead
    // of the name kept from an earlier fill.
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(value("Wxjl_jbr"), Qt::MatchExactly));
    AdvEdit_Gzsm->setText(value("Wxjl_Gzsm"));
    AdvEdit_Wxbz->setText(value("Wxjl_Wxbz"));
}
