#include "TF_Wx_WxwcAdd.h"

#include "OrderLines.h"
#include "OrderPanels.h"
#include "RepairSms.h"
#include "TF_Wx_Sms.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kWxwcAddForm = QStringLiteral("F_Wx_WxwcAdd");
}

TF_Wx_WxwcAdd::TF_Wx_WxwcAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(kWxwcAddForm);
    setWindowTitle(QStringLiteral("添加维修完成"));
    auto* v = new QVBoxLayout(this);
    Panels = new TOrderPanels(TOrderPanels::Wording::Handset, this);
    v->addWidget(Panels);
    auto* pg = new QGroupBox(QStringLiteral("维修估价及派工(以下内容不能编辑)"), this);
    auto* pv = new QVBoxLayout(pg);
    Lines = new TOrderLines(TOrderLines::Parts::Shown, true, pg);
    pv->addWidget(Lines);
    v->addWidget(pg, 1);

    auto* wg = new QGroupBox(QStringLiteral("维修完成(维修成本是维修项目成本加配件成本)"), this);
    auto* g = new QGridLayout(wg);
    DateTimePicker_Wgrq = new QDateEdit(QDate::currentDate(), wg);
    DateTimePicker_Wgrq->setObjectName(QStringLiteral("DateTimePicker_Wgrq"));
    DateTimePicker_Wgrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_Wgrq->setCalendarPopup(true);
    AdvComboBox_Wgjbr = new QComboBox(wg);
    AdvComboBox_Wgjbr->setObjectName(QStringLiteral("AdvComboBox_Wgjbr"));
    U_Public::Load_Ygxx(AdvComboBox_Wgjbr, 0);
    // locked on the operator when an employee, else to be chosen
    const int self = AdvComboBox_Wgjbr->findText(U_Public::U_Name);
    AdvComboBox_Wgjbr->setCurrentIndex(self);
    AdvComboBox_Wgjbr->setEnabled(self < 0);
    AdvEdit_Wgbz = new QLineEdit(wg);
    AdvEdit_Wgbz->setObjectName(QStringLiteral("AdvEdit_Wgbz"));
    AdvEdit_Wgcb = new DecimalEdit(2, wg);
    AdvEdit_Wgcb->setObjectName(QStringLiteral("AdvEdit_Wgcb"));
    AdvEdit_Wgcb->setValue(0);
    AdvEdit_Wgje = new DecimalEdit(2, wg);
    AdvEdit_Wgje->setObjectName(QStringLiteral("AdvEdit_Wgje"));
    AdvEdit_Wgje->setValue(0);
    g->addWidget(new QLabel(QStringLiteral("完成日期："), wg), 0, 0);
    g->addWidget(DateTimePicker_Wgrq, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("经办人："), wg), 0, 2);
    g->addWidget(AdvComboBox_Wgjbr, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("维修成本："), wg), 1, 0);
    g->addWidget(AdvEdit_Wgcb, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("金额合计："), wg), 1, 2);
    g->addWidget(AdvEdit_Wgje, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("备注信息："), wg), 2, 0);
    g->addWidget(AdvEdit_Wgbz, 2, 1, 1, 3);
    v->addWidget(wg);

    auto* b = new QHBoxLayout;
    Button_Sms = new QPushButton(QStringLiteral("短信设置"), this);
    Button_Sms->setObjectName(QStringLiteral("Button_Sms"));
    CheckBox2 = new QCheckBox(QStringLiteral("保存后自动发提示短信"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(U_Public::SysSetupIni().ReadBool(kWxwcAddForm, QStringLiteral("CheckBox2"), false));
    connect(CheckBox2, &QCheckBox::clicked, this, [](bool on) { U_Public::SysSetupIni().WriteBool(kWxwcAddForm, QStringLiteral("CheckBox2"), on); });
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* p : {Button_Sms, Button1, Button2}) p->setAutoDefault(false);
    connect(Button_Sms, &QPushButton::clicked, this, [this] {
        TF_Wx_Sms d(this);
        d.exec();
    });
    connect(Button1, &QPushButton::clicked, this, &TF_Wx_WxwcAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    b->addWidget(Button_Sms);
    b->addWidget(CheckBox2);
    b->addStretch(1);
    b->addWidget(Button1);
    b->addWidget(Button2);
    v->addLayout(b);
}

tp::Currency TF_Wx_WxwcAdd::issuedCost(const QString& order)
{
    tp::ClientDataSet ds;
    tp::Currency cost;
    if (U_Public::Select_SQL(QStringLiteral("select cb, sl from StockChange where id = %1").arg(U_Public::QuotedStr(order)), ds))
        for (ds.First(); !ds.Eof(); ds.Next())
            cost = cost + ds.FieldByName(QStringLiteral("cb")).AsCurrency() * -ds.FieldByName(QStringLiteral("sl")).AsFloat();
    return cost;
}

void TF_Wx_WxwcAdd::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    m_change = change;
    Panels->fill(row);
    Lines->load(order.id);
    Lines->fillDispatch(row);
    if (change) {
        setWindowTitle(QStringLiteral("修改维修完成"));
        DateTimePicker_Wgrq->setDate(QDate::fromString(row("Wxjl_Wg_Wgrq").left(10), QStringLiteral("yyyy-MM-dd")));
        AdvComboBox_Wgjbr->setCurrentIndex(AdvComboBox_Wgjbr->findText(row("Wxjl_Wg_Wgjbr")));
        AdvEdit_Wgbz->setText(row("Wxjl_Wg_bz"));
        AdvEdit_Wgcb->setValue(tp::Currency::parse(row("Wxjl_Wg_cb")).value_or(tp::Currency()).toDouble());
        AdvEdit_Wgje->setValue(tp::Currency::parse(row("Wxjl_Wg_je")).value_or(tp::Currency()).toDouble());
        CheckBox2->hide();
    } else {
        AdvEdit_Wgje->setValue((Lines->itemAmount() + Lines->partAmount()).toDouble());
        AdvEdit_Wgcb->setValue((Lines->itemCost() + issuedCost(order.id)).toDouble());
    }
}

bool TF_Wx_WxwcAdd::save()
{
    if (AdvComboBox_Wgjbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox_Wgjbr->setFocus();
        return false;
    }
    using repair::Column;
    switch (repair::move(m_order, repair::Completed,
                         {Column::text(QStringLiteral("Wxjl_Wg_Wgrq"), DateTimePicker_Wgrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
                          Column::text(QStringLiteral("Wxjl_Wg_Wgjbr"), AdvComboBox_Wgjbr->currentText()),
                          Column::text(QStringLiteral("Wxjl_Wg_bz"), AdvEdit_Wgbz->text()),
                          Column::money(QStringLiteral("Wxjl_Wg_cb"), tp::Currency::fromDouble(AdvEdit_Wgcb->value())),
                          Column::money(QStringLiteral("Wxjl_Wg_je"), tp::Currency::fromDouble(AdvEdit_Wgje->value()))})) {
    case repair::Moved::Failed: return false; // the dialog stays open, nothing is sent
    case repair::Moved::Stale: reject(); return false;
    case repair::Moved::Done: break;
    }
    if (!CheckBox2->isHidden() && CheckBox2->isChecked()) repair::sendRepairSms(Panels->AdvEdit_Lxdh->text());
    accept();
    return true;
}
