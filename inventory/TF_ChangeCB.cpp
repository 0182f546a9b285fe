/*
 * Presents the current average cost of one goods and takes a new one from the user. The caller
 * presets the dialog with fill, runs it and, after OK, reads cost; no data is stored here.
 */
#include "TF_ChangeCB.h"

#include "Widgets.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "server_access/MsgService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using inv::named;

TF_ChangeCB::TF_ChangeCB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChangeCB"));
    setWindowTitle(QStringLiteral("调整均价"));
    Label_spbm = named(new QLabel, "Label_spbm");
    Label_spmc = named(new QLabel, "Label_spmc");
    Label_ck = named(new QLabel, "Label_ck");
    Label_cb = named(new QLabel, "Label_cb");
    // four decimals, so that confirming the preset cost changes nothing
    AdvEdit1 = named(new DecimalEdit(4), "AdvEdit1");
    BitBtn1 = inv::button("BitBtn1", QStringLiteral("确定"));
    BitBtn2 = inv::button("BitBtn2", QStringLiteral("取消"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编码："), Label_spbm);
    form->addRow(QStringLiteral("商品名称："), Label_spmc);
    form->addRow(QStringLiteral("所在仓库："), Label_ck);
    form->addRow(QStringLiteral("成本均价："), Label_cb);
    form->addRow(QStringLiteral("输入新的成本均价："), AdvEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_ChangeCB::confirm);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_ChangeCB::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_ChangeCB::fill(const QString& pid, const QString& name, const QString& warehouse, double cost)
{
    Label_spbm->setText(pid);
    Label_spmc->setText(name);
    Label_ck->setText(warehouse);
    // The label rounds to two decimals while the box is given the unrounded value, so a cost of
    // 12.3456 reads 12.35元 in the label above the box.
    Label_cb->setText(QString::number(cost, 'f', 2) + QStringLiteral("元"));
    AdvEdit1->setValue(cost);
    // Preselected, so the first key typed replaces the old cost.
    AdvEdit1->selectAll();
    AdvEdit1->setFocus();
}

double TF_ChangeCB::cost() const { return AdvEdit1->value(); }

void TF_ChangeCB::confirm()
{
    // Zero passes as a cost. After a refusal the dialog stays open with the focus in the box, and
    // cost is read again on the next confirmation.
    if (cost() < 0) {
        tp::Msg::Info(QStringLiteral("请输入正确的成本均价！"));
        AdvEdit1->setFocus();
        return;
    }
    accept();
}
