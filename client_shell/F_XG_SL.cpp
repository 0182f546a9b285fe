/*
 * Shows one document line in a modal dialog and lets the user change it, without touching the
 * dataset in between. The opener calls fillFrom, then shows the dialog, and calls writeBack only
 * after it was accepted; save accepts once the entries pass their range check. While the dialog is
 * open the boxes are the only state: a change of price, rate or quantity recomputes the total, and
 * Enter leads from box to box down to the save button. A hidden panel edits the configuration word
 * list, apart from the line itself.
 */
#include "F_XG_SL.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "server_access/MsgService.h"
#include "client_shell/widgets/PickerSupport.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>


TF_XG_SL::TF_XG_SL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_XG_SL"));
    setWindowTitle(QStringLiteral("修改商品"));
    setModal(true);

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label6 = label("Label6");
    AdvEdit2 = Picker::decimal(this, "AdvEdit2", 2);
    AdvEdit1 = Picker::decimal(this, "AdvEdit1", 3);
    // The rate is a factor, so 1 means no discount; left at zero it would make the total zero.
    AdvEdit1->setValue(1);
    AdvEdit3 = Picker::decimal(this, "AdvEdit3", 2);
    AdvEdit4 = Picker::decimal(this, "AdvEdit4", 2);
    AdvEdit4->setReadOnly(true);
    // Without focus the computed total is skipped by Tab.
    AdvEdit4->setFocusPolicy(Qt::NoFocus);
    AdvEdit6 = new QLineEdit(this);
    AdvEdit6->setObjectName(QStringLiteral("AdvEdit6"));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    // An editable combo otherwise adds typed text to its list on Enter; a colour typed for one
    // line should not join the word list.
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    CheckListEdit1 = new CheckListEdit(this);
    CheckListEdit1->setObjectName(QStringLiteral("CheckListEdit1"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("编辑内容"));
    AdvEdit5 = new QLineEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));

    Panel1 = new QGroupBox(QStringLiteral("编辑基本配置"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button3 = Picker::button(Panel1, "Button3", QStringLiteral("保存"));
    Button4 = Picker::button(Panel1, "Button4", QStringLiteral("退出"));
    {
        auto* pv = new QVBoxLayout(Panel1);
        pv->addWidget(new QLabel(QStringLiteral("每行输入一个配置："), Panel1));
        pv->addWidget(Memo1, 1);
        auto* ph = new QHBoxLayout;
        ph->addStretch();
        ph->addWidget(Button3);
        ph->addWidget(Button4);
        pv->addLayout(ph);
    }
    // A child that is not hidden explicitly would appear together with the dialog.
    Panel1->hide();

    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), Label2);
    form->addRow(QStringLiteral("商品名称："), Label4);
    form->addRow(QStringLiteral("主要功能："), Label6);
    form->addRow(QStringLiteral("单价："), AdvEdit2);
    form->addRow(QStringLiteral("折扣率："), AdvEdit1);
    form->addRow(QStringLiteral("数量："), AdvEdit3);
    form->addRow(QStringLiteral("总金额："), AdvEdit4);
    form->addRow(QStringLiteral("串号："), AdvEdit6);
    form->addRow(QStringLiteral("颜色："), AdvComboBox1);
    auto* pz = new QHBoxLayout;
    pz->addWidget(CheckListEdit1, 1);
    pz->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("配置："), pz);
    form->addRow(QStringLiteral("备注："), AdvEdit5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(Panel1);
    v->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_XG_SL::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_XG_SL::editConfigList);
    connect(Button3, &QPushButton::clicked, this, &TF_XG_SL::saveConfigList);
    connect(Button4, &QPushButton::clicked, Panel1, &QWidget::hide);
    // textChanged also fires for values set by code, so fillFrom and the quantity forced in
    // showEvent refresh the total as typing does.
    for (DecimalEdit* e : {AdvEdit2, AdvEdit1, AdvEdit3}) connect(e, &QLineEdit::textChanged, this, &TF_XG_SL::updateTotal);

    // Enter moves along the boxes; locked boxes are passed over.
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { focusNext(AdvEdit1->isReadOnly() ? static_cast<QWidget*>(AdvEdit3) : AdvEdit1); });
    // With the rate locked, Enter in the price box goes to the quantity; if that is locked too,
    // focusNext diverts to the remark.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { focusNext(AdvEdit3->isReadOnly() ? static_cast<QWidget*>(AdvEdit5) : AdvEdit3); });
    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] { focusNext(AdvEdit5); });
    connect(AdvEdit6, &QLineEdit::returnPressed, this, [this] { focusNext(AdvComboBox1); });
    if (AdvComboBox1->lineEdit())
        connect(AdvComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { focusNext(CheckListEdit1); });
    connect(CheckListEdit1, &CheckListEdit::returnPressed, this, [this] { focusNext(AdvEdit5); });
    // The remark is the last box, so Enter here saves.
    connect(AdvEdit5, &QLineEdit::returnPressed, Button1, &QPushButton::click);

    // The shared word lists.
    QStringList colours, configs;
    if (Picker::loadWordLists(&colours, &configs)) {
        AdvComboBox1->addItems(colours);
        CheckListEdit1->setItems(configs);
    }
    // Filling an empty combo selects its first entry; this clears it, so a line without a colour
    // does not start with one.
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox1->setEditText(QString());
    // The rate was set before the signals were connected, so the first total needs an explicit
    // call.
    updateTotal();
}

// Reads the current record and leaves the dataset unchanged. A field the dataset lacks gives an
// empty text or the default number, so line datasets with fewer columns can be used.
void TF_XG_SL::fillFrom(const tp::ClientDataSet& lines)
{
    auto s = [&](const char* f) {
        const tp::Field fd = lines.FindField(QString::fromLatin1(f));
        return fd ? fd.AsString() : QString();
    };
    // The default also stands in for a null value: a line with dj 50, sl 2 and no dzl gets the
    // rate 1 and shows 100, not 0.
    auto d = [&](const char* f, double def) {
        const tp::Field fd = lines.FindField(QString::fromLatin1(f));
        return fd && !fd.IsNull() ? fd.AsFloat() : def;
    };
    Label2->setText(s("P_ID"));
    Label4->setText(s("P_Name"));
    Label6->setText(s("p_gn"));
    AdvEdit2->setValue(d("dj", 0));
    AdvEdit1->setValue(d("dzl", 1));
    AdvEdit3->setValue(d("sl", 0));
    AdvEdit6->setText(s("ch"));
    AdvComboBox1->setEditText(s("ys"));
    CheckListEdit1->setText(s("pz"));
    AdvEdit5->setText(s("bz"));
}

// Needs a current record and the fields named below, which are fetched without the presence test
// of fillFrom. Without a discount the rate box is ignored and a stored dzl stays as it was: with
// dj 20, sl 3 and 0.9 in the box, the amount is worked out from 20, 3 and 1.
void TF_XG_SL::writeBack(tp::ClientDataSet& lines, bool withDiscount) const
{
    const double dj = AdvEdit2->value(), sl = AdvEdit3->value(), dzl = withDiscount ? AdvEdit1->value() : 1.0;
    lines.Edit();
    lines.FieldByName(QStringLiteral("dj")).setAsFloat(dj);
    lines.FieldByName(QStringLiteral("sl")).setAsFloat(sl);
    lines.FieldByName(QStringLiteral("bz")).setAsString(AdvEdit5->text());
    lines.FieldByName(QStringLiteral("ch")).setAsString(AdvEdit6->text());
    lines.FieldByName(QStringLiteral("ys")).setAsString(AdvComboBox1->currentText());
    lines.FieldByName(QStringLiteral("pz")).setAsString(CheckListEdit1->text());
    if (withDiscount) lines.FieldByName(QStringLiteral("dzl")).setAsFloat(dzl);
    lines.FieldByName(QStringLiteral("zje")).setAsFloat(Picker::lineAmount(dj, sl, dzl));
    lines.Post();
}

// Decides the quantity lock from the serial number present at this moment, so the boxes must be
// filled before the dialog is shown. The lock is set or lifted on each showing, whatever the
// opener chose for that box. Focus then goes to the first editable one of price, quantity and
// remark.
void TF_XG_SL::showEvent(QShowEvent* event)
{
    // A line with a serial number is one unit.
    if (!AdvEdit6->text().trimmed().isEmpty()) {
        AdvEdit3->setValue(1);
        AdvEdit3->setReadOnly(true);
    } else {
        AdvEdit3->setReadOnly(false);
    }
    QDialog::showEvent(event);
    if (!AdvEdit2->isReadOnly()) AdvEdit2->setFocus();
    else if (!AdvEdit3->isReadOnly()) AdvEdit3->setFocus();
    else AdvEdit5->setFocus();
}

// A line edit passes Enter on to the dialog after returnPressed, where QDialog would click its
// default button; swallowing it keeps Enter a pure move between boxes. Other keys go to QDialog,
// which closes on Esc.
void TF_XG_SL::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button1->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return; // the boxes handle Enter
    QDialog::keyPressEvent(event);
}

// For example 10 × 0.9 × 3 shows 27.
void TF_XG_SL::updateTotal() { AdvEdit4->setValue(AdvEdit2->value() * AdvEdit1->value() * AdvEdit3->value()); }

// A read-only line edit is replaced by the remark box. Widgets of other kinds, such as the colour
// combo, take the focus as they are. Selecting the text lets the next typing replace the old
// value.
void TF_XG_SL::focusNext(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) w = AdvEdit5;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

// When the range check fails the dialog stays open with the entries kept; price and quantity are
// what it examines.
void TF_XG_SL::save()
{
    if (!Picker::entriesInRange(AdvEdit2, QStringLiteral("价格金额过大，请重新输入！"), AdvEdit3)) return;
    accept();
}

// The text is rebuilt from the current list, so edits abandoned with the panel's exit button are
// gone at the next opening.
void TF_XG_SL::editConfigList()
{
    Memo1->setPlainText(CheckListEdit1->items().join(QLatin1Char('\n')));
    Panel1->show();
    Memo1->setFocus();
}

// The choices are replaced only after a successful save, and by the list handed back rather than
// the raw text. The panel stays open either way until its exit button hides it.
void TF_XG_SL::saveConfigList()
{
    QStringList saved;
    if (Picker::saveConfigurationList(Memo1->toPlainText(), saved)) CheckListEdit1->setItems(saved);
}
