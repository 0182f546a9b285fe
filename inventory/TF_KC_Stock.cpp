/*
 * Runs the seven tabs of the stock overview and the dialogs opened from them. The constructor
 * builds tabs, criteria, columns and menus in that order. Later a button, Enter in a text box, or
 * a changed warehouse box calls Query, and runQuery hands the tab to its own query method. The
 * query methods put SQL together from condition helpers that return text starting with " and ", or
 * an empty string, and load the answer into the tab's data set. The goods commands read the
 * current row of that set through currentGoods, and the commands that change data query again
 * afterwards so that the list shows the stored state.
 */
#include "TF_KC_Stock.h"

#include "StockPivot.h"
#include "TF_Batch.h"
#include "TF_ChangeCB.h"
#include "TF_KC_FB.h"
#include "TF_KC_MX.h"
#include "TF_kc_chkcqk.h"
#include "TF_xgxx.h"
#include "Widgets.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_StockBD.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_StockBD.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/DataPacket.h"
#include "protocol/IniFile.h"
#include "protocol/MovementKinds.h"
#include "protocol/StatementsInventory.h"
#include "protocol/Rights.h"
#include "server_access/ServerCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using inv::named;

namespace {

// The first entry of every warehouse box on this form. Code elsewhere therefore reads a position
// above 0 as one chosen warehouse and position 0 as no single choice.
const QString kAllWarehouses = QStringLiteral("所有仓库");
const QString kAllTypes = QStringLiteral("所有类型");

// A free function because its result goes to the base constructor, which runs before any member of
// the form exists.
TQueryForm::Setup kcStockSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_KC_Stock");
    s.caption = QStringLiteral("库存综合查询");
    s.criteria = 0; // every tab has criteria of its own
    s.outputRight = tp::Rights::StockOutput;
    return s;
}

struct Col {
    const char* field;
    const char* title;
};

// Field names are plain ASCII, while the titles are Chinese literals and need fromUtf8; with
// fromLatin1 they would show as garbage.
void addColumns(DBGridEh* g, std::initializer_list<Col> cols)
{
    for (const Col& c : cols) g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
}

// Puts a sum in the footer of the listed fields and skips a field that is not among the grid's
// columns. That lets the callers list cost fields such as "zcb" without a test of their own,
// although those columns are missing when the cost right is refused.
void sums(DBGridEh* g, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (g->logicalColumn(QString::fromLatin1(f)) >= 0 || g->columnFields().contains(QString::fromLatin1(f), Qt::CaseInsensitive))
            g->setFooter(QString::fromLatin1(f), FooterValueType::Sum);
}

using inv::number;
using inv::plain;

// Tests for a current row that can be read. It accepts a null data set, which copySerial counts
// on, and an inactive one, which is what a tab may have before its first query. The order matters:
// Active() is asked before IsEmpty() and RecNo().
bool hasRow(const tp::ClientDataSet* ds) { return ds && ds->Active() && !ds->IsEmpty() && ds->RecNo() > 0; }

} // namespace

// The operator's name is escaped because it becomes part of an ini section name. Saving and
// restoring both take the section from here, so a change of its form makes the layouts stored so
// far unreachable.
QString TF_KC_Stock::operatorSection() { return QStringLiteral("F_KC_Stock") + tp::IniFile::escapeSectionPart(U_Public::U_Name); }

// Splits a quantity with the remainder of its whole part. 25 with a factor of 12 gives the rest 25
// % 12 = 1 and (25 - 1) / 12 = 2, so "2箱1个". The remainder takes the sign of the quantity: -25
// gives -2 and -1.
QString TF_KC_Stock::unitText(double quantity, int factor, const QString& unit, const QString& auxUnit)
{
    // Also keeps a factor of 0 away from the remainder and the division below.
    if (factor == 0 || factor == 1) return plain(quantity) + unit;
    const qint64 rest = qint64(std::trunc(quantity)) % factor;
    return plain((quantity - double(rest)) / factor) + auxUnit + QString::number(rest) + unit;
}

TF_KC_Stock::TF_KC_Stock(QWidget* parent) : TQueryForm(kcStockSetup(), parent)
{
    // The base's own criteria panel is replaced by one row per tab, made by criteriaRow. The
    // lookup relies on the base having created a panel of exactly this name.
    findChild<QWidget*>(QStringLiteral("Panel_Criteria"))->hide();

    SpeedButton_fb = toolButton("SpeedButton_fb", QStringLiteral("商品分布"), QStringLiteral("快捷键是：F6"));
    SpeedButton_mx = toolButton("SpeedButton_mx", QStringLiteral("查看明细"), QStringLiteral("快捷键是：F4"));
    SpeedButton_cb = toolButton("SpeedButton_cb", QStringLiteral("调整均价"), QStringLiteral("快捷键是：F7"));
    SpeedButton_ch = toolButton("SpeedButton_ch", QStringLiteral("串号查询"), QStringLiteral("快捷键是：F5"));
    connect(SpeedButton_fb, &QPushButton::clicked, this, &TF_KC_Stock::showDistribution);
    connect(SpeedButton_mx, &QPushButton::clicked, this, &TF_KC_Stock::showDetail);
    connect(SpeedButton_cb, &QPushButton::clicked, this, &TF_KC_Stock::changeCost);
    connect(SpeedButton_ch, &QPushButton::clicked, this, &TF_KC_Stock::showSerials);

    // The calls must follow the order of the Tab enum, because its values are used as tab
    // positions in grid(), dataSet(), the switches and the arrays by tab. A new tab goes to the
    // same place in both. The data set pointers below can be fetched only after these calls.
    addTab(QStringLiteral("库存情况"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Stock"));
    addTab(QStringLiteral("库存分布情况"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Kcfb"));
    addTab(QStringLiteral("进销存变动情况"), QStringLiteral("DBGridEh3"), QStringLiteral("CDS_StockBD"));
    addTab(QStringLiteral("仓库分类汇总"), QStringLiteral("DBGridEh4"), QStringLiteral("CDS_Ckhz"));
    addTab(QStringLiteral("商品分类汇总"), QStringLiteral("DBGridEh5"), QStringLiteral("CDS_Lbhz"));
    addTab(QStringLiteral("串号库存情况"), QStringLiteral("DBGridEh7"), QStringLiteral("CDS_Chkc"));
    addTab(QStringLiteral("串号变动情况"), QStringLiteral("DBGridEh8"), QStringLiteral("CDS_Chbd"));
    CDS_Stock = dataSet(TabStock);
    CDS_Kcfb = dataSet(TabPivot);
    CDS_StockBD = dataSet(TabMovement);
    CDS_Ckhz = dataSet(TabWarehouses);
    CDS_Lbhz = dataSet(TabCategories);
    CDS_Chkc = dataSet(TabUnits);
    CDS_Chbd = dataSet(TabSerials);

    // ---- criteria ----
    AdvComboBox4 = warehouseBox(TabStock, "AdvComboBox4", false);
    // The helpers append to the tab's row, so the order of the calls is the order on screen from
    // left to right.
    categoryBox(TabStock);
    AdvEdit1 = textBox(TabStock, "AdvEdit1", QStringLiteral("商品编码或名称："));
    CheckBox1 = named(new QCheckBox(QStringLiteral("隐藏0库存商品")), "CheckBox1");
    // Checked before the signal is connected, so setting the default does not start a query. The
    // m_ready test in the slot covers changes made during the rest of the construction.
    CheckBox1->setChecked(true);
    criteriaRow(TabStock)->layout()->addWidget(CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        if (m_ready) Query();
    });

    AdvComboBox1 = warehouseBox(TabPivot, "AdvComboBox1", false);
    AdvEdit2 = textBox(TabPivot, "AdvEdit2", QStringLiteral("商品编码或名称："));

    {
        // the period of the statement: the base's date boxes and quick date menu
        QWidget* row = criteriaRow(TabMovement);
        // The cast holds because criteriaRow gives its rows a QHBoxLayout.
        auto* h = static_cast<QHBoxLayout*>(row->layout());
        h->addWidget(new QLabel(QStringLiteral("查询日期：")));
        h->addWidget(DateTimePicker1);
        h->addWidget(new QLabel(QStringLiteral("至")));
        h->addWidget(DateTimePicker2);
        h->addWidget(SpeedButton1);
        // The date boxes were created by the base and get a new parent when added to this row. Qt
        // leaves a widget hidden after a change of parent, so they have to be shown explicitly.
        for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2), static_cast<QWidget*>(SpeedButton1)})
            w->show();
    }
    AdvComboBox2 = warehouseBox(TabMovement, "AdvComboBox2", false);
    AdvEdit3 = textBox(TabMovement, "AdvEdit3", QStringLiteral("商品编码或名称："));
    categoryBox(TabMovement);

    AdvComboBox3 = warehouseBox(TabWarehouses, "AdvComboBox3", false);
    categoryBox(TabCategories);

    // The one box filled with every warehouse; the others offer the operator's warehouses from
    // Ware_Name. Its positions can therefore differ from those of the other boxes and should not
    // be carried over to them.
    AdvComboBox5 = warehouseBox(TabUnits, "AdvComboBox5", true);
    categoryBox(TabUnits);
    AdvEdit4 = textBox(TabUnits, "AdvEdit4", QStringLiteral("商品编码或串号："));

    AdvEdit5 = textBox(TabSerials, "AdvEdit5", QStringLiteral("输入串号信息："));

    // Runs after the criteria have been added, so that the button stands behind them and the
    // stretch pushes the whole row to the left.
    for (int t = 0; t < TabCount; ++t) {
        QueryButton[size_t(t)] = inv::button(qPrintable(QStringLiteral("BitBtn_cx%1").arg(t)), QStringLiteral("查询"));
        auto* h = static_cast<QHBoxLayout*>(criteriaRow(t)->layout());
        h->addWidget(QueryButton[size_t(t)]);
        h->addStretch(1);
        connect(QueryButton[size_t(t)], &QPushButton::clicked, this, &TF_KC_Stock::Query);
    }

    // ---- grids ----
    const bool costs = U_Public::HasRight(tp::Rights::StockOverviewCost); // refused: the cost columns are not there at all

    DBGridEh* g0 = grid(TabStock);
    addColumns(g0, {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Unit", "单位"}, {"lx", "商品类型"}, {"xssl", "销售数量"}, {"zsl", "库存数量"}});
    if (costs) addColumns(g0, {{"cb", "成本均价"}, {"zje", "成本总值"}});
    addColumns(g0, {{"P_RetailPrice", "销售价"}, {"xsze", "售价总值"}, {"P_Gn", "主要功能"}, {"P_Pz", "基本配置"}, {"P_Tm", "条码"},
                    {"Unit_SL", "辅助单位库存"}});
    // Filled by queryStock from the quantity and the factor, not by the SQL statement. The column
    // exists but starts hidden.
    g0->setColumnVisible(QStringLiteral("Unit_SL"), false);
    sums(g0, {"xssl", "zsl", "zje", "xsze"});
    g0->setColumnKind({"cb", "zje", "P_RetailPrice", "xsze"}, ColumnKind::Money);

    // the pivot's fields, one group per warehouse of the box as it is now
    m_pivotWarehouses = U_Public::Ware_Name;
    // The pivot gets its fields for a fixed number of warehouses. The copy taken above comes from
    // the same list that filled AdvComboBox1, so box position n, from 1 on, is entry n - 1 of
    // m_pivotWarehouses. A later change of Ware_Name does not disturb this, since queryPivot uses
    // the copy.
    StockPivot::createDataSet(*CDS_Kcfb, int(m_pivotWarehouses.size()));
    StockPivot::buildColumns(*grid(TabPivot), {}, 0, false);

    U_Public::Create_CDS_StockBD(*CDS_StockBD);
    TF_StockBD::addColumns(grid(TabMovement));

    DBGridEh* g3 = grid(TabWarehouses);
    // "zje" is the value at the retail price on this tab and the next one, and "zcb" the value at
    // cost. On the first tab "zje" is the value at cost and "xsze" the one at the retail price.
    addColumns(g3, {{"w_name", "仓库名称"}, {"zsl", "库存数量"}});
    if (costs) addColumns(g3, {{"zcb", "库存成本"}, {"zje", "库存总值"}});
    sums(g3, {"zsl", "zcb", "zje"});
    g3->setColumnKind({"zcb", "zje"}, ColumnKind::Money);

    DBGridEh* g4 = grid(TabCategories);
    addColumns(g4, {{"lbbh", "类别编号"}, {"lbmc", "类别名称"}, {"zsl", "库存数量"}});
    if (costs) addColumns(g4, {{"zcb", "库存成本"}, {"zje", "库存总值"}});
    sums(g4, {"zsl", "zcb", "zje"});
    g4->setColumnKind({"zcb", "zje"}, ColumnKind::Money);

    DBGridEh* g5 = grid(TabUnits);
    addColumns(g5, {{"id", "单据号"}, {"Date_Time", "入库日期"}, {"zl", "账龄(天)"}, {"ztsm", "单据说明"}, {"P_ID", "商品编码"},
                    {"p_name", "商品名称"}, {"P_Unit", "单位"}, {"W_Name", "仓库名称"}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"},
                    {"sl", "入库数量"}});
    if (costs) addColumns(g5, {{"dj", "单价"}, {"zje", "总金额"}});
    addColumns(g5, {{"U_Name", "操作员"}, {"Personnel_Name", "经办人"}, {"bz", "备注"}});
    // These columns are hidden in the grid, but their fields stay in the data set; editUnit reads
    // P_ID from there.
    for (const char* f : {"P_ID", "Personnel_Name", "bz"}) g5->setColumnVisible(QString::fromLatin1(f), false);
    // The two footers are read together: the label stands under the first column and the number of
    // rows next to it.
    g5->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g5->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    sums(g5, {"sl", "zje"});
    g5->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    g5->setColumnKind({"dj", "zje"}, ColumnKind::Money);

    DBGridEh* g6 = grid(TabSerials);
    addColumns(g6, {{"id", "单据号"}, {"Date_Time", "单据日期"}, {"ztsm", "单据说明"}, {"dw_name", "往来单位"}, {"P_ID", "商品编码"},
                    {"p_name", "商品名称"}, {"P_Unit", "单位"}, {"W_Name", "仓库名称"}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}});
    if (costs) addColumns(g6, {{"dj", "单价"}});
    addColumns(g6, {{"U_Name", "操作员"}, {"Personnel_Name", "经办人"}, {"bz", "备注"}});
    g6->setColumnVisible(QStringLiteral("bz"), false);
    g6->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    g6->setColumnKind(QStringLiteral("dj"), ColumnKind::Money);
    g6->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    g6->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);

    // ---- grid commands ----
    for (int t : {TabStock, TabPivot, TabMovement}) {
        // The three tabs of this loop are the ones currentGoods has fields for. Another tab with
        // these commands needs a case there and a warehouse box in tabWarehouses.
        QMenu* m = gridMenu(t);
        m->addSeparator();
        m->addAction(QStringLiteral("串号查询"), this, &TF_KC_Stock::showSerials)->setObjectName(QStringLiteral("N_Batch"));
        m->addAction(QStringLiteral("查看明细"), this, &TF_KC_Stock::showDetail)->setObjectName(QStringLiteral("N_Detail"));
        m->addAction(QStringLiteral("商品分布"), this, &TF_KC_Stock::showDistribution)->setObjectName(QStringLiteral("N_Distribution"));
        connect(grid(t), &QAbstractItemView::doubleClicked, this, &TF_KC_Stock::showDetail);
    }
    {
        QMenu* m = gridMenu(TabStock);
        m->addAction(QStringLiteral("复制编号"), this, &TF_KC_Stock::copyCode)->setObjectName(QStringLiteral("N_CopyCode"));
        m->addAction(QStringLiteral("复制名称"), this, &TF_KC_Stock::copyName)->setObjectName(QStringLiteral("N_CopyName"));
        m->addAction(QStringLiteral("禁用该商品"), this, &TF_KC_Stock::disableGoods)->setObjectName(QStringLiteral("N_Disable"));
    }
    gridMenu(TabUnits)->addSeparator();
    gridMenu(TabUnits)->addAction(QStringLiteral("复制串号"), this, &TF_KC_Stock::copySerial)->setObjectName(QStringLiteral("N_CopySerial"));
    gridMenu(TabUnits)->addAction(QStringLiteral("修改信息"), this, &TF_KC_Stock::editUnit)->setObjectName(QStringLiteral("N_Edit"));
    // A double click edits the unit here, opens the document on the serial movements, and shows
    // the goods detail on the first three tabs.
    connect(g5, &QAbstractItemView::doubleClicked, this, &TF_KC_Stock::editUnit);
    gridMenu(TabSerials)->addSeparator();
    gridMenu(TabSerials)->addAction(QStringLiteral("复制串号"), this, &TF_KC_Stock::copySerial)->setObjectName(QStringLiteral("N_CopySerial6"));
    connect(g6, &QAbstractItemView::doubleClicked, this, &TF_KC_Stock::showMovement);

    bindKey(Qt::Key_F2, [this] { exportCurrent(); });
    bindKey(Qt::Key_F3, [this] { printCurrent(); });
    bindKey(Qt::Key_F4, [this] { showDetail(); });
    bindKey(Qt::Key_F5, [this] { showSerials(); });
    bindKey(Qt::Key_F6, [this] { showDistribution(); });
    // The key does not pass through the button, so its enabled state, set by tabChanged, is asked
    // here.
    bindKey(Qt::Key_F7, [this] {
        if (SpeedButton_cb->isEnabled()) changeCost();
    });

    StatusBar1 = named(new QLabel(QStringLiteral("  F2-导出 F3-打印 F4-查看明细 F5-批次查询 F6-商品分布 F7-调整均价 Esc-退出")), "StatusBar1");
    layout()->addWidget(StatusBar1);

    finishSetup();
    // the per-operator layouts; the statement's stays under the form's own section
    const QString file = U_Public::SettingsPath(QStringLiteral("Grid.ini"));
    // Restoring needs the columns to exist, so it comes after they have been added. The pivot is
    // left out because its columns are rebuilt by its query. The list of tabs and the section must
    // match SaveGridLayouts.
    for (int t : {TabStock, TabWarehouses, TabCategories, TabUnits, TabSerials}) grid(t)->RestoreGridLayoutIni(file, operatorSection());
    // From here on a changed box queries at once. Until this point the signals are connected but
    // have no effect, so opening the form sends no query.
    m_ready = true;
}

// Returns the tab's criteria row and creates it above the grid on the first call, so the helpers
// can be called in any order and any number of times. The row is found again by its object name
// among the direct children of the page, which makes the name part of the mechanism.
QWidget* TF_KC_Stock::criteriaRow(int tab)
{
    QWidget* page = grid(tab)->parentWidget();
    const QString name = QStringLiteral("Panel_Criteria%1").arg(tab);
    if (auto* row = page->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) return row;
    auto* row = new QWidget(page);
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, row);
    return row;
}

QComboBox* TF_KC_Stock::warehouseBox(int tab, const char* name, bool everyWarehouse)
{
    auto* box = named(new QComboBox, name);
    box->setEditable(false);
    // Both ways of filling come before the "all" entry is inserted at the top and selected. The
    // signal is connected after that, so filling the box does not trigger the slot.
    if (everyWarehouse) U_Public::Load_AllCkxx(box);
    else box->addItems(U_Public::Ware_Name);
    box->insertItem(0, kAllWarehouses);
    box->setCurrentIndex(0);
    QWidget* row = criteriaRow(tab);
    row->layout()->addWidget(new QLabel(QStringLiteral("仓库名称：")));
    row->layout()->addWidget(box);
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        if (m_ready) Query();
    });
    return box;
}

QLineEdit* TF_KC_Stock::textBox(int tab, const char* name, const QString& label)
{
    auto* e = named(new QLineEdit, name);
    QWidget* row = criteriaRow(tab);
    row->layout()->addWidget(new QLabel(label));
    row->layout()->addWidget(e);
    // Typing does not query, unlike a change of a warehouse box; the text takes effect on Enter or
    // with the tab's button.
    connect(e, &QLineEdit::returnPressed, this, &TF_KC_Stock::Query);
    return e;
}

// Adds a read-only box and its button. The box shows only the caption of the choice; the filter
// used in the SQL is kept in m_category. Clicking the button clicks the base's SpeedButton3, and
// the choice arrives in categoryChosen.
void TF_KC_Stock::categoryBox(int tab)
{
    auto* e = new QLineEdit(kAllTypes);
    e->setObjectName(QStringLiteral("AdvEditBtn_splx%1").arg(tab));
    e->setReadOnly(true);
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("SpeedButton_splx%1").arg(tab));
    b->setText(QStringLiteral(">"));
    // Without a focus policy the button leaves the keyboard focus where it was when it is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    QWidget* row = criteriaRow(tab);
    row->layout()->addWidget(new QLabel(QStringLiteral("商品类型：")));
    row->layout()->addWidget(e);
    row->layout()->addWidget(b);
    CategoryEdit[size_t(tab)] = e;
    CategoryButton[size_t(tab)] = b;
    // the base's one category panel serves the box of the tab shown
    connect(b, &QToolButton::clicked, SpeedButton3, &QToolButton::click);
}

void TF_KC_Stock::categoryChosen(const QString& filter, const QString& caption)
{
    // The category panel is shared, so the choice belongs to the tab shown now. The test stops
    // when there is no tab, and on tabs without a category box, whose CategoryEdit is null.
    const int tab = currentTab();
    if (tab < 0 || !CategoryEdit[size_t(tab)]) return;
    // Stored before Query, because the condition helpers read the filter from here. An empty
    // filter means no restriction.
    m_category[size_t(tab)] = filter;
    CategoryEdit[size_t(tab)]->setText(caption);
    Query();
    if (QLineEdit* e = tabText(tab)) e->setFocus();
}

QLineEdit* TF_KC_Stock::tabText(int tab) const
{
    switch (tab) {
    case TabStock: return AdvEdit1;
    case TabPivot: return AdvEdit2;
    case TabMovement: return AdvEdit3;
    case TabUnits: return AdvEdit4;
    case TabSerials: return AdvEdit5;
    default: return nullptr;
    }
}

QComboBox* TF_KC_Stock::tabWarehouses(int tab) const
{
    // Null on the category and serial movement tabs, which have no box. Callers have to make sure
    // of the tab first, as the goods commands do through currentGoods.
    switch (tab) {
    case TabStock: return AdvComboBox4;
    case TabPivot: return AdvComboBox1;
    case TabMovement: return AdvComboBox2;
    case TabWarehouses: return AdvComboBox3;
    case TabUnits: return AdvComboBox5;
    default: return nullptr;
    }
}

QString TF_KC_Stock::warehouseCondition(int tab, const QString& column) const { return warehouseFilter(tabWarehouses(tab), column); }

QString TF_KC_Stock::categoryCondition(int tab, const QString& column) const
{
    // The filter is placed between the brackets as it stands, so it must already be a
    // comma-separated list valid in SQL: a filter X gives " and b.P_Specifications in (X)". An
    // empty filter must yield no condition, since "in ()" is not valid.
    const QString& c = m_category.at(size_t(tab));
    return c.isEmpty() ? QString() : QStringLiteral(" and %1 in (%2)").arg(column, c);
}

QString TF_KC_Stock::textCondition(const QLineEdit* box, const QStringList& columns)
{
    // A blank text gives no condition at all, so the tab lists everything its other criteria
    // allow. The result starts with " and ", so the statement it is added to must already have a
    // where clause.
    if (box->text().trimmed().isEmpty()) return {};
    return QStringLiteral(" and ") + textMatches(box->text(), columns);
}

void TF_KC_Stock::tabChanged(int tab)
{
    // The cost change works on one goods in one warehouse, which can be picked on the first tab
    // only.
    SpeedButton_cb->setEnabled(tab == TabStock);
    // The text box gets the focus, or the warehouse box on a tab without one. The category tab has
    // neither, and the focus stays as it is.
    if (QLineEdit* e = tabText(tab)) e->setFocus();
    else if (QComboBox* b = tabWarehouses(tab)) b->setFocus();
}

void TF_KC_Stock::runQuery(int tab)
{
    switch (tab) {
    case TabStock: queryStock(); break;
    case TabPivot: queryPivot(); break;
    case TabMovement: queryMovement(); break;
    case TabWarehouses: queryWarehouses(); break;
    case TabCategories: queryCategories(); break;
    case TabUnits: queryUnits(); break;
    case TabSerials: querySerials(); break;
    default: break;
    }
}

// Adds up the stock rows of a goods over the warehouses. The average cost is weighted: 10 pieces
// at 2 and 30 at 4 give zje = 140, zsl = 40 and cb = 3.5. The left join keeps goods whose category
// is not found. A plain column added to the select must also be added to the group by at the end.
QString TF_KC_Stock::stockStatement() const
{
    QString sql = QStringLiteral(
        "select b.P_ID, b.P_Name, b.P_Unit, c.NoteName as lx, b.P_Type, b.P_Brand, b.P_Pz, b.P_Gn, b.P_Tm, b.P_RetailPrice, "
        "b.Unit_Connec, b.P_A_Unit, sum(a.xssl) as xssl, sum(a.Part_SL) as zsl, sum(a.Part_SL * a.Part_CB) as zje, "
        "case when sum(a.Part_SL) = 0 then 0 else sum(a.Part_SL * a.Part_CB) / sum(a.Part_SL) end as cb, "
        "sum(b.P_RetailPrice * a.Part_SL) as xsze "
        "from Stock a join PartBasic b on a.P_ID = b.P_ID left join Part_Class c on b.P_Specifications = c.Child_Num "
        "where b.P_StopUse = 0");
    sql += warehouseCondition(TabStock, QStringLiteral("a.W_Name"));
    // Tests the single stock rows before they are summed, not the total. A goods with 5 in one
    // warehouse and -5 in another stays in the list with a quantity of 0, so the test for 0 in the
    // average is needed with this box checked too.
    if (CheckBox1->isChecked()) sql += QStringLiteral(" and a.Part_SL <> 0");
    sql += textCondition(AdvEdit1, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")});
    sql += categoryCondition(TabStock, QStringLiteral("b.P_Specifications"));
    sql += QStringLiteral(" group by b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_Brand, b.P_Pz, b.P_Gn, b.P_Tm, b.P_RetailPrice, "
                          "b.Unit_Connec, b.P_A_Unit order by b.P_ID");
    return sql;
}

void TF_KC_Stock::queryStock()
{
    const QString sql = stockStatement();
    tp::ClientDataSet rows;
    // On failure the list on screen keeps its previous rows, because the answer goes to a local
    // data set first.
    if (!U_Public::Select_SQL(sql, rows)) return;
    // the stock in the auxiliary unit as text, added to the answer before it is shown
    tp::DataPacket p = rows.ToPacket();
    // The four columns are looked up by name before the loop, so the names here must match the
    // select list of stockStatement.
    const int cQty = p.indexOf(QStringLiteral("zsl")), cFactor = p.indexOf(QStringLiteral("Unit_Connec")),
              cUnit = p.indexOf(QStringLiteral("P_Unit")), cAux = p.indexOf(QStringLiteral("P_A_Unit"));
    // The text column goes last, which is why its index is the field count minus one. syncColumns
    // has to follow the new field and come before the first setCell, so that the packet has cells
    // to write to.
    p.fields.append(tp::FieldDef{QStringLiteral("Unit_SL"), tp::FieldType::String, 100});
    p.syncColumns();
    const int cText = int(p.fields.size()) - 1;
    for (int r = 0; r < p.rowCount(); ++r)
        p.setCell(r, cText, unitText(number(p.cell(r, cQty)), p.cell(r, cFactor).toInt(), p.cell(r, cUnit).toString(), p.cell(r, cAux).toString()));
    CDS_Stock->LoadFromPacket(p);
    if (!CDS_Stock->IsEmpty()) CDS_Stock->First();
}

void TF_KC_Stock::queryPivot()
{
    if (!U_Public::CheckRight(tp::Rights::StockDistribution)) return;
    // A count of 1 means that the box holds just the "all" entry.
    if (AdvComboBox1->count() <= 1) return; // the operator has no warehouse
    tp::ClientDataSet rows;
    const QString sql = StockPivot::statement(
        warehouseCondition(TabPivot, QStringLiteral("a.w_name")),
        textCondition(AdvEdit2, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")}));
    // The box position is meaningful to the pivot together with m_pivotWarehouses, the list it was
    // built from, so the two are passed together.
    if (U_Public::Select_SQL(sql, rows))
        StockPivot::show(*grid(TabPivot), *CDS_Kcfb, rows, m_pivotWarehouses, AdvComboBox1->currentIndex(), StockPivot::costsShown());
    AdvEdit2->selectAll();
}

void TF_KC_Stock::queryMovement()
{
    if (!U_Public::CheckRight(tp::Rights::StockFlow)) return;
    U_Public::TStockBD c;
    c.rq1 = fromDate();
    c.rq2 = toDate();
    // An empty name stands for no single warehouse; the caption of the first entry must not be
    // passed on as a name.
    c.ckmc = AdvComboBox2->currentIndex() > 0 ? AdvComboBox2->currentText() : QString();
    c.spmc = AdvEdit3->text();
    // This filter is handed over with a leading comma, X becoming ",X", unlike the in-list of
    // categoryCondition. Without a category it stays empty, with no comma.
    c.splx = m_category[TabMovement].isEmpty() ? QString() : QLatin1Char(',') + m_category[TabMovement];
    U_Public::Load_StockBD(*CDS_StockBD, c);
    if (!CDS_StockBD->IsEmpty()) CDS_StockBD->First();
}

void TF_KC_Stock::queryWarehouses()
{
    // Values the stock twice: 10 pieces with a cost of 3 and a retail price of 5 give zcb = 30 and
    // zje = 50. "where 1=1" is there for the condition that begins with " and ". Unlike the first
    // tab, disabled goods are counted here, so the totals of the two tabs can differ.
    const QString sql = QStringLiteral("select a.w_name, sum(a.part_sl) as zsl, sum(a.part_sl * a.part_cb) as zcb, "
                                       "sum(a.part_sl * b.P_RetailPrice) as zje from Stock a join PartBasic b on a.p_id = b.P_ID where 1=1") +
                        warehouseCondition(TabWarehouses, QStringLiteral("a.w_name")) + QStringLiteral(" group by a.w_name order by a.w_name");
    if (U_Public::Select_SQL(sql, *CDS_Ckhz) && !CDS_Ckhz->IsEmpty()) CDS_Ckhz->First();
}

void TF_KC_Stock::queryCategories()
{
    // goods of a category the tree no longer has keep their stock in a row without a name
    const QString sql = QStringLiteral("select b.P_Specifications as lbbh, c.NoteName as lbmc, sum(a.part_sl) as zsl, "
                                       "sum(a.part_sl * a.part_cb) as zcb, sum(a.part_sl * b.P_RetailPrice) as zje "
                                       "from Stock a join PartBasic b on a.p_id = b.P_ID left join Part_Class c on b.P_Specifications = c.Child_Num "
                                       "where 1=1") +
                        categoryCondition(TabCategories, QStringLiteral("b.P_Specifications")) +
                        QStringLiteral(" group by b.P_Specifications, c.NoteName order by b.P_Specifications");
    if (U_Public::Select_SQL(sql, *CDS_Lbhz) && !CDS_Lbhz->IsEmpty()) CDS_Lbhz->First();
}

void TF_KC_Stock::queryUnits()
{
    // Lists one row per movement that passes the in-stock test. The quantity is taken as an
    // absolute value, so sl and zje do not depend on the sign stored in the movement. The select
    // also brings fields without a column in the grid: zt, p_gn and Auto_ID are needed by
    // editUnit.
    if (!U_Public::CheckRight(tp::Rights::SerialStock)) return;
    // zl: whole days from the unit's date to the server's, counting the day it came in
    QString sql = QStringLiteral("select a.id, a.zt, a.ztsm, a.P_ID, b.P_Name as p_name, a.dj * a.dzl as sj, a.Date_Time, b.P_Unit, a.dj, "
                                 "a.U_Name, a.W_Name, a.Personnel_Name, a.Settlement, a.bz, a.dj * abs(a.sl) * a.dzl as zje, "
                                 "b.P_Gn as p_gn, days_between(a.Date_Time, getdate()) + 1 as zl, abs(a.sl) as sl, a.ys, a.pz, a.ch, "
                                 "a.Auto_ID from StockChange a join PartBasic b on a.P_ID = b.P_ID where ") +
                  tp::inStockUnitTest(QStringLiteral("a")) + warehouseCondition(TabUnits, QStringLiteral("a.W_Name")) +
                  categoryCondition(TabUnits, QStringLiteral("b.P_Specifications")) +
                  textCondition(AdvEdit4, {QStringLiteral("a.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("a.ch"), QStringLiteral("b.P_NameShort"),
                                           QStringLiteral("b.P_Tm"), QStringLiteral("a.ys")}) +
                  QStringLiteral(" order by a.Auto_ID");
    if (U_Public::Select_SQL(sql, *CDS_Chkc) && !CDS_Chkc->IsEmpty()) CDS_Chkc->First();
}

void TF_KC_Stock::querySerials()
{
    if (!U_Public::CheckRight(tp::Rights::SerialChanges)) return;
    QString sql = QStringLiteral("select a.Auto_ID, a.id, a.zt, a.ztsm, a.Date_Time, a.DW_Name as dw_name, a.P_ID, b.P_Name as p_name, b.P_Unit, "
                                 "a.W_Name, a.ch, a.ys, a.pz, a.dj, a.sl, a.dzl, a.dj * a.sl * a.dzl as zje, a.Personnel_Name, a.U_Name, a.bz "
                                 "from StockChange a join PartBasic b on a.P_ID = b.P_ID where 1=1");
    // The serial text is the one criterion of this tab; left blank, the query lists every movement
    // that has a goods record.
    sql += textCondition(AdvEdit5, {QStringLiteral("a.ch")});
    // Sorted by Auto_ID, so the rows come in the order of their numbers and not by document date.
    // The fields zt and id must stay in the select, as showMovement opens the document with them.
    if (U_Public::Select_SQL(sql + QStringLiteral(" order by a.Auto_ID"), *CDS_Chbd) && !CDS_Chbd->IsEmpty()) CDS_Chbd->First();
}

// Maps the tab to the field names its data set uses for code, name and quantity; the movement
// statement has names of its own. The output arguments are untouched when it returns false.
bool TF_KC_Stock::currentGoods(QString& pid, QString& name, double& quantity) const
{
    const int tab = currentTab();
    const char *id = nullptr, *nm = nullptr, *qty = nullptr;
    switch (tab) {
    case TabStock: id = "P_ID", nm = "P_Name", qty = "zsl"; break;
    case TabPivot: id = "P_ID", nm = "P_Name", qty = "sl"; break;
    case TabMovement: id = "spid", nm = "spmc", qty = "qmsl"; break;
    default: return false;
    }
    tp::ClientDataSet* ds = dataSet(tab);
    if (!hasRow(ds)) return false;
    pid = ds->FieldByName(QString::fromLatin1(id)).AsString();
    name = ds->FieldByName(QString::fromLatin1(nm)).AsString();
    quantity = ds->FieldByName(QString::fromLatin1(qty)).AsFloat();
    return true;
}

void TF_KC_Stock::showDetail()
{
    if (!U_Public::CheckRight(tp::Rights::StockDetail)) return;
    QString pid, name;
    double qty = 0;
    if (!currentGoods(pid, name, qty)) return;
    TF_KC_MX dlg(this);
    dlg.P_ID = pid;
    // The warehouse box cannot be null here, since currentGoods has succeeded and its three tabs
    // all have one. Handing over the position instead of the name needs the same order of
    // warehouses in both boxes.
    dlg.AdvComboBox_ck->setCurrentIndex(tabWarehouses(currentTab())->currentIndex());
    dlg.setGoods(name, qty);
    dlg.exec();
}

void TF_KC_Stock::showDistribution()
{
    QString pid, name;
    double qty = 0;
    if (!currentGoods(pid, name, qty)) return;
    TF_KC_FB dlg(this);
    // Takes the goods alone; the warehouse chosen on the tab is not passed on.
    dlg.OpenDate(pid, name);
    dlg.exec();
}

void TF_KC_Stock::showSerials()
{
    if (!U_Public::CheckRight(tp::Rights::StockSerialDetail)) return;
    QString pid, name;
    double qty = 0;
    if (!currentGoods(pid, name, qty)) return;
    const QComboBox* box = tabWarehouses(currentTab());
    TF_Batch dlg(this);
    // The third argument is the caption, which may be "所有仓库"; the list behind it holds the real
    // names, either the one chosen or all of the operator's warehouses.
    dlg.OpenDate(pid, name, box->currentText(), box->currentIndex() > 0 ? QStringList{box->currentText()} : U_Public::Ware_Name);
    dlg.exec();
}

// Posts a new average cost for the current goods in one warehouse. The server call names a single
// warehouse, while with "所有仓库" the cost shown is an average over several, so a choice is required
// first. Since changing the box queries at once, the row normally belongs to the warehouse in the
// box.
void TF_KC_Stock::changeCost()
{
    if (currentTab() != TabStock) return;
    if (!U_Public::CheckRight(tp::Rights::AverageCostChange)) return;
    if (AdvComboBox4->currentIndex() <= 0) {
        tp::Msg::Info(QStringLiteral("请先选择仓库名称！"));
        AdvComboBox4->setFocus();
        return;
    }
    if (!hasRow(CDS_Stock)) return;
    // The values are read before the dialog opens, and the same ones are posted afterwards, so
    // y_cb is the cost the user saw.
    const QString pid = CDS_Stock->FieldByName(QStringLiteral("P_ID")).AsString();
    const QString warehouse = AdvComboBox4->currentText();
    const double oldCost = CDS_Stock->FieldByName(QStringLiteral("cb")).AsFloat();
    const double qty = CDS_Stock->FieldByName(QStringLiteral("zsl")).AsFloat();
    TF_ChangeCB dlg(this);
    dlg.fill(pid, CDS_Stock->FieldByName(QStringLiteral("P_Name")).AsString(), warehouse, oldCost);
    if (dlg.exec() != QDialog::Accepted) return;

    // The call takes a data set of one row. The field names are part of what the server reads, and
    // Post must come before Data() so that the row is complete.
    tp::ClientDataSet packet;
    for (const char* f : {"p_id", "U_Name", "W_Name"}) packet.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 50);
    for (const char* f : {"y_cb", "cb", "sl"}) packet.addFieldDef(QString::fromLatin1(f), tp::FieldType::Currency);
    packet.CreateDataSet();
    packet.Append();
    packet.FieldByName(QStringLiteral("p_id")).setAsString(pid);
    packet.FieldByName(QStringLiteral("U_Name")).setAsString(U_Public::U_Name);
    packet.FieldByName(QStringLiteral("W_Name")).setAsString(warehouse);
    packet.FieldByName(QStringLiteral("y_cb")).setAsCurrency(tp::Currency::fromDouble(oldCost));
    packet.FieldByName(QStringLiteral("cb")).setAsCurrency(tp::Currency::fromDouble(dlg.cost()));
    packet.FieldByName(QStringLiteral("sl")).setAsCurrency(tp::Currency::fromDouble(qty));
    packet.Post();
    // Remembered before Query reloads the list. The list is sorted by goods code, which a new cost
    // does not change, so the same position normally holds the same goods again. It is set only if
    // the new list is long enough.
    const int row = CDS_Stock->RecNo();
    const bool ok = U_Public::ServerCall(U_Public::PostingPrefix, [&packet](TServerMethods1Client& s) {
        return U_Public::Send(s, &TServerMethods1Client::Update_ChangeCB, packet.Data());
    });
    if (!ok) return;
    Query();
    if (CDS_Stock->Active() && row <= CDS_Stock->RecordCount()) CDS_Stock->setRecNo(row);
}

void TF_KC_Stock::editUnit()
{
    if (currentTab() != TabUnits) return;
    if (!U_Public::CheckRight(tp::Rights::StockColourChange)) return;
    if (!hasRow(CDS_Chkc)) return;
    auto s = [this](const char* f) { return CDS_Chkc->FieldByName(QString::fromLatin1(f)).AsString(); };
    // Identifies the unit after the list has been loaded again, where its position may have
    // changed; the edited text can also take it out of the search result.
    const qint64 autoId = CDS_Chkc->FieldByName(QStringLiteral("Auto_ID")).AsLargeInt();
    const bool transferIn = CDS_Chkc->FieldByName(QStringLiteral("zt")).AsInteger() == 8;
    TF_xgxx dlg(this);
    dlg.fill(s("P_ID"), s("p_name"), s("p_gn"), s("ch"), s("ys"), s("pz"), CDS_Chkc->FieldByName(QStringLiteral("dj")).AsFloat());
    if (dlg.exec() != QDialog::Accepted) return;
    {
        // The block ends the busy cursor before the list is queried again.
        tp::BusyCursor busy;
        // a transferred-in unit's price is its cost here: the overview changes both
        TF_kc_chkcqk::editUnits(dlg.allUnits(), autoId, s("P_ID"), dlg.colour(), dlg.configuration(), dlg.price(), transferIn);
    }
    // also after a failed update: the list shows what is stored
    Query();
    if (CDS_Chkc->Active()) CDS_Chkc->Locate(QStringLiteral("Auto_ID"), autoId);
}

void TF_KC_Stock::showMovement()
{
    if (!hasRow(CDS_Chbd)) return;
    // The document is found by its kind and its number together, both taken from the movement row.
    U_Print::Print_ByKind(CDS_Chbd->FieldByName(QStringLiteral("zt")).AsInteger(), CDS_Chbd->FieldByName(QStringLiteral("id")).AsString());
}

void TF_KC_Stock::disableGoods()
{
    if (!hasRow(CDS_Stock)) return;
    if (!tp::Msg::Question(QStringLiteral("是否要禁用该商品信息?\n禁用后的商品可以在商品设置中修改。"))) return;
    const QString pid = CDS_Stock->FieldByName(QStringLiteral("P_ID")).AsString();
    bool ok = false;
    {
        tp::BusyCursor busy;
        // The code goes in as a parameter of the statement, so quotes in it need no escaping. The
        // goods drops out of the list on the next query because stockStatement asks for P_StopUse
        // = 0.
        ok = U_Public::Exec_SQL(tp::Statements::inventory::goodsDisable, {pid});
    }
    // a disabled goods leaves the list
    if (ok) Query();
}

void TF_KC_Stock::copyCode()
{
    if (hasRow(CDS_Stock)) QApplication::clipboard()->setText(CDS_Stock->FieldByName(QStringLiteral("P_ID")).AsString());
}

void TF_KC_Stock::copyName()
{
    if (hasRow(CDS_Stock)) QApplication::clipboard()->setText(CDS_Stock->FieldByName(QStringLiteral("P_Name")).AsString());
}

void TF_KC_Stock::copySerial()
{
    // On other tabs the data set is null, which hasRow turns down, so the clipboard keeps its
    // content.
    tp::ClientDataSet* ds = currentTab() == TabUnits ? CDS_Chkc : currentTab() == TabSerials ? CDS_Chbd : nullptr;
    if (hasRow(ds)) QApplication::clipboard()->setText(ds->FieldByName(QStringLiteral("ch")).AsString());
}

void TF_KC_Stock::SaveGridLayouts()
{
    const QString file = U_Public::SettingsPath(QStringLiteral("Grid.ini"));
    try {
        // The sections must be the ones the layouts are read from: the form's name for the
        // movement statement, the operator's section for the rest. An exception ends the saving at
        // that grid, and the grids after it are not written.
        grid(TabMovement)->SaveGridLayoutIni(file, objectName());
        for (int t : {TabStock, TabWarehouses, TabCategories, TabUnits, TabSerials}) grid(t)->SaveGridLayoutIni(file, operatorSection());
    } catch (const tp::Exception& e) {
        // the form still closes; the user learns which file kept the old layouts
        tp::Msg::Warning(e.message());
    }
}
