/*
 * Copies the orders that may be sent out into a local table with a tick column, then moves the
 * ticked ones to the state Sent with one shared set of values. The constructor fills CDS_Select
 * once, the grid and tick() set the flags in it, and save() reads them back. Each order is moved
 * by its own call, so a batch can succeed in part: sent rows leave the table, refused ones stay.
 * The dialog closes only when no ticked order was refused.
 */
#include "TF_Wx_Plfc.h"

#include "DialogParts.h"
#include "RepairOrder.h"
#include "SendBox.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPlfcForm = QStringLiteral("F_Wx_Plfc");
// The order has to match sizes[] in the constructor, which pairs each name with its length by
// position. The loops there count to 9, so another field needs a new size and new loop bounds too.
const char* const kPlfcFields[] = {"Wxjl_ID", "Wxjl_jrrq", "Wxjl_Ch", "Wxjl_Ys", "Wxjl_Spmc", "Wxjl_Spbz", "Wxjl_djrq", "Wxjl_Gzsm", "Wxjl_Wxbz"};
}

TF_Wx_Plfc::TF_Wx_Plfc(QWidget* parent) : QDialog(parent)
{
    setObjectName(kPlfcForm);
    setWindowTitle(QStringLiteral("批量返厂"));
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("选择返厂的信息"), this);
    auto* bv = new QVBoxLayout(box);
    using FT = tp::FieldType;
    CDS_Select = new tp::ClientDataSet(QStringLiteral("CDS_Select"), this);
    // The tick exists only in this local table and not in Wxjl, which is why the rows are copied
    // one by one instead of being selected straight into CDS_Select.
    CDS_Select->addFieldDef(QStringLiteral("xz"), FT::Boolean);
    const int sizes[] = {20, 20, 50, 20, 100, 100, 20, 100, 100};
    for (int i = 0; i < 9; ++i) CDS_Select->addFieldDef(QString::fromLatin1(kPlfcFields[i]), FT::String, sizes[i]);
    CDS_Select->CreateDataSet();
    using U_Public::QuotedStr;
    QStringList cols;
    for (const char* f : kPlfcFields) cols << QString::fromLatin1(f);
    QString sql = QStringLiteral("select %1 from Wxjl where Wxjl_Khwxzt = 0 and Wxjl_Wxzt in (0,1)").arg(cols.join(QStringLiteral(", ")));
    if (!U_Public::HasRight(tp::Rights::RepairAllBranches)) sql += QStringLiteral(" and Chain_ID = ") + QuotedStr(U_Public::Chain_ID);
    tp::ClientDataSet ds;
    // When the query fails the loop is skipped and the dialog opens with an empty list.
    if (U_Public::Select_SQL(sql + QStringLiteral(" order by Wxjl_ID"), ds))
        for (ds.First(); !ds.Eof(); ds.Next()) {
            CDS_Select->Append();
            CDS_Select->FieldByName(QStringLiteral("xz")).setValue(false);
            for (const QString& c : cols) CDS_Select->FieldByName(c).setAsString(ds.FieldByName(c).AsString());
            CDS_Select->Post();
        }
    CDS_Select->First();
    DBGridEh1 = new DBGridEh(box);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CDS_Select);
    using F = FooterValueType;
    DBGridEh1->setColumns({{"xz", "选择", 40, F::None, {}, ColumnKind::Check}, {"Wxjl_ID", "维修单号", 0, F::StaticText, "记录数："},
                           {"Wxjl_jrrq", "添加日期", 0, F::Count}, {"Wxjl_Ch", "手机串号"}, {"Wxjl_Ys", "颜色"}, {"Wxjl_Spmc", "手机品牌"},
                           {"Wxjl_Spbz", "其它信息"}, {"Wxjl_djrq", "登记日期"}, {"Wxjl_Gzsm", "故障说明"}, {"Wxjl_Wxbz", "维修备注"}});
    // Only the tick column stays editable.
    for (int i = 0; i < 9; ++i) DBGridEh1->dataModel()->setColumnReadOnly(QString::fromLatin1(kPlfcFields[i]), true);
    DBGridEh1->RestoreGridLayoutIni(QStringLiteral("Grid.ini"), kPlfcForm);
    bv->addWidget(DBGridEh1);
    v->addWidget(box, 1);
    Send = new TSendBox(this);
    v->addWidget(Send);
    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); }, {}, {}, QStringLiteral("确定返厂"));
    Button1 = row.save;
    Button2 = row.quit;
}

TF_Wx_Plfc::~TF_Wx_Plfc() { DBGridEh1->SaveGridLayoutIni(QStringLiteral("Grid.ini"), kPlfcForm); }

bool TF_Wx_Plfc::tick(const QString& id, bool on)
{
    if (!CDS_Select->Locate(QStringLiteral("Wxjl_ID"), id)) return false;
    // RecNo counts from 1 and model rows from 0, so record 3 is row 2.
    const QModelIndex cell = DBGridEh1->model()->index(CDS_Select->RecNo() - 1, DBGridEh1->logicalColumn(QStringLiteral("xz")));
    return DBGridEh1->model()->setData(cell, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool TF_Wx_Plfc::save()
{
    if (!Send->check()) return false;
    QStringList ticked;
    // The ids are collected before anything is deleted. Deleting inside this walk would shift the
    // rows: with record 1 gone, the old record 2 would become 1 and be skipped.
    for (int r = 0; r < CDS_Select->RecordCount(); ++r) {
        CDS_Select->setRecNo(r + 1);
        if (CDS_Select->FieldByName(QStringLiteral("xz")).AsBoolean()) ticked << CDS_Select->FieldByName(QStringLiteral("Wxjl_ID")).AsString();
    }
    if (ticked.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要返厂的信息！"));
        DBGridEh1->setFocus();
        return false;
    }
    const QList<repair::Column> columns = Send->columns();
    QStringList failed;
    for (const QString& id : ticked) {
        // each order checked on its own: one handled meanwhile is named, the others go
        if (repair::move(tp::Statements::repair::send, repair::Shown{id, repair::Registered, repair::PointRoutes}, repair::Sent, columns, false) ==
            repair::Moved::Done) {
            // The row is found again by its id, because earlier deletes have changed the record
            // positions.
            if (CDS_Select->Locate(QStringLiteral("Wxjl_ID"), id)) CDS_Select->Delete();
        } else {
            failed << id;
        }
    }
    // The refused orders are still in the table with their ticks, so a second save() tries just
    // those again. The result is false even when other orders of the batch were sent.
    if (!failed.isEmpty()) {
        tp::Msg::Info(QStringLiteral("以下维修单未能返厂，可能已被其他操作员处理，请重新查询：\n%1").arg(failed.join(QStringLiteral("、"))));
        return false;
    }
    accept();
    return true;
}
