/*
 * Builds the main window of the program and runs its session: toolbar, tabbed pages with the
 * navigation frames, status bar, menus, start-up, shutdown and keys. Toolbar buttons and menu
 * items are described by ShellRow entries, which U_Public::BindRowEnabled and RunRow connect to a
 * form or to a control of a frame, so the frames must exist before the menus are built. Page 0
 * holds the navigation and the later pages hold docked forms. FormCreate runs splash and login,
 * the first show starts the reminder timers, and closing asks each open form first. TApplication
 * catches exceptions that escape event handlers.
 */
#include "F_Main.h"
#include "DockForm.h"
#include "FormNames.h"
#include "F_Festival.h"
#include "F_Login.h"
#include "CategoryTree.h"
#include "F_Account.h"
#include "F_Splash.h"
#include "FormRegistry.h"
#include "Frames.h"
#include "FramesArt.h"
#include "U_Public_Session.h"
#include "U_Public_Setup.h"
#include "U_SMS.h"
#include "server_access/MsgService.h"
#include "protocol/Exception.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

// Set at the start of the TForm1 constructor and cleared by its destructor. TApplication::notify
// tests it, because an exception can surface when no main window exists.
TForm1* Form1 = nullptr;


// ---------------------------------------------------------------------------------------------

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("进销存管理系统"));
    resize(1200, 800);

    Timer_Mrtx = new QTimer(this);
    Timer_Mrtx->setObjectName(QStringLiteral("Timer_Mrtx"));
    // The three single-shot timers are only set up here. FormShow starts Timer_Mrtx and
    // Timer_jrtx, FormCreate starts Timer5. The delays of 1, 5 and 7 seconds keep the reminder,
    // the greeting and the SMS form from coming up together.
    Timer_Mrtx->setSingleShot(true);
    Timer_Mrtx->setInterval(1000);
    connect(Timer_Mrtx, &QTimer::timeout, this, &TForm1::Timer_MrtxTimer);
    Timer_jrtx = new QTimer(this);
    Timer_jrtx->setObjectName(QStringLiteral("Timer_jrtx"));
    Timer_jrtx->setSingleShot(true);
    Timer_jrtx->setInterval(5000);
    connect(Timer_jrtx, &QTimer::timeout, this, &TForm1::Timer_jrtxTimer);
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setSingleShot(true);
    Timer5->setInterval(7000);
    connect(Timer5, &QTimer::timeout, this, &TForm1::Timer5Timer);

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    setCentralWidget(central);

    // The order of the build steps matters. Each one creates the widgets that the next lines add
    // to the layout, SetDockPages needs the finished tab control, and the menus come last because
    // their rows name controls on the toolbar and in the frames.
    buildToolbar();
    v->addWidget(AdvPanel1);
    buildPages();
    U_Public::SetDockPages(AdvPageControl1);
    v->addWidget(AdvPageControl1, 1);
    buildStatusBar();
    // A second pass once the toolbar, all seven frames and the status bar exist, because a frame
    // may refer to a control outside itself that was not there when it was constructed.
    for (TNavFrame* f : std::initializer_list<TNavFrame*>{F_Purchase1, F_Sale1, F_KC1, F_hygl1, F_Money1, F_Wxgl1, F_Setup1})
        f->finishBindings();
    buildMenus();

    // A filter on the application sees the events of the objects in the GUI thread, other windows
    // included, so eventFilter has to check whose event it is handling.
    qApp->installEventFilter(this); // key preview: Esc is routed here first
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // Another TForm1 may have taken over Form1 in the meantime; its pointer and dock pages must
    // then be left alone.
    if (Form1 == this) {
        Form1 = nullptr;
        U_Public::SetDockPages(nullptr);
    }
}

static QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // The icon is drawn from the first two characters of the caption, so "库存查询" gets a tile
    // reading "库存".
    b->setIcon(FramesArt::tileIcon(text.left(2), FramesArt::areaColor(FramesArt::Area::Toolbar), 48));
    b->setIconSize(QSize(48, 48));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(93, 90);
    return b;
}

void TForm1::buildToolbar()
{
    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFixedHeight(106);
    // A plain child widget does not paint its palette's Window colour unless auto-fill is on;
    // without this the colour set below would not show.
    AdvPanel1->setAutoFillBackground(true);
    QPalette pal = AdvPanel1->palette();
    pal.setColor(QPalette::Window, QColor(0xe3, 0xee, 0xf8));
    AdvPanel1->setPalette(pal);
    auto* h = new QHBoxLayout(AdvPanel1);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(4);

    using namespace tp::forms;
    // the shift figures run from the login time to now
    const FormRegistry::Prepare shift = [](QWidget* form) {
        // The controls are looked up by object name, so a form without them is simply left
        // unchanged.
        if (auto* d1 = form->findChild<QDateTimeEdit*>(QStringLiteral("AdvDateTimePicker1"))) {
            // Parses what Button1Click of the login stored in Dl_Date. An empty or differently
            // formatted text gives an invalid time, and the picker then keeps its own value.
            const QDateTime login = QDateTime::fromString(U_Public::Dl_Date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (login.isValid()) d1->setDateTime(login);
        }
        if (auto* d2 = form->findChild<QDateTimeEdit*>(QStringLiteral("AdvDateTimePicker2"))) d2->setDateTime(QDateTime::currentDateTime());
    };
    // left to right; the web page, the terminal and the exit act by themselves (below)
    const ShellRow rows[] = {
        // presses the settings page's customer tile, which exists only later: bound to its form here
        {"AdvShapeButton2", "客户管理", "快捷键是F2", {}, TF_Set_Customer, "F_Setup1.AdvShapeButton4"},
        {"AdvShapeButton3", "库存查询", "快捷键是F3", tp::Rights::StockOverview, TF_KC_Stock},
        // a balloon's help line stands beneath its key
        {"AdvShapeButton4", "营业报表", "快捷键是F4\n查看当前的日报表、月报表。", tp::Rights::BusinessReport, TF_yybb},
        {"AdvShapeButton6", "提醒查询", "快捷键是F6\n查看客户还款、会员生日、其它情况的提醒。", {}, TF_Remind},
        {"AdvShapeButton7", "换班操作", "快捷键是F7", {}, TF_jb, nullptr, nullptr, shift},
        {"AdvShapeButton8", "访问网站"},
        {"AdvShapeButton9", "短信群发", nullptr, {}, TF_SMS},
        {"AdvPOS", "前台收银"},
        {"AdvShapeButton1", "退出系统", "快捷键是Esc"},
        {"AdvShapeButton17", "访问网站"}, // hidden
    };
    // Runs parallel to rows: entry i receives the button made from row i. The assertion below
    // checks only that the lengths agree, so a new or moved row has to be matched here by hand.
    QToolButton** buttons[] = {&AdvShapeButton2, &AdvShapeButton3, &AdvShapeButton4, &AdvShapeButton6, &AdvShapeButton7,
                               &AdvShapeButton8, &AdvShapeButton9, &AdvPOS, &AdvShapeButton1, &AdvShapeButton17};
    static_assert(std::size(rows) == std::size(buttons));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const ShellRow& r = rows[i];
        QToolButton* b = toolButton(AdvPanel1, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), r.hint ? QString::fromUtf8(r.hint) : QString());
        *buttons[i] = b;
        h->addWidget(b);
        U_Public::BindRowEnabled(b, r, this);
        // The row is captured by copy because rows is local to this function. Rows with neither a
        // press target nor a form, such as "AdvPOS", get no handler here; theirs are connected at
        // the end of the method.
        if (r.press || !r.form.isEmpty()) connect(b, &QAbstractButton::clicked, this, [this, r] { U_Public::RunRow(r, this); });
    }
    AdvShapeButton17->hide();
    h->addStretch(1);

    // the cached trees: never shown, copied by pickers and lists
    RzTreeView1 = new QTreeWidget(AdvPanel1);
    // The numbers do not tell what a tree holds: LoadCachedTrees fills view 1 with goods, view 2
    // with customers and view 3 with suppliers, and tree() uses the same mapping.
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView2 = new QTreeWidget(AdvPanel1);
    RzTreeView2->setObjectName(QStringLiteral("RzTreeView2"));
    RzTreeView3 = new QTreeWidget(AdvPanel1);
    RzTreeView3->setObjectName(QStringLiteral("RzTreeView3"));
    for (QTreeWidget* t : {RzTreeView1, RzTreeView2, RzTreeView3}) {
        t->setHeaderHidden(true);
        t->hide();
    }

    connect(AdvShapeButton8, &QAbstractButton::clicked, this, &TForm1::openVendorPage);
    connect(AdvShapeButton17, &QAbstractButton::clicked, this, &TForm1::openVendorPage);
    connect(AdvPOS, &QAbstractButton::clicked, this, &TForm1::startTerminal);
    connect(AdvShapeButton1, &QAbstractButton::clicked, this, &QWidget::close);
}

void TForm1::buildPages()
{
    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setTabsClosable(true);
    AdvPageControl1->setDocumentMode(true);
    connect(AdvPageControl1, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // Refuses the navigation page. The tab clicked need not be the current one, and TabClose
        // acts on the current page, so the page is switched first.
        if (index <= 0) return;
        AdvPageControl1->setCurrentIndex(index);
        TabClose();
    });
    AdvPageControl1->tabBar()->installEventFilter(this);

    AdvTabSheet1 = new QWidget;
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    auto* h = new QHBoxLayout(AdvTabSheet1);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    AdvPanel2 = new QWidget(AdvTabSheet1);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setFixedWidth(183);
    AdvPanel2->setAutoFillBackground(true);
    QPalette pal = AdvPanel2->palette();
    pal.setColor(QPalette::Window, QColor(0x2b, 0x3e, 0x50));
    AdvPanel2->setPalette(pal);
    auto* strip = new QVBoxLayout(AdvPanel2);
    strip->setContentsMargins(10, 14, 10, 14);
    strip->setSpacing(8);

    Panel_Frames = new QStackedWidget(AdvTabSheet1);
    Panel_Frames->setObjectName(QStringLiteral("Panel_Frames"));
    // the settings page first: other frames and the toolbar press its buttons
    F_Setup1 = new TF_Setup(Panel_Frames);
    F_Purchase1 = new TF_Purchase(Panel_Frames);
    F_Sale1 = new TF_Sale(Panel_Frames);
    F_KC1 = new TF_KC(Panel_Frames);
    F_hygl1 = new TF_hygl(Panel_Frames);
    F_Money1 = new TF_Money(Panel_Frames);
    F_Wxgl1 = new TF_Wxgl(Panel_Frames);
    for (QWidget* f : std::initializer_list<QWidget*>{F_Purchase1, F_Sale1, F_KC1, F_hygl1, F_Money1, F_Wxgl1, F_Setup1})
        Panel_Frames->addWidget(f);

    // Makes one button of the left strip and links it to the frame it brings forward. A null
    // frame, as for AdvShapeButton12, gives a button that does nothing.
    auto stripButton = [this, strip](const QString& name, const QString& text, FramesArt::Area area, QWidget* frame) {
        auto* b = new QToolButton(AdvPanel2);
        b->setObjectName(name);
        b->setText(text);
        b->setIcon(FramesArt::tileIcon(text.left(1), FramesArt::areaColor(area), 32));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFixedSize(163, 46);
        b->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:15px;text-align:left;border:none;border-radius:6px;}"
                                        "QToolButton:hover{background:#3d566e;}"));
        b->setCursor(Qt::PointingHandCursor);
        if (frame) connect(b, &QAbstractButton::clicked, this, [this, frame] { bringFrameToFront(frame); });
        strip->addWidget(b);
        return b;
    };
    AdvShapeButton10 = stripButton(QStringLiteral("AdvShapeButton10"), QStringLiteral("商品进货"), FramesArt::Area::Purchase, F_Purchase1);
    AdvShapeButton11 = stripButton(QStringLiteral("AdvShapeButton11"), QStringLiteral("商品销售"), FramesArt::Area::Sale, F_Sale1);
    AdvShapeButton13 = stripButton(QStringLiteral("AdvShapeButton13"), QStringLiteral("库存管理"), FramesArt::Area::Stock, F_KC1);
    Advhy = stripButton(QStringLiteral("Advhy"), QStringLiteral("会员管理"), FramesArt::Area::Member, F_hygl1);
    AdvShapeButton5 = stripButton(QStringLiteral("AdvShapeButton5"), QStringLiteral("维修管理"), FramesArt::Area::Repair, F_Wxgl1);
    AdvShapeButton14 = stripButton(QStringLiteral("AdvShapeButton14"), QStringLiteral("钱流管理"), FramesArt::Area::Money, F_Money1);
    AdvShapeButton15 = stripButton(QStringLiteral("AdvShapeButton15"), QStringLiteral("基本设置"), FramesArt::Area::Setup, F_Setup1);
    strip->addStretch(1);
    AdvShapeButton12 = stripButton(QStringLiteral("AdvShapeButton12"), QString(), FramesArt::Area::Toolbar, nullptr);
    AdvShapeButton12->hide();

    h->addWidget(AdvPanel2);
    h->addWidget(Panel_Frames, 1);
    AdvPageControl1->addTab(U_Public::ScrollingPage(AdvTabSheet1), QStringLiteral("功能导航窗口  "));
    // page 0 has no close button
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    // The style decides on which side the close button sits, so both sides are cleared. The
    // handlers also refuse index 0 themselves.
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    bringFrameToFront(F_Purchase1);
}

void TForm1::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(false);
    // Adds a framed label to the status bar. Only the pane with the key hints gets stretch 1, so
    // it takes up the spare width while the others stay near their natural size.
    auto pane = [bar](const QString& name, const QString& text, int stretch) {
        auto* l = new QLabel(text, bar);
        l->setObjectName(name);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(120);
        bar->addWidget(l, stretch);
        return l;
    };
    RzClockStatus1 = pane(QStringLiteral("RzClockStatus1"), QString(), 0);
    RzStatusPane1 = pane(QStringLiteral("RzStatusPane1"), QStringLiteral("当前操作员："), 0);
    RzStatusPane2 = pane(QStringLiteral("RzStatusPane2"), QStringLiteral("当前账套："), 0);
    RzStatusPane3 = pane(QStringLiteral("RzStatusPane3"), QStringLiteral("F2-客户管理 F3-库存状况 F4-营业报表 F6-提醒查询 F7-换班操作"), 1);
    Label1 = new QLabel(QStringLiteral("<a href=\"#\">点击更换账套</a>"), bar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::RichText);
    Label1->setCursor(Qt::PointingHandCursor);
    // The "#" target is only there to make the text clickable; the label emits linkActivated for
    // it, and Label1Click does the work.
    connect(Label1, &QLabel::linkActivated, this, [this] { Label1Click(); });
    bar->addWidget(Label1, 0);
    RzStatusPane4 = pane(QStringLiteral("RzStatusPane4"), QStringLiteral("所属分店："), 0);

    auto* clock = new QTimer(this);
    auto tick = [this] { RzClockStatus1->setText(U_Public::DateTimeToStr(QDateTime::currentDateTime())); };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    // The timer first fires after a second; this call fills the clock at once.
    tick();
}

namespace {

// A menu group: its caption and its items; an item without caption is a separator. Most items press
// a control of a navigation frame (and behave exactly like it); the rest open their form themselves.
struct MenuGroup {
    const char* caption;
    std::vector<ShellRow> items;
};

// A value-initialised row has a null caption, which is what the loop in buildMenus tests for. It
// can be shared because the rows are copied into each group.
const ShellRow kSeparator{};

} // namespace

void TForm1::buildMenus()
{
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));
    using namespace tp::forms;

    // Returns the preparation for TF_Ys_Set, which serves three menu items: Tag 1 for colours, 2
    // for configurations, 3 for functions. Everything is captured by value, because the
    // preparation runs at a click, long after this method has returned.
    auto ysSet = [](int tag, const QString& caption, const QString& l5, const QString& l6) -> FormRegistry::Prepare {
        return [tag, caption, l5, l6](QWidget* form) {
            form->setProperty("Tag", tag);
            form->setWindowTitle(caption);
            if (auto* a = form->findChild<QLabel*>(QStringLiteral("Label5"))) a->setText(l5);
            if (auto* b = form->findChild<QLabel*>(QStringLiteral("Label6"))) b->setText(l6);
        };
    };
    const QString cr(QChar(13));
    const FormRegistry::Prepare ownName = [](QWidget* form) {
        // The name is read when the form is prepared, not when the menu is built, so it is right
        // after a shift handover too.
        if (auto* e = form->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) e->setText(U_Public::U_Name);
    };

    // The last text of most rows is a target written as "container.control". Renaming the object
    // name of a control in a frame therefore also needs a change here. A target may lie on the
    // toolbar as well: "AdvPanel1.AdvShapeButton3" is the stock overview button.
    const MenuGroup groups[] = {
        {"商品进货",
         {{nullptr, "采购订单", nullptr, {}, {}, "F_Purchase1.AdvShapeButton9"},
          {nullptr, "采购进货", nullptr, {}, {}, "F_Purchase1.AdvShapeButton1"},
          {nullptr, "采购退货", nullptr, {}, {}, "F_Purchase1.AdvShapeButton2"},
          {nullptr, "供货商价保", nullptr, {}, {}, "F_Purchase1.Label9"},
          kSeparator,
          {nullptr, "采购单据查询", nullptr, {}, {}, "F_Purchase1.AdvShapeButton3"},
          {nullptr, "供货商往来账务", nullptr, {}, {}, "F_Purchase1.AdvShapeButton4"},
          {nullptr, "采购汇总报表", nullptr, {}, {}, "F_Purchase1.Label1"},
          {nullptr, "供货商商品销售查询", nullptr, {}, {}, "F_Purchase1.Label2"},
          {nullptr, "供货商事件跟踪", nullptr, {}, {}, "F_Purchase1.Label5"},
          {nullptr, "商品进价分析", nullptr, {}, {}, "F_Purchase1.Label6"},
          {nullptr, "商品进货月分析", nullptr, {}, {}, "F_Purchase1.Label7"},
          {nullptr, "供货商串号库存情况", nullptr, {}, {}, "F_Purchase1.Label10"},
          {nullptr, "供货商串号销售情况", nullptr, {}, {}, "F_Purchase1.Label11"},
          {nullptr, "临时保存记录", nullptr, {}, {}, "F_Purchase1.Label12"}}},
        {"商品销售",
         {{nullptr, "销售订单", nullptr, {}, {}, "F_Sale1.AdvShapeButton11"},
          {nullptr, "商品销售", nullptr, {}, {}, "F_Sale1.AdvShapeButton1"},
          {nullptr, "销售退货", nullptr, {}, {}, "F_Sale1.AdvShapeButton2"},
          {nullptr, "销售换货", nullptr, {}, {}, "F_Sale1.AdvShapeButton5"},
          {nullptr, "维修管理", nullptr, {}, {}, "F_Sale1.AdvShapeButton9"},
          {nullptr, "借货管理", nullptr, {}, {}, "F_Sale1.AdvShapeButton8"},
          kSeparator,
          {nullptr, "销售单据查询", nullptr, {}, {}, "F_Sale1.AdvShapeButton3"},
          {nullptr, "客户往来账务", nullptr, {}, {}, "F_Sale1.AdvShapeButton4"},
          {nullptr, "销售汇总报表", nullptr, {}, {}, "F_Sale1.Label12"},
          {nullptr, "商品销售跟踪分析", nullptr, {}, {}, "F_Sale1.Label1"},
          {nullptr, "客户销售跟踪分析", nullptr, {}, {}, "F_Sale1.Label2"},
          {nullptr, "客户消费能力排行", nullptr, {}, {}, "F_Sale1.Label5"},
          {nullptr, "滞销商品查询", nullptr, {}, {}, "F_Sale1.Label8"},
          {nullptr, "员工销售能力和提成", nullptr, {}, {}, "F_Sale1.Label6"},
          {nullptr, "客户事件跟踪", nullptr, {}, {}, "F_Sale1.Label4"},
          {nullptr, "销售日报", nullptr, {}, {}, "F_Sale1.Label9"},
          {nullptr, "销售月报", nullptr, {}, {}, "F_Sale1.Label10"},
          {nullptr, "商品销售月分析", nullptr, {}, {}, "F_Sale1.Label11"},
          {nullptr, "经营历程", nullptr, {}, {}, "F_Sale1.Label7"},
          {nullptr, "串号变动查询", nullptr, {}, {}, "F_Sale1.Label13"},
          kSeparator,
          {nullptr, "前台POS销售查询", nullptr, {}, {}, "F_Sale1.Label14"}}},
        {"库存管理",
         {{nullptr, "库存调拨", nullptr, {}, {}, "F_KC1.N1"}, // always the plain transfer
          {nullptr, "库存盘点", nullptr, {}, {}, "F_KC1.AdvShapeButton4"},
          {nullptr, "库存报损", nullptr, {}, {}, "F_KC1.AdvShapeButton2"},
          {nullptr, "库存报溢", nullptr, {}, {}, "F_KC1.AdvShapeButton3"},
          kSeparator,
          {nullptr, "库存综合查询", nullptr, {}, {}, "AdvPanel1.AdvShapeButton3"},
          {nullptr, "库存调拨查询", nullptr, {}, {}, "F_KC1.Label1"},
          {nullptr, "报损报溢查询", nullptr, {}, {}, "F_KC1.Label2"},
          {nullptr, "库存报警", nullptr, {}, {}, "F_KC1.Label8"},
          {nullptr, "串号库存情况", nullptr, {}, {}, "F_KC1.Label3"},
          {nullptr, "库存分布情况", nullptr, {}, {}, "F_KC1.Label5"},
          {nullptr, "进销存变动情况", nullptr, {}, {}, "F_KC1.Label6"},
          {nullptr, "商品销售分析"}, // has no action
          {nullptr, "串号变更", nullptr, {}, {}, "F_KC1.AdvShapeButton5"}}},
        {"会员管理",
         {{nullptr, "会员类型设置", nullptr, {}, {}, "F_hygl1.AdvShapeButton1"},
          {nullptr, "会员基本信息", nullptr, {}, {}, "F_hygl1.AdvShapeButton4"},
          {nullptr, "会员储值卡管理", nullptr, {}, {}, "F_hygl1.AdvShapeButton5"},
          {nullptr, "会员积分管理", nullptr, {}, {}, "F_hygl1.AdvShapeButton6"},
          {nullptr, "会员积分方案", nullptr, {}, {}, "F_hygl1.AdvShapeButton2"},
          kSeparator,
          {nullptr, "会员销售跟踪分析", nullptr, {}, {}, "F_hygl1.Label9"},
          {nullptr, "会员消费统计", nullptr, {}, {}, "F_hygl1.Label8"},
          {nullptr, "会员储值统计", nullptr, {}, {}, "F_hygl1.Label1"},
          {nullptr, "会员积分查询", nullptr, {}, {}, "F_hygl1.Label2"}}},
        {"钱流管理",
         {{nullptr, "费用支出", nullptr, {}, {}, "F_Money1.AdvShapeButton1"},
          {nullptr, "其它收入", nullptr, {}, {}, "F_Money1.AdvShapeButton2"},
          {nullptr, "现金银行", nullptr, {}, {}, "F_Money1.AdvShapeButton3"},
          {nullptr, "经营情况表", nullptr, {}, {}, "F_Money1.AdvShapeButton4"}}},
        {"基本设置",
         {{nullptr, "商品设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton1"},
          {nullptr, "供货商设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton3"},
          {nullptr, "客户设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton4"},
          {nullptr, "会员设置"}, // has no action
          {nullptr, "仓库设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton5"},
          {nullptr, "员工设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton6"},
          {nullptr, "操作员设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton7"},
          {nullptr, "分店设置", nullptr, tp::Rights::Branches, TF_Chain},
          {nullptr, "付款方式设置", nullptr, tp::Rights::Settlements, TF_Set_Settlement},
          {nullptr, "期初建账", nullptr, {}, {}, "F_Setup1.AdvShapeButton10"},
          {nullptr, "参数设置", nullptr, {}, {}, "F_Setup1.AdvShapeButton12"},
          {nullptr, "商品调价"}, // has no action
          {nullptr, "颜色设置", nullptr, {}, TF_Ys_Set, nullptr, nullptr,
           ysSet(1, QStringLiteral("手机颜色"), QStringLiteral("编辑手机颜色"),
                 QStringLiteral("请在左边框中") + cr + QStringLiteral("编辑，每个颜") + cr + QStringLiteral("色写成一行。"))},
          {nullptr, "手机配置", nullptr, {}, TF_Ys_Set, nullptr, nullptr,
           ysSet(2, QStringLiteral("手机配置"), QStringLiteral("编辑手机配置"),
                 QStringLiteral("请在左边框中") + cr + QStringLiteral("编辑，每个配") + cr + QStringLiteral("置写成一行。"))},
          {nullptr, "手机功能", nullptr, {}, TF_Ys_Set, nullptr, nullptr,
           ysSet(3, QStringLiteral("手机功能"), QStringLiteral("编辑手机功能"),
                 QStringLiteral("请在左边框中") + cr + QStringLiteral("编辑，每个功") + cr + QStringLiteral("能写成一行。"))},
          {nullptr, "促销方案", nullptr, {}, {}, "F_Setup1.AdvShapeButton9"}}},
        {"其它操作",
         {{nullptr, "数据备份", nullptr, {}, {}, "F_Setup1.AdvShapeButton13"},
          {nullptr, "数据恢复", nullptr, {}, {}, "F_Setup1.AdvShapeButton14"},
          {nullptr, "报表设计", nullptr, tp::Rights::ReportSetup, TF_Report},
          {nullptr, "修改密码", nullptr, {}, TF_ChangePassword, nullptr, nullptr, ownName},
          {nullptr, "本单位信息", nullptr, tp::Rights::Company, TF_Company},
          {nullptr, "查看日志", nullptr, tp::Rights::LogView, TF_Log},
          {nullptr, "系统初始化", nullptr, tp::Rights::SystemInit, TF_Set_Initialization},
          {nullptr, "升级数据库", nullptr, {}, TF_SET_UpdateDB},
          {nullptr, "条码打印", nullptr, {}, TF_Set_BarCode},
          {nullptr, "账套管理"}, // has no action
          {nullptr, "连接数据库"}}}, // has no action
    };

    for (const MenuGroup& g : groups) {
        QMenu* m = mb->addMenu(QString::fromUtf8(g.caption));
        for (const ShellRow& r : g.items) {
            // Must be tested before the caption is converted and the row is bound, since a
            // separator has nothing to bind.
            if (!r.caption) {
                m->addSeparator();
                continue;
            }
            QAction* a = m->addAction(QString::fromUtf8(r.caption));
            U_Public::BindRowEnabled(a, r, this);
            // Groups is local, so each handler keeps its own copy of the row. An item without
            // target and form, such as "商品调价", is listed but gets no handler.
            if (r.press || !r.form.isEmpty()) connect(a, &QAction::triggered, this, [this, r] { U_Public::RunRow(r, this); });
        }
    }
    // the manual: opened by the desktop, or the user is told which file is missing
    QMenu* other = mb->actions().constLast()->menu();
    // The help item goes into whichever group is last in the table, at present "其它操作"; a group
    // added after it would receive the item instead.
    QAction* help = other->addAction(QStringLiteral("软件帮助"));
    connect(help, &QAction::triggered, this, &TForm1::openManual);
}

// Finds an item by its exact caption, one level below the menu bar, and returns the first match or
// null. The group titles themselves are not searched, so "商品销售" gives the item inside that group
// and not the group.
QAction* TForm1::menuAction(const QString& caption) const
{
    for (QAction* top : menuBar()->actions())
        if (QMenu* sub = top->menu())
            for (QAction* a : sub->actions())
                if (!a->isSeparator() && a->text() == caption) return a;
    return nullptr;
}

// Read from the settings at each call, so a changed address works at the next click without a
// restart.
QString TForm1::vendorUrl() { return U_Public::SysSetupIni().ReadString(QStringLiteral("user"), QStringLiteral("Web_Url")); }

QString TForm1::manualPath() { return QDir(U_Public::ProgramFolder()).filePath(QStringLiteral("操作手册.doc")); }

void TForm1::openVendorPage()
{
    const QString url = vendorUrl();
    if (url.isEmpty()) {
        tp::Msg::Info(QStringLiteral("没有设置网站地址（SysSetup.ini 的 [user] Web_Url）！"));
        return;
    }
    // fromUserInput also accepts an address entered without a scheme, as people tend to write it
    // in a settings file.
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(url))) tp::Msg::Info(QStringLiteral("无法打开网站：") + url);
}

void TForm1::openManual()
{
    const QString path = manualPath();
    if (!QFileInfo::exists(path)) {
        tp::Msg::Info(QStringLiteral("找不到软件帮助文件：") + QDir::toNativeSeparators(path));
        return;
    }
    // A true result means only that the desktop took the request. A failure at this point usually
    // means that no program is registered for the document type.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        tp::Msg::Info(QStringLiteral("无法打开软件帮助文件：") + QDir::toNativeSeparators(path));
}

QString TForm1::terminalPath() { return QDir(U_Public::ProgramFolder()).filePath(QStringLiteral("TavPelmo_POS")); }

void TForm1::startTerminal()
{
    // from the client's own folder, never from wherever the current folder happens to be
    const QString path = terminalPath();
    // isExecutable is false for a missing file as well as for one without execute permission, so
    // both cases end in this message.
    if (!QFileInfo(path).isExecutable()) {
        tp::Msg::Info(QStringLiteral("找不到前台收银程序：") + QDir::toNativeSeparators(path));
        return;
    }
    // Detached, so the terminal keeps running when this program is closed. Only a failure to start
    // is reported; what happens to it later is not followed.
    if (!QProcess::startDetached(path, {})) tp::Msg::Info(QStringLiteral("无法启动前台收银程序：") + QDir::toNativeSeparators(path));
}

void TForm1::bringFrameToFront(QWidget* frame)
{
    if (frame) Panel_Frames->setCurrentWidget(frame);
}

QWidget* TForm1::frontFrame() const { return Panel_Frames->currentWidget(); }

QWidget* TForm1::activeDockForm() const
{
    // Index 0 is the navigation page and -1 means no page at all; neither has a docked form, so
    // callers have to expect null.
    if (AdvPageControl1->currentIndex() <= 0) return nullptr;
    return U_Public::DockTabForm(AdvPageControl1->currentWidget());
}

// ---------------------------------------------------------------------------------------------
// start-up and the end

void TForm1::FormCreate()
{
    {
        // The inner block destroys the splash before the login dialog appears. The constructor
        // does not call FormCreate, so the start-up code has to do so after building the window.
        TF_Welcome splash;
        splash.exec();
    }
    // The splash or the login may have asked for the end of the program. The test after each keeps
    // the following steps from running without a logged-in operator.
    if (U_Public::ProgramEnding()) return;
    U_Public::U_Login(0);
    if (U_Public::ProgramEnding()) return;
    // the SMS account's settings hold its password: the server answers them after log-in only
    U_Public::SMS_dl();
    setWindowTitle(U_Public::ProductTitle);
    bringFrameToFront(F_Purchase1);
    // The flag is tested again when the timer fires, as it can change in these seven seconds.
    if (U_Public::hysr_SMS) Timer5->start();
}

// Runs at each show made by the program itself. Bringing the purchase frame forward is repeated,
// while the timers start only the first time; otherwise hiding and showing the window would bring
// the reminder and the greeting up again.
void TForm1::FormShow()
{
    bringFrameToFront(F_Purchase1);
    if (m_timersArmed) return; // the timers run once per program run
    m_timersArmed = true;
    // A missing setting counts as true, so the reminder opens unless it was switched off. The
    // greeting timer below does not depend on any setting.
    if (U_Public::SysSetupIni().ReadBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true)) Timer_Mrtx->start();
    Timer_jrtx->start();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not throw the operator back to the purchase frame.
    if (!event->spontaneous()) FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The second operand runs only after a yes, so a no leaves the open forms untouched. If one of
    // the forms refuses to close, the exit is dropped just as it is after a no.
    if (!tp::Msg::Question(QStringLiteral("是否要退出该系统?")) || !closeOpenForms()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose() { U_Public::Ware_Name.clear(); }

bool TForm1::closeOpenForms()
{
    // each form by its own close road, so a half-entered document asks its own question first; the
    // first that stays open keeps the program running and is brought to the front
    QList<QPointer<QWidget>> forms;
    // The forms are gathered before any is closed, because closing a docked form can remove its
    // tab and shift the indexes. Counting starts at 1 to leave out the navigation page.
    for (int i = 1; i < AdvPageControl1->count(); ++i)
        if (QWidget* form = U_Public::DockTabForm(AdvPageControl1->widget(i))) forms.append(form);
    // Forms that float in a window of their own are not among the tabs, so visible top-level
    // TDockForm windows are added here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<TDockForm*>(w)) forms.append(w);
    for (const QPointer<QWidget>& form : forms) {
        // Closing one form may delete another; the QPointer has then become null and the entry is
        // skipped.
        if (!form) continue;
        // close() returns false when the form refuses. The forms closed before that one stay
        // closed, even though the program goes on.
        if (form->close()) continue;
        // A docked form is shown by selecting its tab, a floating one by activating its window.
        if (QWidget* sheet = U_Public::DockTab(form)) AdvPageControl1->setCurrentWidget(sheet);
        else form->activateWindow();
        return false;
    }
    return true;
}

// Returns whether the message was shown. The one text dropped here is also dropped in
// TApplication::notify for the time without a main window, so both places have to change together.
bool TForm1::ApplicationEvents1Exception(const QString& message)
{
    if (message.contains(QLatin1String("Dataset not in edit or insert mode"))) return false;
    tp::Msg::Box(message, U_Public::ProductShortTitle, QMessageBox::Ok, QMessageBox::Critical);
    return true;
}

// ---------------------------------------------------------------------------------------------
// account set, docked forms, keys

void TForm1::Label1Click()
{
    // When no other account set is chosen, nothing is reloaded. Otherwise settings, company and
    // trees are refreshed before the login, whose operator list belongs to the chosen set. Login
    // mode 0 means that a cancel ends the program rather than keeping an operator of the former
    // set, and SMS_dl has to wait until somebody is logged in.
    if (!U_Public::Select_Account(1)) return;
    U_Public::Set_Setup();
    U_Public::Set_Company();
    LoadCachedTrees();
    U_Public::Load_Sms();
    U_Public::U_Login(0);
    if (!U_Public::ProgramEnding()) U_Public::SMS_dl();
}

void TForm1::LoadCachedTrees()
{
    U_Public::LoadTree_Ghslx(RzTreeView3);
    U_Public::LoadTree_Khlx(RzTreeView2);
    U_Public::LoadTree_Splx(RzTreeView1);
}

// Gives the cached tree for a kind. Callers get the window's own hidden widget, not a copy, so
// they must not delete it. The null at the end is reached only by a value outside the three listed
// kinds.
QTreeWidget* TForm1::tree(Kind kind) const
{
    switch (kind) {
    case Kind::Goods: return RzTreeView1;
    case Kind::Customer: return RzTreeView2;
    case Kind::Supplier: return RzTreeView3;
    }
    return nullptr;
}

// Maps to the panes whose text changes with the session. RzStatusPane3 has no entry, as it holds
// the fixed key hints.
QLabel* TForm1::pane(Pane pane) const
{
    switch (pane) {
    case Pane::Operator: return RzStatusPane1;
    case Pane::AccountSet: return RzStatusPane2;
    case Pane::Branch: return RzStatusPane4;
    }
    return nullptr;
}

void TForm1::message(const QString& text, int ms) { statusBar()->showMessage(text, ms); }

// Goes through the form's own close(), so a form with unsaved input can still ask or refuse. The
// close button of a tab and a double click on the tab bar both end here.
void TForm1::closeActivePage()
{
    if (QWidget* form = activeDockForm()) form->close();
}

void TForm1::TabClose() { closeActivePage(); }

void TForm1::jylc() { U_Public::OpenGuarded(tp::Rights::BusinessHistory, tp::forms::TFzhcx); }

// Handles two things for the whole window: a double click on the tab bar closes the current page,
// and Esc goes to the current page's form or, on the navigation page, starts the exit. Returning
// true stops the event, so the control with the focus does not receive that Esc. Everything else
// passes on unchanged.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == AdvPageControl1->tabBar()) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            closeActivePage(); // nothing on the navigation page
            return true;
        }
    }
    // The sendEvent below passes through this same filter. Without the flag the forwarded Esc
    // would be caught again and sent on without end.
    if (event->type() == QEvent::KeyPress && !m_forwardingEsc) {
        auto* ke = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // The cast rejects receivers that are not widgets, such as the QWindow that may see the
        // key first. Other top-level windows keep their own Esc, and an open popup or modal dialog
        // must get the key to close itself.
        if (ke->key() == Qt::Key_Escape && w && w->window() == this && !QApplication::activePopupWidget() &&
            !QApplication::activeModalWidget()) {
            if (AdvPageControl1->currentIndex() <= 0) {
                close(); // the quit question
            } else if (QWidget* form = activeDockForm()) {
                m_forwardingEsc = true;
                // Sent to the form itself and not to its focused control, so the form's own key
                // handling decides what Esc means.
                QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text());
                QCoreApplication::sendEvent(form, &copy);
                // With TApplication as the application object, an exception in the form's handler
                // is caught in notify, inside sendEvent, so this reset is still reached.
                m_forwardingEsc = false;
            }
            // Swallowed even when the current page has no form, so that Esc has no side effect
            // there.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// timers

void TForm1::Timer_MrtxTimer()
{
    Timer_Mrtx->stop();
    FormRegistry::open(tp::forms::TF_Remind);
}

// Opens the greeting for the given day and returns it, or null when no festival falls on it.
// Taking the day as a parameter lets a caller ask for a date other than today.
TF_Image_res* TForm1::ShowFestival(const QDate& day)
{
    const int n = U_Public::FestivalEntry(day);
    if (n == 0) return nullptr;
    // Has no parent and is owned by nobody here: it deletes itself on closing, so a caller that
    // keeps the returned pointer should hold it in a QPointer.
    auto* w = new TF_Image_res;
    w->showPicture(n);
    w->show();
    return w;
}

void TForm1::Timer_jrtxTimer()
{
    Timer_jrtx->stop();
    ShowFestival(QDate::currentDate());
}

void TForm1::Timer5Timer()
{
    Timer5->stop();
    // Tested again because a change of account set may have altered the flag since FormCreate
    // started the timer.
    if (U_Public::hysr_SMS) FormRegistry::open(tp::forms::Send_Hysr);
}

// ---------------------------------------------------------------------------------------------

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Passes each event on and catches what a handler throws. Qt does not support exceptions
// travelling through its event loop, so one that got past this point could end the program.
bool TApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        // The normal way out; the code after the handlers runs only when something was thrown.
        return QApplication::notify(receiver, event);
    } catch (const tp::Exception& e) {
        // The text is only stored here and shown after the handlers, so the message box, which
        // runs an event loop of its own, does not do so inside a catch block.
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("未知错误");
    }
    // the last-resort filter: shown (or dropped), and the program goes on
    if (Form1) Form1->ApplicationEvents1Exception(message);
    else if (!message.contains(QLatin1String("Dataset not in edit or insert mode")))
        tp::Msg::Box(message, U_Public::ProductShortTitle, QMessageBox::Ok, QMessageBox::Critical);
    // Reports the event as not handled, since its handler did not finish.
    return false;
}
