/*
 * Gathers goods that a customer brings back and turns them into negative lines of the current
 * sale. The lines collect in CDS_th, either one by one through a goods or serial number search or
 * as a block from one earlier receipt; setMode switches between the two and empties the table. A
 * search with a single hit takes it directly, while several hits open a list panel below the
 * table. A line can be corrected in TF_POS_th_xg, which hands its figures back through getters.
 * The sale itself stays untouched until confirm appends the lines to m_form.CDS_Ls and refreshes
 * the totals.
 */
#include "F_POS_th.h"
#include "F_Form1.h"
#include "F_LineDialogs.h"
#include "U_Pos.h"
#include "client_shell/widgets/DBGridEh.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pos {

using U_Public::LikeEscape;
using U_Public::LikeStr;
using U_Public::QuotedStr;

namespace {

QPushButton* button(const QString& text, const char* name, QWidget* parent, QBoxLayout* row)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons inside a QDialog are auto-default, so without this an Enter that no widget
    // consumes could press one of them.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

DBGridEh* grid(const char* name, tp::ClientDataSet* ds, QWidget* parent)
{
    auto* g = new DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataSet(ds);
    g->setReadOnly(true);
    g->applyStandardLook();
    return g;
}

// Return is the main key and Enter the one on the numeric keypad; Qt reports them as different
// keys.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The goods columns of the searches; quantity and cost as given.
QString goodsColumns(const QString& qty, const QString& cost)
{
    // The first column must stay P_ID, because searchGoods sorts its union by position with "order
    // by 1". Both halves of that union take their columns from here, so their number and order
    // cannot drift apart.
    return QStringLiteral("b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Specifications, %1 as Part_SL, %2 as Part_CB, "
                          "(select c.NoteName from Part_Class c where c.Child_Num=b.P_Specifications) as NoteName, b.P_Brand, b.P_Address, "
                          "b.P_RetailPrice, b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_Tm, b.P_A_Unit, b.Unit_Connec, "
                          "b.P_Tm1, b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3, b.P_Member_Price, b.Kc_SP")
        .arg(qty, cost);
}

} // namespace

TF_POS_th::TF_POS_th(TForm1& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(QStringLiteral("F_POS_th"));
    setWindowTitle(QStringLiteral("选择退货商品"));
    using FT = tp::FieldType;
    // The working table of return lines. These names are looked up as strings in addLine,
    // takeReceipt, editLine and confirm, so a renamed field has to change there too. The size is
    // the text length and is 0 for the other types. hykh is filled by takeReceipt alone and tells
    // confirm which member to open.
    const struct { const char* name; FT type; int size; } fields[] = {
        {"spid", FT::String, 50}, {"spmc", FT::String, 100}, {"dw", FT::String, 20}, {"dj", FT::Currency, 0}, {"sl", FT::Float, 0},
        {"dzl", FT::Float, 0}, {"zje", FT::Currency, 0}, {"kcsl", FT::Float, 0}, {"hykh", FT::String, 50}, {"ch", FT::String, 50},
        {"ys", FT::String, 20}, {"pz", FT::String, 100}, {"sptj", FT::Boolean, 0}, {"P_RetailPrice", FT::Currency, 0},
        {"P_Member_Price", FT::Currency, 0}, {"kc_sp", FT::Integer, 0}};
    for (const auto& f : fields) CDS_th.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    CDS_th.CreateDataSet();

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    RadioButton_sp = new QRadioButton(QStringLiteral("选择商品退货(F1)"), this);
    RadioButton_sp->setObjectName(QStringLiteral("RadioButton_sp"));
    RadioButton_dj = new QRadioButton(QStringLiteral("选择整单退货(F2)"), this);
    RadioButton_dj->setObjectName(QStringLiteral("RadioButton_dj"));
    RadioButton_sp->setChecked(true);
    top->addWidget(RadioButton_sp);
    top->addWidget(RadioButton_dj);
    Label_search = new QLabel(this);
    top->addWidget(Label_search);
    Edit_sp = new QLineEdit(this);
    Edit_sp->setObjectName(QStringLiteral("Edit_sp"));
    Edit_dj = new QLineEdit(this);
    Edit_dj->setObjectName(QStringLiteral("Edit_dj"));
    top->addWidget(Edit_sp, 1);
    top->addWidget(Edit_dj, 1);
    Button_xg = button(QStringLiteral("修改(F4)"), "Button_xg", this, top);
    Button_sc = button(QStringLiteral("删除(Del)"), "Button_sc", this, top);
    Button_bc = button(QStringLiteral("保存(F5)"), "Button_bc", this, top);
    Button_tc = button(QStringLiteral("退出(Esc)"), "Button_tc", this, top);
    root->addLayout(top);

    Grid_th = grid("Grid_th", &CDS_th, this);
    const char* cols[][2] = {{"spid", "商品编码"}, {"spmc", "商品名称"}, {"dw", "单位"}, {"ch", "串号"}, {"dj", "零售价"},
                             {"dzl", "折扣率"},    {"sl", "退货数量"},   {"zje", "总金额"}};
    for (auto& c : cols) Grid_th->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid_th->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    Grid_th->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    Grid_th->setFooter(QStringLiteral("sl"), FooterValueType::Sum);
    Grid_th->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    root->addWidget(Grid_th, 1);

    // Builds one result panel: a grid with a choose and a cancel button, hidden until a search
    // needs it. The panel and grid pointers are passed by reference so that the members are set
    // here, before the lambdas copy them. The action "take" is bound to both the button and a
    // double click; Enter reaches the same method through eventFilter. Both panels use the same
    // button object names, so a lookup by name has to start from the panel.
    auto popup = [this, root](QWidget*& panel, DBGridEh*& g, const char* gridName, tp::ClientDataSet* ds, auto take) {
        panel = new QWidget(this);
        auto* l = new QVBoxLayout(panel);
        g = grid(gridName, ds, panel);
        l->addWidget(g);
        auto* row = new QHBoxLayout;
        row->addStretch();
        connect(button(QStringLiteral("选中"), "Button_xz", panel, row), &QPushButton::clicked, this, take);
        connect(button(QStringLiteral("取消"), "Button_qx", panel, row), &QPushButton::clicked, this, [this, panel] {
            showList(panel, false);
            selectSearchText();
        });
        l->addLayout(row);
        panel->hide();
        root->addWidget(panel, 1);
        connect(g, &QAbstractItemView::doubleClicked, this, take);
        g->installEventFilter(this);
    };
    popup(Panel_sp, Grid_sp, "Grid_sp", &CDS_sp, [this] { takeGoods(); });
    const char* goodsCols[][2] = {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Unit", "单位"}, {"P_Type", "规格"},
                                  {"NoteName", "商品类型"}, {"P_RetailPrice", "零售价"}, {"Part_SL", "库存数量"}};
    for (auto& c : goodsCols) Grid_sp->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid_sp->setColumnKind(QStringLiteral("P_RetailPrice"), ColumnKind::Money);
    Grid_sp->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    Grid_sp->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    popup(Panel_dj, Grid_dj, "Grid_dj", &CDS_dj, [this] { takeReceipt(); });
    const char* receiptCols[][2] = {{"id", "单据号"},       {"Date_Time", "销售日期"}, {"C_Name", "会员姓名"}, {"W_Name", "仓库名称"},
                                    {"Personnel_Name", "经办人"}, {"YS_je", "应收金额"}, {"SS_je", "实收金额"}, {"YH_je", "优惠金额"},
                                    {"FK_Xj", "现金"},      {"FK_Czk", "储值卡"},     {"FK_Xyk", "信用卡"},   {"FK_Djq", "代金券"},
                                    {"fk_jf", "积分消费"},  {"bz", "备注"}};
    for (auto& c : receiptCols) Grid_dj->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    Grid_dj->setColumnKind({"YS_je", "SS_je", "YH_je", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq"}, ColumnKind::Money);
    Grid_dj->setFooter(QStringLiteral("id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    Grid_dj->setFooter(QStringLiteral("Date_Time"), FooterValueType::Count);
    for (const char* f : {"YS_je", "SS_je", "YH_je", "FK_Xj", "FK_Czk", "FK_Xyk", "FK_Djq", "fk_jf"})
        Grid_dj->setFooter(QString::fromLatin1(f), FooterValueType::Sum);

    connect(RadioButton_sp, &QRadioButton::clicked, this, [this] { setMode(GoodsMode); });
    connect(RadioButton_dj, &QRadioButton::clicked, this, [this] { setMode(ReceiptMode); });
    connect(Button_xg, &QPushButton::clicked, this, &TF_POS_th::editLine);
    connect(Button_sc, &QPushButton::clicked, this, &TF_POS_th::deleteLine);
    connect(Button_bc, &QPushButton::clicked, this, &TF_POS_th::confirm);
    connect(Button_tc, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid_th, &QAbstractItemView::doubleClicked, this, &TF_POS_th::editLine);
    // The two popup grids got their filter in the lambda above; these are the remaining widgets
    // whose keys eventFilter handles.
    for (QObject* o : {static_cast<QObject*>(Edit_sp), static_cast<QObject*>(Edit_dj), static_cast<QObject*>(Grid_th)}) o->installEventFilter(this);
    resize(900, 560);
    // Has to come last: it touches both panels, both search boxes, the label and CDS_th, which
    // must exist by then.
    setMode(GoodsMode);
}

QLineEdit* TF_POS_th::searchBox() const { return m_mode == GoodsMode ? Edit_sp : Edit_dj; }

// Called when a search or a choice has ended, so that the next typed or scanned text replaces the
// old one instead of being added to it.
void TF_POS_th::selectSearchText()
{
    QLineEdit* box = searchBox();
    box->setFocus();
    box->selectAll();
}

// Starts a fresh return in the given mode. The collected lines are dropped even when the mode
// stays the same, so pressing F1 in goods mode also clears the table. m_mode is set first because
// searchBox() depends on it. setChecked does not emit clicked, so the radio button connections do
// not call back into this method.
void TF_POS_th::setMode(Mode mode)
{
    m_mode = mode;
    (mode == GoodsMode ? RadioButton_sp : RadioButton_dj)->setChecked(true);
    Label_search->setText(mode == GoodsMode ? QStringLiteral("编号\\名称\\串号\\简码：") : QStringLiteral("输入销售单据号："));
    Edit_sp->setVisible(mode == GoodsMode);
    Edit_dj->setVisible(mode == ReceiptMode);
    showList(Panel_sp, false);
    showList(Panel_dj, false);
    CDS_th.EmptyDataSet();
    searchBox()->setFocus();
}

// Opening a panel moves the focus into its grid, so that arrows and Enter work there at once.
// Closing leaves the focus alone; callers follow up with selectSearchText or set the focus
// themselves.
void TF_POS_th::showList(QWidget* panel, bool on)
{
    panel->setVisible(on);
    if (on) static_cast<DBGridEh*>(panel == Panel_sp ? Grid_sp : Grid_dj)->setFocus();
}

// isHidden reports the explicit hide and show state of the panel itself, whereas isVisible would
// also be false as long as the dialog is not on screen.
bool TF_POS_th::listOpen() const { return !Panel_sp->isHidden() || !Panel_dj->isHidden(); }

// Looks the text up in two stages. The first matches goods by code, name, short name, type, brand
// or barcode field; one hit goes straight to takeGoods and several open the list. Only when that
// finds nothing is the text tried as part of a sold serial number. Blank text does nothing, and a
// failed query ends the search with the lines unchanged.
void TF_POS_th::searchGoods(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return;
    tp::BusyCursor busy;
    const QString ware = m_form.AdvComboBox_ck->currentText();
    const QString l = LikeStr(text);
    const QString cond = QStringLiteral("b.P_StopUse=0 and (b.P_ID like %1%2 or b.P_Name like %1%2 or b.P_NameShort like %1%2 or b.P_Type like %1%2 "
                                        "or b.P_Brand like %1%2 or b.P_Tm like %1%2)")
                             .arg(l, LikeEscape);
    // The upper half needs a Stock row in the warehouse selected on the sale form and takes
    // quantity and cost from it; goods with Kc_SP=1 have no such join and report 0 for both. Each
    // arg() applies only to the literal it is attached to. Where two values go in, the
    // two-argument form is used because it fills both markers in one pass: a "%2" typed by the
    // user is then not replaced by the second value.
    const QString sql = QStringLiteral("select ") + goodsColumns(QStringLiteral("s.Part_SL"), QStringLiteral("s.Part_CB")) +
                        QStringLiteral(" from PartBasic b join Stock s on s.P_ID=b.P_ID and s.W_Name=%1 where b.Kc_SP=0 and %2 union all select ")
                            .arg(QuotedStr(ware), cond) +
                        goodsColumns(QStringLiteral("cast(0 as float)"), QStringLiteral("cast(0 as float)")) +
                        QStringLiteral(" from PartBasic b where b.Kc_SP=1 and %1 order by 1").arg(cond);
    tp::DataPacket found;
    if (!Select_Packet(sql, found)) return;
    CDS_sp.LoadFromPacket(found);
    CDS_sp.First();
    if (found.rowCount() == 1) {
        // takeGoods may open the serial chooser and wait for the user, so the busy cursor has to
        // end first.
        busy.restore();
        takeGoods();
        return;
    }
    if (found.rowCount() > 1) {
        showList(Panel_sp, true);
        return;
    }
    // none by goods: a sold unit whose serial number holds the text is taken at once
    const QString serial = QStringLiteral("select ") + goodsColumns(QStringLiteral("cast(1 as float)"), QStringLiteral("cast(0 as float)")) +
                           QStringLiteral(", a.ch, a.ys, a.pz, a.dj, a.dzl from StockChange a join PartBasic b on b.P_ID=a.P_ID "
                                          "where a.zt=4 and a.W_Name=%1 and a.ch<>'' and a.ch like %2%3 and a.T_SL<>0 order by a.Auto_ID desc")
                               .arg(QuotedStr(ware), l, LikeEscape);
    tp::DataPacket units;
    if (!Select_Packet(serial, units)) return;
    // The rows come with the highest Auto_ID first, so when several serial numbers contain the
    // text, the most recently numbered row is used. Each row carries the goods columns as well as
    // ch, ys, pz, dj and dzl, which lets the same dataset serve as both the goods and the unit for
    // addLine.
    if (units.rowCount() > 0) {
        tp::ClientDataSet one;
        one.LoadFromPacket(units);
        one.First();
        const Unit u{one.FieldByName(QStringLiteral("ch")).AsString(), one.FieldByName(QStringLiteral("ys")).AsString(),
                     one.FieldByName(QStringLiteral("pz")).AsString(), one.FieldByName(QStringLiteral("dj")).AsCurrency(),
                     one.FieldByName(QStringLiteral("dzl")).AsFloat()};
        busy.restore();
        addLine(one, &u);
    }
    selectSearchText();
}

// Turns the current row of CDS_sp into a return line. If StockChange holds rows with a serial
// number for these goods under zt=4, the user has to pick one of them and the line takes that
// unit's price and rate; otherwise a plain line at the retail price is added. Cancelling the
// chooser adds nothing but still closes the list, while a failed query leaves the list open.
void TF_POS_th::takeGoods()
{
    if (CDS_sp.IsEmpty() || CDS_sp.RecNo() < 1) return;
    const QString pid = CDS_sp.FieldByName(QStringLiteral("P_ID")).AsString();
    tp::DataPacket units;
    if (!Select_Packet(QStringLiteral("select ch, ys, dj, pz, dzl from StockChange where zt=4 and P_ID=%1 and ch<>'' and T_SL<>0 "
                                      "order by Auto_ID desc")
                           .arg(QuotedStr(pid)),
                       units))
        return;
    if (units.rowCount() > 0) {
        TF_XSCH chooser(units, this, QStringLiteral("选择要退货的串号"), QStringLiteral("在上边表格中双击选中要退货的串号"));
        if (chooser.exec() == QDialog::Accepted && chooser.CDS.RecNo() > 0) {
            const Unit u{chooser.CDS.FieldByName(QStringLiteral("ch")).AsString(), chooser.CDS.FieldByName(QStringLiteral("ys")).AsString(),
                         chooser.CDS.FieldByName(QStringLiteral("pz")).AsString(), chooser.CDS.FieldByName(QStringLiteral("dj")).AsCurrency(),
                         chooser.CDS.FieldByName(QStringLiteral("dzl")).AsFloat()};
            addLine(CDS_sp, &u);
        }
    } else {
        addLine(CDS_sp, nullptr);
    }
    showList(Panel_sp, false);
    selectSearchText();
}

// Adds one line with quantity 1. With a unit, price and rate are those stored with it: a dj of
// 200.00 and a dzl of 0.9 give a zje of 180.00. Without one, the retail price applies at rate 1.
// Returns false, with a message, only if the serial number is already in the table.
bool TF_POS_th::addLine(const tp::ClientDataSet& goods, const Unit* unit)
{
    // The check covers serial numbers only. Goods without one may be added repeatedly, and each
    // time they get a line of their own.
    if (unit && !unit->ch.isEmpty()) {
        for (int i = 0; i < CDS_th.RecordCount(); ++i) {
            if (CDS_th.cellAt(i, CDS_th.FieldIndex(QStringLiteral("ch"))).toString() == unit->ch) {
                tp::Msg::Info(QStringLiteral("串号：[") + unit->ch + QStringLiteral("]已经添加过了，不能重复添加！"));
                return false;
            }
        }
    }
    auto g = [&](const char* n) { return goods.FieldByName(QString::fromLatin1(n)); };
    const tp::Currency retail = g("P_RetailPrice").AsCurrency();
    CDS_th.Append();
    auto f = [&](const char* n) { return CDS_th.FieldByName(QString::fromLatin1(n)); };
    f("spid").setAsString(g("P_ID").AsString());
    f("spmc").setAsString(g("P_Name").AsString());
    f("dw").setAsString(g("P_Unit").AsString());
    if (unit) {
        f("dj").setAsCurrency(unit->dj);
        f("dzl").setAsFloat(unit->dzl);
        f("zje").setAsCurrency(unit->dj * unit->dzl);
        // A serial number stands for a single piece, so the stock figure is 1 here rather than the
        // Part_SL of the goods.
        f("kcsl").setAsFloat(1);
        f("ch").setAsString(unit->ch);
        f("ys").setAsString(unit->ys);
        f("pz").setAsString(unit->pz);
    } else {
        f("dj").setAsCurrency(retail);
        f("dzl").setAsFloat(1);
        f("zje").setAsCurrency(retail);
        f("kcsl").setAsFloat(g("Part_SL").AsFloat());
    }
    f("sl").setAsFloat(1);
    f("sptj").setAsBoolean(false);
    f("P_RetailPrice").setAsCurrency(retail);
    f("P_Member_Price").setAsCurrency(g("P_Member_Price").AsCurrency());
    f("kc_sp").setAsInteger(g("Kc_SP").AsInteger());
    CDS_th.Post();
    return true;
}

// Offers receipts whose id contains the text, limited to ids that begin with LS and have Dj_zt=1.
// One hit is loaded at once, several open the list, and none puts the cursor back on the text. The
// "%" in 'LS%' survives arg() because no digit follows it.
void TF_POS_th::searchReceipt(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return;
    tp::BusyCursor busy;
    tp::DataPacket found;
    if (!Select_Packet(QStringLiteral("select id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, Personnel_Name, bz, Dj_zt, FK_Xj, FK_Czk, "
                                      "FK_Xyk, FK_Djq, fk_jf from PJ_CK where Dj_zt=1 and id like %1%2 and id like 'LS%' order by id")
                           .arg(LikeStr(text), LikeEscape),
                       found))
        return;
    CDS_dj.LoadFromPacket(found);
    CDS_dj.First();
    busy.restore();
    if (found.rowCount() == 1) takeReceipt();
    else if (found.rowCount() > 1) showList(Panel_dj, true);
    else selectSearchText();
}

// Replaces the table with the lines of the chosen receipt, at the price, rate and quantity stored
// there rather than today's retail price. The old lines are removed only after the query has
// succeeded, so a failure keeps them.
void TF_POS_th::takeReceipt()
{
    if (CDS_dj.IsEmpty() || CDS_dj.RecNo() < 1) return;
    tp::BusyCursor busy;
    const QString id = QuotedStr(CDS_dj.FieldByName(QStringLiteral("id")).AsString());
    const QString cols = QStringLiteral("a.P_ID, b.P_Name, %1 as P_Unit, a.dj, a.sl, a.dzl, a.DW_ID, a.ch, a.pz, a.ys, b.P_RetailPrice, "
                                        "b.P_Member_Price, b.Kc_SP, %2 as Part_SL, a.Auto_ID");
    // Two halves again, split by Kc_SP. Stocked goods take the unit name stored with the sale and
    // the stock of the warehouse sold from; the left join with coalesce keeps a line whose Stock
    // row is gone and shows 0 for it. The others take the unit from PartBasic and always show 0.
    // Auto_ID is selected so that the union can be sorted by it.
    const QString sql =
        QStringLiteral("select ") + cols.arg(QStringLiteral("a.T_P_Unit"), QStringLiteral("coalesce(s.Part_SL, 0)")) +
        QStringLiteral(" from StockChange a join PartBasic b on b.P_ID=a.P_ID left join Stock s on s.P_ID=a.P_ID and s.W_Name=a.W_Name "
                       "where a.id=%1 and a.zt=4 and b.Kc_SP=0 union all select ")
            .arg(id) +
        cols.arg(QStringLiteral("b.P_Unit"), QStringLiteral("cast(0 as float)")) +
        QStringLiteral(" from StockChange a join PartBasic b on b.P_ID=a.P_ID where a.id=%1 and a.zt=4 and b.Kc_SP=1 order by Auto_ID").arg(id);
    tp::DataPacket rows;
    if (!Select_Packet(sql, rows)) return;
    CDS_th.EmptyDataSet();
    for (int i = 0; i < rows.rowCount(); ++i) {
        auto r = [&](const char* n) { return rows.value(i, QString::fromLatin1(n)); };
        const tp::Currency dj = moneyOf(r("dj"));
        const double q = numberOf(r("sl")), rate = numberOf(r("dzl"));
        CDS_th.Append();
        auto f = [&](const char* n) { return CDS_th.FieldByName(QString::fromLatin1(n)); };
        f("spid").setAsString(r("P_ID").toString());
        f("spmc").setAsString(r("P_Name").toString());
        f("dw").setAsString(r("P_Unit").toString());
        f("dj").setAsCurrency(dj);
        f("sl").setAsFloat(q);
        f("dzl").setAsFloat(rate);
        // For example, 50.00 at quantity 2 and rate 0.9 gives 90.00. The quantity stays positive
        // in this table; the sign changes only in confirm.
        f("zje").setAsCurrency(dj * q * rate);
        f("kcsl").setAsFloat(numberOf(r("Part_SL")));
        // Remembers the DW_ID of the sale line, which confirm passes to OpenMember.
        f("hykh").setAsString(r("DW_ID").toString());
        f("ch").setAsString(r("ch").toString());
        f("pz").setAsString(r("pz").toString());
        f("ys").setAsString(r("ys").toString());
        f("sptj").setAsBoolean(false);
        f("P_RetailPrice").setAsCurrency(moneyOf(r("P_RetailPrice")));
        f("P_Member_Price").setAsCurrency(moneyOf(r("P_Member_Price")));
        f("kc_sp").setAsInteger(qint64(numberOf(r("Kc_SP"))));
        CDS_th.Post();
    }
    CDS_th.First();
    showList(Panel_dj, false);
    busy.restore();
    selectSearchText();
}

// The dialog only reads the row, so cancelling leaves it as it was. On acceptance all four figures
// are written together, which keeps zje in step with price, rate and quantity.
void TF_POS_th::editLine()
{
    if (CDS_th.IsEmpty() || CDS_th.RecNo() < 1) return;
    TF_POS_th_xg d(CDS_th, this);
    if (d.exec() != QDialog::Accepted) return;
    CDS_th.Edit();
    CDS_th.FieldByName(QStringLiteral("dj")).setAsCurrency(d.price());
    CDS_th.FieldByName(QStringLiteral("dzl")).setAsFloat(d.rate());
    CDS_th.FieldByName(QStringLiteral("sl")).setAsFloat(d.quantity());
    CDS_th.FieldByName(QStringLiteral("zje")).setAsCurrency(d.amount());
    CDS_th.Post();
}

void TF_POS_th::deleteLine()
{
    if (CDS_th.IsEmpty() || CDS_th.RecNo() < 1) return;
    if (tp::Msg::Question(QStringLiteral("是否要删除该商品?"))) CDS_th.Delete();
}

// Copies the return lines into the sale's CDS_Ls and closes the dialog as accepted. With an empty
// table no line is added, but the totals are still refreshed and the dialog closes.
void TF_POS_th::confirm()
{
    tp::BusyCursor busy;
    tp::ClientDataSet& ls = m_form.CDS_Ls;
    if (!CDS_th.IsEmpty()) {
        CDS_th.First();
        const QString member = CDS_th.FieldByName(QStringLiteral("hykh")).AsString();
        // Only the first line decides the member. Lines from the goods search carry no hykh, so in
        // that mode the member of the sale is left alone.
        if (!member.isEmpty()) m_form.OpenMember(member);
    }
    for (CDS_th.First(); !CDS_th.Eof(); CDS_th.Next()) {
        auto t = [&](const char* n) { return CDS_th.FieldByName(QString::fromLatin1(n)); };
        const tp::Currency dj = t("dj").AsCurrency();
        const double rate = t("dzl").AsFloat();
        // The negative quantity is what marks the line as goods coming back. A line with dj 50.00,
        // rate 0.9 and quantity 2 becomes zhj 45.00, sl -2 and zje -90.00; price and rate keep
        // their sign.
        const double q = -t("sl").AsFloat();
        const tp::Currency zhj = dj * rate;
        ls.Append();
        auto f = [&](const char* n) { return ls.FieldByName(QString::fromLatin1(n)); };
        f("P_id").setAsString(t("spid").AsString());
        f("p_name").setAsString(t("spmc").AsString());
        f("T_P_Unit").setAsString(t("dw").AsString());
        f("dj").setAsCurrency(dj);
        f("DZL").setAsFloat(rate);
        f("zhj").setAsCurrency(zhj);
        f("sl").setAsFloat(q);
        f("zje").setAsCurrency(zhj * q);
        f("Part_SL").setAsFloat(t("kcsl").AsFloat());
        f("ch").setAsString(t("ch").AsString());
        f("ys").setAsString(t("ys").AsString());
        f("pz").setAsString(t("pz").AsString());
        f("bz").setAsString(QStringLiteral("退货"));
        f("spbz").setAsString(QString());
        f("sptj").setAsBoolean(false);
        f("P_RetailPrice").setAsCurrency(t("P_RetailPrice").AsCurrency());
        f("P_Member_Price").setAsCurrency(t("P_Member_Price").AsCurrency());
        // a service taken back moves no stock, on either side
        f("kc_sp").setAsInteger(t("kc_sp").AsInteger());
        ls.Post();
    }
    // Runs once after the loop, when all the lines are in CDS_Ls.
    m_form.updateTotals();
    accept();
}

// Moves through whichever table the user is looking at: the open list, or the return lines if none
// is open. This lets the arrow keys work while the focus is in a search box. It returns true even
// for an empty table, so eventFilter can pass the result on and the key counts as handled.
bool TF_POS_th::moveRow(int delta)
{
    tp::ClientDataSet* ds = !Panel_sp->isHidden() ? &CDS_sp : !Panel_dj->isHidden() ? &CDS_dj : &CDS_th;
    if (ds->IsEmpty()) return true;
    if (delta < 0) ds->Prior();
    else ds->Next();
    return true;
}

// Catches Enter before the search boxes and grids see it and gives it a meaning by widget: search,
// take the row, or edit the line. Other keys, such as the function keys, go on to the widget and
// reach keyPressEvent if it does not use them.
bool TF_POS_th::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == Edit_sp || o == Edit_dj) {
        if (isEnter(k)) {
            if (o == Edit_sp) searchGoods(Edit_sp->text());
            else searchReceipt(Edit_dj->text());
            return true;
        }
        if (k->key() == Qt::Key_Up) return moveRow(-1);
        if (k->key() == Qt::Key_Down) return moveRow(1);
    } else if (o == Grid_sp && isEnter(k)) {
        takeGoods();
        return true;
    } else if (o == Grid_dj && isEnter(k)) {
        takeReceipt();
        return true;
    } else if (o == Grid_th && isEnter(k)) {
        editLine();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TF_POS_th::keyPressEvent(QKeyEvent* e)
{
    // Keys from the numeric pad carry KeypadModifier, so its Delete works like the main one.
    // Combinations such as Ctrl+F5 fall through to QDialog.
    if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        switch (e->key()) {
        case Qt::Key_Escape:
            // The first Esc closes only the open list and returns to the search box; the dialog
            // itself, with its collected lines, is given up by the next one. QDialog alone would
            // close at once.
            if (listOpen()) {
                showList(Panel_sp, false);
                showList(Panel_dj, false);
                selectSearchText();
            } else {
                reject();
            }
            return;
        case Qt::Key_F1: setMode(GoodsMode); return;
        case Qt::Key_F2: setMode(ReceiptMode); return;
        case Qt::Key_F4: editLine(); return;
        case Qt::Key_F5: confirm(); return;
        case Qt::Key_Delete: deleteLine(); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(e);
}

// ---- the line editor ------------------------------------------------------------------------------

TF_POS_th_xg::TF_POS_th_xg(const tp::ClientDataSet& line, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_POS_th_xg"));
    setWindowTitle(QStringLiteral("修改退货信息"));
    auto* form = new QFormLayout(this);
    auto field = [&](const char* n) { return line.FieldByName(QString::fromLatin1(n)); };
    Label_spid = new QLabel(field("spid").AsString(), this);
    Label_spmc = new QLabel(field("spmc").AsString(), this);
    Label_dw = new QLabel(field("dw").AsString(), this);
    Label_lsj = new QLabel(field("dj").AsCurrency().toString(2), this);
    form->addRow(QStringLiteral("商品编号："), Label_spid);
    form->addRow(QStringLiteral("商品名称："), Label_spmc);
    form->addRow(QStringLiteral("单    位："), Label_dw);
    form->addRow(QStringLiteral("零 售 价："), Label_lsj);
    auto box = [this](const char* name, int decimals, double value) {
        auto* b = new QDoubleSpinBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setDecimals(decimals);
        b->setRange(-1e9, 1e9);
        // Decimals and range have to be set before the value, since the box rounds and clamps what
        // it is given. With the defaults of two decimals and a maximum of 99.99, a quantity of
        // 1.234 would become 1.23 and a price of 150 would become 99.99.
        b->setValue(value);
        b->setLocale(QLocale::c());
        tp::selectOnEntry(b);
        // Connected only after setValue, because recalc reads all three boxes and writes Edit_zje,
        // which do not exist yet while the boxes are being built. The explicit recalc at the end
        // of the constructor fills in the first amount.
        connect(b, &QDoubleSpinBox::valueChanged, this, &TF_POS_th_xg::recalc);
        return b;
    };
    Edit_dj = box("Edit_dj", 2, field("dj").AsCurrency().toDouble());
    Edit_zk = box("Edit_zk", 2, field("dzl").AsFloat());
    Edit_sl = box("Edit_sl", 3, field("sl").AsFloat());
    Edit_zje = new QLineEdit(this);
    Edit_zje->setObjectName(QStringLiteral("Edit_zje"));
    Edit_zje->setReadOnly(true);
    form->addRow(QStringLiteral("单价："), Edit_dj);
    form->addRow(QStringLiteral("折扣："), Edit_zk);
    form->addRow(QStringLiteral("数量："), Edit_sl);
    form->addRow(QStringLiteral("总金额："), Edit_zje);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    ok->setObjectName(QStringLiteral("Button_ok"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    recalc();
}

tp::Currency TF_POS_th_xg::price() const { return tp::Currency::fromDouble(Edit_dj->value()); }
double TF_POS_th_xg::rate() const { return Edit_zk->value(); }
double TF_POS_th_xg::quantity() const { return Edit_sl->value(); }
// Computed from the boxes on each call and not read from the Edit_zje text, so the value editLine
// stores follows the current input.
tp::Currency TF_POS_th_xg::amount() const { return price() * rate() * quantity(); }

void TF_POS_th_xg::recalc() { Edit_zje->setText(amount().toString(2)); }

// F5 accepts here just as it confirms in the parent dialog. This dialog is modal, so one press
// reaches only the editor, and a second is needed to hand the lines to the sale.
void TF_POS_th_xg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace pos
