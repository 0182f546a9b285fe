/*
 * Lists the settlement methods and edits them through a small dialog. The dialog checks its
 * entries and stores them on the server itself, and it closes as accepted only after that call has
 * succeeded. The list then copies the same values into its own data set instead of querying again.
 * Before a change or a deletion it counts how often the method is used: a used method can still be
 * renamed but its opening amount is locked, and it cannot be deleted. The opener has to set T_ZT,
 * and for a change Old_Settlement too, before running the dialog.
 */
#include "F_Set_Settlement.h"

#include "MasterCommon.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

TF_Set_SettlementAdd::TF_Set_SettlementAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_SettlementAdd"));
    setWindowTitle(QStringLiteral("付款方式"));
    setModal(true);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit2 = new DecimalEdit(2, this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setValue(0);
    CheckBox1 = new QCheckBox(QStringLiteral("进货时默认为欠款"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("销售时默认为欠款"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_SettlementAdd::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves on to the amount, but Change disables that box for a method already in use, and
    // a disabled widget cannot take the focus. Enter then goes to the save button.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] {
        if (AdvEdit2->isEnabled())
            AdvEdit2->setFocus();
        else
            BitBtn1->setFocus();
    });
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_Set_SettlementAdd::Save);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("付款方式："), this), 0, 0);
    grid->addWidget(AdvEdit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("期初金额："), this), 1, 0);
    grid->addWidget(AdvEdit2, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    grid->addWidget(CheckBox2, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
}

// The checks run before anything is sent, and a failed one puts the focus on its box. The dialog
// stays open with its entries unless the server call succeeds, so the user can correct them and
// try again.
void TF_Set_SettlementAdd::Save()
{
    const QString name = AdvEdit1->text().trimmed();
    if (name.isEmpty()) {
        tp::Msg::Info(QStringLiteral("付款方式不能为空！"));
        AdvEdit1->setFocus();
        return;
    }
    // An amount equal to the limit still passes.
    if (AdvEdit2->value() > Picker::kLargestEntry) {
        tp::Msg::Info(QStringLiteral("期初金额过大，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    // zt tells an addition (1) from a change (2). Old_Settlement carries the name as it was before
    // editing, so in a rename from "A" to "B" the packet holds both: Settlement is "B" and
    // Old_Settlement is "A".
    md::RecordPacket p;
    p.text(QStringLiteral("Settlement"), 50, name)
        .currency(QStringLiteral("S_Money"), QVariant::fromValue(tp::Currency::fromDouble(AdvEdit2->value())))
        .integer(QStringLiteral("zt"), T_ZT)
        .text(QStringLiteral("Old_Settlement"), 50, Old_Settlement)
        .boolean(QStringLiteral("jhqk"), CheckBox1->isChecked())
        .boolean(QStringLiteral("xsqk"), CheckBox2->isChecked());
    if (!ServerCall(&TServerMethods1Client::Update_Settlement, p.data()))
        return;
    // Add and Change write to the list only on Accepted, so this must not be reached after a
    // failed call.
    accept();
}

TF_Set_Settlement::TF_Set_Settlement(QWidget* parent)
    : TListDialog(QStringLiteral("F_Set_Settlement"), QStringLiteral("付款方式(现金银行)设置"), QStringLiteral("CDS_Settlement"), parent)
{
    CDS_Settlement = dataSet();
    DBGridEh1->addColumn(QStringLiteral("Settlement"), QStringLiteral("付款方式"), 180);
    DBGridEh1->addColumn(QStringLiteral("S_Money"), QStringLiteral("期初金额"), 110);
    DBGridEh1->setColumnKind(QStringLiteral("S_Money"), ColumnKind::Money);
    DBGridEh1->setFooter(QStringLiteral("Settlement"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("S_Money"), FooterValueType::Sum);
    SetDBGrid(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Set_Settlement::Change);
    BitBtn1 = addCommand("BitBtn1", QStringLiteral("添加"), Qt::Key_F2, [this] { Add(); });
    BitBtn2 = addCommand("BitBtn2", QStringLiteral("修改"), Qt::Key_F3, [this] { Change(); });
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("删除"), Qt::Key_F4, [this] { Delete(); });
    // No key is bound here, because QDialog already rejects on Esc.
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("退出"), 0, [this] { reject(); });
    setStatus(QStringLiteral("  F2-添加 F3-修改 F4-删除 Esc-退出"));
    resize(420, 420);
    tp::BusyCursor busy;
    // jhqk and xsqk have no grid column but must stay in the query, since Change reads them from
    // the current row to set the two check boxes.
    if (Select_SQL(QStringLiteral("select Settlement,S_Money,jhqk,xsqk from Settlement order by Settlement"), *CDS_Settlement) && !CDS_Settlement->IsEmpty())
        CDS_Settlement->First();
}

namespace {
// Gives the list row the same values Save has just sent, with the name trimmed and the amount
// converted to Currency in the same way. A field added to one of the two belongs in the other as
// well, or the list would differ from the server until it is loaded again.
QList<QPair<QString, QVariant>> rowOf(const TF_Set_SettlementAdd& d)
{
    return {{QStringLiteral("Settlement"), d.AdvEdit1->text().trimmed()},
            {QStringLiteral("S_Money"), QVariant::fromValue(tp::Currency::fromDouble(d.AdvEdit2->value()))},
            {QStringLiteral("jhqk"), d.CheckBox1->isChecked()},
            {QStringLiteral("xsqk"), d.CheckBox2->isChecked()}};
}
} // namespace

// By the time exec returns Accepted the method is already stored. If the list itself was never
// loaded there is no data set to append to, so the row is left out and the method shows the next
// time the list is opened.
void TF_Set_Settlement::Add()
{
    TF_Set_SettlementAdd d(this);
    d.T_ZT = 1;
    if (d.exec() != QDialog::Accepted || !CDS_Settlement->Active()) return;
    md::AppendRow(*CDS_Settlement, rowOf(d));
}

void TF_Set_Settlement::Change()
{
    if (!md::HasRow(*CDS_Settlement)) return;
    const QString name = CDS_Settlement->FieldByName(QStringLiteral("Settlement")).AsString();
    tp::BusyCursor busy;
    // a method already used keeps its opening balance
    qint64 uses = 0;
    // If the count cannot be had, the change is given up rather than offering the opening amount
    // for editing without knowing whether the method is used.
    if (!md::CountUses(md::SettlementRefs(), name, uses)) return;
    TF_Set_SettlementAdd d(this);
    d.T_ZT = 2;
    d.Old_Settlement = name;
    d.AdvEdit1->setText(name);
    d.AdvEdit2->setValue(CDS_Settlement->FieldByName(QStringLiteral("S_Money")).AsCurrency().toDouble());
    d.CheckBox1->setChecked(CDS_Settlement->FieldByName(QStringLiteral("jhqk")).AsBoolean());
    d.CheckBox2->setChecked(CDS_Settlement->FieldByName(QStringLiteral("xsqk")).AsBoolean());
    // With uses = 0 the amount can be edited; with uses = 3 it is greyed out, yet Save still sends
    // the value it shows, so the stored amount goes back as it was read.
    d.AdvEdit2->setEnabled(uses < 1);
    // The wait cursor has to go before exec, which would otherwise show it for as long as the
    // dialog is open.
    busy.restore();
    if (d.exec() != QDialog::Accepted) return;
    md::SetRow(*CDS_Settlement, rowOf(d));
}

// The use count is taken after the user has confirmed, just before the deletion, and not from
// anything loaded with the list. If it fails, nothing is deleted.
void TF_Set_Settlement::Delete()
{
    if (!md::HasRow(*CDS_Settlement)) return;
    const QString name = CDS_Settlement->FieldByName(QStringLiteral("Settlement")).AsString();
    if (!tp::Msg::Question(QStringLiteral("是否要删除该付款方式吗?"))) return;
    qint64 uses = 0;
    if (!md::CountUses(md::SettlementRefs(), name, uses)) return;
    if (uses > 0) {
        tp::Msg::Info(QStringLiteral("该付款方式已经在使用，不能删除！"));
        return;
    }
    // Declared outside the block so that the result outlives the wait cursor, which ends with the
    // block.
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Exec_SQL(tp::Statements::master::settlementDelete, {name});
    }
    // The row leaves the list only after the server statement has succeeded, so a failure keeps it
    // visible.
    if (ok) CDS_Settlement->Delete();
}
