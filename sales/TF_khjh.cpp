/*
 * Runs the customer goods loan window: one tab enters a new loan, two tabs list open loans and
 * returns, and the loan list opens the dialogs that end loans. Goods reach the entry sheet through
 * InsertSpxx, whether picked or scanned; Save checks the sheet, and SaveDJ posts lines and header
 * through m_road, which is also given NextSheet for starting over. Both query tabs share
 * queryText, the type panel and per-tab arrays, where index 0 is loans and 1 is returns. The
 * ending dialogs start from the current row of CDS_jhcx, so a loan query must have run before they
 * can open.
 */
#include "TF_khjh.h"

#include "TF_jzxs.h"
#include "TF_khhh.h"

#include "client_shell/documents/LineEditor.h"
#include "client_shell/documents/SheetClosing.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/documents/DocumentPackets.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/F_XG_SL.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/IniFile.h"
#include "protocol/MovementKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using tp::ClientDataSet;
using tp::Currency;
using U_Public::QuotedStr;

namespace {

// Serves as the window's object name and as the section for its settings and grid layouts;
// changing it would leave the saved ones unread.
const QString kForm = QStringLiteral("F_khjh");

using tp::ui::named;

// Read-only rather than disabled, because a disabled box gets no key or mouse events: AdvEdit_khmc
// must still take the Enter and double-click that eventFilter turns into the customer picker.
QLineEdit* readOnly(QWidget* parent, const char* name)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

using tp::ui::button;

// Starts at today, so a query tab first covers one day, from today to today, until the user widens
// it.
QDateEdit* dateBox(QWidget* parent)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// Builds data sets, tabs and type panel first, then fills lists and settings, and ends with a
// blank sheet on the entry tab.
TF_khjh::TF_khjh(QWidget* parent) : TDockForm(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("客户借货管理"));
    // The data sets must exist before the tabs are built: buildEntryTab hands ClientDataSet1 to
    // the line editor and buildQueryTab binds its grid to CDS_jhcx or CDS_hhcx.
    ClientDataSet1 = new ClientDataSet(QStringLiteral("ClientDataSet1"), this);
    CDS_Jh_DJ = new ClientDataSet(QStringLiteral("CDS_Jh_DJ"), this);
    CDS_jhcx = new ClientDataSet(QStringLiteral("CDS_jhcx"), this);
    CDS_hhcx = new ClientDataSet(QStringLiteral("CDS_hhcx"), this);
    tp::doc::declare(*ClientDataSet1, tp::doc::loanLineFields());

    auto* v = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    auto* entry = new QWidget(PageControl1);
    auto* loans = new QWidget(PageControl1);
    auto* returns = new QWidget(PageControl1);
    PageControl1->addTab(entry, QStringLiteral("客户借货"));
    PageControl1->addTab(loans, QStringLiteral("借货查询"));
    PageControl1->addTab(returns, QStringLiteral("还货查询"));
    v->addWidget(PageControl1);
    buildEntryTab(entry);
    buildQueryTab(loans, 0);
    buildQueryTab(returns, 1);

    // the customer-type tree, shared by both query tabs
    Panel_type = named(new QWidget(this), "Panel_type");
    auto* tv = new QVBoxLayout(Panel_type);
    RzTreeView1 = named(new QTreeWidget(Panel_type), "RzTreeView1");
    RzTreeView1->setHeaderHidden(true);
    // The customer tree is copied from CategoryTrees when that succeeds; only otherwise does
    // LoadTree_Khlx fill it.
    if (!CategoryTrees::copyTo(CategoryTrees::Kind::Customer, RzTreeView1)) U_Public::LoadTree_Khlx(RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    auto* tb = new QHBoxLayout;
    QPushButton* ok = button(Panel_type, "SpeedButton_typeOk", QStringLiteral("确定"));
    QPushButton* cancel = button(Panel_type, "SpeedButton_typeCancel", QStringLiteral("取消"));
    tb->addStretch();
    tb->addWidget(ok);
    tb->addWidget(cancel);
    tv->addWidget(RzTreeView1);
    tv->addLayout(tb);
    Panel_type->hide();
    v->addWidget(Panel_type);
    // The button and a double-click on a node end in the same chooseType, which works on the
    // tree's current item; Cancel just hides the panel and leaves the filter as it was.
    connect(ok, &QPushButton::clicked, this, &TF_khjh::chooseType);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_khjh::chooseType);
    connect(cancel, &QPushButton::clicked, Panel_type, &QWidget::hide);

    // opening
    for (DBGridEh* g : {DBGridEh1, DBGridEh_cx[0], DBGridEh_cx[1]}) g->setTag(g == DBGridEh1 ? 1 : 0);
    U_Public::SetDBGrid(this);
    // The toggled handler is already connected by buildEntryTab, so ticking the box here also
    // writes the setting: with no stored value the default true is saved at the first opening.
    CheckBox2->setChecked(U_Public::SysSetupIni().ReadBool(kForm, QStringLiteral("CheckBox2"), true));
    // These two lists are also the source for the ending dialogs: fillLoanEnd copies the items of
    // both boxes, so what is loaded here decides what can be chosen there.
    AdvComboBox_ck->addItems(U_Public::Ware_Name);
    if (AdvComboBox_ck->count() > 0) AdvComboBox_ck->setCurrentIndex(0);
    U_Public::Load_Ygxx(AdvComboBox_jbr, 0);
    if (AdvComboBox_jbr->count() > 0) AdvComboBox_jbr->setCurrentIndex(0);
    // Both callbacks are set before the first NextSheet, which calls m_road.newSheet. The printout
    // is made from the document number alone, not from the sheet, which may already be cleared for
    // the next loan.
    m_road.print = [](const QString& djid) { U_Print::Print_Khjh_Cx(djid, false); };
    m_road.nextSheet = [this] { NextSheet(); };
    NextSheet();
    for (DBGridEh* g : {DBGridEh_cx[0], DBGridEh_cx[1]}) g->RestoreGridLayoutIni(U_Public::SettingsPath(QStringLiteral("Grid.ini")), kForm);
    // Set after the layouts are restored, so that the user's right and not a saved layout has the
    // last word on whether loan amounts show. The return grid has no zje column to hide.
    DBGridEh_cx[0]->setColumnVisible(QStringLiteral("zje"), U_Public::HasRight(tp::Rights::LoanAmounts));
    PageControl1->setCurrentIndex(0);
}

// Lays out the loan sheet and connects its controls; it fills no lists, which the constructor does
// once all the widgets exist.
void TF_khjh::buildEntryTab(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* kh = new QGridLayout;
    AdvEdit_khmc = readOnly(page, "AdvEdit_khmc");
    // Needed for eventFilter to see Enter and double-click on the customer name, which as a
    // read-only box has no editing of its own.
    AdvEdit_khmc->installEventFilter(this);
    SpeedButton_kh = named(new QToolButton(page), "SpeedButton_kh");
    SpeedButton_kh->setText(QStringLiteral("查找客户"));
    AdvEdit_lxdh = readOnly(page, "AdvEdit_lxdh");
    AdvEdit_lxr = readOnly(page, "AdvEdit_lxr");
    AdvEdit_lxdz = readOnly(page, "AdvEdit_lxdz");
    Label_qk = named(new QLabel(QStringLiteral("客户欠款："), page), "Label_qk");
    AdvEdit_qk = readOnly(page, "AdvEdit_qk");
    kh->addWidget(new QLabel(QStringLiteral("客户名称："), page), 0, 0);
    kh->addWidget(AdvEdit_khmc, 0, 1);
    kh->addWidget(SpeedButton_kh, 0, 2);
    kh->addWidget(new QLabel(QStringLiteral("联系电话："), page), 0, 3);
    kh->addWidget(AdvEdit_lxdh, 0, 4);
    kh->addWidget(new QLabel(QStringLiteral("联系人："), page), 0, 5);
    kh->addWidget(AdvEdit_lxr, 0, 6);
    kh->addWidget(new QLabel(QStringLiteral("联系地址："), page), 1, 0);
    kh->addWidget(AdvEdit_lxdz, 1, 1, 1, 4);
    kh->addWidget(Label_qk, 1, 5);
    kh->addWidget(AdvEdit_qk, 1, 6);
    v->addLayout(kh);

    auto* doc = new QHBoxLayout;
    DateTimePicker_djrq = named(dateBox(page), "DateTimePicker_djrq");
    AdvComboBox_ck = named(new QComboBox(page), "AdvComboBox_ck");
    AdvComboBox_jbr = named(new QComboBox(page), "AdvComboBox_jbr");
    doc->addWidget(new QLabel(QStringLiteral("单据日期："), page));
    doc->addWidget(DateTimePicker_djrq);
    doc->addWidget(new QLabel(QStringLiteral("借出仓库："), page));
    doc->addWidget(AdvComboBox_ck, 1);
    doc->addWidget(new QLabel(QStringLiteral("经办人："), page));
    doc->addWidget(AdvComboBox_jbr, 1);
    v->addLayout(doc);

    auto* tools = new QHBoxLayout;
    SpeedButton_add = button(page, "SpeedButton_add", QStringLiteral("添加商品"));
    SpeedButton_edit = button(page, "SpeedButton_edit", QStringLiteral("修改商品"));
    SpeedButton_del = button(page, "SpeedButton_del", QStringLiteral("删除商品"));
    SpeedButton_other = button(page, "SpeedButton_other", QStringLiteral("其它操作"));
    SpeedButton_print = button(page, "SpeedButton_print", QStringLiteral("打印单据"));
    AdvEdit_ch = named(new QLineEdit(page), "AdvEdit_ch");
    AdvEdit_ch->setToolTip(QStringLiteral("可以快速使用串号输入"));
    for (QPushButton* b : {SpeedButton_add, SpeedButton_edit, SpeedButton_del, SpeedButton_other}) tools->addWidget(b);
    tools->addWidget(new QLabel(QStringLiteral("串号(F2)："), page));
    tools->addWidget(AdvEdit_ch, 1);
    tools->addStretch();
    tools->addWidget(SpeedButton_print);
    v->addLayout(tools);

    DBGridEh1 = named(new DBGridEh(page), "DBGridEh1");
    // Only sl and bz are marked with true, and they are the two fields that cellTyped below and
    // EditLine change; the other columns come from the stock row and stay as InsertSpxx wrote
    // them.
    tp::doc::LineLayout layout;
    layout.columns = {{QStringLiteral("P_id"), QStringLiteral("商品编码")}, {QStringLiteral("p_name"), QStringLiteral("商品名称")},
                      {QStringLiteral("ys"), QStringLiteral("颜色")},       {QStringLiteral("ch"), QStringLiteral("串号")},
                      {QStringLiteral("P_Unit"), QStringLiteral("单位")},   {QStringLiteral("sl"), QStringLiteral("数量"), true},
                      {QStringLiteral("bz"), QStringLiteral("备注"), true}};
    layout.sumColumns = {QStringLiteral("sl")};
    // The grid has no price or amount column, so no money column is named, though each line still
    // carries dj from InsertSpxx. Serial numbers come in through AdvEdit_ch and not through a grid
    // cell.
    layout.moneyColumns.clear();
    layout.serialColumn.clear();
    auto* lineEditor = m_editor = new tp::doc::LineEditor(DBGridEh1, ClientDataSet1, layout, this);
    lineEditor->setSerialBox(AdvEdit_ch);
    // The text passed along is ignored because ScanSerial reads and trims AdvEdit_ch itself, and
    // also clears or selects it afterwards.
    lineEditor->serialEntered = [this](const QString&) { ScanSerial(); };
    // a typed quantity or remark stands as typed
    lineEditor->cellTyped = [this](int row, const QString& field, const QVariant& v) {
        ClientDataSet& l = *ClientDataSet1;
        if (row < 0 || row >= l.RecordCount()) return;
        l.setRecNo(row + 1);
        l.Edit();
        if (field == QLatin1String("sl")) l.FieldByName(field).setAsFloat(v.toString().trimmed().toDouble());
        else l.FieldByName(field).setAsString(v.toString());
        l.Post();
    };
    lineEditor->rowActivated = [this](int) { EditLine(); };
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(DBGridEh1, 1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    PopupMenu1->addAction(QStringLiteral("添加商品"), this, &TF_khjh::AddGoods);
    PopupMenu1->addAction(QStringLiteral("修改商品"), this, &TF_khjh::EditLine);
    PopupMenu1->addAction(QStringLiteral("删除商品"), this, &TF_khjh::DeleteLine);
    PopupMenu1->addAction(QStringLiteral("导出Excel"), this, [this] { U_Public::SaveExcel(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("保    存"), this, [this] { Save(); });
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });
    connect(SpeedButton_other, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(SpeedButton_other->mapToGlobal(QPoint(0, SpeedButton_other->height()))); });

    auto* bottom = new QHBoxLayout;
    AdvEdit_bz = named(new QLineEdit(page), "AdvEdit_bz");
    CheckBox2 = named(new QCheckBox(QStringLiteral("保存后打印单据"), page), "CheckBox2");
    Button_save = button(page, "Button_save", QStringLiteral("保存(F5)"));
    Button_exit = button(page, "Button_exit", QStringLiteral("退出(Esc)"));
    bottom->addWidget(new QLabel(QStringLiteral("备注："), page));
    bottom->addWidget(AdvEdit_bz, 1);
    bottom->addWidget(CheckBox2);
    bottom->addWidget(Button_save);
    bottom->addWidget(Button_exit);
    v->addLayout(bottom);

    connect(SpeedButton_kh, &QToolButton::clicked, this, &TF_khjh::chooseCustomer);
    connect(SpeedButton_add, &QPushButton::clicked, this, &TF_khjh::AddGoods);
    connect(SpeedButton_edit, &QPushButton::clicked, this, &TF_khjh::EditLine);
    connect(SpeedButton_del, &QPushButton::clicked, this, &TF_khjh::DeleteLine);
    connect(SpeedButton_print, &QPushButton::clicked, this, &TF_khjh::PrintOpen);
    connect(Button_save, &QPushButton::clicked, this, [this] { Save(); });
    // Goes through close and so through closeEvent, which can still stop the window from closing
    // while the sheet holds goods.
    connect(Button_exit, &QPushButton::clicked, this, &TF_khjh::close);
    connect(CheckBox2, &QCheckBox::toggled, this, [](bool on) { U_Public::SysSetupIni().WriteBool(kForm, QStringLiteral("CheckBox2"), on); });
}

// Builds either query tab from the same code, with `tab` as index into the per-tab arrays: 0 for
// loans, 1 for returns. Only the loan tab gets the return and loan-to-sale menus and the document
// view, since these work on the current row of CDS_jhcx.
void TF_khjh::buildQueryTab(QWidget* page, int tab)
{
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    DateFrom[tab] = dateBox(page);
    DateTo[tab] = dateBox(page);
    DateFrom[tab]->setObjectName(tab == 0 ? QStringLiteral("DateTimePicker1") : QStringLiteral("DateTimePicker3"));
    DateTo[tab]->setObjectName(tab == 0 ? QStringLiteral("DateTimePicker2") : QStringLiteral("DateTimePicker4"));
    AdvEdit_type[tab] = readOnly(page, tab == 0 ? "AdvEdit_type1" : "AdvEdit_type2");
    AdvEdit_type[tab]->setText(QStringLiteral("所有客户"));
    SpeedButton_type[tab] = new QToolButton(page);
    SpeedButton_type[tab]->setText(QStringLiteral(">"));
    AdvEdit_cx[tab] = named(new QLineEdit(page), tab == 0 ? "AdvEdit_cx1" : "AdvEdit_cx2");
    // Lets eventFilter start the tab's query on Enter, just as the query button does.
    AdvEdit_cx[tab]->installEventFilter(this);
    Button_query[tab] = button(page, tab == 0 ? "BitBtn_query1" : "BitBtn_query2", QStringLiteral("查询"));
    SpeedButton_more[tab] = button(page, tab == 0 ? "SpeedButton_more1" : "SpeedButton_more2", QStringLiteral("更多查询"));
    SpeedButton_more[tab]->setMenu(U_Public::QuickDateMenu(this, DateFrom[tab], DateTo[tab], Button_query[tab]));
    bar->addWidget(new QLabel(QStringLiteral("查询日期："), page));
    bar->addWidget(DateFrom[tab]);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    bar->addWidget(DateTo[tab]);
    bar->addWidget(new QLabel(QStringLiteral("客户类型："), page));
    bar->addWidget(AdvEdit_type[tab]);
    bar->addWidget(SpeedButton_type[tab]);
    bar->addWidget(new QLabel(QStringLiteral("客户名称或电话："), page));
    bar->addWidget(AdvEdit_cx[tab], 1);
    bar->addWidget(Button_query[tab]);
    bar->addWidget(SpeedButton_more[tab]);
    QMenu* pop = new QMenu(this);
    if (tab == 0) {
        SpeedButton_hh = button(page, "SpeedButton_hh", QStringLiteral("客户还货"));
        SpeedButton_jzxs = button(page, "SpeedButton_jzxs", QStringLiteral("借转销售"));
        PopupMenu_hh = new QMenu(QStringLiteral("客户还货"), this);
        // The number is the mode that fillLoanEnd turns into its line filter: 0 for the current
        // loan line, 1 for its whole document, 2 for all open lines of its customer. The
        // loan-to-sale menu uses the same three values.
        PopupMenu_hh->addAction(QStringLiteral("还选中的商品"), this, [this] { Open_khhh(0); });
        PopupMenu_hh->addAction(QStringLiteral("还该单据所有商品"), this, [this] { Open_khhh(1); });
        PopupMenu_hh->addAction(QStringLiteral("还该客户所有商品"), this, [this] { Open_khhh(2); });
        PopupMenu_jzxs = new QMenu(QStringLiteral("借转销售"), this);
        PopupMenu_jzxs->addAction(QStringLiteral("销售选中的商品"), this, [this] { Open_khjzxs(0); });
        PopupMenu_jzxs->addAction(QStringLiteral("销售该单据所有商品"), this, [this] { Open_khjzxs(1); });
        PopupMenu_jzxs->addAction(QStringLiteral("销售该客户所有商品"), this, [this] { Open_khjzxs(2); });
        SpeedButton_hh->setMenu(PopupMenu_hh);
        SpeedButton_jzxs->setMenu(PopupMenu_jzxs);
        bar->addWidget(SpeedButton_hh);
        bar->addWidget(SpeedButton_jzxs);
        // The same menu objects hang on the buttons and in the grid's context menu, so an action
        // added to one shows in both places.
        pop->addMenu(PopupMenu_hh);
        pop->addMenu(PopupMenu_jzxs);
        pop->addAction(QStringLiteral("查看单据"), this, &TF_khjh::ViewDocument);
    }
    QPushButton* quit = button(page, tab == 0 ? "SpeedButton_exit1" : "SpeedButton_exit2", QStringLiteral("退出"));
    bar->addWidget(quit);
    v->addLayout(bar);
    if (tab == 0)
        v->addWidget(new QLabel(QStringLiteral("提示：这里只列出尚未归还的借货商品，已归还或已销售的商品请在还货查询或销售查询中查看。"), page));

    DBGridEh* g = new DBGridEh(page);
    g->setObjectName(tab == 0 ? QStringLiteral("DBGridEh2") : QStringLiteral("DBGridEh3"));
    DBGridEh_cx[tab] = g;
    ClientDataSet* ds = tab == 0 ? CDS_jhcx : CDS_hhcx;
    g->setDataSet(ds);
    // Each field must be a column that queryText selects. The return tab leaves out zje and titles
    // sl as the quantity returned, because the same sl column there holds return lines.
    const struct {
        const char* field;
        const char* title;
    } cols[] = {{"id", "单据号"},       {"Date_Time", "单据日期"}, {"DW_Name", "客户名称"}, {"W_Name", "仓库名称"}, {"P_ID", "商品编码"},
                {"P_Name", "商品名称"}, {"P_Unit", "单位"},        {"sl", "借出数量"},     {"zje", "总金额"},      {"Personnel_Name", "经办人"},
                {"ch", "串号"},         {"ys", "颜色"},            {"pz", "配置"},         {"jrrq", "制单日期"},   {"bz", "备注"}};
    for (const auto& c : cols) {
        const QString f = QString::fromLatin1(c.field);
        if (tab == 1 && f == QLatin1String("zje")) continue;
        g->addColumn(f, tab == 1 && f == QLatin1String("sl") ? QStringLiteral("还入数量") : QString::fromUtf8(c.title));
    }
    g->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    if (tab == 0) g->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    g->setColumnKind(QStringLiteral("zje"), ColumnKind::Money);
    g->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(g, 1);
    const QString title = tab == 0 ? QStringLiteral("客户借货记录") : QStringLiteral("客户还货记录");
    pop->addAction(QStringLiteral("导出"), this, [g] { U_Public::SaveExcel(g); });
    pop->addAction(QStringLiteral("打印"), this, [g, title] { U_Public::PrintGrid(g, title); });
    pop->addAction(QStringLiteral("复制串号"), this, [this, tab] { CopySerial(tab == 0); });
    connect(g, &QWidget::customContextMenuRequested, this, [g, pop](const QPoint& p) { pop->popup(g->viewport()->mapToGlobal(p)); });
    // the loan list shows its document; a return row is not a loan document, so it shows nothing
    if (tab == 0) connect(g, &QAbstractItemView::doubleClicked, this, &TF_khjh::ViewDocument);

    connect(Button_query[tab], &QPushButton::clicked, this, [this, tab] { tab == 0 ? QueryLoans() : QueryReturns(); });
    connect(SpeedButton_type[tab], &QToolButton::clicked, this, [this, tab] {
        // The panel is shared by both tabs, so the opener has to be remembered here: chooseType
        // reads m_typeTab to know whose filter to set and which query to run.
        m_typeTab = tab;
        Panel_type->show();
    });
    connect(quit, &QPushButton::clicked, this, &TF_khjh::close);
}

// ---------------------------------------------------------------------------------------------
// the loan sheet

void TF_khjh::SelectKH(const QString& id)
{
    ClientDataSet ds;
    if (TDocumentForm::readCustomer(id, ds)) {
        ds.First();
        auto s = [&ds](const char* f) { return ds.FieldByName(QString::fromLatin1(f)).AsString(); };
        KhID = s("C_ID");
        AdvEdit_khmc->setText(s("C_Name"));
        AdvEdit_lxr->setText(s("C_Linkman"));
        AdvEdit_lxdh->setText(s("C_Tel"));
        AdvEdit_lxdz->setText(s("C_Address"));
        // A customer with a handler of their own brings that name in; without one the box keeps
        // its choice. A name not in the list gives index -1, which leaves the box empty, and Save
        // then asks for a handler.
        if (!s("C_Personnel_Name").isEmpty()) AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(s("C_Personnel_Name")));
        const Currency money = ds.FieldByName(QStringLiteral("C_Money")).AsCurrency();
        // A negative balance is money paid ahead and is shown without its sign under the other
        // label: -120.5 reads as 120.50 prepaid, while 120.5 reads as 120.50 owed.
        const bool prepaid = money < Currency();
        Label_qk->setText(prepaid ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款："));
        AdvEdit_qk->setText((prepaid ? -money : money).toString(2));
    } else {
        KhID.clear();
        for (QLineEdit* e : {AdvEdit_khmc, AdvEdit_lxr, AdvEdit_lxdh, AdvEdit_lxdz}) e->clear();
        Label_qk->setText(QStringLiteral("客户欠款："));
        AdvEdit_qk->setText(Currency().toString(2));
    }
}

void TF_khjh::chooseCustomer()
{
    // The wait cursor covers only the picker's first query; it is restored before exec, or it
    // would stay while the user chooses. A cancelled or empty picker leaves the present customer
    // in place.
    tp::BusyCursor busy;
    TF_SelectKh picker(this);
    picker.Query();
    busy.restore();
    if (picker.exec() != QDialog::Accepted || picker.dataSet()->IsEmpty()) return;
    SelectKH(picker.dataSet()->FieldByName(QStringLiteral("C_ID")).AsString());
}

// Appends rows to the sheet for both AddGoods and ScanSerial, so a source must carry the field
// names read here, such as T_P_Unit for the unit and p_gn for gn.
void TF_khjh::InsertSpxx(ClientDataSet& source)
{
    tp::BusyCursor busy;
    ClientDataSet& l = *ClientDataSet1;
    // A serial number names one unit, so it may stand on the sheet once. The list grows while rows
    // are added and so catches repeats within the source too: with A1 on the sheet, rows A1, B2,
    // B2 and one without a serial add one B2 line and the one without. Rows without a serial are
    // never merged.
    QStringList listed;
    for (l.First(); !l.Eof(); l.Next())
        if (!l.FieldByName(QStringLiteral("ch")).AsString().isEmpty()) listed << l.FieldByName(QStringLiteral("ch")).AsString();
    auto f = [&source](const char* n) { return source.FieldByName(QString::fromLatin1(n)); };
    // The grid is kept from following each appended row; EnableControls after the loop must be
    // reached, so do not return early from inside it.
    l.DisableControls();
    for (source.First(); !source.Eof(); source.Next()) {
        const QString ch = f("ch").AsString();
        if (!ch.isEmpty() && listed.contains(ch)) continue;
        if (!ch.isEmpty()) listed << ch;
        l.Append();
        l.FieldByName(QStringLiteral("P_id")).setAsString(f("p_id").AsString());
        l.FieldByName(QStringLiteral("p_name")).setAsString(f("p_name").AsString());
        l.FieldByName(QStringLiteral("P_Unit")).setAsString(f("T_P_Unit").AsString());
        l.FieldByName(QStringLiteral("ys")).setAsString(f("ys").AsString());
        l.FieldByName(QStringLiteral("ch")).setAsString(ch);
        l.FieldByName(QStringLiteral("sl")).setAsFloat(f("sl").AsFloat());
        l.FieldByName(QStringLiteral("bz")).setAsString(f("bz").AsString());
        l.FieldByName(QStringLiteral("PZ")).setAsString(f("pz").AsString());
        l.FieldByName(QStringLiteral("gn")).setAsString(f("p_gn").AsString());
        l.FieldByName(QStringLiteral("Kc_SP")).setAsInteger(f("Kc_SP").AsInteger());
        l.FieldByName(QStringLiteral("dj")).setAsCurrency(Currency::fromDouble(f("dj").AsFloat()));
        l.FieldByName(QStringLiteral("dzl")).setAsFloat(1);
        l.Post();
    }
    l.EnableControls();
}

// Needs a warehouse, because the picker is opened for that one, but no customer: dw_id may be
// empty, and Save asks for the customer later.
void TF_khjh::AddGoods()
{
    if (AdvComboBox_ck->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请先选择仓库！"));
        AdvComboBox_ck->setFocus();
        return;
    }
    tp::BusyCursor busy;
    TF_SelectSPck picker(this);
    picker.kcmc = AdvComboBox_ck->currentText();
    picker.dw_id = KhID;
    picker.dw_name = AdvEdit_khmc->text();
    picker.Tag = 4;
    QString title = QStringLiteral("选择商品 当前仓库(") + picker.kcmc + u')';
    if (!AdvEdit_khmc->text().isEmpty()) title += QStringLiteral(" 客户：") + AdvEdit_khmc->text();
    picker.setWindowTitle(title);
    // Only hides the price columns in the picker; InsertSpxx still copies dj into the line, where
    // EditLine shows it as fixed.
    for (const char* f : {"dj", "dzl", "zje"}) picker.DBGridEh3->setColumnVisible(QString::fromLatin1(f), false);
    picker.Query();
    busy.restore();
    if (picker.exec() != QDialog::Accepted) return;
    InsertSpxx(*picker.CDS_Select);
}

void TF_khjh::ScanSerial()
{
    if (AdvComboBox_ck->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请先选择仓库！"));
        AdvEdit_ch->clear();
        AdvComboBox_ck->setFocus();
        return;
    }
    const QString text = AdvEdit_ch->text().trimmed();
    if (text.isEmpty()) return;
    ClientDataSet rows;
    bool found = false;
    {
        // The inner block ends the wait cursor before the message below can open.
        tp::BusyCursor busy;
        // the typed text is a literal: % and _ match themselves
        found = U_Public::Select_SQL(QStringLiteral("select a.P_ID as p_id, b.P_Name as p_name, b.P_Unit as T_P_Unit, a.ys, a.ch, 1 as sl, "
                                                    "' ' as bz, a.pz, b.P_Gn as p_gn, b.Kc_SP, b.P_RetailPrice as dj from StockChange a "
                                                    "join PartBasic b on a.P_ID = b.P_ID ") +
                                         tp::inStockUnitsMatching(U_Public::LikeStr(text) + U_Public::LikeEscape,
                                                                  QuotedStr(AdvComboBox_ck->currentText())),
                                     rows) &&
                !rows.IsEmpty();
    }
    // A failed query and an empty result end alike: the same message, and the box cleared for
    // another try.
    if (!found) {
        tp::Msg::Info(QStringLiteral("串号不存在，请重新输入！"));
        AdvEdit_ch->clear();
        AdvEdit_ch->setFocus();
        return;
    }
    InsertSpxx(rows);
    // The text stays but is selected, so the next scan or typing replaces it without a click. If
    // the serial was already on the sheet, InsertSpxx has added nothing and no message appears.
    AdvEdit_ch->selectAll();
    AdvEdit_ch->setFocus();
}

// Edits the current line. The dialog shows the whole line with its price fixed, and only quantity
// and remark are written back, so other fields cannot change here; Cancel writes nothing.
void TF_khjh::EditLine()
{
    ClientDataSet& l = *ClientDataSet1;
    if (l.IsEmpty()) return;
    TF_XG_SL dlg(this);
    sales::fillLoanLineEditor(dlg, l, true);
    if (dlg.exec() != QDialog::Accepted) return;
    l.Edit();
    l.FieldByName(QStringLiteral("sl")).setAsFloat(dlg.AdvEdit3->value());
    l.FieldByName(QStringLiteral("bz")).setAsString(dlg.AdvEdit5->text());
    l.Post();
}

void TF_khjh::DeleteLine() { m_editor->deleteLine(); }

bool TF_khjh::Save()
{
    // Shows the message, moves the focus and returns false, so each check can leave Save in one
    // statement. The focus is moved only to a visible control, as Save can be asked for while that
    // control is hidden.
    auto fail = [](const QString& text, QWidget* focus) {
        tp::Msg::Info(text);
        if (focus && focus->isVisible()) focus->setFocus();
        return false;
    };
    // The first check that fails ends the save, so the user gets one message at a time. For a
    // missing customer the focus lands on AdvEdit_khmc, where Enter opens the picker.
    if (ClientDataSet1->IsEmpty()) return fail(QStringLiteral("请选择商品信息！"), DBGridEh1);
    if (KhID.isEmpty()) return fail(QStringLiteral("请选择客户！"), AdvEdit_khmc);
    if (AdvComboBox_ck->currentIndex() < 0) return fail(QStringLiteral("请选择借货仓库！"), AdvComboBox_ck);
    if (AdvComboBox_jbr->currentIndex() < 0) return fail(QStringLiteral("请选择经办人！"), AdvComboBox_jbr);
    return SaveDJ();
}

// Copies the sheet's head into CDS_Jh_DJ through buildLoanHeader, which is also handed the lines.
// It must run before CDS_Jh_DJ->Data() is read in SaveDJ, or the posting would carry the header of
// an earlier sheet.
void TF_khjh::InsertData()
{
    tp::doc::LoanHeader h;
    h.partyId = KhID;
    h.partyName = AdvEdit_khmc->text();
    h.date = DateTimePicker_djrq->date();
    h.warehouse = AdvComboBox_ck->currentText();
    h.handler = AdvComboBox_jbr->currentText();
    h.remark = AdvEdit_bz->text();
    h.invoiceNo = AdvEdit_bz->text(); // the saved loan's printout takes its remark from there
    h.clientKey = m_road.key();
    tp::doc::buildLoanHeader(h, *CDS_Jh_DJ, *ClientDataSet1);
}

bool TF_khjh::SaveDJ()
{
    return m_road.post(
        [this](TServerMethods1Client& s, QString& djid) {
            // The header is built inside the callback, so whenever the road runs it, the fields
            // and the posting key are taken as they stand at that moment.
            InsertData();
            return U_Public::Send(s, &TServerMethods1Client::Update_Khjh, djid, ClientDataSet1->Data(), CDS_Jh_DJ->Data());
        },
        CheckBox2->isChecked(), {ClientDataSet1});
}

// Empties the sheet for a new loan: date back to today, boxes, lines and customer cleared.
// Warehouse and handler are left alone, so a run of loans from one warehouse need not choose them
// again.
void TF_khjh::NextSheet()
{
    DateTimePicker_djrq->setDate(QDate::currentDate());
    AdvEdit_ch->clear();
    AdvEdit_bz->clear();
    // The packet is declared anew, and the grid is then bound to it again.
    tp::doc::declare(*ClientDataSet1, tp::doc::loanLineFields());
    DBGridEh1->setDataSet(ClientDataSet1);
    SelectKH(QString());
    // Comes last, once nothing of the former loan is left on the sheet; the key that InsertData
    // sends is the road's.
    m_road.newSheet();
}

// Collects the print header from the screen, not from the server. The document number is blank
// because an open sheet has none yet, and payment method and money fields are emptied because a
// loan sheet has no payment.
void TF_khjh::Load_PrintData(U_Record::TPrintck& r) const
{
    r.khid = KhID;
    r.khmc = AdvEdit_khmc->text();
    r.lxr = AdvEdit_lxr->text();
    r.lxdh = AdvEdit_lxdh->text();
    r.lxdz = AdvEdit_lxdz->text();
    r.djrq = DateTimePicker_djrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    r.djid.clear();
    r.ckmc = AdvComboBox_ck->currentText();
    r.jbr = AdvComboBox_jbr->currentText();
    r.fkfs.clear();
    r.jrrq = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.bz = AdvEdit_bz->text();
    r.czy = U_Public::U_Name;
    r.yfje = r.sfje = r.yhje = r.qkje = r.yfk = Currency();
}

// Prints the sheet as it stands, saved or not, without the checks of Save: a missing customer
// simply prints empty. Only a sheet without lines is refused, without a message.
void TF_khjh::PrintOpen()
{
    if (ClientDataSet1->IsEmpty()) return;
    U_Record::TPrintck r;
    Load_PrintData(r);
    U_Print::Print_Khjh(r, *ClientDataSet1, true);
}

// ---------------------------------------------------------------------------------------------
// the query tabs

QString TF_khjh::queryText(int tab) const
{
    // Loan lines are listed only while T_SL, the quantity still out, is not 0, so a line ended in
    // full drops off the list. Return lines have no such condition.
    const QString kinds = tab == 0 ? QStringLiteral("a.zt = 15 and a.T_SL <> 0") : QStringLiteral("a.zt = 16");
    // Quantities are shown without sign and zje is worked out from the full sl, not from T_SL: dj
    // 100 with sl of -3 or 3 gives quantity 3 and amount 300. Dates are compared by their first
    // ten characters as yyyy-MM-dd text, so both end days are included whatever time follows.
    QString sql = QStringLiteral("select a.P_ID, b.P_Name, b.P_Unit, a.id, abs(a.sl) as sl, a.T_SL, a.Date_Time, a.W_Name, a.U_Name, a.dj, "
                                 "a.dj * abs(a.sl) as zje, a.DW_ID, a.DW_Name, a.Personnel_Name, a.Settlement, a.ch, a.ys, a.pz, a.bz, "
                                 "a.InvoiceNO, c.C_Linkman, c.C_Tel, c.C_Address, a.Auto_ID, a.jrrq from StockChange a join PartBasic b "
                                 "on a.P_ID = b.P_ID left join CustomerBasic c on a.DW_ID = c.C_ID where %1 and a.sl <> 0 "
                                 "and substr(a.Date_Time,1,10) >= %2 and substr(a.Date_Time,1,10) <= %3")
                      .arg(kinds, QuotedStr(DateFrom[tab]->date().toString(QStringLiteral("yyyy-MM-dd"))),
                           QuotedStr(DateTo[tab]->date().toString(QStringLiteral("yyyy-MM-dd"))));
    const QString& types = tab == 0 ? SelectKHID : SelectKHID1;
    // The customer table is left-joined, so a row whose customer record is gone still shows under
    // all customers but drops out once a type is chosen, since its C_Type is null.
    if (!types.isEmpty()) sql += QStringLiteral(" and c.C_Type in (%1)").arg(types);
    const QString text = AdvEdit_cx[tab]->text().trimmed();
    if (!text.isEmpty()) {
        QStringList ors;
        // The search goes wider than the box's label: besides name and phone it also tries
        // customer number, short name and serial number. The parentheses are needed, or the ors
        // would let rows past the kind and date conditions.
        for (const char* c : {"a.DW_ID", "a.DW_Name", "c.C_Tel", "c.C_NameShort", "a.ch"})
            ors << QString::fromLatin1(c) + QStringLiteral(" like ") + U_Public::LikeStr(text) + U_Public::LikeEscape;
        sql += QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + u')';
    }
    return sql + QStringLiteral(" order by a.Auto_ID desc");
}

// Fills CDS_jhcx, whose current row is the starting point for ViewDocument, CopySerial and both
// ending dialogs.
void TF_khjh::QueryLoans()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(queryText(0), *CDS_jhcx);
}

void TF_khjh::QueryReturns()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(queryText(1), *CDS_hhcx);
}

// Writes the chosen type to the tab that opened the panel, then hides the panel and runs that
// tab's query at once.
void TF_khjh::chooseType()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    if (!node) return;
    const int t = m_typeTab;
    AdvEdit_type[t]->setText(node->text(0));
    // The node for all customers gives an empty filter, and queryText then adds no type condition;
    // other nodes take their list from CategoryFilter, which goes into an SQL in (...).
    const QString filter = node->text(0) == QStringLiteral("所有客户") ? QString() : U_Public::CategoryFilter(node);
    (t == 0 ? SelectKHID : SelectKHID1) = filter;
    Panel_type->hide();
    t == 0 ? QueryLoans() : QueryReturns();
    AdvEdit_cx[t]->setFocus();
}

void TF_khjh::ViewDocument()
{
    if (!CDS_jhcx->Active() || CDS_jhcx->IsEmpty()) return;
    U_Print::Print_Khjh_Cx(CDS_jhcx->FieldByName(QStringLiteral("id")).AsString(), true);
}

void TF_khjh::CopySerial(bool loans)
{
    ClientDataSet* ds = loans ? CDS_jhcx : CDS_hhcx;
    if (!ds->Active() || ds->IsEmpty()) return;
    QApplication::clipboard()->setText(ds->FieldByName(QStringLiteral("ch")).AsString());
}

// Fills either ending dialog from the current loan row: customer, warehouse and handler from the
// row, lines by `mode`, and the customer's loaned units for the serial panel. Returns false when
// there is no row or a query fails, and the caller then must not show the dialog.
bool TF_khjh::fillLoanEnd(TLoanEnd& dlg, int mode)
{
    ClientDataSet& row = *CDS_jhcx;
    if (!row.Active() || row.IsEmpty()) return false;
    auto s = [&row](const char* f) { return row.FieldByName(QString::fromLatin1(f)).AsString(); };
    dlg.khid = s("DW_ID");
    dlg.AdvEdit1->setText(s("DW_Name"));
    dlg.AdvEdit2->setText(s("C_Tel"));
    dlg.AdvEdit3->setText(s("C_Linkman"));
    dlg.AdvEdit15->setText(s("C_Address"));
    for (int i = 0; i < AdvComboBox_ck->count(); ++i) dlg.AdvComboBox1->addItem(AdvComboBox_ck->itemText(i));
    // The row's warehouse may be missing from this user's list; it is added then, so that the
    // selection below finds it. The box is locked afterwards, so the dialog keeps the warehouse of
    // the row it was opened from.
    if (dlg.AdvComboBox1->findText(s("W_Name")) < 0) dlg.AdvComboBox1->addItem(s("W_Name"));
    dlg.AdvComboBox1->setCurrentIndex(dlg.AdvComboBox1->findText(s("W_Name")));
    dlg.AdvComboBox1->setEnabled(false);
    for (int i = 0; i < AdvComboBox_jbr->count(); ++i) dlg.AdvComboBox2->addItem(AdvComboBox_jbr->itemText(i));
    dlg.AdvComboBox2->setCurrentIndex(dlg.AdvComboBox2->findText(s("Personnel_Name")));

    QString scope;
    // Sets how far the lines reach. For a document with three open lines, mode 0 offers the
    // current one and mode 1 all three; every other mode takes the customer's open lines from all
    // documents, whatever dates the list was queried for.
    switch (mode) {
    case 0: scope = QStringLiteral("a.Auto_ID = %1").arg(row.FieldByName(QStringLiteral("Auto_ID")).AsLargeInt()); break;
    case 1: scope = QStringLiteral("a.id = ") + QuotedStr(s("id")); break;
    default: scope = QStringLiteral("a.DW_ID = ") + QuotedStr(dlg.khid); break;
    }
    // what is still out on each loan line, not what was lent: a partly returned line offers the rest
    const QString cols = QStringLiteral("select a.P_ID as p_id, b.P_Name as p_name, b.P_Unit, a.ys, a.ch, a.T_SL as sl, a.bz, a.pz, "
                                        "a.Auto_ID as bh, b.P_RetailPrice as dj from StockChange a join PartBasic b on a.P_ID = b.P_ID "
                                        "where a.zt = 15 and a.T_SL <> 0 and ");
    ClientDataSet lines, units;
    {
        tp::BusyCursor busy;
        if (!U_Public::Select_SQL(cols + scope + QStringLiteral(" order by a.Auto_ID"), lines)) return false;
        // The units are those of the whole customer whatever the mode, so a dialog opened for one
        // line can still take in other loaned units by serial number.
        if (!U_Public::Select_SQL(cols + QStringLiteral("a.ch <> '' and a.DW_ID = ") + QuotedStr(dlg.khid) + QStringLiteral(" order by a.Auto_ID"),
                                  units))
            return false;
    }
    // Lines go in through the dialog's own appendLine, with its grid held still until all are
    // added.
    dlg.ClientDataSet1->DisableControls();
    for (lines.First(); !lines.Eof(); lines.Next()) dlg.appendLine(lines);
    dlg.ClientDataSet1->EnableControls();
    ClientDataSet& u = *dlg.ClientDataSet2;
    for (units.First(); !units.Eof(); units.Next()) {
        u.Append();
        for (const char* f : {"ch", "ys", "pz", "p_id", "p_name", "P_Unit"})
            u.FieldByName(QString::fromLatin1(f)).setAsString(units.FieldByName(QString::fromLatin1(f)).AsString());
        // Nothing is ticked at the start; ticks come from the user or from pasted numbers in
        // ConfirmSerials.
        u.FieldByName(QStringLiteral("xz")).setAsBoolean(false);
        u.FieldByName(QStringLiteral("bh")).setAsInteger(units.FieldByName(QStringLiteral("bh")).AsInteger());
        // The price is copied only for the loan-to-sale, the one dialog that sells at a price.
        if (dlg.isSale()) u.FieldByName(QStringLiteral("dj")).setAsCurrency(units.FieldByName(QStringLiteral("dj")).AsCurrency());
        u.Post();
    }
    u.First();
    return true;
}

// Takes the base class, so return and loan-to-sale share one path. The dialog is accepted only
// after a successful posting, and the list is then queried again because T_SL has changed: lines
// ended in full disappear.
void TF_khjh::openLoanEnd(TLoanEnd& dlg, int mode)
{
    if (!fillLoanEnd(dlg, mode)) return;
    if (dlg.exec() == QDialog::Accepted) QueryLoans();
}

void TF_khjh::Open_khhh(int mode)
{
    TF_khhh dlg(this);
    openLoanEnd(dlg, mode);
}

void TF_khjh::Open_khjzxs(int mode)
{
    TF_jzxs dlg(this);
    openLoanEnd(dlg, mode);
}

// ---------------------------------------------------------------------------------------------
// keys and closing

bool TF_khjh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit_khmc && event->type() == QEvent::MouseButtonDblClick) {
        // The picker is modal, so it is started from the event loop after this event is done,
        // instead of running its own loop inside the filter. Returning true keeps the box from
        // handling the event as well.
        QTimer::singleShot(0, this, &TF_khjh::chooseCustomer);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == AdvEdit_khmc) {
                QTimer::singleShot(0, this, &TF_khjh::chooseCustomer);
                return true;
            }
            // Finds which tab's search box sent the Enter and runs that tab's query; swallowing
            // the key keeps it from going further.
            for (int t = 0; t < 2; ++t)
                if (watched == AdvEdit_cx[t]) {
                    t == 0 ? QueryLoans() : QueryReturns();
                    return true;
                }
        }
    }
    return TDockForm::eventFilter(watched, event);
}

void TF_khjh::keyPressEvent(QKeyEvent* event)
{
    // The keys belong to the loan sheet and work only on its tab and without modifiers; elsewhere
    // they go on to TDockForm, so F5 on a query tab does not save a sheet the user cannot see.
    if (PageControl1->currentIndex() == 0 && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F5) {
            // Clicks the button instead of calling Save, so the key does nothing while the button
            // is disabled.
            Button_save->click();
            return;
        }
        if (event->key() == Qt::Key_F2) {
            AdvEdit_ch->setFocus();
            return;
        }
    }
    TDockForm::keyPressEvent(event);
}

void TF_khjh::closeEvent(QCloseEvent* event)
{
    // When mayCloseSheet says no, TDockForm never sees the event. The question is about lines
    // still on the sheet, and m_closeConfirmed is handed over along with them.
    if (!tp::doc::mayCloseSheet(*ClientDataSet1, QStringLiteral("有商品正在借货是否确认要退出?"), m_closeConfirmed, event)) return;
    TDockForm::closeEvent(event);
}

// The counterpart of the restore in the constructor: file, section and grids must stay the same in
// both places. The entry grid is in neither.
void TF_khjh::SaveGridLayouts()
{
    for (DBGridEh* g : {DBGridEh_cx[0], DBGridEh_cx[1]}) g->SaveGridLayoutIni(U_Public::SettingsPath(QStringLiteral("Grid.ini")), kForm);
}
