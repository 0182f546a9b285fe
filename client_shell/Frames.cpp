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

void OpenGuarded(int g, int n, const QString& form, const FormRegistry::Prepare& prepare)
{
    if (g > 0 && !CheckRight(g, n)) return;
    FormRegistry::open(form, prepare);
}

FormRegistry::Prepare HideTabOf(const QString& pageName)
{
    return [pageName](QWidget* form) {
        QWidget* page = form->findChild<QWidget*>(pageName);
        if (!page) return;
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
            const int i = tabs->indexOf(page);
            if (i >= 0) tabs->setTabVisible(i, false);
        }
    };
}

FormRegistry::Prepare SetProperty(const char* name, const QVariant& value)
{
    const QByteArray n(name);
    return [n, value](QWidget* form) { form->setProperty(n.constData(), value); };
}

} // namespace U_Public

namespace {

QAbstractButton* toolbarStockButton() { return Form1 ? Form1->AdvShapeButton3 : nullptr; }

QAbstractButton* setupButton(const char* name)
{
    return Form1 && Form1->F_Setup1 ? Form1->F_Setup1->control(QString::fromLatin1(name)) : nullptr;
}

// The last two characters of a caption make the tile's picture.
QString glyphOf(const QString& text) { return text.size() <= 2 ? text : text.right(2); }

} // namespace

// ---------------------------------------------------------------------------------------------

TNavFrame::TNavFrame(const QString& name, FramesArt::Area area, bool withLinks, QWidget* parent)
    : QFrame(parent), m_area(area)
{
    setObjectName(name);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfb));
    setPalette(pal);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    m_tiles = new QGridLayout(RzPanel1);
    m_tiles->setSpacing(18);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(RzPanel1, 0, Qt::AlignTop);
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
    v->setContentsMargins(12, 40, 2, 12);
    v->addLayout(row);
    v->addStretch(1);
}

QAbstractButton* TNavFrame::control(const QString& name) const { return findChild<QAbstractButton*>(name); }

QToolButton* TNavFrame::tileIn(QWidget* panel, QGridLayout* grid, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(FramesArt::tileIcon(glyphOf(text), FramesArt::areaColor(m_area), 64));
    b->setIconSize(QSize(64, 64));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(112, 100);
    b->setCursor(Qt::PointingHandCursor);
    grid->addWidget(b, m_tileCount / 4, m_tileCount % 4);
    ++m_tileCount;
    return b;
}

QToolButton* TNavFrame::tile(const QString& name, const QString& text, const QString& hint)
{
    return tileIn(RzPanel1, m_tiles, name, text, hint);
}

QAbstractButton* TNavFrame::link(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, RzPanel2);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{color:#1565c0;text-align:left;border:none;padding:2px 8px;}"
                                    "QPushButton:hover{text-decoration:underline;}"
                                    "QPushButton:disabled{color:#9e9e9e;}"));
    m_links->addWidget(b);
    return b;
}

void TNavFrame::guard(QAbstractButton* b, int g, int n, const QString& form, FormRegistry::Prepare prepare)
{
    FormRegistry::bindEnabled(b, form);
    connect(b, &QAbstractButton::clicked, this, [g, n, form, prepare] { U_Public::OpenGuarded(g, n, form, prepare); });
}

void TNavFrame::press(QAbstractButton* b, std::function<QAbstractButton*()> target)
{
    m_pressBindings.append({b, target});
    connect(b, &QAbstractButton::clicked, this, [target] {
        if (QAbstractButton* t = target()) t->click();
    });
}

void TNavFrame::press(QAbstractButton* b, const QString& sameFrameControl)
{
    press(b, [this, sameFrameControl] { return control(sameFrameControl); });
}

void TNavFrame::finishBindings()
{
    // a control that presses another follows that one's form (chains resolve in a few rounds)
    for (int round = 0; round < 3; ++round)
        for (const PressBinding& p : m_pressBindings)
            if (QAbstractButton* t = p.target()) {
                const QStringList names = FormRegistry::boundNames(t);
                if (!names.isEmpty()) FormRegistry::bindEnabled(p.button, names);
            }
}

// ---------------------------------------------------------------------------------------------

TF_Purchase::TF_Purchase(QWidget* parent) : TNavFrame(QStringLiteral("F_Purchase1"), FramesArt::Area::Purchase, true, parent)
{
    guard(tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("采购入库"), QStringLiteral("采购入库")), 2, 1, tp::forms::TF_P_Purchase);
    guard(tile(QStringLiteral("AdvShapeButton2"), QStringLiteral("采购退货"), QStringLiteral("采购退货")), 2, 3, tp::forms::TF_P_TH);
    guard(tile(QStringLiteral("AdvShapeButton3"), QStringLiteral("进退货查询"), QStringLiteral("进退货查询")), 2, 5, tp::forms::TF_P_RKTH);
    guard(tile(QStringLiteral("AdvShapeButton4"), QStringLiteral("付款分析"), QStringLiteral("付款分析")), 2, 6, tp::forms::TF_FK);
    guard(tile(QStringLiteral("AdvShapeButton9"), QStringLiteral("采购订单"), QStringLiteral("采购订单")), 2, 12, tp::forms::TF_p_DD);
    press(tile(QStringLiteral("AdvShapeButton10"), QStringLiteral("库存查询")), toolbarStockButton);
    press(tile(QStringLiteral("AdvShapeButton6"), QStringLiteral("商品设置"), QStringLiteral("商品设置")), [] { return setupButton("AdvShapeButton1"); });
    press(tile(QStringLiteral("AdvShapeButton7"), QStringLiteral("供货商设置"), QStringLiteral("供货商设置")), [] { return setupButton("AdvShapeButton3"); });
    press(tile(QStringLiteral("AdvShapeButton8"), QStringLiteral("员工设置"), QStringLiteral("员工设置")), [] { return setupButton("AdvShapeButton6"); });

    guard(link(QStringLiteral("Label1"), QStringLiteral("采购汇总报表")), 2, 18, tp::forms::TF_P_cghz);
    guard(link(QStringLiteral("Label2"), QStringLiteral("供货商商品销售查询")), 2, 19, tp::forms::TF_p_ghsspxs);
    press(link(QStringLiteral("Label3"), QStringLiteral("采购或退货查询")), QStringLiteral("AdvShapeButton3"));
    press(link(QStringLiteral("Label4"), QStringLiteral("供货商往来账务")), QStringLiteral("AdvShapeButton4"));
    guard(link(QStringLiteral("Label5"), QStringLiteral("供货商事件跟踪")), 2, 20, tp::forms::TF_p_ghssjgz);
    guard(link(QStringLiteral("Label6"), QStringLiteral("商品进价分析")), 2, 21, tp::forms::TF_p_jjfx);
    guard(link(QStringLiteral("Label7"), QStringLiteral("商品进货月分析")), 2, 22, tp::forms::TF_p_jhyfx);
    QAbstractButton* l8 = link(QStringLiteral("Label8"), QStringLiteral("经营历程"));
    FormRegistry::bindEnabled(l8, tp::forms::TFzhcx);
    connect(l8, &QAbstractButton::clicked, this, [] {
        if (Form1) Form1->jylc();
    });
    guard(link(QStringLiteral("Label9"), QStringLiteral("供货商价保")), 2, 23, tp::forms::TF_Ghsjb);
    guard(link(QStringLiteral("Label10"), QStringLiteral("供货商串号库存情况")), 2, 24, tp::forms::TF_ghschkc);
    guard(link(QStringLiteral("Label11"), QStringLiteral("供货商串号销售情况")), 2, 25, tp::forms::TF_ghschxsqk);
    guard(link(QStringLiteral("Label12"), QStringLiteral("临时保存记录")), 2, 15, tp::forms::TF_Temp_dj, U_Public::SetProperty("zt", 6));
    m_links->addStretch(1);
}

TF_Sale::TF_Sale(QWidget* parent) : TNavFrame(QStringLiteral("F_Sale1"), FramesArt::Area::Sale, true, parent)
{
    guard(tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("商品销售"), QStringLiteral("商品销售")), 3, 1, tp::forms::TF_S_XS);
    guard(tile(QStringLiteral("AdvShapeButton2"), QStringLiteral("销售退货"), QStringLiteral("销售退货")), 3, 3, tp::forms::TF_S_XSTH);
    guard(tile(QStringLiteral("AdvShapeButton3"), QStringLiteral("销售查询"), QStringLiteral("销售查询")), 3, 5, tp::forms::TF_S_XS_TH);
    guard(tile(QStringLiteral("AdvShapeButton4"), QStringLiteral("收款分析"), QStringLiteral("收款分析")), 3, 6, tp::forms::TF_SK);
    guard(tile(QStringLiteral("AdvShapeButton5"), QStringLiteral("销售换货"), QStringLiteral("销售换货")), 3, 13, tp::forms::TF_S_HH);
    guard(tile(QStringLiteral("AdvShapeButton11"), QStringLiteral("销售订单"), QStringLiteral("销售订单")), 3, 15, tp::forms::TF_S_DD);
    guard(tile(QStringLiteral("AdvShapeButton8"), QStringLiteral("借货管理"), QStringLiteral("商品设置")), 3, 33, tp::forms::TF_khjh);
    // the tile with the hint "客户设置" has no action
    tile(QStringLiteral("AdvShapeButton9"), QStringLiteral("维修管理"), QStringLiteral("客户设置"));
    press(tile(QStringLiteral("AdvShapeButton12"), QStringLiteral("库存查询"), QStringLiteral("库存查询")), toolbarStockButton);
    press(tile(QStringLiteral("AdvShapeButton7"), QStringLiteral("促销方案"), QStringLiteral("促销方案")), [] { return setupButton("AdvShapeButton9"); });

    guard(link(QStringLiteral("Label1"), QStringLiteral("商品销售跟踪分析")), 3, 23, tp::forms::TF_spxsfx);
    guard(link(QStringLiteral("Label2"), QStringLiteral("客户销售跟踪分析")), 3, 24, tp::forms::TF_s_khxsfx);
    guard(link(QStringLiteral("Label3"), QStringLiteral("会员销售跟踪分析")), 7, 10, tp::forms::TF_hygztj);
    guard(link(QStringLiteral("Label4"), QStringLiteral("客户事件跟踪")), 3, 28, tp::forms::TF_s_khsjgz);
    guard(link(QStringLiteral("Label5"), QStringLiteral("客户销售能力排行")), 3, 25, tp::forms::TF_s_khxfnl);
    guard(link(QStringLiteral("Label6"), QStringLiteral("员工销售能力和提成")), 3, 27, tp::forms::TF_s_ygxsfx);
    QAbstractButton* l7 = link(QStringLiteral("Label7"), QStringLiteral("经营历程"));
    FormRegistry::bindEnabled(l7, tp::forms::TFzhcx);
    connect(l7, &QAbstractButton::clicked, this, [] {
        if (Form1) Form1->jylc();
    });
    guard(link(QStringLiteral("Label8"), QStringLiteral("滞销商品查询")), 3, 26, tp::forms::TF_s_zxsptj);
    guard(link(QStringLiteral("Label9"), QStringLiteral("销售日报")), 3, 29, tp::forms::TF_s_xsrb);
    guard(link(QStringLiteral("Label10"), QStringLiteral("销售月报")), 3, 30, tp::forms::TF_s_xsyb);
    guard(link(QStringLiteral("Label11"), QStringLiteral("商品销售月分析")), 3, 31, tp::forms::TF_s_xsyfx);
    guard(link(QStringLiteral("Label12"), QStringLiteral("销售汇总报表")), 3, 22, tp::forms::TF_s_xshz);
    guard(link(QStringLiteral("Label13"), QStringLiteral("串号变动查询")), 3, 34, tp::forms::TF_chcx);
    guard(link(QStringLiteral("Label14"), QStringLiteral("前台POS销售查询")), 3, 37, tp::forms::TF_POS_xscx);
    guard(link(QStringLiteral("Label15"), QStringLiteral("临时保存记录")), 3, 18, tp::forms::TF_Temp_dj, U_Public::SetProperty("zt", 7));
    m_links->addStretch(1);
}

TF_KC::TF_KC(QWidget* parent) : TNavFrame(QStringLiteral("F_KC1"), FramesArt::Area::Stock, true, parent)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("库存调拨"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("调拨审核"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1->addAction(QStringLiteral("调拨查询"));
    N3->setObjectName(QStringLiteral("N3"));
    FormRegistry::bindEnabled(N1, tp::forms::TF_KC_Change);
    FormRegistry::bindEnabled(N2, tp::forms::TF_Kc_ChangeSh);
    FormRegistry::bindEnabled(N3, tp::forms::TF_KC_ChangeCX);
    connect(N1, &QAction::triggered, this, [] { U_Public::OpenGuarded(4, 1, tp::forms::TF_KC_Change); });
    connect(N2, &QAction::triggered, this, [] { U_Public::OpenGuarded(4, 22, tp::forms::TF_Kc_ChangeSh); });
    connect(N3, &QAction::triggered, this, [] { U_Public::OpenGuarded(4, 6, tp::forms::TF_KC_ChangeCX); });

    QToolButton* b1 = tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("库存调拨"), QStringLiteral("库存调拨"));
    FormRegistry::bindEnabled(b1, {tp::forms::TF_KC_Change, tp::forms::TF_Kc_ChangeSh, tp::forms::TF_KC_ChangeCX});
    connect(b1, &QAbstractButton::clicked, this, [this, b1] {
        if (U_Public::Setup_Kcdb) PopupMenu1->popup(b1->mapToGlobal(QPoint(0, b1->height())));
        else N1->trigger();
    });
    guard(tile(QStringLiteral("AdvShapeButton2"), QStringLiteral("商品报损"), QStringLiteral("商品报损")), 4, 2, tp::forms::TF_Bsd);
    guard(tile(QStringLiteral("AdvShapeButton3"), QStringLiteral("商品报溢"), QStringLiteral("商品报溢")), 4, 3, tp::forms::TF_Byd);
    guard(tile(QStringLiteral("AdvShapeButton4"), QStringLiteral("库存盘点"), QStringLiteral("库存盘点")), 4, 4, tp::forms::TF_KcPd);
    guard(tile(QStringLiteral("AdvShapeButton5"), QStringLiteral("串号变更"), QStringLiteral("拆分商品")), 4, 16, tp::forms::TF_chbg);
    press(tile(QStringLiteral("AdvShapeButton6"), QStringLiteral("库存报警"), QStringLiteral("捆绑商品")), QStringLiteral("Label8"));
    press(tile(QStringLiteral("AdvShapeButton7"), QStringLiteral("库存查询"), QStringLiteral("库存查询")), toolbarStockButton);

    QAbstractButton* l1 = link(QStringLiteral("Label1"), QStringLiteral("库存调拨查询"));
    FormRegistry::bindEnabled(l1, tp::forms::TF_KC_ChangeCX);
    connect(l1, &QAbstractButton::clicked, this, [this] { N3->trigger(); });
    guard(link(QStringLiteral("Label2"), QStringLiteral("报损报溢查询")), 4, 7, tp::forms::TF_BsByCX);
    guard(link(QStringLiteral("Label3"), QStringLiteral("串号库存情况")), 4, 12, tp::forms::TF_kc_chkcqk);
    press(link(QStringLiteral("Label4"), QStringLiteral("串号变更")), QStringLiteral("AdvShapeButton5"));
    guard(link(QStringLiteral("Label5"), QStringLiteral("库存分布情况")), 4, 13, tp::forms::TF_kc_kcfbqk);
    guard(link(QStringLiteral("Label6"), QStringLiteral("进销存变动情况")), 4, 14, tp::forms::TF_kc_jxcbdqk);
    press(link(QStringLiteral("Label7"), QStringLiteral("库存综合查询")), toolbarStockButton);
    guard(link(QStringLiteral("Label8"), QStringLiteral("库存报警")), 4, 8, tp::forms::TF_KC_BJ);
    m_links->addStretch(1);
}

TF_hygl::TF_hygl(QWidget* parent) : TNavFrame(QStringLiteral("F_hygl1"), FramesArt::Area::Member, true, parent)
{
    guard(tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("会员类型设置")), 7, 1, tp::forms::TF_member_hylx);
    guard(tile(QStringLiteral("AdvShapeButton2"), QStringLiteral("积分方案设置")), 7, 2, tp::forms::TF_member_jffa);
    guard(tile(QStringLiteral("AdvShapeButton3"), QStringLiteral("会员IC卡设置")), 0, 0, tp::forms::TF_ic);
    guard(tile(QStringLiteral("AdvShapeButton4"), QStringLiteral("会员信息")), 0, 0, tp::forms::TF_Member);
    guard(tile(QStringLiteral("AdvShapeButton5"), QStringLiteral("会员储值管理")), 7, 7, tp::forms::TF_member_hycz);
    guard(tile(QStringLiteral("AdvShapeButton6"), QStringLiteral("会员积分管理")), 7, 8, tp::forms::TF_member_hyjf);
    press(tile(QStringLiteral("AdvShapeButton7"), QStringLiteral("会员消费统计")), QStringLiteral("Label8"));

    guard(link(QStringLiteral("Label1"), QStringLiteral("会员储值统计")), 7, 7, tp::forms::TF_member_hycz, U_Public::HideTabOf(QStringLiteral("TabSheet1")));
    guard(link(QStringLiteral("Label2"), QStringLiteral("会员积分查询")), 7, 8, tp::forms::TF_member_hyjf, U_Public::HideTabOf(QStringLiteral("TabSheet1")));
    guard(link(QStringLiteral("Label8"), QStringLiteral("会员消费统计")), 7, 11, tp::forms::TF_MemberXF);
    press(link(QStringLiteral("Label9"), QStringLiteral("会员销售跟踪分析")), [] {
        return Form1 && Form1->F_Sale1 ? Form1->F_Sale1->control(QStringLiteral("Label3")) : nullptr;
    });
    m_links->addStretch(1);
}

TF_Money::TF_Money(QWidget* parent) : TNavFrame(QStringLiteral("F_Money1"), FramesArt::Area::Money, false, parent)
{
    guard(tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("费用支出"), QStringLiteral("费用支出")), 5, 1, tp::forms::TF_Money_Out);
    guard(tile(QStringLiteral("AdvShapeButton2"), QStringLiteral("其它收入"), QStringLiteral("其它收入")), 5, 2, tp::forms::TF_Money_In);
    guard(tile(QStringLiteral("AdvShapeButton3"), QStringLiteral("现金银行"), QStringLiteral("现金银行")), 5, 3, tp::forms::TF_Money_Yh);
    guard(tile(QStringLiteral("AdvShapeButton4"), QStringLiteral("经营情况表"), QStringLiteral("经营情况表")), 5, 4, tp::forms::TF_Money_Jyqk);
}

TF_Wxgl::TF_Wxgl(QWidget* parent) : TNavFrame(QStringLiteral("F_Wxgl1"), FramesArt::Area::Repair, false, parent)
{
    // the repair frame keeps its tiles in RzPanel2
    RzPanel1->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2 = RzPanel1;
    RzPanel1 = nullptr;
    auto add = [this](const char* name, const char* text, int n, QLatin1String form) {
        guard(tileIn(RzPanel2, m_tiles, QString::fromLatin1(name), QString::fromUtf8(text), QString()), 8, n, form);
    };
    add("AdvShapeButton1", "维修登记", 1, tp::forms::TF_Wx_Wxdj);
    add("AdvShapeButton2", "返厂(维修点)维修登记", 2, tp::forms::TF_Wx_Fcwx);
    add("AdvShapeButton3", "送厂返回", 3, tp::forms::TF_Wx_Scfh);
    add("AdvShapeButton5", "维修估价", 4, tp::forms::TF_Wx_Gjpg);
    add("AdvShapeButton6", "维修派工", 5, tp::forms::TF_Wx_Pg);
    add("AdvShapeButton7", "维修完成", 6, tp::forms::TF_Wx_Wxwc);
    add("AdvShapeButton4", "取机结算", 7, tp::forms::TF_Wx_Khqj);
    add("AdvShapeButton8", "维修项目", 8, tp::forms::TF_Wx_Wxxm);
    add("AdvShapeButton9", "维修点设置", 9, tp::forms::TF_Wx_Wxd);
    add("AdvShapeButton10", "维修结算查询", 10, tp::forms::TF_Wx_Wxjscx);
    add("AdvShapeButton11", "员工维修统计", 11, tp::forms::TF_Wx_Ygwxtj);
}

TF_Setup::TF_Setup(QWidget* parent) : TNavFrame(QStringLiteral("F_Setup1"), FramesArt::Area::Setup, false, parent)
{
    guard(tile(QStringLiteral("AdvShapeButton1"), QStringLiteral("商品设置")), 1, 1, tp::forms::TF_Part);
    guard(tile(QStringLiteral("AdvShapeButton3"), QStringLiteral("供货商设置")), 1, 7, tp::forms::TF_Set_Provide);
    guard(tile(QStringLiteral("AdvShapeButton4"), QStringLiteral("客户设置")), 1, 8, tp::forms::TF_Set_Customer);
    guard(tile(QStringLiteral("AdvShapeButton5"), QStringLiteral("仓库设置")), 1, 9, tp::forms::TF_Set_WareHouse);
    guard(tile(QStringLiteral("AdvShapeButton6"), QStringLiteral("员工设置")), 1, 10, tp::forms::TF_Set_Personnel);
    guard(tile(QStringLiteral("AdvShapeButton7"), QStringLiteral("操作员设置")), 1, 11, tp::forms::TF_Set_Use);
    guard(tile(QStringLiteral("AdvShapeButton8"), QStringLiteral("其它设置")), 0, 0, tp::forms::TF_Set_Other);
    guard(tile(QStringLiteral("AdvShapeButton9"), QStringLiteral("促销方案")), 3, 20, tp::forms::TF_cxfa);
    guard(tile(QStringLiteral("AdvShapeButton10"), QStringLiteral("期初建账")), 1, 20, tp::forms::TF_PartBegin);
    // the same promotions window, on its page "买一送一设置"
    guard(tile(QStringLiteral("AdvShapeButton11"), QStringLiteral("买一送一")), 3, 20, tp::forms::TF_cxfa, [](QWidget* form) {
        if (auto* pages = form->findChild<QTabWidget*>()) pages->setCurrentIndex(1);
    });
    guard(tile(QStringLiteral("AdvShapeButton12"), QStringLiteral("参数设置")), 1, 18, tp::forms::TF_Set_Parameter);
    QToolButton* b13 = tile(QStringLiteral("AdvShapeButton13"), QStringLiteral("数据备份"));
    connect(b13, &QAbstractButton::clicked, this, [] {
        if (U_Public::CheckRight(1, 12)) tp::Msg::Info(QStringLiteral("请使用数据服务端备份数据库！"));
    });
    QToolButton* b14 = tile(QStringLiteral("AdvShapeButton14"), QStringLiteral("数据恢复"));
    connect(b14, &QAbstractButton::clicked, this, [] {
        if (U_Public::CheckRight(1, 13)) tp::Msg::Info(QStringLiteral("请使用数据服务端恢复数据库！"));
    });
    guard(tile(QStringLiteral("AdvShapeButton15"), QStringLiteral("报表设计")), 1, 14, tp::forms::TF_Report);
    guard(tile(QStringLiteral("AdvShapeButton16"), QStringLiteral("付款方式")), 1, 21, tp::forms::TF_Set_Settlement);
    guard(tile(QStringLiteral("AdvShapeButton17"), QStringLiteral("查看日志")), 1, 16, tp::forms::TF_Log);
}
