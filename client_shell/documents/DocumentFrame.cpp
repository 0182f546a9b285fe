/*
 * Runs a document entry form from opening to saving. The lines live in one or two lists; m_cur and
 * m_lines name the current one and must move together. A posted, removed or reset line reaches
 * linesChanged(), which sums the first list into m_amounts, and the amount rules carry on from
 * there. Save() checks the form, then stores a temporary document or hands the posting to m_road,
 * after which NextSheet() empties the form. m_cfg decides which parts exist, and m_opening keeps
 * finishOpening() from being taken for the operator's choices.
 */
#include "DocumentFrame.h"
#include "SheetClosing.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Hint.h"
#include "client_shell/MainStatus.h"
#include "client_shell/F_Report.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/F_SelectGhs.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/F_SelectSP.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/WindowSize.h"
#include "AmountsRow.h"
#include "LineEditor.h"
#include "PartyRow.h"
#include "PostingRoad.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"

#include <QAction>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using tp::ClientDataSet;
using tp::Currency;
using tp::doc::DocumentAmounts;
using Box = DocumentAmounts::Box;

namespace {

const QString kGridIni = QStringLiteral("Grid.ini");

using tp::ui::caption;
using tp::ui::named;

} // namespace

// ---------------------------------------------------------------------------------------------

TDocumentForm::TDocumentForm(const DocumentConfig& config, QWidget* parent)
    : TDockForm(parent), m_cfg(config),
      m_amounts(!config.paidFollowsDue ? DocumentAmounts::Style::Deposit
                : config.kind == tp::doc::DocKind::Sale || config.kind == tp::doc::DocKind::Purchase ? DocumentAmounts::Style::Sale
                                                                                                     : DocumentAmounts::Style::Return)
{
    setObjectName(m_cfg.formName);
    setWindowTitle(m_cfg.caption);
    m_lines = new ClientDataSet(m_cfg.lines, this);
    m_lines->setObjectName(m_cfg.lines);
    tp::doc::declare(*m_lines, tp::doc::lineFields());
    // The widget pointers start out null: buildControls() fills in grid, warehouse and serial box,
    // buildListGrid() the editor. The lists must be complete before that, since their number
    // decides whether tabs, a second warehouse and a second serial box are made.
    m_lists.push_back({m_lines, nullptr, nullptr, nullptr, m_cfg.warehouseMissing});
    if (!m_cfg.secondLines.isEmpty()) {
        auto* second = new ClientDataSet(m_cfg.secondLines, this);
        second->setObjectName(m_cfg.secondLines);
        tp::doc::declare(*second, tp::doc::lineFields());
        m_lists.push_back({second, nullptr, nullptr, nullptr, m_cfg.secondWarehouseMissing});
    }
    m_header = new ClientDataSet(m_cfg.header, this);
    m_header->setObjectName(m_cfg.header);
    m_tempHeader = new ClientDataSet(m_cfg.tempHeader, this);
    m_tempHeader->setObjectName(m_cfg.tempHeader);
    buildControls();
    // Comes after buildControls(), because the menu hangs on SpeedButton_other and extends the
    // party row's PopupMenu_info.
    buildMenu();
    // The posting road works on the form through these hooks. SaveXS() does not call NextSheet()
    // itself but leaves it to the hook, whereas SaveTempXS(), which does not use the road, calls
    // it directly.
    m_road.refusalPrefix = m_cfg.postingPrefix;
    m_road.refusalPrefixFor = [this](int s) { return refusalPrefix(s); };
    m_road.postedStatus = [this](int s) { return postedStatus(s); };
    m_road.announce = [this](const QString& djid) { tp::doc::announceSaved(m_cfg.caption, djid); };
    m_road.print = [this](const QString& djid) { printPosted(djid); };
    m_road.afterPosting = [this](const QString& djid) { afterPosting(djid); };
    m_road.nextSheet = [this] { NextSheet(); };
}

// Creates the widgets row by row, then connects them. Most boxes a configuration does without are
// still created and merely hidden, so code such as headerValues() can read them without a test.
// The party row, the amount row and the widgets of the second list are the exception: they are
// made on demand, and their users test for them first.
void TDocumentForm::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel_entry = named(new QWidget(this), "Panel_entry");
    outer->addWidget(Panel_entry);
    auto* v = new QVBoxLayout(Panel_entry);

    // party row, where the form has a party
    const bool supplier = m_cfg.party == DocumentConfig::Party::Supplier;
    if (m_cfg.party != DocumentConfig::Party::None) {
        m_party = new tp::doc::PartyRow(supplier ? tp::doc::PartySide::Supplier : tp::doc::PartySide::Customer, this, v);
        m_party->choose = [this] { ChooseCustomer(); };
        // These pointers are shortcuts to the party row's own widgets. Without a party they are
        // not set here, which is why the methods using them look at m_party first.
        Label_khmc = m_party->Label_khmc;
        AdvEdit_khmc = m_party->AdvEdit_khmc;
        SpeedButton_kh = m_party->SpeedButton_kh;
        AdvEdit_lxdh = m_party->AdvEdit_lxdh;
        AdvEdit_lxr = m_party->AdvEdit_lxr;
        AdvEdit_lxdz = m_party->AdvEdit_lxdz;
        Label_qk = m_party->Label_qk;
        AdvEdit_qk = m_party->AdvEdit_qk;
        SpeedButton_info = m_party->SpeedButton_info;
        PopupMenu_info = m_party->PopupMenu_info;
        Panel_detail = m_party->Panel_detail;
        AdvEdit_khlx = m_party->AdvEdit_khlx;
        AdvEdit_khbz = m_party->AdvEdit_khbz;
        AdvEdit_ywy = m_party->AdvEdit_ywy;
        Button_hide = m_party->Button_hide;
    }

    // document row
    auto* doc = new QHBoxLayout;
    DateTimePicker_djrq = named(new QDateEdit(this), "DateTimePicker_djrq");
    DateTimePicker_djrq->setCalendarPopup(true);
    DateTimePicker_djrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Label_ck = named(caption(m_cfg.warehouseLabel, this), "Label_ck");
    AdvComboBox_ck = new QComboBox(this);
    // The object name doubles as the key under which remember() stores the chosen warehouse, so
    // changing it loses the operator's saved choice.
    AdvComboBox_ck->setObjectName(m_cfg.warehouseKey);
    m_lists[0].warehouse = AdvComboBox_ck;
    AdvComboBox_jbr = named(new QComboBox(this), "AdvComboBox_jbr");
    SpeedButton_jbr = named(new QToolButton(this), "SpeedButton_jbr");
    SpeedButton_jbr->setText(QStringLiteral("+"));
    AdvComboBox_fkfs = named(new QComboBox(this), "AdvComboBox_fkfs");
    SpeedButton_fkfs = named(new QToolButton(this), "SpeedButton_fkfs");
    SpeedButton_fkfs->setText(QStringLiteral("+"));
    CheckBox_hkrq = named(new QCheckBox(QStringLiteral("还款日期"), this), "CheckBox_hkrq");
    DateTimePicker_hkrq = named(new QDateEdit(this), "DateTimePicker_hkrq");
    DateTimePicker_hkrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_hkrq->setCalendarPopup(true);
    DateTimePicker_hkrq->setEnabled(false);
    doc->addWidget(caption(m_cfg.dateLabel, this));
    doc->addWidget(DateTimePicker_djrq);
    doc->addWidget(Label_ck);
    doc->addWidget(AdvComboBox_ck, 1);
    if (m_lists.size() > 1) {
        AdvComboBox_ck2 = new QComboBox(this);
        AdvComboBox_ck2->setObjectName(m_cfg.secondWarehouseKey);
        m_lists[1].warehouse = AdvComboBox_ck2;
        doc->addWidget(caption(m_cfg.secondWarehouseLabel, this));
        doc->addWidget(AdvComboBox_ck2, 1);
    }
    doc->addWidget(caption(QStringLiteral("经办人："), this));
    doc->addWidget(AdvComboBox_jbr, 1);
    doc->addWidget(SpeedButton_jbr);
    doc->addWidget(caption(QStringLiteral("付款方式："), this));
    doc->addWidget(AdvComboBox_fkfs, 1);
    doc->addWidget(SpeedButton_fkfs);
    doc->addWidget(CheckBox_hkrq);
    doc->addWidget(DateTimePicker_hkrq);
    CheckBox_hkrq->setVisible(m_cfg.repaymentDate);
    DateTimePicker_hkrq->setVisible(m_cfg.repaymentDate);
    v->addLayout(doc);
    m_docRow = doc;

    // tool row
    auto* tools = new QHBoxLayout;
    SpeedButton_add = named(new QPushButton(QStringLiteral("添加商品"), this), "SpeedButton_add");
    SpeedButton_add->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton_edit = named(new QPushButton(QStringLiteral("修改商品"), this), "SpeedButton_edit");
    SpeedButton_edit->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton_del = named(new QPushButton(QStringLiteral("删除商品"), this), "SpeedButton_del");
    SpeedButton_del->setToolTip(QStringLiteral("快捷键F10"));
    SpeedButton_print = named(new QPushButton(QStringLiteral("打印单据"), this), "SpeedButton_print");
    SpeedButton_other = named(new QPushButton(QStringLiteral("其它操作"), this), "SpeedButton_other");
    AdvEdit_ch = named(new QLineEdit(this), "AdvEdit_ch");
    m_lists[0].serial = AdvEdit_ch;
    AdvEdit_bdzk = named(new QLineEdit(QStringLiteral("1.000"), this), "AdvEdit_bdzk");
    for (QPushButton* b : {SpeedButton_add, SpeedButton_edit, SpeedButton_del, SpeedButton_print, SpeedButton_other}) {
        // In a dialog Qt lets Enter press an auto-default button; that would get in the way of the
        // Enter chain in eventFilter().
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch();
    Label_ch = named(caption(m_cfg.serialLabel, this), "Label_ch");
    tools->addWidget(Label_ch);
    tools->addWidget(AdvEdit_ch, 1);
    Label_ch->setVisible(!m_cfg.serialLabel.isEmpty());
    AdvEdit_ch->setVisible(!m_cfg.serialLabel.isEmpty());
    if (!m_cfg.serialLabel.isEmpty() && supplier) AdvEdit_ch->setToolTip(QStringLiteral("可以快速使用串号输入"));
    if (m_lists.size() > 1) {
        AdvEdit_ch2 = named(new QLineEdit(this), "AdvEdit_ch2");
        m_lists[1].serial = AdvEdit_ch2;
        tools->addWidget(caption(QStringLiteral("串号(F3)："), this));
        tools->addWidget(AdvEdit_ch2, 1);
    }
    if (m_cfg.documentDiscount) {
        tools->addWidget(caption(QStringLiteral("本单折扣(F3)："), this));
        tools->addWidget(AdvEdit_bdzk);
    } else {
        AdvEdit_bdzk->hide();
    }
    v->addLayout(tools);

    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    m_lists[0].grid = DBGridEh1;
    if (m_lists.size() > 1) {
        PageControl1 = named(new QTabWidget(this), "PageControl1");
        DBGridEh2 = named(new DBGridEh(this), "DBGridEh2");
        m_lists[1].grid = DBGridEh2;
        PageControl1->addTab(DBGridEh1, m_cfg.listTabs.value(0));
        PageControl1->addTab(DBGridEh2, m_cfg.listTabs.value(1));
        // Keeps m_cur and m_lines on the visible tab. It is connected after both addTab() calls,
        // so the page change Qt signals for the first tab is not heard. A call from
        // setCurrentList() also ends up here and writes the same values again.
        connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
            if (i < 0 || i >= int(m_lists.size())) return;
            m_cur = i;
            m_lines = m_lists[i].ds;
        });
        v->addWidget(PageControl1, 1);
    } else {
        v->addWidget(DBGridEh1, 1);
    }

    // the line editors, one per list over its grid and serial box
    for (int i = 0; i < int(m_lists.size()); ++i) buildListGrid(i);

    // amount row: the amounts where the form has them, then the invoice box
    auto* am = new QHBoxLayout;
    // Stays null on a form without amount captions. m_amounts goes on calculating in that case;
    // there is just no row to show it.
    if (!m_cfg.amountLabels.isEmpty()) m_amountsRow = new tp::doc::AmountsRow(m_amounts, m_cfg.amountLabels, m_cfg.prepayment, this, am);
    AdvEdit_fph = named(new QLineEdit(this), "AdvEdit_fph");
    if (m_cfg.invoice) {
        am->addWidget(caption(QStringLiteral("发票号："), this));
        am->addWidget(AdvEdit_fph);
    } else {
        AdvEdit_fph->hide();
    }
    v->addLayout(am);
    m_amountRow = am;

    // bottom row
    auto* bottom = new QHBoxLayout;
    AdvEdit_bz = named(new QLineEdit(this), "AdvEdit_bz");
    CheckBox2 = named(new QCheckBox(QStringLiteral("保存后打印单据"), this), "CheckBox2");
    Button_save = named(new QPushButton(QStringLiteral("保存(F5)"), this), "Button_save");
    Button_exit = named(new QPushButton(QStringLiteral("退出(Esc)"), this), "Button_exit");
    Button_import = named(new QPushButton(QStringLiteral("导入Excel"), this), "Button_import");
    Button_import->setToolTip(QStringLiteral("导入编辑好的Excel文件"));
    Button_import->setVisible(m_cfg.import);
    for (QPushButton* b : {Button_save, Button_exit, Button_import}) b->setAutoDefault(false);
    bottom->addWidget(caption(m_cfg.remarkLabel, this));
    bottom->addWidget(AdvEdit_bz, 1);
    bottom->addWidget(CheckBox2);
    bottom->addWidget(Button_save);
    bottom->addWidget(Button_exit);
    bottom->addWidget(Button_import);
    v->addLayout(bottom);

    // Enter chain and the boxes' own keys
    for (QWidget* w : {static_cast<QWidget*>(AdvComboBox_ck), static_cast<QWidget*>(AdvComboBox_jbr), static_cast<QWidget*>(AdvComboBox_fkfs),
                       static_cast<QWidget*>(AdvEdit_bz), static_cast<QWidget*>(AdvEdit_bdzk)})
        w->installEventFilter(this);
    // The other amount boxes are read-only and take no part in the Enter chain.
    if (m_amountsRow)
        for (QWidget* w : {m_amountsRow->AdvEdit_ss, m_amountsRow->AdvEdit_yh}) w->installEventFilter(this);

    connect(SpeedButton_add, &QPushButton::clicked, this, &TDocumentForm::AddGoods);
    connect(SpeedButton_edit, &QPushButton::clicked, this, &TDocumentForm::EditLine);
    connect(SpeedButton_del, &QPushButton::clicked, this, &TDocumentForm::DeleteLine);
    connect(SpeedButton_print, &QPushButton::clicked, this, &TDocumentForm::PrintOpen);
    connect(Button_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(Button_exit, &QPushButton::clicked, this, &TDocumentForm::close);
    connect(Button_import, &QPushButton::clicked, this, [this] { importTriggered(); });
    connect(SpeedButton_jbr, &QToolButton::clicked, this, &TDocumentForm::AddHandler);
    connect(SpeedButton_fkfs, &QToolButton::clicked, this, &TDocumentForm::AddSettlement);
    // The repayment date was disabled above and follows the tick from here on, also when
    // NextSheet() takes the tick away.
    connect(CheckBox_hkrq, &QCheckBox::toggled, DateTimePicker_hkrq, &QWidget::setEnabled);
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        U_Public::SysSetupIni().WriteBool(m_cfg.formName, QStringLiteral("CheckBox2"), on);
    });
    for (const LineList& l : m_lists) {
        QComboBox* box = l.warehouse;
        // Refilling the box in finishOpening() moves its index as well. Without the m_opening test
        // that would overwrite the saved name before it is read back.
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
            if (!m_opening) remember(box->objectName(), box->currentText());
        });
    }
    connect(AdvComboBox_jbr, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_opening) remember(QStringLiteral("AdvComboBox_jbr"), AdvComboBox_jbr->currentText());
    });
    connect(AdvComboBox_fkfs, &QComboBox::currentIndexChanged, this, &TDocumentForm::onSettlementChanged);

    // what a configuration leaves out besides the parts is hidden, not removed
    auto hideWithLabel = [](QBoxLayout* l, QWidget* w) {
        // The label is found by position: it is the item right before the box in the layout. A
        // widget put between the two would be hidden in its place, and a spacer there would leave
        // the label showing.
        w->setVisible(false);
        const int i = l->indexOf(w);
        if (QWidget* caption = i > 0 ? l->itemAt(i - 1)->widget() : nullptr) caption->setVisible(false);
    };
    if (!m_cfg.settlement) {
        hideWithLabel(doc, AdvComboBox_fkfs);
        for (QWidget* w : {static_cast<QWidget*>(SpeedButton_fkfs), static_cast<QWidget*>(CheckBox_hkrq),
                           static_cast<QWidget*>(DateTimePicker_hkrq)})
            w->setVisible(false);
    }
    if (!m_cfg.salesCommands) SpeedButton_other->setVisible(false);
}

// Sets up one list: its columns, its line editor and the signals that lead to linesChanged(). The
// callbacks carry the list number and make that list current before running a command, because the
// commands work on m_lines and m_cur and not on the grid that sent the event.
void TDocumentForm::buildListGrid(int list)
{
    DBGridEh* grid = m_lists[list].grid;
    ClientDataSet* ds = m_lists[list].ds;
    grid->setTag(1);
    const QList<std::pair<QString, QString>> titles{
        {QStringLiteral("P_ID"), QStringLiteral("商品编码")}, {QStringLiteral("P_Name"), QStringLiteral("商品名称")},
        {QStringLiteral("ys"), QStringLiteral("颜色")},       {QStringLiteral("ch"), QStringLiteral("串号")},
        {QStringLiteral("T_P_Unit"), QStringLiteral("单位")}, {QStringLiteral("dj"), QStringLiteral("单价")},
        {QStringLiteral("sl"), QStringLiteral("数量")},       {QStringLiteral("dzl"), QStringLiteral("折扣率")},
        {QStringLiteral("zje"), QStringLiteral("总金额")},    {QStringLiteral("pz"), QStringLiteral("配置")},
        {QStringLiteral("bz"), QStringLiteral("备注")},       {QStringLiteral("xg"), QStringLiteral("修改")},
        {QStringLiteral("sc"), QStringLiteral("删除")}};
    // The configured columns decide both selection and order; a name the table above lacks is
    // skipped. With no configuration the table's own order applies, less the rate column where the
    // form has no discount.
    QStringList order = m_cfg.columns;
    if (order.isEmpty())
        for (const auto& t : titles)
            if (m_cfg.discountColumn || t.first != QLatin1String("dzl")) order << t.first;
    tp::doc::LineLayout layout;
    for (const QString& f : order)
        for (const auto& t : titles) {
            if (t.first != f) continue;
            const bool serial = f == QLatin1String("ys") || f == QLatin1String("ch");
            // Price, quantity, rate and remark can be typed in the grid, colour and serial number
            // just where editSerial allows it. finishOpening() later locks price and rate again
            // for a user without the price right.
            const bool typed = f == QLatin1String("dj") || f == QLatin1String("sl") || f == QLatin1String("dzl") || f == QLatin1String("bz");
            layout.columns.append({f, t.second, typed || (serial && m_cfg.editSerial)});
        }
    layout.labelColumn = QStringLiteral("P_ID");
    layout.countColumn = QStringLiteral("P_Name");
    layout.sumColumns = QStringList{QStringLiteral("sl"), QStringLiteral("zje")};
    auto* editor = new tp::doc::LineEditor(grid, ds, layout, this);
    m_lists[list].editor = editor;
    editor->setSerialBox(m_lists[list].serial);
    // The text passed along is ignored, as ScanSerial() reads the serial box of the current list
    // itself.
    editor->serialEntered = [this, list](const QString&) {
        setCurrentList(list);
        ScanSerial();
    };
    editor->cellTyped = [this, list](int row, const QString& field, const QVariant& v) {
        setCurrentList(list);
        // Grid rows count from 0 and records from 1, so grid row 0 is record 1. EditCell() then
        // works on the record made current here.
        lines().setRecNo(row + 1);
        EditCell(field, v);
    };
    if (m_cfg.priceButton) editor->choosePrice = [this] { ChoosePrice(); };
    // Moves the dataset to the clicked row and tells whether there is one. In a list of three
    // lines row 2 becomes record 3, while row 3 and row -1 are refused, so that no command runs on
    // a line that was not clicked.
    auto at = [this, ds, list](int row) {
        if (row < 0 || row >= ds->RecordCount()) return false;
        setCurrentList(list);
        ds->setRecNo(row + 1);
        return true;
    };
    editor->addClickColumn(QStringLiteral("xg"), QStringLiteral("修改"), [this, at](int r) {
        if (at(r)) EditLine();
    });
    editor->addClickColumn(QStringLiteral("sc"), QStringLiteral("删除"), [this, at](int r) {
        if (at(r)) DeleteLine();
    });
    editor->rowActivated = [this, list](int) {
        setCurrentList(list);
        EditLine();
    };
    // Mouse events of a scroll area go to its viewport, so the double click on an empty list is
    // caught there and not on the grid.
    grid->viewport()->installEventFilter(this);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, list](const QPoint& p) {
        setCurrentList(list);
        // The menu is made later, in buildMenu(); the lambda reads the pointer when it runs. The
        // position is in viewport coordinates, hence the mapping from the viewport.
        PopupMenu1->popup(grid->viewport()->mapToGlobal(p));
    });

    // These four signals cover a posted line, removed rows, a reset and a closed dataset. A value
    // still being edited reaches the amounts when its line is posted.
    connect(ds, &ClientDataSet::afterPost, this, &TDocumentForm::linesChanged);
    connect(ds, &ClientDataSet::rowsRemoved, this, &TDocumentForm::linesChanged);
    connect(ds, &ClientDataSet::reset, this, &TDocumentForm::linesChanged);
    connect(ds, &ClientDataSet::afterClose, this, &TDocumentForm::linesChanged);
}

// Builds the grid's context menu, which the button SpeedButton_other opens too. The list commands
// look up m_cur or m_lines when they are triggered, so one menu serves both lists.
void TDocumentForm::buildMenu()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    auto add = [this](const QString& text, auto slot) {
        QAction* a = PopupMenu1->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("设置显示列"), [this] { U_Public::SeTtitle(m_lists[m_cur].grid); });
    add(QStringLiteral("添加商品"), [this] { AddGoods(); });
    add(QStringLiteral("修改商品"), [this] { EditLine(); });
    add(QStringLiteral("删除商品"), [this] { DeleteLine(); });
    // A negative rate tells Update_Bdzk() to ask the operator for one.
    N_bdzk = add(QStringLiteral("本单折扣"), [this] { Update_Bdzk(-1); });
    N_bdzk->setObjectName(QStringLiteral("N_bdzk"));
    N_bdzk->setVisible(m_cfg.documentDiscount);
    add(QStringLiteral("打印单据"), [this] { PrintOpen(); });
    QAction* settings = PopupMenu1->addAction(QStringLiteral("单据设置"));
    settings->setObjectName(QStringLiteral("N_settings"));
    // What the settings entry does depends on the form: a configured template opens the designer,
    // a supplier form has its own settings, and otherwise the party's info menu hangs below it as
    // a submenu.
    if (!m_cfg.templateFile.isEmpty())
        connect(settings, &QAction::triggered, this, [this] { TReportDesigner::editTemplate(QStringLiteral("report"), m_cfg.templateFile, this); });
    else if (m_cfg.party == DocumentConfig::Party::Supplier) connect(settings, &QAction::triggered, this, [this] { documentSettings(); });
    else if (PopupMenu_info) settings->setMenu(PopupMenu_info);
    add(QStringLiteral("导出Excel"), [this] { U_Public::SaveExcel(m_lists[m_cur].grid); })->setVisible(m_cfg.salesCommands);
    add(QStringLiteral("打开临时保存单"), [this] { OpenTemporary(); })->setVisible(m_cfg.temporarySave);
    N_link = add(m_cfg.linkCommand, [this] { linkCommandTriggered(); });
    N_link->setObjectName(QStringLiteral("N_link"));
    N_link->setVisible(m_cfg.salesCommands && !m_cfg.linkCommand.isEmpty());
    add(QStringLiteral("导入Excel"), [this] { importTriggered(); })->setVisible(m_cfg.import && m_cfg.importInMenu);
    add(QStringLiteral("保    存"), [this] { Save(); });
    connect(SpeedButton_other, &QPushButton::clicked, this, [this] { PopupMenu1->popup(SpeedButton_other->mapToGlobal(QPoint(0, SpeedButton_other->height()))); });

    // Added to the same menu object that may already be the settings submenu, so the entries show
    // up in both places.
    if (PopupMenu_info) {
        PopupMenu_info->addAction(QStringLiteral("客户详细信息"), Panel_detail, &QWidget::show);
        PopupMenu_info->addAction(QStringLiteral("客户账务信息"), this, &TDocumentForm::OpenAccounts);
    }
}

// Brings the form to its starting state: fills the selection boxes, loads the default party, puts
// back the remembered choices and applies the user's rights. m_opening stays true meanwhile, so
// that boxes changing while they are filled neither overwrite the saved choices nor start the
// settlement rule.
void TDocumentForm::finishOpening()
{
    using namespace U_Public;
    m_opening = true;
    tp::IniFile ini = SysSetupIni();
    CheckBox2->setChecked(ini.ReadBool(m_cfg.formName, QStringLiteral("CheckBox2"), true));
    for (const LineList& l : m_lists) {
        l.warehouse->clear();
        l.warehouse->addItems(Ware_Name);
    }
    Load_Ygxx(AdvComboBox_jbr, 0);
    if (m_cfg.settlement) {
        // The box is filled together with Settlement_qk, which is read by the box's index. The
        // blocker keeps listeners from acting on an index while the two are being filled.
        const QSignalBlocker block(AdvComboBox_fkfs);
        Load_Settlement(AdvComboBox_fkfs, Settlement_qk, m_cfg.party == DocumentConfig::Party::Supplier ? 0 : 1);
    }
    if (m_party)
        for (QLineEdit* e : {AdvEdit_lxr, AdvEdit_lxdh, AdvEdit_khlx}) e->clear();
    for (const LineList& l : m_lists) l.serial->clear();
    // An empty id asks for the default party. This comes before the handler is chosen, because
    // SelectKH() may set the customer's own handler, which the operator's or the remembered one
    // replaces below.
    selectParty(QString());
    // A remembered name that is no longer in the list gives index -1. The box then stays without a
    // choice and runChecks() asks for one on saving.
    for (const LineList& l : m_lists) l.warehouse->setCurrentIndex(l.warehouse->findText(remembered(l.warehouse->objectName())));
    const QString jbr = !Ht_Myyg.isEmpty() ? Ht_Myyg : remembered(QStringLiteral("AdvComboBox_jbr"));
    AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(jbr));
    AdvComboBox_fkfs->setCurrentIndex(AdvComboBox_fkfs->findText(remembered(QStringLiteral("AdvComboBox_fkfs"))));
    AdvEdit_fph->clear();
    DateTimePicker_djrq->setDate(QDate::currentDate());
    // addMonths() falls back to the last day of a shorter month: from the last day of January it
    // goes to the last day of February.
    DateTimePicker_hkrq->setDate(QDate::currentDate().addMonths(1));
    for (const LineList& l : m_lists) {
        if (!hasRight(m_cfg.priceRight)) {
            l.grid->dataModel()->setColumnReadOnly(QStringLiteral("dj"), true);
            l.grid->dataModel()->setColumnReadOnly(QStringLiteral("dzl"), true);
        }
        l.grid->RestoreGridLayoutIni(SettingsPath(kGridIni), m_cfg.formName);
    }
    N_bdzk->setEnabled(hasRight(m_cfg.priceRight));
    DateTimePicker_djrq->setEnabled(hasRight(m_cfg.dateRight));
    // Follows the restoring of the layout, so that a saved layout cannot bring back a column the
    // form hides.
    for (const LineList& l : m_lists)
        for (const QString& c : m_cfg.hiddenColumns) l.grid->setColumnVisible(c, false);
    m_opening = false;
    // The change handler did nothing while the form was opening, so it runs once here, with the
    // final settlement method, and gives the amounts their credit flag.
    onSettlementChanged();
}

// ---------------------------------------------------------------------------------------------
// state

// item 0: the form asks no right for it
bool TDocumentForm::hasRight(int item) const { return item == 0 || U_Public::HasRight(m_cfg.rightsGroup, item); }
bool TDocumentForm::checkRight(int item) const { return item == 0 || U_Public::CheckRight(m_cfg.rightsGroup, item); }

// The form's name is the section, so the same key can hold a different value for each kind of
// form.
void TDocumentForm::remember(const QString& key, const QString& value) { U_Public::SysSetupIni().WriteString(m_cfg.formName, key, value); }
QString TDocumentForm::remembered(const QString& key) const { return U_Public::SysSetupIni().ReadString(m_cfg.formName, key); }

// Settlement_qk runs parallel to the entries of the box. No choice, or an entry without a flag,
// counts as a method that is not on credit.
bool TDocumentForm::creditSettlement() const
{
    const int i = AdvComboBox_fkfs->currentIndex();
    return i >= 0 && i < Settlement_qk.size() && Settlement_qk[i];
}

bool TDocumentForm::prepaidCustomer() const { return m_party && m_party->prepaid(); }

Currency TDocumentForm::shownBalance() const { return m_party ? m_party->shownBalance() : Currency(); }

QString TDocumentForm::partyName() const { return m_party ? AdvEdit_khmc->text() : QString(); }

void TDocumentForm::offerPrepayment(bool on)
{
    if (m_amountsRow) m_amountsRow->enablePrepayment(on);
}

void TDocumentForm::onSettlementChanged()
{
    if (m_opening) return;
    // a form without the box keeps no choice of it
    if (m_cfg.settlement) remember(QStringLiteral("AdvComboBox_fkfs"), AdvComboBox_fkfs->currentText());
    // The rule also runs when the new method has the same credit flag as the old one. On forms
    // where paid follows due, a paid amount typed by hand is therefore replaced whenever the
    // method changes.
    m_amounts.settlementChanged(creditSettlement());
}

// Sums the first list even while the second is current, which is why m_lines is not used. A closed
// list gives an invalid value, which converts to 0.
void TDocumentForm::refreshDue()
{
    const ClientDataSet& first = *m_lists[0].ds;
    const QVariant sum = first.Active() ? first.Sum(QStringLiteral("zje")) : QVariant();
    m_amounts.setDue(tp::doc::roundHalfEven4(sum.toDouble()));
}

// A list whose dataset is closed counts as empty.
bool TDocumentForm::allListsEmpty() const
{
    for (const LineList& l : m_lists)
        if (l.ds->Active() && !l.ds->IsEmpty()) return false;
    return true;
}

// The one place that switches m_cur, m_lines and the tab together from code. A number out of range
// leaves the current list as it is.
void TDocumentForm::setCurrentList(int i)
{
    if (i < 0 || i >= int(m_lists.size())) return;
    m_cur = i;
    m_lines = m_lists[i].ds;
    if (PageControl1) PageControl1->setCurrentIndex(i);
}

// Brings the form in line with its lists after a change. The due amount is summed first; then a
// form whose lists are all empty gives up its link to a temporary document or order.
void TDocumentForm::linesChanged()
{
    refreshDue();
    const bool empty = allListsEmpty();
    if (empty) {
        // an emptied form no longer replaces a temporary document or order: a new sheet
        if (m_hadLines || !Temp_id.isEmpty()) m_road.newSheet();
        Temp_id.clear();
        clearLinks();
    }
    // Remembers the state for the next call, so that a new sheet starts when the lists go from
    // filled to empty and not at each further signal from lists that are empty already.
    m_hadLines = !empty;
    // Where lockWarehouse is set, the first warehouse cannot be changed as long as a list holds
    // lines; it opens again with the last line gone.
    AdvComboBox_ck->setEnabled(empty || !m_cfg.lockWarehouse);
}

// Collects the boxes into one header for the temporary save as well as for posting. Nothing is
// validated here: runChecks() has to come first, otherwise an unselected box simply gives an empty
// name.
tp::doc::DocHeader TDocumentForm::headerValues() const
{
    tp::doc::DocHeader h;
    h.partyId = KhID;
    h.partyName = partyName();
    h.date = DateTimePicker_djrq->date();
    h.warehouse = AdvComboBox_ck->currentText();
    h.handler = AdvComboBox_jbr->currentText();
    h.settlement = AdvComboBox_fkfs->currentText();
    h.remark = AdvEdit_bz->text();
    h.invoiceNo = AdvEdit_fph->text();
    h.tempId = Temp_id;
    // Without an amount row the header keeps its default amounts, although m_amounts has been
    // summing the lines all the while.
    if (m_amountsRow) {
        h.due = m_amounts.due();
        h.paid = m_amounts.paid();
        h.discount = m_amounts.discount();
        h.deducted = m_amounts.deducted();
    }
    h.repayTicked = CheckBox_hkrq->isChecked();
    h.repayDate = DateTimePicker_hkrq->date();
    h.clientKey = m_road.key();
    addLinks(h);
    return h;
}

// ---------------------------------------------------------------------------------------------
// entry points

bool TDocumentForm::readCustomer(const QString& id, ClientDataSet& ds)
{
    tp::BusyCursor busy;
    QString sql = QStringLiteral("select a.C_ID, a.C_Name, a.C_Linkman, a.C_Tel, a.C_Address, a.C_BZ, a.C_Money, a.xszk, a.mrsj, "
                                 "a.C_Personnel_Name, a.C_Xyed, b.NoteName from CustomerBasic a left join Customer_Type b "
                                 "on a.C_Type = b.Child_Num where a.C_ID <> ''");
    // With an empty id the customers marked by mr are read, possibly several, and SelectKH() takes
    // the first in C_ID order. A given id is quoted before it goes into the statement.
    sql += id.isEmpty() ? QStringLiteral(" and a.mr <> 0 order by a.C_ID") : QStringLiteral(" and a.C_ID = ") + U_Public::QuotedStr(id);
    // A failed query and a query without rows both give false, and the caller clears the party in
    // either case.
    return U_Public::Select_SQL(sql, ds) && !ds.IsEmpty();
}

// Loads a customer into the party row and into the members that pricing depends on. The two
// branches set the same pricing members, so that nothing of the previous customer, such as a rate
// or a price level, stays behind for the next line.
void TDocumentForm::SelectKH(const QString& id)
{
    if (!m_party) return;
    ClientDataSet ds;
    const bool found = readCustomer(id, ds);
    auto s = [&ds](const char* f) { return ds.FieldByName(QString::fromLatin1(f)).AsString(); };
    if (found) {
        ds.First();
        KhID = s("C_ID");
        AdvEdit_khmc->setText(s("C_Name"));
        AdvEdit_lxr->setText(s("C_Linkman"));
        khmrsj = ds.FieldByName(QStringLiteral("mrsj")).AsInteger();
        lxdz = s("C_Address");
        AdvEdit_lxdz->setText(lxdz);
        AdvEdit_khbz->setText(s("C_BZ"));
        AdvEdit_khlx->setText(s("NoteName"));
        const Currency rate = ds.FieldByName(QStringLiteral("xszk")).AsCurrency();
        // A rate of zero means none was agreed and becomes 1, because a line amount is multiplied
        // by the rate. Without customer pricing the rate is 1 too and the price level 0, which
        // priceByLevel() answers with the retail price.
        xszk = rate.isZero() || !m_cfg.customerPricing ? Currency::fromInt(1) : rate;
        if (!m_cfg.customerPricing) khmrsj = 0;
        AdvEdit_bdzk->setText(xszk.toString(3));
        AdvEdit_lxdh->setText(s("C_Tel"));
        AdvEdit_ywy->setText(s("C_Personnel_Name"));
        // If the list does not hold this name, the handler box is left without a choice.
        if (!AdvEdit_ywy->text().isEmpty()) AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(AdvEdit_ywy->text()));
        C_Xyed = ds.FieldByName(QStringLiteral("C_Xyed")).AsFloat();
        const Currency money = ds.FieldByName(QStringLiteral("C_Money")).AsCurrency();
        // A negative balance is money paid in advance: -50 offers 50 for deduction, while +50 or 0
        // offers nothing.
        const bool prepaid = money < Currency();
        m_party->showBalance(money);
        m_amounts.setPrepayment(prepaid && m_cfg.prepayment, prepaid ? -money : Currency());
        offerPrepayment(prepaid && m_cfg.prepayment);
    } else {
        m_party->clear();
        KhID.clear();
        lxdz.clear();
        khmrsj = 0;
        xszk = Currency::fromInt(1);
        AdvEdit_bdzk->setText(QStringLiteral("1.000"));
        C_Xyed = 0;
        m_amounts.setPrepayment(false, Currency());
        offerPrepayment(false);
    }
    // Brings the tick in line with setPrepayment(), which has already unticked the rule.
    // setChecked() does not emit `clicked`, so no amounts are moved by it.
    if (m_amountsRow) m_amountsRow->CheckBox_yfk->setChecked(false);
}

// The single entry for callers that do not know which side the form is on; a form without a party
// does nothing.
void TDocumentForm::selectParty(const QString& id)
{
    if (m_cfg.party == DocumentConfig::Party::Supplier) SelectGhs(id);
    else if (m_cfg.party == DocumentConfig::Party::Customer) SelectKH(id);
}

// The supplier's counterpart of SelectKH(). It leaves rate and price level alone, and a prepaid
// balance is not just offered but ticked.
void TDocumentForm::SelectGhs(const QString& id)
{
    if (!m_party) return;
    tp::BusyCursor busy;
    ClientDataSet ds;
    const bool found = tp::doc::PartyRow::readSupplier(id, ds);
    m_party->showSupplier(found ? &ds : nullptr);
    KhID = found ? ds.FieldByName(QStringLiteral("Provide_id")).AsString() : QString();
    // Read from the box, so it has to follow showSupplier(), which fills it.
    lxdz = AdvEdit_lxdz->text();
    const Currency money = found ? ds.FieldByName(QStringLiteral("Provide_Money")).AsCurrency() : Currency();
    const bool prepaid = money < Currency();
    const bool deduct = prepaid && m_cfg.prepayment;
    // Has to come before the ticking below: setPrepaymentTicked() does nothing while the
    // prepayment is disabled, and setPrepayment() itself takes the tick away.
    m_amounts.setPrepayment(deduct, deduct ? -money : Currency());
    offerPrepayment(deduct);
    if (m_amountsRow) m_amountsRow->CheckBox_yfk->setChecked(deduct);
    // a prepaid supplier's balance is deducted at once
    if (deduct) m_amounts.setPrepaymentTicked(true);
}

// Appends one line to the current list from a row of the goods picker, a serial search or a
// temporary document. The source must have these field names, so the queries feeding it rename
// their columns to match.
void TDocumentForm::Update_CDS(ClientDataSet& source)
{
    auto f = [&source](const char* n) { return source.FieldByName(QString::fromLatin1(n)); };
    // With copyLineAmount the rate is fixed at 1 and the source's amount is taken over as it
    // stands. Otherwise the amount is worked out: price 10, quantity 3 and rate 0.9 give 27.
    const double dj = f("dj").AsFloat(), sl = f("sl").AsFloat(), dzl = m_cfg.copyLineAmount ? 1.0 : f("dzl").AsFloat();
    m_lines->Append();
    m_lines->FieldByName(QStringLiteral("P_ID")).setAsString(f("p_id").AsString());
    m_lines->FieldByName(QStringLiteral("P_Name")).setAsString(f("p_name").AsString());
    m_lines->FieldByName(QStringLiteral("T_P_Unit")).setAsString(f("T_P_Unit").AsString());
    m_lines->FieldByName(QStringLiteral("dj")).setAsFloat(dj);
    m_lines->FieldByName(QStringLiteral("sl")).setAsFloat(sl);
    m_lines->FieldByName(QStringLiteral("dzl")).setAsFloat(dzl);
    m_lines->FieldByName(QStringLiteral("zje")).setAsFloat(m_cfg.copyLineAmount ? f("zje").AsFloat() : dj * sl * dzl);
    m_lines->FieldByName(QStringLiteral("bz")).setAsString(m_cfg.copyLineAmount ? f("bz").AsString().trimmed() : f("bz").AsString());
    m_lines->FieldByName(QStringLiteral("ys")).setAsString(f("ys").AsString());
    m_lines->FieldByName(QStringLiteral("ch")).setAsString(f("ch").AsString());
    m_lines->FieldByName(QStringLiteral("pz")).setAsString(f("pz").AsString());
    m_lines->FieldByName(QStringLiteral("p_gn")).setAsString(f("p_gn").AsString());
    m_lines->FieldByName(QStringLiteral("Kc_SP")).setAsInteger(f("Kc_SP").AsInteger());
    // Posting raises afterPost, through which linesChanged() brings the due amount up to date.
    m_lines->Post();
    if (m_cfg.serialRuleOnAppend) {
        tp::doc::applySerialRule(*m_lines);
        // The serial rule goes over lines that are already posted, so the sum is taken again after
        // it.
        refreshDue();
    }
}

// Takes the first ten characters, so a time following the date is dropped. A text that is not a
// date leaves the box unchanged.
void TDocumentForm::setDocumentDate(const QString& dateText)
{
    const QDate d = QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) DateTimePicker_djrq->setDate(d);
}

void TDocumentForm::selectWarehouse(const QString& name) { AdvComboBox_ck->setCurrentIndex(AdvComboBox_ck->findText(name)); }
void TDocumentForm::selectHandler(const QString& name) { AdvComboBox_jbr->setCurrentIndex(AdvComboBox_jbr->findText(name)); }
void TDocumentForm::selectSettlement(const QString& name) { AdvComboBox_fkfs->setCurrentIndex(AdvComboBox_fkfs->findText(name)); }

// Empties the current list alone. The new sheet is started here outright, because linesChanged()
// would not do it for a list that was empty before.
void TDocumentForm::emptyLines()
{
    m_lines->EmptyDataSet();
    m_road.newSheet();
    linesChanged();
}

bool TDocumentForm::loadTemporaryLines(const QString& id, ClientDataSet& rows)
{
    // The quantity may be stored with either sign and is taken as positive; lines with quantity 0
    // and goods no longer in PartBasic drop out. The amount leaves out the rate, which suits
    // copyLineAmount, where the rate becomes 1; without it Update_CDS() works out the amount anew.
    return U_Public::Select_SQL(QStringLiteral("select t.P_ID as p_id, b.P_Name as p_name, t.T_P_Unit, t.dj, abs(t.sl) as sl, t.dzl, "
                                              "t.dj * abs(t.sl) as zje, t.bz, "
                                              "t.ys, t.ch, t.pz, b.P_Gn as p_gn, b.Kc_SP from TempSheet t join PartBasic b on "
                                              "t.P_ID = b.P_ID where t.id = %1 and t.sl <> 0")
                                    .arg(U_Public::QuotedStr(id)),
                                rows);
}

// Puts a temporary document back into the form for further work. The lines are read before
// anything is changed, so a failed query leaves the form as it was. The handler is chosen after
// the party, because loading a customer may set another one.
bool TDocumentForm::takeUp(const TakeUp& doc)
{
    ClientDataSet rows;
    if (!loadTemporaryLines(doc.id, rows)) return false;
    KhID = doc.partyId;
    selectParty(KhID);
    setDocumentDate(doc.date);
    selectWarehouse(doc.warehouse);
    selectHandler(doc.handler);
    selectSettlement(doc.settlement);
    AdvEdit_bz->setText(doc.remark);
    emptyLines();
    m_lines->DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) Update_CDS(rows);
    m_lines->EnableControls();
    // Set last on purpose: emptying the list runs linesChanged(), which clears Temp_id. Set any
    // earlier, the link would be lost and saving would no longer refer to this document.
    Temp_id = doc.id;
    return true;
}

// ---------------------------------------------------------------------------------------------
// lines

void TDocumentForm::AddGoods()
{
    QComboBox* warehouse = m_lists[m_cur].warehouse;
    // A form may allow picking goods without a warehouse, but by default it is asked for here,
    // before the picker is made.
    if (warehouse->currentIndex() < 0 && pickerNeedsWarehouse()) {
        tp::Msg::Info(m_cfg.pickerWarehouseMissing);
        warehouse->setFocus();
        return;
    }
    tp::BusyCursor busy;
    TGoodsPicker* picker = makePicker();
    // The wait cursor ends here, before the picker is shown, as the operator works in that window
    // for a while.
    busy.restore();
    m_lists[m_cur].editor->pickGoods(picker, [this](ClientDataSet& chosen) { addPickedLine(chosen); });
}

// Makes the goods picker and hands it what it needs from the form: the warehouse of the current
// list, the party, the rate and the price level. It is a child of the form.
TGoodsPicker* TDocumentForm::makePicker()
{
    auto* picker = new TF_SelectSPck(this);
    picker->kcmc = m_lists[m_cur].warehouse->currentText();
    picker->dw_id = KhID;
    picker->dw_name = partyName();
    picker->xszk = xszk.toDouble();
    picker->khmrsj = khmrsj;
    QString title = QStringLiteral("选择商品 当前仓库(") + picker->kcmc + u')';
    if (!partyName().isEmpty()) title += QStringLiteral(" 客户：") + partyName();
    picker->setWindowTitle(title);
    if (!hasRight(m_cfg.priceRight)) {
        picker->setLineColumnReadOnly(QStringLiteral("dj"), true);
        picker->setLineColumnReadOnly(QStringLiteral("dzl"), true);
    }
    // Runs after the common settings, so a form can change any of them.
    preparePicker(*picker);
    return picker;
}

double TDocumentForm::serialPrice(const ClientDataSet& row) { return priceByLevel(row, row.FieldByName(QStringLiteral("p_id")).AsString()); }

// Opens the current line in the editor. With no line to edit, the command turns into adding goods
// where emptyGridAdds is set and otherwise does nothing.
void TDocumentForm::EditLine()
{
    if (m_lines->IsEmpty()) {
        if (m_cfg.emptyGridAdds) AddGoods();
        return;
    }
    const bool right = hasRight(lineEditorRight());
    m_lists[m_cur].editor->editLine({m_cfg.editSerial, right, right && m_cfg.discountColumn, m_cfg.discountColumn});
}

void TDocumentForm::DeleteLine() { m_lists[m_cur].editor->deleteLine(); }

void TDocumentForm::ChoosePrice()
{
    if (m_lines->IsEmpty()) return;
    const QString pid = m_lines->FieldByName(QStringLiteral("P_ID")).AsString();
    // the supplier side offers the planned and last purchase prices
    QList<std::pair<QString, double>> prices;
    const bool offered = m_cfg.party == DocumentConfig::Party::Supplier ? PurchasePrices(pid, prices) : salePrices(pid, prices);
    if (offered) m_lists[m_cur].editor->offerPrices(prices);
}

// Reads the goods' list prices and adds the customer's last one. It returns false when the goods
// are not found, and ChoosePrice() then offers nothing.
bool TDocumentForm::salePrices(const QString& pid, QList<std::pair<QString, double>>& prices)
{
    ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice from PartBasic where P_ID = %1")
                                  .arg(U_Public::QuotedStr(pid)),
                              ds) ||
        ds.IsEmpty())
        return false;
    auto p = [&ds](const char* f) { return ds.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    const double last = U_Public::Get_khxsje(KhID, pid, 1).toDouble();
    prices = {{QStringLiteral("批发价格1"), p("P_TradePrice1")},
              {QStringLiteral("批发价格2"), p("P_TradePrice2")},
              {QStringLiteral("批发价格3"), p("P_TradePrice3")},
              {QStringLiteral("零售价格"), p("P_RetailPrice")},
              {QStringLiteral("最近售价"), last}};
    return true;
}

// Stores a value typed in the grid and posts the line, which also updates the due amount. Remark,
// serial number and colour are kept as text and leave the amount alone; a number has the line
// amount worked out again.
void TDocumentForm::EditCell(const QString& field, const QVariant& value)
{
    if (m_lines->IsEmpty()) return;
    const QString f = field.toLower();
    m_lines->Edit();
    if (f == QLatin1String("bz") || f == QLatin1String("ch") || f == QLatin1String("ys")) {
        m_lines->FieldByName(f).setAsString(value.toString());
        m_lines->Post();
        return;
    }
    // Text that is not a number is stored as 0.
    const Currency typed = Currency::parse(value.toString()).value_or(Currency());
    m_lines->FieldByName(field).setAsFloat(typed.toDouble());
    // A new quantity on a line with a serial number leaves the line amount as it is. On other
    // lines price 20, quantity 5 and rate 0.9 give 90.
    const bool serialQuantity = f == QLatin1String("sl") && !m_lines->FieldByName(QStringLiteral("ch")).AsString().isEmpty();
    if (!serialQuantity) {
        const Currency zje = tp::doc::lineAmount(m_lines->FieldByName(QStringLiteral("dj")).AsFloat(),
                                                 m_lines->FieldByName(QStringLiteral("sl")).AsFloat(),
                                                 m_lines->FieldByName(QStringLiteral("dzl")).AsFloat());
        m_lines->FieldByName(QStringLiteral("zje")).setAsFloat(zje.toDouble());
    }
    m_lines->Post();
}

// Picks the price that belongs to the customer's level. Levels 1 to 4 have their own source; any
// other value, including the 0 set for an unknown customer, gives the retail price.
double TDocumentForm::priceByLevel(const ClientDataSet& row, const QString& pid)
{
    auto p = [&row](const char* f) { return row.FieldByName(QString::fromLatin1(f)).AsFloat(); };
    switch (khmrsj) {
    case 1: return p("P_TradePrice1");
    case 2: return p("P_TradePrice2");
    case 3: return p("P_TradePrice3");
    case 4: {
        // the last sale price; the server's refusal is shown and prices the line at 0
        tp::Currency zjsj;
        const bool ok = U_Public::ServerCall(&TServerMethods1Client::Get_Zjsj, zjsj, pid, KhID, 1);
        return ok ? zjsj.toDouble() : 0.0;
    }
    default: return p("P_RetailPrice");
    }
}

// Turns the text in the serial box into a line of the current list. The warehouse must be chosen
// first. A failed query and an unknown number are reported alike, and the box is then cleared for
// the next try.
void TDocumentForm::ScanSerial()
{
    QComboBox* warehouse = m_lists[m_cur].warehouse;
    QLineEdit* box = m_lists[m_cur].serial;
    if (warehouse->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请先选择仓库！"));
        box->clear();
        warehouse->setFocus();
        return;
    }
    const QString text = box->text().trimmed();
    if (text.isEmpty()) return;
    ClientDataSet rows;
    bool found = false;
    {
        // The braces end the wait cursor before a message may appear.
        tp::BusyCursor busy;
        found = U_Public::Select_SQL(serialQuery(text), rows) && !rows.IsEmpty();
    }
    if (!found) {
        tp::Msg::Info(QStringLiteral("串号不存在，请重新输入！"));
        box->clear();
        box->setFocus();
        return;
    }
    // the unit whose number is exactly the scanned one wins over numbers that contain it
    if (!rows.Locate(QStringLiteral("ch"), text)) rows.First();
    const double dj = serialPrice(rows);
    // the line carries the level's price at discount rate 1, not the customer's rate
    Update_CDS(rows);
    // Update_CDS() leaves the new line current and posted, so it is opened again to replace the
    // price and the amount that came with the row. The second post brings the sum up to date.
    m_lines->Edit();
    m_lines->FieldByName(QStringLiteral("dj")).setAsFloat(dj);
    m_lines->FieldByName(QStringLiteral("zje")).setAsFloat(dj * m_lines->FieldByName(QStringLiteral("sl")).AsFloat() *
                                                           m_lines->FieldByName(QStringLiteral("dzl")).AsFloat());
    m_lines->Post();
    // Selected text is overwritten by the next scan, so the number stays readable without getting
    // in the way.
    if (m_cfg.serialKeepsText) box->selectAll();
    else box->clear();
    box->setFocus();
}

// Gives the lines of the current list one rate and works out their amounts again, overwriting
// rates set line by line. With a rate of 0.9, a line of 5 at 20 comes to 90.
void TDocumentForm::Update_Bdzk(double rate)
{
    if (rate < 0) {
        // the grid menu's dialog
        if (!hasRight(m_cfg.priceRight) || m_lines->IsEmpty()) return;
        const std::optional<double> asked = askDocumentDiscount();
        if (!asked) return;
        rate = *asked;
    }
    tp::BusyCursor busy;
    // The loop moves the dataset, so the operator's line is noted here and made current again
    // afterwards. An empty list has no line to return to, hence the test for a positive number.
    const int keep = m_lines->RecNo();
    m_lines->DisableControls();
    for (m_lines->First(); !m_lines->Eof(); m_lines->Next()) {
        m_lines->Edit();
        m_lines->FieldByName(QStringLiteral("dzl")).setAsFloat(rate);
        m_lines->FieldByName(QStringLiteral("zje")).setAsFloat(
            tp::doc::lineAmount(m_lines->FieldByName(QStringLiteral("dj")).AsFloat(), m_lines->FieldByName(QStringLiteral("sl")).AsFloat(), rate)
                .toDouble());
        m_lines->Post();
    }
    if (keep > 0) m_lines->setRecNo(keep);
    m_lines->EnableControls();
    refreshDue();
}

// Applies the rate typed in the discount box. An empty box means 1 and anything above 1 is cut to
// 1, so 1.5 becomes "1.000". The box is tidied up even without the price right, but then the lines
// keep their rates.
void TDocumentForm::ApplyDiscountBox()
{
    if (m_lines->IsEmpty() && !m_cfg.discountBoxOnEmpty) return;
    const QString t = AdvEdit_bdzk->text().trimmed();
    double rate = t.isEmpty() ? 1.0 : t.toDouble();
    if (rate > 1) rate = 1;
    AdvEdit_bdzk->setText(QString::number(rate, 'f', 3));
    if (hasRight(m_cfg.priceRight)) Update_Bdzk(rate);
    AdvEdit_bdzk->selectAll();
}

// ---------------------------------------------------------------------------------------------
// saving

void TDocumentForm::localFailure(const QString& text) { tp::Msg::Info(U_Public::LocalMessage(text)); }

// The focus moves at once; a box the form hides is left alone.
void TDocumentForm::focusLater(QWidget* w)
{
    if (w && w->isVisible()) w->setFocus();
}

// Looks for what is missing before a save, stopping at the first gap with a message and the focus
// on the box concerned. The form's own checks come last and can rely on there being a line, a
// party where one is needed, a warehouse for each list and a handler.
bool TDocumentForm::runChecks()
{
    auto fail = [this](const QString& text, QWidget* focus) {
        tp::Msg::Info(text);
        focusLater(focus);
        return false;
    };
    if (allListsEmpty()) {
        setCurrentList(0);
        return fail(QStringLiteral("请选择商品信息！"), DBGridEh1);
    }
    if (m_cfg.party != DocumentConfig::Party::None && KhID.isEmpty())
        return fail(m_cfg.party == DocumentConfig::Party::Supplier ? QStringLiteral("请选择供货商！") : QStringLiteral("请选择客户！"), AdvEdit_khmc);
    for (int i = 0; i < int(m_lists.size()); ++i) {
        if (m_lists[i].warehouse->currentIndex() >= 0) continue;
        // Brings the tab to the front whose warehouse is missing.
        if (m_lists.size() > 1) setCurrentList(i);
        return fail(m_lists[i].warehouseMissing, m_lists[i].warehouse);
    }
    if (AdvComboBox_jbr->currentIndex() < 0) return fail(QStringLiteral("请选择经办人！"), AdvComboBox_jbr);
    // The method matters once money is paid: with paid at 0 it may stay empty, unless
    // settlementAlways demands it.
    if (m_cfg.settlement && AdvComboBox_fkfs->currentIndex() < 0 && (m_cfg.settlementAlways || !m_amounts.paid().isZero()))
        return fail(QStringLiteral("请选择付款方式！"), AdvComboBox_fkfs);
    return formChecks();
}

// The one way to save, for button, menu and F5. Rights and checks come first. A form without
// temporary saving posts straight away; the others show the amounts and let the operator choose
// between a temporary document and posting.
bool TDocumentForm::Save()
{
    if (!checkRight(m_cfg.saveRight) || !runChecks()) return false;
    if (!m_cfg.temporarySave) return SaveXS();
    TF_Hint hint(this);
    const QStringList& cap = m_cfg.promptLabels;
    QLabel* labels[] = {hint.Label1, hint.Label2, hint.Label3, hint.Label4};
    for (int i = 0; i < 4 && i < cap.size(); ++i) labels[i]->setText(cap[i]);
    TF_Hint::setAmount(hint.AdvEdit1, m_amounts.due());
    TF_Hint::setAmount(hint.AdvEdit2, m_amounts.paid());
    TF_Hint::setAmount(hint.AdvEdit3, m_amounts.discount());
    TF_Hint::setAmount(hint.AdvEdit4, m_amounts.arrears());
    TF_Hint::setAmount(hint.AdvEdit5, m_amounts.deducted());
    if (!hasRight(m_cfg.postRight)) {
        // Without the right to post, the temporary save is preselected and the other choice
        // locked.
        hint.RadioButton1->setChecked(true);
        hint.RadioButton2->setEnabled(false);
    }
    if (hint.exec() != QDialog::Accepted) return false;
    const bool ok = hint.temporarySave() ? SaveTempXS() : SaveXS();
    // Follows a successful save alone, so a refused one leaves the form open with its lines for
    // another try.
    if (ok) closeModalOk();
    return ok;
}

// Closes the form after saving when it was opened as a modal window; docked or standing on its own
// it stays open for the next sheet.
void TDocumentForm::closeModalOk()
{
    if (isDocked() || !isModal()) return;
    // Set before done(), so that confirmClose() lets the form go without its question.
    m_savedModal = true;
    done(QDialog::Accepted);
}

void tp::doc::announceSaved(const QString& caption, const QString& number)
{
    // A temporary document has no number yet, and the empty number selects its wording.
    const QString text = number.isEmpty() ? QStringLiteral("%1：单据已临时保存").arg(caption)
                                          : QStringLiteral("%1：单据已保存，单据号：%2").arg(caption, number);
    MainStatus::showMessage(text, 15000);
}

// Stores the current list as a temporary document. The header is filled inside the server call,
// and when the call fails the sheet stays as it is.
bool TDocumentForm::SaveTempXS()
{
    const bool ok = U_Public::ServerCall(U_Public::ServerPrefix, [this](TServerMethods1Client& s) {
        tp::doc::InsertData(1, m_cfg.kind, headerValues(), *m_tempHeader, *m_lines);
        return U_Public::Send(s, &TServerMethods1Client::Save_Temp_Dj, m_lines->Data(), m_tempHeader->Data());
    });
    if (!ok) return false;
    tp::doc::announceSaved(m_cfg.caption, QString());
    NextSheet();
    return true;
}

void TDocumentForm::buildPostedHeader(ClientDataSet& header, ClientDataSet& lines)
{
    tp::doc::InsertData(2, m_cfg.kind, headerValues(), header, lines);
}

// Posts the document through m_road, which gets the form's work as a callback. The form's own
// posting checks run before that, and a refusal there sends nothing.
bool TDocumentForm::SaveXS()
{
    if (!postingChecks()) return false;
    // The road gets the lists whose serial numbers matter; without duplicateSerials it gets none.
    QList<ClientDataSet*> serialLists;
    if (m_cfg.duplicateSerials)
        for (const LineList& l : m_lists) serialLists << l.ds;
    return m_road.post(
        [this](TServerMethods1Client& s, QString& djid) {
            // The first list is named explicitly, as m_lines may be standing on the second tab.
            // The header is read from the form when the road makes the call, not when SaveXS()
            // starts.
            ClientDataSet& first = *m_lists[0].ds;
            buildPostedHeader(*m_header, first);
            // The header is built with the first list alone, so the serial rule is applied to the
            // further lists here. They are not among the arguments of postDocument().
            for (std::size_t i = 1; i < m_lists.size(); ++i) tp::doc::applySerialRule(*m_lists[i].ds);
            return postDocument(s, djid, first.Data(), m_header->Data());
        },
        CheckBox2->isChecked(), serialLists);
}

// Empties the form for the next document while keeping warehouse and settlement method. The order
// counts: lists and links are cleared first, then the amounts, and the default party is loaded
// near the end.
void TDocumentForm::NextSheet()
{
    // heard by the grids: their rows and footers follow the emptied lists
    for (const LineList& l : m_lists) tp::doc::declare(*l.ds, tp::doc::lineFields());
    DateTimePicker_djrq->setDate(QDate::currentDate());
    DateTimePicker_hkrq->setDate(QDate::currentDate().addMonths(1));
    CheckBox_hkrq->setChecked(false);
    AdvEdit_fph->clear();
    AdvEdit_bz->clear();
    Temp_id.clear();
    clearLinks();
    m_amounts.clear();
    // clear() keeps the credit flag; this takes it afresh from the method still selected in the
    // box.
    m_amounts.settlementChanged(creditSettlement());
    if (m_cfg.nextSheetHandler && !U_Public::Ht_Myyg.isEmpty()) selectHandler(U_Public::Ht_Myyg);
    for (const LineList& l : m_lists) l.serial->clear();
    nextSheetExtra();
    // Also sets rate, price level and prepayment back to those of the default party. On the
    // customer side this may replace the handler selected above by the customer's own.
    selectParty(QString());
    // The lists were emptied above without a new sheet in mind; with the flag down, the next
    // signal from an empty list does not start another.
    m_hadLines = false;
    AdvComboBox_ck->setEnabled(true);
    m_road.newSheet();
}

// ---------------------------------------------------------------------------------------------
// other commands

void TDocumentForm::PrintOpen()
{
    if (allListsEmpty()) return;
    printOpenDocument();
}

void TDocumentForm::ChooseCustomer()
{
    if (m_cfg.party == DocumentConfig::Party::None) return;
    // In both branches the list is queried under the wait cursor, which is taken away before
    // exec() blocks. Cancelling, or an empty list, leaves the present party in place.
    tp::BusyCursor busy;
    if (m_cfg.party == DocumentConfig::Party::Supplier) {
        TF_SelectGhs picker(this);
        picker.Query();
        busy.restore();
        if (picker.exec() != QDialog::Accepted || picker.dataSet()->IsEmpty()) return;
        SelectGhs(picker.dataSet()->FieldByName(QStringLiteral("Provide_id")).AsString());
        return;
    }
    TF_SelectKh picker(this);
    picker.Query();
    busy.restore();
    if (picker.exec() != QDialog::Accepted || picker.dataSet()->IsEmpty()) return;
    SelectKH(picker.dataSet()->FieldByName(QStringLiteral("C_ID")).AsString());
}

void TDocumentForm::OpenTemporary()
{
    if (!checkRight(m_cfg.tempRight)) return;
    // made, not opened: the register is registered docked for the navigation frames
    std::unique_ptr<QWidget> w(FormRegistry::make(tp::forms::TF_Temp_dj));
    // The window belongs to the unique_ptr, so each return below destroys it. A registered window
    // that is not a dialog cannot be run modally and is given up.
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d) return;
    // Tells the register which kind of document to show, so it has to be set before exec().
    d->setProperty("zt", tp::doc::tempKind(m_cfg.kind));
    if (d->exec() != QDialog::Accepted) return;
    // The chosen row is found through the dataset's object name; if that name changes in the
    // register, nothing is taken up and no message appears.
    auto* ds = d->findChild<ClientDataSet*>(QStringLiteral("CDS_Ddcx"));
    if (!ds || ds->IsEmpty()) return;
    auto s = [ds](const char* f) { return ds->FieldByName(QString::fromLatin1(f)).AsString(); };
    // Filled by position, so the order must match the members of TakeUp. Provide_id carries the
    // party on the customer side as well. The register still exists while takeUp() runs.
    takeUp({s("id"), s("Provide_id"), s("Date_Time"), s("W_Name"), s("Personnel_Name"), s("Settlement"), s("dj_bz")});
}

void TDocumentForm::OpenAccounts()
{
    if (!checkRight(m_cfg.accountsRight)) return;
    // made, not opened: the window is registered docked for the sales frame, here it is modal
    std::unique_ptr<QWidget> w;
    {
        // The wait cursor covers the making of the window and ends with the braces, before the
        // window is shown.
        tp::BusyCursor busy;
        w.reset(FormRegistry::make(tp::forms::TF_SK));
    }
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d) return;
    // The properties pass the customer and the wish to show everything to a window known here just
    // as a QDialog; they must be set before exec().
    d->setProperty("khmc", partyName());
    d->setProperty("showAll", true);
    d->exec();
}

void TDocumentForm::AddHandler() { addEmployee(this, AdvComboBox_jbr, m_cfg.handlerDialogTrimmed); }

// Opens the dialog for a new employee and selects the name entered there. The name is read right
// after open() returns, so this counts on open() running the dialog to its end. Child widgets are
// looked up by name, and a missing one is passed over.
void TDocumentForm::addEmployee(QWidget* owner, QComboBox* box, bool trimmed)
{
    QString added;
    FormRegistry::open(tp::forms::TF_Set_PersonnelAdd, [&added, trimmed, owner](QWidget* w) {
        if (auto* c = w->findChild<QWidget*>(QStringLiteral("CheckBox3"))) c->hide();
        if (auto* c = w->findChild<QWidget*>(QStringLiteral("AdvComboBox1")); c && trimmed) c->hide();
        if (auto* c = w->findChild<QWidget*>(QStringLiteral("CheckBox1")); c && trimmed) c->show();
        if (auto* d = qobject_cast<QDialog*>(w))
            QObject::connect(d, &QDialog::accepted, owner, [&added, d] {
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))) added = e->text().trimmed();
            });
    });
    // Still empty when the dialog was cancelled or the name left blank.
    if (added.isEmpty()) return;
    // A name already in the list is selected and not added twice.
    if (box->findText(added) < 0) box->addItem(added);
    box->setCurrentIndex(box->findText(added));
}

// Opens the dialog for a new settlement method and selects the result. The box and Settlement_qk
// have to grow together, because creditSettlement() looks up the flag by the box's index.
void TDocumentForm::AddSettlement()
{
    QString added;
    bool credit = false;
    FormRegistry::open(tp::forms::TF_Set_SettlementAdd, [&, this](QWidget* w) {
        w->setProperty("T_ZT", 1);
        if (auto* d = qobject_cast<QDialog*>(w))
            connect(d, &QDialog::accepted, this, [&, d] {
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) added = e->text().trimmed();
                if (auto* c = d->findChild<QCheckBox*>(m_cfg.settlementCreditBox)) credit = c->isChecked();
            });
    });
    if (added.isEmpty()) return;
    int i = AdvComboBox_fkfs->findText(added);
    if (i < 0) {
        // Adding the first entry to an empty box selects it at once. The blocker holds that signal
        // back until the credit flag is in place.
        const QSignalBlocker block(AdvComboBox_fkfs);
        AdvComboBox_fkfs->addItem(added);
        i = AdvComboBox_fkfs->count() - 1;
    }
    while (Settlement_qk.size() <= i) Settlement_qk.append(false);
    // The flag of a method that was already in the list is replaced too.
    Settlement_qk[i] = credit;
    // Setting the index the box already has emits no signal, so in that case the handler is called
    // directly.
    if (AdvComboBox_fkfs->currentIndex() == i) onSettlementChanged();
    else AdvComboBox_fkfs->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------------------------
// keys and closing

bool TDocumentForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && m_cfg.emptyGridAdds) {
        for (int i = 0; i < int(m_lists.size()); ++i) {
            if (watched != m_lists[i].grid->viewport() || !m_lists[i].ds->IsEmpty()) continue;
            setCurrentList(i);
            // The picker is opened after the double click has been dealt with, so that its window
            // does not run inside the event filter.
            QTimer::singleShot(0, this, &TDocumentForm::AddGoods);
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress) return TDockForm::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (!enter) return TDockForm::eventFilter(watched, event);
    QWidget* paid = m_amountsRow ? m_amountsRow->AdvEdit_ss : nullptr;
    QWidget* discount = m_amountsRow ? m_amountsRow->AdvEdit_yh : nullptr;
    QWidget* next = nullptr;
    // Picks the next box for Enter: from the warehouse to the invoice number, from paid to
    // discount and handler, then on to the settlement method and the remark.
    if (watched == AdvComboBox_ck) next = AdvEdit_fph;
    else if (paid && watched == paid) next = discount;
    else if (discount && watched == discount) next = AdvComboBox_jbr;
    else if (watched == AdvComboBox_jbr) next = AdvComboBox_fkfs;
    else if (watched == AdvComboBox_fkfs) next = AdvEdit_bz;
    else if (watched == AdvEdit_bz) {
        // Enter in the remark moves to the save button where configured; elsewhere the key is
        // swallowed and the focus stays.
        if (m_cfg.remarkEnterSaves) next = Button_save;
        else return true;
    } else if (watched == AdvEdit_bdzk) {
        ApplyDiscountBox();
        return true;
    }
    if (!next) return TDockForm::eventFilter(watched, event);
    // a box the form hides or has not passes Enter on along the chain
    const std::pair<QWidget*, QWidget*> chain[] = {{AdvEdit_fph, paid}, {paid, discount}, {discount, AdvComboBox_jbr}};
    // The pairs stand in chain order, so one pass follows several gaps. Without an invoice box and
    // an amount row, Enter in the warehouse goes from the hidden invoice box to the missing paid
    // box, on to the missing discount box and ends at the handler.
    for (const auto& [hidden, after] : chain)
        if (next == hidden && (!next || next->isHidden())) next = after;
    next->setFocus();
    return true;
}

// Handles the function keys when pressed without a modifier; the keypad flag is let through. Other
// keys go to the base class.
void TDocumentForm::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        // click() respects a disabled button, which a direct call of Save() would not.
        case Qt::Key_F5: Button_save->click(); return;
        case Qt::Key_F8: AddGoods(); return;
        case Qt::Key_F9: EditLine(); return;
        case Qt::Key_F10: DeleteLine(); return;
        case Qt::Key_F2:
            // F2 returns to the first list even on a form that shows no serial box.
            setCurrentList(0);
            if (!m_cfg.serialLabel.isEmpty()) AdvEdit_ch->setFocus();
            return;
        case Qt::Key_F3:
            // F3 means the second serial box where there are two lists, otherwise the document
            // discount. On a form with neither, the key is consumed without effect.
            if (AdvEdit_ch2) {
                setCurrentList(1);
                AdvEdit_ch2->setFocus();
            } else if (m_cfg.documentDiscount) {
                AdvEdit_bdzk->setFocus();
                AdvEdit_bdzk->selectAll();
            }
            return;
        default: break;
        }
    }
    TDockForm::keyPressEvent(event);
}

// Tells whether the form may close, asking when a list still holds lines. After a modal save no
// question is needed.
bool TDocumentForm::confirmClose()
{
    // a line still being typed in the grid counts: closing would lose it too
    bool lines = false;
    for (const LineList& l : m_lists) lines = lines || tp::doc::holdsLines(*l.ds);
    if (m_savedModal || m_closeConfirmed || !lines) return true;
    // A yes is kept, so a close that passes through both reject() and closeEvent() asks once.
    // After a no, the next attempt asks again.
    m_closeConfirmed = tp::Msg::Question(m_cfg.closingQuestion);
    return m_closeConfirmed;
}

void TDocumentForm::closeEvent(QCloseEvent* event)
{
    if (!confirmClose()) {
        // An ignored close event leaves the window open with its lines.
        event->ignore();
        return;
    }
    TDockForm::closeEvent(event);
}

void TDocumentForm::showEvent(QShowEvent* event)
{
    // docked, the tab gives the size; as a window of its own the form brings its size along
    if (isWindow() && !m_sized) {
        tp::ui::applyOpeningSize(this, DBGridEh1, m_cfg.formName);
        // The opening size is applied at the first showing alone; a window hidden and shown again
        // keeps the size it was given.
        m_sized = true;
    }
    TDockForm::showEvent(event);
}

void TDocumentForm::hideEvent(QHideEvent* event)
{
    // A form that has been docked all along was never sized here, so the size of its tab is not
    // stored as a window size.
    if (isWindow() && m_sized) tp::ui::keepWindowSize(this, m_cfg.formName);
    TDockForm::hideEvent(event);
}

// Esc and the dialog's own cancelling come this way. The question is asked before the layouts are
// saved, so a refused close writes nothing; a docked form leaves the handling to the base class.
void TDocumentForm::reject()
{
    if (!isDocked()) {
        if (!confirmClose()) return;
        SaveGridLayouts();
    }
    TDockForm::reject();
}

void TDocumentForm::SaveGridLayouts()
{
    for (const LineList& l : m_lists) l.grid->SaveGridLayoutIni(U_Public::SettingsPath(kGridIni), m_cfg.formName);
}
