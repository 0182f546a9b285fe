/*
 * Lists stock transfers in two tabs read from StockChange, one row per document in the first and
 * one per goods line in the second. The constructor builds both tabs, keeps pointers to their data
 * sets and ends with a first Query. runQuery then fills the set of the given tab, and for
 * documents it goes on to showLines, which loads the lines of the current row into the lower grid;
 * a click on another row does the same. Each query names the columns holding the two warehouses,
 * because they differ between the sending and receiving rows.
 */
#include "TF_KC_ChangeCX.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Lookups.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using U_Public::QuotedStr;

namespace {

TQueryForm::Setup kcChangeCXSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_KC_ChangeCX");
    s.caption = QStringLiteral("库存调拔查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Warehouse | TQueryForm::Handler;
    s.viewButton = true;
    s.warehouseLabel = QStringLiteral("调出仓库：");
    s.status = QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    return s;
}

// Field names are plain ASCII and are read as Latin-1, while the captions hold Chinese text and
// must be read as UTF-8.
void columns(DBGridEh* g, const QList<std::pair<const char*, const char*>>& cols)
{
    for (const auto& [f, t] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    g->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
}

// The lines of transfers: the receiving rows, each with its document's sending warehouse.
const QString LineRows = QStringLiteral(
    " from StockChange a join PartBasic b on a.P_ID=b.P_ID"
    " join (select id as sid,max(W_Name) as ck1 from StockChange where zt=7 group by id) o on o.sid=a.id where a.zt=8");

} // namespace

TF_KC_ChangeCX::TF_KC_ChangeCX(QWidget* parent) : TQueryForm(kcChangeCXSetup(), parent)
{
    AdvComboBox_ck2 = new QComboBox;
    AdvComboBox_ck2->setObjectName(QStringLiteral("AdvComboBox_ck2"));
    U_Public::Load_AllCkxx(AdvComboBox_ck2);
    // This entry has to stay at index 0, because receivingFilter takes index 0 as "no filter". It
    // goes in after the load, and the index is then set explicitly, since an insert in front moves
    // the current selection along.
    AdvComboBox_ck2->insertItem(0, QStringLiteral("所有仓库"));
    AdvComboBox_ck2->setCurrentIndex(0);
    addCriterion(new QLabel(QStringLiteral("调入仓库：")));
    addCriterion(AdvComboBox_ck2);

    addTab(QStringLiteral("调拨单据查询"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Dj"));
    addDetail(TabDocuments, QStringLiteral("该调拨单的商品明细  单据号："), QString(), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_MX"));
    addTab(QStringLiteral("调拨明细查询"), QStringLiteral("DBGridEh3"), QStringLiteral("Cds_Mx1"));
    // The pointers can be taken only once addTab and addDetail have created the sets. runQuery and
    // showLines use them without a null check, so this must come before Query() below.
    CDS_Dj = dataSet(TabDocuments);
    CDS_MX = detailDataSet(TabDocuments);
    Cds_Mx1 = dataSet(TabLines);

    DBGridEh* d = grid(TabDocuments);
    columns(d, {{"id", "单据号"}, {"Date_Time", "调拔日期"}, {"W_Name", "调出仓库"}, {"w_name_kcdb", "调入仓库"},
                {"Personnel_Name", "经办人"}, {"zsl", "调拔数量"}, {"InvoiceNO", "备注"}});
    d->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    d->setFooter(QStringLiteral("zsl"), FooterValueType::Sum);
    DBGridEh* m = detailGrid(TabDocuments);
    columns(m, {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"ch", "串号"}, {"ys", "颜色"}, {"sl", "数量"}, {"bz", "备注"}});
    m->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    m->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    DBGridEh* l = grid(TabLines);
    columns(l, {{"id", "单据号"},     {"Date_Time", "调拨日期"}, {"W_Name", "调出仓库"}, {"w_name_kcdb", "调入仓库"},
                {"Personnel_Name", "经办人"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"},
                {"ch", "串号"},       {"ys", "颜色"},            {"sl", "数量"},          {"bz", "备注"}});
    l->setFooter(QStringLiteral("sl"), FooterValueType::Sum);

    for (int t : {TabDocuments, TabLines}) gridMenu(t)->addAction(QStringLiteral("查看单据"), this, &TF_KC_ChangeCX::viewDocument);
    connect(SpeedButton_View, &QPushButton::clicked, this, &TF_KC_ChangeCX::viewDocument);
    connect(d, &QAbstractItemView::clicked, this, &TF_KC_ChangeCX::showLines);
    connect(d, &QAbstractItemView::doubleClicked, this, &TF_KC_ChangeCX::viewDocument);
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { viewDocument(); });
    finishSetup();
    // Connected this late so that filling the box and selecting its first entry above start no
    // query while the tabs are still missing.
    connect(AdvComboBox_ck2, &QComboBox::currentIndexChanged, this, &TQueryForm::Query);
    Query();
}

// Gives a piece that starts with " and ", ready to append to an existing where clause, or an empty
// string for the first entry and for no selection (-1). The caller passes the column: w_name_kcdb
// on sending rows, a.W_Name on receiving rows.
QString TF_KC_ChangeCX::receivingFilter(const QString& column) const
{
    if (AdvComboBox_ck2->currentIndex() <= 0) return {};
    return QStringLiteral(" and %1=%2").arg(column, QuotedStr(AdvComboBox_ck2->currentText()));
}

void TF_KC_ChangeCX::runQuery(int tab)
{
    if (tab == TabDocuments) {
        // One list serves both the select and the group by, so the two can't drift apart. Rows of
        // one id that differ in any of these columns would show up as separate documents.
        const QString head = QStringLiteral("id,ztsm,Date_Time,W_Name,Personnel_Name,w_name_kcdb,InvoiceNO");
        // The quantity is summed without its sign, so lines of 3 and 5 give zsl 8 whichever way
        // sending rows are stored. The arg(head) call binds to the first literal only; filter
        // texts added after it are never searched for place markers.
        const QString sql = QStringLiteral("select %1,sum(abs(sl)) as zsl,sum(abs(sl)*dj) as zje from StockChange where zt=7").arg(head) +
                            periodFilter(QStringLiteral("Date_Time")) + warehouseFilter(QStringLiteral("W_Name")) +
                            receivingFilter(QStringLiteral("w_name_kcdb")) + handlerFilter(QStringLiteral("Personnel_Name")) +
                            QStringLiteral(" group by ") + head + QStringLiteral(" order by Date_Time desc,id");
        if (U_Public::Select_SQL(sql, *CDS_Dj) && !CDS_Dj->IsEmpty()) CDS_Dj->First();
        // Runs whatever the outcome of the select, so that the lower grid follows the new list
        // even when it is empty.
        showLines();
        return;
    }
    // LineRows reduces the sending rows to one per id before the join. Joined ungrouped, a
    // transfer of three lines would match each of its three receiving rows with three sending rows
    // and list nine. The sending warehouse therefore comes from o.ck1, and a.W_Name is the
    // receiving one.
    const QString sql =
        QStringLiteral("select a.P_ID,b.P_Name,b.P_Type,b.P_Unit as T_P_Unit,b.P_Brand,b.P_Tm,a.dj,a.sl,a.dzl,a.dj*a.sl*a.dzl as zje,"
                       "a.ch,a.ys,a.pz,a.bz,a.id,a.Date_Time,o.ck1 as W_Name,a.W_Name as w_name_kcdb,a.Personnel_Name") +
        LineRows + periodFilter(QStringLiteral("a.Date_Time")) + warehouseFilter(QStringLiteral("o.ck1")) +
        receivingFilter(QStringLiteral("a.W_Name")) + handlerFilter(QStringLiteral("a.Personnel_Name")) +
        QStringLiteral(" order by a.Date_Time desc,a.id,a.Auto_ID");
    U_Public::Select_SQL(sql, *Cds_Mx1);
}

void TF_KC_ChangeCX::showLines()
{
    // With no current document the number and the old lines are cleared, otherwise they would stay
    // on screen under an empty list.
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) {
        detailNumber(TabDocuments)->clear();
        if (CDS_MX->Active()) CDS_MX->EmptyDataSet();
        return;
    }
    tp::BusyCursor busy;
    const QString id = CDS_Dj->FieldByName(QStringLiteral("id")).AsString();
    detailNumber(TabDocuments)->setText(id);
    // Sending and receiving rows share the document id, so without zt=8 each line would appear
    // twice.
    U_Public::Select_SQL(QStringLiteral("select a.P_ID,b.P_Name,b.P_Type,b.P_Unit as T_P_Unit,b.P_Brand,b.P_Tm,a.dj,a.sl,a.dzl,"
                                        "a.dj*a.sl*a.dzl as zje,a.ch,a.ys,a.pz,a.bz from StockChange a join PartBasic b on a.P_ID=b.P_ID"
                                        " where a.zt=8 and a.id=") +
                             QuotedStr(id) + QStringLiteral(" order by a.Auto_ID"),
                         *CDS_MX);
}

// Works from either tab because both queries select id; keep that column in both. On the documents
// tab the row of the upper grid decides, not the one in the detail grid.
void TF_KC_ChangeCX::viewDocument()
{
    tp::ClientDataSet* ds = currentTab() == TabDocuments ? CDS_Dj : Cds_Mx1;
    if (!ds->Active() || ds->IsEmpty()) return;
    U_Print::Print_Kcdb_Cx(ds->FieldByName(QStringLiteral("id")).AsString(), true);
}
