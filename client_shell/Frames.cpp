/*
 * Builds the navigation frames of the main window's first page from tables of ShellRow and turns
 * each click into an opened form, a pressed control or a message. A frame's constructor passes its
 * rows to addTiles and addLinks, which create the button and hand it with its row to bind. A click
 * then goes through RunRow, which tests the right where the row has one of its own to test.
 * Controls refer to each other by object name and are looked up at click time, so the order in
 * which frames are built does not matter for clicks. Enabled states do depend on it:
 * finishBindings copies them from the pressed controls and needs all of those to exist.
 */
#include "Frames.h"
#include "F_Main.h"
#include "FormNames.h"
#include "U_Public_Session.h"
#include "server_access/MsgService.h"

#include <QAbstractButton>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace U_Public {

// The rights test comes before the registry is asked, so a refused user causes neither the form to
// open nor the prepare step to run. A default Item has group 0 and skips the test.
void OpenGuarded(tp::Rights::Item right, const QString& form, const FormRegistry::Prepare& prepare)
{
    // The group is compared first, so CheckRight is not called for rows that carry no right.
    if (right.group > 0 && !CheckRight(right)) return;
    FormRegistry::open(form, prepare);
}

// The page name is captured by value because the returned step runs later, when the form exists
// and the caller's string may be gone.
FormRegistry::Prepare HideTabOf(const QString& pageName)
{
    return [pageName](QWidget* form) {
        QWidget* page = form->findChild<QWidget*>(pageName);
        // A form without that page is left as it is.
        if (!page) return;
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
            // A form may hold several tab widgets, and indexOf gives -1 for those that do not
            // contain the page. The tab is hidden rather than removed, so the indexes of the other
            // tabs stay the same.
            const int i = tabs->indexOf(page);
            if (i >= 0) tabs->setTabVisible(i, false);
        }
    };
}

// Packs a property name and value into a step for later. SetProperty("zt", 6) sets zt to 6 on the
// form it is run with.
FormRegistry::Prepare SetProperty(const char* name, const QVariant& value)
{
    // A deep copy of the name, since the step may run after the caller's pointer has become
    // invalid.
    const QByteArray n(name);
    return [n, value](QWidget* form) { form->setProperty(n.constData(), value); };
}

// Resolves a path to a live control. "F_Setup1.AdvShapeButton1" has its dot at 8, so "F_Setup1" is
// searched for in the main window and "AdvShapeButton1" inside it; the scope passed in is then
// ignored. "Label8" has no dot and is searched for in the given scope.
QObject* ShellControl(const QString& path, const QWidget* scope)
{
    const int dot = path.indexOf(u'.');
    if (dot >= 0) {
        // Without a main window a dotted path cannot be resolved; callers treat the null as "no
        // such control".
        if (!Form1) return nullptr;
        scope = Form1->findChild<QWidget*>(path.left(dot));
    }
    // Covers both a missing frame and a plain name passed without a scope.
    if (!scope) return nullptr;
    // Without a dot, dot is -1 and mid(0) returns the whole path, so one line serves both forms.
    const QString name = path.mid(dot + 1);
    // Buttons are tried before actions, so a button wins if both carry the name. The action lookup
    // is what finds menu items such as N3 of the stock frame.
    if (auto* b = scope->findChild<QAbstractButton*>(name)) return b;
    return scope->findChild<QAction*>(name);
}

// A row does one thing only, tried in the order press, message, form. Whatever stands later in
// that order is ignored when an earlier one is set.
void RunRow(const ShellRow& row, const QWidget* scope)
{
    // The row's own right is not tested here, because the pressed control runs its own row with
    // its own test. A right entered in a press row would therefore have no effect.
    if (row.press) {
        QObject* t = ShellControl(QString::fromLatin1(row.press), scope);
        // click() does nothing on a disabled button, so the pressed control's enabled state holds
        // for this path too. A null target fails both casts and the click ends quietly.
        if (auto* b = qobject_cast<QAbstractButton*>(t)) b->click();
        else if (auto* a = qobject_cast<QAction*>(t)) a->trigger();
        return;
    }
    if (row.message) {
        // With group 0 the message is shown to everyone; otherwise only after CheckRight accepts.
        if (row.right.group == 0 || CheckRight(row.right)) tp::Msg::Info(QString::fromUtf8(row.message));
        return;
    }
    if (!row.form.isEmpty()) OpenGuarded(row.right, row.form, row.prepare);
}

// For a press row the form names are copied from the pressed control as they are now, so that
// control has to be bound before this call. A row with only a message leaves the control's enabled
// state alone.
void BindRowEnabled(QObject* control, const ShellRow& row, const QWidget* scope)
{
    if (!row.form.isEmpty()) {
        FormRegistry::bindEnabled(control, row.form);
    } else if (row.press) {
        const QStringList names = FormRegistry::boundNames(ShellControl(QString::fromLatin1(row.press), scope));
        if (!names.isEmpty()) FormRegistry::bindEnabled(control, names);
    }
}

} // namespace U_Public

namespace {

// The last two characters of a caption make the tile's picture.
QString glyphOf(const QString& text) { return text.size() <= 2 ? text : text.right(2); }

// Null becomes a null string, so table rows may leave out the hint and the tile simply has no tool
// tip.
QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

} // namespace

// ---------------------------------------------------------------------------------------------

TNavFrame::TNavFrame(const QString& name, FramesArt::Area area, bool withLinks, QWidget* parent)
    : QFrame(parent), m_area(area)
{
    // This is the name that paths like "F_Sale1.Label3" start with; changing it breaks the rows of
    // other frames that point here.
    setObjectName(name);
    // A child widget does not paint its own background by default, so without this the palette
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfb));
    setPalette(pal);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // Tiles are parented through this pointer and not through RzPanel1, because the repair frame
    // later clears RzPanel1.
    m_tilePanel = RzPanel1;
    m_tiles = new QGridLayout(RzPanel1);
    m_tiles->setSpacing(18);

    auto* row = new QHBoxLayout;
    // Together with the stretch added at the end of the row this keeps the panels centred
    // horizontally, however wide the page is.
    row->addStretch(1);
    row->addWidget(RzPanel1, 0, Qt::AlignTop);
    // Without links RzPanel2 and m_links stay null, so a frame built this way must not call
    // addLinks or link.
    if (withLinks) {
        RzPanel2 = new QFrame(this);
        RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
        static_cast<QFrame*>(RzPanel2)->setFrameShape(QFrame::StyledPanel);
        m_links = new QVBoxLayout(RzPanel2);
        m_links->setSpacing(4);
        row->addSpacing(40);
        row->addWidget(RzPanel2, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    auto* v = new QVBoxLayout(this);
    // four rows of tiles keep to the page a maximised window leaves on a 768-line screen
    v->setContentsMargins(12, 24, 2, 12);
    v->addLayout(row);
    v->addStretch(1);
}

// Searches buttons only; menu actions have to be looked up through ShellControl.
QAbstractButton* TNavFrame::control(const QString& name) const { return findChild<QAbstractButton*>(name); }

// Places each new tile in the next free cell of a grid four columns wide, so the order of calls is
// the order on screen and the number in the object name plays no part.
QToolButton* TNavFrame::tile(const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(m_tilePanel);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // The picture is drawn from the end of the caption, so "采购入库" shows "入库" in the colour of the
    // frame's area.
    b->setIcon(FramesArt::tileIcon(glyphOf(text), FramesArt::areaColor(m_area), 64));
    b->setIconSize(QSize(64, 64));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // One size for every tile keeps the columns even, whatever the length of the caption.
    b->setFixedSize(112, 100);
    b->setCursor(Qt::PointingHandCursor);
    // With m_tileCount at 5 the tile lands in row 1, column 1; the ninth tile, count 8, starts row
    // 2.
    m_tiles->addWidget(b, m_tileCount / 4, m_tileCount % 4);
    ++m_tileCount;
    return b;
}

// Needs the link panel, so the frame must have been built with withLinks set.
QAbstractButton* TNavFrame::link(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, RzPanel2);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // The disabled colour is what tells the user that a link cannot be used, since a borderless
    // button gives no other sign.
    b->setStyleSheet(QStringLiteral("QPushButton{color:#1565c0;text-align:left;border:none;padding:2px 8px;}"
                                    "QPushButton:hover{text-decoration:underline;}"
                                    "QPushButton:disabled{color:#9e9e9e;}"));
    m_links->addWidget(b);
    return b;
}

// Each row is created and bound in one go. A row may press a control further down the table,
// because the press path is not resolved yet at this point.
void TNavFrame::addTiles(std::initializer_list<ShellRow> rows)
{
    for (const ShellRow& r : rows) bind(tile(text(r.name), text(r.caption), text(r.hint)), r);
}

void TNavFrame::addLinks(std::initializer_list<ShellRow> rows)
{
    for (const ShellRow& r : rows) bind(link(text(r.name), text(r.caption)), r);
    // The stretch pushes the links to the top of the panel. It is added on every call, so links of
    // a second call would end up below the gap; pass all links of a frame at once.
    m_links->addStretch(1);
}

// Connects a button to its row: the enabled state follows the row's form, and the click runs the
// row.
void TNavFrame::bind(QAbstractButton* b, const ShellRow& row)
{
    if (!row.form.isEmpty()) FormRegistry::bindEnabled(b, row.form);
    if (row.press) {
        const QString path = QString::fromLatin1(row.press);
        // A lookup is stored instead of a pointer because the target may not exist yet. In the
        // stock frame the tile AdvShapeButton6 presses Label8, which is only created afterwards by
        // addLinks.
        m_pressBindings.append({b, [this, path] { return U_Public::ShellControl(path, this); }});
    }
    // The row is copied into the handler because the initializer list ends with the constructor.
    // Its char pointers stay valid since the tables use string literals. A row without form, press
    // or message gets no handler at all.
    if (row.press || row.message || !row.form.isEmpty())
        connect(b, &QAbstractButton::clicked, this, [this, row] { U_Public::RunRow(row, this); });
}

// Gives press buttons the form names of their targets. Targets that open a form themselves are
// settled in the first round; if A presses B and B presses C, A may have to wait for a later
// round, until B has its names. A chain running through another frame also needs that frame's
// bindings finished first.
void TNavFrame::finishBindings()
{
    // a control that presses another follows that one's form (chains resolve in a few rounds)
    for (int round = 0; round < 3; ++round)
        for (const PressBinding& p : m_pressBindings)
            if (QObject* t = p.target()) {
                // Empty while the target is not bound yet; the button then keeps its present state
                // and is tried again in the next round.
                const QStringList names = FormRegistry::boundNames(t);
                if (!names.isEmpty()) FormRegistry::bindEnabled(p.button, names);
            }
}

// ---------------------------------------------------------------------------------------------
// The frames' tables: one row per control, in the order they are laid out.

using namespace tp::forms;
using U_Public::HideTabOf;
using U_Public::SetProperty;

// Nine tiles make two full grid rows and one tile in the third. Press rows leave right and form
// empty, because both belong to the control they press.
TF_Purchase::TF_Purchase(QWidget* parent) : TNavFrame(QStringLiteral("F_Purchase1"), FramesArt::Area::Purchase, true, parent)
{
    addTiles({
        {"AdvShapeButton1", "采购入库", "采购入库", tp::Rights::ReceiptAdd, TF_P_Purchase},
        {"AdvShapeButton2", "采购退货", "采购退货", tp::Rights::PurchaseReturnAdd, TF_P_TH},
        {"AdvShapeButton3", "进退货查询", "进退货查询", tp::Rights::PurchaseQuery, TF_P_RKTH},
        {"AdvShapeButton4", "付款分析", "付款分析", tp::Rights::SupplierAccounts, TF_FK},
        {"AdvShapeButton9", "采购订单", "采购订单", tp::Rights::PurchaseOrderAdd, TF_p_DD},
        {"AdvShapeButton10", "库存查询", nullptr, {}, {}, "AdvPanel1.AdvShapeButton3"},
        {"AdvShapeButton6", "商品设置", "商品设置", {}, {}, "F_Setup1.AdvShapeButton1"},
        {"AdvShapeButton7", "供货商设置", "供货商设置", {}, {}, "F_Setup1.AdvShapeButton3"},
        {"AdvShapeButton8", "员工设置", "员工设置", {}, {}, "F_Setup1.AdvShapeButton6"},
    });
    // Label3 and Label4 press this frame's own tiles, so the tile's right and form stay in one
    // place. Label12 opens the same form as Label15 of the sales frame, with zt 6 instead of 7.
    // Its two nullptr entries skip press and message to reach the prepare step.
    addLinks({
        {"Label1", "采购汇总报表", nullptr, tp::Rights::PurchaseSummary, TF_P_cghz},
        {"Label2", "供货商商品销售查询", nullptr, tp::Rights::SupplierGoodsSales, TF_p_ghsspxs},
        {"Label3", "采购或退货查询", nullptr, {}, {}, "AdvShapeButton3"},
        {"Label4", "供货商往来账务", nullptr, {}, {}, "AdvShapeButton4"},
        {"Label5", "供货商事件跟踪", nullptr, tp::Rights::SupplierEvents, TF_p_ghssjgz},
        {"Label6", "商品进价分析", nullptr, tp::Rights::PurchasePriceAnalysis, TF_p_jjfx},
        {"Label7", "商品进货月分析", nullptr, tp::Rights::PurchaseMonthAnalysis, TF_p_jhyfx},
        {"Label8", "经营历程", nullptr, tp::Rights::BusinessHistory, TFzhcx}, // the business history, as the main window opens it
        {"Label9", "供货商价保", nullptr, tp::Rights::PriceProtection, TF_Ghsjb},
        {"Label10", "供货商串号库存情况", nullptr, tp::Rights::SupplierSerialStock, TF_ghschkc},
        {"Label11", "供货商串号销售情况", nullptr, tp::Rights::SupplierSerialSales, TF_ghschxsqk},
        {"Label12", "临时保存记录", nullptr, tp::Rights::PurchaseOrderQuery, TF_Temp_dj, nullptr, nullptr, SetProperty("zt", 6)},
    });
}

// Other frames reach into this one by name: the member frame's Label9 presses "F_Sale1.Label3".
// Keep the object name with the row when rows are moved or renumbered.
TF_Sale::TF_Sale(QWidget* parent) : TNavFrame(QStringLiteral("F_Sale1"), FramesArt::Area::Sale, true, parent)
{
    // The ten tiles fill rows of 4, 4 and 2 in table order, so AdvShapeButton11 stands sixth, in
    // row 1, column 1.
    addTiles({
        {"AdvShapeButton1", "商品销售", "商品销售", tp::Rights::SaleAdd, TF_S_XS},
        {"AdvShapeButton2", "销售退货", "销售退货", tp::Rights::SalesReturnAdd, TF_S_XSTH},
        {"AdvShapeButton3", "销售查询", "销售查询", tp::Rights::SalesQuery, TF_S_XS_TH},
        {"AdvShapeButton4", "收款分析", "收款分析", tp::Rights::CustomerAccounts, TF_SK},
        {"AdvShapeButton5", "销售换货", "销售换货", tp::Rights::Exchange, TF_S_HH},
        {"AdvShapeButton11", "销售订单", "销售订单", tp::Rights::SalesOrderAdd, TF_S_DD},
        {"AdvShapeButton8", "借货管理", "商品设置", tp::Rights::Loans, TF_khjh},
        {"AdvShapeButton9", "维修管理", "客户设置"}, // has no action
        {"AdvShapeButton12", "库存查询", "库存查询", {}, {}, "AdvPanel1.AdvShapeButton3"},
        {"AdvShapeButton7", "促销方案", "促销方案", {}, {}, "F_Setup1.AdvShapeButton9"},
    });
    // Label15 sets zt to 7 on the form it shares with the purchase frame.
    addLinks({
        {"Label1", "商品销售跟踪分析", nullptr, tp::Rights::GoodsSalesTrack, TF_spxsfx},
        {"Label2", "客户销售跟踪分析", nullptr, tp::Rights::CustomerSalesTrack, TF_s_khxsfx},
        {"Label3", "会员销售跟踪分析", nullptr, tp::Rights::MemberSalesTrack, TF_hygztj},
        {"Label4", "客户事件跟踪", nullptr, tp::Rights::CustomerEvents, TF_s_khsjgz},
        {"Label5", "客户销售能力排行", nullptr, tp::Rights::CustomerRanking, TF_s_khxfnl},
        {"Label6", "员工销售能力和提成", nullptr, tp::Rights::EmployeeSales, TF_s_ygxsfx},
        {"Label7", "经营历程", nullptr, tp::Rights::BusinessHistory, TFzhcx},
        {"Label8", "滞销商品查询", nullptr, tp::Rights::SlowSellers, TF_s_zxsptj},
        {"Label9", "销售日报", nullptr, tp::Rights::SalesDaily, TF_s_xsrb},
        {"Label10", "销售月报", nullptr, tp::Rights::SalesMonthly, TF_s_xsyb},
        {"Label11", "商品销售月分析", nullptr, tp::Rights::GoodsSalesMonth, TF_s_xsyfx},
        {"Label12", "销售汇总报表", nullptr, tp::Rights::SalesSummary, TF_s_xshz},
        {"Label13", "串号变动查询", nullptr, tp::Rights::SerialChanges, TF_chcx},
        {"Label14", "前台POS销售查询", nullptr, tp::Rights::TillSalesQuery, TF_POS_xscx},
        {"Label15", "临时保存记录", nullptr, tp::Rights::SalesOrderQuery, TF_Temp_dj, nullptr, nullptr, SetProperty("zt", 7)},
    });
}

// Differs from the other frames in its first tile, whose click depends on a setting. The menu and
// that tile are therefore built by hand before the tables are added.
TF_KC::TF_KC(QWidget* parent) : TNavFrame(QStringLiteral("F_KC1"), FramesArt::Area::Stock, true, parent)
{
    // the transfer tile offers transfer, approval and query when transfers are approved
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Gives a menu item the same treatment as a table row: a name for ShellControl, the enabled
    // state of its form, and RunRow on trigger. The row is copied into the handler because each
    // call passes a temporary.
    auto item = [this](const ShellRow& r) {
        QAction* a = PopupMenu1->addAction(text(r.caption));
        a->setObjectName(text(r.name));
        U_Public::BindRowEnabled(a, r, this);
        connect(a, &QAction::triggered, this, [this, r] { U_Public::RunRow(r, this); });
        return a;
    };
    N1 = item({"N1", "库存调拨", nullptr, tp::Rights::TransferAdd, TF_KC_Change});
    N2 = item({"N2", "调拨审核", nullptr, tp::Rights::TransferApprove, TF_Kc_ChangeSh});
    N3 = item({"N3", "调拨查询", nullptr, tp::Rights::TransferQuery, TF_KC_ChangeCX});

    // Created before addTiles so that it takes the first cell; the six tiles of the table continue
    // from row 0, column 1.
    QToolButton* b1 = tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("库存调拨"), QStringLiteral("库存调拨"));
    // Bound to all three forms, since the click can lead to any of them through the menu.
    FormRegistry::bindEnabled(b1, {TF_KC_Change, TF_Kc_ChangeSh, TF_KC_ChangeCX});
    connect(b1, &QAbstractButton::clicked, this, [this, b1] {
        // The setting is read at every click, so a change takes effect without rebuilding the
        // frame. The menu opens at the tile's lower left corner. Otherwise N1 is triggered, which
        // runs its row with the transfer right, just as choosing it in the menu would.
        if (U_Public::Setup_Kcdb) PopupMenu1->popup(b1->mapToGlobal(QPoint(0, b1->height())));
        else N1->trigger();
    });
    addTiles({
        {"AdvShapeButton2", "商品报损", "商品报损", tp::Rights::LossAdd, TF_Bsd},
        {"AdvShapeButton3", "商品报溢", "商品报溢", tp::Rights::GainAdd, TF_Byd},
        {"AdvShapeButton4", "库存盘点", "库存盘点", tp::Rights::StocktakeEntry, TF_KcPd},
        {"AdvShapeButton5", "串号变更", "拆分商品", tp::Rights::SerialChange, TF_chbg},
        {"AdvShapeButton6", "库存报警", "捆绑商品", {}, {}, "Label8"},
        {"AdvShapeButton7", "库存查询", "库存查询", {}, {}, "AdvPanel1.AdvShapeButton3"},
    });
    // Label1 presses N3, which is an action and not a button; it is found because the menu is a
    // child of this frame.
    addLinks({
        {"Label1", "库存调拨查询", nullptr, {}, {}, "N3"},
        {"Label2", "报损报溢查询", nullptr, tp::Rights::LossGainQuery, TF_BsByCX},
        {"Label3", "串号库存情况", nullptr, tp::Rights::SerialStock, TF_kc_chkcqk},
        {"Label4", "串号变更", nullptr, {}, {}, "AdvShapeButton5"},
        {"Label5", "库存分布情况", nullptr, tp::Rights::StockDistribution, TF_kc_kcfbqk},
        {"Label6", "进销存变动情况", nullptr, tp::Rights::StockFlow, TF_kc_jxcbdqk},
        {"Label7", "库存综合查询", nullptr, {}, {}, "AdvPanel1.AdvShapeButton3"},
        {"Label8", "库存报警", nullptr, tp::Rights::StockAlarm, TF_KC_BJ},
    });
}

// Tiles with an empty right, such as AdvShapeButton4, open their form with no test in this layer.
TF_hygl::TF_hygl(QWidget* parent) : TNavFrame(QStringLiteral("F_hygl1"), FramesArt::Area::Member, true, parent)
{
    addTiles({
        {"AdvShapeButton1", "会员类型设置", nullptr, tp::Rights::MemberTypes, TF_member_hylx},
        {"AdvShapeButton2", "积分方案设置", nullptr, tp::Rights::PointsScheme, TF_member_jffa},
        {"AdvShapeButton3", "会员IC卡设置", nullptr, {}, TF_ic},
        {"AdvShapeButton4", "会员信息", nullptr, {}, TF_Member},
        {"AdvShapeButton5", "会员储值管理", nullptr, tp::Rights::StoredValue, TF_member_hycz},
        {"AdvShapeButton6", "会员积分管理", nullptr, tp::Rights::PointsManagement, TF_member_hyjf},
        {"AdvShapeButton7", "会员消费统计", nullptr, {}, {}, "Label8"},
    });
    // Label1 and Label2 open the same forms under the same rights as the tiles AdvShapeButton5 and
    // AdvShapeButton6, but with the page TabSheet1 hidden. Label9 depends on the sales frame being
    // present in the main window.
    addLinks({
        {"Label1", "会员储值统计", nullptr, tp::Rights::StoredValue, TF_member_hycz, nullptr, nullptr, HideTabOf(QStringLiteral("TabSheet1"))},
        {"Label2", "会员积分查询", nullptr, tp::Rights::PointsManagement, TF_member_hyjf, nullptr, nullptr, HideTabOf(QStringLiteral("TabSheet1"))},
        {"Label8", "会员消费统计", nullptr, tp::Rights::MemberSpending, TF_MemberXF},
        {"Label9", "会员销售跟踪分析", nullptr, {}, {}, "F_Sale1.Label3"},
    });
}

// Tiles only, one full row of four; there is no link panel, so RzPanel2 stays null.
TF_Money::TF_Money(QWidget* parent) : TNavFrame(QStringLiteral("F_Money1"), FramesArt::Area::Money, false, parent)
{
    addTiles({
        {"AdvShapeButton1", "费用支出", "费用支出", tp::Rights::ExpenseAdd, TF_Money_Out},
        {"AdvShapeButton2", "其它收入", "其它收入", tp::Rights::IncomeAdd, TF_Money_In},
        {"AdvShapeButton3", "现金银行", "现金银行", tp::Rights::CashBank, TF_Money_Yh},
        {"AdvShapeButton4", "经营情况表", "经营情况表", tp::Rights::OperatingStatement, TF_Money_Jyqk},
    });
}

TF_Wxgl::TF_Wxgl(QWidget* parent) : TNavFrame(QStringLiteral("F_Wxgl1"), FramesArt::Area::Repair, false, parent)
{
    // the repair frame keeps its tiles in RzPanel2
    RzPanel1->setObjectName(QStringLiteral("RzPanel2"));
    // RzPanel2 is free for this because the frame is built without links. The tiles still land in
    // the right widget, as tile() works through m_tilePanel.
    RzPanel2 = RzPanel1;
    // Cleared so that the one panel is not reachable under both names.
    RzPanel1 = nullptr;
    // The position follows the table and not the number: AdvShapeButton4 is the seventh row and so
    // stands in row 1, column 2.
    addTiles({
        {"AdvShapeButton1", "维修登记", nullptr, tp::Rights::RepairIntake, TF_Wx_Wxdj},
        {"AdvShapeButton2", "返厂(维修点)维修登记", nullptr, tp::Rights::RepairToFactory, TF_Wx_Fcwx},
        {"AdvShapeButton3", "送厂返回", nullptr, tp::Rights::RepairFromFactory, TF_Wx_Scfh},
        {"AdvShapeButton5", "维修估价", nullptr, tp::Rights::RepairEstimate, TF_Wx_Gjpg},
        {"AdvShapeButton6", "维修派工", nullptr, tp::Rights::RepairDispatch, TF_Wx_Pg},
        {"AdvShapeButton7", "维修完成", nullptr, tp::Rights::RepairDone, TF_Wx_Wxwc},
        {"AdvShapeButton4", "取机结算", nullptr, tp::Rights::RepairPickup, TF_Wx_Khqj},
        {"AdvShapeButton8", "维修项目", nullptr, tp::Rights::RepairItems, TF_Wx_Wxxm},
        {"AdvShapeButton9", "维修点设置", nullptr, tp::Rights::RepairPoints, TF_Wx_Wxd},
        {"AdvShapeButton10", "维修结算查询", nullptr, tp::Rights::RepairSettlementQuery, TF_Wx_Wxjscx},
        {"AdvShapeButton11", "员工维修统计", nullptr, tp::Rights::RepairEmployeeStats, TF_Wx_Ygwxtj},
    });
}

// Sixteen tiles fill four rows exactly. Purchase and sales rows press AdvShapeButton1, 3, 6 and 9
// of this frame by name, so those names must stay with their forms.
TF_Setup::TF_Setup(QWidget* parent) : TNavFrame(QStringLiteral("F_Setup1"), FramesArt::Area::Setup, false, parent)
{
    // the same promotions window, on its page "买一送一设置"
    const FormRegistry::Prepare buyOneGetOne = [](QWidget* form) {
        // Index 1 is the second page of the first tab widget found; a form without one is left
        // unchanged.
        if (auto* pages = form->findChild<QTabWidget*>()) pages->setCurrentIndex(1);
    };
    // AdvShapeButton9 and AdvShapeButton11 share form and right and differ only in the prepare
    // step. The backup and restore tiles have no form: after the rights test they only show their
    // message.
    addTiles({
        {"AdvShapeButton1", "商品设置", nullptr, tp::Rights::GoodsView, TF_Part},
        {"AdvShapeButton3", "供货商设置", nullptr, tp::Rights::Suppliers, TF_Set_Provide},
        {"AdvShapeButton4", "客户设置", nullptr, tp::Rights::Customers, TF_Set_Customer},
        {"AdvShapeButton5", "仓库设置", nullptr, tp::Rights::Warehouses, TF_Set_WareHouse},
        {"AdvShapeButton6", "员工设置", nullptr, tp::Rights::Employees, TF_Set_Personnel},
        {"AdvShapeButton7", "操作员设置", nullptr, tp::Rights::Operators, TF_Set_Use},
        {"AdvShapeButton8", "其它设置", nullptr, {}, TF_Set_Other},
        {"AdvShapeButton9", "促销方案", nullptr, tp::Rights::Promotions, TF_cxfa},
        {"AdvShapeButton10", "期初建账", nullptr, tp::Rights::OpeningBalances, TF_PartBegin},
        {"AdvShapeButton11", "买一送一", nullptr, tp::Rights::Promotions, TF_cxfa, nullptr, nullptr, buyOneGetOne},
        {"AdvShapeButton12", "参数设置", nullptr, tp::Rights::Parameters, TF_Set_Parameter},
        {"AdvShapeButton13", "数据备份", nullptr, tp::Rights::Backup, {}, nullptr, "请使用数据服务端备份数据库！"},
        {"AdvShapeButton14", "数据恢复", nullptr, tp::Rights::Restore, {}, nullptr, "请使用数据服务端恢复数据库！"},
        {"AdvShapeButton15", "报表设计", nullptr, tp::Rights::ReportSetup, TF_Report},
        {"AdvShapeButton16", "付款方式", nullptr, tp::Rights::Settlements, TF_Set_Settlement},
        {"AdvShapeButton17", "查看日志", nullptr, tp::Rights::LogView, TF_Log},
    });
}
