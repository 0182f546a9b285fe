/*
 * Lists goods whose summed stock is outside their limits and acts on that list. Query fills CDS_BJ
 * with one row per alarm; the grid, changeLimit and generate all work on those rows, so goods left
 * out by the filter get no document. changeLimit opens TF_KC_BJSL on the current row and queries
 * again after OK. generate asks through TF_KC_BJDJ, then has saveDocument walk CDS_BJ once per
 * alarm kind, build lines and header in CDS_Lines and CDS_Head, and send both to the server.
 */
#include "TF_KC_BJ.h"

#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsInventory.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using inv::button;
using inv::named;

namespace {
const QString kcBJSection = QStringLiteral("F_KC_BJ");
// These captions are data as well as text: Query writes one of them into lx, and changeLimit and
// saveDocument compare lx with them to tell the two limits apart. They stand between single quotes
// in the SQL, so neither may contain a quote.
const QString Above = QStringLiteral("超出上限");
const QString Below = QStringLiteral("超出下限");
} // namespace

TF_KC_BJ::TF_KC_BJ(QWidget* parent) : TDockForm(parent)
{
    setObjectName(kcBJSection);
    setWindowTitle(QStringLiteral("库存报警"));
    CDS_BJ = new tp::ClientDataSet(QStringLiteral("CDS_BJ"), this);
    CDS_Lines = new tp::ClientDataSet(QStringLiteral("CDS_Lines"), this);
    CDS_Head = new tp::ClientDataSet(QStringLiteral("CDS_Head"), this);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("导出"), QStringLiteral("快捷键是：F2"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("打印"), QStringLiteral("快捷键是：F3"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("生成单据"), QStringLiteral("快捷键是：F5"));
    SpeedButton4 = button("SpeedButton4", QStringLiteral("修改数量"), QStringLiteral("快捷键是：F4"));
    SpeedButton5 = button("SpeedButton5", QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));
    AdvEdit1 = named(new QLineEdit, "AdvEdit1");
    AdvComboBox1 = named(new QComboBox, "AdvComboBox1");
    AdvComboBox1->addItems({QStringLiteral("所有报警"), QStringLiteral("上限报警"), QStringLiteral("下限报警")});
    AdvComboBox1->setCurrentIndex(0);
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    DBGridEh1 = named(new DBGridEh, "DBGridEh1");
    DBGridEh1->setDataSet(CDS_BJ);
    for (const auto& [f, t] : QList<std::pair<const char*, const char*>>{
             {"p_id", "商品编码"}, {"p_name", "商品名称"}, {"P_Unit", "单位"}, {"P_Type", "规格"}, {"sl", "库存数量"},
             {"P_StockUp", "库存上限"}, {"P_StockDown", "库存下限"}, {"lx", "报警类型"}})
        DBGridEh1->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh1->setFooter(QStringLiteral("p_id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("p_name"), FooterValueType::Count);
    StatusBar1 = named(new QLabel(QStringLiteral("  F2-导出 F3-打印 F4-修改数量 F5-生成单据 Esc-退出")), "StatusBar1");

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5}) tools->addWidget(b);
    tools->addStretch();
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("商品编码或名称：")));
    filter->addWidget(AdvEdit1);
    filter->addWidget(new QLabel(QStringLiteral("报警类型：")));
    filter->addWidget(AdvComboBox1);
    filter->addWidget(BitBtn1);
    filter->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(tools);
    v->addLayout(filter);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("导    出"), this, [this] { U_Public::SaveExcel(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("打    印"), this, [this] { U_Public::PrintGrid(DBGridEh1, QStringLiteral("库存报警")); });
    PopupMenu1->addAction(QStringLiteral("修改数量"), this, &TF_KC_BJ::changeLimit);
    PopupMenu1->addAction(QStringLiteral("生成单据"), this, &TF_KC_BJ::generate);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates, so the viewport has to map it; mapped by the
    // grid, the menu would open too high by the height of the column titles.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_KC_BJ::changeLimit);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh1); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh1, QStringLiteral("库存报警")); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_KC_BJ::generate);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_KC_BJ::changeLimit);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_KC_BJ::close);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_KC_BJ::Query);
    AdvEdit1->installEventFilter(this);
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
    // The type box is connected only after this first load. From then on a new type queries at
    // once, while a typed code or name waits for Enter or the button.
    Query();
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TF_KC_BJ::Query);
}

// Rebuilds the whole list from the two filter controls. A blank text sets no condition; otherwise
// one of P_ID, P_Name, P_NameShort and P_Tm has to match. The cursor ends on the first row, so an
// earlier selection is not kept.
void TF_KC_BJ::Query()
{
    tp::BusyCursor busy;
    QString text;
    const QString typed = AdvEdit1->text().trimmed();
    if (!typed.isEmpty()) {
        const QString like = U_Public::LikeStr(typed);
        text = QStringLiteral(" and (b.P_ID like %1%2 or b.P_Name like %1%2 or b.P_NameShort like %1%2 or b.P_Tm like %1%2)")
                   .arg(like, U_Public::LikeEscape);
    }
    // the total over every Stock row of the goods, every warehouse of every branch
    const QString part = QStringLiteral("select a.p_id as p_id,b.P_Name as p_name,b.P_Unit,b.P_Type,a.sl,b.P_StockUp,b.P_StockDown,'%1' as lx,"
                                        "b.Lately_PurchasePrice,b.P_Tm as P_TM,%2 as px from (select P_ID as p_id,sum(Part_SL) as sl"
                                        " from Stock group by P_ID) a join PartBasic b on a.p_id=b.P_ID where %3");
    // The text condition is joined on after arg has run, so a percent sign with a digit in the
    // typed text is not taken for a placeholder. A limit of 0 means no limit, and stock equal to
    // its limit raises no alarm: with an upper limit of 100, a stock of 100 is not listed and 101
    // is.
    const QString above = part.arg(Above, QStringLiteral("0"), QStringLiteral("b.P_StockUp<>0 and a.sl>b.P_StockUp")) + text;
    const QString below = part.arg(Below, QStringLiteral("1"), QStringLiteral("b.P_StockDown<>0 and a.sl<b.P_StockDown")) + text;
    QString sql;
    switch (AdvComboBox1->currentIndex()) {
    case 1: sql = above; break;
    case 2: sql = below; break;
    default: sql = above + QStringLiteral(" union all ") + below; break;
    }
    // px is 0 for excesses and 1 for shortfalls, which puts the excesses first, each group in
    // order of goods code.
    U_Public::Select_SQL(sql + QStringLiteral(" order by px,p_id"), *CDS_BJ);
    if (CDS_BJ->Active() && !CDS_BJ->IsEmpty()) CDS_BJ->First();
}

// Works on the current row. The alarm kind in lx decides which limit is edited, so a row above its
// upper limit offers just that one.
void TF_KC_BJ::changeLimit()
{
    if (!CDS_BJ->Active() || CDS_BJ->IsEmpty()) return;
    auto f = [this](const char* n) { return CDS_BJ->FieldByName(QString::fromLatin1(n)); };
    const bool upper = f("lx").AsString() == Above;
    TF_KC_BJSL dlg(f("p_id").AsString(), f("p_name").AsString(), f("sl").AsFloat(), upper,
                   upper ? f("P_StockUp").AsInteger() : f("P_StockDown").AsInteger(), this);
    // A new limit can end the alarm, so the list is read again instead of patching the row.
    if (dlg.exec() == QDialog::Accepted) Query();
}

// Turns the rows of one alarm kind into the lines of one document. The walk leaves the cursor of
// CDS_BJ at the end; generate puts it back.
bool TF_KC_BJ::saveDocument(int zt, const QString& kind)
{
    // CDS_Lines serves both kinds in turn and is declared anew on each call; the test for an empty
    // set below counts on no lines being left from the call before.
    tp::doc::declare(*CDS_Lines, tp::doc::lineFields());
    auto f = [this](const char* n) { return CDS_BJ->FieldByName(QString::fromLatin1(n)); };
    for (CDS_BJ->First(); !CDS_BJ->Eof(); CDS_BJ->Next()) {
        if (f("lx").AsString() != kind) continue;
        const double total = f("sl").AsFloat();
        // The quantity brings the stock back to its limit: stock 3 with a lower limit of 10 gives
        // 7 to buy, stock 120 with an upper limit of 100 gives 20 to return. The comparisons in
        // Query are strict, so the result is above zero.
        const double sl = kind == Below ? f("P_StockDown").AsFloat() - total : total - f("P_StockUp").AsFloat();
        CDS_Lines->Append();
        CDS_Lines->FieldByName(QStringLiteral("P_ID")).setAsString(f("p_id").AsString());
        CDS_Lines->FieldByName(QStringLiteral("P_Name")).setAsString(f("p_name").AsString());
        CDS_Lines->FieldByName(QStringLiteral("T_P_Unit")).setAsString(f("P_Unit").AsString());
        CDS_Lines->FieldByName(QStringLiteral("dj")).setAsFloat(f("Lately_PurchasePrice").AsFloat());
        CDS_Lines->FieldByName(QStringLiteral("sl")).setAsFloat(sl);
        CDS_Lines->FieldByName(QStringLiteral("zje")).setAsFloat(0);
        for (const char* e : {"bz", "ys", "ch", "pz", "p_gn"}) CDS_Lines->FieldByName(QString::fromLatin1(e)).setAsString(QString());
        CDS_Lines->FieldByName(QStringLiteral("Kc_SP")).setAsInteger(0);
        CDS_Lines->FieldByName(QStringLiteral("dzl")).setAsFloat(1);
        CDS_Lines->Post();
    }
    if (CDS_Lines->IsEmpty()) return true; // no document without lines
    tp::doc::StockHeader h;
    // Only date and remark are filled. The stock is a sum over warehouses, so no single warehouse
    // follows from it, and none is set here.
    h.rq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    h.remark = QStringLiteral("报警生成单据");
    tp::doc::buildStockTempHeader(h, zt, *CDS_Head);
    return U_Public::ServerCall(U_Public::ServerPrefix, [this](TServerMethods1Client& s) {
        return U_Public::Send(s, &TServerMethods1Client::Save_Temp_Dj, CDS_Lines->Data(), CDS_Head->Data());
    });
}

// Returns false when the list is empty, the user declines or a save fails. With the type box on
// one kind, the other kind finds no rows and counts as done, so a single document is made.
bool TF_KC_BJ::generate()
{
    if (!CDS_BJ->Active() || CDS_BJ->IsEmpty()) return false;
    TF_KC_BJDJ confirm(this);
    if (confirm.exec() != QDialog::Accepted) return false;
    // saveDocument scrolls the very set the grid shows, so the record number is kept and restored,
    // after a failure too.
    const int keep = CDS_BJ->RecNo();
    // The order matters: the return is tried only once the receipt was saved or had no lines.
    const bool ok = saveDocument(2, Below) && saveDocument(3, Above);
    if (keep > 0 && keep <= CDS_BJ->RecordCount()) CDS_BJ->setRecNo(keep);
    if (ok) tp::Msg::Info(QStringLiteral("保存完成！"), tp::Msg::CaptionQuestion);
    return ok;
}

bool TF_KC_BJ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Covers Enter on the main keys and on the keypad. Returning true ends the key here, so
        // neither the box nor the form sees it.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Query();
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

void TF_KC_BJ::keyPressEvent(QKeyEvent* event)
{
    // Only bare keys count, so Alt+F4 does not open the limit dialog. Esc is not handled here and
    // goes on to TDockForm.
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F2: U_Public::SaveExcel(DBGridEh1); return;
        case Qt::Key_F3: U_Public::PrintGrid(DBGridEh1, QStringLiteral("库存报警")); return;
        case Qt::Key_F4: changeLimit(); return;
        case Qt::Key_F5: generate(); return;
        default: break;
        }
    }
    TDockForm::keyPressEvent(event);
}

void TF_KC_BJ::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }

TF_KC_BJSL::TF_KC_BJSL(const QString& pid, const QString& name, double stock, bool upper, int limit, QWidget* parent)
    : QDialog(parent), m_pid(pid), m_upper(upper)
{
    setObjectName(QStringLiteral("F_KC_BJSL"));
    setWindowTitle(upper ? QStringLiteral("修改库存上限") : QStringLiteral("修改库存下限"));
    Label_name = named(new QLabel(name), "Label_name");
    // Fifteen digits keep large stocks readable: the default six would turn 1234567 into
    // 1.23457e+06.
    Label_sl = named(new QLabel(QString::number(stock, 'g', 15)), "Label_sl");
    Label_limit = named(new QLabel(QString::number(limit)), "Label_limit");
    AdvEdit1 = named(new QLineEdit(QString::number(limit)), "AdvEdit1");
    // The range fits an int, so toInt in confirm cannot overflow on text the validator accepts. 0
    // is allowed and switches the alarm off, as Query skips limits of 0.
    AdvEdit1->setValidator(new QIntValidator(0, 999999999, AdvEdit1));
    tp::selectOnEntry(AdvEdit1);
    Button1 = button("Button1", QStringLiteral("确定"));
    Button2 = button("Button2", QStringLiteral("退出"));
    auto* g = new QVBoxLayout(this);
    const QList<std::pair<QString, QWidget*>> rows{{QStringLiteral("商品名称："), Label_name},
                                                   {QStringLiteral("库存数量："), Label_sl},
                                                   {upper ? QStringLiteral("库存上限：") : QStringLiteral("库存下限："), Label_limit},
                                                   {upper ? QStringLiteral("输入库存上限：") : QStringLiteral("输入库存下限："), AdvEdit1}};
    for (const auto& [caption, w] : rows) {
        auto* r = new QHBoxLayout;
        r->addWidget(new QLabel(caption));
        r->addWidget(w, 1);
        g->addLayout(r);
    }
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button1);
    b->addWidget(Button2);
    g->addLayout(b);
    AdvEdit1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TF_KC_BJSL::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_KC_BJSL::confirm()
{
    bool ok = false;
    const int n = AdvEdit1->text().trimmed().toInt(&ok);
    // The validator tolerates an empty box while typing, and the event filter takes Enter before
    // the box can check it, so an empty text gets as far as this test.
    if (!ok || n < 0) {
        tp::Msg::Info(QStringLiteral("请输入正确的数量！"));
        AdvEdit1->setFocus();
        return;
    }
    {
        tp::BusyCursor busy;
        // a failed statement is reported by Exec_SQL; the dialog closes either way
        namespace st = tp::Statements::inventory;
        // The new limit comes before the goods code; this order has to fit the parameters of both
        // statements.
        U_Public::Exec_SQL(m_upper ? st::stockUpperSet : st::stockLowerSet, {n, m_pid});
    }
    accept();
}

bool TF_KC_BJSL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Taking the key here keeps it from travelling on to the dialog, where Enter can click the
        // default button and run confirm a second time.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only explains and asks; generate does the saving after OK.
TF_KC_BJDJ::TF_KC_BJDJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_KC_BJDJ"));
    setWindowTitle(QStringLiteral("生成相应的单据"));
    Button1 = button("Button1", QStringLiteral("确定"));
    Button2 = button("Button2", QStringLiteral("退出"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("报警结果将生成采购入库单（低于下限的商品）和采购退货单（超出上限的商品），\n"
                                           "以临时单据保存，请在采购入库或采购退货窗口用“打开”功能调出。")));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button1);
    b->addWidget(Button2);
    v->addLayout(b);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}
