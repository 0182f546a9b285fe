/*
 * Builds the estimate for one repair order from two line sheets, repair items and parts, with
 * running totals. The constructor ties posts and removals in both datasets to the totals and to
 * m_changed; fill sets the order and, for a change, loads its stored lines. AddLine and DeleteLine
 * act on the tab that is open. save checks the lines, writes them one statement at a time, moves
 * the order to Estimated and then compares the stored line count with its own.
 */
#include "TF_Wx_GjAdd.h"

#include "DialogParts.h"
#include "client_shell/documents/SheetClosing.h"
#include "OrderLines.h"
#include "OrderPanels.h"
#include "TF_Wx_Wxxm.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/Currency.h"
#include "protocol/LineRules.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kForm = QStringLiteral("F_Wx_GjAdd");
// the button column: no field behind it
const char* const kDeleteColumn = "Del";

// The text "0.00" stands until the first refreshTotals, so an empty sheet shows the same form as a
// calculated zero.
QLabel* total(QWidget* parent, const char* name, const char* colour)
{
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
    return l;
}


} // namespace

TF_Wx_GjAdd::TF_Wx_GjAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("添加维修估价"));
    auto* v = new QVBoxLayout(this);
    Panels = new TOrderPanels(TOrderPanels::Wording::Part, this);
    v->addWidget(Panels);

    auto* gj = new QGroupBox(QStringLiteral("维修估价"), this);
    auto* gv = new QVBoxLayout(gj);
    auto* head = new QHBoxLayout;
    DateTimePicker_Gjrq = repair::dateBox(gj, QStringLiteral("DateTimePicker_Gjrq"));
    AdvComboBox_Gjjbr = repair::employeeBox(gj, QStringLiteral("AdvComboBox_Gjjbr"));
    // the operator estimates: locked on the operator's name when an employee, else to be chosen
    const int self = AdvComboBox_Gjjbr->findText(U_Public::U_Name);
    // findText gives -1 when the operator is not in the list: the box is then blank and stays
    // enabled, and save insists on a choice.
    AdvComboBox_Gjjbr->setCurrentIndex(self);
    AdvComboBox_Gjjbr->setEnabled(self < 0);
    AdvComboBox_ck = repair::comboBox(gj, QStringLiteral("AdvComboBox_ck"));
    AdvComboBox_ck->addItems(U_Public::Ware_Name);
    // A remembered warehouse that is no longer offered leaves the box blank; chooseParts then asks
    // for one.
    AdvComboBox_ck->setCurrentIndex(AdvComboBox_ck->findText(U_Public::SysSetupIni().ReadString(kForm, QStringLiteral("AdvComboBox_ck"), QString())));
    // Connected after the restore, so it records later choices and not the value just read.
    connect(AdvComboBox_ck, &QComboBox::currentTextChanged, this,
            [](const QString& t) { U_Public::SysSetupIni().WriteString(kForm, QStringLiteral("AdvComboBox_ck"), t); });
    Button_Add = repair::button(gj, QStringLiteral("Button_Add"), QStringLiteral("添加维修"));
    Button_Delete = repair::button(gj, QStringLiteral("Button_Delete"), QStringLiteral("删除维修"));
    connect(Button_Add, &QPushButton::clicked, this, &TF_Wx_GjAdd::AddLine);
    connect(Button_Delete, &QPushButton::clicked, this, &TF_Wx_GjAdd::DeleteLine);
    head->addWidget(new QLabel(QStringLiteral("估价日期："), gj));
    head->addWidget(DateTimePicker_Gjrq);
    head->addWidget(new QLabel(QStringLiteral("经办人："), gj));
    head->addWidget(AdvComboBox_Gjjbr);
    head->addWidget(new QLabel(QStringLiteral("出货仓库："), gj));
    head->addWidget(AdvComboBox_ck);
    head->addStretch(1);
    head->addWidget(Button_Add);
    head->addWidget(Button_Delete);
    gv->addLayout(head);

    // a serial number as long as the movements keep it
    repair::makeLineTabs(gj, *this, false, {{"ch", tp::FieldType::String, 50}});
    // The identity of an item comes from the picker; its cost and price stay open to typing.
    for (const char* f : {"Wxxm_ID", "Wxxm_Mc"}) DBGridEh_Gj->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    // The amount zje is locked because it follows from price and quantity; a typed value would be
    // overwritten at the next post.
    for (const char* f : {"P_ID", "p_Name", "P_Unit", "zje"}) DBGridEh_Pj->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    // the last column of each grid: a "删除" button on every line
    for (DBGridEh* g : {DBGridEh_Gj, DBGridEh_Pj}) {
        g->addColumn(QString::fromLatin1(kDeleteColumn), QStringLiteral("删除"));
        // The column has no value of its own, so the formatter ignores its argument and gives the
        // same caption on every line.
        g->dataModel()->setDisplayFormatter(QString::fromLatin1(kDeleteColumn), [](const QVariant&) { return QStringLiteral("删除"); });
        // Clicks in other columns are ignored. The clicked line is made current first, because
        // DeleteLine removes the dataset's current row; the open tab, where the click happened,
        // tells it which dataset to use.
        connect(g, &QAbstractItemView::clicked, this, [this, g](const QModelIndex& i) {
            if (g->dataModel()->fieldAt(i.column()) != QLatin1String(kDeleteColumn)) return;
            g->dataModel()->setCurrentRow(i.row());
            DeleteLine();
        });
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &TF_Wx_GjAdd::tabChanged);
    gv->addWidget(PageControl1, 1);

    auto* totals = new QHBoxLayout;
    Label_Xmcb = total(gj, "Label_Xmcb", "blue");
    Label_Xmhj = total(gj, "Label_Xmhj", "blue");
    Label_Pjhj = total(gj, "Label_Pjhj", "blue");
    Label_Hj = total(gj, "Label_Hj", "red");
    const QList<QPair<QString, QLabel*>> t{{"维修项目成本：", Label_Xmcb}, {"维修项目合计：", Label_Xmhj}, {"维修配件合计：", Label_Pjhj}, {"合计金额：", Label_Hj}};
    for (const auto& [caption, label] : t) {
        totals->addWidget(new QLabel(caption, gj));
        totals->addWidget(label);
    }
    totals->addStretch(1);
    gv->addLayout(totals);
    auto* remark = new QHBoxLayout;
    AdvEdit_Gjbz = new QLineEdit(gj);
    AdvEdit_Gjbz->setObjectName(QStringLiteral("AdvEdit_Gjbz"));
    remark->addWidget(new QLabel(QStringLiteral("备注信息："), gj));
    remark->addWidget(AdvEdit_Gjbz, 1);
    gv->addLayout(remark);
    v->addWidget(gj, 1);

    const repair::ButtonRow row = repair::addButtonRow(this, v, [this] { save(); });
    Button1 = row.save;
    Button2 = row.quit;

    for (tp::ClientDataSet* lines : {CDS_Gj, Cds_Pj}) {
        // Rows added by code count as well as typed ones, which is why fill has to reset the flag
        // after loading.
        connect(lines, &tp::ClientDataSet::afterPost, this, [this] { m_changed = true; });
        connect(lines, &tp::ClientDataSet::rowsRemoved, this, [this] { m_changed = true; });
    }
    // a typed price or quantity makes the part's amount again; every change makes the totals
    connect(Cds_Pj, &tp::ClientDataSet::afterPost, this, [this] {
        // The Post below raises afterPost again. The flag makes that inner call return at once,
        // and the outer call refreshes the totals when the amount is settled.
        if (m_inPost) return;
        const tp::Currency zje = Cds_Pj->FieldByName(QStringLiteral("dj")).AsCurrency() * Cds_Pj->FieldByName(QStringLiteral("sl")).AsFloat();
        // The row is written again just when the amount differs: with dj 12.50 and sl 3, a zje of
        // 25.00 becomes 37.50. A row from addPart already holds its product and needs no second
        // post.
        if (Cds_Pj->FieldByName(QStringLiteral("zje")).AsCurrency() != zje) {
            m_inPost = true;
            Cds_Pj->Edit();
            Cds_Pj->FieldByName(QStringLiteral("zje")).setAsCurrency(zje);
            Cds_Pj->Post();
            m_inPost = false;
        }
        refreshTotals();
    });
    for (tp::ClientDataSet* ds : {CDS_Gj, Cds_Pj}) {
        connect(ds, &tp::ClientDataSet::rowsRemoved, this, &TF_Wx_GjAdd::refreshTotals);
        connect(ds, &tp::ClientDataSet::rowsChanged, this, &TF_Wx_GjAdd::refreshTotals);
    }
    // The parts have their own afterPost handler above, which ends in refreshTotals, so the link
    // is needed for the items.
    connect(CDS_Gj, &tp::ClientDataSet::afterPost, this, &TF_Wx_GjAdd::refreshTotals);
}

// Tab 0 holds the items, the other one the parts; AddLine, DeleteLine and linesHold rely on the
// same order.
void TF_Wx_GjAdd::tabChanged(int tab)
{
    Button_Add->setText(tab == 0 ? QStringLiteral("添加维修") : QStringLiteral("添加配件"));
    Button_Delete->setText(tab == 0 ? QStringLiteral("删除维修") : QStringLiteral("删除配件"));
}

// The order is item cost, item amount, parts amount, grand total, as the labels show them.
QStringList TF_Wx_GjAdd::totals() const { return {Label_Xmcb->text(), Label_Xmhj->text(), Label_Pjhj->text(), Label_Hj->text()}; }

// Adds the datasets up afresh each time, so it can be called after any change. The item cost is
// shown but is not part of the grand total: cost 30.00, items 80.00 and parts 37.50 give 117.50.
void TF_Wx_GjAdd::refreshTotals()
{
    const tp::Currency cb = repair::sum(*CDS_Gj, "Wxxm_Cb"), je = repair::sum(*CDS_Gj, "Wxxm_dj"), pj = repair::sum(*Cds_Pj, "zje");
    Label_Xmcb->setText(cb.toString2());
    Label_Xmhj->setText(je.toString2());
    Label_Pjhj->setText(pj.toString2());
    Label_Hj->setText((je + pj).toString2());
}

// Appends one item row. Its Post runs the handlers from the constructor, so the totals and
// m_changed follow without further calls.
void TF_Wx_GjAdd::addItem(const QString& id, const QString& name, tp::Currency cost, tp::Currency price, const QString& remark)
{
    CDS_Gj->Append();
    CDS_Gj->FieldByName(QStringLiteral("Wxxm_ID")).setAsString(id);
    CDS_Gj->FieldByName(QStringLiteral("Wxxm_Mc")).setAsString(name);
    CDS_Gj->FieldByName(QStringLiteral("Wxxm_Cb")).setAsCurrency(cost);
    CDS_Gj->FieldByName(QStringLiteral("Wxxm_dj")).setAsCurrency(price);
    CDS_Gj->FieldByName(QStringLiteral("bz")).setAsString(remark);
    CDS_Gj->Post();
}

void TF_Wx_GjAdd::addPart(const QString& id, const QString& name, const QString& unit, tp::Currency price, double qty, const QString& remark,
                          const QString& serial, const QString& brand)
{
    Cds_Pj->Append();
    Cds_Pj->FieldByName(QStringLiteral("P_ID")).setAsString(id);
    Cds_Pj->FieldByName(QStringLiteral("p_Name")).setAsString(name);
    Cds_Pj->FieldByName(QStringLiteral("P_Brand")).setAsString(brand);
    Cds_Pj->FieldByName(QStringLiteral("P_Unit")).setAsString(unit);
    Cds_Pj->FieldByName(QStringLiteral("dj")).setAsCurrency(price);
    Cds_Pj->FieldByName(QStringLiteral("sl")).setAsFloat(qty);
    // Set with the same product that the afterPost handler computes, so a new row arrives there
    // already consistent.
    Cds_Pj->FieldByName(QStringLiteral("zje")).setAsCurrency(price * qty);
    Cds_Pj->FieldByName(QStringLiteral("bz")).setAsString(remark);
    Cds_Pj->FieldByName(QStringLiteral("ch")).setAsString(serial);
    Cds_Pj->Post();
}

void TF_Wx_GjAdd::fill(const Row& row, const repair::Shown& order, bool change)
{
    m_order = order;
    Panels->fill(row);
    // For a new estimate the date, handler and warehouse stay as the constructor set them, and
    // both sheets stay empty.
    if (!change) return;
    setWindowTitle(QStringLiteral("修改维修估价"));
    DateTimePicker_Gjrq->setDate(repair::storedDate(row("Wxjl_Gj_Gjrq")));
    // A box locked on the operator keeps that name, so a change is saved under the person making
    // it; the stored handler is shown just when the box is open.
    if (AdvComboBox_Gjjbr->isEnabled()) AdvComboBox_Gjjbr->setCurrentIndex(AdvComboBox_Gjjbr->findText(row("Wxjl_Gj_Gjjbr")));
    AdvEdit_Gjbz->setText(row("Wxjl_Gj_bz"));
    using U_Public::QuotedStr;
    tp::ClientDataSet items, parts;
    // Both kinds of line share the table Wxxmjl: Wxjl_zt 0 marks items, 1 marks parts. The two
    // loads differ in that value, and a failed read leaves its sheet empty.
    if (U_Public::Select_SQL(QStringLiteral("select Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz from Wxxmjl where Wxjl_ID = %1 and Wxjl_zt = 0")
                                 .arg(QuotedStr(order.id)),
                             items))
        for (items.First(); !items.Eof(); items.Next())
            addItem(items.FieldByName(QStringLiteral("Wxxmjl_ID")).AsString(), items.FieldByName(QStringLiteral("Wxxmjl_Mc")).AsString(),
                    items.FieldByName(QStringLiteral("Wxxmjl_Cb")).AsCurrency(), items.FieldByName(QStringLiteral("Wxxmjl_Je")).AsCurrency(),
                    items.FieldByName(QStringLiteral("Wxxmjl_Bz")).AsString());
    // every part line comes back: one whose goods are gone keeps its stored name
    if (U_Public::Select_SQL(QStringLiteral("select a.Wxxmjl_ID, a.Wxxmjl_Mc, b.P_Name, b.P_Brand, b.P_Unit, a.Wxxmjl_Je, a.Wxjl_sl, a.Wxxmjl_Bz, a.Wxjl_Ch "
                                            "from Wxxmjl a left join PartBasic b on a.Wxxmjl_ID = b.P_ID where a.Wxjl_ID = %1 and a.Wxjl_zt = 1")
                                 .arg(QuotedStr(order.id)),
                             parts))
        for (parts.First(); !parts.Eof(); parts.Next()) {
            // The left join gives an empty P_Name for a part no longer in PartBasic; the name
            // stored with the line then takes its place, while unit and brand come back empty.
            const QString name = parts.FieldByName(QStringLiteral("P_Name")).AsString();
            addPart(parts.FieldByName(QStringLiteral("Wxxmjl_ID")).AsString(), name.isEmpty() ? parts.FieldByName(QStringLiteral("Wxxmjl_Mc")).AsString() : name,
                    parts.FieldByName(QStringLiteral("P_Unit")).AsString(), parts.FieldByName(QStringLiteral("Wxxmjl_Je")).AsCurrency(),
                    parts.FieldByName(QStringLiteral("Wxjl_sl")).AsFloat(), parts.FieldByName(QStringLiteral("Wxxmjl_Bz")).AsString(),
                    parts.FieldByName(QStringLiteral("Wxjl_Ch")).AsString(), parts.FieldByName(QStringLiteral("P_Brand")).AsString());
        }
    refreshTotals();
    // Has to follow the loading, since each addItem and addPart above has set the flag through
    // afterPost.
    m_changed = false; // the estimate as saved
}

// QDialog routes Escape and the window's close button through reject, so the question about
// unsaved work covers them too.
void TF_Wx_GjAdd::reject()
{
    // A row still being edited has not been posted and so has not set m_changed; the state test
    // catches it. A sheet without lines has nothing to lose and does not count as unsaved.
    const bool unsaved = (m_changed || CDS_Gj->State() != tp::DataSetState::Browse || Cds_Pj->State() != tp::DataSetState::Browse) &&
                         (tp::doc::holdsLines(*CDS_Gj) || tp::doc::holdsLines(*Cds_Pj));
    if (tp::doc::mayDropSheet(unsaved, QStringLiteral("有维修项目正在估价是否确认要退出?"))) QDialog::reject();
}

void TF_Wx_GjAdd::AddLine()
{
    if (PageControl1->currentIndex() == 0) chooseItems();
    else chooseParts();
}

// Takes one item for each run of the picker: the values are copied from the current row of its
// list, which must happen while the picker still exists. Cost and price can be altered in the grid
// afterwards without touching that list.
void TF_Wx_GjAdd::chooseItems()
{
    TF_Wx_Wxxm picker(this);
    picker.setPicker();
    if (picker.exec() != QDialog::Accepted) return;
    tp::ClientDataSet& c = *picker.CDS_List;
    addItem(c.FieldByName(QStringLiteral("Wxxm_ID")).AsString(), c.FieldByName(QStringLiteral("Wxxm_Mc")).AsString(),
            c.FieldByName(QStringLiteral("Wxxm_Cb")).AsCurrency(), c.FieldByName(QStringLiteral("Wxxm_dj")).AsCurrency(),
            c.FieldByName(QStringLiteral("Wxxm_bz")).AsString());
}

void TF_Wx_GjAdd::chooseParts()
{
    // The warehouse is needed before the picker opens, since the picker is set up for it, and save
    // writes the box's text with the part lines.
    const QString warehouse = AdvComboBox_ck->currentText();
    if (warehouse.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择出货仓库！"));
        AdvComboBox_ck->setFocus();
        return;
    }
    // Declared outside the block so that the picker outlives the busy cursor: the cursor is
    // released at the closing brace, before exec waits for the user.
    std::unique_ptr<TF_SelectSPck> picker;
    {
        tp::BusyCursor busy;
        picker = std::make_unique<TF_SelectSPck>(this);
        picker->setWindowTitle(QStringLiteral("选择商品 当前仓库(") + warehouse + u')');
        picker->kcmc = warehouse;
        picker->xszk = 1;
        picker->khmrsj = 0;
        picker->hideSecondTab();
    }
    if (picker->exec() != QDialog::Accepted) return;
    tp::ClientDataSet& s = *picker->CDS_Select;
    for (s.First(); !s.Eof(); s.Next()) {
        // Rows without a goods number are no selection and are passed over; the others become part
        // lines one by one.
        if (s.FieldByName(QStringLiteral("p_id")).AsString().isEmpty()) continue;
        addPart(s.FieldByName(QStringLiteral("p_id")).AsString(), s.FieldByName(QStringLiteral("p_name")).AsString(),
                s.FieldByName(QStringLiteral("T_P_Unit")).AsString(), s.FieldByName(QStringLiteral("dj")).AsCurrency(),
                s.FieldByName(QStringLiteral("sl")).AsFloat(), s.FieldByName(QStringLiteral("bz")).AsString(), s.FieldByName(QStringLiteral("ch")).AsString());
    }
}

void TF_Wx_GjAdd::DeleteLine()
{
    const bool items = PageControl1->currentIndex() == 0;
    tp::ClientDataSet* ds = items ? CDS_Gj : Cds_Pj;
    // Checked before the question, so the user is not asked about a line that does not exist.
    if (ds->IsEmpty()) return;
    if (!tp::Msg::Question(items ? QStringLiteral("是否要删除该维修信息吗?") : QStringLiteral("是否要删除该配件信息吗?"))) return;
    ds->Delete();
    refreshTotals();
}

// Runs in a fixed order: checks, clearing statement, item lines, part lines, then the move of the
// order. A failed statement returns false with the dialog still open; the next attempt starts from
// the clearing statement again.
bool TF_Wx_GjAdd::save()
{
    if (AdvComboBox_Gjjbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox_Gjjbr->setFocus();
        return false;
    }
    // Must come before the first statement, so that a refused line leaves the stored estimate
    // untouched.
    if (!linesHold()) return false;
    namespace S = tp::Statements::repair;
    // every statement holds only while the order is as the list showed it: registered for a new
    // estimate, estimated for a change
    const bool change = m_order.state == repair::Estimated;
    if (!U_Public::Exec_SQL(change ? S::estimateLinesClearChange : S::estimateLinesClear, {m_order.id})) return false;
    // Counts items and parts together, for comparison with the rows found in the table at the end.
    int lines = 0;
    QString names;
    // The step expression moves the row and the counter together, so a line is counted once its
    // statement has run.
    for (CDS_Gj->First(); !CDS_Gj->Eof(); CDS_Gj->Next(), ++lines) {
        // Shortens the field access; it reads the dataset's current row at the time of the call,
        // so it is valid for the line the loop stands on.
        auto f = [this](const char* n) { return CDS_Gj->FieldByName(QString::fromLatin1(n)); };
        if (!U_Public::Exec_SQL(change ? S::estimateItemLineChange : S::estimateItemLine,
                                {f("Wxxm_ID").AsString(), f("Wxxm_Mc").AsString(), QVariant::fromValue(f("Wxxm_Cb").AsCurrency()),
                                 QVariant::fromValue(f("Wxxm_dj").AsCurrency()), f("bz").AsString(), m_order.id}))
            return false;
        // Gathers the names for the order's Wxjl_Gj_Wxxm column, items first and then parts, each
        // closed by a semicolon: items A and B with part C give "A;B;C;".
        names += f("Wxxm_Mc").AsString() + u';';
    }
    for (Cds_Pj->First(); !Cds_Pj->Eof(); Cds_Pj->Next(), ++lines) {
        auto f = [this](const char* n) { return Cds_Pj->FieldByName(QString::fromLatin1(n)); };
        // The warehouse is taken from the box for every part line; it is not kept per row in the
        // sheet.
        if (!U_Public::Exec_SQL(change ? S::estimatePartLineChange : S::estimatePartLine,
                                {f("P_ID").AsString(), f("p_Name").AsString(), QVariant::fromValue(f("dj").AsCurrency()), f("bz").AsString(),
                                 f("sl").AsFloat(), AdvComboBox_ck->currentText(), f("ch").AsString(), m_order.id}))
            return false;
        names += f("p_Name").AsString() + u';';
    }
    // Cost and amount sum the item lines; the parts enter these columns just through the list of
    // names.
    const QList<repair::Column> cols{
        repair::Column::text(QStringLiteral("Wxjl_Gj_Gjrq"), DateTimePicker_Gjrq->date().toString(QStringLiteral("yyyy-MM-dd"))),
        repair::Column::text(QStringLiteral("Wxjl_Gj_Gjjbr"), AdvComboBox_Gjjbr->currentText()),
        repair::Column::text(QStringLiteral("Wxjl_Gj_bz"), AdvEdit_Gjbz->text()), repair::Column::text(QStringLiteral("Wxjl_Gj_Wxxm"), names),
        repair::Column::money(QStringLiteral("Wxjl_Gj_Cb"), repair::sum(*CDS_Gj, "Wxxm_Cb")), repair::Column::money(QStringLiteral("Wxjl_Gj_Je"), repair::sum(*CDS_Gj, "Wxxm_dj"))};
    // the lines first and the state last, as the read below checks them
    const repair::Moved moved = repair::move(change ? S::estimateChange : S::estimate, m_order, repair::Estimated, cols, false);
    // A failed move ends here with the dialog open. A stale one goes on to the check below, where
    // it is reported.
    if (moved == repair::Moved::Failed) return false;
    tp::ClientDataSet count;
    const bool counted = U_Public::Select_SQL(QStringLiteral("select count(*) as n from Wxxmjl where Wxjl_ID = ") + U_Public::QuotedStr(m_order.id), count);
    if (!counted) return false;
    // The line statements take effect just while the order is in the expected state, and the count
    // shows whether they did: two items and one part must be found as 3 rows. If the order moved
    // on meanwhile the numbers can differ, and the save is reported as stale.
    if (moved == repair::Moved::Stale || count.FieldByName(QStringLiteral("n")).AsInteger() != lines) {
        tp::Msg::Info(repair::StaleText);
        // done closes the dialog without passing through reject, so the question about unsaved
        // lines does not appear.
        done(Rejected); // nothing of this sheet can be saved any more
        return false;
    }
    accept();
    return true;
}

// Walks both sheets and stops at the first line that breaks a rule. The walk moves the current row
// of the datasets, and after a refusal it stays on the line at fault.
bool TF_Wx_GjAdd::linesHold()
{
    // no amount below 0 and no part without a quantity: the refusal names the line and shows it
    auto refused = [this](int tab, tp::ClientDataSet* ds, DBGridEh* grid, const char* field, const QString& text) {
        tp::Msg::Info(text);
        // The page is switched before the grid gets the focus, because a widget on a hidden page
        // cannot show it.
        PageControl1->setCurrentIndex(tab);
        grid->setFocus();
        // RecNo counts from 1 and model rows from 0: record 3 is row 2. The field name is turned
        // into its column, so the cell to correct becomes the current one.
        grid->setCurrentIndex(grid->model()->index(ds->RecNo() - 1, grid->logicalColumn(QString::fromLatin1(field))));
        return false;
    };
    for (CDS_Gj->First(); !CDS_Gj->Eof(); CDS_Gj->Next()) {
        const QString name = CDS_Gj->FieldByName(QStringLiteral("Wxxm_Mc")).AsString();
        // Zero is accepted for cost and price; just amounts below it are refused.
        if (CDS_Gj->FieldByName(QStringLiteral("Wxxm_Cb")).AsCurrency() < tp::Currency())
            return refused(0, CDS_Gj, DBGridEh_Gj, "Wxxm_Cb", QStringLiteral("维修项目[%1]的维修成本不能小于0！").arg(name));
        if (CDS_Gj->FieldByName(QStringLiteral("Wxxm_dj")).AsCurrency() < tp::Currency())
            return refused(0, CDS_Gj, DBGridEh_Gj, "Wxxm_dj", QStringLiteral("维修项目[%1]的维修金额不能小于0！").arg(name));
    }
    for (Cds_Pj->First(); !Cds_Pj->Eof(); Cds_Pj->Next()) {
        const QString name = Cds_Pj->FieldByName(QStringLiteral("p_Name")).AsString();
        if (Cds_Pj->FieldByName(QStringLiteral("dj")).AsCurrency() < tp::Currency())
            return refused(1, Cds_Pj, DBGridEh_Pj, "dj", tp::negativePriceRefusal(name));
        // Written as a negated comparison, so 0, negative values and a not-a-number are refused
        // alike, while a fraction such as 0.5 passes.
        if (!(Cds_Pj->FieldByName(QStringLiteral("sl")).AsFloat() > 0)) return refused(1, Cds_Pj, DBGridEh_Pj, "sl", tp::quantityRefusal(name));
    }
    return true;
}
