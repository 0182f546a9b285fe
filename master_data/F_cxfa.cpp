/*
 * Drives a three-page form for sales promotions: special prices per goods item, gift rules, and
 * the log of price changes. Each page builds its own SQL text from its search fields and loads it
 * into its own data set. On the first two pages a move of the current row also refreshes a detail
 * grid: for goods through a short timer and a server call, for rules through a direct query.
 * Editing happens in separate dialogs, and after an accepted one the list is queried again and,
 * for a single record, the cursor is put back on it by its key.
 */
#include "F_cxfa.h"
#include "MasterCommon.h"

#include "F_cxfa_set.h"
#include "F_pltj.h"
#include "F_selectcxsp.h"
#include "PromoValidity.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The button takes no focus, so a click leaves the cursor in the search field or grid where the
// user was working. The caption is a UTF-8 literal, hence fromUtf8.
QPushButton* command(QWidget* parent, const char* name, const char* text)
{
    QPushButton* b = Picker::button(parent, name, QString::fromUtf8(text));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

using md::edit;

using md::date;

// Columns appear in the order of the list, each pair being field name and title. The grid is
// read-only because rows are changed through the dialogs, not in place.
DBGridEh* grid(QWidget* parent, const char* name, tp::ClientDataSet* ds, const QList<std::pair<const char*, const char*>>& cols)
{
    auto* g = new DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSet(ds);
    g->setReadOnly(true);
    for (const auto& [f, t] : cols) g->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    return g;
}

// " and (c1 like T or c2 like T ...)" for a search text as typed; nothing for a blank one
QString searchCondition(const QString& typed, const QStringList& columns)
{
    // Only the test trims; the pattern keeps the text as typed. For columns A and B and a pattern
    // L the result is " and (A like L or B like L)". It begins with "and", so the caller's query
    // must already have a where clause. The parentheses matter: without them the "or" would undo
    // the earlier conditions, and a match on B would bring in goods that P_StopUse=0 is meant to
    // keep out.
    if (typed.trimmed().isEmpty()) return {};
    const QString like = U_Public::LikeStr(typed) + U_Public::LikeEscape;
    QStringList ors;
    for (const QString& c : columns) ors << c + QStringLiteral(" like ") + like;
    return QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace

// Builds the three pages first and connects the signals afterwards, when the data sets, grids and
// buttons they refer to exist. None of the page queries is started here, so the lists stay empty
// until the user searches.
TF_cxfa::TF_cxfa(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_cxfa"));
    setWindowTitle(QStringLiteral("促销方案"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- page 1: promotional prices ----
    auto* p1 = new QWidget(PageControl1);
    AdvEditBtn1 = edit(p1, "AdvEditBtn1");
    // Shows the name of the chosen category only. The filter itself is held in SelectID, and
    // takeCategory changes both together, so typing here would have no effect on the query.
    AdvEditBtn1->setReadOnly(true);
    AdvEditBtn1->setText(QStringLiteral("所有类型"));
    Button_Class = command(p1, "Button_Class", "...");
    Edit1 = edit(p1, "Edit1");
    Edit1->setToolTip(QStringLiteral("可以输入商品编码、名称、拼音简码查询。快捷键是：F2"));
    SpeedButton_Query1 = command(p1, "SpeedButton_Query1", "查询");
    Button_Tj = command(p1, "Button_Tj", "调价");
    Button_Print1 = command(p1, "Button_Print1", "打印");
    Button_Exit1 = command(p1, "Button_Exit1", "退出");
    Panel_Class = new QWidget(p1);
    Panel_Class->setObjectName(QStringLiteral("Panel_Class"));
    RzTreeView1 = new QTreeWidget(Panel_Class);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    Button_ClassOk = command(Panel_Class, "Button_ClassOk", "确定");
    Button_ClassCancel = command(Panel_Class, "Button_ClassCancel", "取消");
    {
        auto* v = new QVBoxLayout(Panel_Class);
        v->addWidget(RzTreeView1, 1);
        auto* b = new QHBoxLayout;
        b->addWidget(Button_ClassOk);
        b->addWidget(Button_ClassCancel);
        v->addLayout(b);
    }
    Panel_Class->hide();
    CDS_Goods = new tp::ClientDataSet(QStringLiteral("CDS_Goods"), this);
    DBGridEh1 = grid(p1, "DBGridEh1", CDS_Goods,
                     {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Unit", "单位"}, {"P_Type", "规格"}, {"P_Brand", "型号"},
                      {"cx", "商品类型"}, {"P_tm", "条码"}, {"P_TradePrice1", "批发价格1"}, {"P_TradePrice2", "批发价格2"},
                      {"P_TradePrice3", "批发价格3"}, {"P_RetailPrice", "零售价"}, {"P_Member_Price", "会员价"}, {"dzl", "零售折扣"},
                      {"sptj", "是否特价"}, {"tjje", "普通特价"}, {"hytjje", "会员特价"}});
    DBGridEh1->setColumnKind({"P_TradePrice1", "P_TradePrice2", "P_TradePrice3", "P_RetailPrice", "P_Member_Price", "tjje", "hytjje"}, ColumnKind::Money);
    for (const char* f : {"P_TradePrice1", "P_TradePrice2", "P_TradePrice3"}) DBGridEh1->setColumnVisible(QString::fromLatin1(f), false);
    DBGridEh1->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    CDS_Sptjmx = new tp::ClientDataSet(QStringLiteral("CDS_Sptjmx"), this);
    DBGridEh2 = grid(p1, "DBGridEh2", CDS_Sptjmx,
                     {{"hylx", "会员类型名称"}, {"spmc", "商品名称"}, {"lsj", "零售价"}, {"hyj", "会员价"}, {"lszk", "零售折扣"},
                      {"hyzk", "会员折扣"}, {"hyzkfa", "会员折扣方案"}, {"hydjzk", "会员等级分类折扣"}, {"sptj", "特价商品"},
                      {"pttj", "普通特价"}, {"hytj", "会员特价"}, {"zzzk", "最终折扣"}, {"zzsj", "最终售价"}});
    DBGridEh2->setColumnKind({"lsj", "hyj", "pttj", "hytj", "zzsj"}, ColumnKind::Money);
    {
        auto* v = new QVBoxLayout(p1);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("商品类型："), p1));
        bar->addWidget(AdvEditBtn1);
        bar->addWidget(Button_Class);
        bar->addWidget(new QLabel(QStringLiteral("商品编码或名称："), p1));
        bar->addWidget(Edit1, 1);
        bar->addWidget(SpeedButton_Query1);
        bar->addWidget(Button_Tj);
        bar->addWidget(Button_Print1);
        bar->addWidget(Button_Exit1);
        v->addLayout(bar);
        auto* notes = new QHBoxLayout;
        notes->addWidget(new QLabel(QStringLiteral("本价格设置只针对POS销售。\r\n可以使用Shift或Ctrl键选择多个商品。"), p1));
        // An example of the rule in this note: at a retail price of 100 and a discount of 0.8 a
        // non-member pays 80. If the item is on special at 75, with a member special of 70, the
        // non-member pays 75 and the member 70. The form does not work these prices out; the
        // figures in DBGridEh2 come from the server through ShowDetail.
        notes->addWidget(new QLabel(QStringLiteral("非特价商品时非会员最终售价=零售价*零售折扣；特价商品时非会员最终售价=普通特价，会员的最终售价=会员特价"), p1), 1);
        v->addLayout(notes);
        auto* split = new QSplitter(Qt::Vertical, p1);
        auto* top = new QSplitter(split);
        top->addWidget(Panel_Class);
        top->addWidget(DBGridEh1);
        top->setStretchFactor(1, 1);
        split->addWidget(top);
        split->addWidget(DBGridEh2);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 1);
        v->addWidget(split, 1);
    }
    PageControl1->addTab(p1, QStringLiteral("促销价格设置"));

    // ---- page 2: gift rules ----
    auto* p2 = new QWidget(PageControl1);
    Button_Add2 = command(p2, "Button_Add2", "添加");
    Button_Change2 = command(p2, "Button_Change2", "修改");
    Button_Del2 = command(p2, "Button_Del2", "删除");
    Button_Export2 = command(p2, "Button_Export2", "导出");
    Button_Print2 = command(p2, "Button_Print2", "打印");
    Button_Exit2 = command(p2, "Button_Exit2", "退出");
    DateTimePicker1 = date(p2, "DateTimePicker1");
    DateTimePicker2 = date(p2, "DateTimePicker2");
    Button_More2 = command(p2, "Button_More2", "更多查询");
    Edit2 = edit(p2, "Edit2");
    SpeedButton_Query2 = command(p2, "SpeedButton_Query2", "查询");
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用设置"), p2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CDS_Cxfa = new tp::ClientDataSet(QStringLiteral("CDS_Cxfa"), this);
    DBGridEh3 = grid(p2, "DBGridEh3", CDS_Cxfa,
                     {{"rq", "设置日期"}, {"p_id", "商品编号"}, {"p_name", "商品名称"}, {"P_Unit", "单位"}, {"P_RetailPrice", "零售价"},
                      {"ksrq", "开始日期"}, {"jzrq", "截止日期"}, {"zt", "是否启用"}, {"zsfs", "赠送方式"}, {"u_name", "操作员"},
                      {"bz", "备注"}});
    DBGridEh3->setColumnKind(QStringLiteral("P_RetailPrice"), ColumnKind::Money);
    DBGridEh3->setFooter(QStringLiteral("rq"), FooterValueType::Count);
    Label_RuleName = new QLabel(p2);
    Label_RuleName->setObjectName(QStringLiteral("Label_RuleName"));
    Label_RuleZsfs = new QLabel(p2);
    Label_RuleZsfs->setObjectName(QStringLiteral("Label_RuleZsfs"));
    CDS_Cxfamx = new tp::ClientDataSet(QStringLiteral("CDS_Cxfamx"), this);
    DBGridEh4 = grid(p2, "DBGridEh4", CDS_Cxfamx,
                     {{"p_id", "商品编号"}, {"p_name", "商品名称"}, {"P_Unit", "单位"}, {"P_RetailPrice", "零售价"}, {"zssl", "赠送数量"},
                      {"bz", "备注"}});
    DBGridEh4->setFooter(QStringLiteral("zssl"), FooterValueType::Sum);
    DBGridEh4->setColumnKind(QStringLiteral("P_RetailPrice"), ColumnKind::Money);
    {
        auto* v = new QVBoxLayout(p2);
        auto* bar = new QHBoxLayout;
        for (QPushButton* b : {Button_Add2, Button_Change2, Button_Del2, Button_Export2, Button_Print2, Button_Exit2}) bar->addWidget(b);
        bar->addStretch(1);
        v->addLayout(bar);
        auto* q = new QHBoxLayout;
        q->addWidget(new QLabel(QStringLiteral("查询日期："), p2));
        q->addWidget(DateTimePicker1);
        q->addWidget(new QLabel(QStringLiteral("至"), p2));
        q->addWidget(DateTimePicker2);
        q->addWidget(Button_More2);
        q->addWidget(new QLabel(QStringLiteral("商品编号或名称："), p2));
        q->addWidget(Edit2, 1);
        q->addWidget(SpeedButton_Query2);
        q->addWidget(CheckBox1);
        v->addLayout(q);
        v->addWidget(DBGridEh3, 3);
        auto* d = new QHBoxLayout;
        d->addWidget(new QLabel(QStringLiteral("该商品赠送明细"), p2));
        d->addWidget(new QLabel(QStringLiteral("商品名称："), p2));
        d->addWidget(Label_RuleName);
        d->addWidget(new QLabel(QStringLiteral("赠送方式："), p2));
        d->addWidget(Label_RuleZsfs);
        d->addStretch(1);
        v->addLayout(d);
        v->addWidget(DBGridEh4, 1);
    }
    PageControl1->addTab(p2, QStringLiteral("买一送一设置"));

    // ---- page 3: change log ----
    auto* p3 = new QWidget(PageControl1);
    Button_Export3 = command(p3, "Button_Export3", "导出");
    Button_Print3 = command(p3, "Button_Print3", "打印");
    Button_Exit3 = command(p3, "Button_Exit3", "退出");
    DateTimePicker3 = date(p3, "DateTimePicker3");
    DateTimePicker4 = date(p3, "DateTimePicker4");
    Button_More3 = command(p3, "Button_More3", "更多查询");
    Edit3 = edit(p3, "Edit3");
    SpeedButton_Query3 = command(p3, "SpeedButton_Query3", "查询");
    CDS_Log = new tp::ClientDataSet(QStringLiteral("CDS_Log"), this);
    DBGridEh5 = grid(p3, "DBGridEh5", CDS_Log,
                     {{"rq", "调价日期"}, {"p_id", "商品编号"}, {"p_name", "商品名称"}, {"u_name", "操作员"}, {"bz", "备注"}});
    DBGridEh5->setFooter(QStringLiteral("rq"), FooterValueType::Count);
    {
        auto* v = new QVBoxLayout(p3);
        auto* bar = new QHBoxLayout;
        for (QPushButton* b : {Button_Export3, Button_Print3, Button_Exit3}) bar->addWidget(b);
        bar->addStretch(1);
        v->addLayout(bar);
        auto* q = new QHBoxLayout;
        q->addWidget(new QLabel(QStringLiteral("查询日期："), p3));
        q->addWidget(DateTimePicker3);
        q->addWidget(new QLabel(QStringLiteral("至"), p3));
        q->addWidget(DateTimePicker4);
        q->addWidget(Button_More3);
        q->addWidget(new QLabel(QStringLiteral("商品编号或名称："), p3));
        q->addWidget(Edit3, 1);
        q->addWidget(SpeedButton_Query3);
        v->addLayout(q);
        v->addWidget(DBGridEh5, 1);
    }
    PageControl1->addTab(p3, QStringLiteral("促销查询"));
    (new QVBoxLayout(this))->addWidget(PageControl1);

    // ---- behaviour: page 1 ----
    connect(SpeedButton_Query1, &QPushButton::clicked, this, &TF_cxfa::QueryGoods);
    connect(Button_Tj, &QPushButton::clicked, this, &TF_cxfa::AdjustPrices);
    connect(Button_Print1, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh1, QStringLiteral("商品促销价格表")); });
    for (QPushButton* b : {Button_Exit1, Button_Exit2, Button_Exit3}) connect(b, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_cxfa::AdjustPrices);
    // The same button opens and closes the tree. Closing it this way, like Button_ClassCancel,
    // leaves SelectID and the goods list alone; only takeCategory applies a choice.
    connect(Button_Class, &QPushButton::clicked, this, [this] { Panel_Class->setVisible(!Panel_Class->isVisible()); });
    connect(Button_ClassOk, &QPushButton::clicked, this, &TF_cxfa::takeCategory);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_cxfa::takeCategory);
    connect(Button_ClassCancel, &QPushButton::clicked, Panel_Class, &QWidget::hide);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("调整价格"), this, &TF_cxfa::AdjustPrices);
    PopupMenu1->addAction(QStringLiteral("打印"), this, [this] { U_Public::PrintGrid(DBGridEh1, QStringLiteral("商品促销价格表")); });
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("退出"), this, &QWidget::close);
    // Qt emits customContextMenuRequested only under this policy. For a scrolling view the
    // position is relative to the viewport, so it is the viewport that maps it to the screen;
    // mapping through the grid would shift the menu by the header.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });
    Timer_Detail = new QTimer(this);
    Timer_Detail->setObjectName(QStringLiteral("Timer_Detail"));
    Timer_Detail->setSingleShot(true);
    // Starting a running timer begins its 150 ms again. With a key repeat of 30 ms the timer is
    // restarted at each row and runs out once, 150 ms after the last move.
    Timer_Detail->setInterval(150);
    connect(Timer_Detail, &QTimer::timeout, this, &TF_cxfa::ShowDetail);
    // a key held down through the list asks the server only where it stops
    connect(CDS_Goods, &tp::ClientDataSet::currentChanged, this, [this] {
        // saveBatch sets this flag while it collects the marked rows, so that no detail request is
        // started from there.
        if (m_batchRunning) return;
        // An empty list needs no server call, so the detail is cleared at once. The timer is
        // stopped as well, since a start from an earlier row may still be pending.
        if (!CDS_Goods->Active() || CDS_Goods->IsEmpty()) {
            Timer_Detail->stop();
            if (CDS_Sptjmx->Active()) CDS_Sptjmx->EmptyDataSet();
            return;
        }
        Timer_Detail->start();
    });
    // Edit1 has no returnPressed connection, unlike Edit2 and Edit3: its Enter key and arrows, and
    // Enter in the goods grid, are handled in eventFilter.
    Edit1->installEventFilter(this);
    DBGridEh1->installEventFilter(this);

    // ---- page 2 ----
    connect(SpeedButton_Query2, &QPushButton::clicked, this, &TF_cxfa::QueryRules);
    connect(Edit2, &QLineEdit::returnPressed, this, &TF_cxfa::QueryRules);
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_cxfa::QueryRules);
    connect(Button_Add2, &QPushButton::clicked, this, &TF_cxfa::AddRule);
    connect(Button_Change2, &QPushButton::clicked, this, &TF_cxfa::ChangeRule);
    connect(DBGridEh3, &QAbstractItemView::doubleClicked, this, &TF_cxfa::ChangeRule);
    connect(Button_Del2, &QPushButton::clicked, this, &TF_cxfa::DeleteRule);
    connect(Button_Export2, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh3); });
    connect(Button_Print2, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh3, QStringLiteral("买一送一设置")); });
    connect(CDS_Cxfa, &tp::ClientDataSet::currentChanged, this, &TF_cxfa::ruleChanged);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh3); });
    PopupMenu2->addAction(QStringLiteral("添加"), this, &TF_cxfa::AddRule);
    PopupMenu2->addAction(QStringLiteral("修改"), this, &TF_cxfa::ChangeRule);
    PopupMenu2->addAction(QStringLiteral("删除"), this, &TF_cxfa::DeleteRule);
    QMenu* state = PopupMenu2->addMenu(QStringLiteral("是否启用"));
    N_Enable = state->addAction(QStringLiteral("启用"), this, [this] { SetRuleState(true); });
    N_Disable = state->addAction(QStringLiteral("禁用"), this, [this] { SetRuleState(false); });
    N_Enable->setCheckable(true);
    N_Disable->setCheckable(true);
    PopupMenu2->addAction(QStringLiteral("导出"), this, [this] { U_Public::SaveExcel(DBGridEh3); });
    PopupMenu2->addAction(QStringLiteral("打印"), this, [this] { U_Public::PrintGrid(DBGridEh3, QStringLiteral("买一送一设置")); });
    // Qt flips a checkable action by itself when it is clicked, so the two marks are set from the
    // current rule each time the menu opens. Any zt other than 0 counts as enabled. With no rule
    // at all the mark stands on the disabled entry.
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] {
        const bool on = CDS_Cxfa->Active() && !CDS_Cxfa->IsEmpty() && CDS_Cxfa->FieldByName(QStringLiteral("zt")).AsInteger() != 0;
        N_Enable->setChecked(on);
        N_Disable->setChecked(!on);
    });
    DBGridEh3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(DBGridEh3->viewport()->mapToGlobal(pos)); });
    Button_More2->setMenu(dateMenu(DateTimePicker1, DateTimePicker2, SpeedButton_Query2));

    // ---- page 3 ----
    connect(SpeedButton_Query3, &QPushButton::clicked, this, &TF_cxfa::QueryLog);
    connect(Edit3, &QLineEdit::returnPressed, this, &TF_cxfa::QueryLog);
    connect(Button_Export3, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh5); });
    connect(Button_Print3, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh5, QStringLiteral("商品促销记录表")); });
    Button_More3->setMenu(dateMenu(DateTimePicker3, DateTimePicker4, SpeedButton_Query3));

    // ---- opening ----
    CategoryTrees::copyTo(CategoryTrees::Kind::Goods, RzTreeView1);
    // The first top-level node is opened so that its children are visible at once; the count check
    // covers a tree that was copied empty.
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    U_Public::SetDBGrid(this);
    // Lets Shift and Ctrl mark several goods, which is what leads AdjustPrices to its batch
    // branch.
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The counterpart of SaveGridLayouts. It runs after the columns and their default visibility
    // have been set up, so there is something for a stored layout to apply to.
    U_Public::RestoreGridLayouts(this);
    PageControl1->setCurrentIndex(0);
}

QMenu* TF_cxfa::dateMenu(QDateEdit* from, QDateEdit* to, QPushButton* query)
{
    return U_Public::QuickDateMenu(this, from, to, query);
}

// Pages count from 0 in the order of the addTab calls: 0 prices, 1 gift rules, 2 log.
// keyPressEvent relies on 0 being the price page, so a page inserted before it would move the F2
// and F3 keys.
int TF_cxfa::activePage() const { return PageControl1->currentIndex(); }
void TF_cxfa::setActivePage(int page) { PageControl1->setCurrentIndex(page); }

void TF_cxfa::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }

// ---- page 1 ------------------------------------------------------------------------------------

QString TF_cxfa::goodsQueryText() const
{
    // The left joins keep goods that have no row in Part_Money or no matching class. For those,
    // coalesce supplies neutral values: discount 1, no special, special prices 0. An item at 20
    // without a promotion row therefore shows 20 * 1 = 20 under the rule on the page. The fixed
    // P_StopUse condition also gives the optional parts below a where clause to attach to.
    QString sql = QStringLiteral(
        " select PartBasic.P_ID,P_Name,P_Unit,P_Type,P_Brand,P_Address,P_A_Unit,Unit_Connec,P_Specifications,NoteName as cx,"
        "P_TradePrice1,P_TradePrice2,P_TradePrice3,P_RetailPrice,coalesce(P_Member_Price,0) as P_Member_Price,P_tm,P_tm1,"
        "coalesce(dzl,1) as dzl,coalesce(sptj,0) as sptj,coalesce(tjje,0) as tjje,coalesce(hytjje,0) as hytjje,"
        "coalesce(rq_zt,0) as rq_zt,coalesce(dxzk,0) as dxzk,rq1,rq2,rq3,Chain_ID,zsz_zt from PartBasic left join Part_Money on "
        "PartBasic.P_ID=Part_Money.P_ID left join Part_Class on PartBasic.P_Specifications=Part_Class.Child_Num where P_StopUse=0");
    // SelectID is placed between the parentheses unquoted, so it has to be a complete SQL value
    // list already. When it is empty the condition is left out, which means all categories.
    if (!SelectID.isEmpty()) sql += QStringLiteral(" and P_Specifications in(") + SelectID + QLatin1Char(')');
    sql += searchCondition(Edit1->text(), {QStringLiteral("PartBasic.P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort"),
                                           QStringLiteral("P_Type"), QStringLiteral("P_Brand"), QStringLiteral("P_tm")});
    return sql + QStringLiteral(" order by PartBasic.P_ID");
}

// Reloads the goods list from the current category and search text and goes to the first row. With
// no rows to stand on, the detail grid is emptied here, so it does not keep the prices of an item
// from the previous search.
void TF_cxfa::QueryGoods()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(goodsQueryText(), *CDS_Goods);
    if (CDS_Goods->Active() && !CDS_Goods->IsEmpty()) CDS_Goods->First();
    else if (CDS_Sptjmx->Active()) CDS_Sptjmx->EmptyDataSet();
}

// Turns the current tree node into the filter and runs the search. SelectID is cleared first, so
// the node that stands for all categories, recognised by its text, simply leaves it empty. Serves
// both the confirm button and a double click in the tree.
void TF_cxfa::takeCategory()
{
    SelectID.clear();
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (node) {
        AdvEditBtn1->setText(node->text(0));
        if (node->text(0) != QStringLiteral("所有类型")) SelectID = U_Public::CategoryFilter(node);
    }
    Panel_Class->hide();
    QueryGoods();
    Edit1->setFocus();
}

// Runs when Timer_Detail expires and fills DBGridEh2 for the current goods item. The state of the
// list is checked again because it may have changed in the time the timer was running.
void TF_cxfa::ShowDetail()
{
    Timer_Detail->stop();
    if (!CDS_Goods->Active() || CDS_Goods->IsEmpty() || CDS_Goods->RecNo() < 1) {
        if (CDS_Sptjmx->Active()) CDS_Sptjmx->EmptyDataSet();
        return;
    }
    // The server takes a data packet, not a key, so the goods record is copied into a data set of
    // its own whose Data becomes the argument.
    tp::ClientDataSet row;
    U_Public::CDS_Copy(*CDS_Goods, row);
    const tp::OleVariant v0 = row.Data();
    tp::OleVariant v1;
    // A failed call leaves the detail grid as it was.
    if (!U_Public::ServerCall(&TServerMethods1Client::Select_sptjmx, v0, v1))
        return;
    // This runs from a timer event, and Qt does not support exceptions that leave a slot. A packet
    // that cannot be loaded is therefore reported here as a message.
    try {
        CDS_Sptjmx->setData(v1);
    } catch (const tp::Exception& e) {
        tp::Msg::Info(U_Public::LocalMessage(e.message()));
    }
}

// Chooses the dialog by the number of marked rows: three marked rows open TF_pltj with a count of
// 3, while one or none opens TF_selectcxsp for the current record. The button, the menu, a double
// click and Enter all arrive here, so an unloaded or empty list is turned away first. The focus
// ends in Edit1, ready for the next search.
void TF_cxfa::AdjustPrices()
{
    if (!CDS_Goods->Active() || CDS_Goods->IsEmpty()) return;
    const QModelIndexList marked = DBGridEh1->selectionModel() ? DBGridEh1->selectionModel()->selectedRows() : QModelIndexList();
    if (marked.size() > 1) {
        TF_pltj dlg(this);
        dlg.setGoodsCount(int(marked.size()));
        if (dlg.exec() == QDialog::Accepted) saveBatch(dlg);
    } else {
        // The key is read before the dialog, because QueryGoods replaces the rows and returns to
        // the first one; Locate then leads back to the item just edited.
        const QString pid = CDS_Goods->FieldByName(QStringLiteral("P_ID")).AsString();
        TF_selectcxsp dlg(this);
        dlg.fillFrom(*CDS_Goods);
        if (dlg.exec() == QDialog::Accepted) {
            QueryGoods();
            CDS_Goods->Locate(QStringLiteral("P_ID"), pid);
        }
    }
    Edit1->setFocus();
}

// Collects key and retail price of each marked row, lets the dialog turn them into one packet with
// its settings, and sends that packet in a single call. The list is queried again only if the save
// succeeded; otherwise the rows on screen stay as they are.
void TF_cxfa::saveBatch(TF_pltj& dlg)
{
    QList<TF_pltj::Goods> goods;
    const int pidCol = CDS_Goods->FieldIndex(QStringLiteral("P_ID"));
    const int priceCol = CDS_Goods->FieldIndex(QStringLiteral("P_RetailPrice"));
    {
        // walking the rows must not fetch the detail of each
        m_batchRunning = true;
        for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows()) {
            const QVariant price = CDS_Goods->cellAt(i.row(), priceCol);
            // The cell may hold a tp::Currency, a type QVariant cannot turn into a number without
            // a registered converter, so it is unpacked by hand. A currency of 12.50 and a plain
            // 12.5 both end up as the double 12.5.
            const double retail = price.metaType() == QMetaType::fromType<tp::Currency>() ? price.value<tp::Currency>().toDouble()
                                                                                         : price.toDouble();
            goods.append({CDS_Goods->cellAt(i.row(), pidCol).toString(), retail});
        }
        m_batchRunning = false;
    }
    tp::ClientDataSet rows;
    dlg.buildPacket(rows, goods);
    const tp::OleVariant v1 = rows.Data();
    if (SavePromotion([&](TServerMethods1Client& s) {
            return U_Public::Send(s, &TServerMethods1Client::Update_Pltj, v1);
        }))
        QueryGoods();
}

// ---- page 2 ------------------------------------------------------------------------------------

QString TF_cxfa::ruleQueryText() const
{
    // The join drops rules whose goods item is not in PartBasic. It also supplies the where clause
    // that the search and state conditions extend.
    QString sql = QStringLiteral(
        "select id,rq,cxfa.p_id,p_name,P_Unit,P_RetailPrice,ksrq,jzrq,zt,zsfs,xssl,u_name,bz from cxfa,PartBasic where "
        "cxfa.p_id=PartBasic.p_id");
    // Unlike the other two pages, this one trims the search text, so " 100 " finds the same rules
    // as "100".
    sql += searchCondition(Edit2->text().trimmed(), {QStringLiteral("cxfa.p_id"), QStringLiteral("p_name"), QStringLiteral("P_NameShort"),
                                                     QStringLiteral("p_tm")});
    // Without the check mark, rules with zt = 0 stay out of the list. This is also why a rule can
    // vanish from view right after it has been disabled.
    if (!CheckBox1->isChecked()) sql += QStringLiteral(" and zt<>0");
    return sql + QStringLiteral(" order by id desc");
}

// Reloads the rules, highest id first. ruleChanged is called directly at the end so that the
// labels and the gift grid are also brought up to date when the result is empty and First is not
// called.
void TF_cxfa::QueryRules()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(ruleQueryText(), *CDS_Cxfa);
    if (CDS_Cxfa->Active() && !CDS_Cxfa->IsEmpty()) CDS_Cxfa->First();
    ruleChanged();
}

// Brings the lower half of the page in line with the current rule: two labels from the rule itself
// and the gift lines by a query on its id. Without a current rule all three are cleared. It is
// connected to currentChanged, so it runs on row changes, and ChangeRule depends on it having
// loaded the gift lines.
void TF_cxfa::ruleChanged()
{
    if (!CDS_Cxfa->Active() || CDS_Cxfa->IsEmpty() || CDS_Cxfa->RecNo() < 1) {
        Label_RuleName->clear();
        Label_RuleZsfs->clear();
        if (CDS_Cxfamx->Active()) CDS_Cxfamx->EmptyDataSet();
        return;
    }
    Label_RuleName->setText(CDS_Cxfa->FieldByName(QStringLiteral("p_name")).AsString());
    Label_RuleZsfs->setText(CDS_Cxfa->FieldByName(QStringLiteral("zsfs")).AsString());
    U_Public::Select_SQL(QStringLiteral("select cxfamx.p_id,p_name,P_Unit,P_RetailPrice,zssl,bz from PartBasic,cxfamx where "
                                        "PartBasic.p_id=cxfamx.p_id and cxfa_id=") +
                             U_Public::QuotedStr(CDS_Cxfa->FieldByName(QStringLiteral("id")).AsString()) + QStringLiteral(" order by cxfamx.p_id"),
                         *CDS_Cxfamx);
}

// Puts the cursor on the rule with that id and reports whether it was found. A miss leaves the
// current row alone.
bool TF_cxfa::locateRule(const QString& id)
{
    if (!CDS_Cxfa->Active() || id.isEmpty()) return false;
    const int col = CDS_Cxfa->FieldIndex(QStringLiteral("id"));
    for (int r = 0; r < CDS_Cxfa->RecordCount(); ++r)
        if (CDS_Cxfa->cellAt(r, col).toString() == id) {
            // Rows count from 0 in cellAt but record numbers start at 1, so a match in row 0
            // becomes record 1.
            CDS_Cxfa->setRecNo(r + 1);
            return true;
        }
    return false;
}

void TF_cxfa::AddRule()
{
    TF_cxfa_set dlg(this);
    if (dlg.exec() == QDialog::Accepted) QueryRules();
}

// Hands the dialog both the rule and the gift lines on display, then reloads and returns to the
// same rule. The id is kept as text beforehand, since QueryRules replaces the data set it was read
// from.
void TF_cxfa::ChangeRule()
{
    if (!CDS_Cxfa->Active() || CDS_Cxfa->IsEmpty()) return;
    const QString id = CDS_Cxfa->FieldByName(QStringLiteral("id")).AsString();
    TF_cxfa_set dlg(this);
    dlg.fillFrom(*CDS_Cxfa, *CDS_Cxfamx);
    if (dlg.exec() != QDialog::Accepted) return;
    QueryRules();
    locateRule(id);
}

// Deletes on the server first and takes the row out of the list only when that worked, which saves
// a new query. ruleChanged then shows the gifts of whichever rule has become current, or clears
// them after the last one.
void TF_cxfa::DeleteRule()
{
    if (!CDS_Cxfa->Active() || CDS_Cxfa->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该设置"))) return;
    const QString id = CDS_Cxfa->FieldByName(QStringLiteral("id")).AsString();
    if (!U_Public::ServerCall(&TServerMethods1Client::Delete_M1s1, id))
        return;
    CDS_Cxfa->Delete();
    ruleChanged();
}

// Writes 1 or 0 for the current rule and reloads, so the list shows the state the database holds.
// If a rule was disabled while CheckBox1 is off, it is no longer in the result; locateRule then
// finds nothing and the cursor stays on the first row.
void TF_cxfa::SetRuleState(bool enabled)
{
    if (!CDS_Cxfa->Active() || CDS_Cxfa->IsEmpty()) return;
    const QString id = CDS_Cxfa->FieldByName(QStringLiteral("id")).AsString();
    {
        tp::BusyCursor busy;
        U_Public::Exec_SQL(tp::Statements::master::giftRuleState, {enabled ? 1 : 0, id.toLongLong()});
    }
    QueryRules();
    locateRule(id);
}

// ---- page 3 ------------------------------------------------------------------------------------

QString TF_cxfa::logQueryText() const
{
    // Only the first ten characters of rq are compared, the length of a yyyy-MM-dd date. The time
    // of day drops out that way and both end days count in full: an entry at 23:59 on the last day
    // is still found, where a comparison of the whole text would lose it.
    QString sql = QStringLiteral(
                      "select Part_Money_mx.p_id,p_name,rq,u_name,Part_Money_mx.bz from Part_Money_mx,PartBasic where "
                      "Part_Money_mx.p_id=PartBasic.p_id and substr(rq,1,10)>=") +
                  U_Public::QuotedStr(DateTimePicker3->date().toString(QStringLiteral("yyyy-MM-dd"))) +
                  QStringLiteral(" and substr(rq,1,10)<=") + U_Public::QuotedStr(DateTimePicker4->date().toString(QStringLiteral("yyyy-MM-dd")));
    sql += searchCondition(Edit3->text(), {QStringLiteral("Part_Money_mx.P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort"),
                                           QStringLiteral("P_Type"), QStringLiteral("P_Brand"), QStringLiteral("P_tm")});
    return sql + QStringLiteral(" order by rq, Part_Money_mx.p_id");
}

// Fills the log from the two dates and the search text. The page has no detail grid, so nothing
// else needs refreshing; an empty result just shows an empty list.
void TF_cxfa::QueryLog()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(logQueryText(), *CDS_Log);
}

// ---- keys --------------------------------------------------------------------------------------

bool TF_cxfa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == Edit1) {
            // The arrows move the current goods row while the focus stays in the search field, so
            // the user can type and browse without changing over. On an empty list the keys are
            // left to the field.
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && CDS_Goods->Active() && !CDS_Goods->IsEmpty()) {
                key == Qt::Key_Up ? CDS_Goods->Prior() : CDS_Goods->Next();
                return true;
            }
            if (enter) {
                QueryGoods();
                const int rows = CDS_Goods->Active() ? CDS_Goods->RecordCount() : 0;
                // The number of hits decides the next step: with none the text is selected, so new
                // typing replaces it; a single hit opens the price dialog at once; with several
                // the grid gets the focus, where Enter then opens the dialog for the chosen row.
                if (rows == 0) Edit1->selectAll();
                else if (rows == 1) AdjustPrices();
                else DBGridEh1->setFocus();
                // Returning true ends the key here, so it does not travel on to the field or the
                // form.
                return true;
            }
        } else if (watched == DBGridEh1 && enter) {
            AdjustPrices();
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

// F3 searches and F2 goes to the search field, but only on the price page; on the other pages both
// keys pass to the base class.
void TF_cxfa::keyPressEvent(QKeyEvent* event)
{
    if (PageControl1->currentIndex() == 0) {
        if (event->key() == Qt::Key_F3) {
            QueryGoods();
            return;
        }
        if (event->key() == Qt::Key_F2) {
            Edit1->setFocus();
            Edit1->selectAll();
            return;
        }
    }
    // Enter is dropped on all pages, since the fields and grids that use it have already acted on
    // it by the time it arrives here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    TDockForm::keyPressEvent(event);
}
