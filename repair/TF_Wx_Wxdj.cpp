/*
 * Shows the registered orders of all three routes and offers adding, changing, deleting and
 * printing them. Add() and Modify() run the same dialog and requery only after it was accepted,
 * while Remove() acts on the checked result of the delete. Modify() and PrintReceipt() both take
 * the current row through rowValues().
 */
#include "TF_Wx_Wxdj.h"

#include "RepairReceipt.h"
#include "TF_Wxdj_Add.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QMenu>
#include <QPushButton>

TF_Wx_Wxdj::TF_Wx_Wxdj(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Wxdj"), QStringLiteral("维修登记")), parent)
{
    repair::Scope s;
    s.routes = {repair::InWarranty, repair::OutOfWarranty, repair::InShop};
    s.states = {{repair::Registered, QString()}};
    // The index returned here gives access to the grid, the data set and the grid menu of this
    // list.
    const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
    DBGridEh1 = grid(t);
    CDS_Wx = dataSet(t);
    DBGridEh1->setColumns(repair::columns::head("制单日期") + orderColumns());
    SpeedButton_Add = command("SpeedButton_Add", QStringLiteral("添加"), [this] { Add(); });
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { Modify(); });
    SpeedButton_Delete = command("SpeedButton_Delete", QStringLiteral("删除"), [this] { Remove(); });
    // 打印 drops the receipt and the grid print, in the toolbar and the grid menu
    PopupMenu_Print = new QMenu(this);
    PopupMenu_Print->setObjectName(QStringLiteral("PopupMenu_Print"));
    PopupMenu_Print->addAction(QStringLiteral("打印维修单"), this, &TF_Wx_Wxdj::PrintReceipt);
    PopupMenu_Print->addAction(QStringLiteral("打印维修记录"), this, &TQueryForm::printCurrent);
    // Drops the button's existing connections to this window; otherwise a click would run the
    // earlier print handler as well as open the menu.
    SpeedButton12->disconnect(this);
    // The point (0, height) is the button's lower left corner, so the menu opens right beneath it.
    connect(SpeedButton12, &QPushButton::clicked, this, [this] { PopupMenu_Print->popup(SpeedButton12->mapToGlobal(QPoint(0, SpeedButton12->height()))); });
    for (QAction* a : gridMenu(t)->actions())
        if (a->objectName() == QLatin1String("N_Print")) a->setMenu(PopupMenu_Print);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Wx_Wxdj::Modify);
    finishSetup();
}

repair::IntakeValues TF_Wx_Wxdj::rowValues() const
{
    return repair::intakeOf([this](const char* c) { return text(c); });
}

void TF_Wx_Wxdj::Add()
{
    TF_Wxdj_Add d(this);
    if (d.exec() != QDialog::Accepted) return;
    requeryLast();
}

void TF_Wx_Wxdj::Modify()
{
    if (!hasRow()) return;
    TF_Wxdj_Add d(this);
    // The order is handed over before exec(), which makes the dialog start from the row's values;
    // Add() leaves this out.
    d.setOrder(rowValues());
    if (d.exec() != QDialog::Accepted) return;
    requeryLast();
}

void TF_Wx_Wxdj::Remove()
{
    if (!hasRow()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该维修登记吗?"))) return;
    // gone only when it was still registered; otherwise the list shows where the order is now
    switch (repair::removeIntake(shown().id)) {
    case repair::Moved::Done: CDS_Wx->Delete(); break;
    case repair::Moved::Stale: requery(shown().id); break;
    case repair::Moved::Failed: break; // the row stays
    }
}

void TF_Wx_Wxdj::PrintReceipt()
{
    if (hasRow()) repair::printIntake(rowValues(), true);
}
