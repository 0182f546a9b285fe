/*
 * Records or changes the completion of a repair order. The caller creates the dialog and then
 * calls fill(), which keeps the order and the mode for save() and either proposes the sums or
 * shows the stored ones. save() writes the five completion fields through a checked move, and only
 * when that held does it send the optional SMS and close. The panels and lines above the entry
 * fields show the order and its estimate and dispatch.
 */
#include "TF_Wx_WxwcAdd.h"

#include "DialogParts.h"
#include "OrderLines.h"
#include "OrderPanels.h"
#include "RepairSms.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/StatementsRepair.h"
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
    repair::FieldGrid g(wg, 3);
    DateTimePicker_Wgrq = repair::dateBox(wg, QStringLiteral("DateTimePicker_Wgrq"));
    AdvComboBox_Wgjbr = repair::employeeBox(wg, QStringLiteral("AdvComboBox_Wgjbr"));
    // locked on the operator when an employee, else to be chosen
    const int self = AdvComboBox_Wgjbr->findText(U_Public::U_Name);
    // findText() gives -1 when the operator is not in the list. That leaves the box without a
    // selection but enabled, and save() insists on a choice.
    AdvComboBox_Wgjbr->setCurrentIndex(self);
    AdvComboBox_Wgjbr->setEnabled(self < 0);
    AdvEdit_Wgbz = repair::lineBox(wg, QStringLiteral("AdvEdit_Wgbz"));
    AdvEdit_Wgcb = repair::moneyBox(wg, QStringLiteral("AdvEdit_Wgcb"));
    AdvEdit_Wgje = repair::moneyBox(wg, QStringLiteral("AdvEdit_Wgje"));
    g.add(0, 0, QStringLiteral("完成日期："), DateTimePicker_Wgrq);
    g.add(0, 1, QStringLiteral("经办人："), AdvComboBox_Wgjbr);
    g.add(0, 2, QStringLiteral("维修成本："), AdvEdit_Wgcb);
    g.add(1, 0, QStringLiteral("金额合计："), AdvEdit_Wgje);
    g.add(1, 1, QStringLiteral("备注信息："), AdvEdit_Wgbz, 2);
    v->addWidget(wg);

    const repair::SmsChoice sms = repair::smsChoice(this, kWxwcAddForm);
    Button_Sms = sms.settings;
    CheckBox2 = sms.send;
    // The tick starts from the stored setting, and from off when there is none.
    CheckBox2->setChecked(U_Public::SysSetupIni().ReadBool(kWxwcAddForm, QStringLiteral("CheckBox2"), false));
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {Button_Sms, CheckBox2});
    Button1 = row.save;
    Button2 = row.quit;
}

// Adds up unit cost times the negated quantity of the order's stock changes. Issues carry a
// negative quantity, so 2 pieces at cost 50 are stored as -2 and add 100; 1 piece coming back (+1)
// takes 50 off again and leaves 50. With no rows, or when the query fails, the cost is zero.
tp::Currency TF_Wx_WxwcAdd::issuedCost(const QString& order)
{
    tp::ClientDataSet ds;
    tp::Currency cost;
    if (U_Public::Select_SQL(QStringLiteral("select cb, sl from StockChange where id = %1").arg(U_Public::QuotedStr(order)), ds))
        for (ds.First(); !ds.Eof(); ds.Next())
            cost = cost + ds.FieldByName(QStringLiteral("cb")).AsCurrency() * -ds.FieldByName(QStringLiteral("sl")).AsFloat();
    return cost;
}

// Must run before save(), which relies on the order and the mode set here.
void TF_Wx_WxwcAdd::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    m_change = change;
    Panels->fill(row);
    Lines->load(order.id);
    Lines->fillDispatch(row);
    if (change) {
        setWindowTitle(QStringLiteral("修改维修完成"));
        DateTimePicker_Wgrq->setDate(repair::storedDate(row("Wxjl_Wg_Wgrq")));
        // This also works on a disabled box, so the stored clerk replaces the operator preselected
        // by the constructor.
        AdvComboBox_Wgjbr->setCurrentIndex(AdvComboBox_Wgjbr->findText(row("Wxjl_Wg_Wgjbr")));
        AdvEdit_Wgbz->setText(row("Wxjl_Wg_bz"));
        // A stored amount that cannot be parsed, such as an empty one, is shown as zero.
        AdvEdit_Wgcb->setValue(tp::Currency::parse(row("Wxjl_Wg_cb")).value_or(tp::Currency()).toDouble());
        AdvEdit_Wgje->setValue(tp::Currency::parse(row("Wxjl_Wg_je")).value_or(tp::Currency()).toDouble());
        // Changing a completion sends no SMS; save() checks for the hidden box.
        CheckBox2->hide();
    } else {
        // The amount proposed is items plus parts as listed: 80 and 120 give 200. It is only a
        // starting value, since save() takes what the box holds then.
        AdvEdit_Wgje->setValue((Lines->itemAmount() + Lines->partAmount()).toDouble());
        // The parts' cost comes from the stock actually issued and not from the lines, so a part
        // listed but not issued adds nothing to it.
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
    namespace S = tp::Statements::repair;
    // Add and change share the same five columns and differ only in the statement. If the move did
    // not hold, the dialog stays open with the entries and no SMS goes out.
    if (!repair::held(this, repair::move(m_change ? S::completionChange : S::completion, m_order, repair::Completed,
                         {Column::text(QStringLiteral("Wxjl_Wg_Wgrq"), DateTimePicker_Wgrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
                          Column::text(QStringLiteral("Wxjl_Wg_Wgjbr"), AdvComboBox_Wgjbr->currentText()),
                          Column::text(QStringLiteral("Wxjl_Wg_bz"), AdvEdit_Wgbz->text()),
                          Column::money(QStringLiteral("Wxjl_Wg_cb"), tp::Currency::fromDouble(AdvEdit_Wgcb->value())),
                          Column::money(QStringLiteral("Wxjl_Wg_je"), tp::Currency::fromDouble(AdvEdit_Wgje->value()))}))) return false;
    // isHidden() reports the hide() done in fill(). isVisible() would also be false while the
    // dialog itself is not shown, and a ticked box would then be passed over.
    if (!CheckBox2->isHidden() && CheckBox2->isChecked()) repair::sendRepairSms(Panels->AdvEdit_Lxdh->text());
    accept();
    return true;
}
