/*
 * Parks the sale on the till and brings it back later. Gd_Qd holds the sale when it has lines and
 * otherwise opens the list of held sales. A hold goes to the server or into the local TempSheet
 * table, depending on Net_zt, and the sheet moves on only after the save worked. TF_qd reads
 * TempSheet back, one row per sale in CDS_Head and the selected sale's products in CDS_Lines, and
 * recall copies those lines into the form's CDS_Ls. Both halves share the form's Temp_id: recall
 * sets it to the held id, and the next hold passes it on.
 */
#include "F_qd.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Sale.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/Exception.h"
#include "protocol/StatementsTill.h"
#include "server_access/ServerCall.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

using U_Public::QuotedStr;

// Builds the one-row header sent along with the lines in an online hold. Row values are matched to
// fields by position, so a field added to one list needs its value at the same place in the other.
tp::DataPacket heldSaleHeader(const TForm1& form)
{
    using FT = tp::FieldType;
    tp::DataPacket h;
    h.fields = {{"Ghs_id", FT::String, 20}, {"Ghs_Name", FT::String, 200}, {"rq", FT::String, 20},    {"ckmc", FT::String, 50},
                {"ygmc", FT::String, 50},   {"fkfs", FT::String, 20},      {"bz", FT::String, 100},   {"U_name", FT::String, 20},
                {"Chain_ID", FT::String, 20}, {"u_id", FT::String, 20},    {"Print", FT::Boolean, 0}, {"DD_ID", FT::String, 20},
                {"zt", FT::Integer, 0},     {"old_id", FT::String, 20}};
    // The 41 marks a held sale: holdOffline writes the same zt and both list queries filter on it,
    // so the three must change together. The last value, old_id, is the form's Temp_id, which is
    // the held id when this sale came from a recall.
    h.appendRow({form.memberId(), form.Edit_hymc->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                 form.AdvComboBox_ck->currentText(), form.ComboBox_jbr->currentText(), QStringLiteral("现金"), QStringLiteral("前台挂单"),
                 U_Public::U_Name, U_Public::Chain_ID, U_Public::Uses_ID, false, QString(), qint64(41), form.Temp_id});
    return h;
}

static bool holdOnline(TForm1& form)
{
    yzCDS_Ch(form.CDS_Ls);
    const tp::DataPacket head = heldSaleHeader(form);
    const bool ok = U_Public::ServerCall(&TServerMethods1Client::Save_Temp_Dj, form.CDS_Ls.Data(), tp::OleVariant(head));
    // A failed call leaves the sale on the sheet, so the cashier can try again.
    if (ok) form.NextSheet();
    return ok;
}

// Writes one TempSheet row per product line, repeating the member, warehouse and employee on each,
// because there is no separate header row. query() folds them back into one row per sale.
static bool holdOffline(TForm1& form)
{
    const LocalDb& db = workingDb();
    const tp::DataPacket lines = form.CDS_Ls.ToPacket();
    // Taken once, so the id, Date_Time and Temp_DateTime of all rows agree even if the second
    // changes during the loop.
    const QDateTime now = QDateTime::currentDateTime();
    try {
        // Deleting the old rows and inserting the new ones belong to one transaction. An exception
        // on the way skips the commit and ends in the catch below, with the sheet still open.
        LocalTransaction t(db);
        // A recalled sale is held again under its old id, and its earlier rows go first, since
        // recall leaves them in the table; otherwise its lines would be doubled. A new sale gets
        // an id from the clock: one held at 14:07:09 ends in 140709.
        QString id = form.Temp_id;
        if (!id.isEmpty()) db.exec(QStringLiteral("delete from TempSheet where id=?"), {id});
        else id = QStringLiteral("T-") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
        auto col = [&](const char* n) { return lines.indexOf(QString::fromLatin1(n)); };
        for (int i = 0; i < lines.rowCount(); ++i) {
            auto v = [&](const char* n) { return lines.cell(i, col(n)); };
            // Rows without a product code are not stored.
            if (v("P_id").toString().isEmpty()) continue;
            // the line's rate is kept, so a recalled sale comes back at the price it was held at
            db.exec(QStringLiteral("insert into TempSheet (id, P_ID, sl, dj, W_Name, Provide_id, zt, Provide_Name, Date_Time, InvoiceNO, bz, SaveZT, "
                                   "Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, dzl, Chain_ID, JhRQ, yfje, Settlement, dj_bz, U_Name, ch, ys, pz, "
                                   "Temp_DateTime) values (?, ?, ?, ?, ?, ?, 41, ?, ?, '', ?, 0, ?, ?, '', '', ?, ?, '', 0, '', '前台挂单', ?, ?, ?, ?, ?)"),
                    {id, v("P_id"), v("sl"), v("dj").value<tp::Currency>().toDouble(), form.AdvComboBox_ck->currentText(), form.memberId(),
                     form.Edit_hymc->text(), now.toString(QStringLiteral("yyyy-MM-dd")), v("bz"), form.ComboBox_jbr->currentText(), v("T_P_Unit"),
                     v("DZL"), U_Public::Chain_ID, U_Public::U_Name, v("ch"), v("ys"), v("pz"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        }
        t.commit();
    } catch (const tp::Exception& e) {
        tp::Msg::Info(kLocalPrefix + e.message());
        return false;
    }
    form.NextSheet();
    return true;
}

// Answers true only when the sale was stored and the sheet moved on. The payment check comes
// before anything is written, so a refused sale is left as it was.
bool holdSale(TForm1& form)
{
    if (form.paid.kind) {
        // a held sale would leave its payment behind
        tp::Msg::Info(QStringLiteral("本单已有扫码付款，请先结账！"));
        return false;
    }
    tp::BusyCursor busy;
    // Offline is the one state that stores locally; any other value of Net_zt goes to the server.
    return Net_zt == Offline ? holdOffline(form) : holdOnline(form);
}

// One command with two uses. The list opens only while the sheet has no lines, so a recall started
// from here does not replace a sale in progress.
void Gd_Qd(TForm1& form)
{
    if (!form.CDS_Ls.IsEmpty()) {
        holdSale(form);
        return;
    }
    TF_qd d(form, &form);
    d.exec();
}

// ---- the recall list ---------------------------------------------------------------------------------

TF_qd::TF_qd(TForm1& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(QStringLiteral("F_qd"));
    setWindowTitle(QStringLiteral("取单"));
    auto* l = new QVBoxLayout(this);
    auto* c = new QHBoxLayout;
    c->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    From = new QDateTimeEdit(this);
    To = new QDateTimeEdit(this);
    From->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    To->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    c->addWidget(From);
    c->addWidget(new QLabel(QStringLiteral("至"), this));
    c->addWidget(To);
    c->addWidget(new QLabel(QStringLiteral("单据号码："), this));
    Edit_djh = new QLineEdit(this);
    c->addWidget(Edit_djh);
    c->addWidget(new QLabel(QStringLiteral("经办人："), this));
    ComboBox_jbr = new QComboBox(this);
    // Entry 0 stands for no employee filter; query() adds the condition only for an index above 0,
    // so this entry has to stay first.
    ComboBox_jbr->addItem(QStringLiteral("所有员工"));
    for (int i = 0; i < form.ComboBox_jbr->count(); ++i)
        if (!form.ComboBox_jbr->itemText(i).isEmpty()) ComboBox_jbr->addItem(form.ComboBox_jbr->itemText(i));
    c->addWidget(ComboBox_jbr);
    auto* more = new QPushButton(QStringLiteral("更多查询"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would click one
    // of them. Here Enter is meant to recall the selected sale, through eventFilter.
    more->setAutoDefault(false);
    auto* menu = new QMenu(more);
    const QDate today = QDate::currentDate();
    const QTime endOfDay(23, 59, 59), early(0, 1, 1);
    // The actions copy today and the two times by value, so the periods keep counting from the day
    // the window was opened.
    menu->addAction(QStringLiteral("今天"), this, [=, this] { setPeriod(QDateTime(today, QTime(0, 0)), QDateTime(today, endOfDay)); });
    menu->addAction(QStringLiteral("昨天"), this, [=, this] { setPeriod(QDateTime(today.addDays(-1), early), QDateTime(today.addDays(-1), endOfDay)); });
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so this goes back to Monday: on a
    // Wednesday 1 - 3 gives two days back, on a Monday none.
    menu->addAction(QStringLiteral("本周"), this, [=, this] { setPeriod(QDateTime(today.addDays(1 - today.dayOfWeek()), early), QDateTime(today, endOfDay)); });
    menu->addAction(QStringLiteral("本月"), this, [=, this] { setPeriod(QDateTime(QDate(today.year(), today.month(), 1), early), QDateTime(today, endOfDay)); });
    menu->addAction(QStringLiteral("本年"), this, [=, this] { setPeriod(QDateTime(today.addDays(-365), early), QDateTime(today, endOfDay)); });
    menu->addAction(QStringLiteral("所有"), this, [=, this] { setPeriod(QDateTime(QDate(2000, 1, 1), early), QDateTime(today, endOfDay)); });
    more->setMenu(menu);
    c->addWidget(more);
    l->addLayout(c);
    l->addWidget(new QLabel(QStringLiteral("挂单记录"), this));
    Grid = new DBGridEh(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->setDataSet(&CDS_Head);
    Grid->setReadOnly(true);
    // With this policy Qt builds the right-click menu from the widget's own actions, so adding the
    // delete action to Grid is enough.
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* del = new QAction(QStringLiteral("删除记录"), Grid);
    Grid->addAction(del);
    connect(del, &QAction::triggered, this, &TF_qd::deleteSelected);
    l->addWidget(Grid, 1);
    GridLines = new DBGridEh(this);
    GridLines->setObjectName(QStringLiteral("DBGridEh2"));
    GridLines->setDataSet(&CDS_Lines);
    GridLines->setReadOnly(true);
    // the lists show their own columns only: the recall reads the others from the datasets
    const char* headCols[][2] = {{"djh", "单据号"}, {"Date_Time", "日期"}, {"W_Name", "仓库名称"}, {"Provide_id", "会员编号"},
                                 {"Provide_Name", "会员姓名"}, {"zje", "总金额"}};
    for (auto& c : headCols) Grid->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    const char* lineCols[][2] = {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Unit", "单位"}, {"dj", "原价"}, {"dzl", "折扣率"},
                                 {"zhj", "售价"}, {"sl", "销售数量"}, {"zje", "总金额"}, {"ch", "串号"}, {"ys", "颜色"}};
    for (auto& c : lineCols) GridLines->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    l->addWidget(GridLines, 1);
    auto* b = new QHBoxLayout;
    auto* take = new QPushButton(QStringLiteral("取单(F5)"), this);
    auto* quit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    take->setAutoDefault(false);
    quit->setAutoDefault(false);
    b->addWidget(take);
    b->addWidget(quit);
    l->addLayout(b);
    connect(take, &QPushButton::clicked, this, &TF_qd::recall);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TF_qd::recall);
    // Typing a number or picking an employee reruns the query at once. The two date boxes are not
    // connected, so a date changed by hand counts from the next query. The combo was filled before
    // this point, so filling it starts no query.
    connect(Edit_djh, &QLineEdit::textChanged, this, &TF_qd::query);
    connect(ComboBox_jbr, &QComboBox::currentIndexChanged, this, &TF_qd::query);
    // Keeps the lower list on the selected sale, whether the selection moved by mouse, by the
    // grid's keys or by the arrows in the number box.
    connect(&CDS_Head, &tp::ClientDataSet::currentChanged, this, &TF_qd::showLines);
    Edit_djh->installEventFilter(this);
    Grid->installEventFilter(this);
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
    // The first list covers today up to the moment the window opened.
    From->setDateTime(QDateTime(today, QTime(0, 0)));
    To->setDateTime(QDateTime::currentDateTime());
    query();
}

// The layouts are saved in the destructor body, while the grids still exist; QWidget deletes its
// children only afterwards.
TF_qd::~TF_qd() { U_Public::SaveGridLayouts(this); }

// Sets both ends before the single query, so no list is fetched for a half-changed period.
void TF_qd::setPeriod(const QDateTime& from, const QDateTime& to)
{
    From->setDateTime(from);
    To->setDateTime(to);
    query();
}

// Lists the current user's held sales in the period, one row per id. The values repeated on each
// line of a sale are reduced with max(), and the total is the sum of price, quantity and rate over
// its lines.
void TF_qd::query()
{
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The three-argument arg() fills all places in one pass, so a user name containing %2 is not
    // mistaken for a place. The times use the same format holdOffline writes to Temp_DateTime.
    QString sql = QStringLiteral("select id as djh, max(Date_Time) as Date_Time, max(W_Name) as W_Name, max(Provide_id) as Provide_id, "
                                 "max(Provide_Name) as Provide_Name, sum(dj*sl*dzl) as zje, max(Personnel_Name) as Personnel_Name "
                                 "from TempSheet where zt=41 and U_Name=%1 and Temp_DateTime>=%2 and Temp_DateTime<=%3")
                      .arg(QuotedStr(U_Public::U_Name), QuotedStr(From->dateTime().toString(fmt)), QuotedStr(To->dateTime().toString(fmt)));
    if (ComboBox_jbr->currentIndex() > 0) sql += QStringLiteral(" and Personnel_Name=%1").arg(QuotedStr(ComboBox_jbr->currentText()));
    if (!Edit_djh->text().isEmpty()) sql += QStringLiteral(" and id like %1%2").arg(U_Public::LikeStr(Edit_djh->text()), U_Public::LikeEscape);
    sql += QStringLiteral(" group by id order by id");
    if (!Select_SQL(sql, CDS_Head)) return;
    CDS_Head.First();
    // Called directly as well, so an empty result also closes the lines of the sale shown before.
    showLines();
}

// Loads the products of the selected sale, or closes the lower list when no sale is selected.
void TF_qd::showLines()
{
    if (CDS_Head.IsEmpty() || CDS_Head.RecNo() < 1) {
        CDS_Lines.Close();
        return;
    }
    const QString id = CDS_Head.FieldByName(QStringLiteral("djh")).AsString();
    // Price and rate come from the held row, while the name, unit, retail and member prices and
    // the p_jf fields come from PartBasic as it stands now. The columns the grid does not show are
    // needed by recall.
    if (!Select_SQL(QStringLiteral("select a.P_ID, b.P_Name, b.P_Unit, a.dj, a.dzl, a.dj*a.dzl as zhj, a.sl, a.dj*a.dzl*a.sl as zje, a.ch, a.ys, a.pz, "
                                   "a.bz, b.P_RetailPrice, b.P_Member_Price, b.Kc_SP, b.P_jf, b.P_jf_zt from TempSheet a join PartBasic b on b.P_ID=a.P_ID "
                                   "where a.id=%1 and a.zt=41")
                        .arg(QuotedStr(id)),
                    CDS_Lines))
        return;
}

// Rebuilds the selected sale on the till and closes the window with OK. The held rows are not
// deleted here; they stay until a new hold replaces them or they are deleted. Answers false, with
// the window left open, when nothing is selected.
bool TF_qd::recall()
{
    if (CDS_Head.IsEmpty() || CDS_Head.RecNo() < 1) return false;
    // Reads the lines again, so the copy is made from the table as it is now.
    showLines();
    tp::ClientDataSet& ls = m_form.CDS_Ls;
    m_form.NextSheet();
    // Set after NextSheet, so that the fresh sheet carries the held id.
    m_form.Temp_id = CDS_Head.FieldByName(QStringLiteral("djh")).AsString();
    m_form.ComboBox_jbr->setCurrentText(CDS_Head.FieldByName(QStringLiteral("Personnel_Name")).AsString());
    // findText gives -1 for a warehouse no longer in the list; the current choice then stays.
    const int w = m_form.AdvComboBox_ck->findText(CDS_Head.FieldByName(QStringLiteral("W_Name")).AsString());
    if (w >= 0) m_form.AdvComboBox_ck->setCurrentIndex(w);
    const QString held = m_form.Temp_id;
    for (CDS_Lines.First(); !CDS_Lines.Eof(); CDS_Lines.Next()) {
        auto f = [this](const char* n) { return CDS_Lines.FieldByName(QString::fromLatin1(n)); };
        auto g = [&ls](const char* n) { return ls.FieldByName(QString::fromLatin1(n)); };
        const tp::Currency dj = f("dj").AsCurrency();
        // A line held without a rate counts as full price; reading the null as a number could make
        // it free.
        const double rate = f("dzl").IsNull() ? 1.0 : f("dzl").AsFloat();
        const double q = f("sl").AsFloat();
        ls.Append();
        g("P_id").setAsString(f("P_ID").AsString());
        g("p_name").setAsString(f("P_Name").AsString());
        g("T_P_Unit").setAsString(f("P_Unit").AsString());
        g("dj").setAsCurrency(dj);
        g("DZL").setAsFloat(rate);
        g("zhj").setAsCurrency(dj * rate);
        g("sl").setAsFloat(q);
        // Starts from the same product as zhj: a price of 10.00 at rate 0.9 gives zhj 9.00, and a
        // quantity of 3 gives zje 27.00.
        g("zje").setAsCurrency((dj * rate) * q);
        g("Part_SL").setAsFloat(0);
        g("ch").setAsString(f("ch").AsString());
        g("ys").setAsString(f("ys").AsString());
        g("pz").setAsString(f("pz").AsString());
        g("bz").setAsString(f("bz").AsString().isEmpty() ? QStringLiteral("销售") : f("bz").AsString());
        g("spbz").setAsString(QString());
        g("sptj").setAsBoolean(false);
        g("P_RetailPrice").setAsCurrency(f("P_RetailPrice").AsCurrency());
        g("P_Member_Price").setAsCurrency(f("P_Member_Price").AsCurrency());
        g("kc_sp").setAsInteger(f("Kc_SP").AsInteger());
        g("p_jf").setAsInteger(f("P_jf").AsInteger());
        g("p_jf_zt").setAsBoolean(f("P_jf_zt").AsBoolean());
        g("Part_Class_jf").setAsInteger(0);
        ls.Post();
    }
    // Put back here and again after updateTotals, so the sale ends up with its held id whatever
    // the calls in between do to Temp_id.
    m_form.Temp_id = held;
    const QString member = CDS_Head.FieldByName(QStringLiteral("Provide_id")).AsString();
    if (!member.isEmpty()) m_form.OpenMember(member);
    // Comes after OpenMember, so the name stored with the sale is the one that remains in the box.
    m_form.Edit_hymc->setText(CDS_Head.FieldByName(QStringLiteral("Provide_Name")).AsString());
    m_form.updateTotals();
    m_form.Temp_id = held;
    accept();
    return true;
}

// Deletes the selected sale after a confirmation and reloads both lists. Answers false when
// nothing is selected, the user declines or the delete fails.
bool TF_qd::deleteSelected()
{
    if (CDS_Head.IsEmpty() || CDS_Head.RecNo() < 1) return false;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该挂单信息?"))) return false;
    const QString id = CDS_Head.FieldByName(QStringLiteral("djh")).AsString();
    // a held sale whose deletion failed stays listed
    if (!Exec_SQL(tp::Statements::till::heldSaleDelete, {id})) return false;
    query();
    return true;
}

// Watches the number box and the upper grid. Enter recalls from either one and goes no further. Up
// and Down in the number box move the selection, so a sale can be picked without leaving the box;
// in the grid they keep their usual effect.
bool TF_qd::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) { recall(); return true; }
        if (o == Edit_djh && k == Qt::Key_Up) { CDS_Head.Prior(); return true; }
        if (o == Edit_djh && k == Qt::Key_Down) { CDS_Head.Next(); return true; }
    }
    return QDialog::eventFilter(o, e);
}

// F5 does the same as the recall button. Other keys go on to QDialog, which closes the window on
// Esc.
void TF_qd::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) { recall(); return; }
    QDialog::keyPressEvent(e);
}

} // namespace pos
