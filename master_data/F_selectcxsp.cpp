/*
 * Edits the till prices of one goods and sends them, together with the discounts per member type,
 * in one server call. fillFrom loads the editors from the opener's row and loadMemberTypes fills
 * the grid from two queries; Save then checks the entries, packs the editors with buildPacket and
 * adds the grid's data as a second packet. The editors and CDS_Hydj hold the state in between, so
 * what is on screen is what gets saved. The goods id and its category code are carried through
 * from fillFrom, which therefore has to run before Save.
 */
#include "F_selectcxsp.h"
#include "MasterCommon.h"

#include "PromoValidity.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using md::value;

// The lead is read as UTF-8 and the category is put in quotes behind it, so a category X reads:
// lead, "X", then the fixed ending. An empty category leaves an empty pair of quotes.
QString categoryCaption(const char* lead, const QString& category)
{
    return QString::fromUtf8(lead) + QLatin1Char('"') + category + QLatin1Char('"') + QStringLiteral("类别中的所有商品");
}

} // namespace

TF_selectcxsp::TF_selectcxsp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_selectcxsp"));
    setWindowTitle(QStringLiteral("选择促销商品"));

    auto* goods = new QGroupBox(this);
    auto* gg = new QGridLayout(goods);
    Label_Pid = value(goods, "Label_Pid");
    Label_Name = value(goods, "Label_Name");
    Label_Unit = value(goods, "Label_Unit");
    Label_Class = value(goods, "Label_Class");
    Label_Type = value(goods, "Label_Type");
    Label_Brand = value(goods, "Label_Brand");
    const std::pair<const char*, QLabel*> info[] = {{"商品编号：", Label_Pid},  {"商品名称：", Label_Name}, {"商品单位：", Label_Unit},
                                                    {"商品类别：", Label_Class}, {"规    格：", Label_Type}, {"型    号：", Label_Brand}};
    // Two captions with their values share a row: i = 3 gives row 1, caption in column 2 and value
    // in column 3.
    for (int i = 0; i < 6; ++i) {
        gg->addWidget(new QLabel(QString::fromUtf8(info[i].first), goods), i / 2, (i % 2) * 2);
        gg->addWidget(info[i].second, i / 2, (i % 2) * 2 + 1);
    }

    auto* price = new QGroupBox(this);
    auto* pg = new QGridLayout(price);
    AdvEdit1 = Picker::decimal(price, "AdvEdit1", 2);
    AdvEdit2 = Picker::decimal(price, "AdvEdit2", 2);
    AdvEdit3 = Picker::decimal(price, "AdvEdit3", 3);
    AdvEdit3->setValue(1);
    RadioButton_Zdzk = new QRadioButton(QStringLiteral("按折扣率最低方式"), price);
    RadioButton_Zdzk->setObjectName(QStringLiteral("RadioButton_Zdzk"));
    RadioButton_Zsz = new QRadioButton(QStringLiteral("按折上折方式"), price);
    RadioButton_Zsz->setObjectName(QStringLiteral("RadioButton_Zsz"));
    RadioButton_Zdzk->setChecked(true);
    auto* zszNote = new QLabel(QStringLiteral("会员折扣与零售折扣比较，最低的折扣率乘以会员售价为该会员的最终售价。"), price);
    // The two radio buttons exclude each other, so listening to this one covers both directions.
    // Its starting state is off, which is why the note is created with the text for the other
    // method.
    connect(RadioButton_Zsz, &QRadioButton::toggled, zszNote, [zszNote](bool on) {
        zszNote->setText(on ? QStringLiteral("会员折扣乘以零售折扣乘以会员售价为该会员的最终售价。")
                            : QStringLiteral("会员折扣与零售折扣比较，最低的折扣率乘以会员售价为该会员的最终售价。"));
    });
    CheckBox_Lbtj = new QCheckBox(price);
    CheckBox_Lbtj->setObjectName(QStringLiteral("CheckBox_Lbtj"));
    pg->addWidget(new QLabel(QStringLiteral("零售价格："), price), 0, 0);
    pg->addWidget(AdvEdit1, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("会员售价："), price), 0, 2);
    pg->addWidget(AdvEdit2, 0, 3);
    pg->addWidget(new QLabel(QStringLiteral("零售折扣："), price), 1, 0);
    pg->addWidget(AdvEdit3, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("非会员最终售价=零售价格*零售折扣"), price), 1, 2, 1, 2);
    pg->addWidget(CheckBox_Lbtj, 2, 0, 1, 4);
    pg->addWidget(RadioButton_Zdzk, 3, 0, 1, 2);
    pg->addWidget(RadioButton_Zsz, 3, 2, 1, 2);
    pg->addWidget(zszNote, 4, 0, 1, 4);

    auto* special = new QGroupBox(this);
    auto* sg = new QGridLayout(special);
    CheckBox1 = new QCheckBox(QStringLiteral("启用特价商品"), special);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    AdvEdit4 = Picker::decimal(special, "AdvEdit4", 2);
    AdvEdit5 = Picker::decimal(special, "AdvEdit5", 2);
    Label_Tj = new QLabel(QStringLiteral("启用特价商品时非会员使用普通特价，会员使用会员特价，\r\n零售折扣不再起作用。"), special);
    Label_Tj->setObjectName(QStringLiteral("Label_Tj"));
    Validity = new TPromoValidity(special);
    sg->addWidget(CheckBox1, 0, 0, 1, 4);
    sg->addWidget(new QLabel(QStringLiteral("普通特价："), special), 1, 0);
    sg->addWidget(AdvEdit4, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("会员特价："), special), 1, 2);
    sg->addWidget(AdvEdit5, 1, 3);
    sg->addWidget(Label_Tj, 2, 0, 1, 4);
    sg->addWidget(Validity, 3, 0, 1, 4);

    auto* member = new QGroupBox(this);
    auto* mg = new QVBoxLayout(member);
    CheckBox_Hydj = new QCheckBox(QStringLiteral("启用会员等级分类优惠方案"), member);
    CheckBox_Hydj->setObjectName(QStringLiteral("CheckBox_Hydj"));
    CheckBox_Splx = new QCheckBox(member);
    CheckBox_Splx->setObjectName(QStringLiteral("CheckBox_Splx"));
    Button_Help = Picker::button(member, "Button_Help", QStringLiteral("详细说明"));
    CDS_Hydj = new tp::ClientDataSet(QStringLiteral("CDS_Hydj"), this);
    CDS_Hydj->addFieldDef(QStringLiteral("hylb"), tp::FieldType::String, 50);
    CDS_Hydj->addFieldDef(QStringLiteral("dj"), tp::FieldType::Currency);
    CDS_Hydj->addFieldDef(QStringLiteral("dzl"), tp::FieldType::Float);
    CDS_Hydj->addFieldDef(QStringLiteral("yhdj"), tp::FieldType::Currency);
    // The field definitions have to be complete before the dataset is created, and it exists
    // before the grid is attached to it.
    CDS_Hydj->CreateDataSet();
    DBGridEh1 = new DBGridEh(member);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CDS_Hydj);
    DBGridEh1->addColumn(QStringLiteral("hylb"), QStringLiteral("会员类型名称"), 120);
    DBGridEh1->addColumn(QStringLiteral("dj"), QStringLiteral("原始售价"), 80);
    DBGridEh1->addColumn(QStringLiteral("dzl"), QStringLiteral("优惠折扣"), 80);
    DBGridEh1->addColumn(QStringLiteral("yhdj"), QStringLiteral("优惠单价"), 80);
    DBGridEh1->setColumnKind({"dj", "yhdj"}, ColumnKind::Money);
    // Of the grid's columns only dzl stays editable: yhdj is derived from it, and the name and
    // original price come from loadMemberTypes.
    for (const char* f : {"hylb", "dj", "yhdj"}) DBGridEh1->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    // a new rate gives the type's price at once
    connect(CDS_Hydj, &tp::ClientDataSet::afterPost, this, [this] {
        // The Post below raises afterPost again; m_repricing stops that inner call from starting
        // another round. Without a current row there is nothing to reprice.
        if (m_repricing || CDS_Hydj->RecNo() < 1) return;
        const double dj = CDS_Hydj->FieldByName(QStringLiteral("dj")).AsFloat();
        const tp::Currency price = tp::Currency::fromDouble(dj * CDS_Hydj->FieldByName(QStringLiteral("dzl")).AsFloat());
        // With dj 50 and dzl 0.9 the price is 45. If yhdj already holds that, the row is left
        // alone and no second edit is made.
        if (CDS_Hydj->FieldByName(QStringLiteral("yhdj")).AsCurrency() == price) return;
        m_repricing = true;
        CDS_Hydj->Edit();
        CDS_Hydj->FieldByName(QStringLiteral("yhdj")).setAsCurrency(price);
        CDS_Hydj->Post();
        m_repricing = false;
    });
    auto* mh = new QHBoxLayout;
    mh->addWidget(CheckBox_Hydj);
    mh->addStretch(1);
    mh->addWidget(Button_Help);
    mg->addLayout(mh);
    mg->addWidget(CheckBox_Splx);
    mg->addWidget(DBGridEh1);

    Panel_Help = new QFrame(this);
    Panel_Help->setObjectName(QStringLiteral("Panel_Help"));
    Panel_Help->setFrameShape(QFrame::StyledPanel);
    Button_HelpClose = Picker::button(Panel_Help, "Button_HelpClose", QStringLiteral("关闭"));
    {
        auto* hv = new QVBoxLayout(Panel_Help);
        hv->addWidget(new QLabel(QStringLiteral("说明：按会员等级分类优惠方案是指该等级的会员消费该商品时按设定的\r\n“优惠折扣”来消费，不同等级的会员消费该商品可以有不同的折扣。启用\r\n会员等级分类优惠后原始的商品折扣和会员折扣将不起作用。"),
                                 Panel_Help));
        hv->addWidget(Button_HelpClose, 0, Qt::AlignRight);
    }
    // The panel sits in the layout above the buttons and takes up space only while Button_Help has
    // it shown.
    Panel_Help->hide();
    connect(Button_Help, &QPushButton::clicked, Panel_Help, &QWidget::show);
    connect(Button_HelpClose, &QPushButton::clicked, Panel_Help, &QWidget::hide);

    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_selectcxsp::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("本价格设置只针对POS销售。"), this));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* v = new QVBoxLayout(this);
    v->addWidget(goods);
    v->addWidget(price);
    v->addWidget(special);
    v->addWidget(member);
    v->addWidget(Panel_Help);
    v->addLayout(buttons);

    // textEdited reports the user's typing only, so the values fillFrom sets do not spill over and
    // a stored member price that differs from the retail price survives loading. The copying is
    // one-way: typing in the member price leaves the retail price as it is, but later typing in
    // the retail price overwrites the member price again.
    connect(AdvEdit1, &QLineEdit::textEdited, AdvEdit2, &QLineEdit::setText);
    connect(AdvEdit4, &QLineEdit::textEdited, AdvEdit5, &QLineEdit::setText);
    // the state change, not the click: assistive tools tick the box without clicking it
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        specialSwitched(on);
        if (on) {
            // Both special prices start from the retail price, the member one included, each time
            // the box is switched on. Earlier entries in these two editors are lost by switching
            // off and on again.
            AdvEdit4->setText(AdvEdit1->text());
            AdvEdit5->setText(AdvEdit1->text());
        }
    });
    specialSwitched(false);
}

// Only enables or disables the special-price editors, the validity and the note. The values stay
// in place, so fillFrom can call it without disturbing what it loads.
void TF_selectcxsp::specialSwitched(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit4), static_cast<QWidget*>(AdvEdit5), static_cast<QWidget*>(Validity),
                       static_cast<QWidget*>(Label_Tj)})
        w->setEnabled(on);
}

// Order matters here: ticking CheckBox1 can copy the retail price into both special prices, so the
// stored ones are written after it. Only then is the validity restored, according to its stored
// kind, and the member types come last.
void TF_selectcxsp::fillFrom(const tp::ClientDataSet& g)
{
    tp::BusyCursor busy;
    // A column the opener's row does not have reads as an empty text instead of failing.
    auto s = [&](const char* f) {
        const tp::Field fd = g.FindField(QString::fromLatin1(f));
        return fd ? fd.AsString() : QString();
    };
    // A missing column and a null both give the fallback, 0 unless the caller names another.
    auto n = [&](const char* f, double otherwise = 0) {
        const tp::Field fd = g.FindField(QString::fromLatin1(f));
        return fd && !fd.IsNull() ? fd.AsFloat() : otherwise;
    };
    const QString pid = s("P_ID");
    Label_Pid->setText(pid);
    Label_Name->setText(s("P_Name"));
    Label_Unit->setText(s("P_Unit"));
    Label_Class->setText(s("cx"));
    Label_Type->setText(s("P_Type"));
    Label_Brand->setText(s("P_Brand"));
    P_Specifications = s("P_Specifications");
    (int(n("zsz_zt")) == 1 ? RadioButton_Zsz : RadioButton_Zdzk)->setChecked(true);
    AdvEdit1->setValue(n("P_RetailPrice"));
    AdvEdit2->setValue(n("P_Member_Price"));
    // A goods without a stored discount gets 1, the full price; the usual fallback of 0 would mean
    // a price of nothing.
    AdvEdit3->setValue(n("dzl", 1));
    const tp::Field sp = g.FindField(QStringLiteral("sptj"));
    const bool special = sp && !sp.IsNull() && sp.AsBoolean();
    CheckBox1->setChecked(special);
    // Called directly because setChecked sends no signal when the box already has that state.
    specialSwitched(special);
    if (special) {
        AdvEdit4->setValue(n("tjje"));
        AdvEdit5->setValue(n("hytjje"));
        const int kind = int(n("rq_zt"));
        Validity->showStoredKind(kind);
        if (kind == 1) {
            // Ten characters are exactly the length of yyyy-MM-dd, so a time behind the day is cut
            // off before parsing. A text that still gives no valid date leaves the picker at its
            // present day.
            const QDate d1 = QDate::fromString(s("rq1").left(10), QStringLiteral("yyyy-MM-dd"));
            const QDate d2 = QDate::fromString(s("rq2").left(10), QStringLiteral("yyyy-MM-dd"));
            if (d1.isValid()) Validity->DateTimePicker1->setDate(d1);
            if (d2.isValid()) Validity->DateTimePicker2->setDate(d2);
        } else if (kind == 2) {
            Validity->setMask(s("rq3"));
        }
    }
    CheckBox_Lbtj->setText(categoryCaption("该零售折扣应用于", s("cx")));
    CheckBox_Splx->setText(categoryCaption("该设置应用于", s("cx")));
    loadMemberTypes(n("P_RetailPrice"), pid);
}

// Shows one row per member type, in id order, with the goods' own rate where Member_dzl has one
// and 1 otherwise. The two tables are matched by the type's name, hylx against M_T_Name, so the
// spelling has to agree. If the types cannot be read, the list stays empty.
void TF_selectcxsp::loadMemberTypes(double retail, const QString& pid)
{
    tp::ClientDataSet types, rates;
    U_Public::Select_SQL(QStringLiteral("select M_T_Name from Member_Type order by id"), types);
    U_Public::Select_SQL(QStringLiteral("select hylx,p_id,dzl from Member_dzl where P_ID=") + U_Public::QuotedStr(pid), rates);
    QHash<QString, double> own;
    // If a type occurs twice for this goods, the later row wins, since insert replaces the earlier
    // value.
    if (rates.Active())
        for (rates.First(); !rates.Eof(); rates.Next())
            own.insert(rates.FieldByName(QStringLiteral("hylx")).AsString(), rates.FieldByName(QStringLiteral("dzl")).AsFloat());
    // Clearing first keeps a second load from adding its rows to those of the previous goods.
    CDS_Hydj->EmptyDataSet();
    if (types.Active())
        for (types.First(); !types.Eof(); types.Next()) {
            const QString name = types.FieldByName(QStringLiteral("M_T_Name")).AsString();
            const double dzl = own.value(name, 1.0);
            CDS_Hydj->Append();
            CDS_Hydj->FieldByName(QStringLiteral("hylb")).setAsString(name);
            CDS_Hydj->FieldByName(QStringLiteral("dj")).setAsCurrency(tp::Currency::fromDouble(retail));
            CDS_Hydj->FieldByName(QStringLiteral("dzl")).setAsFloat(dzl);
            // A retail price of 80 and a rate of 0.95 give 76. Setting the price before the Post
            // normally lets the afterPost handler find it correct already and return without a
            // second edit.
            CDS_Hydj->FieldByName(QStringLiteral("yhdj")).setAsCurrency(tp::Currency::fromDouble(retail * dzl));
            CDS_Hydj->Post();
        }
    // Appending leaves the last type current, so the list is put back to its top.
    if (!CDS_Hydj->IsEmpty()) CDS_Hydj->First();
    // One stored rate for this goods is enough to show the member-type scheme as enabled.
    CheckBox_Hydj->setChecked(!own.isEmpty());
}

// Packs the editors into exactly one row without checking them; the checks are in Save, which runs
// them first. The states of the tick boxes go along as flags next to the values.
void TF_selectcxsp::buildPacket(tp::ClientDataSet& ds) const
{
    U_Public::Create_CDS_Pltj(ds);
    ds.Append();
    auto set = [&ds](const char* f, const QVariant& v) { ds.FieldByName(QString::fromLatin1(f)).setValue(v); };
    auto money = [&ds](const char* f, double v) { ds.FieldByName(QString::fromLatin1(f)).setAsCurrency(tp::Currency::fromDouble(v)); };
    const bool special = CheckBox1->isChecked();
    set("dzl", AdvEdit3->value());
    set("sptj", special);
    // Sent whether or not the special price is on; sptj says which case applies. The mask in rq3
    // is different and is left empty unless the special price is on and the kind is 3.
    money("tjje", AdvEdit4->value());
    money("hytjje", AdvEdit5->value());
    set("rq_zt", qint64(Validity->packetKind()));
    set("rq1", Validity->firstDay());
    set("rq2", Validity->lastDay());
    set("rq3", special && Validity->packetKind() == 3 ? Validity->mask() : QString());
    set("dxzk", false);
    set("Chain_ID", U_Public::Chain_ID);
    set("u_name", U_Public::U_Name);
    money("P_RetailPrice", AdvEdit1->value());
    money("P_Member_Price", AdvEdit2->value());
    set("zsz_zt", qint64(RadioButton_Zsz->isChecked() ? 1 : 0));
    set("hydjyh", CheckBox_Hydj->isChecked());
    set("hydjyh_splx", CheckBox_Splx->isChecked());
    set("lbtj", CheckBox_Lbtj->isChecked());
    set("P_Specifications", P_Specifications);
    set("p_id", Label_Pid->text());
    ds.Post();
}

// Goes through the checks in order and stops at the first refusal: amounts, then the validity. The
// retail discount between them is corrected rather than refused. Nothing is sent until all have
// passed, and the dialog closes only after a successful save.
void TF_selectcxsp::Save()
{
    const std::pair<DecimalEdit*, const char*> amounts[] = {{AdvEdit1, "零售价格金额过大，请重新输入！"},
                                                            {AdvEdit2, "会员售价金额过大，请重新输入！"},
                                                            {AdvEdit4, "普通特价金额过大，请重新输入！"},
                                                            {AdvEdit5, "会员特价金额过大，请重新输入！"}};
    // All four amounts are checked, the special prices also when they are switched off, because
    // buildPacket sends them anyway. An amount equal to the limit still passes. The focus goes to
    // the first editor that exceeds it.
    for (const auto& [box, message] : amounts)
        if (box->value() > Picker::kLargestEntry) {
            tp::Msg::Info(QString::fromUtf8(message));
            box->setFocus();
            return;
        }
    const double rate = AdvEdit3->value();
    // a rate of 0 or below would sell at nothing, one above 1 above the price
    if (AdvEdit3->text().trimmed().isEmpty() || rate > 1 || rate <= 0) AdvEdit3->setValue(1);
    if (CheckBox1->isChecked()) {
        const QString refusal = Validity->refusal(true);
        if (!refusal.isEmpty()) {
            tp::Msg::Info(refusal);
            return;
        }
    }
    tp::ClientDataSet row;
    buildPacket(row);
    // The whole member-type list is sent even when its scheme is off; hydjyh in the first packet
    // carries that choice.
    const tp::OleVariant v1 = row.Data(), rates = CDS_Hydj->Data();
    // The dialog is accepted only if SavePromotion returns true; otherwise it stays open with the
    // entries intact, so the user can try again.
    if (SavePromotion([&](TServerMethods1Client& s) {
            return U_Public::Send(s, &TServerMethods1Client::Update_cxsptj, v1, rates);
        }))
        accept();
}

void TF_selectcxsp::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    // Enter is swallowed so that QDialog does not press a default button while the user is still
    // going through the editors.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
