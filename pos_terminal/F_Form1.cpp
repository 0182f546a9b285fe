/*
 * The main sale window: goods are scanned into CDS_Ls, the lines of the current sale, and priced,
 * changed and totalled there until checkout takes the form. A scan goes from scan through
 * Select_Ch to SelectSP, which prices and adds a line and lets cxfa bring the gifts up to date.
 * Member data lives in fields that the pricing requests are filled from, so a change of member is
 * followed by repriceLines. eventFilter routes keys from the watched widgets to command. Methods
 * that change a line work on the dataset's current record, so loops over the lines note RecNo and
 * put it back.
 */
#include "F_Form1.h"
#include "F_LineDialogs.h"
#include "F_dl_zt.h"
#include "F_jz.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "U_Pos_Sale.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

// A variable, so the exec() can be replaced by another way of running the wizard; FormCreate goes
// on when it returns QDialog::Accepted.
std::function<int(TF_dl_zt&)> TForm1::runWizard = [](TF_dl_zt& w) { return w.exec(); };

static TForm1* g_main = nullptr;
TForm1* mainForm() { return g_main; }

// These texts are the line kinds as stored in bz. cxfa, repriceLines and setLineKind compare
// against them, so the kinds offered by TF_xsms must be spelled the same.
static const QString kSale = QStringLiteral("销售");
static const QString kReturn = QStringLiteral("退货");
static const QString kGift = QStringLiteral("赠送");

// Gives a dataset the layout of a sale line and opens it empty. The upload builds its line packet
// from the same list, so a field renamed or dropped here changes what is sent to the server, and
// must be changed wherever it is looked up by name.
void TForm1::defineLineFields(tp::ClientDataSet& ds)
{
    using FT = tp::FieldType;
    ds.Close();
    ds.clearFieldDefs();
    ds.addFieldDef(QStringLiteral("P_id"), FT::String, 50);
    ds.addFieldDef(QStringLiteral("p_name"), FT::String, 50);
    ds.addFieldDef(QStringLiteral("T_P_Unit"), FT::String, 20);
    ds.addFieldDef(QStringLiteral("P_Unit"), FT::String, 20);
    ds.addFieldDef(QStringLiteral("P_Type"), FT::String, 50);
    ds.addFieldDef(QStringLiteral("P_Tm"), FT::String, 20);
    ds.addFieldDef(QStringLiteral("T_P_Tm"), FT::String, 20);
    ds.addFieldDef(QStringLiteral("P_RetailPrice"), FT::Currency);
    ds.addFieldDef(QStringLiteral("DZL"), FT::Float);
    ds.addFieldDef(QStringLiteral("zhj"), FT::Currency);
    ds.addFieldDef(QStringLiteral("Part_SL"), FT::Float);
    ds.addFieldDef(QStringLiteral("sl"), FT::Float);
    ds.addFieldDef(QStringLiteral("zje"), FT::Currency);
    ds.addFieldDef(QStringLiteral("ch"), FT::String, 50);
    ds.addFieldDef(QStringLiteral("ys"), FT::String, 20);
    ds.addFieldDef(QStringLiteral("spbz"), FT::String, 100);
    ds.addFieldDef(QStringLiteral("bz"), FT::String, 20);
    ds.addFieldDef(QStringLiteral("kc_sp"), FT::Integer);
    ds.addFieldDef(QStringLiteral("sptj"), FT::Boolean);
    ds.addFieldDef(QStringLiteral("pz"), FT::String, 100);
    ds.addFieldDef(QStringLiteral("dj"), FT::Currency);
    ds.addFieldDef(QStringLiteral("P_Member_Price"), FT::Currency);
    ds.addFieldDef(QStringLiteral("p_jf_zt"), FT::Boolean);
    ds.addFieldDef(QStringLiteral("Part_Class_jf"), FT::Integer);
    ds.addFieldDef(QStringLiteral("p_jf"), FT::Integer);
    ds.CreateDataSet();
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    g_main = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("POS销售"));
    // Before buildUi, which binds the grid to these fields and ends with updateTotals reading sl
    // and zje.
    defineLineFields(CDS_Ls);
    buildUi();
}

TForm1::~TForm1()
{
    if (g_main == this) g_main = nullptr;
}

static QLabel* valueLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setMinimumWidth(80);
    return l;
}

void TForm1::buildUi()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* top = new QVBoxLayout(central);

    // header: warehouse, handler, totals, previous sale
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("当前仓库："), central));
    AdvComboBox_ck = new QComboBox(central);
    AdvComboBox_ck->setObjectName(QStringLiteral("AdvComboBox_ck"));
    head->addWidget(AdvComboBox_ck);
    head->addWidget(new QLabel(QStringLiteral("经办人："), central));
    ComboBox_jbr = new QComboBox(central);
    ComboBox_jbr->setObjectName(QStringLiteral("ComboBox_jbr"));
    head->addWidget(ComboBox_jbr);
    head->addWidget(new QLabel(QStringLiteral("总数量："), central));
    Label_zsl = valueLabel(central);
    head->addWidget(Label_zsl);
    head->addWidget(new QLabel(QStringLiteral("总金额："), central));
    Label_zje = valueLabel(central);
    head->addWidget(Label_zje);
    head->addWidget(new QLabel(QStringLiteral("上单消费："), central));
    Label_sdxf = valueLabel(central);
    head->addWidget(Label_sdxf);
    head->addWidget(new QLabel(QStringLiteral("上单找零："), central));
    Label_sdzl = valueLabel(central);
    head->addWidget(Label_sdzl);
    top->addLayout(head);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    DBGridEh_ls = new DBGridEh(central);
    DBGridEh_ls->setObjectName(QStringLiteral("DBGridEh_ls"));
    DBGridEh_ls->setProperty("Tag", 1);
    DBGridEh_ls->setDataSet(&CDS_Ls);
    const char* cols[][2] = {{"bz", "状态"}, {"P_id", "商品编号"}, {"p_name", "商品名称"}, {"T_P_Unit", "单位"}, {"dj", "原价"},
                             {"DZL", "折扣率"}, {"zhj", "售价"}, {"sl", "数量"}, {"zje", "总金额"}, {"Part_SL", "库存数量"},
                             {"ch", "串号"}, {"ys", "颜色"}, {"spbz", "备注"}};
    for (auto& c : cols) DBGridEh_ls->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    DBGridEh_ls->setColumnKind({"dj", "zhj", "zje"}, ColumnKind::Money);
    DBGridEh_ls->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    DBGridEh_ls->setFooter(QStringLiteral("bz"), FooterValueType::StaticText, QStringLiteral("记录数"));
    DBGridEh_ls->setFooter(QStringLiteral("P_id"), FooterValueType::Count);
    DBGridEh_ls->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    DBGridEh_ls->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    // No typing into cells: a price, rate or quantity changed there would leave zhj and zje
    // behind.
    DBGridEh_ls->setReadOnly(true);
    DBGridEh_ls->verticalHeader()->setDefaultSectionSize(30);
    left->addWidget(DBGridEh_ls, 3);

    DBGridEh_sp = new DBGridEh(central);
    DBGridEh_sp->setObjectName(QStringLiteral("DBGridEh_sp"));
    DBGridEh_sp->setDataSet(&CDS_Temp);
    DBGridEh_sp->setReadOnly(true);
    DBGridEh_sp->hide();
    left->addWidget(DBGridEh_sp, 2);

    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(QStringLiteral("商品编码/条码/串号："), central));
    Edit_sm = new QLineEdit(central);
    Edit_sm->setObjectName(QStringLiteral("Edit_sm"));
    scanRow->addWidget(Edit_sm);
    left->addLayout(scanRow);
    body->addLayout(left, 4);

    // member panel and the shortcuts
    auto* right = new QVBoxLayout;
    GroupBox_hy = new QGroupBox(QStringLiteral("会员信息"), central);
    auto* g = new QGridLayout(GroupBox_hy);
    Edit_hy = new QLineEdit(GroupBox_hy);
    Edit_hy->setObjectName(QStringLiteral("Edit_hy"));
    Edit_hy->setPlaceholderText(QStringLiteral("请输入会员卡号"));
    g->addWidget(Edit_hy, 0, 0, 1, 2);
    int r = 1;
    // Puts caption and widget on one grid row and then moves r on, which starts at 1 because
    // Edit_hy fills row 0.
    auto row = [&](const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), GroupBox_hy), r, 0);
        g->addWidget(w, r++, 1);
    };
    Label_hybh = valueLabel(GroupBox_hy);
    row("会员编号：", Label_hybh);
    Edit_hymc = new QLineEdit(GroupBox_hy);
    Edit_hymc->setObjectName(QStringLiteral("Edit_hymc"));
    row("会员姓名：", Edit_hymc);
    Edit_lxdh = new QLineEdit(GroupBox_hy);
    Edit_lxdh->setObjectName(QStringLiteral("Edit_lxdh"));
    row("联系电话：", Edit_lxdh);
    Label_hyzk = valueLabel(GroupBox_hy);
    row("会员折扣：", Label_hyzk);
    Label_dqjf = valueLabel(GroupBox_hy);
    row("当前积分：", Label_dqjf);
    Label_knye = valueLabel(GroupBox_hy);
    row("卡内余额：", Label_knye);
    Label_ljxf = valueLabel(GroupBox_hy);
    row("累计消费：", Label_ljxf);
    right->addWidget(GroupBox_hy);
    auto* keys = new QLabel(QStringLiteral(
        "结    帐：/(小键盘)  =(大健盘)\n修改单价：*(小键盘)  [(大健盘)\n修改数量：-(小键盘)  ](大健盘)\n"
        "修改折扣：+(小键盘)  \\(大健盘)\n删除记录：Delete\n全部删除：Insert\n会员刷卡：Home\n挂单取单：End\n"
        "销售方式：PageUp\n商品退货：Ctrl+F2\n打开钱箱：PageDown\n补打小票：F2\n修改备注：F3\n经 办 人：F4\n"
        "当班销售：F5\n小票设置：F6\n锁定屏幕：F7\n开始交班：F8\n清除会员：F9"), central);
    right->addWidget(keys);
    Label_SMS = new QLabel(central);
    right->addWidget(Label_SMS);
    right->addStretch();
    body->addLayout(right, 1);
    top->addLayout(body);

    for (int i = 0; i < PaneCount; ++i) {
        auto* p = new QLabel(this);
        m_panes.append(p);
        statusBar()->addWidget(p, i == PaneHint ? 1 : 0);
    }
    setStatusPane(PaneHint, QStringLiteral("上传本地数据：Ctrl+2  下载服务器数据：Ctrl+3"));
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] { setStatusPane(PaneClock, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); });
    clock->start(1000);

    // Each of these can hold the focus; without the filter the shortcuts would stop working while
    // it does.
    for (QWidget* w : {static_cast<QWidget*>(Edit_sm), static_cast<QWidget*>(DBGridEh_ls), static_cast<QWidget*>(DBGridEh_sp),
                       static_cast<QWidget*>(AdvComboBox_ck), static_cast<QWidget*>(ComboBox_jbr), static_cast<QWidget*>(Edit_hy),
                       static_cast<QWidget*>(Edit_hymc), static_cast<QWidget*>(Edit_lxdh)})
        w->installEventFilter(this);

    // currentIndexChanged also fires when code fills or clears the list, so those indexes are
    // stored too, -1 for an empty box.
    connect(AdvComboBox_ck, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_lastWarehouse = i;
        U_Public::SysSetupIni().WriteInteger(QStringLiteral("Form1"), QStringLiteral("AdvComboBox_ck"), i);
    });
    // activated fires for a choice by the user and not for setCurrentIndex, so NextSheet can reset
    // the box without moving the focus.
    connect(ComboBox_jbr, &QComboBox::activated, this, [this] { Edit_sm->setFocus(); });
    // Same steps as Enter in eventFilter: the line is added while CDS_Temp still stands on the
    // chosen goods, then the list goes away.
    connect(DBGridEh_sp, &QAbstractItemView::doubleClicked, this, [this] { Select_Ch(); Edit_sm->clear(); showGoodsList(false); Edit_sm->setFocus(); });
    // The warehouse lock follows the dataset's own signals, so lines changed from other code count
    // too.
    connect(&CDS_Ls, &tp::ClientDataSet::reset, this, &TForm1::syncWarehouseBox);
    connect(&CDS_Ls, &tp::ClientDataSet::rowsRemoved, this, &TForm1::syncWarehouseBox);
    connect(&CDS_Ls, &tp::ClientDataSet::rowsInserted, this, &TForm1::syncWarehouseBox);
    syncWarehouseBox();
    updateTotals();
}

void TForm1::setStatusPane(Pane pane, const QString& text) { m_panes[pane]->setText(text); }
QString TForm1::statusPane(Pane pane) const { return m_panes[pane]->text(); }
void TForm1::setMemberTitle(const QString& title) { GroupBox_hy->setTitle(title); }

bool TForm1::FormCreate()
{
    {
        // The inner block destroys the wizard before the window is prepared. A cancelled wizard
        // answers false and skips the rest.
        TF_dl_zt wizard(this, this);
        if (runWizard(wizard) != QDialog::Accepted) return false;
    }
    ClearMember();
    U_Public::SetDBGrid(this);
    if (auto* s = screen(); s && s->geometry().width() > 1024) DBGridEh_ls->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return true;
}

// Goods are looked up in the chosen warehouse, so the box is locked while the sale has lines.
// Temp_id belongs to the lines and is dropped with the last of them.
void TForm1::syncWarehouseBox()
{
    const bool empty = CDS_Ls.IsEmpty();
    AdvComboBox_ck->setEnabled(empty);
    if (empty) Temp_id.clear();
}

// Adds up zje by walking the dataset; the field handle reads whichever record is current. The
// former record is restored, since the line commands act on it. A RecNo of 0 means there was none
// to go back to.
tp::Currency TForm1::saleTotal()
{
    tp::Currency amount;
    const tp::Field zje = CDS_Ls.FieldByName(QStringLiteral("zje"));
    const int keep = CDS_Ls.RecNo();
    for (CDS_Ls.First(); !CDS_Ls.Eof(); CDS_Ls.Next()) amount += zje.AsCurrency();
    if (keep > 0) CDS_Ls.setRecNo(keep);
    return amount;
}

// Refreshes both totals after a change to the lines. Returned lines hold negative amounts, so
// quantities 3 and -1 show as 2.00.
void TForm1::updateTotals()
{
    double qty = 0;
    const tp::Field sl = CDS_Ls.FieldByName(QStringLiteral("sl"));
    const int keep = CDS_Ls.RecNo();
    for (CDS_Ls.First(); !CDS_Ls.Eof(); CDS_Ls.Next()) qty += sl.AsFloat();
    if (keep > 0) CDS_Ls.setRecNo(keep);
    Label_zsl->setText(QString::number(qty, 'f', 2));
    const tp::Currency total = saleTotal();
    // Compared before the label is overwritten: the display is sent a total when the shown text
    // changes, not on every call. 12.00 after 12.00 sends nothing.
    const bool changed = Label_zje->text() != total.toString(2);
    Label_zje->setText(total.toString(2));
    // the customer display follows the total box
    if (changed && KX_Open && devices().display) devices().display(2, total.toDouble());
    syncWarehouseBox();
}

void TForm1::setPreviousSale(tp::Currency due, tp::Currency change)
{
    Label_sdxf->setText(due.toString(2) + QStringLiteral("元"));
    Label_sdzl->setText(change.toString(2) + QStringLiteral("元"));
}

void TForm1::showGoodsList(bool on)
{
    DBGridEh_sp->setVisible(on);
    if (on) DBGridEh_sp->setFocus();
}

// ---- scanning ---------------------------------------------------------------------------------------

void TForm1::scan(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return;
    if (AdvComboBox_ck->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择仓库！"));
        AdvComboBox_ck->setFocus();
        return;
    }
    tp::BusyCursor busy;
    const QString ware = AdvComboBox_ck->currentText();
    SerialUnit unit;
    // Serial numbers come first: a hit names one exact unit, so its ch, ys and pz go straight to
    // SelectSP and no chooser is needed. CDS_Temp must be loaded before that, as SelectSP reads
    // the goods from its current record.
    if (findSerialUnit(ware, text, unit)) {
        CDS_Temp.LoadFromPacket(unit.goods);
        CDS_Temp.First();
        SelectSP(unit.ch, unit.ys, unit.pz);
        Edit_sm->clear();
        return;
    }
    tp::DataPacket goods;
    // A search that failed stops here, apart from one that found nothing and is reported below. In
    // both cases the typed text stays in the box.
    if (!findGoods(ware, text, SelectMH, goods)) return;
    if (goods.rowCount() == 0) {
        busy.restore();
        tp::Msg::Info(QStringLiteral("要查询的商品不存在，请重新输入！"));
        return;
    }
    CDS_Temp.LoadFromPacket(goods);
    CDS_Temp.First();
    // One match is taken at once; several are listed, and Enter or a double click there goes on
    // with Select_Ch.
    if (goods.rowCount() == 1) {
        busy.restore();
        Select_Ch();
        Edit_sm->clear();
        return;
    }
    busy.restore();
    showGoodsList(true);
}

void TForm1::Select_Ch()
{
    if (CDS_Temp.IsEmpty()) return;
    // Kc_SP 1 needs neither a serial unit nor, in SelectSP, a stock check.
    if (CDS_Temp.FieldByName(QStringLiteral("Kc_SP")).AsInteger() == 1) {
        SelectSP(QString(), QString(), QString());
        return;
    }
    tp::DataPacket units;
    if (!inStockUnits(AdvComboBox_ck->currentText(), CDS_Temp.FieldByName(QStringLiteral("P_ID")).AsString(), units)) return;
    if (units.rowCount() == 0) {
        SelectSP(QString(), QString(), QString());
        return;
    }
    TF_XSCH chooser(units, this);
    if (chooser.exec() != QDialog::Accepted) return;
    // The chooser's columns are ch, ys and pz in that order; value() gives an empty one if the row
    // is shorter.
    const QList<QVariant> row = chooser.chosen();
    SelectSP(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
}

bool TForm1::SelectSP(const QString& ch, const QString& ys, const QString& pz)
{
    auto t = [this](const char* n) { return CDS_Temp.FieldByName(QString::fromLatin1(n)); };
    const int kcsp = t("Kc_SP").AsInteger();
    // A serial unit was found in stock, so it counts as 1; otherwise the goods' own stock decides.
    const double stock = ch.isEmpty() ? t("Part_SL").AsFloat() : 1.0;
    // Refused when three things meet: Fkc is off, Kc_SP is 0 and less than one piece is there.
    // Part_SL 0.5 is refused; with Fkc on it passes.
    if (!U_Public::Fkc && kcsp == 0 && stock < 1) {
        tp::Msg::Info(QStringLiteral("[") + t("P_Name").AsString() + QStringLiteral("]销售数量大于库存数量，不能销售！"));
        (DBGridEh_sp->isVisible() ? static_cast<QWidget*>(DBGridEh_sp) : Edit_sm)->setFocus();
        return false;
    }
    tp::PricingLine req;
    req.pid = t("P_ID").AsString();
    req.mid = m_mid;
    req.retailPrice = t("P_RetailPrice").AsCurrency();
    req.memberPrice = t("P_Member_Price").AsCurrency();
    req.hyzk = hyzk;
    req.hylx = hylx;
    tp::Currency dzl, xsdj;
    bool sptj = false;
    // a line without a price is not added: the pricing has said why
    if (!priceLine(req, dzl, xsdj, sptj)) return false;
    // The new line has quantity 1, so zhj is also its zje: xsdj 50 at dzl 0.8 gives 40 for both.
    const tp::Currency zhj = xsdj * dzl.toDouble();
    CDS_Ls.Append();
    auto f = [this](const char* n) { return CDS_Ls.FieldByName(QString::fromLatin1(n)); };
    f("P_id").setAsString(req.pid);
    f("p_name").setAsString(t("P_Name").AsString());
    f("T_P_Unit").setAsString(t("P_Unit").AsString());
    f("dj").setAsCurrency(xsdj);
    f("DZL").setAsFloat(dzl.toDouble());
    f("zhj").setAsCurrency(zhj);
    f("sl").setAsFloat(1);
    f("zje").setAsCurrency(zhj);
    f("Part_SL").setAsFloat(stock);
    f("ch").setAsString(ch);
    f("ys").setAsString(ys);
    f("pz").setAsString(pz);
    f("bz").setAsString(kSale);
    f("spbz").setAsString(QString());
    f("sptj").setAsBoolean(sptj);
    // Kept beside dj so repriceLines can start from the goods' own prices after dj has changed.
    f("P_RetailPrice").setAsCurrency(req.retailPrice);
    f("P_Member_Price").setAsCurrency(req.memberPrice);
    f("kc_sp").setAsInteger(kcsp);
    f("p_jf").setAsInteger(t("P_jf").AsInteger());
    f("p_jf_zt").setAsBoolean(t("P_jf_zt").AsBoolean());
    f("Part_Class_jf").setAsInteger(0);
    CDS_Ls.Post();
    // After Post, because the gift count is taken from the lines in the dataset, and before
    // updateTotals, which must see the gift lines.
    cxfa(req.pid);
    Edit_sm->clear();
    updateTotals();
    return true;
}

// Brings the gift lines for one goods up to date with the quantity sold. SelectSP and
// setLineQuantity call it after they post a line; quantities are set, not added to, so a second
// call does not double a gift.
void TForm1::cxfa(const QString& pid)
{
    tp::BusyCursor busy;
    GiftRule rule;
    if (!findGiftRule(pid, QDate::currentDate(), rule)) return;
    const int sold = GetSpsl(pid, CDS_Ls);
    // Whole multiples count: with xssl 3, 7 sold give n 2, and a gift with zssl 1 gets quantity 2.
    // An xssl of 0 gives no gifts and avoids a division by zero.
    const int n = rule.xssl > 0 ? int(sold / rule.xssl) : 0;
    if (n <= 0) return;
    const int keep = CDS_Ls.RecNo();
    for (const GiftGoods& g : rule.gifts) {
        bool found = false;
        for (CDS_Ls.First(); !CDS_Ls.Eof(); CDS_Ls.Next()) {
            // Both tests matter: the same goods may also stand in the sale as a paid line, which
            // must not be changed here.
            if (CDS_Ls.FieldByName(QStringLiteral("P_id")).AsString() == g.pid && CDS_Ls.FieldByName(QStringLiteral("bz")).AsString() == kGift) {
                CDS_Ls.Edit();
                const double q = g.zssl * n;
                CDS_Ls.FieldByName(QStringLiteral("sl")).setAsFloat(q);
                CDS_Ls.FieldByName(QStringLiteral("zje")).setAsCurrency(CDS_Ls.FieldByName(QStringLiteral("zhj")).AsCurrency() * q);
                CDS_Ls.Post();
                found = true;
                break;
            }
        }
        if (found) continue;
        // No gift line yet. dj keeps the retail price while DZL, zhj and zje are 0, so the line
        // adds quantity but no money.
        CDS_Ls.Append();
        auto f = [this](const char* name) { return CDS_Ls.FieldByName(QString::fromLatin1(name)); };
        f("P_id").setAsString(g.pid);
        f("p_name").setAsString(g.name);
        f("T_P_Unit").setAsString(g.unit);
        f("dj").setAsCurrency(g.retailPrice);
        f("DZL").setAsFloat(0);
        f("zhj").setAsCurrency(tp::Currency());
        f("sl").setAsFloat(g.zssl * n);
        f("zje").setAsCurrency(tp::Currency());
        f("Part_SL").setAsFloat(0);
        f("bz").setAsString(kGift);
        f("sptj").setAsBoolean(false);
        f("P_RetailPrice").setAsCurrency(g.retailPrice);
        f("P_Member_Price").setAsCurrency(g.memberPrice);
        f("kc_sp").setAsInteger(g.kcsp);
        f("p_jf").setAsInteger(g.pjf);
        f("p_jf_zt").setAsBoolean(g.pjfzt);
        f("Part_Class_jf").setAsInteger(0);
        CDS_Ls.Post();
    }
    // New rows were appended at the end, so the old number still points to the line the caller was
    // on.
    if (keep > 0) CDS_Ls.setRecNo(keep);
}

// ---- members ------------------------------------------------------------------------------------------

void TForm1::memberLookup(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        ClearMember();
        return;
    }
    tp::ClientDataSet& hy = DM().CDS_hy;
    {
        tp::BusyCursor busy;
        if (!Select_SQL(memberQuery + memberFilter(text) + QStringLiteral(" order by Member.M_ID"), hy)) return;
    }
    if (hy.IsEmpty()) {
        tp::Msg::Info(QStringLiteral("要查询的会员不存在！"));
        Edit_hy->setFocus();
        return;
    }
    hy.First();
    // From here on hy's current record is the member, so the chooser has to leave hy on the chosen
    // row.
    if (hy.RecordCount() > 1) {
        TF_selecthy choice(this);
        if (choice.exec() != QDialog::Accepted) {
            Edit_hy->setFocus();
            return;
        }
    }
    // A member with a password is taken over after TF_hymm accepts; cancelling leaves the sale
    // with the member it had.
    if (memberHasPassword(hy.FieldByName(QStringLiteral("M_ID")).AsString(), hy.FieldByName(QStringLiteral("M_Pass")).AsString())) {
        TF_hymm pass(hy, this);
        if (pass.exec() != QDialog::Accepted) {
            Edit_hy->clear();
            Edit_sm->setFocus();
            return;
        }
    }
    // An empty id means the row already loaded in CDS_hy, without a second query.
    OpenMember(QString());
    Edit_hy->clear();
    Edit_sm->setFocus();
}

void TForm1::fillMember(tp::ClientDataSet& row)
{
    auto f = [&](const char* n) { return row.FieldByName(QString::fromLatin1(n)); };
    m_mid = f("M_ID").AsString();
    hylx = f("M_Type").AsString();
    // A null rate is taken as 1, full price, not as 0.
    hyzk = f("dzl").IsNull() ? 1.0 : f("dzl").AsFloat();
    knje = f("M_Money").AsCurrency();
    jfje = f("M_T_Jf").AsCurrency();
    hyjf = f("M_Integral").AsInteger();
    zdsj = f("zdsj").AsBoolean();
    lxdh = f("M_Tel").AsString();
    Label_hybh->setText(m_mid);
    Label_hyzk->setText(QString::number(hyzk, 'g', 4) + QStringLiteral("折"));
    Label_dqjf->setText(QString::number(hyjf));
    Label_knye->setText(knje.toString(2));
    Label_ljxf->setText(f("M_Consume").AsCurrency().toString(2));
    Edit_hymc->setText(f("M_Name").AsString());
    Edit_lxdh->setText(lxdh);
}

void TForm1::OpenMember(const QString& mid)
{
    tp::ClientDataSet& hy = DM().CDS_hy;
    if (!mid.isEmpty()) {
        if (!Select_SQL(memberQuery + QStringLiteral(" and Member.M_ID=%1").arg(U_Public::QuotedStr(mid)), hy)) return;
        hy.First();
    }
    if (!hy.Active() || hy.IsEmpty() || hy.RecNo() < 1) return;
    fillMember(hy);
    repriceLines();
}

// Takes the member out of the sale and prices the lines again without one. Runs from FormCreate,
// NextSheet, F9 and an empty member search, so it must also work with no lines and no member.
void TForm1::ClearMember()
{
    m_mid.clear();
    hylx.clear();
    lxdh.clear();
    hyzk = 1;
    knje = jfje = tp::Currency();
    hyjf = 0;
    zdsj = false;
    for (QLabel* l : {Label_hybh, Label_hyzk, Label_dqjf, Label_knye, Label_ljxf}) l->clear();
    Edit_hymc->clear();
    Edit_lxdh->clear();
    Edit_hy->clear();
    if (isVisible()) Edit_sm->setFocus();
    repriceLines();
}

// Prices the lines again for the current member. Gift lines are left alone. A price or discount
// entered by hand is replaced by what priceLine answers. With no lines it returns early and leaves
// the totals, which is why NextSheet calls updateTotals itself.
void TForm1::repriceLines()
{
    if (CDS_Ls.IsEmpty()) return;
    const int keep = CDS_Ls.RecNo();
    for (CDS_Ls.First(); !CDS_Ls.Eof(); CDS_Ls.Next()) {
        if (CDS_Ls.FieldByName(QStringLiteral("bz")).AsString() == kGift) continue;
        tp::PricingLine req;
        req.pid = CDS_Ls.FieldByName(QStringLiteral("P_id")).AsString();
        req.mid = m_mid;
        // Starts from the stored prices, not from dj, which may already hold a member's price.
        req.retailPrice = CDS_Ls.FieldByName(QStringLiteral("P_RetailPrice")).AsCurrency();
        req.memberPrice = CDS_Ls.FieldByName(QStringLiteral("P_Member_Price")).AsCurrency();
        req.hyzk = hyzk;
        req.hylx = hylx;
        tp::Currency dzl, xsdj;
        bool sptj = false;
        // a line whose pricing fails keeps its price
        if (!priceLine(req, dzl, xsdj, sptj)) continue;
        const double qty = CDS_Ls.FieldByName(QStringLiteral("sl")).AsFloat();
        const tp::Currency zhj = xsdj * dzl.toDouble();
        CDS_Ls.Edit();
        CDS_Ls.FieldByName(QStringLiteral("dj")).setAsCurrency(xsdj);
        CDS_Ls.FieldByName(QStringLiteral("DZL")).setAsFloat(dzl.toDouble());
        CDS_Ls.FieldByName(QStringLiteral("zhj")).setAsCurrency(zhj);
        // qty keeps its sign, so a return of 1 at 40 stays at -40.
        CDS_Ls.FieldByName(QStringLiteral("zje")).setAsCurrency(zhj * qty);
        CDS_Ls.FieldByName(QStringLiteral("sptj")).setAsBoolean(sptj);
        CDS_Ls.Post();
    }
    if (keep > 0) CDS_Ls.setRecNo(keep);
    updateTotals();
}

void TForm1::NextSheet()
{
    if (paid.kind) {
        // the customer has paid for a sale that is being cleared unposted: the cashier must settle it
        tp::Msg::Info(QStringLiteral("本单已收取的付款没有随销售保存：%1元，单号%2，请核对后处理！").arg(paid.amount.toString(2), paid.order));
        // Forgotten once reported, so the next call does not show it again.
        paid = {};
    }
    // Lines go before the member, so ClearMember finds none left to reprice.
    CDS_Ls.EmptyDataSet();
    Temp_id.clear();
    saleKey.clear();
    if (ClearJbr) ComboBox_jbr->setCurrentIndex(0);
    ClearMember();
    updateTotals();
}

// ---- line commands --------------------------------------------------------------------------------------

void TForm1::setLinePrice(tp::Currency price)
{
    // Works on the current record, so command asks lineCommandReady first. dj is rounded to 4
    // places before it is used: 12.5 at DZL 0.8 gives zhj 10, and with sl 3 zje 30.
    CDS_Ls.Edit();
    const tp::Currency dj = price.rounded(4);
    const tp::Currency zhj = dj * CDS_Ls.FieldByName(QStringLiteral("DZL")).AsFloat();
    CDS_Ls.FieldByName(QStringLiteral("dj")).setAsCurrency(dj);
    CDS_Ls.FieldByName(QStringLiteral("zhj")).setAsCurrency(zhj);
    CDS_Ls.FieldByName(QStringLiteral("zje")).setAsCurrency(zhj * CDS_Ls.FieldByName(QStringLiteral("sl")).AsFloat());
    CDS_Ls.Post();
    updateTotals();
}

void TForm1::setLineQuantity(double qty)
{
    const double q = tp::Currency::fromDouble(qty).toDouble();
    CDS_Ls.Edit();
    CDS_Ls.FieldByName(QStringLiteral("sl")).setAsFloat(q);
    CDS_Ls.FieldByName(QStringLiteral("zje")).setAsCurrency(CDS_Ls.FieldByName(QStringLiteral("zhj")).AsCurrency() * q);
    CDS_Ls.Post();
    // The new quantity may reach a gift rule; it has to be posted first to be counted.
    cxfa(CDS_Ls.FieldByName(QStringLiteral("P_id")).AsString());
    updateTotals();
}

void TForm1::applyDiscount(double rate, DiscountMode mode)
{
    // Rates one record. On top multiplies: DZL 0.9 with r 0.8 becomes 0.72; otherwise r replaces
    // it and DZL is 0.8. zhj is worked out from dj and not from the old zhj, so replacing a rate
    // leaves no trace of the former one.
    auto one = [this](double r, bool onTop) {
        const double now = CDS_Ls.FieldByName(QStringLiteral("DZL")).AsFloat();
        const double nr = onTop ? now * r : r;
        const tp::Currency zhj = CDS_Ls.FieldByName(QStringLiteral("dj")).AsCurrency() * nr;
        CDS_Ls.Edit();
        CDS_Ls.FieldByName(QStringLiteral("DZL")).setAsFloat(nr);
        CDS_Ls.FieldByName(QStringLiteral("zhj")).setAsCurrency(zhj);
        CDS_Ls.FieldByName(QStringLiteral("zje")).setAsCurrency(zhj * CDS_Ls.FieldByName(QStringLiteral("sl")).AsFloat());
        CDS_Ls.Post();
    };
    const bool onTop = mode == SingleOnRate || mode == AllOnRate;
    if (mode == SingleRate || mode == SingleOnRate) {
        one(rate, onTop);
    } else {
        tp::BusyCursor busy;
        const int keep = CDS_Ls.RecNo();
        for (CDS_Ls.First(); !CDS_Ls.Eof(); CDS_Ls.Next()) one(rate, onTop);
        if (keep > 0) CDS_Ls.setRecNo(keep);
    }
    updateTotals();
}

// Makes the current line a sale, a return or a gift. A gift loses rate, price and amount but keeps
// dj and its quantity. The others keep the price and set the signs of quantity and amount.
void TForm1::setLineKind(const QString& kind)
{
    CDS_Ls.Edit();
    auto f = [this](const char* n) { return CDS_Ls.FieldByName(QString::fromLatin1(n)); };
    f("bz").setAsString(kind);
    if (kind == kGift) {
        f("DZL").setAsFloat(0);
        f("zhj").setAsCurrency(tp::Currency());
        f("zje").setAsCurrency(tp::Currency());
    } else {
        const double sign = kind == kReturn ? -1 : 1;
        // abs first, so choosing the same kind twice changes nothing: 2 becomes -2 for a return,
        // stays -2, and is 2 again as a sale.
        f("sl").setAsFloat(sign * std::abs(f("sl").AsFloat()));
        const tp::Currency z = f("zje").AsCurrency();
        // Gives the amount the sign of the kind, whatever sign it had: 80 becomes -80 for a
        // return.
        f("zje").setAsCurrency(sign < 0 ? (z < tp::Currency() ? z : -z) : (z < tp::Currency() ? -z : z));
    }
    CDS_Ls.Post();
    updateTotals();
}

void TForm1::lockScreen()
{
    TF_Lock lock(this);
    lock.adjustSize();
    if (QScreen* s = screen()) {
        QRect frame = lock.frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        lock.move(frame.topLeft());
    }
    lock.exec();
}

// ---- keys ---------------------------------------------------------------------------------------------------

bool TForm1::command(int key, Qt::KeyboardModifiers mods, bool keypad)
{
    // Drops the keypad flag, which Qt sets for number pad keys and which would make a plain key
    // look modified. The method answers true when the key is used up, also when a check refused
    // the action; false lets the widget have it.
    const Qt::KeyboardModifiers m = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool alone = m == Qt::NoModifier;
    const bool ctrl = m == Qt::ControlModifier;
    auto back = [this] { Edit_sm->setFocus(); };
    if (ctrl) {
        switch (key) {
        case Qt::Key_F2:
            if (AdvComboBox_ck->count() == 0) { tp::Msg::Info(QStringLiteral("请先选择退货的仓库！")); return true; }
            if (!CDS_Ls.IsEmpty()) { tp::Msg::Info(QStringLiteral("有商品正在销售不能退货！")); return true; }
            FormRegistry::open(tp::forms::TF_POS_th);
            back();
            return true;
        case Qt::Key_1:
            if (!offlineAllowed()) return true;
            if (!CDS_Ls.IsEmpty()) { tp::Msg::Info(QStringLiteral("有商品正在销售，不能切换网络状态！")); return true; }
            FormRegistry::open(tp::forms::TF_Net_ZT);
            setStatusPane(PaneNetwork, Net_zt == Offline ? QStringLiteral("网络状态：断网") : QStringLiteral("网络状态：联网"));
            back();
            return true;
        case Qt::Key_2: FormRegistry::open(tp::forms::TF_Data_Update); back(); return true;
        case Qt::Key_3: FormRegistry::open(tp::forms::TF_Update_Server); back(); return true;
        // Ctrl+Home, for one, goes back to the edit box and moves its cursor.
        default: return false;
        }
    }
    // The four signs are commands on the number pad alone; the main keyboard has its own keys for
    // them: "[", "]", "\" and "=".
    const bool numStar = keypad && key == Qt::Key_Asterisk, numMinus = keypad && key == Qt::Key_Minus;
    const bool numPlus = keypad && key == Qt::Key_Plus, numSlash = keypad && key == Qt::Key_Slash;
    if (numStar || (!keypad && key == Qt::Key_BracketLeft)) {
        if (!lineCommandReady()) return true;
        if (!checkRight(RightPrice)) { back(); return true; }
        TF_xgdj d(CDS_Ls, this);
        if (d.exec() == QDialog::Accepted) setLinePrice(d.value());
        back();
        return true;
    }
    if (numMinus || (!keypad && key == Qt::Key_BracketRight)) {
        if (!lineCommandReady()) return true;
        // A serial number stands for one unit, so its quantity is fixed.
        if (!CDS_Ls.FieldByName(QStringLiteral("ch")).AsString().isEmpty()) {
            tp::Msg::Info(QStringLiteral("有串号的商品不能修改数量！"));
            back();
            return true;
        }
        TF_xgsl d(CDS_Ls, this);
        if (d.exec() == QDialog::Accepted) setLineQuantity(d.value());
        back();
        return true;
    }
    if (numPlus || (!keypad && key == Qt::Key_Backslash)) {
        if (!lineCommandReady()) return true;
        if (!checkRight(RightDiscount)) { back(); return true; }
        TF_xgzk d(CDS_Ls, this);
        // A plain cast: the dialog's mode numbers have to match the values of DiscountMode.
        if (d.exec() == QDialog::Accepted) applyDiscount(d.value(), DiscountMode(d.mode()));
        back();
        return true;
    }
    if (numSlash || (!keypad && key == Qt::Key_Equal)) {
        checkout(*this);
        back();
        return true;
    }
    switch (key) {
    case Qt::Key_Up: if (!CDS_Ls.IsEmpty()) CDS_Ls.Prior(); return true;
    case Qt::Key_Down: if (!CDS_Ls.IsEmpty()) CDS_Ls.Next(); return true;
    case Qt::Key_Delete:
        if (!CDS_Ls.IsEmpty()) { CDS_Ls.Delete(); updateTotals(); }
        back();
        return true;
    // Removes the lines only; the member stays, unlike in NextSheet.
    case Qt::Key_Insert: CDS_Ls.EmptyDataSet(); updateTotals(); back(); return true;
    case Qt::Key_PageUp:
        if (CDS_Ls.IsEmpty()) { tp::Msg::Info(QStringLiteral("没有商品在销售，不能选择销售方式！")); back(); return true; }
        if (!checkRight(RightSaleMode)) { back(); return true; }
        {
            TF_xsms d(CDS_Ls.FieldByName(QStringLiteral("bz")).AsString(), this);
            if (d.exec() == QDialog::Accepted) setLineKind(d.kind());
        }
        back();
        return true;
    case Qt::Key_PageDown: openDrawer(); back(); return true;
    // No back() here or for F4, since the focus is meant to stay in the other box.
    case Qt::Key_Home: Edit_hy->setFocus(); return true;
    case Qt::Key_End: Gd_Qd(*this); back(); return true;
    default: break;
    }
    // The function keys below work without a modifier. Shift+F2 does nothing but still counts as
    // used.
    if (!alone) return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    switch (key) {
    case Qt::Key_F2:
        if (checkRight(RightReprint))
            FormRegistry::open(tp::forms::TF_bdxp);
        back();
        return true;
    case Qt::Key_F3:
        if (!lineCommandReady()) return true;
        {
            TF_xgbz d(CDS_Ls, this);
            if (d.exec() == QDialog::Accepted) {
                CDS_Ls.Edit();
                CDS_Ls.FieldByName(QStringLiteral("spbz")).setAsString(d.text());
                CDS_Ls.Post();
            }
        }
        back();
        return true;
    case Qt::Key_F4: ComboBox_jbr->setFocus(); return true;
    case Qt::Key_F5:
        if (checkRight(RightShiftSales))
            FormRegistry::open(tp::forms::TF_xsjl);
        back();
        return true;
    case Qt::Key_F6: FormRegistry::open(tp::forms::TF_xp); back(); return true;
    case Qt::Key_F7: lockScreen(); back(); return true;
    case Qt::Key_F8:
        if (checkRight(RightHandover)) {
            tp::BusyCursor busy;
            FormRegistry::open(tp::forms::TF_jb);
        }
        back();
        return true;
    case Qt::Key_F9: ClearMember(); back(); return true;
    case Qt::Key_F12: {
        if (readMemberCard(Edit_hy)) memberLookup(Edit_hy->text());
        back();
        return true;
    }
    default: return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Tells eventFilter which keys to hand to command, so a new shortcut needs an entry in both. Up
// and Down are left out: outside the scan box they belong to the lists and combo boxes. Ctrl with
// 1, 2 or 3 is tested by the filter itself.
static bool isCommandKey(int key, bool keypad)
{
    switch (key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Insert: case Qt::Key_Delete:
    case Qt::Key_Equal: case Qt::Key_BracketLeft: case Qt::Key_BracketRight: case Qt::Key_Backslash:
        return true;
    case Qt::Key_Asterisk: case Qt::Key_Plus: case Qt::Key_Minus: case Qt::Key_Slash: return keypad;
    default: return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Sees each key press before the watched widget does. True ends the event here, false passes it
// on. Enter has its own meaning in each box, command keys are taken next, and what is left is
// typing or moving.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const int key = k->key();
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool ctrlDigit = (k->modifiers() & Qt::ControlModifier) && (key == Qt::Key_1 || key == Qt::Key_2 || key == Qt::Key_3);
    if (watched == Edit_sm) {
        if (enter) { scan(Edit_sm->text()); return true; }
        if (key == Qt::Key_Up || key == Qt::Key_Down || isCommandKey(key, keypad) || ctrlDigit) return command(key, k->modifiers(), keypad);
        // the command characters never enter the scan box
        const QString t = k->text();
        // The empty test is needed because contains() is true for an empty string, which would
        // swallow keys without text. What arrives here includes "*" from the main keyboard, which
        // is no command.
        if (!t.isEmpty() && QStringLiteral("+-=/*[]\\").contains(t)) return true;
        return false;
    }
    if (watched == DBGridEh_sp) {
        if (enter) { Select_Ch(); Edit_sm->clear(); showGoodsList(false); Edit_sm->setFocus(); return true; }
        if (key == Qt::Key_Escape) { showGoodsList(false); Edit_sm->setFocus(); return true; }
        if (key == Qt::Key_Up || key == Qt::Key_Down) return false;
    }
    if (watched == Edit_hy && enter) { memberLookup(Edit_hy->text()); return true; }
    if (watched == Edit_hymc && enter) { Edit_lxdh->setFocus(); return true; }
    if (watched == Edit_lxdh && enter) { Edit_sm->setFocus(); return true; }
    if ((watched == AdvComboBox_ck || watched == ComboBox_jbr) && enter) { Edit_sm->setFocus(); return true; }
    if (isCommandKey(key, keypad) || ctrlDigit) {
        // Focus first, then the command, so that Home or F4 can move it on to its own box.
        Edit_sm->setFocus();
        return command(key, k->modifiers(), keypad);
    }
    // Arrows and Esc belong to the widget; an Esc it does not use travels up to keyPressEvent.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Escape) return false;
    // Typing on a grid or a fixed combo box brings the focus to the scan box; an editable field
    // keeps it.
    if (!qobject_cast<QLineEdit*>(watched) && !(qobject_cast<QComboBox*>(watched) && static_cast<QComboBox*>(watched)->isEditable())) {
        Edit_sm->setFocus();
        return false;
    }
    return false;
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc first closes the goods list; the next one asks to leave.
        if (DBGridEh_sp->isVisible()) { showGoodsList(false); Edit_sm->setFocus(); return; }
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!tp::Msg::Question(QStringLiteral("是否要退出POS销售?"))) {
        event->ignore();
        return;
    }
    if (offlineAllowed()) {
        QString result;
        // The local file may not be open yet. If it cannot be opened, the count is skipped and the
        // window closes all the same.
        bool open = workingDb().isOpen() || Conn_ClientADO(result);
        if (open && pendingUploads() > 0 && tp::Msg::Question(QStringLiteral("本地数据库中有数据需要上传，现在需要上传吗?")))
            FormRegistry::open(tp::forms::TF_Data_Update);
    }
    // the display goes blank; its port stays
    if (KX_Open && devices().clearDisplay) devices().clearDisplay();
    event->accept();
}

} // namespace pos
