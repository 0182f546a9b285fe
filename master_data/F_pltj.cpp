/*
 * Collects one retail discount and, optionally, special-price rates for several goods, and turns
 * them into one row per goods. The constructor starts the three rates at 1 and ties the
 * special-price editors to their tick box. Save corrects the rates, checks the validity and
 * accepts the dialog, but sends nothing. buildPacket reads the editors as they stand, so the
 * opener should call it after an accepted Save, which is what keeps the rates above 0 and at most
 * 1.
 */
#include "F_pltj.h"

#include "PromoValidity.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_pltj::TF_pltj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_pltj"));
    setWindowTitle(QStringLiteral("批量调价"));
    GroupBox1 = new QGroupBox(QStringLiteral("批量调价"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdvEdit1 = Picker::decimal(GroupBox1, "AdvEdit1", 3);
    AdvEdit2 = Picker::decimal(GroupBox1, "AdvEdit2", 3);
    AdvEdit3 = Picker::decimal(GroupBox1, "AdvEdit3", 3);
    for (DecimalEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3}) e->setValue(1);
    CheckBox1 = new QCheckBox(QStringLiteral("启用特价商品"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Validity = new TPromoValidity(GroupBox1);
    auto* g = new QGridLayout(GroupBox1);
    g->addWidget(new QLabel(QStringLiteral("零售折扣："), GroupBox1), 0, 0);
    g->addWidget(AdvEdit1, 0, 1);
    g->addWidget(CheckBox1, 1, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("普通折扣："), GroupBox1), 2, 0);
    g->addWidget(AdvEdit2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("会员折扣："), GroupBox1), 2, 2);
    g->addWidget(AdvEdit3, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("启用特价后，系统会根据折扣自动算出相应的金额。"), GroupBox1), 3, 0, 1, 4);
    g->addWidget(Validity, 4, 0, 1, 4);
    auto special = [this](bool on) {
        AdvEdit2->setEnabled(on);
        AdvEdit3->setEnabled(on);
        Validity->setEnabled(on);
    };
    connect(CheckBox1, &QCheckBox::toggled, this, special);
    // toggled fires only when the state changes, and the box starts unticked, so the disabled
    // state has to be set by hand once.
    special(false);

    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_pltj::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addLayout(buttons);
}

void TF_pltj::setGoodsCount(int n) { GroupBox1->setTitle(QStringLiteral("批量调价(共选择了%1个商品)").arg(n)); }

// A rate out of range is replaced by 1, not refused: 0.85 stays, while 1.2, 0 or an empty box
// becomes 1, even in the two editors disabled without the special price. A refused validity shows
// its message and leaves the dialog open, with the rates already corrected.
void TF_pltj::Save()
{
    // a rate of 0 or below would sell at nothing, one above 1 above the price
    for (DecimalEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3})
        if (e->text().trimmed().isEmpty() || e->value() > 1 || e->value() <= 0) e->setValue(1);
    if (CheckBox1->isChecked()) {
        const QString refusal = Validity->refusal(true);
        if (!refusal.isEmpty()) {
            tp::Msg::Info(refusal);
            return;
        }
    }
    accept();
}

void TF_pltj::buildPacket(tp::ClientDataSet& ds, const QList<Goods>& goods) const
{
    U_Public::Create_CDS_Pltj(ds);
    const bool special = CheckBox1->isChecked();
    // The mask goes along only for kind 3 with the special price on; otherwise rq3 gets an empty
    // string.
    const QString mask = special && Validity->packetKind() == 3 ? Validity->mask() : QString();
    for (const Goods& g : goods) {
        ds.Append();
        auto set = [&ds](const char* f, const QVariant& v) { ds.FieldByName(QString::fromLatin1(f)).setValue(v); };
        set("p_id", g.pid);
        set("dzl", AdvEdit1->value());
        set("sptj", special);
        // With a rate of 0.8 and a retail price of 25 the row gets 20. The amounts are filled in
        // even when the special price is off; sptj carries that state.
        ds.FieldByName(QStringLiteral("tjje")).setAsCurrency(tp::Currency::fromDouble(AdvEdit2->value() * g.retailPrice));
        ds.FieldByName(QStringLiteral("hytjje")).setAsCurrency(tp::Currency::fromDouble(AdvEdit3->value() * g.retailPrice));
        set("rq_zt", qint64(Validity->packetKind()));
        set("rq1", Validity->firstDay());
        set("rq2", Validity->lastDay());
        set("rq3", mask);
        set("dxzk", false);
        set("Chain_ID", U_Public::Chain_ID);
        set("u_name", U_Public::U_Name);
        // zsz_zt stays null: each goods keeps its member discount method
        ds.Post();
    }
}

void TF_pltj::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    // QDialog would press a default button on Enter; swallowing the key keeps it from saving or
    // closing the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
