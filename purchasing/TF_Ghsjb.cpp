/*
 * Lets a clerk claim back price differences from a supplier on units in stock, and look up earlier
 * claims. A unit reaches the claim by its serial or through the goods picker, which opens the unit
 * dialog; both end in mergeUnit, which keeps one line per serial. Posting a line makes
 * linesChanged recompute differences and the amount due, under a flag because that work posts
 * lines itself. A supplier has to be loaded first, since the queries filter on its id. Save checks
 * the sheet and sends a one-row header with the lines to the server.
 */
#include "TF_Ghsjb.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SelectGhs.h"
#include "client_shell/documents/SheetClosing.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/IniFile.h"
#include "protocol/MovementKinds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using tp::ClientDataSet;
using tp::Currency;
using U_Public::QuotedStr;

namespace {

// Serves as the claim form's object name, the history's form name and the ini section of the
// remembered combo choices, so a changed value would no longer find choices stored earlier.
const QString kForm = QStringLiteral("F_Ghsjb");

using tp::ui::caption;
using tp::ui::named;

QString str(const ClientDataSet& ds, const char* f) { return ds.FieldByName(QString::fromLatin1(f)).AsString(); }
Currency cur(const ClientDataSet& ds, const char* f) { return ds.FieldByName(QString::fromLatin1(f)).AsCurrency(); }

// Keeps ce = dj − dj1 on every line (dj1 at four decimals) after an edit of the grid.
void fixDifferences(ClientDataSet& ds, bool& fixing)
{
    // The Post further down fires afterPost, which leads back here; the flag ends that nested call
    // at once, so the walk is not restarted from inside itself.
    if (fixing || !ds.Active()) return;
    fixing = true;
    // The walk moves the cursor of the dataset the grid is showing, so the current record is noted
    // here and restored at the end.
    const int keep = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const Currency dj1 = Currency::fromDouble(ds.FieldByName(QStringLiteral("dj1")).AsFloat());
        // With dj 100 and dj1 92.5 the difference is 7.5; an adjusted price above the original
        // gives a negative one.
        const Currency ce = cur(ds, "dj") - dj1;
        // Lines that already agree are not posted again, so a pass over a settled sheet raises no
        // further afterPost signals.
        if (cur(ds, "ce") == ce && cur(ds, "dj1") == dj1) continue;
        ds.Edit();
        ds.FieldByName(QStringLiteral("dj1")).setValue(QVariant::fromValue(dj1));
        ds.FieldByName(QStringLiteral("ce")).setValue(QVariant::fromValue(ce));
        ds.Post();
    }
    // The range check covers a dataset without a current record, where there is no position to go
    // back to.
    if (keep > 0 && keep <= ds.RecordCount()) ds.setRecNo(keep);
    fixing = false;
}

} // namespace

namespace purchasing {

// One layout serves both the picker's selection and the claim itself, so lines pass between them
// field by field under the same names. Auto_ID and zt have no grid column; they travel with the
// line to identify the stock row it came from when the claim is sent.
QList<tp::FieldDef> priceProtectionLineFields()
{
    using FT = tp::FieldType;
    return {{QStringLiteral("spid"), FT::String, 20}, {QStringLiteral("spmc"), FT::String, 50}, {QStringLiteral("ys"), FT::String, 20},
            {QStringLiteral("dj"), FT::Currency, 0},  {QStringLiteral("dj1"), FT::Currency, 0}, {QStringLiteral("ce"), FT::Currency, 0},
            {QStringLiteral("bz"), FT::String, 200},  {QStringLiteral("ch"), FT::String, 50},   {QStringLiteral("Auto_ID"), FT::Integer, 0},
            {QStringLiteral("zt"), FT::Integer, 0}};
}

// Describes the single header row that Save fills and sends ahead of the lines. The names have to
// match those Save writes, and the amounts are Currency so that the four-decimal total survives.
QList<tp::FieldDef> priceProtectionHeaderFields()
{
    using FT = tp::FieldType;
    return {{QStringLiteral("Ghs_id"), FT::String, 20}, {QStringLiteral("Ghs_Name"), FT::String, 50},
            {QStringLiteral("yfje"), FT::Currency, 0},  {QStringLiteral("sfje"), FT::Currency, 0},
            {QStringLiteral("fkzt"), FT::Integer, 0},   {QStringLiteral("fkfs"), FT::String, 20},
            {QStringLiteral("bz"), FT::String, 100},    {QStringLiteral("ygmc"), FT::String, 50},
            {QStringLiteral("U_Name"), FT::String, 20}, {QStringLiteral("Client_Key"), FT::String, 64}};
}

// Lists the units of one goods that can be claimed from one supplier. The first half takes stock
// rows that carry the supplier's id themselves. Rows of kinds 8 and 16 are left out there and come
// from the second half, which accepts them only if the same serial has a receipt row (zt = 2, T_SL
// = 0) from this supplier. The halves exclude each other by kind, so union all cannot return one
// row twice.
QString qualifyingUnitsSql(const QString& pid, const QString& supplier)
{
    // Both values are quoted before they go into the text. All three arguments are passed to one
    // arg call, which replaces the markers in a single pass, so a percent sequence inside a goods
    // id is not taken for a marker.
    const QString p = QuotedStr(pid), g = QuotedStr(supplier);
    // lots of the supplier's own; lots moved or lent since, through the unit's receipt row
    return QStringLiteral("select Auto_ID, zt, Date_Time as rq, ch, ys, dj from StockChange where P_ID = %1 and ch <> '' and T_SL = 1 "
                          "and DW_ID = %2 and zt in (%3) and zt not in (8, 16) "
                          "union all "
                          "select Auto_ID, zt, Date_Time as rq, ch, ys, case when zt = 8 then cb else dj end as dj from StockChange "
                          "where P_ID = %1 and ch <> '' and T_SL = 1 and zt in (8, 16) and ch in "
                          "(select ch from StockChange where zt = 2 and P_ID = %1 and DW_ID = %2 and T_SL = 0) "
                          "order by rq, ch")
        .arg(p, g, tp::inStockKindList());
}

// Finds a stock row by serial for ScanSerial. A kind 2 row must name the supplier itself, while a
// kind 16 row qualifies through a kind 2 row of the same goods and serial. The order by Auto_ID
// matters, because the caller takes the first row when several match.
QString serialEntrySql(const QString& text, const QString& supplier)
{
    const QString g = QuotedStr(supplier);
    return QStringLiteral("select a.Auto_ID, a.zt, a.P_ID, b.P_Name, a.ys, a.ch, a.dj from StockChange a join PartBasic b on a.P_ID = b.P_ID "
                          "where a.ch like %1%2 and a.T_SL = 1 and ((a.zt = 2 and a.DW_ID = %3) or (a.zt = 16 and a.ch in "
                          "(select ch from StockChange where zt = 2 and P_ID = a.P_ID and DW_ID = %3))) order by a.Auto_ID")
        .arg(U_Public::LikeStr(text), U_Public::LikeEscape, g);
}

// Adds a unit to the lines, or updates the line that already holds its serial, so a serial stands
// there once however often it is chosen. On an existing line only the adjusted price, difference
// and remark change. A unit with dj 100 and dj1 90 is added with ce 10; merged again with dj1 85
// it stays one line, now with ce 15.
void mergeUnit(ClientDataSet& lines, const ProtectedUnit& u)
{
    const Currency ce = u.dj - u.dj1;
    // Locate also moves the cursor to the line it finds, which is the record that Edit then opens.
    if (lines.Locate(QStringLiteral("ch"), u.ch)) {
        lines.Edit();
    } else {
        lines.Append();
        lines.FieldByName(QStringLiteral("spid")).setAsString(u.pid);
        lines.FieldByName(QStringLiteral("spmc")).setAsString(u.name);
        lines.FieldByName(QStringLiteral("ys")).setAsString(u.ys);
        lines.FieldByName(QStringLiteral("ch")).setAsString(u.ch);
        lines.FieldByName(QStringLiteral("dj")).setValue(QVariant::fromValue(u.dj));
        lines.FieldByName(QStringLiteral("Auto_ID")).setAsInteger(int(u.autoId));
        lines.FieldByName(QStringLiteral("zt")).setAsInteger(u.zt);
    }
    // From here on both branches are the same: the dataset is in edit or insert state, and the
    // remark is replaced even when the new one is blank.
    lines.FieldByName(QStringLiteral("dj1")).setValue(QVariant::fromValue(u.dj1));
    lines.FieldByName(QStringLiteral("ce")).setValue(QVariant::fromValue(ce));
    lines.FieldByName(QStringLiteral("bz")).setAsString(u.bz);
    // Post fires afterPost, which on the picker's selection and on the claim starts the
    // recalculation, so the values have to be complete by now.
    lines.Post();
}

} // namespace purchasing

// ---------------------------------------------------------------------------------------------
// the unit dialog

TF_Ghsjb_je::TF_Ghsjb_je(const QString& supplier, const ClientDataSet& goods, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ghsjb_je"));
    setWindowTitle(QStringLiteral("价保信息"));
    // Kept as members because chosen() stamps them on each unit; the rows of the dialog's own
    // dataset do not hold them.
    m_pid = str(goods, "P_ID");
    m_name = str(goods, "P_Name");
    auto* v = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Label_spbm = named(new QLabel(m_pid, this), "Label_spbm");
    Label_spmc = named(new QLabel(m_name, this), "Label_spmc");
    Label_splx = named(new QLabel(str(goods, "cx"), this), "Label_splx");
    Label_sccs = named(new QLabel(str(goods, "P_Address"), this), "Label_sccs");
    head->addWidget(caption(QStringLiteral("商品编码："), this), 0, 0);
    head->addWidget(Label_spbm, 0, 1);
    head->addWidget(caption(QStringLiteral("商品名称："), this), 0, 2);
    head->addWidget(Label_spmc, 0, 3);
    head->addWidget(caption(QStringLiteral("商品类型："), this), 1, 0);
    head->addWidget(Label_splx, 1, 1);
    head->addWidget(caption(QStringLiteral("生产厂商："), this), 1, 2);
    head->addWidget(Label_sccs, 1, 3);
    v->addLayout(head);

    ClientDataSet1 = new ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    ClientDataSet1->addFieldDef(QStringLiteral("xz"), tp::FieldType::Boolean);
    ClientDataSet1->addFieldDef(QStringLiteral("rq"), tp::FieldType::String, 20);
    ClientDataSet1->addFieldDef(QStringLiteral("ch"), tp::FieldType::String, 50);
    ClientDataSet1->addFieldDef(QStringLiteral("dj"), tp::FieldType::Currency);
    ClientDataSet1->addFieldDef(QStringLiteral("dj1"), tp::FieldType::Currency);
    ClientDataSet1->addFieldDef(QStringLiteral("Auto_ID"), tp::FieldType::Integer);
    ClientDataSet1->addFieldDef(QStringLiteral("zt"), tp::FieldType::Integer);
    ClientDataSet1->addFieldDef(QStringLiteral("ys"), tp::FieldType::String, 20);
    ClientDataSet1->CreateDataSet();
    {
        // The busy cursor lives only in this block, so it is gone again before the rest of the
        // dialog is built.
        tp::BusyCursor busy;
        ClientDataSet units;
        // If the query fails the loop is skipped and the dialog opens with an empty grid, from
        // which chosen() returns an empty list.
        if (U_Public::Select_SQL(purchasing::qualifyingUnitsSql(m_pid, supplier), units))
            for (units.First(); !units.Eof(); units.Next()) {
                ClientDataSet1->Append();
                // Units start ticked, so the usual case of one price for the whole stock needs
                // only a price and a save; the user unticks the exceptions.
                ClientDataSet1->FieldByName(QStringLiteral("xz")).setAsBoolean(true);
                for (const char* f : {"rq", "ch", "ys"}) ClientDataSet1->FieldByName(QString::fromLatin1(f)).setAsString(str(units, f));
                ClientDataSet1->FieldByName(QStringLiteral("dj")).setValue(QVariant::fromValue(cur(units, "dj")));
                // The adjusted price starts equal to the original, so a unit whose price is not
                // touched comes out with a difference of zero.
                ClientDataSet1->FieldByName(QStringLiteral("dj1")).setValue(QVariant::fromValue(cur(units, "dj")));
                ClientDataSet1->FieldByName(QStringLiteral("Auto_ID")).setAsInteger(units.FieldByName(QStringLiteral("Auto_ID")).AsInteger());
                ClientDataSet1->FieldByName(QStringLiteral("zt")).setAsInteger(units.FieldByName(QStringLiteral("zt")).AsInteger());
                ClientDataSet1->Post();
            }
    }
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    DBGridEh1->setDataSet(ClientDataSet1);
    DBGridEh1->addColumn(QStringLiteral("xz"), QStringLiteral("选中"), 40);
    DBGridEh1->addColumn(QStringLiteral("rq"), QStringLiteral("进货日期"), 130);
    DBGridEh1->addColumn(QStringLiteral("ch"), QStringLiteral("串号"), 140);
    DBGridEh1->addColumn(QStringLiteral("dj"), QStringLiteral("原始进价"), 80);
    DBGridEh1->addColumn(QStringLiteral("dj1"), QStringLiteral("调整后进价"), 80);
    DBGridEh1->setColumnKind({"dj", "dj1"}, ColumnKind::Money);
    DBGridEh1->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    DBGridEh1->setFooter(QStringLiteral("rq"), FooterValueType::Count);
    // The tick and the adjusted price stay editable; the values read from stock do not, as the
    // difference is measured against them.
    for (const char* f : {"rq", "ch", "dj"}) DBGridEh1->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(new QLabel(QStringLiteral("表格中的调整后进价可以逐个修改"), this));

    auto* price = new QHBoxLayout;
    AdvEdit_dj = named(new DecimalEdit(2, this), "AdvEdit_dj");
    Button_dj = named(new QPushButton(QStringLiteral("确定"), this), "Button_dj");
    AdvEdit_bz = named(new QLineEdit(this), "AdvEdit_bz");
    price->addWidget(caption(QStringLiteral("调整后进价："), this));
    price->addWidget(AdvEdit_dj);
    price->addWidget(Button_dj);
    price->addWidget(caption(QStringLiteral("备注信息："), this));
    price->addWidget(AdvEdit_bz, 1);
    v->addLayout(price);
    auto* buttons = new QHBoxLayout;
    Button_save = named(new QPushButton(QStringLiteral("保存"), this), "Button_save");
    Button_exit = named(new QPushButton(QStringLiteral("退出(Esc)"), this), "Button_exit");
    buttons->addStretch();
    buttons->addWidget(Button_save);
    buttons->addWidget(Button_exit);
    v->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter in an edit could also press one of
    // them. Switching this off leaves Enter to the returnPressed connections below: it applies the
    // price in the price box and accepts the dialog in the remark box.
    for (QPushButton* b : {Button_dj, Button_save, Button_exit}) b->setAutoDefault(false);
    connect(Button_dj, &QPushButton::clicked, this, &TF_Ghsjb_je::applyPrice);
    connect(Button_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit_dj, &QLineEdit::returnPressed, this, &TF_Ghsjb_je::applyPrice);
    connect(AdvEdit_bz, &QLineEdit::returnPressed, this, &QDialog::accept);
}

// Puts the typed price on the ticked rows and leaves the others alone. Two prices can thus be
// given in turn: tick one group and apply 90, then tick only the other group and apply 85. Single
// prices typed in the grid are overwritten if their row is ticked.
void TF_Ghsjb_je::applyPrice()
{
    const QVariant price = QVariant::fromValue(Currency::fromDouble(AdvEdit_dj->value()));
    ClientDataSet& d = *ClientDataSet1;
    for (d.First(); !d.Eof(); d.Next()) {
        if (!d.FieldByName(QStringLiteral("xz")).AsBoolean()) continue;
        d.Edit();
        d.FieldByName(QStringLiteral("dj1")).setValue(price);
        d.Post();
    }
}

// Turns the ticked rows into units for mergeUnit. It reads a packet of the data instead of walking
// the dataset, so the cursor stays where it is and the method can be const.
QList<purchasing::ProtectedUnit> TF_Ghsjb_je::chosen() const
{
    QList<purchasing::ProtectedUnit> out;
    const tp::DataPacket p = ClientDataSet1->ToPacket();
    for (int r = 0; r < p.rowCount(); ++r) {
        // A row without a serial is dropped even when ticked, since mergeUnit uses the serial as
        // its key and would fold such rows into one line.
        if (!p.value(r, QStringLiteral("xz")).toBool() || p.value(r, QStringLiteral("ch")).toString().isEmpty()) continue;
        purchasing::ProtectedUnit u;
        u.pid = m_pid;
        u.name = m_name;
        u.ch = p.value(r, QStringLiteral("ch")).toString();
        u.ys = p.value(r, QStringLiteral("ys")).toString();
        u.dj = p.value(r, QStringLiteral("dj")).value<Currency>();
        u.dj1 = Currency::fromDouble(p.value(r, QStringLiteral("dj1")).value<Currency>().toDouble());
        // The dialog has one remark box, so the units of one pass share the same remark; it can be
        // changed per line afterwards in the selection grid.
        u.bz = AdvEdit_bz->text();
        u.autoId = p.value(r, QStringLiteral("Auto_ID")).toLongLong();
        u.zt = p.value(r, QStringLiteral("zt")).toInt();
        out << u;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// the goods picker

TF_Ghsjb_spxx::TF_Ghsjb_spxx(const QString& supplier, const QString& supplierName, QWidget* parent) : QDialog(parent), m_supplier(supplier)
{
    setObjectName(QStringLiteral("F_Ghsjb_spxx"));
    setWindowTitle(QStringLiteral("选择商品[供货商：") + supplierName + u']');
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setToolTip(QStringLiteral("可以输入商品编码、名称、拼音简码查询。快捷键是：F2"));
    Button_query = named(new QPushButton(QStringLiteral("查询"), this), "Button_query");
    Button_choose = named(new QPushButton(QStringLiteral("选中"), this), "Button_choose");
    top->addWidget(caption(QStringLiteral("商品编码或名称："), this));
    top->addWidget(Edit1, 1);
    top->addWidget(Button_query);
    top->addWidget(Button_choose);
    v->addLayout(top);
    CDS_Spxx = new ClientDataSet(QStringLiteral("CDS_Spxx"), this);
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    DBGridEh1->setDataSet(CDS_Spxx);
    const QList<std::pair<const char*, const char*>> cols{
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Unit", "单位"}, {"p_pz", "基本配置"}, {"p_gn", "主要功能"}, {"cx", "商品类型"},
        {"P_PurchasePrice1", "计划进价1"}, {"P_PurchasePrice2", "计划进价2"}, {"P_PurchasePrice3", "计划进价3"}, {"rq", "最后进货日期"}};
    for (const auto& [f, t] : cols) DBGridEh1->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh1->setColumnKind({"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3"}, ColumnKind::Money);
    DBGridEh1->dataModel()->setReadOnly(true);
    v->addWidget(DBGridEh1, 2);
    v->addWidget(new QLabel(QStringLiteral("已选中的商品"), this));
    CDS_Select = new ClientDataSet(QStringLiteral("CDS_Select"), this);
    // The fields are the claim's own, which lets AddGoods read each line back under the names it
    // will be stored by.
    for (const tp::FieldDef& f : purchasing::priceProtectionLineFields()) CDS_Select->addFieldDef(f.name, f.type, f.size);
    CDS_Select->CreateDataSet();
    DBGridEh2 = named(new DBGridEh(this), "DBGridEh2");
    DBGridEh2->setDataSet(CDS_Select);
    const QList<std::pair<const char*, const char*>> lines{{"spid", "商品编码"}, {"spmc", "商品名称"}, {"ys", "颜色"},   {"ch", "串号"},
                                                            {"dj", "原始进价"},  {"dj1", "调整后进价"}, {"ce", "进价差额"}, {"bz", "备注"}};
    for (const auto& [f, t] : lines) DBGridEh2->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh2->setColumnKind({"dj", "dj1", "ce"}, ColumnKind::Money);
    DBGridEh2->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    // Only the adjusted price and the remark may be typed here; the difference is derived from the
    // prices.
    for (const char* f : {"spid", "spmc", "ys", "ch", "dj", "ce"}) DBGridEh2->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    v->addWidget(DBGridEh2, 1);
    auto* bottom = new QHBoxLayout;
    auto* del = named(new QPushButton(QStringLiteral("删除"), this), "Button_del");
    Button_save = named(new QPushButton(QStringLiteral("保存"), this), "Button_save");
    Button_exit = named(new QPushButton(QStringLiteral("退出"), this), "Button_exit");
    bottom->addWidget(del);
    bottom->addStretch();
    bottom->addWidget(Button_save);
    bottom->addWidget(Button_exit);
    v->addLayout(bottom);
    for (QPushButton* b : {Button_query, Button_choose, del, Button_save, Button_exit}) b->setAutoDefault(false);
    connect(Button_query, &QPushButton::clicked, this, &TF_Ghsjb_spxx::Query);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Ghsjb_spxx::Query);
    connect(Button_choose, &QPushButton::clicked, this, &TF_Ghsjb_spxx::Choose);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Ghsjb_spxx::Choose);
    connect(del, &QPushButton::clicked, this, [this] {
        // Removes the current line of the lower grid; the check keeps Delete from running on a set
        // without records.
        if (!CDS_Select->IsEmpty()) CDS_Select->Delete();
    });
    connect(Button_save, &QPushButton::clicked, this, &TF_Ghsjb_spxx::Save);
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
    // Covers both ways a line changes, a merge from the unit dialog and typing in the grid, so ce
    // follows dj1 in either case.
    connect(CDS_Select, &ClientDataSet::afterPost, this, [this] { fixDifferences(*CDS_Select, m_fixing); });
}

// Runs the first query once, when the dialog is first shown. The zero timer delays it until
// control is back in the event loop, because Query can open the modal unit dialog by itself, and
// that should not happen inside the show event.
void TF_Ghsjb_spxx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    QTimer::singleShot(0, this, &TF_Ghsjb_spxx::Query);
}

void TF_Ghsjb_spxx::keyPressEvent(QKeyEvent* event)
{
    // F2 is consumed here; other keys go on to QDialog, which among other things closes the dialog
    // on Esc.
    if (event->key() == Qt::Key_F2) {
        Edit1->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lists the goods this supplier has delivered, with the date of the last receipt. The inner join
// on receipt rows (zt = 2) drops goods the supplier never delivered, while the left join keeps
// goods without a class. P_Address has no column in the grid but is fetched for the unit dialog,
// which displays it from the same row.
void TF_Ghsjb_spxx::Query()
{
    QString sql = QStringLiteral("select a.P_ID, a.P_Name, a.P_Unit, a.p_pz, a.p_gn, c.NoteName as cx, a.P_PurchasePrice1, a.P_PurchasePrice2, "
                                 "a.P_PurchasePrice3, a.P_Address, d.rq from PartBasic a join (select P_ID, max(Date_Time) as rq from "
                                 "StockChange where zt = 2 and DW_ID = %1 group by P_ID) d on a.P_ID = d.P_ID left join Part_Class c on "
                                 "a.P_Specifications = c.Child_Num where a.P_StopUse = 0")
                      .arg(QuotedStr(m_supplier));
    const QString t = Edit1->text().trimmed();
    if (!t.isEmpty()) {
        const QString p = U_Public::LikeStr(t) + U_Public::LikeEscape;
        sql += QStringLiteral(" and (a.P_ID like %1 or a.P_Name like %1 or a.P_NameShort like %1 or a.P_tm like %1 or a.P_tm1 like %1)").arg(p);
    }
    // The result is only noted inside the block, so that the busy cursor has ended before Choose
    // opens a modal dialog.
    bool one = false;
    {
        tp::BusyCursor busy;
        one = U_Public::Select_SQL(sql + QStringLiteral(" order by a.P_ID"), *CDS_Spxx) && CDS_Spxx->RecordCount() == 1;
    }
    // A single hit leaves nothing to pick, so its units are shown at once. This holds for the
    // first query too: a supplier with one goods leads straight to the unit dialog.
    if (one) {
        CDS_Spxx->First();
        Choose();
    }
}

// Opens the unit dialog for the current goods and merges the ticked units into the selection.
// Choosing the same goods again updates the lines already there, by serial, instead of doubling
// them.
void TF_Ghsjb_spxx::Choose()
{
    if (!CDS_Spxx->Active() || CDS_Spxx->IsEmpty()) return;
    TF_Ghsjb_je dlg(m_supplier, *CDS_Spxx, this);
    if (dlg.exec() != QDialog::Accepted) return;
    for (const purchasing::ProtectedUnit& u : dlg.chosen()) purchasing::mergeUnit(*CDS_Select, u);
}

// Ends the dialog with at least one line chosen. Nothing is sent to the server at this point; the
// lines become part of the claim in AddGoods.
void TF_Ghsjb_spxx::Save()
{
    if (CDS_Select->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要保存的商品！"));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
// the history

namespace {

TQueryForm::Setup historySetup()
{
    TQueryForm::Setup s;
    s.form = kForm;
    s.caption = QStringLiteral("价保记录查询");
    s.criteria = TQueryForm::Dates | TQueryForm::Text;
    s.textLabel = QStringLiteral("品名/串号：");
    s.party = TQueryForm::PartyKind::Supplier;
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    return s;
}

} // namespace

TGhsjbHistory::TGhsjbHistory(QWidget* parent) : TQueryForm(historySetup(), parent)
{
    // The form is placed inside a tab page, so it is given the flags of a plain child widget
    // instead of those of a window of its own.
    setWindowFlags(Qt::Widget);
    addTab(QStringLiteral("价保记录"), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_Jb"));
    addDetail(0, QStringLiteral("单据号："), QStringLiteral("价保记录明细"), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Jb_mx"));
    CDS_Jb = dataSet(0);
    CDS_Jb_mx = detailDataSet(0);
    DBGridEh* g = grid(0);
    const QList<std::pair<const char*, const char*>> cols{{"rq", "日期"},        {"dw_id", "供货商编号"}, {"dw_name", "供货商名称"},
                                                           {"yfje", "应付金额"},  {"sfje", "实付金额"},    {"zfbz", "付款方式"},
                                                           {"ygmc", "经办人"},    {"bz", "备注"}};
    for (const auto& [f, t] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    g->setColumnKind({"yfje", "sfje"}, ColumnKind::Money);
    g->setFooter(QStringLiteral("dw_id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g->setFooter(QStringLiteral("dw_name"), FooterValueType::Count);
    g->setFooter(QStringLiteral("yfje"), FooterValueType::Sum);
    g->setFooter(QStringLiteral("sfje"), FooterValueType::Sum);
    DBGridEh* d = detailGrid(0);
    const QList<std::pair<const char*, const char*>> lines{{"p_id", "商品编码"}, {"P_Name", "商品名称"},   {"ys", "颜色"},
                                                            {"ch", "串号"},       {"dj", "原始进价"},     {"dj1", "调整后进价"},
                                                            {"ce", "进价差额"},   {"spbz", "备注"}};
    for (const auto& [f, t] : lines) d->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    d->setColumnKind({"dj", "dj1", "ce"}, ColumnKind::Money);
    d->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    d->setFooter(QStringLiteral("dj1"), FooterValueType::Count);
    d->setFooter(QStringLiteral("ce"), FooterValueType::Sum);
    // A click on a claim loads its lines; runQuery calls the same method so that the first claim
    // shows its lines without a click.
    connect(g, &QAbstractItemView::clicked, this, &TGhsjbHistory::showLines);
    finishSetup();
}

// Being a page in a tab, the history closes the window its parent belongs to instead of itself.
// Without a parent it does nothing.
void TGhsjbHistory::reject()
{
    if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr; w && w != this) w->close();
}

// Finds claims by period, supplier and text. The table has a row per unit with the claim's header
// columns repeated, so grouping by those columns gives one row per claim: three units under one
// djid appear once, with yfje counted once in the footer sum.
void TGhsjbHistory::runQuery(int)
{
    const QString head = QStringLiteral("djid, rq, dw_id, dw_name, ygmc, yfje, sfje, fkfs, bz, u_name, zfzt");
    // The payment wording depends on zfzt alone, which is among the grouped columns, so the case
    // expression needs no group entry of its own. The column list is filled in before the filters
    // are added, so user text never passes through arg.
    QString sql = QStringLiteral("select %1, case when zfzt = 1 then '现金支付' else '存入预付款' end as zfbz from ghsjb where djid <> ''").arg(head);
    sql += periodFilter(QStringLiteral("rq")) + partyFilter(QStringLiteral("dw_name"));
    // The text may match a serial, or a goods by id, name or short name. It selects whole claims:
    // one matching unit is enough, and showLines then lists the claim's other units as well.
    if (!textBlank())
        sql += QStringLiteral(" and (") + textMatches({QStringLiteral("ch")}) + QStringLiteral(" or p_id in (select P_ID from PartBasic where ") +
               textMatches({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort")}) + QStringLiteral("))");
    sql += QStringLiteral(" group by ") + head + QStringLiteral(" order by rq desc, djid desc");
    if (U_Public::Select_SQL(sql, *CDS_Jb) && !CDS_Jb->IsEmpty()) CDS_Jb->First();
    // Called whatever the outcome, because an empty or failed result has to clear the lines of the
    // claim shown before.
    showLines();
}

// Loads the units of the current claim, or clears number and lines if there is none. The
// difference is computed in the query from the two stored prices, and the left join keeps a unit
// whose goods is no longer in PartBasic.
void TGhsjbHistory::showLines()
{
    if (!CDS_Jb->Active() || CDS_Jb->IsEmpty()) {
        detailNumber(0)->clear();
        if (CDS_Jb_mx->Active()) CDS_Jb_mx->Close();
        return;
    }
    const QString id = str(*CDS_Jb, "djid");
    detailNumber(0)->setText(id);
    tp::BusyCursor busy;
    U_Public::Select_SQL(QStringLiteral("select a.p_id, b.P_Name, a.ys, a.ch, a.dj, a.dj1, a.dj - a.dj1 as ce, a.spbz from ghsjb a left join "
                                        "PartBasic b on a.p_id = b.P_ID where a.djid = %1 order by a.ch")
                             .arg(QuotedStr(id)),
                         *CDS_Jb_mx);
}

// ---------------------------------------------------------------------------------------------
// the claim

TF_Ghsjb::TF_Ghsjb(QWidget* parent) : TDockForm(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("供货商价保"));
    auto* outer = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    outer->addWidget(PageControl1);
    auto* entry = new QWidget(PageControl1);
    PageControl1->addTab(entry, QStringLiteral("价保信息"));
    auto* v = new QVBoxLayout(entry);

    m_party = new tp::doc::PartyRow(tp::doc::PartySide::Supplier, entry, v);
    m_party->AdvEdit_khmc->setToolTip(QStringLiteral("可以输入供货商编号、名称或名称简拼查询"));
    m_party->choose = [this] { ChooseSupplier(); };

    auto* tools = new QHBoxLayout;
    SpeedButton_add = named(new QPushButton(QStringLiteral("添加商品"), entry), "SpeedButton_add");
    SpeedButton_add->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton_del = named(new QPushButton(QStringLiteral("删除商品"), entry), "SpeedButton_del");
    SpeedButton_del->setToolTip(QStringLiteral("快捷键F10"));
    AdvEdit_ch = named(new QLineEdit(entry), "AdvEdit_ch");
    AdvEdit_ch->setToolTip(QStringLiteral("可以快速使用串号输入"));
    tools->addWidget(SpeedButton_add);
    tools->addWidget(SpeedButton_del);
    tools->addStretch();
    tools->addWidget(caption(QStringLiteral("串号(F2)："), entry));
    tools->addWidget(AdvEdit_ch, 1);
    v->addLayout(tools);

    ClientDataSet1 = new ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    for (const tp::FieldDef& f : purchasing::priceProtectionLineFields()) ClientDataSet1->addFieldDef(f.name, f.type, f.size);
    ClientDataSet1->CreateDataSet();
    DBGridEh1 = named(new DBGridEh(entry), "DBGridEh1");
    tp::doc::LineLayout layout;
    layout.columns = {{QStringLiteral("spid"), QStringLiteral("商品编码")}, {QStringLiteral("spmc"), QStringLiteral("商品名称")},
                      {QStringLiteral("ys"), QStringLiteral("颜色")},       {QStringLiteral("ch"), QStringLiteral("串号")},
                      {QStringLiteral("dj"), QStringLiteral("原始进价")},   {QStringLiteral("dj1"), QStringLiteral("调整后进价"), true},
                      {QStringLiteral("ce"), QStringLiteral("进价差额")},   {QStringLiteral("bz"), QStringLiteral("备注"), true}};
    layout.labelColumn = QStringLiteral("spid");
    layout.countColumn = QStringLiteral("spmc");
    layout.sumColumns = {QStringLiteral("ce")};
    layout.moneyColumns = {QStringLiteral("dj"), QStringLiteral("dj1"), QStringLiteral("ce")};
    m_editor = new tp::doc::LineEditor(DBGridEh1, ClientDataSet1, layout, this);
    // a typed adjusted price or remark stands on its line; the difference follows (linesChanged)
    m_editor->cellTyped = [this](int row, const QString& field, const QVariant& value) {
        ClientDataSet& l = *ClientDataSet1;
        if (row < 0 || row >= l.RecordCount()) return;
        l.setRecNo(row + 1);
        l.Edit();
        if (field == QLatin1String("dj1")) l.FieldByName(field).setValue(QVariant::fromValue(Currency::parse(value.toString()).value_or(Currency())));
        else l.FieldByName(field).setAsString(value.toString());
        // Post leads through afterPost to linesChanged, which sets the difference and the totals.
        l.Post();
    };
    m_editor->setSerialBox(AdvEdit_ch);
    m_editor->serialEntered = [this](const QString&) { ScanSerial(); };
    v->addWidget(DBGridEh1, 1);

    auto* bottom = new QGridLayout;
    AdvEdit_yfje = named(new QLineEdit(entry), "AdvEdit_yfje");
    AdvEdit_yfje->setReadOnly(true);
    AdvEdit_sfje = named(new DecimalEdit(2, entry), "AdvEdit_sfje");
    RadioButton1 = named(new QRadioButton(QStringLiteral("支付现金"), entry), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("存入预付款"), entry), "RadioButton2");
    AdvComboBox_fkfs = named(new QComboBox(entry), "AdvComboBox_fkfs");
    AdvComboBox_jbr = named(new QComboBox(entry), "AdvComboBox_jbr");
    AdvEdit_bz = named(new QLineEdit(entry), "AdvEdit_bz");
    Button_save = named(new QPushButton(QStringLiteral("保存"), entry), "Button_save");
    Button_exit = named(new QPushButton(QStringLiteral("退出(Esc)"), entry), "Button_exit");
    bottom->addWidget(caption(QStringLiteral("应付金额："), entry), 0, 0);
    bottom->addWidget(AdvEdit_yfje, 0, 1);
    bottom->addWidget(caption(QStringLiteral("实付金额："), entry), 0, 2);
    bottom->addWidget(AdvEdit_sfje, 0, 3);
    bottom->addWidget(RadioButton1, 0, 4);
    bottom->addWidget(RadioButton2, 0, 5);
    bottom->addWidget(caption(QStringLiteral("付款方式："), entry), 1, 0);
    bottom->addWidget(AdvComboBox_fkfs, 1, 1);
    bottom->addWidget(caption(QStringLiteral("经办人："), entry), 1, 2);
    bottom->addWidget(AdvComboBox_jbr, 1, 3);
    bottom->addWidget(caption(QStringLiteral("备注信息："), entry), 2, 0);
    bottom->addWidget(AdvEdit_bz, 2, 1, 1, 3);
    bottom->addWidget(Button_save, 2, 4);
    bottom->addWidget(Button_exit, 2, 5);
    v->addLayout(bottom);
    for (QPushButton* b : {SpeedButton_add, SpeedButton_del, Button_save, Button_exit}) b->setAutoDefault(false);

    auto* hist = new QWidget(PageControl1);
    PageControl1->addTab(hist, QStringLiteral("价保记录查询"));
    auto* hv = new QVBoxLayout(hist);
    hv->setContentsMargins(0, 0, 0, 0);
    History = new TGhsjbHistory(hist);
    hv->addWidget(History);

    connect(SpeedButton_add, &QPushButton::clicked, this, &TF_Ghsjb::AddGoods);
    connect(SpeedButton_del, &QPushButton::clicked, this, &TF_Ghsjb::DeleteLine);
    connect(Button_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(Button_exit, &QPushButton::clicked, this, &TF_Ghsjb::close);
    // A way of payment applies to cash only, so the combo is usable just while the cash button is
    // checked.
    connect(RadioButton1, &QRadioButton::toggled, AdvComboBox_fkfs, &QWidget::setEnabled);
    // Posting, removing and resetting are all tied to one handler, so that the total and the lock
    // on the supplier follow whichever way the lines change.
    connect(ClientDataSet1, &ClientDataSet::afterPost, this, &TF_Ghsjb::linesChanged);
    connect(ClientDataSet1, &ClientDataSet::rowsRemoved, this, &TF_Ghsjb::linesChanged);
    connect(ClientDataSet1, &ClientDataSet::reset, this, &TF_Ghsjb::linesChanged);
    connect(AdvComboBox_jbr, &QComboBox::currentIndexChanged, this, [this] { remember(QStringLiteral("AdvComboBox_jbr"), AdvComboBox_jbr->currentText()); });
    connect(AdvComboBox_fkfs, &QComboBox::currentIndexChanged, this, [this] { remember(QStringLiteral("AdvComboBox_fkfs"), AdvComboBox_fkfs->currentText()); });

    // opening
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    // Load_Settlement needs a list to fill; the flags are not used by this form.
    QList<bool> flags;
    U_Public::Load_Settlement(AdvComboBox_fkfs, flags, 2);
    // Clears whatever loading selected, so a form without a stored choice starts with none and
    // Save has to ask for one.
    AdvComboBox_jbr->setCurrentIndex(-1);
    AdvComboBox_fkfs->setCurrentIndex(-1);
    const tp::IniFile ini = U_Public::SysSetupIni();
    for (QComboBox* c : {AdvComboBox_jbr, AdvComboBox_fkfs}) {
        const QString v = ini.ReadString(kForm, c->objectName());
        // A stored name that has left the list gives findText -1, which leaves the combo without a
        // choice.
        if (!v.isEmpty()) c->setCurrentIndex(c->findText(v));
    }
    RadioButton2->setChecked(true);
    // Set by hand because the cash button was never checked, so it sends no toggled signal that
    // would disable the combo.
    AdvComboBox_fkfs->setEnabled(false);
    LoadSupplier(QString());
    // Brings the empty sheet into its starting state: amounts at zero and the supplier button
    // enabled.
    linesChanged();
    m_road.refusalPrefix = U_Public::ServerPrefix;
    m_road.nextSheet = [this] { NextSheet(); };
    // From here on a changed combo counts as the user's choice and is stored by remember.
    m_opening = false;
}

// Stores a combo choice for the next opening. While the constructor runs nothing is written;
// otherwise clearing the combos to -1 would put blank text over the stored choices just before
// they are read.
void TF_Ghsjb::remember(const QString& key, const QString& value)
{
    if (!m_opening) U_Public::SysSetupIni().WriteString(kForm, key, value);
}

// Sets the supplier shown and dw_id together, so the two do not drift apart. If the id is not
// found, the row is shown without data and dw_id is empty, which ScanSerial and Save treat as no
// supplier.
void TF_Ghsjb::LoadSupplier(const QString& id)
{
    ClientDataSet ds;
    const bool found = tp::doc::PartyRow::readSupplier(id, ds);
    m_party->showSupplier(found ? &ds : nullptr);
    dw_id = found ? str(ds, "Provide_id") : QString();
}

void TF_Ghsjb::ChooseSupplier()
{
    // The lines were selected by the present supplier's id, so another supplier may be chosen only
    // while there are none. linesChanged disables the button for the same reason; this check also
    // covers other ways of getting here.
    if (!ClientDataSet1->IsEmpty()) return;
    tp::BusyCursor busy;
    TF_SelectGhs picker(this);
    picker.Query();
    // The wait cursor is meant for the query alone and is taken back before the modal picker runs.
    busy.restore();
    if (picker.exec() != QDialog::Accepted || picker.dataSet()->IsEmpty()) return;
    LoadSupplier(picker.dataSet()->FieldByName(QStringLiteral("Provide_id")).AsString());
}

// Lets the user pick units in the goods dialog and merges them into the claim. The picker's
// dataset is read after exec has returned, which works because the picker is a local object that
// still exists. Prices and remarks come over as last edited in its lower grid.
void TF_Ghsjb::AddGoods()
{
    QLineEdit* supplier = m_party->AdvEdit_khmc;
    if (supplier->text().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择供货商！"));
        supplier->setFocus();
        return;
    }
    TF_Ghsjb_spxx picker(dw_id, supplier->text(), this);
    if (picker.exec() != QDialog::Accepted) return;
    ClientDataSet& c = *picker.CDS_Select;
    for (c.First(); !c.Eof(); c.Next()) {
        // The values are matched to the members by position, so their order here has to follow the
        // declaration of ProtectedUnit.
        purchasing::ProtectedUnit u{str(c, "spid"), str(c, "spmc"), str(c, "ys"), str(c, "ch"), str(c, "bz"), cur(c, "dj"), cur(c, "dj1"),
                                    c.FieldByName(QStringLiteral("Auto_ID")).AsInteger(), c.FieldByName(QStringLiteral("zt")).AsInteger()};
        purchasing::mergeUnit(*ClientDataSet1, u);
    }
}

// Adds one unit by its serial, with the cursor left in the box for the next one. The checks run
// from cheap to costly: blank text, missing supplier, a serial already on the sheet, and only then
// the query.
void TF_Ghsjb::ScanSerial()
{
    const QString text = AdvEdit_ch->text().trimmed();
    if (text.isEmpty()) return;
    if (dw_id.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择供货商！"));
        m_party->AdvEdit_khmc->setFocus();
        return;
    }
    if (ClientDataSet1->Locate(QStringLiteral("ch"), text)) {
        tp::Msg::Info(QStringLiteral("该串号已经存在，请重新输入！"));
        AdvEdit_ch->selectAll();
        AdvEdit_ch->setFocus();
        return;
    }
    ClientDataSet rows;
    bool found = false;
    {
        tp::BusyCursor busy;
        // A failed query and an empty result are treated alike; both lead to the message that the
        // serial was not found.
        found = U_Public::Select_SQL(purchasing::serialEntrySql(text, dw_id), rows) && !rows.IsEmpty();
    }
    if (!found) {
        tp::Msg::Info(QStringLiteral("要查询的串号不存在，请确认供货商和串号是否正确！"));
        AdvEdit_ch->selectAll();
        return;
    }
    rows.First();
    const Currency dj = cur(rows, "dj");
    // The price is passed both as original and as adjusted price, so a unit bought at 100 enters
    // with a difference of 0 until an adjusted price is typed on its line.
    purchasing::mergeUnit(*ClientDataSet1, {str(rows, "P_ID"), str(rows, "P_Name"), str(rows, "ys"), str(rows, "ch"), QString(), dj, dj,
                                            rows.FieldByName(QStringLiteral("Auto_ID")).AsInteger(),
                                            rows.FieldByName(QStringLiteral("zt")).AsInteger()});
    AdvEdit_ch->clear();
    AdvEdit_ch->setFocus();
}

void TF_Ghsjb::DeleteLine() { m_editor->deleteLine(); }

// Brings everything that depends on the lines up to date: differences, amount due, amount paid and
// the lock on the supplier. Differences of 7.5 and 5 show 12.50 as due. The amount paid is reset
// to the same sum on each change, so a smaller payment has to be typed after the lines are
// finished.
void TF_Ghsjb::linesChanged()
{
    fixDifferences(*ClientDataSet1, m_fixing);
    // True only in a nested call, made by a Post inside fixDifferences. Such a call stops here;
    // the outer one goes on to add up the lines once they are all corrected.
    if (m_fixing) return;
    Currency sum;
    const tp::DataPacket p = ClientDataSet1->ToPacket();
    const int ce = p.indexOf(QStringLiteral("ce"));
    for (int r = 0; r < p.rowCount(); ++r) sum += p.cell(r, ce).value<Currency>();
    AdvEdit_yfje->setText(sum.toString(2));
    AdvEdit_sfje->setValue(sum.toDouble());
    const bool empty = ClientDataSet1->IsEmpty();
    // Locks the supplier as soon as there is a line and frees it when the last one is gone.
    m_party->SpeedButton_kh->setEnabled(empty);
    if (empty) m_road.newSheet(); // an emptied sheet is a new claim
}

// Checks the claim, builds the header row and sends it with the lines. Each refusal shows a
// message, moves the focus to the field concerned and returns false with the sheet unchanged.
bool TF_Ghsjb::Save()
{
    auto fail = [](const QString& text, QWidget* focus) {
        tp::Msg::Info(text);
        // Focus is moved only to a visible widget, as the entry page may be hidden behind the
        // history tab.
        if (focus && focus->isVisible()) focus->setFocus();
        return false;
    };
    if (dw_id.isEmpty()) return fail(QStringLiteral("请选择供货商！"), m_party->AdvEdit_khmc);
    if (AdvComboBox_jbr->currentIndex() < 0) return fail(QStringLiteral("请选择经办人！"), AdvComboBox_jbr);
    if (RadioButton1->isChecked() && AdvComboBox_fkfs->currentIndex() < 0) return fail(QStringLiteral("请选择付款方式！"), AdvComboBox_fkfs);
    if (ClientDataSet1->IsEmpty()) return fail(QStringLiteral("请选择要价保的商品！"), DBGridEh1);
    // Due and paid are compared as shown, both with two decimals. Comparing the payment with the
    // four-decimal sum would report a difference the user cannot see.
    const Currency due = Currency::parse(AdvEdit_yfje->text()).value_or(Currency());
    const Currency paid = Currency::fromDouble(AdvEdit_sfje->value());
    if (paid > due) return fail(QStringLiteral("实付金额不能大于应付金额！"), AdvEdit_sfje);
    // Paying less is allowed after a question, the rest counting as a discount; paying more was
    // refused above.
    if (paid < due && !tp::Msg::Question(QStringLiteral("应付金额大于实付金额，差额将做为优惠处理，是否继续保存?"))) {
        AdvEdit_sfje->setFocus();
        return false;
    }
    // the amount due to four decimals: the sum of the differences
    Currency exact;
    const tp::DataPacket lp = ClientDataSet1->ToPacket();
    for (int r = 0; r < lp.rowCount(); ++r) exact += lp.value(r, QStringLiteral("ce")).value<Currency>();
    ClientDataSet header;
    for (const tp::FieldDef& f : purchasing::priceProtectionHeaderFields()) header.addFieldDef(f.name, f.type, f.size);
    header.CreateDataSet();
    header.Append();
    header.FieldByName(QStringLiteral("Ghs_id")).setAsString(dw_id);
    header.FieldByName(QStringLiteral("Ghs_Name")).setAsString(m_party->AdvEdit_khmc->text());
    header.FieldByName(QStringLiteral("yfje")).setValue(QVariant::fromValue(exact));
    // Full payment is stored with the exact sum, so no trace of rounding is left as a discount.
    // Three differences of 1.1111 make 3.3333 and show as 3.33; paying 3.33 stores 3.3333 in both
    // amounts, while paying 3.00 stores 3.3333 due and 3.00 paid.
    header.FieldByName(QStringLiteral("sfje")).setValue(QVariant::fromValue(paid == due ? exact : paid));
    // 1 stands for payment in cash and 2 for a deposit to the prepayment account, following the
    // two buttons.
    header.FieldByName(QStringLiteral("fkzt")).setAsInteger(RadioButton1->isChecked() ? 1 : 2);
    header.FieldByName(QStringLiteral("fkfs")).setAsString(AdvComboBox_fkfs->currentText());
    header.FieldByName(QStringLiteral("bz")).setAsString(AdvEdit_bz->text());
    header.FieldByName(QStringLiteral("ygmc")).setAsString(AdvComboBox_jbr->currentText());
    header.FieldByName(QStringLiteral("U_Name")).setAsString(U_Public::U_Name);
    header.FieldByName(QStringLiteral("Client_Key")).setAsString(m_road.key());
    // The header has to be posted before its Data is taken for the call below.
    header.Post();
    return m_road.post(
        [&](TServerMethods1Client& s, QString&) {
            return U_Public::Send(s, &TServerMethods1Client::Update_GhsJb, header.Data(), ClientDataSet1->Data());
        },
        false);
}

// Clears the sheet for the next claim; the constructor hands it to m_road as its nextSheet
// callback. Supplier, lines, amounts, remark and serial box are emptied, whereas the handler, the
// way of payment and the choice between cash and prepayment stay as they were.
void TF_Ghsjb::NextSheet()
{
    LoadSupplier(QString());
    ClientDataSet1->EmptyDataSet();
    AdvEdit_yfje->setText(Currency().toString(2));
    AdvEdit_sfje->setValue(0);
    AdvEdit_bz->clear();
    AdvEdit_ch->clear();
    linesChanged();
    m_road.newSheet();
}

void TF_Ghsjb::closeEvent(QCloseEvent* event)
{
    // With a refusal the base class is not called, so the form stays open with its lines.
    if (!tp::doc::mayCloseSheet(*ClientDataSet1, QStringLiteral("有商品正在价保是否确认要退出?"), m_closeConfirmed, event)) return;
    TDockForm::closeEvent(event);
}

// The shortcuts do the same as the two buttons and the serial box, and are consumed here; other
// keys go to the dock form.
void TF_Ghsjb::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: AdvEdit_ch->setFocus(); return;
    case Qt::Key_F8: AddGoods(); return;
    case Qt::Key_F10: DeleteLine(); return;
    default: break;
    }
    TDockForm::keyPressEvent(event);
}
