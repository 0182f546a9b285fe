/*
 * Shows the in-stock units of one goods in a grid and opens the document behind the selected one.
 * The constructor builds the grid over CDS_Batch without loading anything; the opener then calls
 * OpenDate, which fills the labels and runs the query. Buttons, keys and double click all work on
 * that dataset, and viewDocument picks the print view from the zt of its current row. Column
 * layouts are restored once the columns exist and saved whenever the dialog finishes.
 */
#include "TF_Batch.h"

#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/MovementKinds.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using U_Public::QuotedStr;
using inv::named;

TF_Batch::TF_Batch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Batch"));
    setWindowTitle(QStringLiteral("商品串号查询"));
    Label_ck = named(new QLabel, "Label_ck");
    Label_spbm = named(new QLabel, "Label_spbm");
    Label_spmc = named(new QLabel, "Label_spmc");
    BitBtn_dc = inv::button("BitBtn_dc", QStringLiteral("导出"), QStringLiteral("快捷键是：F2"));
    BitBtn_dy = inv::button("BitBtn_dy", QStringLiteral("打印"), QStringLiteral("快捷键是：F3"));
    BitBtn_ck = inv::button("BitBtn_ck", QStringLiteral("查看单据"), QStringLiteral("快捷键是：F4"));
    BitBtn_tc = inv::button("BitBtn_tc", QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));

    CDS_Batch = new tp::ClientDataSet(QStringLiteral("CDS_Batch"), this);
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Batch);
    // Without this right the price and amount columns are never added, so they can't be brought
    // back through the grid's layout, export or print; the amount footer depends on it as well.
    const bool costs = U_Public::HasRight(tp::Rights::StockOverviewCost);
    DBGridEh1->addColumn(QStringLiteral("id"), QStringLiteral("单据号"));
    DBGridEh1->addColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"));
    DBGridEh1->addColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"));
    DBGridEh1->addColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"));
    if (costs) DBGridEh1->addColumn(QStringLiteral("Dj"), QStringLiteral("单价"));
    DBGridEh1->addColumn(QStringLiteral("sl"), QStringLiteral("数量"));
    if (costs) DBGridEh1->addColumn(QStringLiteral("je"), QStringLiteral("金额"));
    DBGridEh1->addColumn(QStringLiteral("ch"), QStringLiteral("串号"));
    DBGridEh1->addColumn(QStringLiteral("ys"), QStringLiteral("颜色"));
    DBGridEh1->addColumn(QStringLiteral("pz"), QStringLiteral("配置"));
    DBGridEh1->setColumnVisible(QStringLiteral("pz"), false);
    DBGridEh1->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    DBGridEh1->setColumnKind({"Dj", "je"}, ColumnKind::Money);
    // The first two footers read as one phrase: the label stands under the number column and the
    // count beside it under the date.
    DBGridEh1->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    DBGridEh1->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    if (costs) DBGridEh1->setFooter(QStringLiteral("je"), FooterValueType::Sum);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("仓库名称：")));
    head->addWidget(Label_ck);
    head->addWidget(new QLabel(QStringLiteral("商品编号：")));
    head->addWidget(Label_spbm);
    head->addWidget(new QLabel(QStringLiteral("商品名称：")));
    head->addWidget(Label_spmc);
    head->addStretch(1);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {BitBtn_dc, BitBtn_dy, BitBtn_ck, BitBtn_tc}) tools->addWidget(b);
    tools->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(tools);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    resize(760, 420);

    connect(BitBtn_dc, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh1); });
    connect(BitBtn_dy, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh1, QStringLiteral("商品串号查询")); });
    connect(BitBtn_ck, &QPushButton::clicked, this, &TF_Batch::viewDocument);
    connect(BitBtn_tc, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Batch::viewDocument);
    U_Public::SetDBGrid(this);
    // Has to come after all columns are added and set up, since a saved layout can only be applied
    // to columns that exist.
    U_Public::RestoreGridLayouts(this);
}

// Can be called again for other goods: labels and dataset are simply refilled. The warehouse text
// is only displayed; the query goes by the list.
void TF_Batch::OpenDate(const QString& pid, const QString& name, const QString& warehouseText, const QStringList& warehouses)
{
    Label_ck->setText(warehouseText);
    Label_spbm->setText(pid);
    Label_spmc->setText(name);
    QStringList quoted;
    for (const QString& w : warehouses) quoted << QuotedStr(w);
    // SQL does not accept an empty "in ()", so the list must hold at least one literal.
    if (quoted.isEmpty()) quoted << QuotedStr(QStringLiteral("无")); // no warehouse: nothing
    // Quantity and amount are shown without sign: dj 20, dzl 2 and sl -3 give sl 3 and je 120. zt
    // has no column but must stay in the select, as viewDocument reads it. Auto_ID settles the
    // order of units with the same Date_Time. The three values go in through a single arg call, so
    // a "%1" inside a goods code is not replaced in turn.
    const QString sql = QStringLiteral("select a.id, a.Date_Time, a.W_Name, b.P_Unit, a.Dj, abs(a.Sl) as sl, abs(a.dj * a.dzl * a.sl) as je, "
                                       "a.ch, a.ys, a.pz, b.P_Tm, a.Useful_Life, a.zt, a.T_SL, a.Auto_ID "
                                       "from StockChange a join PartBasic b on a.P_ID = b.P_ID "
                                       "where a.P_ID = %1 and %2 and a.W_Name in (%3) "
                                       "order by a.Date_Time, a.Auto_ID")
                            .arg(QuotedStr(pid), tp::inStockUnitTest(QStringLiteral("a")), quoted.join(QLatin1Char(',')));
    tp::BusyCursor busy;
    // The cursor is moved only after a successful query that returned rows, so viewDocument starts
    // from the oldest unit.
    if (U_Public::Select_SQL(sql, *CDS_Batch) && !CDS_Batch->IsEmpty()) CDS_Batch->First();
}

// Reached from the button, F4 and a double click, also while the list is still empty, hence the
// check before any field is read.
void TF_Batch::viewDocument()
{
    if (!CDS_Batch->Active() || CDS_Batch->IsEmpty()) return;
    const QString id = CDS_Batch->FieldByName(QStringLiteral("id")).AsString();
    switch (CDS_Batch->FieldByName(QStringLiteral("zt")).AsInteger()) {
    case 2: U_Print::Print_Cgjh_Cx(id, true); break;
    case 5: U_Print::Print_Xsth_Cx(id, true); break;
    default: break; // other kinds have no view here
    }
}

void TF_Batch::keyPressEvent(QKeyEvent* event)
{
    // Only plain keys are taken, so Alt+F4 still closes the window instead of opening a document.
    // Handled keys return at once; the rest, Esc among them, go on to QDialog.
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F2: BitBtn_dc->click(); return;
        case Qt::Key_F3: BitBtn_dy->click(); return;
        case Qt::Key_F4: viewDocument(); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(event);
}

// Accept and reject both end here, so the layout is saved on either way out, while the grid still
// exists.
void TF_Batch::done(int r)
{
    U_Public::SaveGridLayouts(this);
    QDialog::done(r);
}
