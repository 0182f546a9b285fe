/*
 * Lists loss and gain documents from StockChange with the lines of the chosen one below. The
 * constructor adds a type box to the criteria of TQueryForm, sets up the two grids and ends with a
 * first Query(). runQuery fills CDS_Dj with one row per document and then calls showLines, which
 * loads CDS_MX for the current row; a click in the upper grid does the same. The kind in zt, 9 for
 * a loss and 10 for a gain, decides both the filter and the print view.
 */
#include "TF_BsByCX.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

namespace {

// A free function because the base class needs the setup before any member of this form exists.
TQueryForm::Setup bsByCXSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_BsByCX");
    s.caption = QStringLiteral("报损报溢查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Warehouse | TQueryForm::Handler;
    s.viewButton = true;
    return s;
}

} // namespace

TF_BsByCX::TF_BsByCX(QWidget* parent) : TQueryForm(bsByCXSetup(), parent)
{
    AdvComboBox_lx = new QComboBox(this);
    AdvComboBox_lx->setObjectName(QStringLiteral("AdvComboBox_lx"));
    // The order of the entries is fixed by runQuery, which chooses the kind by index: 1 is the
    // loss, 2 the gain.
    AdvComboBox_lx->addItems({QStringLiteral("所有"), QStringLiteral("报损单"), QStringLiteral("报溢单")});
    AdvComboBox_lx->setCurrentIndex(0);
    addCriterion(new QLabel(QStringLiteral("类型："), this));
    addCriterion(AdvComboBox_lx);
    // Connected only after the box is filled: adding the first entry already changes the index and
    // would start a query before CDS_Dj is set.
    connect(AdvComboBox_lx, &QComboBox::currentIndexChanged, this, [this] { Query(); });

    // The tab must exist before its detail, and both before their datasets and grids are fetched
    // by the same index t.
    const int t = addTab(QStringLiteral("报损报溢查询"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Dj"));
    addDetail(t, QStringLiteral("该单据的商品明细  单据号："), QString(), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_MX"));
    CDS_Dj = dataSet(t);
    CDS_MX = detailDataSet(t);
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh* g1 = grid(t);
    g1->setColumns({{"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"ztsm", "说明"},
                    {"W_Name", "仓库名称"}, {"Personnel_Name", "经办人"}, {"zsl", "数量", 0, F::Sum},
                    {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"InvoiceNO", "备注"}});
    detailGrid(t)->setColumns({{"P_ID", "商品编码", 0, F::StaticText, "记录数："}, {"P_Name", "商品名称", 0, F::Count},
                               {"T_P_Unit", "单位"}, {"ch", "串号", 0, F::None, {}, K::Serial}, {"ys", "颜色"},
                               {"dj", "单价", 0, F::None, {}, K::Money}, {"sl", "数量", 0, F::Sum},
                               {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"bz", "备注"}});

    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_BsByCX::viewDocument);
    connect(g1, &QAbstractItemView::clicked, this, &TF_BsByCX::showLines);
    connect(g1, &QAbstractItemView::doubleClicked, this, &TF_BsByCX::viewDocument);
    gridMenu(t)->addAction(QStringLiteral("查看单据"), this, &TF_BsByCX::viewDocument);
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    StatusBar1 = new QLabel(QStringLiteral("F2：导出    F3：打印    F4：查看单据    Esc：退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout()->addWidget(StatusBar1);
    // Comes after all criteria, grids and keys are in place; the first query follows last because
    // it needs both datasets.
    finishSetup();
    Query();
}

// Grouping folds the movement rows of a document into one. Two loss lines of -2 at 5 and -1 at 10
// give zsl 3 and zje 20; without abs a loss would show negative totals. Each plain column selected
// must also stand in the group by.
void TF_BsByCX::runQuery(int)
{
    QString sql = QStringLiteral("select id, zt, ztsm, sum(abs(sl)) as zsl, sum(abs(sl) * dj) as zje, Date_Time, W_Name, Personnel_Name, "
                                 "InvoiceNO from StockChange where ");
    switch (AdvComboBox_lx->currentIndex()) {
    case 1: sql += QStringLiteral("zt = 9"); break;
    case 2: sql += QStringLiteral("zt = 10"); break;
    // Also covers a box without a selection, so some condition always follows "where" and the
    // filters can be appended to it.
    default: sql += QStringLiteral("zt in (9,10)"); break;
    }
    sql += periodFilter(QStringLiteral("Date_Time")) + warehouseFilter(QStringLiteral("W_Name")) +
           handlerFilter(QStringLiteral("Personnel_Name"));
    sql += QStringLiteral(" group by id, zt, ztsm, Date_Time, W_Name, Personnel_Name, InvoiceNO order by id");
    if (U_Public::Select_SQL(sql, *CDS_Dj) && !CDS_Dj->IsEmpty()) CDS_Dj->First();
    // Called even when the query failed or found nothing, so the lower grid does not keep lines of
    // a document that is no longer listed.
    showLines();
}

// Follows the current row of CDS_Dj. With no document it clears the number and closes CDS_MX;
// otherwise it replaces the lines with those of that id, in the order they were entered by
// Auto_ID.
void TF_BsByCX::showLines()
{
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) {
        detailNumber(0)->clear();
        if (CDS_MX->Active()) CDS_MX->Close();
        return;
    }
    const QString id = CDS_Dj->FieldByName(QStringLiteral("id")).AsString();
    detailNumber(0)->setText(id);
    // the loss rows are stored negative: the lines show what was written off
    const QString sql = QStringLiteral("select a.P_ID, b.P_Name, b.P_Type, b.P_Unit as T_P_Unit, b.P_Brand, a.T_P_Tm, a.dj, abs(a.sl) as sl, "
                                       "a.dzl, a.dj * abs(a.sl) * a.dzl as zje, a.ch, a.ys, a.pz, a.bz from StockChange a join PartBasic b "
                                       "on a.P_ID = b.P_ID where a.id = ") +
                        U_Public::QuotedStr(id) + QStringLiteral(" order by a.Auto_ID");
    tp::BusyCursor busy;
    U_Public::Select_SQL(sql, *CDS_MX);
}

// Shared by the button, the menu, F4 and double click. It reads zt from the document row, not the
// type box, so it also works when both kinds are listed.
void TF_BsByCX::viewDocument()
{
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) return;
    const QString id = CDS_Dj->FieldByName(QStringLiteral("id")).AsString();
    switch (CDS_Dj->FieldByName(QStringLiteral("zt")).AsInteger()) {
    case 9: U_Print::Print_Kcbs_Cx(id, true); break;
    case 10: U_Print::Print_Kcby_Cx(id, true); break;
    default: break;
    }
}
