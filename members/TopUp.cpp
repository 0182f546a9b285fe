/*
 * Records a member's top-up and maintains what it relies on, the bonus tiers and the receipt
 * settings. In the payment dialog, leaving the paid box looks up the bonus in table hyczyh, the
 * same table TBonusTierList edits through TF_hyczyh, so a changed tier counts from the next lookup
 * on. Recording checks the boxes, asks for confirmation and posts one packet through m_road, whose
 * callback then prints, sends the text message and closes the dialog. setMember has to run before
 * recording, since it supplies the member number. Receipt settings and the last choices made are
 * kept in the ini file that SysSetupIni returns, not on the server.
 */
#include "TopUp.h"

#include "MemberCommon.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "protocol/Currency.h"
#include "protocol/StatementsMembers.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using tp::ui::caption;
using tp::ui::named;

namespace {

// Doubles as the dialog's object name and the ini section of its remembered choices; with another
// text the saved account and print tick would no longer be found.
const QString kTuForm = QStringLiteral("F_M_Money");
// The ini section TF_Print_Setup::save writes to. It is a different section from kTuForm, so
// receipt settings and the payment dialog's own choices do not mix.
const QString kTuPrintSection = QStringLiteral("F_Print_Setup");

// A money box's amount; an empty box or a bad text is 0.
tp::Currency tuAmount(const QLineEdit* box) { return tp::Currency::parse(box->text()).value_or(tp::Currency()); }

// Replaces only an empty or blank text. Any other text stays as typed, even one that is no number,
// so record() still has to test the boxes with holdsAmount afterwards.
void tuZeroWhenEmpty(QLineEdit* box)
{
    if (box->text().trimmed().isEmpty()) box->setText(QStringLiteral("0"));
}

} // namespace

// ---- TF_M_Money --------------------------------------------------------------------------------

TF_M_Money::TF_M_Money(QWidget* parent) : QDialog(parent)
{
    setObjectName(kTuForm);
    setWindowTitle(QStringLiteral("会员交费"));
    m_road.refusalPrefix = U_Public::ServerPrefix;
    // The string handed over is ignored, because afterRecorded works from m_number and from the
    // boxes, which still hold the posted values. The dialog is closed from there and not from
    // record().
    m_road.afterPosting = [this](const QString&) { afterRecorded(); };

    auto* v = new QVBoxLayout(this);
    auto* g1 = named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1");
    auto* l1 = new QGridLayout(g1);
    Label_hyid = named(new QLabel(g1), "Label_hyid");
    Label_hymc = named(new QLabel(g1), "Label_hymc");
    Label_hylx = named(new QLabel(g1), "Label_hylx");
    Label_knje = named(new QLabel(g1), "Label_knje");
    int r = 0;
    // The pairs hold narrow literals, so the captions are converted from UTF-8 before use. The row
    // counter advances on the second addWidget, which keeps a caption and its value on the same
    // row.
    for (auto [text, label] : {std::pair{"会员编号：", Label_hyid}, std::pair{"会员姓名：", Label_hymc},
                               std::pair{"会员类型：", Label_hylx}, std::pair{"卡内金额：", Label_knje}}) {
        l1->addWidget(caption(QString::fromUtf8(text), g1), r, 0);
        l1->addWidget(label, r++, 1);
    }
    v->addWidget(g1);

    auto* g2 = named(new QGroupBox(QStringLiteral("交费情况"), this), "GroupBox2");
    auto* l2 = new QGridLayout(g2);
    AdvEdit2 = named(new QLineEdit(QStringLiteral("0.00"), g2), "AdvEdit2");
    AdvEdit1 = named(new QLineEdit(QStringLiteral("0.00"), g2), "AdvEdit1");
    AdvComboBox1 = named(new QComboBox(g2), "AdvComboBox1");
    SpeedButton1 = named(new QToolButton(g2), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("+"));
    FormRegistry::bindEnabled(SpeedButton1, tp::forms::TF_Set_SettlementAdd);
    AdvEdit4 = named(new QLineEdit(g2), "AdvEdit4");
    // Matches the 100 characters of the packet's "bz" field; change both together.
    AdvEdit4->setMaxLength(100);
    AdvEdit3 = named(new QLineEdit(g2), "AdvEdit3");
    // Shows a computed sum that showTotal rewrites on each change of the two amounts. It is
    // display only: the packet carries the paid and the bonus amount separately.
    AdvEdit3->setEnabled(false);
    l2->addWidget(caption(QStringLiteral("实收金额："), g2), 0, 0);
    l2->addWidget(AdvEdit2, 0, 1);
    l2->addWidget(caption(QStringLiteral("赠送金额："), g2), 1, 0);
    l2->addWidget(AdvEdit1, 1, 1);
    l2->addWidget(caption(QStringLiteral("实际存入："), g2), 2, 0);
    l2->addWidget(AdvEdit3, 2, 1);
    l2->addWidget(caption(QStringLiteral("收款账户："), g2), 3, 0);
    l2->addWidget(AdvComboBox1, 3, 1);
    l2->addWidget(SpeedButton1, 3, 2);
    l2->addWidget(caption(QStringLiteral("交费备注："), g2), 4, 0);
    l2->addWidget(AdvEdit4, 4, 1);
    v->addWidget(g2);

    auto* buttons = new QHBoxLayout;
    CheckBox1 = named(new QCheckBox(QStringLiteral("保存后打印小票"), this), "CheckBox1");
    Label_Print = named(new QLabel(QStringLiteral("<a href=\"setup\">打印设置</a>"), this), "Label_Print");
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("确定(F5)"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出(Esc)"));
    buttons->addWidget(CheckBox1);
    buttons->addWidget(Label_Print);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    tp::installMoneyEntry(AdvEdit2, AdvEdit1);
    tp::installMoneyEntry(AdvEdit1, AdvComboBox1);
    members::installEnterChain(this, {AdvComboBox1, AdvEdit4, Button1});
    // The event filter catches the loss of focus, which fills in the bonus and the zeros, while
    // textChanged keeps the total current during typing and also when code sets a box.
    for (QLineEdit* e : {AdvEdit2, AdvEdit1}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TF_M_Money::showTotal);
    }
    showTotal();
    connect(Button1, &QPushButton::clicked, this, &TF_M_Money::record);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { members::addSettlement(AdvComboBox1); });
    connect(Label_Print, &QLabel::linkActivated, this, [this] {
        TF_Print_Setup setup(this);
        setup.exec();
    });

    // The accounts have to be in the box before the remembered one is looked up by its text below.
    QList<bool> unused;
    U_Public::Load_Settlement(AdvComboBox1, unused, -1);
    tp::IniFile ini = U_Public::SysSetupIni();
    // An account that is no longer in the list gives index -1, so nothing is selected and record()
    // refuses until the user picks one.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(ini.ReadString(kTuForm, QStringLiteral("AdvComboBox1"))));
    CheckBox1->setChecked(ini.ReadBool(kTuForm, QStringLiteral("CheckBox1"), false));
    // Connected after the stored values are restored, so filling the dialog does not write them
    // back to the ini file. From here on a choice is stored at once, even if the dialog is then
    // cancelled.
    connect(AdvComboBox1, &QComboBox::currentTextChanged, this,
            [](const QString& t) { U_Public::SysSetupIni().WriteString(kTuForm, QStringLiteral("AdvComboBox1"), t); });
    connect(CheckBox1, &QCheckBox::clicked, this,
            [](bool on) { U_Public::SysSetupIni().WriteBool(kTuForm, QStringLiteral("CheckBox1"), on); });
}

// Hands in the member before the dialog is used. m_number is what the packet, the confirmation and
// the later query use; the labels are for display, except that the receipt takes the name from
// Label_hymc. The balance is shown as passed in and is not read here.
void TF_M_Money::setMember(const QString& number, const QString& name, const QString& type, const QString& money)
{
    m_number = number;
    Label_hyid->setText(number);
    Label_hymc->setText(name);
    Label_hylx->setText(type);
    Label_knje->setText(money);
}

// A text that does not parse counts as 0, so a half-typed amount does not disturb the sum: 100 and
// 10 show 110, and 100 with a lone "-" shows 100.
void TF_M_Money::showTotal()
{
    try {
        AdvEdit3->setText((tuAmount(AdvEdit2) + tuAmount(AdvEdit1)).toString(2));
    } catch (const tp::Exception&) {
        // Parsing does not end up here, as tuAmount turns a bad text into 0. An exception from the
        // addition or the formatting leaves the total blank instead of showing a stale sum.
        AdvEdit3->clear();
    }
}

// Sets the bonus to the largest yhje among the tiers whose czje the paid amount reaches. With
// tiers 100 giving 10 and 500 giving 80, paying 300 gives 10 and paying exactly 500 gives 80. It
// overwrites AdvEdit1, so a bonus typed by hand lasts only until the paid box loses focus again.
void TF_M_Money::computeBonus()
{
    tuZeroWhenEmpty(AdvEdit2);
    // only a number that parses reaches the query
    const tp::Currency paid = tuAmount(AdvEdit2);
    tp::ClientDataSet tier;
    tp::Currency bonus;
    // max() without grouping returns one row even when no tier is reached, with a NULL in it, so
    // IsEmpty alone does not tell whether a tier matched. When the query fails, bonus keeps its
    // initial value and that is what the box gets.
    if (U_Public::Select_SQL(QStringLiteral("select max(yhje) as yhje from hyczyh where czje<=") + paid.toString(4), tier) &&
        !tier.IsEmpty())
        bonus = tier.FieldByName(QStringLiteral("yhje")).AsCurrency();
    // Setting the text fires textChanged, so the total follows without a call to showTotal.
    AdvEdit1->setText(members::plainNumber(bonus.toDouble()));
}

// Acts when focus leaves a money box and then passes the event on, so the box still does its own
// focus handling.
bool TF_M_Money::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Only the paid box triggers the tier lookup. Leaving the bonus box merely fills an empty
        // one with 0, which lets the user correct the computed bonus by hand.
        if (watched == AdvEdit2) computeBonus();
        else if (watched == AdvEdit1) tuZeroWhenEmpty(AdvEdit1);
    }
    return QDialog::eventFilter(watched, event);
}

// F5 clicks the button instead of calling record(), so it does nothing while the button is
// disabled. Other keys go to QDialog, which closes the dialog on Esc.
void TF_M_Money::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Builds the one-record data set that hyxx_hycz receives. The values are read from the widgets at
// the moment of the call, so record() must have checked them first: tuAmount would silently send
// an unreadable amount as 0.
tp::OleVariant TF_M_Money::packet() const
{
    using FT = tp::FieldType;
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    // The names and types declared here are the ones set below; a new value needs an entry in both
    // places, and its length here bounds what the field is meant to hold.
    members::beginPacket(cds, {{"m_id", FT::String, 20},
                               {"ssje", FT::Currency, 0},
                               {"yhje", FT::Currency, 0},
                               {"u_name", FT::String, 20},
                               {"bz", FT::String, 100},
                               {"fkfs", FT::String, 20},
                               {"Chain_ID", FT::String, 20},
                               {"Print", FT::Boolean, 0},
                               {"Client_Key", FT::String, 64}});
    auto set = [&cds](const char* n, const QVariant& v) { cds.FieldByName(QString::fromLatin1(n)).setValue(v); };
    set("m_id", m_number);
    set("ssje", QVariant::fromValue(tuAmount(AdvEdit2)));
    set("yhje", QVariant::fromValue(tuAmount(AdvEdit1)));
    set("u_name", U_Public::U_Name);
    set("bz", AdvEdit4->text());
    set("fkfs", AdvComboBox1->currentText());
    set("Chain_ID", U_Public::Chain_ID);
    // a top-up sent again after a lost answer is recorded once
    set("Client_Key", m_road.key());
    // The record has to be posted before Data() is taken, since until then its values are only
    // pending edits.
    cds.Post();
    return cds.Data();
}

// Returns false without sending when the account is missing, an amount is unreadable or the user
// declines the question; otherwise the result is that of m_road.post. The checks come before the
// question, so the user confirms only values that can be sent.
bool TF_M_Money::record()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择收款账户！"));
        AdvComboBox1->setFocus();
        return false;
    }
    // Zeroing comes before the holdsAmount test, so a box left empty passes as 0 while a text that
    // is no amount is stopped. It is needed here too, because F5 can start the recording while the
    // cursor is still in a box.
    tuZeroWhenEmpty(AdvEdit2);
    tuZeroWhenEmpty(AdvEdit1);
    // a box left with a lone "-" holds no amount: it is not booked as 0
    for (auto [box, what] : {std::pair{AdvEdit2, "实收金额"}, std::pair{AdvEdit1, "赠送金额"}})
        if (!tp::holdsAmount(box)) {
            tp::Msg::Info(QStringLiteral("请输入正确的") + QString::fromUtf8(what) + QStringLiteral("！"));
            box->setFocus();
            return false;
        }
    // the amounts as typed, not reformatted
    if (!tp::Msg::Question(QStringLiteral("会员编号：") + m_number + QStringLiteral("\r\n实收金额：") + AdvEdit2->text() +
                           QStringLiteral("\r\n优惠金额：") + AdvEdit1->text() + QStringLiteral("\r\n收款账户：") +
                           AdvComboBox1->currentText() + QStringLiteral("\r\n请确定以前的交费信息是否正确？")))
        return false;
    // The packet is built inside the callback, so it is assembled when m_road makes the call and
    // carries the key m_road holds at that time. Receipt, message and closing are left to
    // afterPosting.
    return m_road.post([this](TServerMethods1Client& s, QString& djid) {
        return U_Public::Send(s, &TServerMethods1Client::hyxx_hycz, djid, packet());
    }, false);
}

// Runs after the top-up has been posted, so nothing in here may be treated as a reason to repeat
// it. If the member's row cannot be read, receipt and text message are skipped and the dialog
// still closes.
void TF_M_Money::afterRecorded()
{
    // The member is queried only if the receipt or the text message needs it; with both off the
    // dialog closes straight away.
    const bool print = CheckBox1->isChecked();
    if (print || U_Public::hyjf_SMS) {
        tp::ClientDataSet m;
        if (U_Public::Select_SQL(QStringLiteral("select M_Name, M_Integral, M_Money, M_Consume, M_Tel from Member where M_ID=") +
                                     U_Public::QuotedStr(m_number),
                                 m) &&
            !m.IsEmpty()) {
            // Read back after the posting, not added up from Label_knje and the boxes, since that
            // label holds the balance from when the dialog was opened. Receipt and message share
            // this one figure.
            const tp::Currency after = m.FieldByName(QStringLiteral("M_Money")).AsCurrency();
            if (print) {
                U_Record::TPrint_Hycz r;
                r.hykh = m_number;
                // The receipt repeats the name shown in the dialog, while the text message below
                // takes the name from the row just read.
                r.hymc = Label_hymc->text();
                r.rq = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                r.knje = after;
                r.czje = tuAmount(AdvEdit2);
                r.yhje = tuAmount(AdvEdit1);
                r.czy = U_Public::U_Name;
                r.fkfs = AdvComboBox1->currentText();
                r.bz = AdvEdit4->text();
                U_Print::Print_hycz(r);
            }
            // Independent of the print tick: the session setting alone decides about the message,
            // and either of the two can happen without the other.
            if (U_Public::hyjf_SMS) {
                Thyxx_SMS s;
                s.hykh = m_number;
                s.hymc = m.FieldByName(QStringLiteral("M_Name")).AsString();
                s.lxdh = m.FieldByName(QStringLiteral("M_Tel")).AsString();
                s.jfje = tuAmount(AdvEdit2);
                s.zsje = tuAmount(AdvEdit1);
                s.knje = after;
                s.ljxf = m.FieldByName(QStringLiteral("M_Consume")).AsCurrency();
                s.dqjf = m.FieldByName(QStringLiteral("M_Integral")).AsInteger();
                s.SMS_nr = U_Public::hyjf_nr;
                s.Sms_lx = QStringLiteral("会员交费");
                s.Send_zt = true;
                U_SMS::SMS_Send_ts(s);
            }
        }
    }
    // Reached on every path through the method, because the top-up is already booked; leaving the
    // dialog open would invite a second one.
    accept();
}

// ---- TF_hyczyh ---------------------------------------------------------------------------------

TF_hyczyh::TF_hyczyh(QWidget* parent) : QDialog(parent)
{
    // One dialog serves for adding and changing a tier. The caller sets Tag to the tier's id and
    // fills the boxes for a change; with Tag left at 0 the save adds a tier.
    setObjectName(QStringLiteral("F_hyczyh"));
    setWindowTitle(QStringLiteral("储值优惠"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    AdvEdit1 = named(new QLineEdit(this), "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = named(new DecimalEdit(2, this), "AdvEdit2");
    AdvEdit3 = named(new DecimalEdit(2, this), "AdvEdit3");
    // The casts rely on both boxes having been created as DecimalEdit just above; replacing them
    // with plain line edits would break these casts and the ones in save() and changeTier(). The
    // zeros are the start values of a new tier, and changeTier overwrites them.
    static_cast<DecimalEdit*>(AdvEdit2)->setValue(0);
    static_cast<DecimalEdit*>(AdvEdit3)->setValue(0);
    g->addWidget(caption(QStringLiteral("优惠名称："), this), 0, 0);
    g->addWidget(AdvEdit1, 0, 1);
    g->addWidget(caption(QStringLiteral("储值金额："), this), 1, 0);
    g->addWidget(AdvEdit2, 1, 1);
    g->addWidget(caption(QStringLiteral("赠送金额："), this), 2, 0);
    g->addWidget(AdvEdit3, 2, 1);
    v->addLayout(g);
    v->addWidget(named(new QLabel(QStringLiteral("提示：在会员储值时，系统会自动计算出赠送\r\n金额。"), this), "Label4"));
    auto* buttons = new QHBoxLayout;
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_hyczyh::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    members::installEnterChain(this, {AdvEdit1, AdvEdit2, AdvEdit3});
    // Enter in the last box stores the tier, so the whole form can be filled in from the keyboard.
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_hyczyh::save);
}

// Stores the tier and closes, or returns false with the dialog still open. Only the name is
// required; amounts of 0 are accepted.
bool TF_hyczyh::save()
{
    auto* threshold = static_cast<DecimalEdit*>(AdvEdit2);
    auto* bonus = static_cast<DecimalEdit*>(AdvEdit3);
    // Both boxes are normalised before anything reads them, because the remark copies their text
    // while the statement takes their numeric value, and the two should agree.
    threshold->normalise();
    bonus->normalise();
    if (AdvEdit1->text().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("优惠名称不能为空！"));
        AdvEdit1->setFocus();
        return false;
    }
    // Generated on each save, so changing a tier also rewrites its remark from the new amounts;
    // for 500 and 80 it names both figures in one sentence.
    const QString remark = QStringLiteral("储值[") + threshold->text() + QStringLiteral("]元，赠送[") + bonus->text() + QStringLiteral("]元");
    // the amounts go in as the numbers the boxes read
    QList<QVariant> values{AdvEdit1->text().trimmed(), QVariant::fromValue(tp::Currency::fromDouble(threshold->value())),
                           QVariant::fromValue(tp::Currency::fromDouble(bonus->value())), remark};
    // The change statement takes the id as one more value after the four shared with the add
    // statement, so the order of the list must follow the statements' parameters.
    if (Tag != 0) values << Tag;
    // closes only when stored: a refused statement has shown its message and keeps the input
    if (!U_Public::Exec_SQL(Tag != 0 ? tp::Statements::members::topUpTierChange : tp::Statements::members::topUpTierAdd, values)) return false;
    accept();
    return true;
}

// ---- TBonusTierList ----------------------------------------------------------------------------

TBonusTierList::TBonusTierList(QWidget* parent) : QWidget(parent)
{
    // The constructor runs no query: the grid stays empty until the owner calls reload().
    setObjectName(QStringLiteral("BonusTierList"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    Button_Add = tp::ui::button(this, "Button_YhAdd", QStringLiteral("添加"));
    Button_Change = tp::ui::button(this, "Button_YhChange", QStringLiteral("修改"));
    Button_Delete = tp::ui::button(this, "Button_YhDelete", QStringLiteral("删除"));
    bar->addWidget(Button_Add);
    bar->addWidget(Button_Change);
    bar->addWidget(Button_Delete);
    bar->addStretch(1);
    v->addLayout(bar);
    DBGridEh6 = named(new DBGridEh(this), "DBGridEh6");
    // The grid is bound to the CDS_Yh member, so reload(), Last(), Locate() and Delete() on that
    // set work on the rows shown. The column names below must match fields of hyczyh.
    DBGridEh6->setDataSet(&CDS_Yh);
    DBGridEh6->setColumns({{QStringLiteral("mc"), QStringLiteral("优惠名称"), 100, FooterValueType::StaticText, QStringLiteral("记录数：")},
                           {QStringLiteral("czje"), QStringLiteral("储值金额"), 80, FooterValueType::None, {}, ColumnKind::Money},
                           {QStringLiteral("yhje"), QStringLiteral("赠送金额"), 80, FooterValueType::None, {}, ColumnKind::Money},
                           {QStringLiteral("bz"), QStringLiteral("备注"), 200}});
    v->addWidget(DBGridEh6);
    connect(Button_Add, &QPushButton::clicked, this, &TBonusTierList::addTier);
    connect(Button_Change, &QPushButton::clicked, this, &TBonusTierList::changeTier);
    connect(Button_Delete, &QPushButton::clicked, this, &TBonusTierList::deleteTier);
    // A double-click does the same as the change button; changeTier works on the current record
    // and ignores the clicked index.
    connect(DBGridEh6, &QAbstractItemView::doubleClicked, this, &TBonusTierList::changeTier);
}

// Ordering by id puts the tier with the highest id last, which addTier relies on to select a new
// one.
bool TBonusTierList::reload() { return U_Public::Select_SQL(QStringLiteral("select * from hyczyh order by id"), CDS_Yh); }

void TBonusTierList::addTier()
{
    // The dialog is left with its default Tag, so its save inserts. A cancelled dialog returns
    // before the reload and leaves the current row where it was.
    TF_hyczyh d(this);
    if (d.exec() != QDialog::Accepted) return;
    reload();
    CDS_Yh.Last();
}

void TBonusTierList::changeTier()
{
    // Without a current record there is no id to change. The test is needed because the button
    // stays usable with an empty list.
    if (CDS_Yh.IsEmpty() || CDS_Yh.RecNo() < 1) return;
    TF_hyczyh d(this);
    // Taken before the dialog opens and kept, since reload() refills the set and loses the
    // position; Locate uses it afterwards to return to the same tier.
    const QVariant id = CDS_Yh.FieldByName(QStringLiteral("id")).Value();
    // A non-zero Tag is what makes save() choose the change statement, so it has to be set before
    // exec().
    d.Tag = id.toInt();
    d.AdvEdit1->setText(CDS_Yh.FieldByName(QStringLiteral("mc")).AsString());
    static_cast<DecimalEdit*>(d.AdvEdit2)->setValue(CDS_Yh.FieldByName(QStringLiteral("czje")).AsFloat());
    static_cast<DecimalEdit*>(d.AdvEdit3)->setValue(CDS_Yh.FieldByName(QStringLiteral("yhje")).AsFloat());
    if (d.exec() != QDialog::Accepted) return;
    reload();
    CDS_Yh.Locate(QStringLiteral("id"), id);
}

// Asks first, then deletes on the server by id, and only after that removes the row from the local
// set.
void TBonusTierList::deleteTier()
{
    if (CDS_Yh.IsEmpty() || CDS_Yh.RecNo() < 1) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该储值优惠?"))) return;
    const qint64 id = CDS_Yh.FieldByName(QStringLiteral("id")).AsLargeInt();
    // On failure the local row stays, so the grid does not hide a tier that still exists. On
    // success no reload is needed, as just this one row goes.
    if (!U_Public::Exec_SQL(tp::Statements::members::topUpTierDelete, {id})) return;
    CDS_Yh.Delete();
}

// ---- TF_Print_Setup ----------------------------------------------------------------------------

TF_Print_Setup::TF_Print_Setup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Setup"));
    setWindowTitle(QStringLiteral("小票设置"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    Edit_bt1 = named(new QLineEdit(this), "Edit_bt1");
    Edit_bt2 = named(new QLineEdit(this), "Edit_bt2");
    Edit_jz1 = named(new QLineEdit(this), "Edit_jz1");
    Edit_jz2 = named(new QLineEdit(this), "Edit_jz2");
    CheckBox_qx = named(new QCheckBox(QStringLiteral("打印小票时打开钱箱"), this), "CheckBox_qx");
    SpinEdit_kh = named(new QSpinBox(this), "SpinEdit_kh");
    // Both ranges are set before the stored values are loaded, and a spin box pulls a value
    // outside its range to the nearest limit: a stored copy count of 0 shows as 1, one of 12 as 9.
    SpinEdit_kh->setRange(0, 99);
    SpinEdit_fs = named(new QSpinBox(this), "SpinEdit_fs");
    SpinEdit_fs->setRange(1, 9);
    int r = 0;
    // These boxes span three columns so that the two spin box rows below can place their unit
    // label in column 2 without squeezing the text fields.
    for (auto [text, box] : {std::pair<const char*, QWidget*>{"选择打印机：", ComboBox1}, {"小票标题1：", Edit_bt1},
                             {"小票标题2：", Edit_bt2}, {"小票脚注1：", Edit_jz1}, {"小票脚注2：", Edit_jz2}}) {
        g->addWidget(caption(QString::fromUtf8(text), this), r, 0);
        g->addWidget(box, r++, 1, 1, 3);
    }
    g->addWidget(CheckBox_qx, r++, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("小票结尾空"), this), r, 0);
    g->addWidget(SpinEdit_kh, r, 1);
    g->addWidget(new QLabel(QStringLiteral("行"), this), r++, 2);
    g->addWidget(caption(QStringLiteral("小票打印"), this), r, 0);
    g->addWidget(SpinEdit_fs, r, 1);
    g->addWidget(new QLabel(QStringLiteral("份"), this), r++, 2);
    v->addLayout(g);
    auto* buttons = new QHBoxLayout;
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_Print_Setup::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit_jz2, &QLineEdit::returnPressed, this, &TF_Print_Setup::save);

    const U_Print::ReceiptSetup s = U_Print::ReadReceiptSetup();
    ComboBox1->addItems(tp::rawprint::printers());
    // a printer set by hand that is not installed (a device file) stays offered
    if (!s.Print_Name.isEmpty() && ComboBox1->findText(s.Print_Name) < 0) ComboBox1->addItem(s.Print_Name);
    // With no printer stored, or an empty name, findText normally gives -1 and the box shows no
    // choice; save() then insists on one instead of silently taking the first printer.
    ComboBox1->setCurrentIndex(ComboBox1->findText(s.Print_Name));
    Edit_bt1->setText(s.bt1);
    Edit_bt2->setText(s.bt2);
    Edit_jz1->setText(s.jz1);
    Edit_jz2->setText(s.jz2);
    CheckBox_qx->setChecked(s.qx);
    SpinEdit_kh->setValue(s.kh);
    SpinEdit_fs->setValue(s.fs);
}

// Writes all the settings in one go and closes; leaving with the other button changes nothing in
// the ini file. The printer is the only required entry, empty titles and footers are stored as
// they are.
bool TF_Print_Setup::save()
{
    if (ComboBox1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择打印机！"));
        ComboBox1->setFocus();
        return false;
    }
    // The part to store is cut out of a copy, so the list entry itself is unchanged. For "Till on
    // desk" the separator is found at 4, and skipping its four characters leaves "desk"; a name
    // without the separator gives -1 and is stored whole. The next time the dialog opens, "desk"
    // may not be in the printer list, and the constructor then adds it.
    QString printer = ComboBox1->currentText();
    // an entry "queue on host" names the printer after the first " on "
    if (const int on = printer.indexOf(QStringLiteral(" on ")); on >= 0) printer = printer.mid(on + 4);
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString(kTuPrintSection, QStringLiteral("Print_Name"), printer);
    ini.WriteString(kTuPrintSection, QStringLiteral("bt1"), Edit_bt1->text());
    ini.WriteString(kTuPrintSection, QStringLiteral("bt2"), Edit_bt2->text());
    ini.WriteString(kTuPrintSection, QStringLiteral("jz1"), Edit_jz1->text());
    ini.WriteString(kTuPrintSection, QStringLiteral("jz2"), Edit_jz2->text());
    ini.WriteBool(kTuPrintSection, QStringLiteral("qx"), CheckBox_qx->isChecked());
    ini.WriteInteger(kTuPrintSection, QStringLiteral("kh"), SpinEdit_kh->value());
    ini.WriteInteger(kTuPrintSection, QStringLiteral("fs"), SpinEdit_fs->value());
    tp::Msg::Info(QStringLiteral("保存成功！"));
    accept();
    return true;
}
