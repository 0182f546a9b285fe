#include "OrderPanels.h"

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

namespace {

QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QDateEdit* date(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QRadioButton* radio(QWidget* parent, const QString& text, const QString& name)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

TOrderPanels::TOrderPanels(Wording wording, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderPanels"));
    const bool part = wording == Wording::Part;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    GroupBox_Kh = new QGroupBox(QStringLiteral("客户信息(以下内容不能编辑)"), this);
    GroupBox_Kh->setObjectName(QStringLiteral("GroupBox_Kh"));
    auto* g1 = new QGridLayout(GroupBox_Kh);
    AdvEdit_Khmc = edit(GroupBox_Kh, "AdvEdit_Khmc");
    AdvEdit_Lxr = edit(GroupBox_Kh, "AdvEdit_Lxr");
    AdvEdit_Lxdh = edit(GroupBox_Kh, "AdvEdit_Lxdh");
    AdvEdit_Lxdz = edit(GroupBox_Kh, "AdvEdit_Lxdz");
    g1->addWidget(new QLabel(QStringLiteral("客户名称："), GroupBox_Kh), 0, 0);
    g1->addWidget(AdvEdit_Khmc, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("联系人："), GroupBox_Kh), 0, 2);
    g1->addWidget(AdvEdit_Lxr, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("联系电话："), GroupBox_Kh), 1, 0);
    g1->addWidget(AdvEdit_Lxdh, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("联系地址："), GroupBox_Kh), 1, 2);
    g1->addWidget(AdvEdit_Lxdz, 1, 3);

    GroupBox_Sj = new QGroupBox(part ? QStringLiteral("配件信息(以下内容不能编辑)") : QStringLiteral("手机信息(以下内容不能编辑)"), this);
    GroupBox_Sj->setObjectName(QStringLiteral("GroupBox_Sj"));
    auto* g2 = new QGridLayout(GroupBox_Sj);
    AdvEdit_Ch = edit(GroupBox_Sj, "AdvEdit_Ch");
    AdvEdit_Ys = edit(GroupBox_Sj, "AdvEdit_Ys");
    DateTimePicker_Xsrq = date(GroupBox_Sj, "DateTimePicker_Xsrq");
    RadioButton_Zb = radio(GroupBox_Sj, QStringLiteral("在保"), "RadioButton_Zb");
    RadioButton_Gb = radio(GroupBox_Sj, QStringLiteral("过保"), "RadioButton_Gb");
    RadioButton_Qt = radio(GroupBox_Sj, QStringLiteral("其它"), "RadioButton_Qt");
    AdvEdit_Spmc = edit(GroupBox_Sj, "AdvEdit_Spmc");
    AdvEdit_Pz = edit(GroupBox_Sj, "AdvEdit_Pz");
    AdvEdit_Spbz = edit(GroupBox_Sj, "AdvEdit_Spbz");
    auto* warranty = new QHBoxLayout;
    for (QRadioButton* r : {RadioButton_Zb, RadioButton_Gb, RadioButton_Qt}) warranty->addWidget(r);
    g2->addWidget(new QLabel(part ? QStringLiteral("序列号：") : QStringLiteral("手机串号："), GroupBox_Sj), 0, 0);
    g2->addWidget(AdvEdit_Ch, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("颜色："), GroupBox_Sj), 0, 2);
    g2->addWidget(AdvEdit_Ys, 0, 3);
    g2->addWidget(new QLabel(QStringLiteral("购买日期："), GroupBox_Sj), 1, 0);
    g2->addWidget(DateTimePicker_Xsrq, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("保修状态："), GroupBox_Sj), 1, 2);
    g2->addLayout(warranty, 1, 3);
    g2->addWidget(new QLabel(part ? QStringLiteral("配件品牌：") : QStringLiteral("手机品牌："), GroupBox_Sj), 2, 0);
    g2->addWidget(AdvEdit_Spmc, 2, 1);
    g2->addWidget(new QLabel(part ? QStringLiteral("配件配置：") : QStringLiteral("手机配置："), GroupBox_Sj), 2, 2);
    g2->addWidget(AdvEdit_Pz, 2, 3);
    g2->addWidget(new QLabel(QStringLiteral("其它信息："), GroupBox_Sj), 3, 0);
    g2->addWidget(AdvEdit_Spbz, 3, 1, 1, 3);

    GroupBox_Dj = new QGroupBox(QStringLiteral("维修登记信息(以下内容不能编辑)"), this);
    GroupBox_Dj->setObjectName(QStringLiteral("GroupBox_Dj"));
    auto* g3 = new QGridLayout(GroupBox_Dj);
    DateTimePicker_Djrq = date(GroupBox_Dj, "DateTimePicker_Djrq");
    auto* routes = new QHBoxLayout;
    for (int r = 0; r < 3; ++r) {
        RadioButton_Route[r] = radio(GroupBox_Dj, repair::routeCaption(r), QStringLiteral("RadioButton_Route%1").arg(r));
        routes->addWidget(RadioButton_Route[r]);
    }
    AdvComboBox_jbr = new QComboBox(GroupBox_Dj);
    AdvComboBox_jbr->setObjectName(QStringLiteral("AdvComboBox_Djjbr"));
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    AdvEdit_Gzsm = edit(GroupBox_Dj, "AdvEdit_Gzsm");
    AdvEdit_Wxbz = edit(GroupBox_Dj, "AdvEdit_Wxbz");
    g3->addWidget(new QLabel(QStringLiteral("登记日期："), GroupBox_Dj), 0, 0);
    g3->addWidget(DateTimePicker_Djrq, 0, 1);
    g3->addLayout(routes, 0, 2, 1, 2);
    g3->addWidget(new QLabel(QStringLiteral("经办人："), GroupBox_Dj), 1, 0);
    g3->addWidget(AdvComboBox_jbr, 1, 1);
    g3->addWidget(new QLabel(QStringLiteral("故障说明："), GroupBox_Dj), 1, 2);
    g3->addWidget(AdvEdit_Gzsm, 1, 3);
    g3->addWidget(new QLabel(QStringLiteral("备注信息："), GroupBox_Dj), 2, 0);
    g3->addWidget(AdvEdit_Wxbz, 2, 1, 1, 3);

    for (QGroupBox* b : {GroupBox_Kh, GroupBox_Sj, GroupBox_Dj}) {
        b->setEnabled(false);
        v->addWidget(b);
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
    DateTimePicker_Xsrq->setDate(QDate::fromString(value("Wxjl_Xsrq").left(10), QStringLiteral("yyyy-MM-dd")));
    const int bxzt = value("Wxjl_Bxzt").toInt();
    (bxzt == 0 ? RadioButton_Zb : bxzt == 1 ? RadioButton_Gb : RadioButton_Qt)->setChecked(true);
    AdvEdit_Spmc->setText(value("Wxjl_Spmc"));
    AdvEdit_Pz->setText(value("Wxjl_Pz"));
    AdvEdit_Spbz->setText(value("Wxjl_Spbz"));
    DateTimePicker_Djrq->setDate(QDate::fromString(value("Wxjl_djrq").left(10), QStringLiteral("yyyy-MM-dd")));
    const int route = value("Wxjl_Wxzt").toInt();
    RadioButton_Route[route >= 0 && route < 3 ? route : 2]->setChecked(true);
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(value("Wxjl_jbr"), Qt::MatchExactly));
    AdvEdit_Gzsm->setText(value("Wxjl_Gzsm"));
    AdvEdit_Wxbz->setText(value("Wxjl_Wxbz"));
}
