/*
 * Builds a query window: criteria rows, drop-down panels for picking a goods type or a party, and
 * tabs holding a grid with an optional detail grid and chart. Tabs come from addTab, then
 * addDetail and addChart; finishSetup ends the set-up and lets a changed criterion start a query.
 * BitBtn1 runs Query, which hands the current tab to runQuery, and the filter methods supply SQL
 * fragments for it. A result can be a list loaded page by page, or rows that foldQuery sums in
 * memory before it refreshes chart and detail. Per-tab state lives in m_tabs, reached by index.
 */
#include "QueryForm.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/queries/ChartMarks.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/documents/DocumentPackets.h"

#include "server_access/ClientDataSet.h"
#include "protocol/Exception.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using U_Public::LikeEscape;
using U_Public::LikeStr;
using U_Public::QuotedStr;

namespace {

// Captions of the unfiltered choice. The first three stand at index 0 of their combo boxes, and
// the filter methods decide by that index rather than by the text, so the position of these items
// matters.
const QString kAllBranches = QStringLiteral("所有分店");
const QString kAllWarehouses = QStringLiteral("所有仓库");
const QString kAllEmployees = QStringLiteral("所有员工");
const QString kAllTypes = QStringLiteral("所有类型");
// a summary chart's bars: the least width of a bar's slot, the chart's own margins, and the room
// beside the bars (the value axis and the margins)
constexpr int kBarSlot = 24;
constexpr int kChartMargin = 20;
constexpr int kChartRoom = 120;

// The button takes no focus and is no dialog default, so a click leaves the cursor in the field
// being edited and Return stays with that field's own handling.
QPushButton* plainButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

double number(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
}

} // namespace

// The order of the steps matters: toolButton needs m_toolBar, buildCategoryPanel connects
// SpeedButton3 and buildPartyPanel connects PartyButton, and both of those are made by
// buildCriteria. PageControl1 must exist before addTab is called.
TQueryForm::TQueryForm(const Setup& setup, QWidget* parent) : TDockForm(parent), m_setup(setup)
{
    setObjectName(setup.form);
    setWindowTitle(setup.caption);

    m_toolBar = new QHBoxLayout;
    m_toolBar->setSpacing(2);
    SpeedButton10 = toolButton("SpeedButton10", QStringLiteral("导出"), QStringLiteral("快捷键是：F2"));
    SpeedButton12 = toolButton("SpeedButton12", QStringLiteral("打印"), QStringLiteral("快捷键是：F3"));
    SpeedButton13 = toolButton("SpeedButton13", QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));
    if (setup.viewButton) SpeedButton_View = toolButton("SpeedButton_View", QStringLiteral("查看单据"), QStringLiteral("快捷键是：F4"));
    connect(SpeedButton10, &QPushButton::clicked, this, &TQueryForm::exportCurrent);
    connect(SpeedButton12, &QPushButton::clicked, this, &TQueryForm::printCurrent);
    connect(SpeedButton13, &QPushButton::clicked, this, &QWidget::close);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(m_toolBar);
    buildCriteria();
    buildCategoryPanel();
    buildPartyPanel();
    // buildCriteria keeps no member for its panel, so the panel is found again by its object name;
    // renaming it there means renaming it here.
    auto* criteria = findChild<QWidget*>(QStringLiteral("Panel_Criteria"));
    v->addWidget(criteria);
    v->addWidget(Panel2);
    v->addWidget(Panel8);
    v->addWidget(PageControl1, 1);
    if (!setup.status.isEmpty()) {
        StatusBar1 = new QLabel(setup.status, this);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        v->addWidget(StatusBar1);
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int tab) { tabChanged(tab); });
}

// Puts a button at the end of the row, or with leading set just before SpeedButton10. The first
// call also adds the closing stretch, so after the constructor's three plain buttons the row reads
// SpeedButton10, SpeedButton12, SpeedButton13, stretch, and a later button lands at index 3, ahead
// of the stretch.
QPushButton* TQueryForm::toolButton(const char* name, const QString& text, const QString& hint, bool leading)
{
    QPushButton* b = plainButton(this, name, text);
    if (!hint.isEmpty()) b->setToolTip(hint);
    if (leading && m_toolBar->indexOf(SpeedButton10) >= 0) {
        m_toolBar->insertWidget(m_toolBar->indexOf(SpeedButton10), b);
        return b;
    }
    // the tool row ends with a stretch: new buttons go before it
    const int stretch = m_toolBar->count() > 0 && m_toolBar->itemAt(m_toolBar->count() - 1)->spacerItem() ? m_toolBar->count() - 1 : -1;
    if (stretch >= 0) m_toolBar->insertWidget(stretch, b);
    else {
        m_toolBar->addWidget(b);
        m_toolBar->addStretch(1);
    }
    return b;
}

// Creates every criterion control whatever the set-up asks for and hides the ones not wanted. The
// other methods can thus use the pointers without a test, while the filter methods look at m_setup
// to leave an unused criterion out of the statement.
void TQueryForm::buildCriteria()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Criteria"));
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    const unsigned c = m_setup.criteria;

    auto date = [panel](const char* name, const QDate& d) {
        auto* e = new QDateEdit(d, panel);
        e->setObjectName(QString::fromLatin1(name));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return e;
    };
    // The period starts as the current month so far: opened on 17 May, it runs from 1 May to 17
    // May.
    const QDate today = QDate::currentDate();
    DateTimePicker1 = date("DateTimePicker1", QDate(today.year(), today.month(), 1));
    DateTimePicker2 = date("DateTimePicker2", today);
    SpeedButton1 = new QToolButton(panel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("更多查询"));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    BitBtn1 = plainButton(panel, "BitBtn1", QStringLiteral("查询"));
    connect(BitBtn1, &QPushButton::clicked, this, &TQueryForm::Query);
    PopupMenu1 = U_Public::QuickDateMenu(this, DateTimePicker1, DateTimePicker2, BitBtn1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    Label_rq = label(m_setup.dateLabel, panel);
    Label_rq->setObjectName(QStringLiteral("Label_rq"));
    if (c & Dates) {
        row1->addWidget(Label_rq);
        row1->addWidget(DateTimePicker1);
        row1->addWidget(label(QStringLiteral("至"), panel));
        row1->addWidget(DateTimePicker2);
        row1->addWidget(SpeedButton1);
    } else {
        // A child of the panel that sits in no layout would be drawn at the panel's top left
        // corner, so an unused control has to be hidden as well as left out of the row.
        Label_rq->hide();
        DateTimePicker1->hide();
        DateTimePicker2->hide();
        SpeedButton1->hide();
    }

    AdvEdit_cx = new QLineEdit(panel);
    AdvEdit_cx->setObjectName(QStringLiteral("AdvEdit_cx"));
    AdvEdit_cx->setToolTip(m_setup.textHint);
    connect(AdvEdit_cx, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    if (c & Text) {
        row1->addWidget(label(m_setup.textLabel, panel));
        row1->addWidget(AdvEdit_cx, 1);
    } else {
        AdvEdit_cx->hide();
    }

    auto combo = [this, panel](const char* name) {
        auto* b = new QComboBox(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setEditable(false);
        // Filling a box and setting its index emit this signal too. m_ready stays false until
        // finishSetup ends, which keeps the set-up from starting a query for each box.
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            if (m_ready) BitBtn1->click();
        });
        return b;
    };
    AdvComboBox_fd = combo("AdvComboBox_fd");
    AdvComboBox_ck = combo("AdvComboBox_ck");
    AdvComboBox_jbr = combo("AdvComboBox_jbr");
    if (c & Branch) {
        QStringList ids;
        U_Public::Load_Chain(AdvComboBox_fd, ids);
        AdvComboBox_fd->insertItem(0, kAllBranches);
        // FD_id runs parallel to the items of the box: entry 0 is the empty id of the all-branches
        // item, and the loaded ids follow one place later. Item 2 of the box therefore belongs to
        // ids[1], which is FD_id[2]. Inserting or removing an item without doing the same here
        // would filter by the wrong branch.
        FD_id = QStringList{QString()} + ids;
        AdvComboBox_fd->setCurrentIndex(0);
        row2->addWidget(label(m_setup.branchLabel, panel));
        row2->addWidget(AdvComboBox_fd);
    } else {
        AdvComboBox_fd->hide();
    }
    if (c & Warehouse) {
        AdvComboBox_ck->addItem(kAllWarehouses);
        AdvComboBox_ck->addItems(U_Public::Ware_Name);
        AdvComboBox_ck->setCurrentIndex(0);
        row2->addWidget(label(m_setup.warehouseLabel, panel));
        row2->addWidget(AdvComboBox_ck);
    } else {
        AdvComboBox_ck->hide();
    }
    if (c & Handler) {
        U_Public::Load_Ygxx(AdvComboBox_jbr, 1);
        AdvComboBox_jbr->insertItem(0, kAllEmployees);
        AdvComboBox_jbr->setCurrentIndex(0);
        row2->addWidget(label(QStringLiteral("经办人："), panel));
        row2->addWidget(AdvComboBox_jbr);
    } else {
        AdvComboBox_jbr->hide();
    }

    // categoryStart sets just the text shown. What narrows the statement is SelectID, which
    // categoryChosen stores together with the caption.
    AdvEditBtn_splx = new QLineEdit(m_setup.categoryStart.isEmpty() ? kAllTypes : m_setup.categoryStart, panel);
    AdvEditBtn_splx->setObjectName(QStringLiteral("AdvEditBtn_splx"));
    AdvEditBtn_splx->setReadOnly(true);
    SpeedButton3 = new QToolButton(panel);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral(">"));
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    if (c & Category) {
        row2->addWidget(label(QStringLiteral("商品类型："), panel));
        row2->addWidget(AdvEditBtn_splx);
        row2->addWidget(SpeedButton3);
    } else {
        AdvEditBtn_splx->hide();
        SpeedButton3->hide();
    }

    PartyEdit = new QLineEdit(panel);
    PartyEdit->setObjectName(m_setup.partyEditName.isEmpty() ? QStringLiteral("AdvEditBtn_dw") : m_setup.partyEditName);
    PartyEdit->setToolTip(m_setup.partyHint);
    // The arrow keys have no signal on a QLineEdit, so Return, Up and Down are caught in
    // eventFilter. The filter is installed on the list of parties too, for Return.
    PartyEdit->installEventFilter(this);
    PartyButton = new QToolButton(panel);
    PartyButton->setObjectName(PartyEdit->objectName() + QStringLiteral("_Button"));
    PartyButton->setText(QStringLiteral(">"));
    PartyButton->setFocusPolicy(Qt::NoFocus);
    if (m_setup.party != PartyKind::None) {
        row2->addWidget(label(m_setup.partyLabel, panel));
        row2->addWidget(PartyEdit);
        row2->addWidget(PartyButton);
    } else {
        PartyEdit->hide();
        PartyButton->hide();
    }
    row2->addWidget(BitBtn1);
    row1->addStretch(1);
    row2->addStretch(1);
    // addCriterion inserts one place before the end of this row, counting on the stretch added
    // just above being its last item. Added criteria thus stand after the query button, in the
    // order of the calls.
    m_criteriaRow = row2;

    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addLayout(row1);
    pv->addLayout(row2);
}

// The panel starts hidden and opens with SpeedButton3. A double click in the tree and the confirm
// button both lead to categoryConfirm, whereas cancel hides the panel and leaves SelectID as it
// was.
void TQueryForm::buildCategoryPanel()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    RzTreeView1 = new QTreeWidget(Panel2);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpeedButton4 = plainButton(Panel2, "SpeedButton4", QStringLiteral("确定"));
    SpeedButton2 = plainButton(Panel2, "SpeedButton2", QStringLiteral("取消"));
    connect(SpeedButton4, &QPushButton::clicked, this, &TQueryForm::categoryConfirm);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TQueryForm::categoryConfirm);
    connect(SpeedButton2, &QPushButton::clicked, Panel2, &QWidget::hide);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        Panel2->show();
        RzTreeView1->setFocus();
    });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch(1);
    auto* h = new QHBoxLayout(Panel2);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(RzTreeView1, 1);
    h->addLayout(buttons);
    Panel2->setMaximumHeight(220);
    Panel2->hide();
    CategoryTrees::copyTo(CategoryTrees::Kind::Goods, RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
}

// Takes the tree's current node. Without one nothing happens and the panel stays open. An empty
// filter from CategoryFilter means no restriction, so the field then shows the all-types caption
// and not the name of the node.
void TQueryForm::categoryConfirm()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node) return;
    const QString filter = U_Public::CategoryFilter(node);
    Panel2->hide();
    categoryChosen(filter, filter.isEmpty() ? kAllTypes : node->text(0));
}

// SelectID has to be set before the click, because the click runs the query at once and
// categoryFilter reads SelectID while the statement is built.
void TQueryForm::categoryChosen(const QString& filter, const QString& caption)
{
    SelectID = filter;
    AdvEditBtn_splx->setText(caption);
    BitBtn1->click();
}

// Builds the tree of party types beside the list of parties, with columns that match the select of
// listParties for the same party kind. A column added here needs its field in that select as well.
// With PartyKind::None the widgets are still made, but they get no columns and no tree nodes.
void TQueryForm::buildPartyPanel()
{
    Panel8 = new QWidget(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    RzTreeView2 = new QTreeWidget(Panel8);
    RzTreeView2->setObjectName(QStringLiteral("RzTreeView2"));
    RzTreeView2->setHeaderHidden(true);
    RzTreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CDS_Ghs = new tp::ClientDataSet(QStringLiteral("CDS_Ghs"), this);
    DBGridEh6 = new DBGridEh(Panel8);
    DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    DBGridEh6->setTag(0);
    DBGridEh6->setDataSet(CDS_Ghs);
    DBGridEh6->installEventFilter(this);
    SpeedButton7 = plainButton(Panel8, "SpeedButton7", QStringLiteral("选中"));
    SpeedButton8 = plainButton(Panel8, "SpeedButton8", QStringLiteral("取消"));
    connect(SpeedButton7, &QPushButton::clicked, this, &TQueryForm::takeParty);
    connect(SpeedButton8, &QPushButton::clicked, this, &TQueryForm::closePartyPanel);
    connect(DBGridEh6, &QAbstractItemView::doubleClicked, this, &TQueryForm::takeParty);
    connect(PartyButton, &QToolButton::clicked, this, [this] {
        listParties(QString());
        openPartyPanel();
    });
    // Choosing a type repeats the last search text with the new type. The visibility test matters
    // because the tree is filled further down, after this connection, and a current item set while
    // the panel is hidden must not start a select.
    connect(RzTreeView2, &QTreeWidget::currentItemChanged, this, [this] {
        if (Panel8->isVisible()) listParties(m_partySearch, true);
    });

    QTreeWidget* source = nullptr;
    QString id, name, tel, address;
    switch (m_setup.party) {
    case PartyKind::Supplier:
        source = CategoryTrees::cached(CategoryTrees::Kind::Supplier);
        DBGridEh6->addColumn(QStringLiteral("Provide_id"), QStringLiteral("供货商编号"), 90);
        DBGridEh6->addColumn(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"), 160);
        DBGridEh6->addColumn(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人"), 70);
        DBGridEh6->addColumn(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话"), 100);
        DBGridEh6->addColumn(QStringLiteral("Provide_Address"), QStringLiteral("联系地址"), 160);
        DBGridEh6->addColumn(QStringLiteral("mr"), QStringLiteral("默认供货商"), 70);
        DBGridEh6->addColumn(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用"), 60);
        DBGridEh6->addColumn(QStringLiteral("Provide_BZ"), QStringLiteral("备注"), 120);
        DBGridEh6->setFooter(QStringLiteral("Provide_id"), FooterValueType::StaticText, QStringLiteral("记录数："));
        DBGridEh6->setFooter(QStringLiteral("Provide_Name"), FooterValueType::Count);
        break;
    case PartyKind::Customer:
    case PartyKind::CustomerMember:
    case PartyKind::AllParties:
        source = CategoryTrees::cached(CategoryTrees::Kind::Customer);
        DBGridEh6->addColumn(QStringLiteral("C_ID"), QStringLiteral("编号"), 90);
        DBGridEh6->addColumn(QStringLiteral("C_Name"), QStringLiteral("名称"), 160);
        // Lists that mix several sorts of party show lx, the sort of each row, in the place where
        // the plain customer list shows the contact person; the mixed selects in listParties fetch
        // no contact.
        if (m_setup.party != PartyKind::Customer) DBGridEh6->addColumn(QStringLiteral("lx"), QStringLiteral("类型"), 50);
        else DBGridEh6->addColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 70);
        DBGridEh6->addColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 100);
        DBGridEh6->addColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 160);
        DBGridEh6->setFooter(QStringLiteral("C_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
        DBGridEh6->setFooter(QStringLiteral("C_Name"), FooterValueType::Count);
        break;
    case PartyKind::None: break;
    }
    if (source) U_Public::CopyTreeView(source, RzTreeView2);
    if (RzTreeView2->topLevelItemCount() > 0) RzTreeView2->topLevelItem(0)->setExpanded(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SpeedButton7);
    buttons->addWidget(SpeedButton8);
    buttons->addStretch(1);
    auto* split = new QSplitter(Panel8);
    split->addWidget(RzTreeView2);
    split->addWidget(DBGridEh6);
    split->setStretchFactor(1, 1);
    auto* h = new QHBoxLayout(Panel8);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(split, 1);
    h->addLayout(buttons);
    Panel8->setMaximumHeight(240);
    Panel8->hide();
}

// The mixed selects in listParties rename supplier and member names to C_Name, so the
// supplier-only list is the one case with its own field name.
QString TQueryForm::partyNameField() const
{
    return m_setup.party == PartyKind::Supplier ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name");
}

// Fills CDS_Ghs with the active parties that match the text and the type chosen in the tree, and
// returns how many there are. partyEnter decides by that number whether to take the row or show
// the list. byType marks a call caused by a choice in the tree rather than by typed text.
int TQueryForm::listParties(const QString& text, bool byType)
{
    // Members are left out only when both conditions hold. A typed search passes byType as false,
    // so it finds members even on a form whose type choice lists customers alone. Only the
    // CustomerMember select looks at this.
    const bool withMembers = !(byType && m_setup.typeListsCustomersOnly);
    // Kept for the tree's handler, which repeats this search when another type is chosen.
    m_partySearch = text;
    const QString types = U_Public::CategoryFilter(RzTreeView2->currentItem());
    // Blank text gives no condition. Otherwise the pattern is tried on each column, for two
    // columns as " and (C_ID like P or C_Name like P)". The parentheses are needed: without them
    // the or would escape the stop and type conditions in front. In the union selects each branch
    // gets its own call, with its own table's column names.
    auto like = [&text](const QStringList& cols) {
        if (text.trimmed().isEmpty()) return QString();
        const QString p = LikeStr(text) + LikeEscape;
        QStringList ors;
        for (const QString& c : cols) ors << c + QStringLiteral(" like ") + p;
        return QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
    };
    QString sql;
    switch (m_setup.party) {
    case PartyKind::Supplier:
        sql = QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,mr,Provide_Stop,Provide_BZ "
                             "from ProvideBasic where Provide_Stop=0") +
              (types.isEmpty() ? QString() : QStringLiteral(" and P_Type in (") + types + QLatin1Char(')')) +
              like({QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"), QStringLiteral("Provide_Tel")}) +
              QStringLiteral(" order by Provide_id");
        break;
    case PartyKind::Customer:
        sql = QStringLiteral("select C_ID,C_Name,C_Linkman,C_Tel,C_Address from CustomerBasic where C_Stop=0") +
              (types.isEmpty() ? QString() : QStringLiteral(" and C_Type in (") + types + QLatin1Char(')')) +
              like({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")}) +
              QStringLiteral(" order by C_ID");
        break;
    case PartyKind::CustomerMember:
        // a type narrows the customers; members have no customer type and stay listed unless
        // the form lists a chosen type's customers alone; the customers first, then the members,
        // each by code
        sql = QStringLiteral("select C_ID,C_Name,lx,C_Tel,C_Address from (select C_ID,C_Name,'客户' as lx,C_Tel,C_Address,0 as px "
                             "from CustomerBasic where C_Stop=0") +
              (types.isEmpty() ? QString() : QStringLiteral(" and C_Type in (") + types + QLatin1Char(')')) +
              like({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")}) +
              (withMembers ? QStringLiteral(" union all select M_ID,M_Name,'会员' as lx,M_Tel,M_Address,1 as px from Member where M_State=0") +
                                 like({QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")})
                           : QString()) +
              QStringLiteral(") t order by px, C_ID");
        break;
    case PartyKind::AllParties:
        // suppliers, then customers (a type narrows them), then members, each by code
        sql = QStringLiteral("select C_ID,C_Name,lx,C_Tel,C_Address from (select Provide_id as C_ID,Provide_Name as C_Name,"
                             "'供货商' as lx,Provide_Tel as C_Tel,Provide_Address as C_Address,0 as px from ProvideBasic where Provide_Stop=0") +
              like({QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"), QStringLiteral("Provide_Tel")}) +
              QStringLiteral(" union all select C_ID,C_Name,'客户' as lx,C_Tel,C_Address,1 as px from CustomerBasic where C_Stop=0") +
              (types.isEmpty() ? QString() : QStringLiteral(" and C_Type in (") + types + QLatin1Char(')')) +
              like({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")}) +
              QStringLiteral(" union all select M_ID,M_Name,'会员' as lx,M_Tel,M_Address,2 as px from Member where M_State=0") +
              like({QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")}) +
              QStringLiteral(") t order by px, C_ID");
        break;
    case PartyKind::None: return 0;
    }
    tp::BusyCursor busy;
    if (!U_Public::Select_SQL(sql, *CDS_Ghs)) return CDS_Ghs->Active() ? CDS_Ghs->RecordCount() : 0;
    if (!CDS_Ghs->IsEmpty()) CDS_Ghs->First();
    return CDS_Ghs->RecordCount();
}

void TQueryForm::openPartyPanel()
{
    Panel8->show();
    Panel8->raise();
}

void TQueryForm::closePartyPanel() { Panel8->hide(); }

// Writes the name, not the code, into PartyEdit, since partyFilter compares the statement's column
// with that text. Without a row to take it does nothing. The panel closes before the query starts,
// so the result is not covered by the list.
void TQueryForm::takeParty()
{
    if (!CDS_Ghs->Active() || CDS_Ghs->IsEmpty()) return;
    PartyEdit->setText(CDS_Ghs->FieldByName(partyNameField()).AsString());
    closePartyPanel();
    PartyEdit->setFocus();
    BitBtn1->click();
}

// Return in PartyEdit. With the panel open, one match is taken, several move the focus to the
// list, and none leaves the focus in the edit for another try. With the panel closed, blank text
// queries without a party, one match is taken straight away, and none or several open the panel.
void TQueryForm::partyEnter()
{
    const QString text = PartyEdit->text();
    if (Panel8->isVisible()) {
        const int n = listParties(text);
        if (n == 1) takeParty();
        else if (n > 1) DBGridEh6->setFocus();
        else PartyEdit->setFocus();
        return;
    }
    if (text.trimmed().isEmpty()) {
        BitBtn1->click();
        return;
    }
    if (listParties(text) == 1) takeParty();
    else openPartyPanel();
}

// Returning true ends the handling of a key here, so the edit or the grid does not act on it a
// second time. Other keys, and Return in other widgets, go on to TDockForm.
bool TQueryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == PartyEdit) {
            if (enter) {
                partyEnter();
                return true;
            }
            // Up and Down move the current row of the party list while the focus stays in the
            // edit, so typing can go on. With the panel closed the keys keep their usual effect.
            if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && Panel8->isVisible() && CDS_Ghs->Active()) {
                if (k->key() == Qt::Key_Up) CDS_Ghs->Prior();
                else CDS_Ghs->Next();
                return true;
            }
        } else if (watched == DBGridEh6 && enter) {
            takeParty();
            return true;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

// ---- tabs ----

int TQueryForm::addTab(const QString& caption, const QString& gridName, const QString& dataSetName)
{
    Tab t;
    t.caption = caption;
    t.page = new QWidget(PageControl1);
    t.page->setObjectName(QStringLiteral("TabSheet%1").arg(m_tabs.size() + 1));
    t.ds = new tp::ClientDataSet(dataSetName, this);
    t.grid = new DBGridEh(t.page);
    t.grid->setObjectName(gridName);
    t.grid->setTag(0);
    t.grid->setDataSet(t.ds);
    t.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    t.menu = new QMenu(this);
    t.menu->setObjectName(QStringLiteral("PopupMenu_") + gridName);
    // The handlers below keep the grid pointer or the tab's index and never a reference to t: t is
    // a local that gets copied into m_tabs, and a later append may move the list's elements.
    DBGridEh* g = t.grid;
    if (m_setup.columnChooser) {
        t.menu->addAction(QStringLiteral("设置显示列"), this, [g] { U_Public::SeTtitle(g); })->setObjectName(QStringLiteral("N_SeTtitle"));
        t.menu->addSeparator();
    }
    const bool plain = m_setup.plainMenuTexts;
    t.menu->addAction(plain ? QStringLiteral("导出") : QStringLiteral("导    出"), this, &TQueryForm::exportCurrent)->setObjectName(QStringLiteral("N_Export"));
    t.menu->addAction(plain ? QStringLiteral("打印") : QStringLiteral("打    印"), this, &TQueryForm::printCurrent)->setObjectName(QStringLiteral("N_Print"));
    QMenu* menu = t.menu;
    connect(g, &QWidget::customContextMenuRequested, this, [g, menu](const QPoint& at) { menu->popup(g->viewport()->mapToGlobal(at)); });
    auto* v = new QVBoxLayout(t.page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(t.grid, 1);
    // Adding the first page makes QTabWidget emit currentChanged(0), so tabChanged runs here once
    // before m_tabs holds the tab.
    PageControl1->addTab(t.page, caption);
    t.pages.grid = t.grid;
    t.pages.ds = t.ds;
    const int tab = int(m_tabs.size());
    m_tabs.append(t);
    // Reaching the bottom of the grid fetches one more page. morePages returns at once when
    // nothing is left, so lists that are not paged cost nothing here.
    connect(g->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, g, tab](int at) {
        if (at == g->verticalScrollBar()->maximum()) morePages(m_tabs[tab].pages, false);
    });
    // a sort orders the whole answer, not the rows loaded so far
    connect(g, &DBGridEh::aboutToSort, this, [this, tab] { loadAllPages(tab); });
    return tab;
}

// Splits the tab's page into the list above and a detail grid below, with a strip showing the
// number of the chosen row. Call it before addChart: it takes the grid out of the page's own
// layout, while addChart moves whatever that layout holds onto the first page of a notebook.
void TQueryForm::addDetail(int tab, const QString& numberCaption, const QString& title, const QString& gridName,
                           const QString& dataSetName)
{
    Tab& t = m_tabs[tab];
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(numberCaption, t.page));
    t.detailNumber = new QLabel(t.page);
    t.detailNumber->setObjectName(QStringLiteral("Label_") + gridName);
    t.detailNumber->setStyleSheet(QStringLiteral("color:blue;"));
    strip->addWidget(t.detailNumber);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, t.page);
        heading->setStyleSheet(QStringLiteral("color:blue;font-weight:bold;"));
        strip->addWidget(heading);
    }
    strip->addStretch(1);
    t.strip = strip;
    t.detailDs = new tp::ClientDataSet(dataSetName, this);
    t.detail = new DBGridEh(t.page);
    t.detail->setObjectName(gridName);
    t.detail->setTag(0);
    t.detail->setDataSet(t.detailDs);
    DBGridEh* d = t.detail;
    if (m_setup.detailExport) {
        QPushButton* ex = plainButton(t.page, "", QStringLiteral("导出"));
        ex->setObjectName(QStringLiteral("Export_") + gridName);
        // The right is checked before the remaining detail rows are fetched, so a refused export
        // costs no selects. Fetching first makes the saved sheet hold the whole detail and not
        // just the pages scrolled to.
        connect(ex, &QPushButton::clicked, this, [this, d, tab] {
            if (!outputAllowed()) return;
            morePages(m_tabs[tab].detailPages, true);
            U_Public::SaveExcel(d);
        });
        strip->addWidget(ex);
    }
    t.detailPages.grid = d;
    t.detailPages.ds = t.detailDs;
    connect(d->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, d, tab](int v) {
        if (v == d->verticalScrollBar()->maximum()) morePages(m_tabs[tab].detailPages, false);
    });
    connect(d, &DBGridEh::aboutToSort, this, [this, tab] { morePages(m_tabs[tab].detailPages, true); });
    // The cast relies on addTab having given the page a QVBoxLayout. The grid must leave that
    // layout before the splitter takes it over and stands in its place.
    auto* v = static_cast<QVBoxLayout*>(t.page->layout());
    auto* split = new QSplitter(Qt::Vertical, t.page);
    v->removeWidget(t.grid);
    split->addWidget(t.grid);
    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(strip);
    lv->addWidget(t.detail, 1);
    split->addWidget(lower);
    // Spare height is shared three to two between list and detail: of 500 extra pixels the list
    // gets about 300 and the detail about 200.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);
    connect(t.grid, &QAbstractItemView::clicked, this, [this, tab] { showDetail(tab); });
}

void TQueryForm::setTabShown(int tab, bool shown)
{
    m_tabs[tab].shown = shown;
    PageControl1->setTabVisible(tab, shown);
}

int TQueryForm::currentTab() const { return PageControl1->currentIndex(); }
void TQueryForm::setCurrentTab(int tab) { PageControl1->setCurrentIndex(tab); }
// The accessors use value(), so an index outside the list, such as the -1 of a tab widget without
// pages, yields a default-made Tab instead of an assertion. That is why exportCurrent and
// printCurrent test the grid they get. Changes to a tab must go through m_tabs[tab], as value()
// returns a copy.
QWidget* TQueryForm::page(int tab) const { return m_tabs.value(tab).page; }
DBGridEh* TQueryForm::grid(int tab) const { return m_tabs.value(tab).grid; }
tp::ClientDataSet* TQueryForm::dataSet(int tab) const { return m_tabs.value(tab).ds; }
DBGridEh* TQueryForm::detailGrid(int tab) const { return m_tabs.value(tab).detail; }
tp::ClientDataSet* TQueryForm::detailDataSet(int tab) const { return m_tabs.value(tab).detailDs; }
QLabel* TQueryForm::detailNumber(int tab) const { return m_tabs.value(tab).detailNumber; }
QHBoxLayout* TQueryForm::detailStrip(int tab) const { return m_tabs.value(tab).strip; }
QMenu* TQueryForm::gridMenu(int tab) const { return m_tabs.value(tab).menu; }
QString TQueryForm::tabCaption(int tab) const { return m_tabs.value(tab).caption; }

// The last item of the row is its stretch, so inserting at count - 1 keeps w to the left of it.
// With five items, w becomes item 4 and the stretch item 5.
void TQueryForm::addCriterion(QWidget* w)
{
    w->setParent(m_criteriaRow->parentWidget());
    m_criteriaRow->insertWidget(m_criteriaRow->count() - 1, w);
}

// The signal is connected after the items are in, and it obeys the same m_ready rule as the
// built-in boxes. The caption and the box share one widget, so they can be shown or hidden
// together through the box's parent.
QComboBox* TQueryForm::addComboCriterion(const char* name, const QString& caption, const QStringList& items)
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(caption, box));
    auto* b = new QComboBox(box);
    b->setObjectName(QString::fromLatin1(name));
    b->addItems(items);
    b->setCurrentIndex(0);
    h->addWidget(b);
    connect(b, &QComboBox::currentIndexChanged, this, [this] {
        if (m_ready) BitBtn1->click();
    });
    addCriterion(box);
    return b;
}

// A second binding for the same key replaces the first.
void TQueryForm::bindKey(int key, std::function<void()> action) { m_keys.insert(key, std::move(action)); }

// Bound actions answer to the bare key alone. With Shift, Ctrl or Alt held the event goes to
// TDockForm, and so does a key of the numeric pad, since Qt marks those with KeypadModifier.
void TQueryForm::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier) {
        const auto it = m_keys.constFind(event->key());
        if (it != m_keys.constEnd()) {
            (*it)();
            return;
        }
    }
    TDockForm::keyPressEvent(event);
}

// Call it once, after the last tab and criterion have been added: the layouts are restored for the
// grids that exist by then, and the tab bar shows only when there is more than one tab.
void TQueryForm::finishSetup()
{
    U_Public::SetDBGrid(this);
    if (m_setup.keepLayouts) U_Public::RestoreGridLayouts(this, m_setup.keptLayouts);
    PageControl1->setCurrentIndex(0);
    PageControl1->tabBar()->setVisible(m_tabs.size() > 1);
    // Called directly because setCurrentIndex(0) emits nothing when tab 0 is already current.
    tabChanged(0);
    // Last on purpose: from here on a changed combo box starts a query, and every step above may
    // still change one.
    m_ready = true;
}

void TQueryForm::SaveGridLayouts()
{
    if (m_setup.keepLayouts) U_Public::SaveGridLayouts(this, m_setup.keptLayouts);
}

void TQueryForm::Query()
{
    const int tab = currentTab();
    if (tab < 0) return;
    tp::BusyCursor busy;
    // a statement of the tab's own replaces a paged list
    m_tabs[tab].pages.left = false;
    // Totals set for an earlier paged list would otherwise stand under the new rows.
    grid(tab)->setFooterTotals({});
    runQuery(tab);
}

// A right with group 0 means that the form asks for none, so CheckRight is not consulted.
bool TQueryForm::outputAllowed() const
{
    return m_setup.outputRight.group == 0 || U_Public::CheckRight(m_setup.outputRight);
}

// Fetches the pages not yet loaded before saving, so the sheet holds more than the rows scrolled
// to. printCurrent follows the same order.
void TQueryForm::exportCurrent()
{
    if (!outputAllowed()) return;
    const int tab = currentTab();
    loadAllPages(tab);
    if (DBGridEh* g = grid(tab)) U_Public::SaveExcel(g);
}

void TQueryForm::printCurrent()
{
    if (!outputAllowed()) return;
    const int tab = currentTab();
    loadAllPages(tab);
    if (DBGridEh* g = grid(tab)) U_Public::PrintGrid(g, printTitle(tab));
}

// ---- filters ----

QString TQueryForm::fromDate() const { return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")); }
QString TQueryForm::toDate() const { return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")); }

// For 1 to 31 January 2024 and the column rq this gives rq>='2024-01-01' and rq<'2024-02-01'. The
// upper bound is the day after the end date, so a text such as 2024-01-31 18:30:00 still falls
// inside, which a comparison with <= '2024-01-31' would miss.
QString TQueryForm::periodFilter(const QString& column) const
{
    if (!(m_setup.criteria & Dates)) return {};
    // the date texts whose first ten characters lie in the period, as a range over the column
    // itself so that its index serves the query
    const QString after = DateTimePicker2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Like the other filters this starts with " and ", so it must follow a where clause that
    // already has a condition. The values go through a single arg call, which replaces the markers
    // in one pass; with chained calls a %2 inside a value would be taken for a marker.
    return QStringLiteral(" and %1>=%2 and %1<%3").arg(column, QuotedStr(fromDate()), QuotedStr(after));
}

QString TQueryForm::branchFilter(const QString& column) const
{
    if (!(m_setup.criteria & Branch)) return {};
    const int i = AdvComboBox_fd->currentIndex();
    // Index 0 stands for all branches and -1 for no choice; neither adds a condition. The upper
    // test keeps the lookup inside FD_id.
    if (i <= 0 || i >= FD_id.size()) return {};
    return QStringLiteral(" and %1=%2").arg(column, QuotedStr(FD_id.at(i)));
}

QString TQueryForm::warehouseFilter(const QString& column) const
{
    if (!(m_setup.criteria & Warehouse)) return {};
    return warehouseFilter(AdvComboBox_ck, column);
}

// Works on a given box, so a form with a second warehouse box can use the same rule. A chosen
// warehouse is compared by its name as the box shows it.
QString TQueryForm::warehouseFilter(const QComboBox* box, const QString& column)
{
    if (box->currentIndex() > 0) return QStringLiteral(" and %1=%2").arg(column, QuotedStr(box->currentText()));
    // every warehouse of the box; none at all matches nothing
    return QStringLiteral(" and %1 in (%2)").arg(column, U_Public::Get_Selectck(box));
}

QString TQueryForm::handlerFilter(const QString& column) const
{
    if (!(m_setup.criteria & Handler) || AdvComboBox_jbr->currentIndex() <= 0) return {};
    return QStringLiteral(" and %1=%2").arg(column, QuotedStr(AdvComboBox_jbr->currentText()));
}

// An exact comparison with the trimmed text, so a part of a name typed without picking a party
// finds just the rows whose column equals that part. The search by parts of a name happens in
// listParties.
QString TQueryForm::partyFilter(const QString& column) const
{
    const QString t = PartyEdit->text().trimmed();
    if (m_setup.party == PartyKind::None || t.isEmpty()) return {};
    return QStringLiteral(" and %1=%2").arg(column, QuotedStr(t));
}

// SelectID goes into the list as it stands, without quoting, so it has to be a finished list of
// SQL values, as CategoryFilter returns it.
QString TQueryForm::categoryFilter(const QString& column) const
{
    if (!(m_setup.criteria & Category) || SelectID.isEmpty()) return {};
    return QStringLiteral(" and %1 in (%2)").arg(column, SelectID);
}

// Ask this before textMatches, which does not test for blank text itself. A form without the text
// criterion counts as blank.
bool TQueryForm::textBlank() const { return !(m_setup.criteria & Text) || AdvEdit_cx->text().trimmed().isEmpty(); }

QString TQueryForm::textMatches(const QStringList& columns) const { return textMatches(AdvEdit_cx->text(), columns); }

// Unlike the filters above, the result has no leading " and ", so the caller can join it with
// other conditions. The outer parentheses keep its or parts together when it does.
QString TQueryForm::textMatches(const QString& text, const QStringList& columns)
{
    const QString p = LikeStr(text.trimmed()) + LikeEscape;
    QStringList ors;
    for (const QString& c : columns) ors << c + QStringLiteral(" like ") + p;
    return QLatin1Char('(') + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// ---- folding ----

void TQueryForm::Fold(tp::ClientDataSet& source, tp::ClientDataSet& target, const FoldSpec& s)
{
    // Translates the simple plus and minus form into a FoldRule. The order is cleared so that the
    // summary is not sorted and keeps its rows in the order in which their keys first occur.
    FoldRule r;
    r.key = s.key;
    r.kind = s.kind;
    r.targetKey = s.targetKey;
    r.order.clear();
    r.terms[s.plusKind] = {{s.plusQty, s.qty}, {s.plusAmount, s.amount}, {s.totalQty, s.qty}, {s.totalAmount, s.amount}};
    // The minus kind is taken as an absolute amount, so it does not matter whether the source
    // stores it as 2 or as -2. With a plus row of 5 and a minus row of -2, plusQty is 5, minusQty
    // is 2 and totalQty is 5 - 2 = 3.
    r.terms[s.minusKind] = {{s.minusQty, s.qty, 1, true},    {s.minusAmount, s.amount, 1, true},
                            {s.totalQty, s.qty, -1, true},   {s.totalAmount, s.amount, -1, true}};
    Fold(source, target, r);
}

// Each list names the quantity column first and the amount column second. A shorter list gives an
// empty name through value().
TQueryForm::FoldRule TQueryForm::inReturnRule(const QString& key, const QString& targetKey, int inKind, int returnKind,
                                              const QStringList& inFields, const QStringList& returnFields,
                                              const QStringList& netFields)
{
    FoldRule r;
    r.key = key;
    r.kind = QStringLiteral("zt");
    r.targetKey = targetKey;
    const QString sl = QStringLiteral("sl"), je = QStringLiteral("je");
    r.terms[inKind] = {{inFields.value(0), sl}, {inFields.value(1), je}, {netFields.value(0), sl}, {netFields.value(1), je}};
    // Returns are subtracted with the sign they have in the source, so they are expected as
    // positive numbers: 10 in and 4 returned give a net of 6. Fold takes no absolute value here,
    // in contrast to the rule built from a FoldSpec.
    r.terms[returnKind] = {{returnFields.value(0), sl}, {returnFields.value(1), je}, {netFields.value(0), sl, -1}, {netFields.value(1), je, -1}};
    return r;
}

// Groups the source by r.key into one target row per key. The kind of a source row selects the
// terms it feeds, and each term adds sign times value to its target column. The target is emptied
// first, so when the source is closed or lacks the key or kind column, the result is an open
// summary without rows.
void TQueryForm::Fold(tp::ClientDataSet& source, tp::ClientDataSet& target, const FoldRule& r)
{
    // a fresh summary: no row, no index left by a title click
    target.setIndexName(QString());
    // The index from an earlier sort may or may not exist, and deleting one that is absent raises,
    // so that exception is expected and dropped.
    try {
        target.DeleteIndex(QStringLiteral("px"));
    } catch (const tp::Exception&) {
        // none yet
    }
    if (target.Active()) target.Close();
    target.CreateDataSet();
    if (!source.Active()) return;

    const int kKey = source.FieldIndex(r.key), kKind = source.FieldIndex(r.kind);
    if (kKey < 0 || kKind < 0) return;
    // the columns resolved once; the sums kept in memory and written in one pass
    struct Term {
        int target, source, times;
        double sign;
        bool absolute;
    };
    // The outer key is the kind. Both terms that feed a total write to the same target column,
    // which is how plus and minus kinds end up in one net figure; summed notes such a column once.
    QHash<int, QList<Term>> terms;
    QList<int> summed;
    for (auto it = r.terms.cbegin(); it != r.terms.cend(); ++it)
        for (const FoldTerm& t : it.value()) {
            const int tc = target.FieldIndex(t.target), sc = source.FieldIndex(t.source);
            // A term whose target or source column does not exist is skipped without an error, so
            // one rule can serve summaries that declare fewer columns. A mistyped field name
            // therefore shows as an empty column.
            if (tc < 0 || sc < 0) continue;
            terms[it.key()].append({tc, sc, t.times.isEmpty() ? -1 : source.FieldIndex(t.times), t.sign, t.absolute});
            if (!summed.contains(tc)) summed.append(tc);
        }
    QList<QPair<int, int>> copies;
    for (const auto& [t, src] : r.copy) {
        const int tc = target.FieldIndex(t), sc = source.FieldIndex(src);
        if (tc >= 0 && sc >= 0) copies.append({tc, sc});
    }
    // r.targetKey must name a field of the target, because its index addresses the new row
    // directly.
    const int targetKey = target.FieldIndex(r.targetKey);
    const int width = target.FieldCount();
    QHash<QString, int> rowOf;
    QList<QList<QVariant>> rows;
    QList<QList<double>> sums;
    for (int i = 0; i < source.RecordCount(); ++i) {
        const auto kt = terms.constFind(source.cellAt(i, kKind).toInt());
        // A row of a kind without terms is passed over before its key is looked up, so a key that
        // occurs only in such rows gets no summary row.
        if (kt == terms.constEnd()) continue;
        const QString key = source.cellAt(i, kKey).toString();
        auto at = rowOf.constFind(key);
        if (at == rowOf.constEnd()) {
            QList<QVariant> row(width);
            row[targetKey] = key;
            // Copied columns take their values from the first source row of the key; later rows of
            // the same key change just the sums.
            for (const auto& [tc, sc] : copies) row[tc] = source.cellAt(i, sc);
            rows.append(row);
            sums.append(QList<double>(width, 0.0));
            at = rowOf.insert(key, int(rows.size()) - 1);
        }
        QList<double>& sum = sums[*at];
        for (const Term& t : *kt) {
            double x = number(source.cellAt(i, t.source));
            // The order counts: the absolute value is taken of the quantity or amount alone, then
            // the factor from the times column is applied with its own sign, and the term's sign
            // comes last.
            if (t.absolute) x = std::fabs(x);
            if (t.times >= 0) x *= number(source.cellAt(i, t.times));
            sum[t.target] += t.sign * x;
        }
    }
    // the summary loaded in one step, each cell in its field's type
    tp::DataPacket packet;
    for (int c = 0; c < width; ++c) packet.fields.append({target.Fields(c).FieldName(), target.Fields(c).DataType(), target.Fields(c).Size()});
    packet.reserveRows(int(rows.size()));
    for (int n = 0; n < rows.size(); ++n) {
        QList<QVariant>& row = rows[n];
        for (int c = 0; c < width; ++c) {
            // Summed columns are written even when the sum is 0, while a column that is neither
            // key, copy nor sum stays null. A value that normalizeCell cannot turn into the
            // field's type becomes null too, and texts are cut to the field's size.
            if (summed.contains(c)) row[c] = sums[n][c];
            if (row[c].isValid() && !tp::DataPacket::normalizeCell(packet.fields[c].type, row[c])) row[c] = QVariant();
            const tp::FieldDef& f = packet.fields[c];
            if (f.type == tp::FieldType::String && f.size > 0 && row[c].isValid()) row[c] = row[c].toString().left(f.size);
        }
        packet.appendRow(row);
    }
    target.DisableControls();
    target.LoadFromPacket(packet);
    if (!r.order.isEmpty() && !target.IsEmpty()) {
        target.AddIndex(QStringLiteral("px"), r.order, true);
        target.setIndexName(QStringLiteral("px"));
    }
    target.EnableControls();
    if (!target.IsEmpty()) {
        // The row made current here decides which detail shows first, since foldQuery calls
        // showDetail straight after the fold.
        if (r.lastCurrent) target.Last();
        else target.First();
    }
}

// ---- summaries, charts and details ----

void TQueryForm::declareSummary(int tab, const QList<tp::FieldDef>& fields) { tp::doc::declare(*dataSet(tab), fields); }

// Selects the raw rows, folds them into the tab's summary, and brings chart and detail up to date.
// When the select fails, the rows are closed so that Fold leaves an empty summary and the figures
// of the previous query do not stay on screen.
bool TQueryForm::foldQuery(int tab, const QString& sql, const FoldRule& rule)
{
    tp::ClientDataSet rows; // freed at the end, also when a step raises
    const bool ok = U_Public::Select_SQL(sql, rows);
    if (!ok) rows.Close();
    DBGridEh* g = grid(tab);
    g->setUpdatesEnabled(false);
    Fold(rows, *dataSet(tab), rule);
    g->setUpdatesEnabled(true);
    // a chart of thousands of bars costs seconds: drawn now only when it shows
    Tab& t = m_tabs[tab];
    // Page 1 of the notebook is the chart. While the table shows, the chart is just marked stale,
    // and the switch made in addChart draws it when the user turns to it. A tab without a chart is
    // never stale.
    if (t.notebook && t.notebook->currentIndex() == 1) fillChart(tab);
    else t.chartStale = t.chart != nullptr;
    // Comes after the fold because it works from the summary's current row.
    showDetail(tab);
    return ok;
}

// Shows the detail of the list's current row through runDetail. An empty or closed list clears the
// number and closes the detail, so nothing from an earlier row remains.
void TQueryForm::showDetail(int tab)
{
    // Ends the paging of the previous detail. Otherwise scrolling could append rows of the old
    // statement to the new one.
    m_tabs[tab].detailPages.left = false;
    if (DBGridEh* d = detailGrid(tab)) d->setFooterTotals({});
    tp::ClientDataSet* ds = dataSet(tab);
    if (!ds->Active() || ds->IsEmpty()) {
        if (QLabel* l = detailNumber(tab)) l->clear();
        if (tp::ClientDataSet* d = detailDataSet(tab)) d->Close();
        return;
    }
    tp::BusyCursor busy;
    runDetail(tab);
}

namespace {

// A page key's value as a literal of the statement: numbers as they are, texts quoted.
QString keyLiteral(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QString::number(v.toLongLong());
    // Seventeen significant digits bring a double back exactly. A rounded key could skip rows at
    // the page border or bring them twice.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    default: return QuotedStr(v.toString());
    }
}

// The rows after the last one loaded, in the keys' order: for keys k1, k2 descending
// "k1<=v1 and (k1<v1 or k2<v2)", so that an index on k1 starts the scan at the last row.
QString afterLast(const QStringList& keys, const QVariantList& last, bool descending, int from = 0)
{
    const QString strict = descending ? QStringLiteral("<") : QStringLiteral(">");
    const QString k = keys.at(from), v = keyLiteral(last.value(from));
    if (from == keys.size() - 1) return k + strict + v;
    // For rq and id descending with a last row of 2024-03-05 and 17, the result is
    // rq<='2024-03-05' and (rq<'2024-03-05' or id<17). Further keys nest in the same way. The
    // single arg call matters because a text key may itself contain a percent sign and a digit.
    return QStringLiteral("%1%2=%3 and (%1%2%3 or %4)").arg(k, strict, v, afterLast(keys, last, descending, from + 1));
}

QString orderBy(const QStringList& keys, bool descending)
{
    QStringList parts;
    for (const QString& k : keys) parts << (descending ? k + QStringLiteral(" desc") : k);
    return QStringLiteral(" order by ") + parts.join(u',');
}

// The keys of the last row of a page as it came.
QVariantList lastKeys(const tp::ClientDataSet& page, const QStringList& keys)
{
    // A key may carry a table alias, as in a.rq, while the data set knows the bare column, so the
    // part after the last dot is looked up. Each paging key must thus be among the selected
    // columns under that name, or its value is missing from the next condition.
    QVariantList v;
    for (const QString& k : keys) {
        const int c = page.FieldIndex(k.section(u'.', -1));
        v << (c < 0 || page.IsEmpty() ? QVariant() : page.cellAt(page.RecordCount() - 1, c));
    }
    return v;
}

} // namespace

// Starts a paged list: keeps the parts of the statement in p for morePages and loads the first
// kDetailPage rows. rest must contain a where clause and end in its conditions, as morePages
// appends " and " to it. The keys together must be unique per row: the next page starts strictly
// after the last keys, so rows that tie with them would be skipped.
void TQueryForm::firstPage(Pages& p, const QString& select, const QString& rest, const PageOrder& order, const QString& totalsSql)
{
    p.select = select;
    p.rest = rest;
    p.order = order;
    p.left = false;
    p.grid->setFooterTotals({});
    if (!U_Public::Select_SQL(select + rest + orderBy(order.keys, order.descending) + QStringLiteral(" limit %1").arg(kDetailPage), *p.ds))
        return;
    // A short page is the complete answer, so the grid needs no totals from outside and p.left
    // stays false. A full page may be followed by more rows, even if it happens to be the last
    // one.
    if (p.ds->RecordCount() < kDetailPage) return;
    p.left = true;
    p.last = lastKeys(*p.ds, order.keys);
    // the footers of the whole answer
    QStringList sums{QStringLiteral("count(*) as n")}, fields;
    for (const QString& f : p.grid->columnFields())
        if (p.grid->footerType(f) == FooterValueType::Sum && p.ds->FieldIndex(f) >= 0) {
            sums << QStringLiteral("sum(d.%1) as %1").arg(f);
            fields << f;
        }
    tp::ClientDataSet total(QStringLiteral("pageTotal"));
    // Without a statement from the caller the list itself is wrapped as a derived table, free of
    // order and limit. With one summed column je it reads select count(*) as n,sum(d.je) as je
    // from (...) d. A totalsSql given by the caller has to return the same names, n for the count
    // and each summed field under its own name.
    const QString sql = totalsSql.isEmpty() ? QStringLiteral("select %1 from (%2%3) d").arg(sums.join(u','), select, rest) : totalsSql;
    // Totals are an extra: if this select fails or returns no row, the first page stays and
    // further pages can still be fetched.
    if (!U_Public::Select_SQL(sql, total) || total.IsEmpty()) return;
    QHash<QString, QVariant> totals;
    const auto cell = [&](const QString& f) { const int c = total.FieldIndex(f); return c < 0 ? QVariant() : total.cellAt(0, c); };
    for (const QString& f : p.grid->columnFields())
        if (p.grid->footerType(f) == FooterValueType::Count) totals.insert(f, cell(QStringLiteral("n")));
    for (const QString& f : fields)
        if (const QVariant v = cell(f); v.isValid()) totals.insert(f, v);
    p.grid->setFooterTotals(totals);
}

// Fetches the next page, or all the remaining ones. Pages start from the keys of the last row and
// not from a row offset, so the page size may change from one call to the next. After a failed
// select p.left stays true and p.last is unchanged, so the next scroll or sort tries the same page
// again.
void TQueryForm::morePages(Pages& p, bool all)
{
    if (!p.left || !p.ds || !p.ds->Active()) return;
    tp::BusyCursor busy;
    // every row at once: fewer, larger pages, shown once
    const int size = all ? kRestPage : kDetailPage;
    if (all) p.grid->setUpdatesEnabled(false);
    while (p.left) {
        tp::ClientDataSet page(QStringLiteral("nextPage"));
        if (!U_Public::Select_SQL(p.select + p.rest + QStringLiteral(" and ") + afterLast(p.order.keys, p.last, p.order.descending) +
                                      orderBy(p.order.keys, p.order.descending) + QStringLiteral(" limit %1").arg(size),
                                  page))
            break;
        // With a page size of 100, 100 rows mean there may be more and 99 mean the end. If the
        // answer stops exactly at a full page, the next select returns no rows and ends the paging
        // then.
        p.left = page.RecordCount() == size;
        // Taken from the fetched page before it is appended, so the order in which p.ds shows its
        // rows has no influence on where the next page starts.
        if (p.left) p.last = lastKeys(page, p.order.keys);
        p.ds->AppendRows(page.ToPacket());
        if (!all) break;
    }
    if (all) p.grid->setUpdatesEnabled(true);
    // Once every row is loaded, the totals fetched for the partial list are dropped.
    if (!p.left) p.grid->setFooterTotals({});
}

void TQueryForm::loadDetailPages(int tab, const QString& select, const QString& rest, const QString& totalsSql, const PageOrder& order)
{
    firstPage(m_tabs[tab].detailPages, select, rest, order, totalsSql);
}

void TQueryForm::loadPages(int tab, const QString& select, const QString& rest, const PageOrder& order, const QString& totalsSql)
{
    firstPage(m_tabs[tab].pages, select, rest, order, totalsSql);
}

bool TQueryForm::pagesLeft(int tab) const { return m_tabs.value(tab).pages.left; }

// The index is tested because exportCurrent and printCurrent pass the current tab, which is -1 for
// a tab widget without pages.
void TQueryForm::loadAllPages(int tab)
{
    if (tab >= 0 && tab < m_tabs.size()) morePages(m_tabs[tab].pages, true);
}

// Turns the tab's page into a notebook with the table on page 0 and the chart on page 1.
// labelField and the two value fields are looked up in the tab's data set each time the chart is
// filled, so they must be fields of the summary.
void TQueryForm::addChart(int tab, const QString& chartName, const QString& title, const QString& seriesName,
                          const QString& labelField, const QString& amountField, const QString& quantityField)
{
    Tab& t = m_tabs[tab];
    // One pair of switches serves every chart tab. The first call creates it and later calls reuse
    // it, so all notebooks turn together.
    if (!RadioButton1) {
        RadioButton1 = new QRadioButton(QStringLiteral("表格显示"));
        RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
        RadioButton2 = new QRadioButton(QStringLiteral("图表显示"));
        RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
        RadioButton1->setChecked(true);
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(RadioButton1);
        h->addWidget(RadioButton2);
        addCriterion(box);
        // Works through the index and m_tabs, so tabs added after this call take part as well. A
        // chart is drawn on turning only if it went stale while hidden, which makes switching back
        // and forth cheap.
        auto turn = [this](int page) {
            for (int i = 0; i < int(m_tabs.size()); ++i) {
                if (!m_tabs[i].notebook) continue;
                m_tabs[i].notebook->setCurrentIndex(page);
                if (page == 1 && m_tabs[i].chartStale) fillChart(i);
            }
        };
        // Both buttons emit toggled on a change, one with true and one with false. Acting on true
        // alone turns the notebooks once per click.
        connect(RadioButton1, &QRadioButton::toggled, this, [turn](bool on) { if (on) turn(0); });
        connect(RadioButton2, &QRadioButton::toggled, this, [turn](bool on) { if (on) turn(1); });
    }
    // page "1": what the tab held so far
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("1"));
    auto* tv = new QVBoxLayout(table);
    tv->setContentsMargins(0, 0, 0, 0);
    auto* v = static_cast<QVBoxLayout*>(t.page->layout());
    // takeAt(0) hands over the items one by one until the layout is empty. For a widget, deleting
    // the item frees just the layout's wrapper, and the widget lives on in its new layout.
    while (QLayoutItem* item = v->takeAt(0)) {
        if (QWidget* w = item->widget()) tv->addWidget(w, 1);
        else if (QLayout* l = item->layout()) tv->addLayout(l);
        delete item;
    }
    auto* chartPage = new QWidget;
    chartPage->setObjectName(QStringLiteral("2"));
    t.chart = new QChart;
    t.chart->setObjectName(chartName);
    t.chart->setTitle(title);
    t.chart->legend()->hide();
    // more bars than the page holds at a readable width scroll sideways
    auto* scroll = new QScrollArea(chartPage);
    scroll->setObjectName(QStringLiteral("Scroll_") + chartName);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* view = new QChartView(t.chart);
    view->setObjectName(QStringLiteral("View_") + chartName);
    view->setRenderHint(QPainter::Antialiasing);
    scroll->setWidget(view);
    t.chartView = view;
    t.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    t.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    t.byAmount->setChecked(true);
    // The series name travels as a property of the button, and fillChart reads it back for the new
    // series it makes each time.
    t.byAmount->setProperty("series", seriesName);
    auto* cv = new QVBoxLayout(chartPage);
    cv->setContentsMargins(0, 0, 0, 0);
    auto* choice = new QHBoxLayout;
    choice->addWidget(t.byAmount);
    choice->addWidget(t.byQuantity);
    choice->addStretch(1);
    cv->addLayout(choice);
    cv->addWidget(scroll, 1);
    t.notebook = new QStackedWidget(t.page);
    t.notebook->setObjectName(QStringLiteral("Notebook%1").arg(tab + 1));
    t.notebook->addWidget(table);
    t.notebook->addWidget(chartPage);
    v->addWidget(t.notebook, 1);
    t.labelField = labelField;
    t.amountField = amountField;
    t.quantityField = quantityField;
    // The two choices share a parent and exclude each other, so byAmount toggles on either change
    // and one connection is enough.
    connect(t.byAmount, &QRadioButton::toggled, this, [this, tab] { fillChart(tab); });
}

QStackedWidget* TQueryForm::notebook(int tab) const { return m_tabs.value(tab).notebook; }
QChart* TQueryForm::chart(int tab) const { return m_tabs.value(tab).chart; }
QRadioButton* TQueryForm::chartByAmount(int tab) const { return m_tabs.value(tab).byAmount; }
QRadioButton* TQueryForm::chartByQuantity(int tab) const { return m_tabs.value(tab).byQuantity; }

// Rebuilds the chart from the summary's rows: the old marks, series and axes go first, then bars,
// axes and marks are made anew. An empty or closed summary leaves the chart blank.
void TQueryForm::fillChart(int tab)
{
    Tab& t = m_tabs[tab];
    if (!t.chart) return;
    t.chartStale = false;
    tp::BusyCursor busy;
    delete t.marks;
    t.chart->removeAllSeries();
    // removeAxis gives the axis back to the caller, unlike removeAllSeries, which deletes the
    // series itself, so each axis has to be deleted here.
    for (QAbstractAxis* a : t.chart->axes()) {
        t.chart->removeAxis(a);
        delete a;
    }
    tp::ClientDataSet* ds = t.ds;
    if (!ds->Active() || ds->IsEmpty()) return;
    // one bar a row in the summary's order, coloured in turn: a set per colour, the bars stacked,
    // so each bar shows its own colour; the rows are read by position and the current row stays
    const int label = ds->FieldIndex(t.labelField);
    const int value = ds->FieldIndex(t.byAmount->isChecked() ? t.amountField : t.quantityField);
    const int n = ds->RecordCount();
    auto* series = new QStackedBarSeries;
    series->setObjectName(t.byAmount->property("series").toString());
    QList<QBarSet*> sets;
    for (size_t c = 0; c < U_Public::ys.size(); ++c) {
        auto* set = new QBarSet(QString());
        set->setColor(U_Public::ys[c]);
        sets.append(set);
    }
    QStringList names;
    QList<QPointF> points;
    // Both bounds start at 0, so the zero line is always within the range, also when all values
    // have the same sign.
    double lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        // a row without a name reads "未分类"
        QString name = ds->cellAt(i, label).toString();
        if (name.trimmed().isEmpty()) name = QStringLiteral("未分类");
        names << name;
        const double x = number(ds->cellAt(i, value));
        // Every set gets a value for every row, and just one of them is not zero. With three
        // colours, row 4 puts its value into set 4 % 3 = 1 and 0 into sets 0 and 2, so the stack
        // at x = 4 shows a single bar in the second colour.
        for (int c = 0; c < sets.size(); ++c) *sets[c] << (c == i % int(sets.size()) ? x : 0.0);
        points.append(QPointF(i, x));
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    for (QBarSet* set : sets) series->append(set);
    t.chart->addSeries(series);
    // a bar at each whole x, named on the axis as far as the names fit whole; each bar at least
    // kBarSlot wide, the chart wider than the page where they need it
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bars are centred on whole numbers, so the axis reaches half a slot beyond both ends: four
    // rows give -0.5 to 3.5, and the outer bars are not cut.
    x->setRange(-0.5, n - 0.5);
    x->setTruncateLabels(false);
    t.chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    t.chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // 50 rows ask for 50 * 24 + 120 = 1320 pixels. On a narrower page the scroll area shows its
    // horizontal bar; on a wider one the view fills the page.
    t.chartView->setMinimumWidth(n * kBarSlot + kChartRoom);
    const auto relabel = [chart = t.chart, x, names] {
        if (chart->plotArea().width() > 0) ChartMarks::labelAxis(chart, x, names, chart->plotArea().width());
    };
    // How many names fit depends on the width of the plot, so they are set again whenever it
    // changes. Using x as the context ends the connection when the next fill deletes the axis. The
    // direct call below covers a chart that already has its size, and the width test skips one not
    // laid out yet.
    connect(t.chart, &QChart::plotAreaChanged, x, relabel);
    relabel();
    auto* y = new QValueAxis;
    // room beyond the longest bars of either sign for their marks
    const double span = hi - lo > 0 ? hi - lo : 1;
    // Values from -10 to 90 have a span of 100 and so ask for an axis from -22 to 102. With
    // positive values up to 50 the lower end stays at 0 and the upper becomes 56. A span of 0 is
    // replaced by 1.
    ChartMarks::roundAxis(y, lo < 0 ? lo - span * 0.12 : 0, hi > 0 ? hi + span * 0.12 : 0);
    t.chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // the marks: amounts with two decimals, quantities as they are
    t.marks = new ChartMarks(t.chart, series, ChartMarks::Kind::Bar, t.byAmount->isChecked() ? 2 : -1);
    t.marks->setPoints(points, names);
}
