/*
 * Takes one payment for a party, spreads it over the party's open documents and posts it. A
 * tp::accounts::Side supplies the tables, field names, captions and the pick, post and print
 * functions, so the same code serves customers and suppliers. selectParty fills CDS_mx with the
 * open documents, and ticks and typed amounts change those rows. save has totals check and add
 * them, asks for confirmation, builds the header row in CDS_DJ and hands both datasets to m_road,
 * whose afterPosting closes the dialog. build must run before anything else touches a widget or
 * dataset.
 */
#include "PaymentDialog.h"
#include "client_shell/documents/SheetClosing.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Report.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"

#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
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
#include <QVBoxLayout>

using tp::Currency;
using U_Public::QuotedStr;

namespace {

using Picker::button;

// These boxes only display figures, so they also refuse the focus and Tab passes over them. The
// party box is built separately because it must take keys.
QLineEdit* figure(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Keeps two decimals even for whole amounts: 1200 gives 1200.00.
QString fixed2(Currency v) { return QString::number(v.toDouble(), 'f', 2); }

Currency money(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

TPaymentDialog::TPaymentDialog(const tp::accounts::Side& side, QWidget* parent) : QDialog(parent), m_side(side)
{
    setObjectName(side.dialogForm);
    setWindowTitle(side.dialogCaption);
    m_road.refusalPrefix = U_Public::ServerPrefix;
    // one payment per opening: the dialog ends with its posting
    m_road.afterPosting = [this](const QString&) { accept(); };
    build();

    // creation: the remembered choices, today, the lists
    tp::IniFile ini = U_Public::SysSetupIni();
    CheckBox1->setChecked(ini.ReadBool(side.dialogForm, QStringLiteral("CheckBox1"), true));
    // Both lists must be filled before the findText calls below, which look the remembered texts
    // up in them.
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    QList<bool> credit;
    U_Public::Load_Settlement(AdvComboBox_fkfs, credit, side.settlementSide);
    DateTimePicker1->setDate(QDate::currentDate());
    // Without the side's date right the payment keeps today's date.
    DateTimePicker1->setEnabled(U_Public::HasRight(side.dateRight));
    // A non-empty U_Public::Ht_Myyg takes precedence over the handler remembered from the last
    // use.
    const QString handler = !U_Public::Ht_Myyg.isEmpty() ? U_Public::Ht_Myyg
                                                          : ini.ReadString(side.dialogForm, QStringLiteral("AdvComboBox_jbr"));
    // findText gives -1 for a name no longer in the list, which leaves the box blank; save() then
    // refuses until a handler is picked. The payment method works the same way.
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(handler));
    AdvComboBox_fkfs->setCurrentIndex(AdvComboBox_fkfs->findText(ini.ReadString(side.dialogForm, QStringLiteral("AdvComboBox_fkfs"))));
    Edit_Tel->clear();
    Edit_Linkman->clear();

    // The section name is copied into the lambdas, so they do not depend on how long side lives.
    // They are connected only after the stored choices are restored; otherwise a remembered name
    // missing from the list would be overwritten with a blank just by opening the dialog.
    const QString section = side.dialogForm;
    connect(AdvComboBox_fkfs, &QComboBox::currentTextChanged, this,
            [section](const QString& t) { U_Public::SysSetupIni().WriteString(section, QStringLiteral("AdvComboBox_fkfs"), t); });
    connect(AdvComboBox_jbr, &QComboBox::currentTextChanged, this,
            [section](const QString& t) { U_Public::SysSetupIni().WriteString(section, QStringLiteral("AdvComboBox_jbr"), t); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [section](bool on) { U_Public::SysSetupIni().WriteBool(section, QStringLiteral("CheckBox1"), on); });
}

void TPaymentDialog::build()
{
    const tp::accounts::Side& s = m_side;
    auto* v = new QVBoxLayout(this);

    auto* partyBox = new QGroupBox(s.supplier ? QStringLiteral("供货商信息") : QStringLiteral("客户信息"), this);
    auto* pg = new QGridLayout(partyBox);
    AdvEditBtn1 = new QLineEdit(partyBox);
    AdvEditBtn1->setObjectName(QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1->setReadOnly(true);
    AdvEditBtn1->setToolTip(s.partyHint);
    // The box is read-only, so double click, Enter and Space are turned into choose() by the event
    // filter.
    AdvEditBtn1->installEventFilter(this);
    BitBtn_Find = button(partyBox, "BitBtn_Find", s.findCaption);
    connect(BitBtn_Find, &QPushButton::clicked, this, &TPaymentDialog::choose);
    Edit_Tel = figure(partyBox, "Edit_Tel");
    Edit_Linkman = figure(partyBox, "Edit_Linkman");
    AdvEdit_ys = figure(partyBox, "AdvEdit_ys");
    AdvEdit_ss = figure(partyBox, "AdvEdit_ss");
    AdvEdit_yh = figure(partyBox, "AdvEdit_yh");
    AdvEdit_qk = figure(partyBox, "AdvEdit_qk");
    AdvEdit_yfk = figure(partyBox, "AdvEdit_yfk");
    Label_qk = new QLabel(s.owedLabel, partyBox);
    Label_qk->setObjectName(QStringLiteral("Label_qk"));
    pg->addWidget(new QLabel(s.partyLabel, partyBox), 0, 0);
    pg->addWidget(AdvEditBtn1, 0, 1, 1, 3);
    pg->addWidget(BitBtn_Find, 0, 4);
    pg->addWidget(new QLabel(QStringLiteral("联系电话："), partyBox), 1, 0);
    pg->addWidget(Edit_Tel, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("联系人："), partyBox), 1, 2);
    pg->addWidget(Edit_Linkman, 1, 3);
    pg->addWidget(new QLabel(s.dueLabel, partyBox), 2, 0);
    pg->addWidget(AdvEdit_ys, 2, 1);
    pg->addWidget(new QLabel(s.paidLabel, partyBox), 2, 2);
    pg->addWidget(AdvEdit_ss, 2, 3);
    pg->addWidget(new QLabel(QStringLiteral("优惠金额："), partyBox), 3, 0);
    pg->addWidget(AdvEdit_yh, 3, 1);
    pg->addWidget(Label_qk, 3, 2);
    pg->addWidget(AdvEdit_qk, 3, 3);
    pg->addWidget(new QLabel(QStringLiteral("预付款扣除："), partyBox), 4, 0);
    pg->addWidget(AdvEdit_yfk, 4, 1);
    v->addWidget(partyBox);

    auto* payBox = new QGroupBox(s.supplier ? QStringLiteral("付款单内容") : QStringLiteral("收款单内容"), this);
    auto* pv = new QVBoxLayout(payBox);
    pv->addWidget(new QLabel(s.gridCaption, payBox));
    CDS_mx = new tp::ClientDataSet(QStringLiteral("CDS_mx"), this);
    // The field list comes from the side because selectParty writes to side-specific names such as
    // s.due and s.paid, and because this dataset is later sent as the allocation.
    for (const tp::FieldDef& f : tp::accounts::allocationFields(s)) CDS_mx->addFieldDef(f.name, f.type, f.size);
    CDS_mx->CreateDataSet();
    // Stays without fields until InsertData defines them for a save.
    CDS_DJ = new tp::ClientDataSet(QStringLiteral("CDS_DJ"), this);
    DBGridEh1 = new DBGridEh(payBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(1);
    DBGridEh1->setDataSet(CDS_mx);
    // The arrears column is T_QK_je for a supplier and qk for a customer. totals() makes the same
    // choice, so both places must change together.
    const QString arrears = s.supplier ? QStringLiteral("T_QK_je") : QStringLiteral("qk");
    DBGridEh1->addColumn(QStringLiteral("fk_zt"), QStringLiteral("状态"), 40);
    DBGridEh1->addColumn(QStringLiteral("id"), QStringLiteral("单据号"), 120);
    DBGridEh1->addColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 130);
    DBGridEh1->addColumn(arrears, QStringLiteral("欠款金额"), 90);
    DBGridEh1->addColumn(QStringLiteral("hkje"), QStringLiteral("本单还款"), 90);
    DBGridEh1->addColumn(QStringLiteral("yhje"), QStringLiteral("本单优惠"), 90);
    DBGridEh1->addColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160);
    DBGridEh1->setColumnKind(QStringList{arrears, QStringLiteral("hkje"), QStringLiteral("yhje"), QStringLiteral("qk")}, ColumnKind::Money);
    // The supplier grid shows T_QK_je, so qk is added as a hidden column with its own sum. tick()
    // reads qk from the dataset and does not need the column to be visible.
    if (s.supplier) {
        DBGridEh1->addColumn(QStringLiteral("qk"), QStringLiteral("欠款金额"), 90);
        DBGridEh1->setColumnVisible(QStringLiteral("qk"), false);
        DBGridEh1->setFooter(QStringLiteral("qk"), FooterValueType::Sum);
    }
    DBGridEh1->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    for (const QString& f : {arrears, QStringLiteral("hkje"), QStringLiteral("yhje")}) DBGridEh1->setFooter(f, FooterValueType::Sum);
    // ticks go through tick(), so a tick always resets the row's amounts
    for (const QString& f : {QStringLiteral("fk_zt"), QStringLiteral("id"), QStringLiteral("Date_Time"), arrears, QStringLiteral("bz")})
        DBGridEh1->dataModel()->setColumnReadOnly(f, true);
    DBGridEh1->setFrozenCols(2); // the tick and the document number stay while the amounts scroll
    DBGridEh1->installEventFilter(this);
    // The tick column is read-only, so a click on it is handled here. The clicked row is made
    // current first because tick() changes the current record. Clicks in other columns are left to
    // the grid.
    connect(DBGridEh1, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        if (DBGridEh1->dataModel()->fieldAt(at.column()).compare(QLatin1String("fk_zt"), Qt::CaseInsensitive) != 0) return;
        DBGridEh1->dataModel()->setCurrentRow(at.row());
        tick(!CDS_mx->FieldByName(QStringLiteral("fk_zt")).AsBoolean());
    });
    pv->addWidget(DBGridEh1, 1);

    auto* row = new QHBoxLayout;
    CheckBox2 = new QCheckBox(QStringLiteral("选择全部欠款单据"), payBox);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // Connected to clicked and not to toggled, so that selectParty can reset the box with
    // setChecked without running selectAll over the new rows.
    connect(CheckBox2, &QCheckBox::clicked, this, &TPaymentDialog::selectAll);
    CheckBox3 = new QCheckBox(s.prepayCaption, payBox);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    AdvEdit_yfje = new DecimalEdit(2, payBox);
    AdvEdit_yfje->setObjectName(QStringLiteral("AdvEdit_yfje"));
    AdvEdit_yfje->setEnabled(false);
    // Unticking only disables the amount and keeps its value. That does no harm, because totals()
    // reads it only while CheckBox3 is checked.
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit_yfje->setEnabled(on);
        if (on) AdvEdit_yfje->setFocus();
    });
    row->addWidget(CheckBox2);
    row->addWidget(CheckBox3);
    row->addWidget(new QLabel(QStringLiteral("预付金额："), payBox));
    row->addWidget(AdvEdit_yfje);
    row->addStretch(1);
    pv->addLayout(row);

    auto* g = new QGridLayout;
    DateTimePicker1 = new QDateEdit(payBox);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AdvComboBox_fkfs = new QComboBox(payBox);
    AdvComboBox_fkfs->setObjectName(QStringLiteral("AdvComboBox_fkfs"));
    AdvComboBox_fkfs->installEventFilter(this);
    AdvComboBox_jbr = new QComboBox(payBox);
    AdvComboBox_jbr->setObjectName(QStringLiteral("AdvComboBox_jbr"));
    AdvComboBox_jbr->installEventFilter(this);
    AdvEdit_bz = new QLineEdit(payBox);
    AdvEdit_bz->setObjectName(QStringLiteral("AdvEdit_bz"));
    AdvEdit_bz->setMaxLength(100);
    AdvEdit_bz->installEventFilter(this);
    g->addWidget(new QLabel(s.dateLabel, payBox), 0, 0);
    g->addWidget(DateTimePicker1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("付款方式："), payBox), 0, 2);
    g->addWidget(AdvComboBox_fkfs, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("经办人："), payBox), 0, 4);
    g->addWidget(AdvComboBox_jbr, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("附加内容："), payBox), 1, 0);
    g->addWidget(AdvEdit_bz, 1, 1, 1, 5);
    pv->addLayout(g);
    v->addWidget(payBox, 1);

    auto* buttons = new QHBoxLayout;
    BitBtn_Design = button(this, "BitBtn_Design", s.designCaption);
    CheckBox1 = new QCheckBox(QStringLiteral("保存后打印付款单"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消(Esc)"));
    BitBtn1->installEventFilter(this);
    connect(BitBtn_Design, &QPushButton::clicked, this,
            [this] { TReportDesigner::editTemplate(QStringLiteral("report"), m_side.templateFile, this); });
    connect(BitBtn1, &QPushButton::clicked, this, &TPaymentDialog::save);
    // reject is virtual, so the button runs the override below with its question about ticked
    // rows, as Esc does through QDialog.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtn_Design);
    buttons->addStretch(1);
    buttons->addWidget(CheckBox1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    resize(720, 560);
}

// ---- the party ----

void TPaymentDialog::choose()
{
    // A side without a pick function makes the find button and the keys do nothing. An empty code
    // from the picker leaves the present party in place.
    if (!m_side.pick) return;
    const QString code = m_side.pick(this);
    if (!code.isEmpty()) selectParty(code);
}

// Loads a party in three steps: its own record, its totals and its open documents. False means the
// party was not found; nothing has been written by then, so the former party and its rows remain.
bool TPaymentDialog::selectParty(const QString& code)
{
    const tp::accounts::Side& s = m_side;
    tp::BusyCursor busy;
    tp::ClientDataSet party;
    if (!U_Public::Select_SQL(QStringLiteral("select %1,%2,%3,%4 from %5 where %1=%6")
                                  .arg(s.partyId, s.partyName, s.partyLinkman, s.partyTel, s.partyTable, QuotedStr(code)),
                              party) ||
        party.IsEmpty())
        return false;
    // The code is taken from the record found, not from the argument, and it is the one used in
    // the queries below and in the payment header. The field numbers follow the order of the
    // select list.
    m_partyCode = party.Fields(0).AsString();
    AdvEditBtn1->setText(party.Fields(1).AsString());
    Edit_Linkman->setText(party.Fields(2).AsString());
    Edit_Tel->setText(party.Fields(3).AsString());

    // the figures over every head of the party
    tp::ClientDataSet sums;
    // Shared by the totals query and the document query. It already ends in a where condition, so
    // the second one can go on with "and".
    const QString who = QStringLiteral(" from %1 where %2=%3").arg(s.head, s.headParty, QuotedStr(m_partyCode));
    if (U_Public::Select_SQL(QStringLiteral("select sum(%1) as ys,sum(%2) as ss,sum(YH_je) as yh,sum(yfk_je) as yfk").arg(s.due, s.paid) + who,
                             sums) &&
        !sums.IsEmpty()) {
        const Currency due = money(sums.Fields(0).Value()), paid = money(sums.Fields(1).Value()),
                       disc = money(sums.Fields(2).Value()), used = money(sums.Fields(3).Value());
        // With 1000 due, 600 paid, 50 discount and 100 taken from prepayments, 250 is still owed.
        // With 1100 paid the result is -250, shown as 250.00 under the prepaid label.
        const Currency balance = due - paid - disc - used;
        AdvEdit_ys->setText(fixed2(due));
        AdvEdit_ss->setText(fixed2(paid));
        AdvEdit_yh->setText(fixed2(disc));
        AdvEdit_yfk->setText(fixed2(used));
        const bool prepaid = balance < Currency();
        Label_qk->setText(prepaid ? s.prepaidLabel : s.owedLabel);
        AdvEdit_qk->setText(fixed2(prepaid ? Currency() - balance : balance));
    }

    // the open documents: sales and returns, and the opening balance among the kind-3 heads
    CDS_mx->EmptyDataSet();
    // The outer parentheses matter: the condition below writes abs directly before this text,
    // which turns it into a function call. Testing the absolute value keeps documents with a
    // negative rest too, for example -80, while a rest of at most 0.00005 counts as settled.
    const QString a = QStringLiteral("(%1-%2-YH_je-yfk_je)").arg(s.due, s.paid);
    tp::ClientDataSet open;
    const QString sql = QStringLiteral("select Dj_zt,id,Date_Time,%1,%2,YH_je,yfk_je,Settlement,bz,%3 as qk").arg(s.due, s.paid, a) + who +
                        QStringLiteral(" and abs%1>0.00005 and (Dj_zt in (1,2) or (Dj_zt=3 and sm=%2)) order by Date_Time,id")
                            .arg(a, QuotedStr(QStringLiteral("期初建账")));
    if (!U_Public::Select_SQL(sql, open)) return true;
    // Keeps the grid from following each appended row; EnableControls after the loop brings it
    // back.
    CDS_mx->DisableControls();
    for (open.First(); !open.Eof(); open.Next()) {
        auto in = [&open](const char* f) { return open.FieldByName(QString::fromLatin1(f)); };
        auto out = [this](const QString& f) { return CDS_mx->FieldByName(f); };
        const Currency qk = money(in("qk").Value());
        CDS_mx->Append();
        out(QStringLiteral("fk_zt")).setAsBoolean(false);
        out(QStringLiteral("Dj_zt")).setAsInteger(in("Dj_zt").AsInteger());
        out(QStringLiteral("id")).setAsString(in("id").AsString());
        out(QStringLiteral("Date_Time")).setAsString(in("Date_Time").AsString());
        out(s.due).setAsCurrency(money(open.FieldByName(s.due).Value()));
        out(s.paid).setAsCurrency(money(open.FieldByName(s.paid).Value()));
        out(QStringLiteral("YH_je")).setAsCurrency(money(in("YH_je").Value()));
        out(QStringLiteral("yfk_je")).setAsCurrency(money(in("yfk_je").Value()));
        out(QStringLiteral("Settlement")).setAsString(in("Settlement").AsString());
        out(QStringLiteral("bz")).setAsString(in("bz").AsString());
        out(QStringLiteral("qk")).setAsCurrency(qk);
        // The supplier's allocation carries the arrears, discount and paid amount a second time
        // under its own T_ names. T_QK_je is the one its grid shows and totals() compares with.
        if (s.supplier) {
            out(QStringLiteral("T_QK_je")).setAsCurrency(qk);
            out(QStringLiteral("T_YH_je")).setAsCurrency(money(in("YH_je").Value()));
            out(QStringLiteral("T_SF_je")).setAsCurrency(money(open.FieldByName(s.paid).Value()));
        }
        // A new row starts unticked with nothing allocated, so it adds nothing to the payment
        // until it is ticked.
        out(QStringLiteral("hkje")).setAsCurrency(Currency());
        out(QStringLiteral("yhje")).setAsCurrency(Currency());
        CDS_mx->Post();
    }
    CDS_mx->EnableControls();
    if (!CDS_mx->IsEmpty()) CDS_mx->First();
    CheckBox2->setChecked(false);
    return true;
}

// ---- ticks and totals ----

void TPaymentDialog::tick(bool on)
{
    // Works on the current record, so callers must place the cursor first. Ticking a row with
    // arrears of 320 proposes a payment of 320 and a discount of 0; the user may then change it to
    // 300 and 20. Ticking or unticking again discards such typed amounts.
    if (!CDS_mx->Active() || CDS_mx->IsEmpty()) return;
    CDS_mx->Edit();
    CDS_mx->FieldByName(QStringLiteral("fk_zt")).setAsBoolean(on);
    CDS_mx->FieldByName(QStringLiteral("hkje")).setAsCurrency(on ? CDS_mx->FieldByName(QStringLiteral("qk")).AsCurrency() : Currency());
    CDS_mx->FieldByName(QStringLiteral("yhje")).setAsCurrency(Currency());
    CDS_mx->Post();
}

void TPaymentDialog::selectAll(bool on)
{
    if (!CDS_mx->Active() || CDS_mx->IsEmpty()) return;
    // The loop moves the cursor through the dataset, so the record number is kept and restored to
    // leave the user on the same row.
    const int at = CDS_mx->RecNo();
    CDS_mx->DisableControls();
    for (CDS_mx->First(); !CDS_mx->Eof(); CDS_mx->Next()) {
        CDS_mx->Edit();
        CDS_mx->FieldByName(QStringLiteral("fk_zt")).setAsBoolean(on);
        // also when cleared: the rows then count for nothing
        CDS_mx->FieldByName(QStringLiteral("hkje")).setAsCurrency(CDS_mx->FieldByName(QStringLiteral("qk")).AsCurrency());
        CDS_mx->FieldByName(QStringLiteral("yhje")).setAsCurrency(Currency());
        CDS_mx->Post();
    }
    CDS_mx->setRecNo(at);
    CDS_mx->EnableControls();
}

// Adds up what is about to be paid. False means a ticked row is allocated more than it owes; the
// user has then been told, and the out values cover only the rows before it, so they must not be
// used.
bool TPaymentDialog::totals(int& count, Currency& arrears, Currency& paid, Currency& discount)
{
    count = 0;
    arrears = paid = discount = Currency();
    // A prepayment belongs to no document: the amount comes from its own box, the rows are not
    // looked at, and count, arrears and discount stay 0.
    if (CheckBox3->isChecked()) {
        paid = Currency::fromDouble(AdvEdit_yfje->value());
        return true;
    }
    if (!CDS_mx->Active() || CDS_mx->IsEmpty()) return true;
    const int at = CDS_mx->RecNo();
    bool ok = true;
    QString refused;
    // Has to name the same field as the arrears column in build(), so that the check uses the
    // figure the user sees.
    const QString arrearsField = m_side.supplier ? QStringLiteral("T_QK_je") : QStringLiteral("qk");
    CDS_mx->DisableControls();
    for (CDS_mx->First(); !CDS_mx->Eof(); CDS_mx->Next()) {
        if (!CDS_mx->FieldByName(QStringLiteral("fk_zt")).AsBoolean()) continue;
        const Currency qk = CDS_mx->FieldByName(arrearsField).AsCurrency();
        const Currency hk = CDS_mx->FieldByName(QStringLiteral("hkje")).AsCurrency();
        const Currency yh = CDS_mx->FieldByName(QStringLiteral("yhje")).AsCurrency();
        // Payment and discount together may use up the arrears but not exceed them. With arrears
        // of 100, 90 and 10 pass, while 90 and 20 make 110 and are refused. For a return with -80,
        // a payment of -80 passes.
        if (hk + yh > qk) {
            refused = CDS_mx->FieldByName(QStringLiteral("id")).AsString();
            ok = false;
            break;
        }
        ++count;
        arrears += qk;
        paid += hk;
        discount += yh;
    }
    // Done for success and refusal alike, and before the message, so the grid is live again and
    // back on the user's row while the message is open.
    CDS_mx->setRecNo(at);
    CDS_mx->EnableControls();
    if (!ok) tp::Msg::Info(QStringLiteral("单据号[") + refused + QStringLiteral("]的还款金额大于欠款金额，请重新输入！"));
    return ok;
}

// Takes method and handler from the same boxes InsertData reads, so the text the user confirms
// matches what is put into the header.
QString TPaymentDialog::confirmationText(Currency paid, Currency discount) const
{
    return m_side.confirmFirst + QLatin1Char('\n') + m_side.confirmPaid + U_Print::GeneralText(paid) + QStringLiteral("元    优惠金额：") +
           U_Print::GeneralText(discount) + m_side.confirmDiscountUnit + QLatin1Char('\n') + QStringLiteral("付款方式：") +
           AdvComboBox_fkfs->currentText() + QStringLiteral("    经办人：") + AdvComboBox_jbr->currentText();
}

void TPaymentDialog::InsertData(Currency paid, Currency discount)
{
    const tp::accounts::Side& s = m_side;
    // Rebuilt from nothing on each save, so a second attempt after a refused posting again has one
    // row and no field defined twice.
    CDS_DJ->Close();
    CDS_DJ->clearFieldDefs();
    for (const tp::FieldDef& f : tp::accounts::paymentHeaderFields(s)) CDS_DJ->addFieldDef(f.name, f.type, f.size);
    CDS_DJ->CreateDataSet();
    CDS_DJ->Append();
    auto set = [this](const QString& f, const QString& v) { CDS_DJ->FieldByName(f).setAsString(v); };
    set(s.headerPartyId, m_partyCode);
    set(s.headerPartyName, AdvEditBtn1->text());
    CDS_DJ->FieldByName(QStringLiteral("fkje")).setAsCurrency(paid);
    CDS_DJ->FieldByName(QStringLiteral("yhje")).setAsCurrency(discount);
    set(QStringLiteral("fkfs"), AdvComboBox_fkfs->currentText());
    set(QStringLiteral("ygmc"), AdvComboBox_jbr->currentText());
    set(QStringLiteral("rq"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    set(QStringLiteral("bz"), AdvEdit_bz->text());
    set(QStringLiteral("U_Name"), U_Public::U_Name);
    // Marks the header as a prepayment. The flag comes from the same checkbox that made totals()
    // take its amount from the prepayment box.
    CDS_DJ->FieldByName(QStringLiteral("Yfk")).setAsBoolean(CheckBox3->isChecked());
    set(QStringLiteral("Client_Key"), m_road.key());
    CDS_DJ->Post();
}

// ---- saving ----

bool TPaymentDialog::save()
{
    // The required entries are checked in the order party, method, handler. Each refusal puts the
    // focus on the box to fill, and nothing has been built or sent yet.
    if (m_partyCode.isEmpty()) {
        tp::Msg::Info(m_side.noParty);
        AdvEditBtn1->setFocus();
        return false;
    }
    if (AdvComboBox_fkfs->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择付款方式！"));
        AdvComboBox_fkfs->setFocus();
        return false;
    }
    if (AdvComboBox_jbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox_jbr->setFocus();
        return false;
    }
    int count = 0;
    Currency arrears, paid, discount;
    if (!totals(count, arrears, paid, discount)) return false;
    const bool prepay = CheckBox3->isChecked();
    // totals() leaves count at 0 for a prepayment, so a missing tick is only an error when
    // CheckBox3 is off.
    if (!prepay && count == 0 && !CDS_mx->IsEmpty()) {
        tp::Msg::Info(m_side.noRows);
        return false;
    }
    if (prepay) {
        // ticks are ignored by a prepayment: say so before the confirmation
        bool ticked = false;
        // Reads the cells by row number, so the grid's current record does not move; the loop
        // stops at the first tick.
        for (int r = 0; r < CDS_mx->RecordCount() && !ticked; ++r)
            ticked = CDS_mx->cellAt(r, CDS_mx->FieldIndex(QStringLiteral("fk_zt"))).toBool();
        if (ticked) tp::Msg::Info(m_side.prepayNotice);
    }
    if (!tp::Msg::Question(confirmationText(paid, discount))) return false;

    // The header is built only after the user has agreed, and from the same paid and discount the
    // question showed.
    InsertData(paid, discount);
    const tp::OleVariant header = CDS_DJ->Data();
    // The rows are not filtered by tick beforehand, so fk_zt goes along with the amounts.
    const tp::OleVariant allocation = CDS_mx->Data();
    // the printout shows this save's amount
    m_road.print = [this, paid](const QString&) { printAfterSave(paid); };
    // The posting lambda refers to the local header and allocation, so it may run only while
    // save() is still active. The print lambda above is stored in m_road and therefore holds its
    // own copy of paid.
    return m_road.post([&](TServerMethods1Client& srv, QString&) { return U_Public::Send(srv, m_side.post, header, allocation); },
                       CheckBox1->isChecked());
}

// Only the amount is passed in; party, handler, method, remark and date are read from the widgets,
// which must still hold the saved values at that point. A side without a print function prints
// nothing.
void TPaymentDialog::printAfterSave(Currency paid)
{
    if (!m_side.print) return;
    tp::accounts::PaymentPrint p;
    p.bz = AdvEdit_bz->text();
    p.amount = paid;
    p.party = AdvEditBtn1->text();
    p.handler = AdvComboBox_jbr->currentText();
    p.settlement = AdvComboBox_fkfs->currentText();
    p.user = U_Public::U_Name;
    p.date = U_Public::DateToStr(DateTimePicker1->date());
    m_side.print(p);
}

// ---- keys ----

bool TPaymentDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEditBtn1 && event->type() == QEvent::MouseButtonDblClick) {
        choose();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Handled before the general Enter rules below, because in this box Enter picks a party
        // and does not move the focus.
        if (watched == AdvEditBtn1 && (isEnter(k) || k->key() == Qt::Key_Space)) {
            choose();
            return true;
        }
        // Space toggles only in the tick column; in the others it goes on to the grid, so it can
        // still be typed into an amount or used there.
        if (watched == DBGridEh1 && k->key() == Qt::Key_Space &&
            DBGridEh1->dataModel()->fieldAt(DBGridEh1->currentIndex().column()).compare(QLatin1String("fk_zt"), Qt::CaseInsensitive) == 0) {
            tick(!CDS_mx->FieldByName(QStringLiteral("fk_zt")).AsBoolean());
            return true;
        }
        // Enter leads from payment method to handler, to remark, to the save button, and there it
        // saves. Other widgets fall through to the base class.
        if (isEnter(k)) {
            if (watched == AdvComboBox_fkfs) {
                AdvComboBox_jbr->setFocus();
                return true;
            }
            if (watched == AdvComboBox_jbr) {
                // Enter is consumed even when the side does not want the focus to move, so it has
                // no further effect in this box.
                if (m_side.enterInHandlerMoves) AdvEdit_bz->setFocus();
                return true;
            }
            if (watched == AdvEdit_bz) {
                BitBtn1->setFocus();
                return true;
            }
            if (watched == BitBtn1) {
                // The click is made here and the event consumed, so one Enter starts one save.
                BitBtn1->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Cancel and Esc arrive here, and ticked rows count as work that could be lost. Closing after a
// posting goes through accept() and so asks nothing.
void TPaymentDialog::reject()
{
    bool ticked = false;
    // -1 for a dataset that is not open makes the loop below skip itself, and the sheet then
    // counts as having no ticks.
    const int tick = CDS_mx->Active() ? CDS_mx->FieldIndex(QStringLiteral("fk_zt")) : -1;
    for (int r = 0; tick >= 0 && r < CDS_mx->RecordCount() && !ticked; ++r) ticked = CDS_mx->cellAt(r, tick).toBool();
    if (tp::doc::mayDropSheet(ticked, m_side.dropQuestion)) QDialog::reject();
}

void TPaymentDialog::keyPressEvent(QKeyEvent* event)
{
    // Only a bare F5 counts. Saving then takes an Enter on the focused button, which eventFilter
    // turns into a click.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        BitBtn1->setFocus(); // F5 only leads to the save button
        return;
    }
    // Stops QDialog from clicking a default button when Enter comes from a widget that eventFilter
    // does not handle. Other keys, Esc among them, keep their usual QDialog behaviour.
    if (isEnter(event)) return; // no default button
    QDialog::keyPressEvent(event);
}
