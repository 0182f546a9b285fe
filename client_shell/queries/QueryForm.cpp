#include "QueryForm.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"

#include "server_access/ClientDataSet.h"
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

const QString kAllBranches = QStringLiteral("所有分店");
const QString kAllWarehouses = QStringLiteral("所有仓库");
const QString kAllEmployees = QStringLiteral("所有员工");
const QString kAllTypes = QStringLiteral("所有类型");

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

QPushButton* TQueryForm::toolButton(const char* name, const QString& text, const QString& hint)
{
    QPushButton* b = plainButton(this, name, text);
    if (!hint.isEmpty()) b->setToolTip(hint);
    // the tool row ends with a stretch: new buttons go before it
    const int stretch = m_toolBar->count() > 0 && m_toolBar->itemAt(m_toolBar->count() - 1)->spacerItem() ? m_toolBar->count() - 1 : -1;
    if (stretch >= 0) m_toolBar->insertWidget(stretch, b);
    else {
        m_toolBar->addWidget(b);
        m_toolBar->addStretch(1);
    }
    return b;
}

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
    if (c & Dates) {
        row1->addWidget(label(QStringLiteral("查询日期："), panel));
        row1->addWidget(DateTimePicker1);
        row1->addWidget(label(QStringLiteral("至"), panel));
        row1->addWidget(DateTimePicker2);
        row1->addWidget(SpeedButton1);
    } else {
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
        FD_id = QStringList{QString()} + ids;
        AdvComboBox_fd->setCurrentIndex(0);
        row2->addWidget(label(QStringLiteral("所属分店："), panel));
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

    AdvEditBtn_splx = new QLineEdit(kAllTypes, panel);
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
    m_criteriaRow = row2;

    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addLayout(row1);
    pv->addLayout(row2);
}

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

void TQueryForm::categoryConfirm()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node) return;
    const QString filter = U_Public::CategoryFilter(node);
    Panel2->hide();
    categoryChosen(filter, filter.isEmpty() ? kAllTypes : node->text(0));
}

void TQueryForm::categoryChosen(const QString& filter, const QString& caption)
{
    SelectID = filter;
    AdvEditBtn_splx->setText(caption);
    BitBtn1->click();
}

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
    connect(RzTreeView2, &QTreeWidget::currentItemChanged, this, [this] {
        if (Panel8->isVisible()) listParties(m_partySearch);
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
        source = CategoryTrees::cached(CategoryTrees::Kind::Customer);
        DBGridEh6->addColumn(QStringLiteral("C_ID"), QStringLiteral("编号"), 90);
        DBGridEh6->addColumn(QStringLiteral("C_Name"), QStringLiteral("名称"), 160);
        if (m_setup.party == PartyKind::CustomerMember) DBGridEh6->addColumn(QStringLiteral("lx"), QStringLiteral("类型"), 50);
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

QString TQueryForm::partyNameField() const
{
    return m_setup.party == PartyKind::Supplier ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name");
}

int TQueryForm::listParties(const QString& text)
{
    m_partySearch = text;
    const QString types = U_Public::CategoryFilter(RzTreeView2->currentItem());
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
        // a type narrows the customers; members have no customer type and stay listed
        sql = QStringLiteral("select C_ID,C_Name,'客户' as lx,C_Tel,C_Address from CustomerBasic where C_Stop=0") +
              (types.isEmpty() ? QString() : QStringLiteral(" and C_Type in (") + types + QLatin1Char(')')) +
              like({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")}) +
              QStringLiteral(" union all select M_ID,M_Name,'会员' as lx,M_Tel,M_Address from Member where M_State=0") +
              like({QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")}) +
              QStringLiteral(" order by C_ID");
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

void TQueryForm::takeParty()
{
    if (!CDS_Ghs->Active() || CDS_Ghs->IsEmpty()) return;
    PartyEdit->setText(CDS_Ghs->FieldByName(partyNameField()).AsString());
    closePartyPanel();
    PartyEdit->setFocus();
    BitBtn1->click();
}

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
    DBGridEh* g = t.grid;
    t.menu->addAction(QStringLiteral("设置显示列"), this, [g] { U_Public::SeTtitle(g); })->setObjectName(QStringLiteral("N_SeTtitle"));
    t.menu->addSeparator();
    t.menu->addAction(QStringLiteral("导    出"), this, &TQueryForm::exportCurrent)->setObjectName(QStringLiteral("N_Export"));
    t.menu->addAction(QStringLiteral("打    印"), this, &TQueryForm::printCurrent)->setObjectName(QStringLiteral("N_Print"));
    QMenu* menu = t.menu;
    connect(g, &QWidget::customContextMenuRequested, this, [g, menu](const QPoint& at) { menu->popup(g->viewport()->mapToGlobal(at)); });
    auto* v = new QVBoxLayout(t.page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(t.grid, 1);
    PageControl1->addTab(t.page, caption);
    m_tabs.append(t);
    return int(m_tabs.size()) - 1;
}

void TQueryForm::addDetail(int tab, const QString& numberCaption, const QString& title, const QString& gridName,
                           const QString& dataSetName)
{
    Tab& t = m_tabs[tab];
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(numberCaption, t.page));
    t.detailNumber = new QLabel(t.page);
    t.detailNumber->setObjectName(QStringLiteral("Label_") + gridName);
    strip->addWidget(t.detailNumber);
    if (!title.isEmpty()) strip->addWidget(new QLabel(title, t.page));
    strip->addStretch(1);
    t.detailDs = new tp::ClientDataSet(dataSetName, this);
    t.detail = new DBGridEh(t.page);
    t.detail->setObjectName(gridName);
    t.detail->setTag(0);
    t.detail->setDataSet(t.detailDs);
    DBGridEh* d = t.detail;
    QPushButton* ex = plainButton(t.page, "", QStringLiteral("导出"));
    ex->setObjectName(QStringLiteral("Export_") + gridName);
    connect(ex, &QPushButton::clicked, this, [this, d] {
        if (outputAllowed()) U_Public::SaveExcel(d);
    });
    strip->addWidget(ex);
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
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);
}

void TQueryForm::setTabShown(int tab, bool shown)
{
    m_tabs[tab].shown = shown;
    PageControl1->setTabVisible(tab, shown);
}

int TQueryForm::currentTab() const { return PageControl1->currentIndex(); }
void TQueryForm::setCurrentTab(int tab) { PageControl1->setCurrentIndex(tab); }
QWidget* TQueryForm::page(int tab) const { return m_tabs.value(tab).page; }
DBGridEh* TQueryForm::grid(int tab) const { return m_tabs.value(tab).grid; }
tp::ClientDataSet* TQueryForm::dataSet(int tab) const { return m_tabs.value(tab).ds; }
DBGridEh* TQueryForm::detailGrid(int tab) const { return m_tabs.value(tab).detail; }
tp::ClientDataSet* TQueryForm::detailDataSet(int tab) const { return m_tabs.value(tab).detailDs; }
QLabel* TQueryForm::detailNumber(int tab) const { return m_tabs.value(tab).detailNumber; }
QMenu* TQueryForm::gridMenu(int tab) const { return m_tabs.value(tab).menu; }
QString TQueryForm::tabCaption(int tab) const { return m_tabs.value(tab).caption; }

void TQueryForm::addCriterion(QWidget* w)
{
    w->setParent(m_criteriaRow->parentWidget());
    m_criteriaRow->insertWidget(m_criteriaRow->count() - 1, w);
}

void TQueryForm::bindKey(int key, std::function<void()> action) { m_keys.insert(key, std::move(action)); }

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

void TQueryForm::finishSetup()
{
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
    PageControl1->setCurrentIndex(0);
    PageControl1->tabBar()->setVisible(m_tabs.size() > 1);
    tabChanged(0);
    m_ready = true;
}

void TQueryForm::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }

void TQueryForm::Query()
{
    const int tab = currentTab();
    if (tab < 0) return;
    tp::BusyCursor busy;
    runQuery(tab);
}

bool TQueryForm::outputAllowed() const
{
    return m_setup.outputRightGroup == 0 || U_Public::CheckRight(m_setup.outputRightGroup, m_setup.outputRightItem);
}

void TQueryForm::exportCurrent()
{
    if (!outputAllowed()) return;
    if (DBGridEh* g = grid(currentTab())) U_Public::SaveExcel(g);
}

void TQueryForm::printCurrent()
{
    if (!outputAllowed()) return;
    const int tab = currentTab();
    if (DBGridEh* g = grid(tab)) U_Public::PrintGrid(g, printTitle(tab));
}

// ---- filters ----

QString TQueryForm::fromDate() const { return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")); }
QString TQueryForm::toDate() const { return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TQueryForm::periodFilter(const QString& column) const
{
    if (!(m_setup.criteria & Dates)) return {};
    // the date texts whose first ten characters lie in the period, as a range over the column
    // itself so that its index serves the query
    const QString after = DateTimePicker2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral(" and %1>=%2 and %1<%3").arg(column, QuotedStr(fromDate()), QuotedStr(after));
}

QString TQueryForm::branchFilter(const QString& column) const
{
    if (!(m_setup.criteria & Branch)) return {};
    const int i = AdvComboBox_fd->currentIndex();
    if (i <= 0 || i >= FD_id.size()) return {};
    return QStringLiteral(" and %1=%2").arg(column, QuotedStr(FD_id.at(i)));
}

QString TQueryForm::warehouseFilter(const QString& column) const
{
    if (!(m_setup.criteria & Warehouse)) return {};
    return warehouseFilter(AdvComboBox_ck, column);
}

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

QString TQueryForm::partyFilter(const QString& column) const
{
    const QString t = PartyEdit->text().trimmed();
    if (m_setup.party == PartyKind::None || t.isEmpty()) return {};
    return QStringLiteral(" and %1=%2").arg(column, QuotedStr(t));
}

QString TQueryForm::categoryFilter(const QString& column) const
{
    if (!(m_setup.criteria & Category) || SelectID.isEmpty()) return {};
    return QStringLiteral(" and %1 in (%2)").arg(column, SelectID);
}

bool TQueryForm::textBlank() const { return !(m_setup.criteria & Text) || AdvEdit_cx->text().trimmed().isEmpty(); }

QString TQueryForm::textMatches(const QStringList& columns) const { return textMatches(AdvEdit_cx->text(), columns); }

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
    if (!target.Active()) target.CreateDataSet();
    target.EmptyDataSet();
    if (!source.Active()) return;
    QHash<QString, int> rowOf; // key -> target record number
    const int kKey = source.FieldIndex(s.key), kKind = source.FieldIndex(s.kind), kQty = source.FieldIndex(s.qty),
              kAmt = source.FieldIndex(s.amount);
    target.DisableControls();
    for (int r = 0; r < source.RecordCount(); ++r) {
        const int kind = source.cellAt(r, kKind).toInt();
        if (kind != s.plusKind && kind != s.minusKind) continue;
        const QString key = source.cellAt(r, kKey).toString();
        const QVariant qv = source.cellAt(r, kQty), av = source.cellAt(r, kAmt);
        const double qty = number(qv), amt = number(av);
        auto it = rowOf.constFind(key);
        if (it == rowOf.constEnd()) {
            target.Append();
            target.FieldByName(s.targetKey).setAsString(key);
            for (const QString& f : {s.plusQty, s.plusAmount, s.minusQty, s.minusAmount, s.totalQty, s.totalAmount})
                target.FieldByName(f).setAsFloat(0);
            target.Post();
            it = rowOf.insert(key, target.RecNo());
        } else {
            target.setRecNo(*it);
        }
        auto add = [&target](const QString& f, double x) {
            target.FieldByName(f).setAsFloat(target.FieldByName(f).AsFloat() + x);
        };
        target.Edit();
        if (kind == s.plusKind) {
            add(s.plusQty, qty);
            add(s.plusAmount, amt);
            add(s.totalQty, qty);
            add(s.totalAmount, amt);
        } else {
            add(s.minusQty, std::fabs(qty));
            add(s.minusAmount, std::fabs(amt));
            add(s.totalQty, -std::fabs(qty));
            add(s.totalAmount, -std::fabs(amt));
        }
        target.Post();
    }
    target.EnableControls();
    if (!target.IsEmpty()) target.First();
}
