#include "TF_S_DD.h"

#include "TF_S_XS.h"

#include "client_shell/DBGridEh.h"
#include "client_shell/DecimalEdit.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using U_Public::QuotedStr;
using tp::Currency;

namespace {

const QString kSold = QStringLiteral("该订单已经销售，");

TQueryForm::Setup querySetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_S_DD");
    s.caption = QStringLiteral("订单查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.textLabel = QStringLiteral("客户名称或电话：");
    s.textHint = QString();
    s.viewButton = true;
    return s;
}

DocumentConfig orderConfig()
{
    DocumentConfig c;
    c.formName = QStringLiteral("F_S_DD");
    c.caption = QStringLiteral("销售订单");
    c.kind = tp::doc::DocKind::Sale;
    c.lines = QStringLiteral("CDS_DD");
    c.header = QStringLiteral("CDS_DD_DJ");
    c.tempHeader = QStringLiteral("CDS_DD_Temp");
    c.warehouseLabel = QStringLiteral("仓库：");
    c.warehouseMissing = QStringLiteral("请选择仓库！");
    c.amountLabels = {QStringLiteral("订货金额："), QStringLiteral("预付订金："), QString(), QString()};
    c.closingQuestion = QStringLiteral("有商品正在订单中是否确认要退出?");
    c.priceRight = 0;
    c.dateRight = 0;
    c.repaymentDate = false;
    c.prepayment = false;
    c.import = false;
    c.lockWarehouse = false;
    c.saveRight = 15;
    c.temporarySave = false;
    c.documentDiscount = false;
    c.paidFollowsDue = false;
    c.settlementAlways = false;
    c.duplicateSerials = false;
    c.invoice = false;
    c.serialKeepsText = true;
    c.postingPrefix = QStringLiteral("服务器返回提示！");
    c.hiddenColumns = {QStringLiteral("dzl"), QStringLiteral("pz")};
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the query tab

TF_S_DD_Cx::TF_S_DD_Cx(QWidget* parent, std::function<void()> close) : TQueryForm(querySetup(), parent)
{
    setWindowFlags(Qt::Widget); // a page of the order form, not a window
    CheckBox1 = new QCheckBox(QStringLiteral("显示已销售过订单"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    addCriterion(CheckBox1);
    connect(CheckBox1, &QCheckBox::clicked, this, &TQueryForm::Query);
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton_Modify = toolButton("SpeedButton_Modify", QStringLiteral("修改"));
    SpeedButton_Delete = toolButton("SpeedButton_Delete", QStringLiteral("删除"));
    SpeedButton_Ship = toolButton("SpeedButton_Ship", QStringLiteral("订单出库"));
    // "退出" and Esc close the order form, not this page
    disconnect(SpeedButton13, nullptr, this, nullptr);
    connect(SpeedButton13, &QPushButton::clicked, this, close);
    bindKey(Qt::Key_Escape, close);
    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });

    addTab(QStringLiteral("订单查询"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Ddcx"));
    addDetail(0, QStringLiteral("该单据的订货明细  单据号："), QString(), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Ddcx_mx"));
    CDS_Ddcx = dataSet(0);
    CDS_Ddcx_mx = detailDataSet(0);
    DBGridEh* g = grid(0);
    const QList<std::pair<const char*, const char*>> cols{
        {"id", "单据号"},       {"Date_Time", "单据日期"}, {"C_Name", "客户名称"},        {"W_Name", "出货仓库"},
        {"Personnel_Name", "经办人"}, {"zsl", "商品总数"}, {"zje", "订货总额"},          {"yfje", "预付金额"},
        {"SaveZT", "销售状态"}, {"Temp_DateTime", "制单日期"}, {"dj_bz", "备注"},       {"JhRQ", "交货日期"}};
    for (const auto& [f, t] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    g->setColumnVisible(QStringLiteral("JhRQ"), false);
    g->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    g->setFooter(QStringLiteral("zsl"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("yfje"), FooterValueType::Sum);
    DBGridEh* d = detailGrid(0);
    const QList<std::pair<const char*, const char*>> lines{
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Type", "规格"}, {"T_P_Unit", "单位"}, {"P_Brand", "品牌"},
        {"T_P_Tm", "条码"},   {"dj", "单价"},         {"sl", "数量"},     {"zje", "总金额"},   {"ch", "串号"},
        {"ys", "颜色"},       {"pz", "配置"},         {"bz", "备注"}};
    for (const auto& [f, t] : lines) d->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    d->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    d->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    d->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    d->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    connect(g, &QAbstractItemView::clicked, this, &TF_S_DD_Cx::showLines);
    finishSetup();
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
}

bool TF_S_DD_Cx::hasOrder() const { return CDS_Ddcx->Active() && !CDS_Ddcx->IsEmpty(); }

QString TF_S_DD_Cx::orderText(const char* field) const
{
    return hasOrder() ? CDS_Ddcx->FieldByName(QString::fromLatin1(field)).AsString() : QString();
}

void TF_S_DD_Cx::runQuery(int)
{
    if (!U_Public::CheckRight(3, 18)) return;
    // one row per order: every header column is grouped
    const QString head = QStringLiteral("id,W_Name,TempSheet.Provide_id,C_Name,Date_Time,Personnel_Name,Settlement,TempSheet.U_Name,JhRQ,"
                                        "Temp_DateTime,yfje,SaveZT,C_Linkman,C_Tel,C_Address,C_Money,dj_bz");
    QString sql = QStringLiteral("select %1,sum(dj*sl*dzl) as zje,sum(sl) as zsl from TempSheet,CustomerBasic "
                                 "where TempSheet.Provide_id=CustomerBasic.C_ID and zt=44")
                      .arg(head);
    sql += periodFilter(QStringLiteral("Date_Time"));
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("TempSheet.Provide_id"), QStringLiteral("C_Name"),
                                                      QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")});
    if (!CheckBox1->isChecked()) sql += QStringLiteral(" and SaveZT=0");
    sql += QStringLiteral(" group by ") + head + QStringLiteral(" order by Date_Time,id");
    if (U_Public::Select_SQL(sql, *CDS_Ddcx) && !CDS_Ddcx->IsEmpty()) CDS_Ddcx->First();
    showLines();
}

void TF_S_DD_Cx::showLines()
{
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
                                        "a.ch,a.ys,a.pz,a.bz from TempSheet a join PartBasic b on a.P_ID=b.P_ID where a.zt=44 and a.id=") +
                             QuotedStr(id),
                         *CDS_Ddcx_mx);
}

// ---------------------------------------------------------------------------------------------
// the order form

TF_S_DD::TF_S_DD(QWidget* parent) : TDocumentForm(orderConfig(), parent)
{
    DateTimePicker_jhrq = new QDateEdit(this);
    DateTimePicker_jhrq->setObjectName(QStringLiteral("DateTimePicker_jhrq"));
    DateTimePicker_jhrq->setCalendarPopup(true);
    DateTimePicker_jhrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* jhrqLabel = new QLabel(QStringLiteral("交货日期："), this);
    documentRow()->insertWidget(2, jhrqLabel);
    documentRow()->insertWidget(3, DateTimePicker_jhrq);
    AdvEdit_ch->setToolTip(QString());
    AdvEdit_khmc->setToolTip(QStringLiteral("可以输入客户编号、名称或名称简拼查询"));
    SpeedButton_info->hide(); // no customer detail on an order

    PageControl_dd = new QTabWidget(this);
    PageControl_dd->setObjectName(QStringLiteral("PageControl_dd"));
    layout()->removeWidget(Panel_entry);
    PageControl_dd->addTab(Panel_entry, QStringLiteral("销售订单"));
    Query_cx = new TF_S_DD_Cx(PageControl_dd, [this] { close(); });
    PageControl_dd->addTab(Query_cx, QStringLiteral("订单查询"));
    layout()->addWidget(PageControl_dd);

    connect(Query_cx->SpeedButton_View, &QPushButton::clicked, this, &TF_S_DD::ViewOrder);
    connect(Query_cx->grid(0), &QAbstractItemView::doubleClicked, this, &TF_S_DD::ViewOrder);
    connect(Query_cx->SpeedButton_Modify, &QPushButton::clicked, this, &TF_S_DD::ModifyOrder);
    connect(Query_cx->SpeedButton_Delete, &QPushButton::clicked, this, &TF_S_DD::DeleteOrder);
    connect(Query_cx->SpeedButton_Ship, &QPushButton::clicked, this, &TF_S_DD::ShipOrder);
    finishOpening();
    DateTimePicker_jhrq->setDate(QDate::currentDate());
}

void TF_S_DD::setChooser()
{
    m_chooser = true;
    PageControl_dd->setTabVisible(0, false);
    PageControl_dd->setCurrentIndex(1);
    Query_cx->SpeedButton_Modify->hide();
    Query_cx->SpeedButton_Delete->hide();
    Query_cx->Query();
}

QString TF_S_DD::XSDD_ID() const { return Query_cx->orderText("id"); }

bool TF_S_DD::onQueryTab() const { return PageControl_dd->currentIndex() == 1; }

void TF_S_DD::keyPressEvent(QKeyEvent* event)
{
    // the entry keys act on the entry tab only
    if (onQueryTab() && event->key() != Qt::Key_Escape) {
        TDockForm::keyPressEvent(event);
        return;
    }
    TDocumentForm::keyPressEvent(event);
}

void TF_S_DD::SaveGridLayouts()
{
    TDocumentForm::SaveGridLayouts();
    Query_cx->saveLayouts();
}

// ---- saving ----

int TF_S_DD::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    return server.Save_Xsdd(U_Public::Client_Database, U_Public::Result_Str, djid, lines, header);
}

void TF_S_DD::buildPostedHeader(tp::ClientDataSet& header, tp::ClientDataSet& lines)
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
    o.oldId = Old_id;
    o.deposit = amounts().paid();
    o.clientKey = postingKey();
    tp::doc::buildOrderHeader(o, header, lines);
}

void TF_S_DD::Load_PrintData(U_Record::TPrintck& r) const
{
    auto& f = const_cast<TF_S_DD&>(*this);
    r.khid = KhID;
    r.khmc = AdvEdit_khmc->text();
    r.lxr = AdvEdit_lxr->text();
    r.lxdh = AdvEdit_lxdh->text();
    r.lxdz = AdvEdit_lxdz->text();
    r.djrq = DateTimePicker_djrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    r.ckmc = AdvComboBox_ck->currentText();
    r.jbr = AdvComboBox_jbr->currentText();
    r.dhje = f.amounts().due();
    r.ydje = f.amounts().paid();
    r.khqk = Label_qk->text() + AdvEdit_qk->text();
    r.fkfs = AdvComboBox_fkfs->currentText();
    r.bz = AdvEdit_bz->text();
    r.czy = U_Public::U_Name;
    r.jrrq = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TF_S_DD::printPosted(const QString& djid)
{
    U_Record::TPrintck r;
    Load_PrintData(r);
    r.djid = djid;
    U_Print::Print_Xsdd_Cx(r, djid, false);
}

void TF_S_DD::printOpenDocument()
{
    U_Record::TPrintck r;
    Load_PrintData(r);
    U_Print::Print_Xsdd(r, lines(), true);
}

void TF_S_DD::nextSheetExtra() { AdvEdit_ch->clear(); }

QString TF_S_DD::serialQuery(const QString& text) const { return sales::inStockUnitQuery(text, AdvComboBox_ck->currentText()); }

// the picker offers the customer's price level, never the type discount
void TF_S_DD::preparePicker(TF_SelectSPck& picker) { picker.xszk = 1; }

// an ordered unit is priced at retail; the line editor changes it
double TF_S_DD::serialPrice(const tp::ClientDataSet& row) { return row.FieldByName(QStringLiteral("P_RetailPrice")).AsFloat(); }

// ---- the query tab's commands ----

bool TF_S_DD::openOrderChosen(const QString& text) const
{
    if (!Query_cx->hasOrder()) return false;
    if (Query_cx->CDS_Ddcx->FieldByName(QStringLiteral("SaveZT")).AsInteger() == 1) {
        tp::Msg::Info(kSold + text);
        return false;
    }
    return true;
}

void TF_S_DD::ViewOrder()
{
    if (!Query_cx->hasOrder()) return;
    auto s = [this](const char* f) { return Query_cx->orderText(f); };
    U_Record::TPrintck r;
    r.khid = s("Provide_id");
    r.khmc = s("C_Name");
    r.lxr = s("C_Linkman");
    r.lxdh = s("C_Tel");
    r.lxdz = s("C_Address");
    r.djrq = s("Date_Time");
    r.djid = s("id");
    r.ckmc = s("W_Name");
    r.jbr = s("Personnel_Name");
    r.dhje = Query_cx->CDS_Ddcx->FieldByName(QStringLiteral("zje")).AsCurrency();
    r.ydje = Query_cx->CDS_Ddcx->FieldByName(QStringLiteral("yfje")).AsCurrency();
    r.fkfs = s("Settlement");
    r.bz = s("dj_bz");
    r.czy = s("U_Name");
    r.jrrq = s("Temp_DateTime");
    U_Print::Print_Xsdd_Cx(r, r.djid, true);
}

bool TF_S_DD::ModifyOrder()
{
    if (!U_Public::CheckRight(3, 16) || !openOrderChosen(QStringLiteral("不能再修改了！"))) return false;
    auto s = [this](const char* f) { return Query_cx->orderText(f); };
    const QString id = s("id");
    {
        tp::BusyCursor busy;
        // customer, date, boxes, remark and lines (zje = dj × sl × dzl) as the register takes a document up
        if (!takeUp({id, s("Provide_id"), s("Date_Time"), s("W_Name"), s("Personnel_Name"), s("Settlement"), s("dj_bz")})) return false;
    }
    Temp_id.clear(); // an order replaces itself through Old_id
    // the order's own delivery date, so saving it again does not move it
    const QDate jhrq = QDate::fromString(s("JhRQ").left(10), QStringLiteral("yyyy-MM-dd"));
    if (jhrq.isValid()) DateTimePicker_jhrq->setDate(jhrq);
    Old_id = id;
    const Currency deposit = Query_cx->CDS_Ddcx->FieldByName(QStringLiteral("yfje")).AsCurrency();
    AdvEdit_ss->setText(deposit.toString(2));
    amounts().setPaid(deposit);
    PageControl_dd->setCurrentIndex(0);
    return true;
}

void TF_S_DD::DeleteOrder()
{
    if (!U_Public::CheckRight(3, 16) || !Query_cx->hasOrder()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该订单信息?"))) return;
    // a refused statement has told its message; the list shows what the server holds either way
    U_Public::Exec_SQL(QStringLiteral("delete from TempSheet where zt=44 and id=") + QuotedStr(Query_cx->orderText("id")));
    Query_cx->Query();
}

void TF_S_DD::ShipOrder()
{
    if (!U_Public::CheckRight(3, 1) || !openOrderChosen(QStringLiteral("不能再销售了！"))) return;
    if (m_chooser) {
        accept();
        return;
    }
    // the order goes into a new sale; this form's own entry lines stay as they are
    TF_S_XS sale(this);
    {
        tp::BusyCursor busy;
        if (!sale.loadOrder(Query_cx->orderText("id"))) return;
    }
    sale.exec();
    Query_cx->Query();
}
