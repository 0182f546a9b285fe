/*
 * Settles a repair order when the customer collects it, in one of two forms fixed at construction
 * by m_inShop: after a return from a repair point, or after repair in the shop. The constructor
 * builds the widgets of that form and leaves those of the other form null, so code that uses them
 * must branch on m_inShop first. fill() has to run before save() or preview(), because it keeps
 * the order and the intake values both rely on. save() checks the boxes, moves the order to
 * Settled and may print; preview() prints from the same boxes without storing anything.
 */
#include "PickupDialog.h"

#include "DialogParts.h"
#include "OrderLines.h"
#include "OrderPanels.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/Currency.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Text that does not parse counts as a default Currency, so an empty or damaged column shows as a
// zero amount instead of stopping the fill.
QString money2(const QString& stored) { return tp::Currency::parse(stored).value_or(tp::Currency()).toString2(); }

} // namespace

TPickupDialog::TPickupDialog(bool inShop, QWidget* parent) : QDialog(parent), m_inShop(inShop)
{
    using repair::FieldGrid;
    // The object name doubles as the ini section. section() reads m_inShop, which the initializer
    // list has already set by this point.
    setObjectName(section());
    setWindowTitle(inShop ? QStringLiteral("客户取机结算(店内维修)") : QStringLiteral("客户取机结算(返厂)"));
    auto* v = new QVBoxLayout(this);
    Panels = new TOrderPanels(inShop ? TOrderPanels::Wording::HandsetName : TOrderPanels::Wording::Handset, this);
    v->addWidget(Panels);
    auto* stage = new QGroupBox(inShop ? QStringLiteral("维修估价及派工(以下内容不能编辑)") : QStringLiteral("送厂(维修点)返回信息(以下内容不能编辑)"), this);
    stage->setObjectName(QStringLiteral("GroupBox_Stage"));
    if (inShop) buildShop(stage);
    else buildPoint(stage);
    // The stretch factor of 1 gives spare height to the stage box, which holds the order's lines
    // in the shop form, while the panels and the pickup group keep their natural height.
    v->addWidget(stage, 1);

    auto* qj = new QGroupBox(inShop ? QStringLiteral("维修取机结算") : QStringLiteral("客户取机结算"), this);
    FieldGrid g(qj, 3);
    DateTimePicker_Qjrq = repair::dateBox(qj, QStringLiteral("DateTimePicker_Qjrq"));
    AdvComboBox_qjjbr = repair::employeeBox(qj, inShop ? QStringLiteral("AdvComboBox_Qjjbr") : QStringLiteral("AdvComboBox_qjjbr"));
    AdvEdit_Qjje = repair::moneyBox(qj, QStringLiteral("AdvEdit_Qjje"));
    AdvComboBox_qjfkfs = repair::comboBox(qj, QStringLiteral("AdvComboBox_qjfkfs"));
    QList<bool> credit;
    U_Public::Load_Settlement(AdvComboBox_qjfkfs, credit, 1);
    AdvEdit_Qjbz = repair::lineBox(qj, QStringLiteral("AdvEdit_Qjbz"));
    g.add(0, 0, QStringLiteral("取机日期："), DateTimePicker_Qjrq);
    g.add(0, 1, QStringLiteral("经办人："), AdvComboBox_qjjbr);
    g.add(0, 2, QStringLiteral("结算金额："), AdvEdit_Qjje);
    g.add(1, 0, QStringLiteral("付款方式："), AdvComboBox_qjfkfs);
    // The commission box exists in the shop form alone and its pointer stays null in the other,
    // which is why save() reads it under the same test.
    if (inShop) {
        AdvEdit_Tcje = repair::moneyBox(qj, QStringLiteral("AdvEdit_Tcje"));
        g.add(1, 1, QStringLiteral("提成金额："), AdvEdit_Tcje);
    }
    g.add(2, 0, QStringLiteral("备注信息："), AdvEdit_Qjbz, 3);
    v->addWidget(qj);

    CheckBox2 = new QCheckBox(QStringLiteral("保存后打印维修取机单据"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button3 = repair::button(this, QStringLiteral("Button3"), QStringLiteral("打印预览"));
    connect(Button3, &QPushButton::clicked, this, &TPickupDialog::preview);
    // The lambda drops the result of save(): on success save() closes the dialog itself, and when
    // one of its checks fails the dialog just stays open for correction.
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {CheckBox2}, {Button3});
    Button1 = row.save;
    Button2 = row.quit;

    // remembered choices; the in-shop dialog's print box starts unticked
    tp::IniFile ini = U_Public::SysSetupIni();
    // A remembered name that has since left the list gives -1 from findText, which leaves the box
    // without a choice; save() then asks for one where it is needed.
    AdvComboBox_qjfkfs->setCurrentIndex(AdvComboBox_qjfkfs->findText(ini.ReadString(section(), QStringLiteral("AdvComboBox_qjfkfs"), QString())));
    AdvComboBox_qjjbr->setCurrentIndex(AdvComboBox_qjjbr->findText(ini.ReadString(section(), AdvComboBox_qjjbr->objectName(), QString())));
    if (!inShop) CheckBox2->setChecked(ini.ReadBool(section(), QStringLiteral("CheckBox2"), false));
    // textActivated fires on a choice by the user and not on setCurrentIndex, so loading an order
    // in fill() does not overwrite the remembered default.
    connect(AdvComboBox_qjfkfs, &QComboBox::textActivated, this,
            [this](const QString& t) { U_Public::SysSetupIni().WriteString(section(), QStringLiteral("AdvComboBox_qjfkfs"), t); });
    // The two routes spell this box's name differently (AdvComboBox_qjjbr and AdvComboBox_Qjjbr),
    // so reading and writing both take the key from objectName().
    connect(AdvComboBox_qjjbr, &QComboBox::textActivated, this,
            [this](const QString& t) { U_Public::SysSetupIni().WriteString(section(), AdvComboBox_qjjbr->objectName(), t); });
    if (!inShop)
        connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { U_Public::SysSetupIni().WriteBool(section(), QStringLiteral("CheckBox2"), on); });
    // These are the boxes of the Enter chain in eventFilter(). Both lists must change together: a
    // box missing here never reaches the filter, and one missing there is passed over by it.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvComboBox_qjjbr, AdvEdit_Qjje, AdvComboBox_qjfkfs, AdvEdit_Qjbz}) w->installEventFilter(this);
}

// Remembered choices are stored under these names, so changing one makes the dialog forget them.
QString TPickupDialog::section() const { return m_inShop ? QStringLiteral("F_Wx_KhqjAdd1") : QStringLiteral("F_Wx_KhqjAdd"); }

void TPickupDialog::buildPoint(QWidget* box)
{
    repair::FieldGrid g(box, 3);
    DateTimePicker_Fhrq = repair::dateBox(box, QStringLiteral("DateTimePicker_Fhrq"));
    AdvComboBox_Fhjbr = repair::employeeBox(box, QStringLiteral("AdvComboBox_Fhjbr"));
    AdvEdit_Fhcb = repair::lineBox(box, QStringLiteral("AdvEdit_Fhcb"), true);
    AdvEdit_Fhje = repair::lineBox(box, QStringLiteral("AdvEdit_Fhje"), true);
    AdvEdit_Fhwxcs = repair::lineBox(box, QStringLiteral("AdvEdit_Fhwxcs"), true);
    CheckBox_Fhch = new QCheckBox(QStringLiteral("更换新串号"), box);
    CheckBox_Fhch->setObjectName(QStringLiteral("CheckBox_Fhch"));
    AdvEdit_Fhch = repair::lineBox(box, QStringLiteral("AdvEdit_Fhch"), true);
    g.add(0, 0, QStringLiteral("返回日期："), DateTimePicker_Fhrq);
    g.add(0, 1, QStringLiteral("经办人："), AdvComboBox_Fhjbr);
    g.add(0, 2, QStringLiteral("维修成本："), AdvEdit_Fhcb);
    g.add(1, 0, QStringLiteral("维修金额："), AdvEdit_Fhje);
    g.add(1, 1, QStringLiteral("维修措施："), AdvEdit_Fhwxcs);
    g.addPlain(1, 2, CheckBox_Fhch);
    g.add(2, 0, QStringLiteral("新串号："), AdvEdit_Fhch);
    // Disabling the group disables every box inside it. fill() can still set them from code, and
    // save() and pickupValues() can still read them.
    box->setEnabled(false);
}

void TPickupDialog::buildShop(QWidget* box)
{
    auto* v = new QVBoxLayout(box);
    Lines = new TOrderLines(TOrderLines::Parts::Shown, true, box);
    DateTimePicker_Pgrq = Lines->DateTimePicker_Pgrq;
    AdvComboBox_Pgyg = Lines->AdvComboBox_Pgyg;
    AdvEdit_Pgbz = Lines->AdvEdit_Pgbz;
    // Copies the view pointers of Lines into the dialog's own LineViews base, so that CDS_Gj,
    // Cds_Pj and Label_Xmhj used here are the objects Lines works with. It is a single copy: a
    // pointer replaced later inside Lines would not reach the dialog.
    static_cast<repair::LineViews&>(*this) = *Lines;
    v->addWidget(Lines);
}

void TPickupDialog::loadLines(const QString& order)
{
    using U_Public::QuotedStr;
    Lines->load(order);
    // the technician's commission: each repair item's current rate (an item gone counts 0)
    tp::ClientDataSet tc;
    tp::Currency commission;
    // The join gives one row per item line of the order, so an item entered twice counts twice:
    // rates of 10, 15 and 15 add up to 40. When the select fails the sum stays 0.
    if (U_Public::Select_SQL(QStringLiteral("select b.Wxxm_tc from Wxxmjl a join Wxxm b on a.Wxxmjl_ID = b.Wxxm_ID where a.Wxjl_ID = %1 and a.Wxjl_zt = 0")
                                 .arg(QuotedStr(order)),
                             tc))
        for (tc.First(); !tc.Eof(); tc.Next()) commission = commission + tc.FieldByName(QStringLiteral("Wxxm_tc")).AsCurrency();
    // This is a starting value; save() stores whatever the box shows by then.
    AdvEdit_Tcje->setValue(commission.toDouble());
}

void TPickupDialog::fill(const Row& row, const repair::Shown& order, bool change)
{
    // The state kept here, not the change flag, later decides in save() whether the first
    // settlement or the change statement runs.
    m_order = order;
    m_intake = repair::intakeOf(row);
    Panels->fill(row);
    if (m_inShop) {
        loadLines(order.id);
        Lines->fillDispatch(row);
        AdvEdit_Qjje->setValue(tp::Currency::parse(row("Wxjl_Wg_je")).value_or(tp::Currency()).toDouble());
        // the operator settles: locked to the operator's name when an employee, else to be chosen
        const int self = AdvComboBox_qjjbr->findText(U_Public::U_Name);
        // A name found at index 2 is selected and locked. A name not found gives -1, which also
        // clears the remembered choice, and the box stays open for choosing.
        AdvComboBox_qjjbr->setCurrentIndex(self);
        AdvComboBox_qjjbr->setEnabled(self < 0);
    } else {
        DateTimePicker_Fhrq->setDate(repair::storedDate(row("Wxjl_Fh_Fhrq")));
        AdvComboBox_Fhjbr->setCurrentIndex(AdvComboBox_Fhjbr->findText(row("Wxjl_Fh_jbr")));
        AdvEdit_Fhcb->setText(money2(row("Wxjl_Fh_cb")));
        AdvEdit_Fhje->setText(money2(row("Wxjl_Fh_je")));
        AdvEdit_Fhwxcs->setText(row("Wxjl_Fh_wxcs"));
        // The tick is derived from the new serial number itself: any text there means the serial
        // was replaced.
        CheckBox_Fhch->setChecked(!row("Wxjl_Fh_ch").isEmpty());
        AdvEdit_Fhch->setText(row("Wxjl_Fh_ch"));
        AdvEdit_Qjje->setValue(tp::Currency::parse(row("Wxjl_Fh_je")).value_or(tp::Currency()).toDouble());
    }
    // Has to follow the route's part above, because it replaces the suggested amount with the one
    // really settled: with 120 on the finished repair and 100 paid, a change opens with 100.
    if (change) {
        DateTimePicker_Qjrq->setDate(repair::storedDate(row("Wxjl_Qj_Qjrq")));
        // A box locked to the operator keeps that name, so saving the change records the present
        // operator rather than the stored one.
        if (AdvComboBox_qjjbr->isEnabled()) AdvComboBox_qjjbr->setCurrentIndex(AdvComboBox_qjjbr->findText(row("Wxjl_Qj_jbr")));
        AdvEdit_Qjje->setValue(tp::Currency::parse(row("Wxjl_Qj_je")).value_or(tp::Currency()).toDouble());
        AdvComboBox_qjfkfs->setCurrentIndex(AdvComboBox_qjfkfs->findText(row("Wxjl_Qj_Fkfs")));
        AdvEdit_Qjbz->setText(row("Wxjl_Qj_bz"));
    }
}

repair::PickupValues TPickupDialog::pickupValues() const
{
    repair::PickupValues p;
    p.inShop = m_inShop;
    p.qjrq = DateTimePicker_Qjrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    p.qjjbr = AdvComboBox_qjjbr->currentText();
    p.fkfs = AdvComboBox_qjfkfs->currentText();
    // Goes through Currency just as save() does, so the receipt and the stored column start from
    // the same amount.
    p.paid = tp::Currency::fromDouble(AdvEdit_Qjje->value()).toString2();
    p.remark = AdvEdit_Qjbz->text();
    if (m_inShop) {
        p.technician = AdvComboBox_Pgyg->currentText();
        p.amount = Label_Xmhj->text();
        QString names;
        // Every name gets a trailing semicolon, repair items first and parts after: items A and B
        // with part C give "A;B;C;". Both loops move the data set's cursor and leave it at the
        // end.
        for (CDS_Gj->First(); !CDS_Gj->Eof(); CDS_Gj->Next()) names += CDS_Gj->FieldByName(QStringLiteral("Wxxm_Mc")).AsString() + u';';
        for (Cds_Pj->First(); !Cds_Pj->Eof(); Cds_Pj->Next()) names += Cds_Pj->FieldByName(QStringLiteral("p_Name")).AsString() + u';';
        p.measure = names;
    } else {
        p.newSerial = AdvEdit_Fhch->text();
        p.amount = AdvEdit_Fhje->text();
        p.measure = AdvEdit_Fhwxcs->text();
    }
    return p;
}

bool TPickupDialog::save()
{
    const double amount = AdvEdit_Qjje->value();
    if (AdvComboBox_qjjbr->currentText().isEmpty()) {
        tp::Msg::Info(m_inShop ? QStringLiteral("请选择经办人！") : QStringLiteral("经办人不能为空，请选择！"));
        AdvComboBox_qjjbr->setFocus();
        return false;
    }
    // A payment method is demanded only when money is settled; a zero amount may be stored without
    // one.
    if (amount != 0 && AdvComboBox_qjfkfs->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("付款方式不能为空，请选择！"));
        AdvComboBox_qjfkfs->setFocus();
        return false;
    }
    // Asks only after a repair-point return that carried an amount: 80 on the return and 0 settled
    // brings the question, while 0 on both is stored without it.
    if (!m_inShop && amount == 0 && tp::Currency::parse(AdvEdit_Fhje->text()).value_or(tp::Currency()) != tp::Currency() &&
        !tp::Msg::Question(QStringLiteral("结算金额为0，确认是否要保存?")))
        return false;
    QList<repair::Column> cols{repair::Column::text(QStringLiteral("Wxjl_Qj_Qjrq"), DateTimePicker_Qjrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
                               repair::Column::text(QStringLiteral("Wxjl_Qj_jbr"), AdvComboBox_qjjbr->currentText()),
                               repair::Column::money(QStringLiteral("Wxjl_Qj_je"), tp::Currency::fromDouble(amount)),
                               repair::Column::text(QStringLiteral("Wxjl_Qj_Fkfs"), AdvComboBox_qjfkfs->currentText()),
                               repair::Column::text(QStringLiteral("Wxjl_Qj_bz"), AdvEdit_Qjbz->text())};
    if (m_inShop) cols << repair::Column::money(QStringLiteral("Wxjl_Qj_Ygtc"), tp::Currency::fromDouble(AdvEdit_Tcje->value()));
    namespace S = tp::Statements::repair;
    // An order already settled when it was loaded is being corrected; any other state means a
    // first settlement. With the route this selects one of four statements.
    const bool change = m_order.state == repair::Settled;
    const tp::Statements::Statement& statement = m_inShop ? (change ? S::shopPickupChange : S::shopPickup) : (change ? S::pickupChange : S::pickup);
    // If the move does not hold, the method ends here, so no receipt is printed for a settlement
    // that was not stored.
    if (!repair::held(this, repair::move(statement, m_order, repair::Settled, cols))) return false;
    if (CheckBox2->isChecked()) repair::printPickup(m_intake, pickupValues(), false);
    accept();
    return true;
}

// Skips the checks of save(), so the preview can show an empty handler or payment method.
void TPickupDialog::preview() { repair::printPickup(m_intake, pickupValues(), true); }

bool TPickupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QList<QWidget*> chain{AdvComboBox_qjjbr, AdvEdit_Qjje, AdvComboBox_qjfkfs, AdvEdit_Qjbz};
            // indexOf gives -1 for a widget outside the chain, and its Enter key then goes on to
            // the base class.
            const qsizetype at = chain.indexOf(static_cast<QWidget*>(watched));
            // Enter walks from handler to amount to payment method to remark, and on the remark it
            // saves.
            if (at == chain.size() - 1) save();
            else if (at >= 0) chain.at(at + 1)->setFocus();
            // Returning true consumes the key, so that Enter does not also press the dialog's
            // default button.
            return at >= 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}
