/*
 * Lists the records of one table and runs their add, change and delete, with toolbar and grid menu
 * leading to the same three slots. The subclass supplies the dialog and fills it for a change;
 * this class then queries again and, after a change, finds the record by its code. A delete skips
 * the new query and takes the row out of CDS_List itself.
 */
#include "MasterList.h"

#include "MasterDialog.h"
#include "RepairOrder.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QMenu>
#include <QPushButton>
#include <memory>

TRepairMasterList::TRepairMasterList(const Setup& setup, const Names& names, QWidget* parent) : TQueryForm(setup, parent), m_names(names)
{
    const int t = addTab(setup.caption, QStringLiteral("DBGridEh1"), QStringLiteral("CDS_List"));
    CDS_List = dataSet(t);
    DBGridEh1 = grid(t);
    SpeedButton_Add = toolButton("SpeedButton_Add", QStringLiteral("添加"), {}, true);
    SpeedButton_Edit = toolButton("SpeedButton_Edit", QStringLiteral("修改"), {}, true);
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除"), {}, true);
    connect(SpeedButton_Add, &QPushButton::clicked, this, &TRepairMasterList::Add);
    connect(SpeedButton_Edit, &QPushButton::clicked, this, &TRepairMasterList::Modify);
    connect(SpeedButton_Delete, &QPushButton::clicked, this, &TRepairMasterList::Remove);
    repair::addMenuCommand(gridMenu(t), QStringLiteral("添加"), [this] { Add(); });
    repair::addMenuCommand(gridMenu(t), QStringLiteral("修改"), [this] { Modify(); });
    repair::addMenuCommand(gridMenu(t), QStringLiteral("删除"), [this] { Remove(); });
}

bool TRepairMasterList::hasRow() const { return CDS_List->Active() && !CDS_List->IsEmpty(); }

QString TRepairMasterList::code() const { return hasRow() ? CDS_List->FieldByName(m_names.codeColumn).AsString() : QString(); }

void TRepairMasterList::Add()
{
    std::unique_ptr<TRepairMasterDialog> d(makeDialog());
    // A dialog not put into change mode answers false to isChange(), so a cancelled add goes on to
    // Query() too.
    if (d->exec() != QDialog::Accepted && d->isChange()) return;
    // a keep-adding dialog may have stored records before it was closed
    Query();
    if (hasRow()) CDS_List->Last();
}

void TRepairMasterList::Modify()
{
    if (!hasRow()) return;
    // Kept before the dialog runs, because Query() loads the rows anew; the code box is locked in
    // a change, so the old code still finds the record.
    const QString c = code();
    std::unique_ptr<TRepairMasterDialog> d(makeDialog());
    d->setChange(c);
    fillChange(d.get());
    if (d->exec() != QDialog::Accepted) return;
    Query();
    if (hasRow()) CDS_List->Locate(m_names.codeColumn, c);
}

void TRepairMasterList::Remove()
{
    if (!hasRow()) return;
    if (!tp::Msg::Question(m_names.deleteQuestion)) return;
    // the row stays when the statement failed
    if (U_Public::Exec_SQL(*m_names.remove, {code()})) CDS_List->Delete();
}
