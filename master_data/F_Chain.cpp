/*
 * Shows the branches in a grid and lets the user add, change, delete, export and print them.
 * TF_Chain fills CDS_Chain by SQL and opens a TF_ChainAdd to add or change a record; that dialog
 * checks its boxes and sends the record through Update_Chain. After an accepted dialog the list is
 * queried again, while a delete takes the row out of CDS_Chain once the database has dropped it.
 * Branches are known by code and also by name, so a change sends the old name along and a delete
 * looks for uses of both.
 */
#include "F_Chain.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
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
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

namespace {
// Compared as exact text by checkInputs() and Delete(), so a code typed as "1" does not count as
// the head office.
const QString kHeadOffice = QStringLiteral("01");
}

TF_ChainAdd::TF_ChainAdd(QWidget* parent) : TRecordDialog(QStringLiteral("F_ChainAdd"), parent)
{
    setWindowTitle(QStringLiteral("添加分店"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    AdvEdit1 = edit("AdvEdit1");
    AdvEdit2 = edit("AdvEdit2");
    AdvEdit3 = edit("AdvEdit3");
    AdvEdit4 = edit("AdvEdit4");
    AdvEdit5 = edit("AdvEdit5");
    CheckBox1 = new QCheckBox(QStringLiteral("是否停止使用"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TRecordDialog::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the last box saves at once, so a record can be entered from the keyboard alone.
    connect(AdvEdit5, &QLineEdit::returnPressed, this, &TRecordDialog::Save);

    auto* grid = new QGridLayout;
    const QStringList labels{QStringLiteral("分店编号："), QStringLiteral("分店名称："), QStringLiteral("联系电话："),
                             QStringLiteral("联系地址："), QStringLiteral("备注信息：")};
    // Labels and boxes are paired by index, so both lists must keep the same order and length.
    const QList<QLineEdit*> boxes{AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5};
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(boxes[i], i, 1);
    }
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBox1);
    // CheckBox3 is not created here but comes from the base class; this dialog only gives it a
    // place beside CheckBox1.
    flags->addWidget(CheckBox3);
    flags->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(flags);
    v->addLayout(buttons);

    setCodeBox(AdvEdit1);
    setEnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5});
    finishSetup();
}

// The checks are joined by &&, so the first that fails ends the test and the later ones are not
// run. The head office rule counts only in edit mode: code "01" with CheckBox1 ticked makes the
// inner condition true, its negation false, and the record is refused. A blank code or name is
// refused in both modes, and spaces alone count as blank.
bool TF_ChainAdd::checkInputs()
{
    const QString id = AdvEdit1->text().trimmed();
    return check(!id.isEmpty(), AdvEdit1, QStringLiteral("分店编号不能为空，请重新输入！")) &&
           check(!AdvEdit2->text().trimmed().isEmpty(), AdvEdit2, QStringLiteral("分店名称不能为空，请重新输入！")) &&
           check(!(isEditMode() && CheckBox1->isChecked() && id == kHeadOffice), CheckBox1, QStringLiteral("总店不能停止使用！"));
}

// Packs the trimmed boxes under their column names and sends them in one call; its result is
// returned as the outcome of the save. With zt 0 the old name goes out empty. Otherwise it is the
// name the record had when opened: renaming "East" to "West" sends Chain_Name "West" and
// Old_Chain_Name "East".
bool TF_ChainAdd::store(int zt)
{
    md::RecordPacket p;
    p.text(QStringLiteral("Chain_ID"), 50, AdvEdit1->text().trimmed())
        .text(QStringLiteral("Chain_Name"), 50, AdvEdit2->text().trimmed())
        .text(QStringLiteral("Chain_Tel"), 50, AdvEdit3->text().trimmed())
        .text(QStringLiteral("Chain_Address"), 250, AdvEdit4->text().trimmed())
        .text(QStringLiteral("Chain_bz"), 250, AdvEdit5->text().trimmed())
        .boolean(QStringLiteral("Chain_Stop"), CheckBox1->isChecked())
        .integer(QStringLiteral("zt"), zt)
        .text(QStringLiteral("Old_Chain_Name"), 50, zt == 0 ? QString() : Old_Chain_Name);
    return ServerCall(&TServerMethods1Client::Update_Chain, p.data());
}

// CheckBox3 keeps its state here, as it is no part of the record.
void TF_ChainAdd::resetForNext()
{
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5}) e->clear();
    CheckBox1->setChecked(false);
}

TF_Chain::TF_Chain(QWidget* parent) : TListDialog(QStringLiteral("F_Chain"), QStringLiteral("分店设置"), QStringLiteral("CDS_Chain"), parent)
{
    CDS_Chain = dataSet();
    DBGridEh1->addColumn(QStringLiteral("Chain_ID"), QStringLiteral("分店编号"), 80);
    DBGridEh1->addColumn(QStringLiteral("Chain_Name"), QStringLiteral("分店名称"), 140);
    DBGridEh1->addColumn(QStringLiteral("Chain_Tel"), QStringLiteral("联系电话"), 110);
    DBGridEh1->addColumn(QStringLiteral("Chain_Address"), QStringLiteral("联系地址"), 200);
    DBGridEh1->addColumn(QStringLiteral("Chain_Stop"), QStringLiteral("是否停用"), 60);
    DBGridEh1->addColumn(QStringLiteral("Chain_bz"), QStringLiteral("备注"), 160);
    // The two footers read as one: the fixed text stands under the code column and the row count
    // beside it under the name column.
    DBGridEh1->setFooter(QStringLiteral("Chain_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Chain_Name"), FooterValueType::Count);
    SetDBGrid(this);
    // Comes after the columns are added, so that a saved layout finds the columns it applies to.
    RestoreGridLayouts(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Chain::Change);

    BitBtn1 = addCommand("BitBtn1", QStringLiteral("添加分店"), Qt::Key_F2, [this] { Add(); });
    BitBtn2 = addCommand("BitBtn2", QStringLiteral("修改分店"), Qt::Key_F3, [this] { Change(); });
    BitBtn3 = addCommand("BitBtn3", QStringLiteral("删除分店"), Qt::Key_F4, [this] { Delete(); });
    BitBtn4 = addCommand("BitBtn4", QStringLiteral("导出分店"), Qt::Key_F5, [this] { SaveExcel(DBGridEh1); });
    BitBtn5 = addCommand("BitBtn5", QStringLiteral("打印"), Qt::Key_F6, [this] { PrintGrid(DBGridEh1, windowTitle()); });
    // No key is passed for this command; QDialog itself turns Esc into reject().
    BitBtn6 = addCommand("BitBtn6", QStringLiteral("退出"), 0, [this] { reject(); });
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用分店"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_Chain::Query);
    addToBar(CheckBox1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("添加分店"), this, &TF_Chain::Add);
    PopupMenu1->addAction(QStringLiteral("修改分店"), this, &TF_Chain::Change);
    PopupMenu1->addAction(QStringLiteral("删除分店"), this, &TF_Chain::Delete);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh1); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so the viewport must map it;
    // mapping from the grid itself would shift the menu by the size of the headers.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    setStatus(QStringLiteral("  F2-添加分店 F3-修改分店 F4-删除分店 F5-导出分店 F6-打印 Esc-退出"));
    resize(820, 460);
    // Must stay behind the creation of CheckBox1 and the setting of CDS_Chain, since Query() uses
    // both.
    Query();
}

// accept() and reject() both end here, so the column layout is kept whichever way the dialog
// closes.
void TF_Chain::done(int result)
{
    SaveGridLayouts(this);
    QDialog::done(result);
}

void TF_Chain::Query()
{
    tp::BusyCursor busy;
    // Unticked, only rows with Chain_Stop equal to 0 are listed; in SQL a null Chain_Stop does not
    // match that either.
    const QString sql = CheckBox1->isChecked() ? QStringLiteral("select * from Chain order by Chain_ID")
                                               : QStringLiteral("select * from Chain where Chain_Stop=0 order by Chain_ID");
    if (Select_SQL(sql, *CDS_Chain) && !CDS_Chain->IsEmpty()) CDS_Chain->First();
}

void TF_Chain::Add()
{
    TF_ChainAdd d(this);
    if (d.exec() != QDialog::Accepted) return;
    Query();
    // The rows are sorted by Chain_ID, so this selects the one with the highest code.
    if (CDS_Chain->Active() && !CDS_Chain->IsEmpty()) CDS_Chain->Last();
}

// Copies the current row into the dialog's boxes before showing it. Nothing is written back to
// CDS_Chain; the new values arrive by the query after the dialog was accepted.
void TF_Chain::Change()
{
    if (!md::HasRow(*CDS_Chain)) return;
    tp::BusyCursor busy;
    TF_ChainAdd d(this);
    auto f = [this](const char* n) { return CDS_Chain->FieldByName(QString::fromLatin1(n)); };
    d.AdvEdit1->setText(f("Chain_ID").AsString());
    d.AdvEdit2->setText(f("Chain_Name").AsString());
    d.AdvEdit3->setText(f("Chain_Tel").AsString());
    d.AdvEdit4->setText(f("Chain_Address").AsString());
    d.AdvEdit5->setText(f("Chain_bz").AsString());
    d.CheckBox1->setChecked(f("Chain_Stop").AsBoolean());
    // Kept apart from AdvEdit2, which the user may overwrite, so store() can still send the former
    // name.
    d.Old_Chain_Name = f("Chain_Name").AsString();
    // The code identifies the record, and Locate() below relies on it being the same after the
    // save.
    d.AdvEdit1->setEnabled(false);
    d.setWindowTitle(QStringLiteral("修改分店"));
    d.CheckBox3->hide();
    // The wait cursor has to go before exec(), or it would stay for as long as the user edits.
    busy.restore();
    if (d.exec() != QDialog::Accepted) return;
    const QString id = d.AdvEdit1->text().trimmed();
    Query();
    if (CDS_Chain->Active()) CDS_Chain->Locate(QStringLiteral("Chain_ID"), id);
}

// The steps run from cheap to final: row present, not the head office, confirmed by the user, not
// in use, then the delete.
void TF_Chain::Delete()
{
    if (!md::HasRow(*CDS_Chain)) return;
    const QString id = CDS_Chain->FieldByName(QStringLiteral("Chain_ID")).AsString();
    const QString name = CDS_Chain->FieldByName(QStringLiteral("Chain_Name")).AsString();
    if (id == kHeadOffice) {
        tp::Msg::Info(QStringLiteral("该分店为系统默认不能被删除！"));
        return;
    }
    if (!tp::Msg::Question(QStringLiteral("是否要删除该分店信息吗?"))) return;
    qint64 uses = 0;
    // A count that fails ends the delete, so a branch is not removed while its uses are unknown.
    if (!md::CountUses(md::BranchIdRefs(), id, uses, md::BranchNameRefs(), name)) return;
    if (uses > 0) {
        tp::Msg::Info(QStringLiteral("该分店已经在使用不能被删除！"));
        return;
    }
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Exec_SQL(tp::Statements::master::branchDelete, {id});
    }
    // Only after the database delete succeeded, otherwise the grid would lose a branch that still
    // exists.
    if (ok) CDS_Chain->Delete();
}
