/*
 * Records that a device has come back from the repair point, or changes such a record. The
 * constructor builds the fields and restores remembered choices; fill then sets the order and, for
 * a change, the stored values over them. save checks the entries, sends them with the move to
 * state Back, and when that holds may send an SMS before it closes the dialog. m_order carries the
 * order as the list showed it from fill to save, so fill has to come first.
 */
#include "TF_Wx_Fcfh.h"

#include "DialogParts.h"
#include "OrderPanels.h"
#include "RepairSms.h"
#include "SetupLists.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kFcfhForm = QStringLiteral("F_Wx_Fcfh");
}

TF_Wx_Fcfh::TF_Wx_Fcfh(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFcfhForm);
    setWindowTitle(QStringLiteral("送厂(维修点)返回"));
    auto* v = new QVBoxLayout(this);
    Panels = new TOrderPanels(TOrderPanels::Wording::Handset, this);
    v->addWidget(Panels);
    auto* fh = new QGroupBox(QStringLiteral("送厂(维修点)返回信息"), this);
    repair::FieldGrid g(fh, 2);
    DateTimePicker_fhrq = repair::dateBox(fh, QStringLiteral("DateTimePicker_fhrq"));
    AdvComboBox_fhjbr = repair::employeeBox(fh, QStringLiteral("AdvComboBox_fhjbr"));
    AdvEdit_fhcb = repair::moneyBox(fh, QStringLiteral("AdvEdit_fhcb"));
    AdvEdit_fhje = repair::moneyBox(fh, QStringLiteral("AdvEdit_fhje"));
    AdvComboBox_wxcs = repair::comboBox(fh, QStringLiteral("AdvComboBox_wxcs"));
    AdvComboBox_wxcs->setEditable(true);
    SpeedButton_wxcs = new QToolButton(fh);
    SpeedButton_wxcs->setObjectName(QStringLiteral("SpeedButton_wxcs"));
    SpeedButton_wxcs->setText(QStringLiteral("..."));
    connect(SpeedButton_wxcs, &QToolButton::clicked, this, &TF_Wx_Fcfh::EditMeasures);
    CheckBox1 = new QCheckBox(QStringLiteral("更换新串号"), fh);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    AdvEdit_fhch = repair::lineBox(fh, QStringLiteral("AdvEdit_fhch"));
    // Matches the unticked CheckBox1; from here on the toggled handler keeps the two in step.
    AdvEdit_fhch->setEnabled(false);
    // Unticking clears the serial, so a number typed earlier cannot linger in the disabled field.
    // Ticking enables the field before focusing it, as a disabled widget takes no focus.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit_fhch->setEnabled(on);
        if (on) AdvEdit_fhch->setFocus();
        else AdvEdit_fhch->clear();
    });
    auto* measure = new QHBoxLayout;
    measure->addWidget(AdvComboBox_wxcs, 1);
    measure->addWidget(SpeedButton_wxcs);
    g.add(0, 0, QStringLiteral("返回日期："), DateTimePicker_fhrq);
    g.add(0, 1, QStringLiteral("经办人："), AdvComboBox_fhjbr);
    g.add(1, 0, QStringLiteral("维修成本："), AdvEdit_fhcb);
    g.add(1, 1, QStringLiteral("维修金额："), AdvEdit_fhje);
    g.add(2, 0, QStringLiteral("维修措施："), measure, 2);
    g.addPlain(3, 0, CheckBox1);
    g.add(3, 1, QStringLiteral("新串号："), AdvEdit_fhch);
    v->addWidget(fh);

    const repair::SmsChoice sms = repair::smsChoice(this, kFcfhForm);
    Button_Sms = sms.settings;
    CheckBox2 = sms.send;
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {Button_Sms, CheckBox2});
    Button1 = row.save;
    Button2 = row.quit;

    // the measures; the remembered choices only when they could be read
    tp::ClientDataSet ds;
    if (U_Public::Select_SQL(QStringLiteral("select P_Wxcs from Sys_Setup"), ds) && !ds.IsEmpty()) {
        AdvComboBox_wxcs->addItems(repair::setupLines(ds.FieldByName(QStringLiteral("P_Wxcs")).AsString()));
        // Adding entries to an empty box selects the first one; -1 leaves the measure blank until
        // the user picks or types it.
        AdvComboBox_wxcs->setCurrentIndex(-1);
        CheckBox2->setVisible(U_Public::khwx_SMS);
        tp::IniFile ini = U_Public::SysSetupIni();
        // A remembered name that is no longer in the list gives -1 from findText, so the box is
        // left without a choice and save asks for one.
        AdvComboBox_fhjbr->setCurrentIndex(AdvComboBox_fhjbr->findText(ini.ReadString(kFcfhForm, QStringLiteral("AdvComboBox_fhjbr"), QString())));
        CheckBox2->setChecked(ini.ReadBool(kFcfhForm, QStringLiteral("CheckBox2"), false));
    }
    // Connected after the restore above, so reading the remembered name back does not write it
    // again.
    connect(AdvComboBox_fhjbr, &QComboBox::currentTextChanged, this,
            [](const QString& text) { U_Public::SysSetupIni().WriteString(kFcfhForm, QStringLiteral("AdvComboBox_fhjbr"), text); });
}

void TF_Wx_Fcfh::EditMeasures()
{
    // The box is refilled when the editor returns, and a measure already typed into it is kept.
    repair::editSetupList(AdvComboBox_wxcs, 5, QStringLiteral("维修措施"), QStringLiteral("编辑维修措施"),
                          QStringLiteral("请在左边框中\r编辑，每个措\r施写成一行。"), QStringLiteral("P_Wxcs"));
}

void TF_Wx_Fcfh::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    // Kept for save, which asks for confirmation when a repair out of warranty has the amount 0.
    m_outOfWarranty = row("Wxjl_Wxzt") == QLatin1String("1");
    Panels->fill(row);
    // A new return keeps the defaults set in the constructor, including the remembered handler.
    if (!change) return;
    DateTimePicker_fhrq->setDate(repair::storedDate(row("Wxjl_Fh_Fhrq")));
    AdvComboBox_fhjbr->setCurrentIndex(AdvComboBox_fhjbr->findText(row("Wxjl_Fh_jbr")));
    // Text that cannot be parsed as an amount shows as 0.
    AdvEdit_fhcb->setValue(tp::Currency::parse(row("Wxjl_Fh_cb")).value_or(tp::Currency()).toDouble());
    AdvEdit_fhje->setValue(tp::Currency::parse(row("Wxjl_Fh_je")).value_or(tp::Currency()).toDouble());
    AdvComboBox_wxcs->setCurrentText(row("Wxjl_Fh_wxcs"));
    const QString ch = row("Wxjl_Fh_ch");
    if (!ch.isEmpty()) {
        // Ticking first enables the serial field through the toggled handler; an order without a
        // new serial leaves the box unticked and the field disabled.
        CheckBox1->setChecked(true);
        AdvEdit_fhch->setText(ch);
    }
    // Hiding also switches the SMS off for a change: save tests isHidden, so a remembered tick has
    // no effect here.
    CheckBox2->hide();
}

// Checks come before the statement, and each refusal puts the focus on the field concerned. A
// false return leaves the entries in place for another try; accept is reached after the move has
// held.
bool TF_Wx_Fcfh::save()
{
    if (AdvComboBox_fhjbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("经办人不能为空，请选择！"));
        AdvComboBox_fhjbr->setFocus();
        return false;
    }
    // Trimmed for the test, so blanks do not pass as a serial.
    if (CheckBox1->isChecked() && AdvEdit_fhch->text().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("新串号不能为空，请输入！"));
        AdvEdit_fhch->setFocus();
        return false;
    }
    const tp::Currency je = tp::Currency::fromDouble(AdvEdit_fhje->value());
    // An order marked "1" with amount 0.00 brings the question; with 50.00, or with another
    // warranty value, it is skipped. Answering no stops the save.
    if (m_outOfWarranty && je.isZero() && !tp::Msg::Question(QStringLiteral("该记录为过保并且维修金额为0，确认是否要保存?"))) return false;
    using repair::Column;
    namespace S = tp::Statements::repair;
    // An order already at Back takes the change statement, one at another state takes the
    // first-return statement; both name Back as the target. The serial is sent as empty text when
    // CheckBox1 is not ticked.
    if (!repair::held(this, repair::move(m_order.state == repair::Back ? S::returnedChange : S::returned, m_order, repair::Back,
                         {Column::text(QStringLiteral("Wxjl_Fh_Fhrq"), DateTimePicker_fhrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
                          Column::text(QStringLiteral("Wxjl_Fh_jbr"), AdvComboBox_fhjbr->currentText()), Column::money(QStringLiteral("Wxjl_Fh_je"), je),
                          Column::money(QStringLiteral("Wxjl_Fh_cb"), tp::Currency::fromDouble(AdvEdit_fhcb->value())),
                          Column::text(QStringLiteral("Wxjl_Fh_wxcs"), AdvComboBox_wxcs->currentText()),
                          Column::text(QStringLiteral("Wxjl_Fh_ch"), CheckBox1->isChecked() ? AdvEdit_fhch->text() : QString())}))) return false;
    // Sent after the move has held, so a refused save sends no message. isHidden reports explicit
    // hiding and does not depend on whether the dialog itself is on screen.
    if (!CheckBox2->isHidden() && CheckBox2->isChecked()) repair::sendRepairSms(Panels->AdvEdit_Lxdh->text());
    accept();
    return true;
}
