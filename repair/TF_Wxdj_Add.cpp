/*
 * Takes in a repair order: the customer, the phone with its warranty state, the repair route and
 * the fault. The boxes hold the data; values() reads them for both the server packet and the
 * printout, and m_id, empty until an order is saved or handed to setOrder, tells a new order from
 * a change. Picking a customer or member, or pressing Enter in the serial box, can lead to
 * lookUpSerial, which fills in the phone and its owner from the sale. setWarranty also resets the
 * route, so a stored route has to be set after it.
 */
#include "TF_Wxdj_Add.h"

#include "DialogParts.h"
#include "RepairOrder.h"
#include "SetupLists.h"
#include "TF_SelectCh.h"
#include "TF_SelectMember.h"

#include "client_shell/F_SelectKh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves both as the dialog's object name and as the ini section of its remembered values;
// changing it would lose what users have stored.
const QString kForm = QStringLiteral("F_Wxdj_Add");

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    repair::readable(c);
    c->setEditable(editable);
    // Without NoInsert, Enter in an editable combo would add the typed text to its list.
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// bxq counts months from the moment of sale, and today counts from midnight, so the last day is
// still covered when the sale was later than midnight. Sold 2024-01-31 10:00 with bxq 1, cover
// runs to 2024-02-29 10:00: on 2024-02-29 the test is 00:00 < 10:00 and holds, on 2024-03-01 it
// fails. With bxq 0, a unit sold at 10:00 today still counts as covered today.
bool TF_Wxdj_Add::inWarranty(const QDateTime& sold, int bxq, const QDate& today)
{
    // QDateTime::addMonths keeps the time of day and clamps the day to the month's end
    return QDateTime(today, QTime(0, 0)) < sold.addMonths(bxq);
}

// The order of steps matters. build() creates the boxes that the rest uses, and the employees must
// be loaded before loadLists can find the remembered one among them. The connect to
// AdvComboBox_jbr comes after both, because clearing the selection would otherwise write an empty
// name over the remembered one before it is read.
TF_Wxdj_Add::TF_Wxdj_Add(QWidget* parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("添加维修登记"));
    build();
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    AdvComboBox_jbr->setCurrentIndex(-1);
    setWarranty(0);
    loadLists();
    connect(AdvComboBox_jbr, &QComboBox::currentTextChanged, this,
            [](const QString& t) { U_Public::SysSetupIni().WriteString(kForm, QStringLiteral("AdvComboBox_jbr"), t); });
    // clicked fires on the user's click but not on setChecked, so restoring the box in loadLists
    // writes nothing back.
    connect(CheckBox2, &QCheckBox::clicked, this, [](bool on) { U_Public::SysSetupIni().WriteBool(kForm, QStringLiteral("CheckBox2"), on); });
}

void TF_Wxdj_Add::build()
{
    auto* v = new QVBoxLayout(this);
    auto* kh = new QGroupBox(QStringLiteral("客户信息(以下信息可以手工输入，也可以选择客户或会员)"), this);
    auto* g1 = new QGridLayout(kh);
    AdvEdit_Khmc = edit(kh, "AdvEdit_Khmc");
    AdvEdit_Lxr = edit(kh, "AdvEdit_Lxr");
    AdvEdit_Lxdh = edit(kh, "AdvEdit_Lxdh");
    AdvEdit_Lxdz = edit(kh, "AdvEdit_Lxdz");
    SpeedButton_Kh = new QToolButton(kh);
    SpeedButton_Kh->setObjectName(QStringLiteral("SpeedButton_Kh"));
    SpeedButton_Kh->setText(QStringLiteral("..."));
    SpeedButton_Kh->setToolTip(QStringLiteral("查找客户或会员"));
    PopupMenu_Kh = new QMenu(this);
    PopupMenu_Kh->setObjectName(QStringLiteral("PopupMenu_Kh"));
    PopupMenu_Kh->addAction(QStringLiteral("选择客户"), this, &TF_Wxdj_Add::chooseCustomer);
    PopupMenu_Kh->addAction(QStringLiteral("选择会员"), this, &TF_Wxdj_Add::chooseMember);
    connect(SpeedButton_Kh, &QToolButton::clicked, this,
            [this] { PopupMenu_Kh->popup(SpeedButton_Kh->mapToGlobal(QPoint(0, SpeedButton_Kh->height()))); });
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(AdvEdit_Khmc, 1);
    nameRow->addWidget(SpeedButton_Kh);
    g1->addWidget(new QLabel(QStringLiteral("客户名称："), kh), 0, 0);
    g1->addLayout(nameRow, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("联系人："), kh), 0, 2);
    g1->addWidget(AdvEdit_Lxr, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("联系电话："), kh), 1, 0);
    g1->addWidget(AdvEdit_Lxdh, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("联系地址："), kh), 1, 2);
    g1->addWidget(AdvEdit_Lxdz, 1, 3);
    v->addWidget(kh);

    auto* sj = new QGroupBox(QStringLiteral("手机信息(输入配件串号点回车键，会自动调出店内销售的配件信息)"), this);
    auto* g2 = new QGridLayout(sj);
    AdvComboBox_ch = combo(sj, "AdvComboBox_ch", true);
    AdvComboBox_ys = combo(sj, "AdvComboBox_ys", true);
    DateTimePicker_Xsrq = dateBox(sj, "DateTimePicker_Xsrq");
    auto* bx = new QHBoxLayout;
    auto* bxGroup = new QButtonGroup(this);
    const QString bxText[3] = {QStringLiteral("在保"), QStringLiteral("过保"), QStringLiteral("其它")};
    // The index of each button is the warranty state itself: 0, 1 or 2 goes to setWarranty on a
    // click and is what values() stores as bxzt. Since setWarranty checks the button with
    // setChecked, which does not emit clicked, the handler does not call itself again.
    for (int i = 0; i < 3; ++i) {
        RadioButton_Bx[i] = new QRadioButton(bxText[i], sj);
        RadioButton_Bx[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        bxGroup->addButton(RadioButton_Bx[i]);
        bx->addWidget(RadioButton_Bx[i]);
        connect(RadioButton_Bx[i], &QRadioButton::clicked, this, [this, i] { setWarranty(i); });
    }
    AdvEdit_Spmc = edit(sj, "AdvEdit_Spmc");
    AdvEdit_Pz = edit(sj, "AdvEdit_Pz");
    AdvEdit_Spbz = edit(sj, "AdvEdit_Spbz");
    g2->addWidget(new QLabel(QStringLiteral("手机串号："), sj), 0, 0);
    g2->addWidget(AdvComboBox_ch, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("颜色："), sj), 0, 2);
    g2->addWidget(AdvComboBox_ys, 0, 3);
    g2->addWidget(new QLabel(QStringLiteral("购买日期："), sj), 1, 0);
    g2->addWidget(DateTimePicker_Xsrq, 1, 1);
    g2->addLayout(bx, 1, 2, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("手机品牌："), sj), 2, 0);
    g2->addWidget(AdvEdit_Spmc, 2, 1);
    g2->addWidget(new QLabel(QStringLiteral("手机配置："), sj), 2, 2);
    g2->addWidget(AdvEdit_Pz, 2, 3);
    g2->addWidget(new QLabel(QStringLiteral("其它信息："), sj), 3, 0);
    g2->addWidget(AdvEdit_Spbz, 3, 1, 1, 3);
    v->addWidget(sj);

    auto* dj = new QGroupBox(QStringLiteral("维修登记"), this);
    auto* g3 = new QGridLayout(dj);
    DateTimePicker_Djrq = dateBox(dj, "DateTimePicker_Djrq");
    auto* wx = new QHBoxLayout;
    auto* wxGroup = new QButtonGroup(this);
    // Here the index is the route number, used for the caption, for values() and for setOrder. The
    // object names run on from the warranty buttons, RadioButton4 to RadioButton6. The second
    // button group keeps the choice of route independent of the warranty choice.
    for (int i = 0; i < 3; ++i) {
        RadioButton_Wx[i] = new QRadioButton(repair::routeCaption(i), dj);
        RadioButton_Wx[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 4));
        wxGroup->addButton(RadioButton_Wx[i]);
        wx->addWidget(RadioButton_Wx[i]);
    }
    AdvComboBox_jbr = combo(dj, "AdvComboBox_jbr", false);
    AdvComboBox_gzsm = combo(dj, "AdvComboBox_gzsm", true);
    SpeedButton_gzsm = new QToolButton(dj);
    SpeedButton_gzsm->setObjectName(QStringLiteral("SpeedButton_gzsm"));
    SpeedButton_gzsm->setText(QStringLiteral("..."));
    SpeedButton_gzsm->setToolTip(QStringLiteral("编辑故障说明"));
    FormRegistry::bindEnabled(SpeedButton_gzsm, tp::forms::TF_Ys_Set);
    connect(SpeedButton_gzsm, &QToolButton::clicked, this, &TF_Wxdj_Add::editFaults);
    AdvEdit_Wxbz = edit(dj, "AdvEdit_Wxbz");
    auto* faultRow = new QHBoxLayout;
    faultRow->addWidget(AdvComboBox_gzsm, 1);
    faultRow->addWidget(SpeedButton_gzsm);
    g3->addWidget(new QLabel(QStringLiteral("登记日期："), dj), 0, 0);
    g3->addWidget(DateTimePicker_Djrq, 0, 1);
    g3->addLayout(wx, 0, 2, 1, 2);
    g3->addWidget(new QLabel(QStringLiteral("经办人："), dj), 1, 0);
    g3->addWidget(AdvComboBox_jbr, 1, 1);
    g3->addWidget(new QLabel(QStringLiteral("故障说明："), dj), 1, 2);
    g3->addLayout(faultRow, 1, 3);
    g3->addWidget(new QLabel(QStringLiteral("备注信息："), dj), 2, 0);
    g3->addWidget(AdvEdit_Wxbz, 2, 1, 1, 3);
    v->addWidget(dj);

    CheckBox2 = new QCheckBox(QStringLiteral("保存后打印维修登记单据"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button3 = repair::button(this, QStringLiteral("Button3"), QStringLiteral("打印预览"));
    connect(Button3, &QPushButton::clicked, this, &TF_Wxdj_Add::preview);
    // The lambda drops the bool that save() returns; a refused save simply leaves the dialog open.
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {CheckBox2}, {Button3});
    Button1 = row.save;
    Button2 = row.quit;

    // Installed last, when all these boxes exist. A box added here also needs its place in
    // eventFilter, either as a pair in the chain or as a case of its own, or Enter falls through
    // to QDialog.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit_Khmc, AdvEdit_Lxr, AdvEdit_Lxdh, AdvEdit_Lxdz, AdvComboBox_ch, AdvComboBox_ys,
                                                      AdvEdit_Spmc, AdvEdit_Pz, AdvEdit_Spbz, AdvComboBox_jbr, AdvComboBox_gzsm, AdvEdit_Wxbz})
        w->installEventFilter(this);
}

void TF_Wxdj_Add::loadLists()
{
    tp::ClientDataSet ds;
    // Both lists come from one row of Sys_Setup. Without that row the method stops here, and the
    // remembered employee, check box and fault text are not restored either.
    if (!U_Public::Select_SQL(QStringLiteral("select p_ys, P_Gzsm from Sys_Setup"), ds) || ds.IsEmpty()) return;
    AdvComboBox_ys->addItems(repair::setupLines(ds.FieldByName(QStringLiteral("p_ys")).AsString()));
    // Adding items to an empty combo selects the first one; -1 takes that back so that no colour
    // is proposed.
    AdvComboBox_ys->setCurrentIndex(-1);
    AdvComboBox_gzsm->addItems(repair::setupLines(ds.FieldByName(QStringLiteral("P_Gzsm")).AsString()));
    tp::IniFile ini = U_Public::SysSetupIni();
    const int jbr = AdvComboBox_jbr->findText(ini.ReadString(kForm, QStringLiteral("AdvComboBox_jbr"), QString()));
    // An employee who is not in the list gives -1, and the box then stays without a selection.
    if (jbr >= 0) AdvComboBox_jbr->setCurrentIndex(jbr);
    CheckBox2->setChecked(ini.ReadBool(kForm, QStringLiteral("CheckBox2"), false));
    AdvComboBox_gzsm->setCurrentText(ini.ReadString(kForm, QStringLiteral("AdvComboBox_gzsm"), QString()));
}

// Sets the warranty state, proposes a route for it and limits the other routes. State 0 checks the
// InWarranty route and leaves all three open; state 1 checks InShop and disables button 0; state 2
// checks InShop too and leaves only button 2 enabled. Any route chosen earlier is replaced. bxzt
// indexes the button array directly, so it must be 0 to 2; setOrder clamps stored values before
// the call.
void TF_Wxdj_Add::setWarranty(int bxzt)
{
    RadioButton_Bx[bxzt]->setChecked(true);
    const int route = bxzt == 0 ? repair::InWarranty : repair::InShop;
    RadioButton_Wx[route]->setChecked(true);
    RadioButton_Wx[0]->setEnabled(bxzt == 0);
    RadioButton_Wx[1]->setEnabled(bxzt != 2);
    RadioButton_Wx[2]->setEnabled(true);
}

// Switches the dialog to changing an existing order: with m_id set, packet() sends zt as false and
// save() updates that order.
void TF_Wxdj_Add::setOrder(const repair::IntakeValues& v)
{
    setWindowTitle(QStringLiteral("修改维修登记"));
    m_id = v.id;
    AdvEdit_Khmc->setText(v.khmc);
    AdvEdit_Lxr->setText(v.lxr);
    AdvEdit_Lxdh->setText(v.lxdh);
    AdvEdit_Lxdz->setText(v.lxdz);
    AdvComboBox_ch->setEditText(v.ch);
    AdvComboBox_ys->setEditText(v.ys);
    // Only the date part is parsed, so "2024-03-05 14:20:00" becomes 2024-03-05. Text that is no
    // date gives an invalid QDate, which QDateEdit ignores, and the box keeps the date it had.
    DateTimePicker_Xsrq->setDate(QDate::fromString(v.xsrq.left(10), QStringLiteral("yyyy-MM-dd")));
    setWarranty(v.bxzt >= 0 && v.bxzt < 3 ? v.bxzt : 2);
    AdvEdit_Spmc->setText(v.spmc);
    AdvEdit_Pz->setText(v.pz);
    AdvEdit_Spbz->setText(v.spbz);
    DateTimePicker_Djrq->setDate(QDate::fromString(v.djrq.left(10), QStringLiteral("yyyy-MM-dd")));
    // Has to follow setWarranty, which has just checked its own proposal: an order stored with
    // state 1 and route 1 would otherwise show InShop. setChecked also works on a disabled button,
    // so a stored route is shown even where the state would not let the user pick it.
    RadioButton_Wx[v.wxzt >= 0 && v.wxzt < 3 ? v.wxzt : 2]->setChecked(true);
    // This combo is not editable, so an employee missing from the list leaves it unselected, and
    // save() then asks for one.
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(v.jbr));
    AdvComboBox_gzsm->setCurrentText(v.gzsm);
    AdvEdit_Wxbz->setText(v.wxbz);
}

// Reads the boxes as they stand, without checking them; save() does that beforehand, while
// preview() prints whatever is there. Only the customer name is trimmed.
repair::IntakeValues TF_Wxdj_Add::values() const
{
    repair::IntakeValues v;
    v.id = m_id;
    v.khmc = AdvEdit_Khmc->text().trimmed();
    v.lxr = AdvEdit_Lxr->text();
    v.lxdh = AdvEdit_Lxdh->text();
    v.lxdz = AdvEdit_Lxdz->text();
    v.ch = AdvComboBox_ch->currentText();
    v.ys = AdvComboBox_ys->currentText();
    v.xsrq = DateTimePicker_Xsrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    // setWarranty has run in the constructor and both groups are exclusive, so one button of each
    // is checked and both loops find a value.
    for (int i = 0; i < 3; ++i)
        if (RadioButton_Bx[i]->isChecked()) v.bxzt = i;
    v.spmc = AdvEdit_Spmc->text();
    v.pz = AdvEdit_Pz->text();
    v.spbz = AdvEdit_Spbz->text();
    v.djrq = DateTimePicker_Djrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < 3; ++i)
        if (RadioButton_Wx[i]->isChecked()) v.wxzt = i;
    v.jbr = AdvComboBox_jbr->currentText();
    v.gzsm = AdvComboBox_gzsm->currentText();
    v.wxbz = AdvEdit_Wxbz->text();
    return v;
}

// ---- the party and the sold units ----

void TF_Wxdj_Add::clearParty()
{
    // Runs once a new party has been picked and before its data goes in, so nothing of the
    // previous customer or phone remains. The serial list is emptied with it, as it holds that
    // party's units; the colour box loses only its text, because its list comes from the setup.
    for (QLineEdit* e : {AdvEdit_Khmc, AdvEdit_Lxr, AdvEdit_Lxdh, AdvEdit_Lxdz, AdvEdit_Spmc, AdvEdit_Pz, AdvEdit_Spbz}) e->clear();
    AdvComboBox_ch->clear();
    AdvComboBox_ch->setEditText(QString());
    AdvComboBox_ys->setEditText(QString());
    DateTimePicker_Xsrq->setDate(QDate::currentDate());
    setWarranty(0);
}

// Lists the serials sold to the party on documents whose id starts with the prefix, CK for
// customers and LS for members. The first one is looked up at once, which fills in the phone
// boxes. With no units, or a failed query, the party stays as filled and the phone boxes stay
// blank.
void TF_Wxdj_Add::offerUnits(const QString& prefix, const QString& partyId)
{
    tp::ClientDataSet ds;
    // With prefix "CK" the pattern becomes 'CK%'. Passing both values in one arg() call replaces
    // them in a single pass, so a "%1" inside the party's id would not be taken for a placeholder.
    const QString sql = QStringLiteral("select ch from StockChange where id like '%1%' and DW_ID = %2 and zt = 4 and ch <> ''")
                            .arg(prefix, U_Public::QuotedStr(partyId));
    if (!U_Public::Select_SQL(sql, ds) || ds.IsEmpty()) return;
    QStringList units;
    for (ds.First(); !ds.Eof(); ds.Next()) units << ds.FieldByName(QStringLiteral("ch")).AsString();
    AdvComboBox_ch->addItems(units);
    AdvComboBox_ch->setCurrentIndex(0);
    lookUpSerial();
}

void TF_Wxdj_Add::chooseCustomer()
{
    std::unique_ptr<TF_SelectKh> picker;
    {
        // The block ends the busy cursor before exec(), so the user does not choose under an
        // hourglass. That is why the picker is held by a pointer declared outside it.
        tp::BusyCursor busy;
        picker = std::make_unique<TF_SelectKh>(this);
        picker->Query();
    }
    if (picker->exec() != QDialog::Accepted) return;
    tp::ClientDataSet& c = *picker->CDS_Kh;
    // A cancelled picker has already returned, so cancelling leaves the boxes untouched.
    clearParty();
    AdvEdit_Khmc->setText(c.FieldByName(QStringLiteral("C_Name")).AsString());
    AdvEdit_Lxr->setText(c.FieldByName(QStringLiteral("C_Linkman")).AsString());
    AdvEdit_Lxdh->setText(c.FieldByName(QStringLiteral("C_Tel")).AsString());
    AdvEdit_Lxdz->setText(c.FieldByName(QStringLiteral("C_Address")).AsString());
    offerUnits(QStringLiteral("CK"), c.FieldByName(QStringLiteral("C_ID")).AsString());
}

void TF_Wxdj_Add::chooseMember()
{
    TF_SelectMember picker(this);
    if (picker.exec() != QDialog::Accepted) return;
    tp::ClientDataSet& m = *picker.CDS_Hy;
    clearParty();
    // The member's one name fills both the customer and the contact box.
    AdvEdit_Khmc->setText(m.FieldByName(QStringLiteral("M_Name")).AsString());
    AdvEdit_Lxr->setText(m.FieldByName(QStringLiteral("M_Name")).AsString());
    AdvEdit_Lxdh->setText(m.FieldByName(QStringLiteral("M_Tel")).AsString());
    AdvEdit_Lxdz->setText(m.FieldByName(QStringLiteral("M_Address")).AsString());
    offerUnits(QStringLiteral("LS"), m.FieldByName(QStringLiteral("M_ID")).AsString());
}

// Finds the sale behind the serial typed or selected and fills the dialog from it. An empty box or
// a failed query changes nothing.
void TF_Wxdj_Add::lookUpSerial()
{
    const QString text = AdvComboBox_ch->currentText().trimmed();
    if (text.isEmpty()) return;
    tp::BusyCursor busy;
    tp::ClientDataSet ds;
    const QString sql = QStringLiteral("select a.P_ID, b.P_Name, b.P_NameShort, b.P_Unit, b.P_Type, b.P_Specifications, b.P_Brand, b.P_Address, "
                                       "a.Date_Time, a.ch, a.ys, a.pz, b.bxq, a.DW_ID as dw_id, a.id as ID, a.DW_Name, a.InvoiceNO "
                                       "from StockChange a join PartBasic b on a.P_ID = b.P_ID where a.zt = 4 and ") +
                        TQueryForm::textMatches(text, {QStringLiteral("a.ch")});
    if (!U_Public::Select_SQL(sql, ds)) return;
    if (ds.IsEmpty()) {
        // A serial with no sale on record gets state 2, so only the last route stays enabled. The
        // other boxes keep what was typed, for a phone entered by hand.
        setWarranty(2);
        return;
    }
    // The picker works on the same dataset, and fillFromUnit then reads the row that is current in
    // it. A single match needs no picker, and cancelling leaves the boxes as they were.
    if (ds.RecordCount() > 1) {
        ds.First();
        TF_SelectCh picker(&ds, this);
        busy.restore();
        if (picker.exec() != QDialog::Accepted) return;
    }
    fillFromUnit(ds);
}

// Copies the sale's current row into the phone boxes and works out warranty and owner from it. The
// warranty step also resets the route, so a route chosen before the lookup is lost.
void TF_Wxdj_Add::fillFromUnit(tp::ClientDataSet& u)
{
    auto f = [&u](const char* n) { return u.FieldByName(QString::fromLatin1(n)); };
    AdvComboBox_ch->setEditText(f("ch").AsString());
    AdvComboBox_ys->setEditText(f("ys").AsString());
    AdvEdit_Spmc->setText(f("P_Name").AsString());
    AdvEdit_Pz->setText(f("pz").AsString());
    const QDateTime sold = f("Date_Time").AsDateTime();
    DateTimePicker_Xsrq->setDate(sold.date());
    setWarranty(inWarranty(sold, f("bxq").AsInteger(), QDate::currentDate()) ? 0 : 1);

    const QString doc = f("ID").AsString();
    const QString party = f("dw_id").AsString();
    tp::ClientDataSet owner;
    // The document's prefix decides whose id dw_id is: on CK it is looked up in CustomerBasic, on
    // other documents in Member. If the query fails or finds nobody, the party boxes keep their
    // contents, which after a choice of customer or member is the data just filled in.
    if (doc.startsWith(QLatin1String("CK"))) {
        if (U_Public::Select_SQL(QStringLiteral("select C_Name, C_Linkman, C_Tel, C_Address from CustomerBasic where C_ID = ") + U_Public::QuotedStr(party), owner) &&
            !owner.IsEmpty()) {
            AdvEdit_Khmc->setText(owner.FieldByName(QStringLiteral("C_Name")).AsString());
            AdvEdit_Lxr->setText(owner.FieldByName(QStringLiteral("C_Linkman")).AsString());
            AdvEdit_Lxdh->setText(owner.FieldByName(QStringLiteral("C_Tel")).AsString());
            AdvEdit_Lxdz->setText(owner.FieldByName(QStringLiteral("C_Address")).AsString());
        }
    } else if (!party.isEmpty()) {
        if (U_Public::Select_SQL(QStringLiteral("select M_Name, M_Tel, M_Address from Member where M_ID = ") + U_Public::QuotedStr(party), owner) &&
            !owner.IsEmpty()) {
            AdvEdit_Khmc->setText(owner.FieldByName(QStringLiteral("M_Name")).AsString());
            AdvEdit_Lxr->setText(owner.FieldByName(QStringLiteral("M_Name")).AsString());
            AdvEdit_Lxdh->setText(owner.FieldByName(QStringLiteral("M_Tel")).AsString());
            AdvEdit_Lxdz->setText(owner.FieldByName(QStringLiteral("M_Address")).AsString());
        }
    } else {
        // A sale with no party id has no record to look up, so the name and number on the sale
        // itself are used, and the address is cleared because the sale brings none.
        AdvEdit_Khmc->setText(f("DW_Name").AsString());
        AdvEdit_Lxr->setText(f("DW_Name").AsString());
        AdvEdit_Lxdh->setText(f("InvoiceNO").AsString());
        AdvEdit_Lxdz->clear();
    }
}

void TF_Wxdj_Add::editFaults()
{
    // P_Gzsm is the same setup column that loadLists reads into this combo.
    repair::editSetupList(AdvComboBox_gzsm, 4, QStringLiteral("故障说明"), QStringLiteral("编辑故障说明"),
                          QStringLiteral("请在左边框中\r编辑，每个故\r障写成一行。"), QStringLiteral("P_Gzsm"));
}

// ---- saving and printing ----

tp::OleVariant TF_Wxdj_Add::packet() const
{
    using FT = tp::FieldType;
    const repair::IntakeValues v = values();
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    const struct {
        const char* name;
        FT type;
        int size;
    } fields[] = {{"u_id", FT::String, 50},       {"Wxjl_ID", FT::String, 50},   {"Wxjl_Khmc", FT::String, 100},
                  {"Wxjl_Lxr", FT::String, 50},   {"Wxjl_Lxdh", FT::String, 50}, {"Wxjl_Lxdz", FT::String, 100},
                  {"Wxjl_Ch", FT::String, 50},    {"Wxjl_Ys", FT::String, 50},   {"Wxjl_Xsrq", FT::String, 50},
                  {"Wxjl_Bxzt", FT::Integer, 0},  {"Wxjl_Spmc", FT::String, 100}, {"Wxjl_Pz", FT::String, 100},
                  {"Wxjl_Spbz", FT::String, 200}, {"Wxjl_djrq", FT::String, 50}, {"Wxjl_Wxzt", FT::Integer, 0},
                  {"Wxjl_jbr", FT::String, 50},   {"Wxjl_Gzsm", FT::String, 200}, {"Wxjl_Wxbz", FT::String, 200},
                  {"U_Name", FT::String, 50},     {"zt", FT::Boolean, 0},        {"Chain_ID", FT::String, 20}};
    for (const auto& f : fields) cds.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    // The fields must be defined before CreateDataSet, and the row must be posted before Data() is
    // taken.
    cds.CreateDataSet();
    cds.Append();
    auto set = [&cds](const char* n, const QVariant& value) { cds.FieldByName(QString::fromLatin1(n)).setValue(value); };
    set("u_id", U_Public::Uses_ID);
    set("Wxjl_ID", m_id);
    set("Wxjl_Khmc", v.khmc);
    set("Wxjl_Lxr", v.lxr);
    set("Wxjl_Lxdh", v.lxdh);
    set("Wxjl_Lxdz", v.lxdz);
    set("Wxjl_Ch", v.ch);
    set("Wxjl_Ys", v.ys);
    set("Wxjl_Xsrq", v.xsrq);
    set("Wxjl_Bxzt", v.bxzt);
    set("Wxjl_Spmc", v.spmc);
    set("Wxjl_Pz", v.pz);
    set("Wxjl_Spbz", v.spbz);
    set("Wxjl_djrq", v.djrq);
    set("Wxjl_Wxzt", v.wxzt);
    set("Wxjl_jbr", v.jbr);
    set("Wxjl_Gzsm", v.gzsm);
    set("Wxjl_Wxbz", v.wxbz);
    set("U_Name", U_Public::U_Name);
    set("zt", m_id.isEmpty());
    set("Chain_ID", U_Public::Chain_ID);
    cds.Post();
    return cds.Data();
}

// Checks the required boxes, sends the order and closes the dialog only when the server accepted
// it. The first missing entry is reported and given the focus, in the order of the table; on that
// or a failed call the result is false and the input stays for another try.
bool TF_Wxdj_Add::save()
{
    const struct {
        bool missing;
        QWidget* focus;
        const char* message;
    } checks[] = {{AdvEdit_Khmc->text().trimmed().isEmpty(), AdvEdit_Khmc, "请选择或输入客户名称！"},
                  {AdvComboBox_gzsm->currentText().trimmed().isEmpty(), AdvComboBox_gzsm, "请选择或输入故障说明！"},
                  {AdvComboBox_jbr->currentText().isEmpty(), AdvComboBox_jbr, "请选择经办人！"}};
    for (const auto& c : checks) {
        if (!c.missing) continue;
        tp::Msg::Info(QString::fromUtf8(c.message));
        c.focus->setFocus();
        return false;
    }
    const tp::OleVariant data = packet();
    if (!U_Public::ServerCall(&TServerMethods1Client::Update_Wxjldj, data)) return false;
    // Taken before printing, because values() passes m_id on and the printed slip of a new order
    // needs the number the server returned.
    m_id = U_Public::Result_Str;
    if (CheckBox2->isChecked()) repair::printIntake(values(), false);
    // The fault text is remembered only after a successful save, unlike the employee and the check
    // box, which are stored as soon as they change.
    U_Public::SysSetupIni().WriteString(kForm, QStringLiteral("AdvComboBox_gzsm"), AdvComboBox_gzsm->currentText());
    accept();
    return true;
}

// Prints nothing to the server's record: a new order is previewed from the boxes with an empty
// number.
void TF_Wxdj_Add::preview() { repair::printIntake(values(), true); }

// Enter moves through the boxes in entry order and saves at the last one. Returning true consumes
// the key, which keeps QDialog from pressing its default button halfway through the form. Other
// keys and events go on to QDialog.
bool TF_Wxdj_Add::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event))) return QDialog::eventFilter(watched, event);
    // the Enter chain of the boxes
    if (watched == AdvComboBox_ch) {
        // The focus moves on whether or not the lookup found a sale, so an unknown phone can be
        // typed in from the colour onwards.
        lookUpSerial();
        AdvComboBox_ys->setFocus();
        return true;
    }
    if (watched == AdvEdit_Wxbz) {
        save();
        return true;
    }
    // The serial and remark boxes are handled above, so the pairs cover the other ten. The date
    // boxes and radio buttons are not part of the chain: Enter in the address goes to the serial,
    // and in the other-information box straight to the employee.
    const QList<QPair<QWidget*, QWidget*>> next{{AdvEdit_Khmc, AdvEdit_Lxr},     {AdvEdit_Lxr, AdvEdit_Lxdh},   {AdvEdit_Lxdh, AdvEdit_Lxdz},
                                                {AdvEdit_Lxdz, AdvComboBox_ch},  {AdvComboBox_ys, AdvEdit_Spmc}, {AdvEdit_Spmc, AdvEdit_Pz},
                                                {AdvEdit_Pz, AdvEdit_Spbz},      {AdvEdit_Spbz, AdvComboBox_jbr}, {AdvComboBox_jbr, AdvComboBox_gzsm},
                                                {AdvComboBox_gzsm, AdvEdit_Wxbz}};
    for (const auto& [from, to] : next)
        if (watched == from) {
            to->setFocus();
            return true;
        }
    return QDialog::eventFilter(watched, event);
}
