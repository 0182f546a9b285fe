/*
 * Edits the label quantity of one goods and stores it on the server. The caller passes the goods
 * in with setGoods, runs the dialog and, if it was accepted, reads quantity(). The button, Enter
 * and F5 all lead to save, which accepts only after the server call has succeeded.
 */
#include "client_shell/F_TM_SL.h"

#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsShell.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

TF_TM_SL::TF_TM_SL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TM_SL"));
    setWindowTitle(QStringLiteral("设置条码打印数量"));
    setModal(true);
    auto value = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_ID = value("Label_ID");
    Label_Name = value("Label_Name");
    Label_Unit = value("Label_Unit");
    Label_Type = value("Label_Type");
    Label_Brand = value("Label_Brand");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Digits only and at most nine of them, so the largest entry, 999999999, still fits an int and
    // no minus sign can be typed. An empty box is allowed too.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), Edit1));
    tp::selectOnEntry(Edit1);
    BitBtn1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Otherwise Enter in the box would press a dialog button as well as run save through
    // returnPressed.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_TM_SL::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_TM_SL::save);
    new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { save(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编码："), Label_ID);
    form->addRow(QStringLiteral("商品名称："), Label_Name);
    form->addRow(QStringLiteral("单位："), Label_Unit);
    form->addRow(QStringLiteral("规格："), Label_Type);
    form->addRow(QStringLiteral("型号："), Label_Brand);
    form->addRow(QStringLiteral("打印数量："), Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
}

// Must be called before the dialog is run, since m_pid is the key save writes under. Until a save
// succeeds, quantity() returns the value given here.
void TF_TM_SL::setGoods(const QString& pid, const QString& name, const QString& unit, const QString& type,
                        const QString& brand, int quantity)
{
    m_pid = pid;
    m_quantity = quantity;
    Label_ID->setText(pid);
    Label_Name->setText(name);
    Label_Unit->setText(unit);
    Label_Type->setText(type);
    Label_Brand->setText(brand);
    Edit1->setText(QString::number(quantity));
    Edit1->selectAll();
    Edit1->setFocus();
}

// On failure the dialog stays open with the typed number, and m_quantity keeps its earlier value.
void TF_TM_SL::save()
{
    const int n = Edit1->text().trimmed().toInt(); // empty counts as 0
    tp::BusyCursor busy;
    // OK only once the server holds it: the list would otherwise show a quantity nobody stored
    if (!U_Public::Exec_SQL(tp::Statements::shell::labelCountSet, {n, m_pid})) return;
    // Set before accept, because the caller reads it as soon as exec returns.
    m_quantity = n;
    accept();
}
