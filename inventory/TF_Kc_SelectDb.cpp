/*
 * Finds a saved transfer by source warehouse, target warehouse and approval state, shows its lines
 * and lets the operator pick it. Query fills the upper grid with one row per document from the
 * TempSheet rows of kind 78, then calls showLines, which loads the lines of the current row into
 * the lower grid. A pick copies nothing out: accept closes the dialog with CDS_Dj still on the
 * chosen row, and the caller has to read it there while the dialog object exists.
 */
#include "TF_Kc_SelectDb.h"

#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using inv::button;
using inv::named;
using U_Public::QuotedStr;

namespace {
const QString kcSelectDbSection = QStringLiteral("F_Kc_SelectDb");
}

// The boxes are filled and set to their start values before their signals are connected, so
// building the dialog runs no query and the list stays empty until a filter changes or BitBtn1 is
// pressed.
TF_Kc_SelectDb::TF_Kc_SelectDb(QWidget* parent) : QDialog(parent)
{
    setObjectName(kcSelectDbSection);
    setWindowTitle(QStringLiteral("选择调拨单(用↑、↓箭头移动数据，回车选中数据。)"));
    AdvComboBox1 = named(new QComboBox, "AdvComboBox1");
    AdvComboBox1->addItem(QStringLiteral("所有仓库"));
    AdvComboBox1->addItems(U_Public::Ware_Name);
    AdvComboBox2 = named(new QComboBox, "AdvComboBox2");
    U_Public::Load_AllCkxx(AdvComboBox2);
    // Has to stand at index 0, because Query adds no condition on W_Name1 for that index.
    AdvComboBox2->insertItem(0, QStringLiteral("所有仓库"));
    AdvComboBox3 = named(new QComboBox, "AdvComboBox3");
    AdvComboBox3->addItems({QStringLiteral("所有单据"), QStringLiteral("未审核"), QStringLiteral("已审核"), QStringLiteral("未通过")});
    AdvComboBox1->setCurrentIndex(0);
    AdvComboBox2->setCurrentIndex(0);
    // Starts on the waiting sheets: index 1 becomes SaveZT=0 in Query.
    AdvComboBox3->setCurrentIndex(1);
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn2 = button("BitBtn2", QStringLiteral("选中"));
    BitBtn3 = button("BitBtn3", QStringLiteral("退出"));
    BitBtn4 = button("BitBtn4", QStringLiteral("导出"));
    CDS_Dj = new tp::ClientDataSet(QStringLiteral("CDS_Dj"), this);
    CDS_Mx = new tp::ClientDataSet(QStringLiteral("CDS_Mx"), this);
    DBGridEh1 = named(new DBGridEh, "DBGridEh1");
    DBGridEh1->setDataSet(CDS_Dj);
    // The field names must match the columns and aliases that Query selects; zsl and shzt exist
    // only as aliases there.
    for (const auto& [f, t] : QList<std::pair<const char*, const char*>>{
             {"id", "单据号"}, {"Date_Time", "调拔日期"}, {"W_Name", "调出仓库"}, {"W_Name1", "调入仓库"}, {"Personnel_Name", "经办人"},
             {"zsl", "调拔数量"}, {"shzt", "审核状态"}, {"InvoiceNO", "未通过原因"}, {"dj_bz", "备注"}})
        DBGridEh1->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh2 = named(new DBGridEh, "DBGridEh2");
    DBGridEh2->setDataSet(CDS_Mx);
    for (const auto& [f, t] : QList<std::pair<const char*, const char*>>{
             {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"ch", "串号"}, {"ys", "颜色"}, {"sl", "数量"}, {"bz", "备注"}})
        DBGridEh2->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh2->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    Label_id = named(new QLabel, "Label_id");

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("调出仓库：")));
    row->addWidget(AdvComboBox1);
    row->addWidget(new QLabel(QStringLiteral("调入仓库：")));
    row->addWidget(AdvComboBox2);
    row->addWidget(new QLabel(QStringLiteral("审核状态：")));
    row->addWidget(AdvComboBox3);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) row->addWidget(b);
    auto* detail = new QHBoxLayout;
    detail->addWidget(new QLabel(QStringLiteral("该调拨单的商品明细  单据号：")));
    detail->addWidget(Label_id);
    detail->addStretch();
    detail->addWidget(BitBtn4);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(DBGridEh1, 2);
    v->addLayout(detail);
    v->addWidget(DBGridEh2, 1);
    resize(860, 520);
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_Kc_SelectDb::Query);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_Kc_SelectDb::choose);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh2); });
    for (QComboBox* c : {AdvComboBox1, AdvComboBox2, AdvComboBox3}) connect(c, &QComboBox::currentIndexChanged, this, &TF_Kc_SelectDb::Query);
    connect(DBGridEh1, &QAbstractItemView::clicked, this, &TF_Kc_SelectDb::showLines);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Kc_SelectDb::choose);
    // Lets eventFilter see Enter before the grid handles it.
    DBGridEh1->installEventFilter(this);
}

// Counterpart of RestoreGridLayouts in the constructor. The grids are child widgets and still
// exist here, since QWidget deletes its children after this body has run.
TF_Kc_SelectDb::~TF_Kc_SelectDb() { U_Public::SaveGridLayouts(this); }

// Folds the line rows of a document into one list row. Quantities are summed without their sign,
// so lines of 2 and -3 give a zsl of 5.
void TF_Kc_SelectDb::Query()
{
    tp::BusyCursor busy;
    // Shared by the select list and the group by, which keeps both in step: a column added here is
    // grouped as well. If lines of one id differed in one of these columns, the document would
    // show up as several rows.
    const QString head = QStringLiteral("id,W_Name,W_Name1,Date_Time,Personnel_Name,U_Name,Temp_DateTime,zt,SaveZT,InvoiceNO,dj_bz");
    QString sql = QStringLiteral("select %1,sum(abs(dj*sl*dzl)) as zje,sum(abs(sl)) as zsl,"
                                 "case SaveZT when 0 then '未审核' when 1 then '已审核' when 2 then '未通过' end as shzt"
                                 " from TempSheet where zt=78")
                      .arg(head);
    // Without a single source warehouse the result is still limited to the names Get_Selectck
    // returns for the box, while the target box adds no condition at index 0.
    sql += AdvComboBox1->currentIndex() <= 0 ? QStringLiteral(" and W_Name in (") + U_Public::Get_Selectck(AdvComboBox1) + u')'
                                             : QStringLiteral(" and W_Name=") + QuotedStr(AdvComboBox1->currentText());
    if (AdvComboBox2->currentIndex() > 0) sql += QStringLiteral(" and W_Name1=") + QuotedStr(AdvComboBox2->currentText());
    // The item order of AdvComboBox3 carries the state: indexes 1, 2 and 3 become SaveZT 0, 1 and
    // 2. Reordering the items would filter on the wrong state.
    if (AdvComboBox3->currentIndex() > 0) sql += QStringLiteral(" and SaveZT=%1").arg(AdvComboBox3->currentIndex() - 1);
    sql += QStringLiteral(" group by ") + head + QStringLiteral(" order by Date_Time desc,id");
    if (U_Public::Select_SQL(sql, *CDS_Dj) && !CDS_Dj->IsEmpty()) CDS_Dj->First();
    // Called even when nothing was found, so that the lower grid does not keep the lines of an
    // earlier result.
    showLines();
}

void TF_Kc_SelectDb::showLines()
{
    // With no current document the number and the old lines are cleared. The lines are emptied
    // only if CDS_Mx has been opened before.
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) {
        Label_id->clear();
        if (CDS_Mx->Active()) CDS_Mx->EmptyDataSet();
        return;
    }
    const QString id = CDS_Dj->FieldByName(QStringLiteral("id")).AsString();
    Label_id->setText(id);
    // The kind is checked along with the number, as in Query. The inner join limits the lines to
    // products present in PartBasic, and amounts are shown without their sign.
    U_Public::Select_SQL(QStringLiteral("select a.P_ID,b.P_Name,b.P_Type,a.T_P_Unit,b.P_Brand,a.T_P_Tm,a.dj,abs(a.sl) as sl,"
                                        "abs(a.dj*a.sl) as zje,a.ch,a.ys,a.pz,a.bz from TempSheet a join PartBasic b on a.P_ID=b.P_ID"
                                        " where a.zt=78 and a.id=") +
                             QuotedStr(id),
                         *CDS_Mx);
}

// Shared by the button, a double click and Enter in the grid. Waiting and rejected sheets are
// accepted at once; an approved one (SaveZT 1) needs a confirmation, and a refusal leaves the
// dialog open.
void TF_Kc_SelectDb::choose()
{
    if (!CDS_Dj->Active() || CDS_Dj->IsEmpty()) return;
    if (CDS_Dj->FieldByName(QStringLiteral("SaveZT")).AsInteger() == 1 &&
        !tp::Msg::Question(QStringLiteral("该单据已经审核通过了，是否要打开该单据?")))
        return;
    accept();
}

bool TF_Kc_SelectDb::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            choose();
            // Consumes the key, so it reaches neither the grid nor the dialog, where Enter could
            // also press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
