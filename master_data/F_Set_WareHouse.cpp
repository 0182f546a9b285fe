/*
 * Lists the warehouses and lets the operator add, rename or delete them. The name dialog itself
 * sends an add or rename to the server; the list dialog opens it, and only after it is accepted
 * changes its own dataset row, without querying again. Both dialogs also update Ware_Name, the
 * session's list of warehouse names. The server call comes first in each case, so a failed call
 * leaves list and session as they were.
 */
#include "F_Set_WareHouse.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

TF_Set_Ware_Add::TF_Set_Ware_Add(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Ware_Add"));
    setWindowTitle(QStringLiteral("仓库设置"));
    setModal(true);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出"));
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Set_Ware_Add::Save);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_Ware_Add::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("仓库名称："), this));
    row->addWidget(AdvEdit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addLayout(buttons);
}

// Serves both add and rename, told apart by T_ZT, which the caller sets before exec. Renaming A to
// B sends B, A and 2; adding B sends B, an empty old name and 1.
void TF_Set_Ware_Add::Save()
{
    const QString name = AdvEdit1->text().trimmed();
    if (name.isEmpty()) {
        tp::Msg::Info(QStringLiteral("仓库名称不能为空！"));
        AdvEdit1->setFocus();
        return;
    }
    const QString old = T_ZT == 1 ? QString() : Ware_Name_Old;
    const int zt = T_ZT;
    // On failure the dialog stays open with the typed name, ready for another try.
    if (!ServerCall(&TServerMethods1Client::Update_Ware, name, old, zt))
        return;
    // the operator can use a new warehouse at once; a renamed one keeps its place in the session
    if (zt == 1) {
        // The check keeps a name from being listed twice in the session.
        if (!Ware_Name.contains(name)) Ware_Name.append(name);
    } else if (name != old && Ware_Name.contains(old)) {
        Ware_Name.removeAll(old);
        Ware_Name.append(name);
    }
    accept();
}

TF_Set_WareHouse::TF_Set_WareHouse(QWidget* parent)
    : TListDialog(QStringLiteral("F_Set_WareHouse"), QStringLiteral("仓库设置"), QStringLiteral("CDS_Ware"), parent)
{
    CDS_Ware = dataSet();
    DBGridEh1->addColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 240);
    DBGridEh1->setFooter(QStringLiteral("W_Name"), FooterValueType::StaticText, QStringLiteral("记录数："));
    SetDBGrid(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Set_WareHouse::Change);

    BitBtn1 = addCommand("BitBtn1", QStringLiteral("添加仓库"), Qt::Key_F2, [this] { Add(); });
    BitBtn2 = addCommand("BitBtn2", QStringLiteral("修改仓库"), Qt::Key_F3, [this] { Change(); });
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("删除仓库"), Qt::Key_F4, [this] { Delete(); });
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("退出"), 0, [this] { reject(); });
    setStatus(QStringLiteral("  F2-添加仓库 F3-修改仓库 F4-删除仓库 Esc-退出"));
    resize(360, 420);

    tp::BusyCursor busy;
    if (Select_SQL(QStringLiteral("select id,W_Name from WareBasic order by id"), *CDS_Ware) && !CDS_Ware->IsEmpty()) CDS_Ware->First();
}

void TF_Set_WareHouse::Add()
{
    TF_Set_Ware_Add d(this);
    d.T_ZT = 1;
    // The warehouse is already stored by now; if the list's query failed there is no open dataset
    // to append to.
    if (d.exec() != QDialog::Accepted || !CDS_Ware->Active()) return;
    // Trimmed just as Save does, so the row shows the name that was sent. Only the name is filled
    // in, which is enough because Change and Delete identify a warehouse by name and not by id.
    md::AppendRow(*CDS_Ware, {{QStringLiteral("W_Name"), d.AdvEdit1->text().trimmed()}});
}

void TF_Set_WareHouse::Change()
{
    if (!md::HasRow(*CDS_Ware)) return;
    TF_Set_Ware_Add d(this);
    d.T_ZT = 2;
    // The old name must be handed over as well as shown, since the server call uses it to say
    // which warehouse is renamed.
    d.Ware_Name_Old = CDS_Ware->FieldByName(QStringLiteral("W_Name")).AsString();
    d.AdvEdit1->setText(d.Ware_Name_Old);
    if (d.exec() != QDialog::Accepted) return;
    md::SetRow(*CDS_Ware, {{QStringLiteral("W_Name"), d.AdvEdit1->text().trimmed()}});
}

// Deletes on the server, then in the session, then in the list. The name is read first because the
// row is gone after the last step.
void TF_Set_WareHouse::Delete()
{
    if (!md::HasRow(*CDS_Ware)) return;
    const QString name = CDS_Ware->FieldByName(QStringLiteral("W_Name")).AsString();
    if (!ServerCall(&TServerMethods1Client::Delete_Ware, name)) return;
    Ware_Name.removeAll(name);
    CDS_Ware->Delete();
}
