/*
 * Shows the current user's sales over a period on four pages: receipts, totals per goods, goods
 * lines and takings by payment method. query() is the centre: it combines the period from
 * setPeriod() with the search text and the category filter where the page uses them, and loads
 * only the page in front. Handlers that change the period or category, or drill down from a grid,
 * therefore set that state first and call query() after. Switching pages by hand loads nothing
 * until the next query. Grid layouts are restored once the columns exist and saved again in
 * done().
 */
#include "F_xsjl.h"
#include "F_jb.h"
#include "U_Pos.h"
#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pos {

using U_Public::LikeEscape;
using U_Public::LikeStr;

// The order of the steps matters: columns before the layouts are restored, and the period before
// the first query() at the end.
TF_xsjl::TF_xsjl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_xsjl"));
    setWindowTitle(QStringLiteral("当班销售记录"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label_period = new QLabel(this);
    Label_period->setObjectName(QStringLiteral("Label_period"));
    top->addWidget(Label_period);
    top->addWidget(new QLabel(QStringLiteral("单据号/商品/会员："), this));
    Edit_search = new QLineEdit(this);
    Edit_search->setObjectName(QStringLiteral("Edit_search"));
    top->addWidget(Edit_search, 1);
    Edit_type = new QLineEdit(QStringLiteral("商品类型"), this);
    Edit_type->setObjectName(QStringLiteral("Edit_type"));
    Edit_type->setReadOnly(true);
    top->addWidget(Edit_type);
    auto button = [this, top](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter in the search box already runs query() through returnPressed. An auto-default
        // button in this row could be pressed by the same key.
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    Button_type = button(QStringLiteral("..."), "Button_type");
    Button_cx = button(QStringLiteral("查询"), "Button_cx");
    Button_date = button(QStringLiteral("选择查询时间"), "Button_date");
    Button_dc = button(QStringLiteral("导出"), "Button_dc");
    Button_dy = button(QStringLiteral("打印"), "Button_dy");
    Button_tc = button(QStringLiteral("退出"), "Button_tc");
    root->addLayout(top);

    auto* menu = new QMenu(this);
    // Each shift entry hands over its start and end; setPeriod() only stores them, so the query
    // has to be started here.
    fillShiftMenu(menu, [this](const QDateTime& a, const QDateTime& b) {
        setPeriod(a, b);
        query();
    });
    connect(menu->addAction(QStringLiteral("自定义")), &QAction::triggered, this, &TF_xsjl::customPeriod);
    Button_date->setMenu(menu);

    Panel_tree = new QWidget(this);
    auto* tl = new QVBoxLayout(Panel_tree);
    Tree = new QTreeWidget(Panel_tree);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    tl->addWidget(Tree);
    auto* trow = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), Panel_tree);
    auto* cancel = new QPushButton(QStringLiteral("取消"), Panel_tree);
    trow->addWidget(ok);
    trow->addWidget(cancel);
    tl->addLayout(trow);
    Panel_tree->hide();
    root->addWidget(Panel_tree);
    connect(ok, &QPushButton::clicked, this, &TF_xsjl::chooseCategory);
    // Double-clicking acts like the confirm button. The signal's arguments are dropped, since
    // chooseCategory() reads the tree's current item.
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, &TF_xsjl::chooseCategory);
    connect(cancel, &QPushButton::clicked, Panel_tree, &QWidget::hide);
    connect(Button_type, &QPushButton::clicked, Panel_tree, &QWidget::show);

    Pages = new QTabWidget(this);
    // The data sets, object names and captions are matched by index, and the tab order has to
    // agree with the page constants that query() switches on. The fourth caption belongs to the
    // takings page, which has labels and no grid.
    tp::ClientDataSet* sets[3] = {&CDS_xsd, &CDS_sphz, &CDS_splsb};
    const char* captions[4] = {"销售单查询", "销售商品汇总", "销售商品流水表", "收款汇总"};
    const char* names[3] = {"DBGridEh1", "DBGridEh2", "DBGridEh3"};
    for (int i = 0; i < 3; ++i) {
        Grid[i] = new DBGridEh(Pages);
        Grid[i]->setObjectName(QString::fromLatin1(names[i]));
        Grid[i]->setDataSet(sets[i]);
        Grid[i]->setReadOnly(true);
        Grid[i]->applyStandardLook();
        Pages->addTab(Grid[i], QString::fromUtf8(captions[i]));
    }
    // Each pair is a field name and its caption. The names must match columns selected by query()
    // for the same page, so a new column has to be added in both places.
    const char* receiptCols[][2] = {{"id", "单据号"},          {"Date_Time", "销售日期"}, {"C_id", "会员编号"}, {"C_Name", "会员姓名"},
                                    {"W_Name", "仓库名称"},    {"Personnel_Name", "经办人"}, {"YS_je", "应收金额"}, {"SS_je", "实收金额"},
                                    {"YH_je", "优惠金额"},     {"FK_Xj", "现金"},         {"FK_Czk", "储值卡"},  {"FK_Xyk", "信用卡"},
                                    {"FK_Djq", "代金券"},      {"FK_Zfb", "储蓄卡"},      {"FK_Wx", "微信"},     {"FK_Qt1", "扫呗"},
                                    {"FK_Qt2", "其它"},        {"bz", "备注"}};
    for (auto& c : receiptCols) Grid[0]->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid[0]->setColumnKind({"YS_je", "SS_je", "YH_je", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "FK_Zfb", "FK_Wx", "FK_Qt1", "FK_Qt2"}, ColumnKind::Money);
    // The record count takes two footer cells: the caption stands under the first column and the
    // number under the second.
    Grid[0]->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    Grid[0]->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    for (const char* f : {"YS_je", "SS_je", "YH_je", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "FK_Zfb", "FK_Wx", "FK_Qt1", "FK_Qt2"})
        Grid[0]->setFooter(QString::fromLatin1(f), FooterValueType::Sum);
    // xssl and xsje are not table columns but the sums that the goods summary query names that
    // way.
    const char* summaryCols[][2] = {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"P_Type", "规格"},
                                    {"P_Brand", "型号"},  {"NoteName", "商品类型"}, {"xssl", "销售数量"}, {"xsje", "销售总额"}};
    for (auto& c : summaryCols) Grid[1]->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid[1]->setColumnKind(QStringLiteral("xsje"), ColumnKind::Money);
    Grid[1]->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    Grid[1]->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    Grid[1]->setFooter(QStringLiteral("xssl"), FooterValueType::Sum);
    Grid[1]->setFooter(QStringLiteral("xsje"), FooterValueType::Sum);
    // zhj and zje are computed in the goods lines query: the price after discount, and that price
    // times the quantity.
    const char* lineCols[][2] = {{"id", "单据号"},       {"Date_Time", "日期"}, {"DW_id", "会员编号"}, {"DW_Name", "会员姓名"},
                                 {"W_Name", "仓库名称"}, {"Personnel_Name", "经办人"}, {"P_ID", "商品编码"}, {"P_Name", "商品名称"},
                                 {"T_P_Unit", "单位"},   {"Dj", "原价"},        {"dzl", "折扣率"},     {"zhj", "售价"},
                                 {"sl", "销售数量"},     {"zje", "总金额"},     {"ch", "串号"},        {"tcje", "提成金额"}};
    for (auto& c : lineCols) Grid[2]->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid[2]->setColumnKind({"Dj", "zhj", "zje", "tcje"}, ColumnKind::Money);
    Grid[2]->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    for (const char* f : {"sl", "zje", "tcje"}) Grid[2]->setFooter(QString::fromLatin1(f), FooterValueType::Sum);

    auto* takings = new QWidget(Pages);
    auto* form = new QFormLayout(takings);
    // These labels stay empty until query() runs with the takings page in front.
    auto value = [takings](const char* name) {
        auto* l = new QLabel(takings);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_xj = value("Label_xj");
    Label_xjbs = value("Label_xjbs");
    Label_zfb = value("Label_zfb");
    Label_zfbbs = value("Label_zfbbs");
    Label_xyk = value("Label_xyk");
    Label_xykbs = value("Label_xykbs");
    form->addRow(QStringLiteral("现金总额："), Label_xj);
    form->addRow(QStringLiteral("消费笔数："), Label_xjbs);
    form->addRow(QStringLiteral("储蓄卡总额："), Label_zfb);
    form->addRow(QStringLiteral("消费笔数："), Label_zfbbs);
    form->addRow(QStringLiteral("信用卡总额："), Label_xyk);
    form->addRow(QStringLiteral("消费笔数："), Label_xykbs);
    Pages->addTab(takings, QString::fromUtf8(captions[3]));
    root->addWidget(Pages, 1);

    // the grids' menus
    for (int i = 0; i < 3; ++i) {
        DBGridEh* g = Grid[i];
        // With this policy Qt builds the menu from the widget's own action list. Being a child of
        // the grid does not put an action there, hence the addAction() calls.
        g->setContextMenuPolicy(Qt::ActionsContextMenu);
        if (i == 0) connect(new QAction(QStringLiteral("查看本单明细"), g), &QAction::triggered, this, &TF_xsjl::showReceiptLines);
        if (i == 1) connect(new QAction(QStringLiteral("查看该商品明细"), g), &QAction::triggered, this, &TF_xsjl::showGoodsLines);
        // Picks up the drill-down action created just above. It runs before the three common
        // actions exist, so the drill-down comes first in the menu and those are not added by this
        // loop.
        for (QAction* a : g->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) g->addAction(a);
        auto* exp = new QAction(QStringLiteral("导    出"), g);
        auto* prn = new QAction(QStringLiteral("打    印"), g);
        auto* cols = new QAction(QStringLiteral("设置显示列"), g);
        g->addAction(exp);
        g->addAction(prn);
        g->addAction(cols);
        connect(exp, &QAction::triggered, this, &TF_xsjl::exportPage);
        connect(prn, &QAction::triggered, this, &TF_xsjl::printPage);
        // g is captured by value because the loop variable is gone by the time the action is
        // triggered.
        connect(cols, &QAction::triggered, this, [g] { U_Public::SeTtitle(g, [] { return true; }); });
    }
    connect(Button_cx, &QPushButton::clicked, this, &TF_xsjl::query);
    connect(Button_dc, &QPushButton::clicked, this, &TF_xsjl::exportPage);
    connect(Button_dy, &QPushButton::clicked, this, &TF_xsjl::printPage);
    connect(Button_tc, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit_search, &QLineEdit::returnPressed, this, &TF_xsjl::query);
    // The receipts query has no goods in it, so the category cannot filter that page and its
    // controls are switched off there.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) { Edit_type->setEnabled(page != Receipts), Button_type->setEnabled(page != Receipts); });
    // The signal above was connected after the tabs were added, so the state for the first page
    // has to be set by hand.
    Edit_type->setEnabled(false);
    Button_type->setEnabled(false);

    // Has to follow the addColumn() calls, since a layout can only be applied to columns that
    // exist.
    U_Public::RestoreGridLayouts(this);
    // the terminal's category loader: the tree from the top, the first node expanded
    tp::ClientDataSet types;
    // If the categories cannot be read, the tree stays empty and the dialog still opens without a
    // filter.
    if (Select_SQL(QStringLiteral("select id, Father_Num, Child_Num, NoteName from Part_Class order by id"), types)) {
        U_Public::Fill_Tree_View(QStringLiteral("0"), nullptr, types, Tree);
        if (Tree->topLevelItemCount() > 0) Tree->topLevelItem(0)->setExpanded(true);
    }
    // DLsj must be in the kStamp format. If it is empty or cannot be parsed, the period starts at
    // midnight today.
    QDateTime start = QDateTime::fromString(DLsj, kStamp);
    if (!start.isValid()) start = QDateTime(QDate::currentDate(), QTime(0, 0));
    setPeriod(start, QDateTime::currentDateTime());
    Label_period->setText(start.toString(kStamp) + QStringLiteral(" 至 ") + m_to.toString(kStamp));
    resize(980, 600);
    query();
}

// Stores the period and shows it, but does not reload; the caller runs query() when ready.
void TF_xsjl::setPeriod(const QDateTime& from, const QDateTime& to)
{
    m_from = from;
    m_to = to;
    Label_period->setText(from.toString(kStamp) + QStringLiteral("至") + to.toString(kStamp));
}

// Returns a condition to append to a where clause, or nothing when the search box is blank. For
// the columns h.id and h.C_id it has the form " and (h.id like ... or h.C_id like ...)". It starts
// with "and", so another condition must stand before it.
QString TF_xsjl::like(const QStringList& columns) const
{
    const QString text = Edit_search->text().trimmed();
    if (text.isEmpty()) return {};
    QStringList parts;
    for (const QString& c : columns) parts << c + QStringLiteral(" like ") + LikeStr(text) + LikeEscape;
    // The brackets are needed because "and" binds tighter than "or" in SQL; without them, a match
    // on a later column would bypass the user and period conditions.
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + u')';
}

// Builds and runs the statement for the page in front; the other pages keep what they loaded
// before.
void TF_xsjl::query()
{
    tp::BusyCursor busy;
    const QString op = U_Public::U_Name;
    // Both conditions are put into statements that name PJ_CK as h and StockChange as a, so these
    // aliases must be kept when a query is edited.
    const QString heads = shiftHeads(op, m_from, m_to), rows = shiftRows(op, m_from, m_to);
    // m_category is the ready list for the "in" brackets. An empty one drops the condition
    // altogether, because "in ()" is not valid SQL on common servers.
    const QString category = m_category.isEmpty() ? QString() : QStringLiteral(" and b.P_Specifications in (%1)").arg(m_category);
    switch (Pages->currentIndex()) {
    case Receipts:
        // Newest receipts come first, with the id settling equal times. Here the search covers the
        // member number, the receipt number and the member name.
        Select_SQL(QStringLiteral("select h.id, h.Date_Time, h.C_id, h.C_Name, h.W_Name, h.YS_je, h.SS_je, h.YH_je, h.Personnel_Name, h.bz, h.Dj_zt, "
                                  "h.FK_Xj, h.FK_Czk, h.FK_Xyk, h.FK_Djq, h.FK_Zfb, h.FK_Wx, h.FK_Qt1, h.FK_Qt2 from PJ_CK h where ") +
                       heads + like({QStringLiteral("h.C_id"), QStringLiteral("h.id"), QStringLiteral("h.C_Name")}) +
                       QStringLiteral(" order by h.Date_Time desc, h.id desc"),
                   CDS_xsd);
        break;
    case GoodsSummary:
        // Amounts are price times quantity times discount rate: 10 * 3 * 0.9 adds 27 to xsje. The
        // unit is part of the grouping, so goods sold by piece and by box give two rows. The left
        // join keeps goods whose category has no Part_Class row; they show an empty type.
        Select_SQL(QStringLiteral("select a.P_ID, b.P_Name, b.P_Type, b.P_Brand, c.NoteName, a.T_P_Unit, sum(a.sl) as xssl, sum(a.dj*a.sl*a.dzl) as xsje "
                                  "from StockChange a join PJ_CK h on h.id=a.id join PartBasic b on b.P_ID=a.P_ID "
                                  "left join Part_Class c on c.Child_Num=b.P_Specifications where ") +
                       rows +
                       like({QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("a.id"),
                             QStringLiteral("b.P_Tm")}) +
                       category + QStringLiteral(" group by a.P_ID, b.P_Name, b.P_Type, c.NoteName, a.T_P_Unit, b.P_Brand order by a.P_ID"),
                   CDS_sphz);
        break;
    case GoodsLines:
        // One row per stock line, without grouping. With dj 10, sl 3 and dzl 0.9, zhj is 9 and zje
        // is 27. The search also covers the receipt number a.id and the goods number a.P_ID, which
        // the two drill-down methods depend on.
        Select_SQL(QStringLiteral("select a.id, a.Zt, a.Ztsm, a.P_ID, b.P_Name, a.T_P_Unit, a.Dj, a.sl, a.dj*a.dzl as zhj, a.dj*a.sl*a.dzl as zje, a.dzl, "
                                  "a.Date_Time, a.U_Name, a.W_Name, a.DW_Name, a.DW_id, a.Personnel_Name, a.ch, a.tcje "
                                  "from StockChange a join PJ_CK h on h.id=a.id join PartBasic b on b.P_ID=a.P_ID where ") +
                       rows +
                       like({QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("a.id"),
                             QStringLiteral("b.P_Tm"), QStringLiteral("a.DW_id"), QStringLiteral("a.DW_Name")}) +
                       category + QStringLiteral(" order by a.Auto_ID desc"),
                   CDS_splsb);
        break;
    case Takings: {
        // Fills the sum and count for one payment column. Only receipts with a nonzero amount
        // there are counted, so one paid 100 in cash and 50 by credit card counts once under each.
        // Search text and category play no part. If the query fails, the labels keep their earlier
        // text.
        auto figure = [&](const char* column, QLabel* sum, QLabel* count) {
            tp::ClientDataSet ds;
            // coalesce turns the null sum of an empty period into 0. Both values go in through one
            // arg() call, so a percent sign inside heads is not taken for a placeholder.
            if (!Select_SQL(QStringLiteral("select count(*) as bs, coalesce(sum(h.%1),0) as je from PJ_CK h where %2 and h.%1<>0")
                                .arg(QLatin1String(column), heads),
                            ds))
                return;
            ds.First();
            sum->setText(moneyOf(ds.FieldByName(QStringLiteral("je")).Value()).toString(2) + QStringLiteral("元"));
            count->setText(QString::number(qint64(numberOf(ds.FieldByName(QStringLiteral("bs")).Value()))));
        };
        figure("FK_Xj", Label_xj, Label_xjbs);
        figure("FK_Zfb", Label_zfb, Label_zfbbs);
        figure("FK_Xyk", Label_xyk, Label_xykbs);
        break;
    }
    default: break;
    }
}

// Takes the filter from the selected node and reloads the page. With nothing selected it returns
// and leaves the panel open.
void TF_xsjl::chooseCategory()
{
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    // the top node stands for every type: no filter
    m_category = U_Public::CategoryFilter(node);
    Edit_type->setText(node->text(0));
    Panel_tree->hide();
    query();
    Edit_search->setFocus();
}

// Drills down from a receipt to its goods lines by putting the receipt number into the search box,
// where it stays afterwards. A chosen category still applies to the result.
void TF_xsjl::showReceiptLines()
{
    if (CDS_xsd.IsEmpty() || CDS_xsd.RecNo() < 1) return;
    Edit_search->setText(CDS_xsd.FieldByName(QStringLiteral("id")).AsString());
    // The page has to change before query(), which looks at the page in front to decide what to
    // load.
    Pages->setCurrentIndex(GoodsLines);
    query();
}

// Works like showReceiptLines(), but searches for the goods number, so the lines cover the whole
// period instead of one receipt.
void TF_xsjl::showGoodsLines()
{
    if (CDS_sphz.IsEmpty() || CDS_sphz.RecNo() < 1) return;
    Edit_search->setText(CDS_sphz.FieldByName(QStringLiteral("P_ID")).AsString());
    Pages->setCurrentIndex(GoodsLines);
    query();
}

void TF_xsjl::exportPage()
{
    // Only pages 0 to 2 have a grid; on the takings page, index 3, nothing is exported.
    const int page = Pages->currentIndex();
    if (page >= 0 && page < 3) U_Public::SaveExcel(Grid[page]);
}

void TF_xsjl::printPage()
{
    const int page = Pages->currentIndex();
    // The tab's caption serves as the title of the printout.
    if (page >= 0 && page < 3) U_Public::PrintGrid(Grid[page], Pages->tabText(page));
}

// Offers the current period as the starting values. Cancelling returns before setPeriod(), so the
// old period and the loaded rows stay.
void TF_xsjl::customPeriod()
{
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("自定义"));
    auto* l = new QFormLayout(&d);
    auto* a = new QDateTimeEdit(m_from, &d);
    auto* b = new QDateTimeEdit(m_to, &d);
    a->setDisplayFormat(kStamp);
    b->setDisplayFormat(kStamp);
    l->addRow(QStringLiteral("开始时间："), a);
    l->addRow(QStringLiteral("结束时间："), b);
    auto* ok = new QPushButton(QStringLiteral("确定"), &d);
    l->addRow(ok);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    if (d.exec() != QDialog::Accepted) return;
    setPeriod(a->dateTime(), b->dateTime());
    query();
}

void TF_xsjl::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Escape, the exit button and closing the window all end here, so the column layouts are saved
// each time.
void TF_xsjl::done(int r)
{
    U_Public::SaveGridLayouts(this);
    QDialog::done(r);
}

} // namespace pos
