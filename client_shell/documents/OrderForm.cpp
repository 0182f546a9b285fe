/*
 * Builds the two-tab order form: an entry tab for writing an order and a query tab that lists
 * stored orders and acts on the current one. The commands read the order from the list's dataset,
 * so they depend on the last query and the selected row. Modifying copies that order into the
 * entry tab and remembers its number in Old_id, which buildPostedHeader sends along when the order
 * is saved. Shipping either answers a chooser's caller or hands the number to shipInto, for which
 * loadOrderInto can fill a document from the order. Both classes keep a reference to the
 * OrderSide, so it must outlive them.
 */
#include "OrderForm.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "DocumentPackets.h"
#include "client_shell/U_Public_Session.h"

#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/MovementKinds.h"
#include "protocol/StatementsShell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using U_Public::QuotedStr;
using tp::Currency;

namespace {

// Takes the side as an argument because it runs while the base class is being initialised, before
// m_side is set.
TQueryForm::Setup querySetup(const OrderSide& side)
{
    TQueryForm::Setup s;
    s.form = side.entry.formName;
    s.caption = QStringLiteral("订单查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.textLabel = side.textLabel;
    s.textHint = QString();
    s.viewButton = true;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the query tab

TOrderQuery::TOrderQuery(const OrderSide& side, QWidget* parent, std::function<void()> close)
    : TQueryForm(querySetup(side), parent), m_side(side)
{
    setWindowFlags(Qt::Widget); // a page of the order form, not a window
    CheckBox1 = new QCheckBox(side.receivedCheck);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    addCriterion(CheckBox1);
    // Ticking or clearing the box lists again at once, since it changes the statement's SaveZT
    // condition.
    connect(CheckBox1, &QCheckBox::toggled, this, &TQueryForm::Query);
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton_Modify = toolButton("SpeedButton_Modify", QStringLiteral("修改"));
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除"));
    SpeedButton_Ship = toolButton("SpeedButton_Ship", side.shipCaption);
    // "退出" and Esc close the order form, not this page
    disconnect(SpeedButton13, nullptr, this, nullptr);
    // The base connection is removed first; otherwise one click would also run the page's own
    // handler.
    connect(SpeedButton13, &QPushButton::clicked, this, close);
    bindKey(Qt::Key_Escape, close);
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });

    addTab(QStringLiteral("订单查询"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Ddcx"));
    addDetail(0, QStringLiteral("该单据的订货明细  单据号："), QString(), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Ddcx_mx"));
    // The datasets exist only once addTab and addDetail have created their grids, so these
    // pointers are taken afterwards.
    CDS_Ddcx = dataSet(0);
    CDS_Ddcx_mx = detailDataSet(0);
    DBGridEh* g = grid(0);
    g->setColumns(side.listColumns);
    g->setColumnKind({"zje", "yfje"}, ColumnKind::Money);
    g->setColumnKind(QStringLiteral("SaveZT"), ColumnKind::Check);
    // Hidden but still selected: ModifyOrder reads the delivery date from this column.
    g->setColumnVisible(QStringLiteral("JhRQ"), false);
    g->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    g->setFooter(QStringLiteral("zsl"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("yfje"), FooterValueType::Sum);
    DBGridEh* d = detailGrid(0);
    d->setColumns(side.lineColumns);
    d->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    d->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    d->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    d->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    d->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    d->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    connect(g, &QAbstractItemView::clicked, this, &TOrderQuery::showLines);
    finishSetup();
    // The period starts as today alone, so older orders appear only after the operator widens it.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
}

// Header and lines are both read before the form is touched, so a missing, received or
// empty-handed load returns false and leaves the form as it was. The SaveZT = 0 condition is
// checked on the server at this moment, which also catches an order received since the list was
// queried.
bool loadOrderInto(TDocumentForm& f, const QString& id, int kind)
{
    tp::ClientDataSet head, rows;
    if (!U_Public::Select_SQL(QStringLiteral("select Provide_id, W_Name, Personnel_Name, Settlement, dj_bz, yfje from TempSheet "
                                             "where id = %1 and zt = %2 and SaveZT = 0")
                                  .arg(U_Public::QuotedStr(id))
                                  .arg(kind),
                              head) ||
        head.IsEmpty() || !TDocumentForm::loadTemporaryLines(id, rows))
        return false;
    head.First();
    auto s = [&head](const char* field) { return head.FieldByName(QString::fromLatin1(field)).AsString(); };
    f.KhID = s("Provide_id"); // the party of either side
    f.selectParty(f.KhID);
    f.selectWarehouse(s("W_Name"));
    f.selectHandler(s("Personnel_Name"));
    f.selectSettlement(s("Settlement"));
    f.AdvEdit_bz->setText(s("dj_bz"));
    // The old lines go first, so the order's lines replace them instead of adding to them. Each
    // row then passes through the form's own Update_CDS, with the grid held still meanwhile.
    f.emptyLines();
    f.lines().DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) f.Update_CDS(rows);
    f.lines().EnableControls();
    // the deposit is what was paid already, set after the lines and their rules
    const tp::Currency deposit = head.FieldByName(QStringLiteral("yfje")).AsCurrency();
    // The box text and the amounts object are set separately; a deposit of 200 shows as 200.00
    // while the object keeps the Currency value.
    f.amountsRow()->AdvEdit_ss->setText(deposit.toString(2));
    f.amounts().setPaid(deposit);
    return true;
}

// Active is tested first because the dataset is closed until a query has run.
bool TOrderQuery::hasOrder() const { return CDS_Ddcx->Active() && !CDS_Ddcx->IsEmpty(); }

QString TOrderQuery::orderText(const char* field) const
{
    return hasOrder() ? CDS_Ddcx->FieldByName(QString::fromLatin1(field)).AsString() : QString();
}

// Joins the orders to the side's party table and sums their lines. Two lines of dj 10, sl 2, dzl 1
// and dj 50, sl 1, dzl 0.9 give one row with zje 65 and zsl 3.
QString TOrderQuery::statement() const
{
    const OrderSide& s = m_side;
    // one row per order: every header column is grouped
    const QString head = QStringLiteral("id,W_Name,TempSheet.Provide_id,%1,Date_Time,Personnel_Name,Settlement,TempSheet.U_Name,JhRQ,"
                                        "Temp_DateTime,yfje,SaveZT,%2,%3,%4,%5,dj_bz")
                             .arg(s.partyName, s.partyLinkman, s.partyTel, s.partyAddress, s.partyMoney);
    QString sql = QStringLiteral("select %1,sum(dj*sl*dzl) as zje,sum(sl) as zsl from TempSheet,%2 where TempSheet.Provide_id=%3 and zt=%4")
                      .arg(head, s.partyTable, s.partyKey)
                      .arg(s.kind);
    sql += periodFilter(QStringLiteral("Date_Time"));
    // A blank text adds no condition; otherwise it is matched against the party's number, name,
    // short name and telephone.
    if (!textBlank()) sql += QStringLiteral(" and ") + textMatches({QStringLiteral("TempSheet.Provide_id"), s.partyName, s.partyShort, s.partyTel});
    if (!CheckBox1->isChecked()) sql += QStringLiteral(" and SaveZT=0");
    // The same column list is used for select and group by, so a column added to head stays valid
    // in both.
    return sql + QStringLiteral(" group by ") + head + QStringLiteral(" order by Date_Time,id");
}

void TOrderQuery::runQuery(int)
{
    // Without the right nothing is queried and the previous list stays.
    if (!U_Public::CheckRight(m_side.entry.rightsGroup, m_side.queryRight)) return;
    // The list is sorted by date, so the first row is the earliest order of the period. showLines
    // follows even an empty or failed query, so the lines and the number match the list.
    if (U_Public::Select_SQL(statement(), *CDS_Ddcx) && !CDS_Ddcx->IsEmpty()) CDS_Ddcx->First();
    showLines();
}

namespace {
// The column a party field of the list comes back as: its name without the table.
QString column(const QString& field) { return field.section(u'.', -1); }
} // namespace

// The party's id and name come in as references because the two record types call them
// differently; the other fields share their names. Party columns are configured with their table,
// and column() strips it: TempSheet.Provide_id is read as Provide_id. Call it only while
// hasOrder() is true, since several reads go straight to the dataset.
template <class Record>
void TOrderQuery::fillRecord(Record& r, QString& partyId, QString& partyName) const
{
    partyId = orderText("Provide_id");
    partyName = CDS_Ddcx->FieldByName(column(m_side.partyName)).AsString();
    r.lxr = CDS_Ddcx->FieldByName(column(m_side.partyLinkman)).AsString();
    r.lxdh = CDS_Ddcx->FieldByName(column(m_side.partyTel)).AsString();
    r.lxdz = CDS_Ddcx->FieldByName(column(m_side.partyAddress)).AsString();
    r.djrq = orderText("Date_Time");
    r.djid = orderText("id");
    r.ckmc = orderText("W_Name");
    r.jbr = orderText("Personnel_Name");
    r.dhje = CDS_Ddcx->FieldByName(QStringLiteral("zje")).AsCurrency();
    r.ydje = CDS_Ddcx->FieldByName(QStringLiteral("yfje")).AsCurrency();
    r.fkfs = orderText("Settlement");
    r.bz = orderText("dj_bz");
    r.czy = orderText("U_Name");
    r.jrrq = orderText("Temp_DateTime");
}

// The sales record keeps the party in khid and khmc, the purchase record below in ghsid and ghsmc.
void TOrderQuery::printRecord(U_Record::TPrintck& r) const { fillRecord(r, r.khid, r.khmc); }
void TOrderQuery::printRecord(U_Record::TPrintrk& r) const { fillRecord(r, r.ghsid, r.ghsmc); }

void TOrderQuery::showLines()
{
    // With no current order, the number and the lines of the one shown before are cleared. The
    // lines dataset is emptied only if it was ever opened.
    if (!hasOrder()) {
        detailNumber(0)->clear();
        if (CDS_Ddcx_mx->Active()) CDS_Ddcx_mx->EmptyDataSet();
        return;
    }
    tp::BusyCursor busy;
    const QString id = orderText("id");
    detailNumber(0)->setText(id);
    // the amount with the line's rate, so the lines add up to the order's total
    U_Public::Select_SQL(QStringLiteral("select a.P_ID,b.P_Name,b.P_Type,a.T_P_Unit,b.P_Brand,a.T_P_Tm,a.dj,a.sl,a.dj*a.sl*a.dzl as zje,"
                                        "a.ch,a.ys,a.pz,a.bz from TempSheet a join PartBasic b on a.P_ID=b.P_ID where a.zt=%1 and a.id=")
                                 .arg(m_side.kind) +
                             QuotedStr(id),
                         *CDS_Ddcx_mx);
}

// ---------------------------------------------------------------------------------------------
// the order form

TOrderForm::TOrderForm(const OrderSide& side, QWidget* parent) : TDocumentForm(side.entry, parent), m_side(side)
{
    DateTimePicker_jhrq = new QDateEdit(this);
    DateTimePicker_jhrq->setObjectName(QStringLiteral("DateTimePicker_jhrq"));
    DateTimePicker_jhrq->setCalendarPopup(true);
    DateTimePicker_jhrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* jhrqLabel = new QLabel(QStringLiteral("交货日期："), this);
    // Position 2 lies behind the order date's label and box; position 0 puts the delivery date in
    // front of them. The label goes in first and the picker right after it, so the pair stays
    // together.
    const int at = side.deliveryFirst ? 0 : 2;
    documentRow()->insertWidget(at, jhrqLabel);
    documentRow()->insertWidget(at + 1, DateTimePicker_jhrq);

    PageControl_dd = new QTabWidget(this);
    PageControl_dd->setObjectName(QStringLiteral("PageControl_dd"));
    // The entry panel leaves the form's layout before it becomes a page, and the tab widget then
    // takes its place there.
    layout()->removeWidget(Panel_entry);
    // The order of the two addTab calls matters: index 0 is the entry tab and index 1 the query
    // tab in setChooser, onQueryTab and ModifyOrder.
    PageControl_dd->addTab(Panel_entry, side.entryCaption);
    // The query page gets the form's close, so its exit button and Esc end the whole form.
    Query_cx = new TOrderQuery(side, PageControl_dd, [this] { close(); });
    PageControl_dd->addTab(Query_cx, QStringLiteral("订单查询"));
    layout()->addWidget(PageControl_dd);

    connect(Query_cx->SpeedButton_View, &QPushButton::clicked, this, &TOrderForm::ViewOrder);
    connect(Query_cx->grid(0), &QAbstractItemView::doubleClicked, this, &TOrderForm::ViewOrder);
    connect(Query_cx->SpeedButton_Modify, &QPushButton::clicked, this, &TOrderForm::ModifyOrder);
    connect(Query_cx->SpeedButton_Delete, &QPushButton::clicked, this, &TOrderForm::DeleteOrder);
    connect(Query_cx->SpeedButton_Ship, &QPushButton::clicked, this, &TOrderForm::ShipOrder);
    DateTimePicker_jhrq->setDate(QDate::currentDate());
}

void TOrderForm::setChooser()
{
    // From here on ShipOrder answers with accept() and ModifyOrder refuses when the side has a
    // message for it. The entry tab is hidden, not removed, so the tab indexes stay the same.
    m_chooser = true;
    PageControl_dd->setTabVisible(0, false);
    PageControl_dd->setCurrentIndex(1);
    // With no refusal text both buttons disappear; with one they stay visible and ModifyOrder
    // shows the text.
    if (m_side.chooserModify.isEmpty()) {
        Query_cx->SpeedButton_Modify->hide();
        Query_cx->SpeedButton_Delete->hide();
    }
    // Lists at once, so the caller opens the chooser with orders already in it.
    Query_cx->Query();
}

bool TOrderForm::onQueryTab() const { return PageControl_dd->currentIndex() == 1; }

void TOrderForm::keyPressEvent(QKeyEvent* event)
{
    // the entry keys act on the entry tab only
    if (onQueryTab() && event->key() != Qt::Key_Escape) {
        TDockForm::keyPressEvent(event);
        return;
    }
    TDocumentForm::keyPressEvent(event);
}

void TOrderForm::SaveGridLayouts()
{
    TDocumentForm::SaveGridLayouts();
    Query_cx->saveLayouts();
}

void TOrderForm::buildPostedHeader(tp::ClientDataSet& header, tp::ClientDataSet& lines)
{
    tp::doc::OrderHeader o;
    o.partyId = KhID;
    o.partyName = AdvEdit_khmc->text();
    o.date = DateTimePicker_djrq->date();
    o.deliveryDate = DateTimePicker_jhrq->date();
    o.warehouse = AdvComboBox_ck->currentText();
    o.handler = AdvComboBox_jbr->currentText();
    o.settlement = AdvComboBox_fkfs->currentText();
    o.remark = AdvEdit_bz->text();
    // Empty for a new order; after ModifyOrder it holds the number of the order that this one
    // replaces.
    o.oldId = Old_id;
    // Read from the amounts object, not from the box text, which is why the loading code sets
    // both.
    o.deposit = amounts().paid();
    o.clientKey = postingKey();
    tp::doc::buildOrderHeader(o, header, lines);
}

// ---- the query tab's commands ----

bool TOrderForm::openOrderChosen(const QString& text) const
{
    // Nothing selected returns false silently; a received order is refused with the side's text
    // and the given ending, such as "不能再修改了！". The mark is the one listed by the last query, not a
    // fresh reading.
    if (!Query_cx->hasOrder()) return false;
    if (Query_cx->CDS_Ddcx->FieldByName(QStringLiteral("SaveZT")).AsInteger() == 1) {
        tp::Msg::Info(m_side.received + text);
        return false;
    }
    return true;
}

void TOrderForm::ViewOrder()
{
    // Received orders may be viewed too, so only a current row is required.
    if (Query_cx->hasOrder()) viewListedOrder();
}

bool TOrderForm::ModifyOrder()
{
    // The chooser's refusal comes before the rights check, so its message appears whatever rights
    // the operator has.
    if (m_chooser && !m_side.chooserModify.isEmpty()) {
        tp::Msg::Info(m_side.chooserModify);
        return false;
    }
    if (!U_Public::CheckRight(m_side.entry.rightsGroup, m_side.modifyRight) || !openOrderChosen(QStringLiteral("不能再修改了！"))) return false;
    auto s = [this](const char* f) { return Query_cx->orderText(f); };
    const QString id = s("id");
    {
        // takeUp gets its values from the list row. If it fails, the function returns before
        // Old_id and the deposit are set, so the entry tab is not tied to this order.
        tp::BusyCursor busy;
        // party, date, boxes, remark and lines (zje = dj × sl × dzl) as the register takes a document up
        if (!takeUp({id, s("Provide_id"), s("Date_Time"), s("W_Name"), s("Personnel_Name"), s("Settlement"), s("dj_bz")})) return false;
    }
    Temp_id.clear(); // an order replaces itself through Old_id
    // the order's own delivery date, so saving it again does not move it
    const QDate jhrq = QDate::fromString(s("JhRQ").left(10), QStringLiteral("yyyy-MM-dd"));
    if (jhrq.isValid()) DateTimePicker_jhrq->setDate(jhrq);
    Old_id = id;
    const Currency deposit = Query_cx->CDS_Ddcx->FieldByName(QStringLiteral("yfje")).AsCurrency();
    // Set after the lines are in, as in loadOrderInto, so that filling the lines cannot overwrite
    // the deposit.
    amountsRow()->AdvEdit_ss->setText(deposit.toString(2));
    amounts().setPaid(deposit);
    PageControl_dd->setCurrentIndex(0);
    return true;
}

void TOrderForm::DeleteOrder()
{
    // Deleting needs the same right as modifying. The question is put only when the right is held
    // and an order is selected.
    if (!U_Public::CheckRight(m_side.entry.rightsGroup, m_side.modifyRight) || !Query_cx->hasOrder()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该订单信息?"))) return;
    // a refused statement has told its message; the list shows what the server holds either way
    const tp::Statements::Statement& del = m_side.kind == tp::zt(tp::MoveKind::PurchaseOrder) ? tp::Statements::shell::purchaseOrderDelete
                                                                                               : tp::Statements::shell::salesOrderDelete;
    U_Public::Exec_SQL(del, {Query_cx->orderText("id")});
    Query_cx->Query();
}

void TOrderForm::ShipOrder()
{
    // Each listed right must be held, and the first one missing ends the command.
    for (int item : m_side.shipRights)
        if (!U_Public::CheckRight(m_side.entry.rightsGroup, item)) return;
    if (!openOrderChosen(m_side.shipRefused)) return;
    if (m_chooser) {
        // No document is created here: the caller sees the accepted dialog and reads the number
        // through chosenOrder().
        accept();
        return;
    }
    // the order goes into a new document; this form's own entry lines stay as they are
    if (shipInto(Query_cx->orderText("id"))) Query_cx->Query();
}
