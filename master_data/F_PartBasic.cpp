/*
 * Builds the form for one goods record, fills it from a list row, checks it and packs it into a
 * one-row dataset that Update_Spxx receives. The constructor creates the boxes, wires them and
 * hands the saving flow to TRecordDialog, whose hooks checkInputs, store and resetForNext are
 * overridden here. fillFrom and buildPacket are mirror images: a value loaded into a box by one is
 * read back from that box by the other, including boxes the user can't see. The two checklists
 * take their choices from Sys_Setup, and editList and saveList let the user rewrite those choices,
 * with m_editing remembering which list is open.
 */
#include "F_PartBasic.h"
#include "MasterCommon.h"

#include "F_Unit.h"
#include "TypePanel.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Lookups.h"
#include "protocol/PYIndexUnit.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/widgets/MoneyEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position in this table is the link between three arrays: kPriceFields[i], kPriceCaptions[i]
// and Price[i] belong together. Index 6, for example, is P_RetailPrice, 零售价格 and the box Price[6].
// Reordering one array alone would store prices under the wrong field, and the constructor also
// wires indexes 6 and 8 directly.
const char* const kPriceFields[9] = {"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1", "P_TradePrice2",
                                     "P_TradePrice3",    "P_RetailPrice",    "P_MinimumPrice",   "P_Member_Price"};
const char* const kPriceCaptions[9] = {"计划进价1", "计划进价2", "计划进价3", "批发价格1", "批发价格2",
                                       "批发价格3", "零售价格",  "最低售价",  "会员售价"};
// fillFrom looks the stored text up in this list, and buildPacket sends the item text rather than
// its index, so changing a wording here makes records stored with the old wording unmatched. The
// first entry is the preset for new goods.
const QStringList kCostings{QStringLiteral("加权平均法"), QStringLiteral("先进先出法"), QStringLiteral("手工指定法")};

using md::edit;

// The validator has no bounds set, so it admits the whole int range, negative numbers included. It
// also lets the box be left empty while typing, which intOf later turns into 0.
QLineEdit* wholeNumber(QWidget* parent, const char* name, int value)
{
    QLineEdit* e = edit(parent, name);
    e->setValidator(new QIntValidator(e));
    e->setText(QString::number(value));
    tp::selectOnEntry(e);
    return e;
}

// toInt gives 0 when the text is empty, not a number or too large for an int, so the caller can't
// tell a typed 0 from a cleared box. " 12 " gives 12, "" gives 0.
int intOf(const QLineEdit* e) { return e->text().trimmed().toInt(); }

} // namespace

// The order inside matters: a box has to exist before a panel, layout, chain or connection refers
// to it, and the initial loading at the end relies on all of them. Widgets get a Qt parent, which
// deletes them, so the class needs no destructor.
TF_PartBasic::TF_PartBasic(QWidget* parent) : TRecordDialog(QStringLiteral("F_PartBasic"), parent)
{
    setWindowTitle(QStringLiteral("添加商品信息"));

    // ---- 基本信息 ----
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    basic->setObjectName(QStringLiteral("GroupBox1"));
    AdvEdit1 = edit(basic, "AdvEdit1");
    AdvEdit2 = edit(basic, "AdvEdit2");
    AdvComboBox1 = new QComboBox(basic);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    // A unit typed by hand is kept as the text of the box but is not added to the drop-down when
    // Enter is pressed. The offered list changes through openUnits instead.
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Button_Unit = Picker::button(basic, "Button_Unit", QStringLiteral("..."));
    Button_Unit->setToolTip(QStringLiteral("编辑规格"));
    AdvEditBtn1 = edit(basic, "AdvEditBtn1");
    // The caption can't be typed because the record stores the category code, kept apart through
    // setLbID. A typed caption would have no code behind it.
    AdvEditBtn1->setReadOnly(true);
    AdvEdit3 = edit(basic, "AdvEdit3");
    AdvEdit4 = edit(basic, "AdvEdit4");
    AdvEdit5 = wholeNumber(basic, "AdvEdit5", 12);
    AdvEdit6 = wholeNumber(basic, "AdvEdit6", 0);
    AdvEdit7 = wholeNumber(basic, "AdvEdit7", 0);
    AdvEdit8 = edit(basic, "AdvEdit8");
    AdvEdit9 = edit(basic, "AdvEdit9");
    CheckBox1 = new QCheckBox(QStringLiteral("是否禁用"), basic);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    AdvCheckedComboBox1 = new CheckListEdit(basic);
    AdvCheckedComboBox1->setObjectName(QStringLiteral("AdvCheckedComboBox1"));
    AdvCheckedComboBox2 = new CheckListEdit(basic);
    AdvCheckedComboBox2->setObjectName(QStringLiteral("AdvCheckedComboBox2"));
    Button_Pz = Picker::button(basic, "Button_Pz", QStringLiteral("..."));
    Button_Pz->setToolTip(QStringLiteral("编辑内容"));
    Button_Gn = Picker::button(basic, "Button_Gn", QStringLiteral("..."));
    Button_Gn->setToolTip(QStringLiteral("编辑内容"));
    RadioButton1 = new QRadioButton(QStringLiteral("库存商品"), basic);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("在库存中实际存在的商品。"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("不计库存"), basic);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("不计库存数量，库存中不存在该商品，例如服务类或调别人的商品。"));

    // The panel is tied to AdvEditBtn1, so that box must be created first. Its toggle button is
    // placed beside the box in the grid below, while the panel itself goes to the right of the
    // whole group.
    TTypePanel* types = addTypePanel(AdvEditBtn1, CategoryTreeEditor::Kind::Goods);

    auto* g = new QGridLayout(basic);
    auto label = [basic](const char* text) { return new QLabel(QString::fromUtf8(text), basic); };
    int r = 0;
    g->addWidget(label("商品编码："), r, 0);
    g->addWidget(AdvEdit1, r, 1);
    g->addWidget(label("商品名称："), r, 2);
    g->addWidget(AdvEdit2, r, 3, 1, 2);
    ++r;
    g->addWidget(label("单位："), r, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AdvComboBox1, 1);
        h->addWidget(Button_Unit);
        g->addLayout(h, r, 1);
    }
    g->addWidget(label("商品类型："), r, 2);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AdvEditBtn1, 1);
        h->addWidget(types->toggleButton());
        g->addLayout(h, r, 3, 1, 2);
    }
    ++r;
    g->addWidget(label("名称简码："), r, 0);
    g->addWidget(AdvEdit3, r, 1);
    g->addWidget(label("生产厂商："), r, 2);
    g->addWidget(AdvEdit4, r, 3, 1, 2);
    ++r;
    g->addWidget(label("保修期："), r, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AdvEdit5, 1);
        h->addWidget(label("个月"));
        g->addLayout(h, r, 1);
    }
    g->addWidget(label("库存下限："), r, 2);
    g->addWidget(AdvEdit6, r, 3);
    ++r;
    g->addWidget(label("库存上限："), r, 2);
    g->addWidget(AdvEdit7, r, 3);
    g->addWidget(CheckBox1, r, 1);
    ++r;
    g->addWidget(label("基本配置："), r, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AdvCheckedComboBox1, 1);
        h->addWidget(Button_Pz);
        g->addLayout(h, r, 1);
    }
    g->addWidget(label("主要功能："), r, 2);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(AdvCheckedComboBox2, 1);
        h->addWidget(Button_Gn);
        g->addLayout(h, r, 3, 1, 2);
    }
    ++r;
    g->addWidget(label("商品条码："), r, 0);
    g->addWidget(AdvEdit9, r, 1);
    g->addWidget(label("备注信息："), r, 2);
    g->addWidget(AdvEdit8, r, 3, 1, 2);
    ++r;
    g->addWidget(RadioButton1, r, 1);
    g->addWidget(RadioButton2, r, 3);

    // ---- not offered, still loaded and sent ----
    AdvEdit_Type = edit(this, "AdvEdit_Type");
    AdvEdit_Brand = edit(this, "AdvEdit_Brand");
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItems(kCostings);
    // These three sit in no layout, so without hiding they would appear in the top left corner of
    // the dialog. They have to exist all the same: fillFrom parks stored values in them and
    // buildPacket sends those values back, which keeps a change from wiping them.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit_Type), static_cast<QWidget*>(AdvEdit_Brand), static_cast<QWidget*>(AdvComboBox2)})
        w->hide();

    // ---- pages ----
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* prices = new QWidget(PageControl1);
    auto* pg = new QGridLayout(prices);
    // Nine prices are laid out three to a row, with a label column and a box column for each. i =
    // 7 gives row 7 / 3 = 2 and columns (7 % 3) * 2 = 2 for the label and 3 for the box.
    for (int i = 0; i < 9; ++i) {
        Price[i] = new DecimalEdit(2, prices);
        Price[i]->setObjectName(QStringLiteral("AdvEdit_Price%1").arg(i + 1));
        pg->addWidget(new QLabel(QString::fromUtf8(kPriceCaptions[i]) + QStringLiteral("："), prices), i / 3, (i % 3) * 2);
        pg->addWidget(Price[i], i / 3, (i % 3) * 2 + 1);
    }
    // This page must stay the first tab, since checkInputs switches to index 0 to show a price it
    // refuses.
    PageControl1->addTab(prices, QStringLiteral("价格信息"));

    auto* tc = new QWidget(PageControl1);
    auto* tg = new QGridLayout(tc);
    tg->addWidget(new QLabel(QStringLiteral("该商品的提成方式，只有在员工提成设置中选择“按商品销售提成”时起使用。"), tc), 0, 0, 1, 3);
    tg->addWidget(new QLabel(QStringLiteral("员工的提成方式在：系统设置-->员工设置-->员工提成 中设置"), tc), 1, 0, 1, 3);
    auto radio = [tc](const char* name, const char* text) {
        auto* b = new QRadioButton(QString::fromUtf8(text), tc);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    RadioButton3 = radio("RadioButton3", "该商品没有提成");
    RadioButton4 = radio("RadioButton4", "该商品消费一件提成");
    RadioButton5 = radio("RadioButton5", "该商品按销售额提");
    RadioButton6 = radio("RadioButton6", "该商品按销售利润提");
    // Checked before the toggled signals are connected, so chooseCommission doesn't run at this
    // point. The explicit call near the end of the constructor sets the first enabled state.
    RadioButton3->setChecked(true);
    AdvEdit_Tc1 = new DecimalEdit(2, tc);
    AdvEdit_Tc1->setObjectName(QStringLiteral("AdvEdit_Tc1"));
    AdvEdit_Tc2 = new DecimalEdit(2, tc);
    AdvEdit_Tc2->setObjectName(QStringLiteral("AdvEdit_Tc2"));
    AdvEdit_Tc3 = new DecimalEdit(2, tc);
    AdvEdit_Tc3->setObjectName(QStringLiteral("AdvEdit_Tc3"));
    tg->addWidget(RadioButton3, 2, 0);
    tg->addWidget(RadioButton4, 3, 0);
    tg->addWidget(AdvEdit_Tc1, 3, 1);
    tg->addWidget(new QLabel(QStringLiteral("元"), tc), 3, 2);
    tg->addWidget(RadioButton5, 4, 0);
    tg->addWidget(AdvEdit_Tc2, 4, 1);
    tg->addWidget(new QLabel(QStringLiteral("%"), tc), 4, 2);
    tg->addWidget(RadioButton6, 5, 0);
    tg->addWidget(AdvEdit_Tc3, 5, 1);
    tg->addWidget(new QLabel(QStringLiteral("%"), tc), 5, 2);
    CheckBox2 = new QCheckBox(tc);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    tg->addWidget(CheckBox2, 6, 0, 1, 3);
    PageControl1->addTab(tc, QStringLiteral("提成设置"));
    // Switching modes toggles two buttons, the one going off and the one coming on. Reacting to
    // the one that comes on runs chooseCommission once per change, when the new choice is already
    // in place.
    for (QRadioButton* b : {RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        connect(b, &QRadioButton::toggled, this, [this](bool on) { if (on) chooseCommission(); });

    auto* aux = new QWidget(PageControl1);
    auto* ag = new QGridLayout(aux);
    AdvEdit_AUnit = edit(aux, "AdvEdit_AUnit");
    AdvEdit_Tm1 = edit(aux, "AdvEdit_Tm1");
    AdvEdit_Connec = wholeNumber(aux, "AdvEdit_Connec", 1);
    ag->addWidget(new QLabel(QStringLiteral("辅助单位："), aux), 0, 0);
    ag->addWidget(AdvEdit_AUnit, 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("辅助单位条码："), aux), 1, 0);
    ag->addWidget(AdvEdit_Tm1, 1, 1);
    ag->addWidget(new QLabel(QStringLiteral("单位关系："), aux), 2, 0);
    ag->addWidget(AdvEdit_Connec, 2, 1);
    // addTab returns the index that setTabVisible hides. The page is hidden rather than left out
    // because its three boxes carry P_A_Unit, P_Tm1 and Unit_Connec while the dialog is open.
    PageControl1->setTabVisible(PageControl1->addTab(aux, QStringLiteral("辅助单位")), false);

    GroupBox_Stock = new QGroupBox(this);
    GroupBox_Stock->setObjectName(QStringLiteral("GroupBox_Stock"));
    auto* sg = new QGridLayout(GroupBox_Stock);
    AdvEdit_StockSl = new DecimalEdit(2, GroupBox_Stock);
    AdvEdit_StockCb = new DecimalEdit(2, GroupBox_Stock);
    AdvComboBox_Ware = new QComboBox(GroupBox_Stock);
    sg->addWidget(new QLabel(QStringLiteral("期初库存："), GroupBox_Stock), 0, 0);
    sg->addWidget(AdvEdit_StockSl, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("库存成本："), GroupBox_Stock), 0, 2);
    sg->addWidget(AdvEdit_StockCb, 0, 3);
    sg->addWidget(new QLabel(QStringLiteral("存放仓库："), GroupBox_Stock), 0, 4);
    sg->addWidget(AdvComboBox_Ware, 0, 5);
    // buildPacket reads none of these boxes, so a value in them does not reach the server.
    GroupBox_Stock->hide();

    // ---- list edit panel ----
    Panel_Edit = new QFrame(this);
    Panel_Edit->setObjectName(QStringLiteral("Panel_Edit"));
    Panel_Edit->setFrameShape(QFrame::StyledPanel);
    Label_EditTitle = new QLabel(Panel_Edit);
    Label_EditTitle->setObjectName(QStringLiteral("Label_EditTitle"));
    Label_EditHint = new QLabel(Panel_Edit);
    Label_EditHint->setObjectName(QStringLiteral("Label_EditHint"));
    Memo1 = new QPlainTextEdit(Panel_Edit);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button_EditSave = Picker::button(Panel_Edit, "Button_EditSave", QStringLiteral("保存"));
    Button_EditExit = Picker::button(Panel_Edit, "Button_EditExit", QStringLiteral("退出"));
    {
        auto* pv = new QGridLayout(Panel_Edit);
        pv->addWidget(Label_EditTitle, 0, 0, 1, 2);
        pv->addWidget(Memo1, 1, 0, 3, 1);
        pv->addWidget(Label_EditHint, 1, 1);
        pv->addWidget(Button_EditSave, 2, 1);
        pv->addWidget(Button_EditExit, 3, 1);
    }
    Panel_Edit->hide();
    // The argument is the number stored in m_editing: 0 for 基本配置, 1 for 主要功能. saveList uses the
    // same numbers to choose the statement and the list.
    connect(Button_Pz, &QPushButton::clicked, this, [this] { editList(0); });
    connect(Button_Gn, &QPushButton::clicked, this, [this] { editList(1); });
    connect(Button_EditSave, &QPushButton::clicked, this, &TF_PartBasic::saveList);
    connect(Button_EditExit, &QPushButton::clicked, Panel_Edit, &QWidget::hide);

    // ---- buttons ----
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TRecordDialog::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* top = new QHBoxLayout;
    top->addWidget(basic, 1);
    top->addWidget(types);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Panel_Edit);
    v->addWidget(PageControl1);
    v->addWidget(GroupBox_Stock);
    v->addLayout(buttons);

    // ---- behaviour ----
    setCodeBox(AdvEdit1);
    setEnterChain({AdvEdit1, AdvEdit2, AdvComboBox1, AdvEditBtn1, AdvEdit3, AdvEdit4, AdvEdit7, AdvEdit6, AdvCheckedComboBox1,
                   AdvCheckedComboBox2, AdvEdit9, AdvEdit8, BitBtn1});
    // The warranty box is left out of the main chain, so stepping with Enter passes it by. This
    // separate link leads back into the chain for a user who clicked into it.
    setEnterNext(AdvEdit5, AdvEdit4);
    setEnterChain({Price[0], Price[1], Price[2], Price[3], Price[4], Price[5], Price[6], Price[7], Price[8], BitBtn1});
    // Typing a retail price copies it to the member price, but not the other way round, so a
    // different member price must be entered after the retail one. Retail 99 sets member 99;
    // changing member to 89 then leaves retail at 99.
    connect(Price[6], &QLineEdit::textChanged, Price[8], &QLineEdit::setText);
    // Needed for eventFilter to see the name box lose focus, which is what fills AdvEdit3.
    AdvEdit2->installEventFilter(this);
    connect(AdvEditBtn1, &QLineEdit::textChanged, this, &TF_PartBasic::updateTclbCaption);
    connect(Button_Unit, &QPushButton::clicked, this, &TF_PartBasic::openUnits);
    // Supplies the base dialog with the way to obtain a new goods code: the callback receives a
    // connected client and writes the answer of Get_AutoSpid into code. Its result tells whether
    // the call worked.
    setCodeProposal([](TServerMethods1Client& s, QString& code) {
        return U_Public::Send(s, &TServerMethods1Client::Get_AutoSpid, code);
    });
    // Both calls bring the page in line with its starting values by hand, because no signal has
    // fired for them: the amount boxes become disabled and the checkbox gets its text with an
    // empty category.
    chooseCommission();
    updateTclbCaption();

    U_Public::Get_dwxx(AdvComboBox1);
    loadLists();
    AdvComboBox2->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
    finishSetup();
}

// Fills the choices of the two checklists from Sys_Setup. When the query fails or returns no row,
// the method leaves quietly and the lists keep the choices they had, so the dialog still opens.
void TF_PartBasic::loadLists()
{
    tp::ClientDataSet ds;
    if (!U_Public::Select_SQL(QStringLiteral("select p_pz,p_gn from Sys_Setup"), ds) || ds.IsEmpty()) return;
    ds.First();
    AdvCheckedComboBox1->setItems(Picker::wordList(ds.FieldByName(QStringLiteral("p_pz")).AsString().trimmed()));
    AdvCheckedComboBox2->setItems(Picker::wordList(ds.FieldByName(QStringLiteral("p_gn")).AsString().trimmed()));
}

// Enables the amount box that belongs to the chosen mode and disables the other two; with
// RadioButton3 checked all three are disabled. Amounts in disabled boxes are not cleared, but
// buildPacket reads the active one alone.
void TF_PartBasic::chooseCommission()
{
    const std::pair<QRadioButton*, DecimalEdit*> modes[] = {{RadioButton4, AdvEdit_Tc1}, {RadioButton5, AdvEdit_Tc2}, {RadioButton6, AdvEdit_Tc3}};
    for (const auto& [b, e] : modes) {
        e->setEnabled(b->isChecked());
        // Focus moves only once the dialog is on screen. During construction, or when fillFrom
        // runs before showing, the cursor would otherwise be pulled to the commission page.
        if (b->isChecked() && isVisible()) e->setFocus();
    }
}

void TF_PartBasic::updateTclbCaption()
{
    const QString text = QStringLiteral("\"") + AdvEditBtn1->text() + QStringLiteral("\"类商品都按该提成模式");
    CheckBox2->setText(text);
    // The width is estimated at 12 pixels a character plus 15 for the box itself. With the
    // category 手机 the text has 14 characters, quotes included, which gives 12 * 14 + 15 = 183.
    CheckBox2->setFixedWidth(12 * int(text.size()) + 15);
}

// Reloads the unit choices after the unit dialog closes, however it was closed, while keeping what
// the user had in the box.
void TF_PartBasic::openUnits()
{
    TF_Unit units(this);
    units.exec();
    // the unit box offers the list as it is now
    const QString typed = AdvComboBox1->currentText();
    // Clearing also empties the edit text, which is why it was saved above. Adding items to an
    // empty combo box selects the first one, so the index is reset to -1 before the saved text
    // goes back; a unit that is no longer listed therefore survives.
    AdvComboBox1->clear();
    AdvComboBox1->addItems(units.units());
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox1->setEditText(typed);
}

// Caption and code must be given as a pair: the caption is for display and feeds the commission
// checkbox, while checkInputs and buildPacket look at the code alone.
void TF_PartBasic::presetCategory(const QString& caption, const QString& code)
{
    AdvEditBtn1->setText(caption);
    setLbID(code);
}

// The row may come from different queries, so fields are looked up leniently: a missing one gives
// an empty text or 0 instead of an error. Anything missing is then sent back as that empty value
// by buildPacket, so the caller's query should include the fields this method reads.
void TF_PartBasic::fillFrom(const tp::ClientDataSet& row)
{
    auto s = [&](const char* f) {
        const tp::Field fd = row.FindField(QString::fromLatin1(f));
        return fd ? fd.AsString() : QString();
    };
    auto n = [&](const char* f) {
        const tp::Field fd = row.FindField(QString::fromLatin1(f));
        return fd ? fd.AsFloat() : 0.0;
    };
    AdvEdit1->setText(s("P_ID"));
    AdvEdit2->setText(s("P_Name"));
    AdvEdit3->setText(s("P_NameShort"));
    AdvEdit_Type->setText(s("P_Type"));
    AdvEditBtn1->setText(s("cx"));
    // P_Specifications holds the category code and cx its readable name. The code is what goes
    // back to the server.
    setLbID(s("P_Specifications"));
    AdvEdit9->setText(s("P_Tm"));
    AdvEdit_Tm1->setText(s("P_Tm1"));
    AdvEdit_Brand->setText(s("P_Brand"));
    // For a unit outside the list findText gives -1, which would leave the box blank. Setting the
    // edit text afterwards shows the stored unit in either case.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(s("P_Unit")));
    AdvComboBox1->setEditText(s("P_Unit"));
    AdvEdit_AUnit->setText(s("P_A_Unit"));
    AdvEdit_Connec->setText(QString::number(int(n("Unit_Connec"))));
    // An unknown costing text gives index -1. buildPacket checks for exactly that and leaves
    // P_Costing null.
    AdvComboBox2->setCurrentIndex(kCostings.indexOf(s("P_Costing")));
    AdvEdit7->setText(QString::number(int(n("P_StockUp"))));
    AdvEdit6->setText(QString::number(int(n("P_StockDown"))));
    AdvEdit5->setText(QString::number(int(n("bxq"))));
    AdvEdit4->setText(s("P_Address"));
    AdvCheckedComboBox1->setText(s("p_pz"));
    AdvCheckedComboBox2->setText(s("p_gn"));
    AdvEdit8->setText(s("P_BZ"));
    for (int i = 0; i < 9; ++i) Price[i]->setValue(n(kPriceFields[i])); // member price after retail: it keeps its own
    const tp::Field stop = row.FindField(QStringLiteral("P_StopUse"));
    CheckBox1->setChecked(stop && stop.AsBoolean());
    (int(n("Kc_SP")) == 1 ? RadioButton2 : RadioButton1)->setChecked(true);
    // One stored amount serves three boxes, and the mode decides which receives it: mode 2 with
    // Tc_Money 5 checks RadioButton5 and puts 5 into AdvEdit_Tc2. A mode outside 1 to 3 is shown
    // as no commission.
    const int mode = int(n("tc"));
    const double money = n("Tc_Money");
    switch (mode) {
    case 1: RadioButton4->setChecked(true); AdvEdit_Tc1->setValue(money); break;
    case 2: RadioButton5->setChecked(true); AdvEdit_Tc2->setValue(money); break;
    case 3: RadioButton6->setChecked(true); AdvEdit_Tc3->setValue(money); break;
    default: RadioButton3->setChecked(true); break;
    }
    // The code identifies the record being changed, so the user may not edit it. The box is still
    // read by buildPacket, since disabling does not affect its text.
    AdvEdit1->setEnabled(false);
    CheckBox3->hide();
    GroupBox_Stock->hide();
    setWindowTitle(QStringLiteral("修改商品信息"));
    resize(width(), 470);
}

// Stops at the first failing rule, in the order the boxes appear. The category is tested through
// its code, so a caption without a code is refused as well.
bool TF_PartBasic::checkInputs()
{
    if (!check(!AdvEdit1->text().trimmed().isEmpty(), AdvEdit1, QStringLiteral("商品编码不能为空，请重新输入！"))) return false;
    if (!check(!AdvEdit2->text().trimmed().isEmpty(), AdvEdit2, QStringLiteral("商品名称不能为空，请重新输入！"))) return false;
    if (!check(!lbID().isEmpty(), AdvEditBtn1, QStringLiteral("商品类别不能为空，请重新输入！"))) return false;
    for (int i = 0; i < 9; ++i) {
        // A price equal to the limit passes; a larger one is refused. The price page is brought to
        // the front before the message, as the user may be on the commission page and would not
        // see the box concerned.
        if (Price[i]->value() <= Picker::kLargestEntry) continue;
        PageControl1->setCurrentIndex(0);
        return check(false, Price[i], QString::fromUtf8(kPriceCaptions[i]) + QStringLiteral("金额过大，请重新输入！"));
    }
    return true;
}

// Static, so that another packet can start with the same fields without a dialog. Fields that
// buildPacket leaves unset are still declared, because the layout of the packet is fixed by this
// table and not by what is filled in.
void TF_PartBasic::addRecordFields(tp::ClientDataSet& ds)
{
    using tp::FieldType;
    const struct {
        const char* name;
        FieldType type;
        int size;
    } fields[] = {{"P_ID", FieldType::String, 50},           {"P_Name", FieldType::String, 200},
                  {"P_NameShort", FieldType::String, 200},   {"P_Unit", FieldType::String, 50},
                  {"P_A_Unit", FieldType::String, 50},       {"Unit_Connec", FieldType::Integer, 0},
                  {"Unit_Connec_BZ", FieldType::String, 50}, {"P_Type", FieldType::String, 50},
                  {"P_Specifications", FieldType::String, 50}, {"P_Brand", FieldType::String, 100},
                  {"P_Address", FieldType::String, 200},     {"P_Costing", FieldType::String, 50},
                  {"P_Useful_Life", FieldType::Integer, 0},  {"P_Tm", FieldType::String, 50},
                  {"P_Tm1", FieldType::String, 50},          {"P_PurchasePrice1", FieldType::Currency, 0},
                  {"P_PurchasePrice2", FieldType::Currency, 0}, {"P_PurchasePrice3", FieldType::Currency, 0},
                  {"P_TradePrice1", FieldType::Currency, 0}, {"P_TradePrice2", FieldType::Currency, 0},
                  {"P_TradePrice3", FieldType::Currency, 0}, {"P_RetailPrice", FieldType::Currency, 0},
                  {"P_MinimumPrice", FieldType::Currency, 0}, {"P_Member_Price", FieldType::Currency, 0},
                  {"P_StockUp", FieldType::Integer, 0},      {"P_StockDown", FieldType::Integer, 0},
                  {"P_BZ", FieldType::String, 250},          {"P_StopUse", FieldType::Boolean, 0},
                  {"Lately_PurchasePrice", FieldType::Currency, 0}, {"Tc", FieldType::Integer, 0},
                  {"Tc_Money", FieldType::Currency, 0},      {"P_Pz", FieldType::String, 500},
                  {"P_Gn", FieldType::String, 500},          {"Kc_SP", FieldType::Integer, 0},
                  {"P_jf", FieldType::Integer, 0},           {"P_jf_zt", FieldType::Boolean, 0},
                  {"bxq", FieldType::Integer, 0},            {"cx", FieldType::String, 50},
                  {"Tclb", FieldType::Boolean, 0}};
    for (const auto& f : fields) ds.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
}

// Field definitions come before CreateDataSet, and the row is complete once it is posted. The
// warranty box AdvEdit5 feeds two fields, P_Useful_Life and bxq. The caller owns the result unless
// it passes a parent.
tp::ClientDataSet* TF_PartBasic::buildPacket(QObject* parent) const
{
    auto* ds = new tp::ClientDataSet(parent);
    addRecordFields(*ds);
    ds->CreateDataSet();
    ds->Append();
    auto set = [ds](const char* f, const QVariant& v) { ds->FieldByName(QString::fromLatin1(f)).setValue(v); };
    auto money = [ds](const char* f, double v) { ds->FieldByName(QString::fromLatin1(f)).setAsCurrency(tp::Currency::fromDouble(v)); };
    set("P_ID", AdvEdit1->text().trimmed());
    set("P_Name", AdvEdit2->text().trimmed());
    // the short code box goes along: every goods search matches it
    set("P_NameShort", AdvEdit3->text().trimmed());
    set("P_Unit", AdvComboBox1->currentText());
    set("P_A_Unit", AdvEdit_AUnit->text());
    set("Unit_Connec", qint64(intOf(AdvEdit_Connec)));
    set("Unit_Connec_BZ", QString());
    set("P_Type", AdvEdit_Type->text());
    set("P_Specifications", lbID());
    set("P_Brand", AdvEdit_Brand->text());
    set("P_Address", AdvEdit4->text());
    // a costing text none of the items match stays as stored
    if (AdvComboBox2->currentIndex() >= 0) set("P_Costing", AdvComboBox2->currentText());
    set("P_Useful_Life", qint64(intOf(AdvEdit5)));
    set("P_Tm", AdvEdit9->text());
    for (int i = 0; i < 9; ++i) money(kPriceFields[i], Price[i]->value());
    set("P_StockUp", qint64(intOf(AdvEdit7)));
    set("P_StockDown", qint64(intOf(AdvEdit6)));
    set("P_BZ", AdvEdit8->text());
    set("P_StopUse", CheckBox1->isChecked());
    // The reverse of the switch in fillFrom. RadioButton5 with 3.5 in its box is sent as Tc 2 and
    // Tc_Money 3.5; without commission both are 0, whatever is left in the disabled boxes.
    int mode = 0;
    double tcMoney = 0;
    if (RadioButton4->isChecked()) mode = 1, tcMoney = AdvEdit_Tc1->value();
    else if (RadioButton5->isChecked()) mode = 2, tcMoney = AdvEdit_Tc2->value();
    else if (RadioButton6->isChecked()) mode = 3, tcMoney = AdvEdit_Tc3->value();
    set("Tc", qint64(mode));
    money("Tc_Money", tcMoney);
    set("P_Pz", AdvCheckedComboBox1->text());
    set("P_Gn", AdvCheckedComboBox2->text());
    set("Kc_SP", qint64(RadioButton2->isChecked() ? 1 : 0));
    set("bxq", qint64(intOf(AdvEdit5)));
    set("Tclb", CheckBox2->isChecked());
    // P_Tm1, Lately_PurchasePrice, P_jf, P_jf_zt and cx are not edited here: null, the server keeps them
    ds->Post();
    return ds;
}

bool TF_PartBasic::store(int zt)
{
    // No parent is given, so the smart pointer is the sole owner and frees the dataset on return.
    // The data is taken out before the call; zt is passed on to the server unchanged.
    std::unique_ptr<tp::ClientDataSet> packet(buildPacket(nullptr));
    const tp::OleVariant data = packet->Data();
    return U_Public::ServerCall(&TServerMethods1Client::Update_Spxx, data, zt);
}

// Prepares the boxes for entering another record. The unit, category, commission choice and
// checklists are not touched here, so they carry over to the next goods.
void TF_PartBasic::resetForNext()
{
    AdvEdit_Type->clear();
    AdvEdit_Brand->clear();
    for (DecimalEdit* p : Price) p->setValue(0);
    AdvEdit_StockSl->setValue(0);
    AdvEdit_StockCb->setValue(0);
    RadioButton1->setChecked(true);
    for (QLineEdit* e : {AdvEdit9, AdvEdit2, AdvEdit_AUnit, AdvEdit8, AdvEdit4, AdvEdit_Tm1}) e->clear();
    // the first values of a new goods, as when the dialog opened
    AdvEdit_Connec->setText(QStringLiteral("1"));
    AdvEdit5->setText(QStringLiteral("12"));
    AdvEdit7->setText(QStringLiteral("0"));
    AdvEdit6->setText(QStringLiteral("0"));
    AdvComboBox2->setCurrentIndex(0);
    // An empty combo box has no item 0, so its index becomes -1.
    AdvComboBox_Ware->setCurrentIndex(AdvComboBox_Ware->count() > 0 ? 0 : -1);
}

// One panel serves both lists. Opening it for the other list replaces the memo's text, so unsaved
// edits are dropped. The choices are shown one per line, the form saveList expects back.
void TF_PartBasic::editList(int which)
{
    m_editing = which;
    const CheckListEdit* list = which == 0 ? AdvCheckedComboBox1 : AdvCheckedComboBox2;
    Memo1->setPlainText(list->items().join(QStringLiteral("\r\n")));
    Label_EditTitle->setText(which == 0 ? QStringLiteral("编辑基本配置") : QStringLiteral("编辑主要功能"));
    Label_EditHint->setText(which == 0 ? QStringLiteral("请在左边框中\n编辑，每个配\n置写成一行。")
                                       : QStringLiteral("请在左边框中\n编辑，每个功\n能写成一行。"));
    Panel_Edit->show();
    Memo1->setFocus();
}

void TF_PartBasic::saveList()
{
    // saveList is a public slot and may be called before a list has been opened, when there is
    // nothing to save and no target to choose.
    if (m_editing < 0) return;
    // Line ends are first reduced to a plain line feed and then expanded, so the stored text uses
    // one form. Expanding directly would turn an existing "\r\n" into "\r\r\n".
    const QString text = Memo1->toPlainText().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const tp::Statements::Statement& save = m_editing == 0 ? tp::Statements::master::setupConfigurations : tp::Statements::master::setupFunctions;
    // the lists change only when the server kept the text
    if (!U_Public::Exec_SQL(save, {text})) return;
    CheckListEdit* list = m_editing == 0 ? AdvCheckedComboBox1 : AdvCheckedComboBox2;
    // The new choices are read from the text just stored, with the same conversion loadLists
    // applies, so the box shows what the next opening of the dialog will show.
    list->setItems(Picker::wordList(text));
    Panel_Edit->hide();
}

bool TF_PartBasic::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the name box rebuilds the short code from the name, replacing whatever AdvEdit3
    // held, even if the name did not change. The event is then passed on, since the line edit and
    // the base dialog still have to handle the focus change.
    if (watched == AdvEdit2 && event->type() == QEvent::FocusOut) AdvEdit3->setText(PYIndexUnit::GetStrPYIndex(AdvEdit2->text()));
    return TRecordDialog::eventFilter(watched, event);
}
