/*
 * Records the opening stock of goods in a chosen warehouse. TF_PartBegin lists the goods with
 * their stock there, and its Enter method refuses goods that already have other stock movements,
 * then opens TF_PartBeginAdd filled with the current figures. That dialog works in one of two
 * modes, switched by CheckBox1: a typed quantity and cost, or a list of serial numbers in CDS_Ch
 * from which the quantity is counted. Its Save sends a head row and a unit table together to
 * Spxx_Qcjz, and after success the list is queried again.
 */
#include "F_PartBegin.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Covers both the main Enter key and the one on the number pad, which Qt reports as different
// keys.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---- TF_PartBeginAdd -----------------------------------------------------------------------------

TF_PartBeginAdd::TF_PartBeginAdd(const QString& code, const QString& name, const QString& unit, const QString& warehouse,
                                 QWidget* parent)
    : QDialog(parent), m_code(code), m_unit(unit), m_warehouse(warehouse)
{
    // Code, unit and warehouse are kept as members because Save sends them; the name is merely
    // displayed. The dialog opens in quantity mode with the serial group hidden.
    setObjectName(QStringLiteral("F_PartBeginAdd"));
    setWindowTitle(QStringLiteral("期初库存录入"));
    setModal(true);

    auto* goods = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* gf = new QFormLayout(goods);
    Label_ID = new QLabel(code, goods);
    Label_ID->setObjectName(QStringLiteral("Label_ID"));
    Label_Name = new QLabel(name, goods);
    Label_Name->setObjectName(QStringLiteral("Label_Name"));
    gf->addRow(QStringLiteral("商品编号："), Label_ID);
    gf->addRow(QStringLiteral("商品名称："), Label_Name);

    auto* entry = new QGroupBox(QStringLiteral("期初建账"), this);
    auto* ef = new QFormLayout(entry);
    // Quantities take three decimals, prices and totals two.
    AdvEdit1 = Picker::decimal(entry, "AdvEdit1", 3);
    AdvEdit2 = Picker::decimal(entry, "AdvEdit2", 2);
    AdvEdit3 = Picker::decimal(entry, "AdvEdit3", 2);
    // The total is derived by updateTotal and can't be typed, yet it stays a stop on the Enter
    // path between the cost and the save button.
    AdvEdit3->setReadOnly(true);
    ef->addRow(QStringLiteral("期初数量："), AdvEdit1);
    ef->addRow(QStringLiteral("成本价格："), AdvEdit2);
    ef->addRow(QStringLiteral("库存总值："), AdvEdit3);
    for (DecimalEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3}) e->installEventFilter(this);
    connect(AdvEdit1, &QLineEdit::textChanged, this, &TF_PartBeginAdd::updateTotal);
    connect(AdvEdit2, &QLineEdit::textChanged, this, &TF_PartBeginAdd::updateTotal);

    CheckBox1 = new QCheckBox(QStringLiteral("输入串号"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Connected to the toggle rather than to a click, so loadUnits can switch the mode simply by
    // checking the box.
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_PartBeginAdd::serialEntry);

    GroupBox_Ch = new QGroupBox(this);
    GroupBox_Ch->setObjectName(QStringLiteral("GroupBox_Ch"));
    Edit_Ch = new QLineEdit(GroupBox_Ch);
    Edit_Ch->setObjectName(QStringLiteral("Edit_Ch"));
    Edit_Ch->installEventFilter(this);
    Button_Add = Picker::button(GroupBox_Ch, "Button_Add", QStringLiteral("添加"));
    Button_Add->setToolTip(QStringLiteral("添加串号"));
    connect(Button_Add, &QPushButton::clicked, this, &TF_PartBeginAdd::AddUnit);
    CheckBox2 = new QCheckBox(QStringLiteral("锁定下列内容"), GroupBox_Ch);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    connect(CheckBox2, &QCheckBox::toggled, this, &TF_PartBeginAdd::lock);
    AdvEdit_Cb = Picker::decimal(GroupBox_Ch, "AdvEdit_Cb", 2);
    AdvEdit_Cb->installEventFilter(this);
    ComboBox_Ys = new QComboBox(GroupBox_Ch);
    ComboBox_Ys->setObjectName(QStringLiteral("ComboBox_Ys"));
    ComboBox_Ys->installEventFilter(this);
    CheckList_Pz = new CheckListEdit(GroupBox_Ch);
    CheckList_Pz->setObjectName(QStringLiteral("CheckList_Pz"));
    // This is the last box of the serial entry path, so Enter here adds the unit. Its line edit is
    // handled by this signal and not by eventFilter.
    connect(CheckList_Pz, &CheckListEdit::returnPressed, this, &TF_PartBeginAdd::AddUnit);
    QStringList colours, configurations;
    // If the word lists can't be loaded, the colour and configuration boxes are left without
    // choices and serials can still be entered.
    if (Picker::loadWordLists(&colours, &configurations)) {
        ComboBox_Ys->addItems(colours);
        CheckList_Pz->setItems(configurations);
    }
    // Adding items selects the first colour by itself; -1 undoes that, so a unit doesn't get a
    // colour nobody picked.
    ComboBox_Ys->setCurrentIndex(-1);

    // These four columns are also the unit table sent to the server, in both modes: Save copies
    // their structure even when no serials are used.
    CDS_Ch = new tp::ClientDataSet(QStringLiteral("CDS_Ch"), this);
    CDS_Ch->addFieldDef(QStringLiteral("ch"), tp::FieldType::String, 50);
    CDS_Ch->addFieldDef(QStringLiteral("dj"), tp::FieldType::Currency);
    CDS_Ch->addFieldDef(QStringLiteral("ys"), tp::FieldType::String, 20);
    CDS_Ch->addFieldDef(QStringLiteral("pz"), tp::FieldType::String, 100);
    CDS_Ch->CreateDataSet();
    DBGridEh1 = new DBGridEh(GroupBox_Ch);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Ch);
    DBGridEh1->addColumn(QStringLiteral("ch"), QStringLiteral("串号"), 140);
    DBGridEh1->addColumn(QStringLiteral("dj"), QStringLiteral("成本"), 80);
    DBGridEh1->addColumn(QStringLiteral("ys"), QStringLiteral("颜色"), 60);
    DBGridEh1->addColumn(QStringLiteral("pz"), QStringLiteral("配置"), 120);
    DBGridEh1->setColumnKind(QStringLiteral("dj"), ColumnKind::Money);
    DBGridEh1->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    DBGridEh1->setFooter(QStringLiteral("ch"), FooterValueType::StaticText, QStringLiteral("记录数："));
    // The count stands under the cost column because the neighbouring footer holds its label 记录数：.
    // It is a number of rows, not a sum of costs.
    DBGridEh1->setFooter(QStringLiteral("dj"), FooterValueType::Count);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("删除"), this, &TF_PartBeginAdd::DeleteUnit);
    PopupMenu1->addAction(QStringLiteral("删除所有"), this, &TF_PartBeginAdd::DeleteAllUnits);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });

    auto* cg = new QGridLayout(GroupBox_Ch);
    cg->addWidget(new QLabel(QStringLiteral("串号："), GroupBox_Ch), 0, 0);
    cg->addWidget(Edit_Ch, 0, 1);
    cg->addWidget(Button_Add, 0, 2);
    cg->addWidget(CheckBox2, 0, 3);
    cg->addWidget(new QLabel(QStringLiteral("成本："), GroupBox_Ch), 1, 0);
    cg->addWidget(AdvEdit_Cb, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("颜色："), GroupBox_Ch), 1, 2);
    cg->addWidget(ComboBox_Ys, 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("配置："), GroupBox_Ch), 2, 0);
    cg->addWidget(CheckList_Pz, 2, 1, 1, 3);
    cg->addWidget(DBGridEh1, 3, 0, 1, 4);
    GroupBox_Ch->hide();

    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_PartBeginAdd::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(goods);
    v->addWidget(entry);
    v->addWidget(GroupBox_Ch, 1);
    v->addLayout(buttons);
    U_Public::SetDBGrid(this);
}

// Takes over the units of an earlier opening. Checking the box first runs serialEntry, which locks
// quantity and cost and shows the group. The rows are appended, so they keep the order of the
// query, and the cursor ends on the first one.
void TF_PartBeginAdd::loadUnits(tp::ClientDataSet& units)
{
    CheckBox1->setChecked(true);
    for (units.First(); !units.Eof(); units.Next()) {
        CDS_Ch->Append();
        CDS_Ch->FieldByName(QStringLiteral("ch")).setAsString(units.FieldByName(QStringLiteral("ch")).AsString());
        CDS_Ch->FieldByName(QStringLiteral("dj")).setAsCurrency(units.FieldByName(QStringLiteral("dj")).AsCurrency());
        CDS_Ch->FieldByName(QStringLiteral("ys")).setAsString(units.FieldByName(QStringLiteral("ys")).AsString());
        CDS_Ch->FieldByName(QStringLiteral("pz")).setAsString(units.FieldByName(QStringLiteral("pz")).AsString());
        CDS_Ch->Post();
    }
    if (!CDS_Ch->IsEmpty()) CDS_Ch->First();
}

// Switches between the two modes. With serials on, quantity and cost are locked because the
// quantity follows from the list.
void TF_PartBeginAdd::serialEntry(bool on)
{
    AdvEdit1->setEnabled(!on);
    AdvEdit2->setEnabled(!on);
    GroupBox_Ch->setVisible(on);
    if (on) {
        // the dialog grows to hold the serial group with its boxes and its grid
        if (isVisible()) resize(size().expandedTo(sizeHint()));
        Edit_Ch->setFocus();
    } else {
        // the units stay in the grid but are not sent
        AdvEdit2->setValue(0);
    }
}

// Disabled boxes keep their values and AddUnit goes on reading them, so ten pieces of the same
// colour and cost need just their serials typed. The lock also shortens the Enter path in
// eventFilter.
void TF_PartBeginAdd::lock(bool on)
{
    // the values of the moment go with every following unit
    AdvEdit_Cb->setEnabled(!on);
    ComboBox_Ys->setEnabled(!on);
    CheckList_Pz->setEnabled(!on);
}

// Runs on each text change of quantity or cost: 3 pieces at 12.50 give 37.50. AdvEdit3 is not
// connected to this slot, so setting it can't cause a loop.
void TF_PartBeginAdd::updateTotal() { AdvEdit3->setValue(AdvEdit1->value() * AdvEdit2->value()); }

// One row stands for one piece, so the quantity is the number of rows: three serials give 3.
// Adding and deleting call this to keep the locked boxes in step with the list.
void TF_PartBeginAdd::countUnits()
{
    AdvEdit1->setValue(CDS_Ch->RecordCount());
    AdvEdit2->setValue(AdvEdit_Cb->value());
    updateTotal();
}

// Puts the serial and the current cost, colour and configuration into the list as a new unit. A
// refused serial leaves the list unchanged and returns the focus to the serial box, with the text
// still there to correct.
void TF_PartBeginAdd::AddUnit()
{
    const QString ch = Edit_Ch->text().trimmed();
    auto refuse = [this](const QString& message) {
        tp::Msg::Info(message);
        Edit_Ch->setFocus();
    };
    if (ch.isEmpty()) return refuse(QStringLiteral("串号不能为空，请重新输入！"));
    const int col = CDS_Ch->FieldIndex(QStringLiteral("ch"));
    // Compares exactly, so "a1" and "A1" count as two serials. The scan covers the rows of this
    // dialog, not serials known to the server, and reads cells by index instead of stepping
    // through the dataset.
    for (int r = 0; r < CDS_Ch->RecordCount(); ++r)
        if (CDS_Ch->cellAt(r, col).toString() == ch) return refuse(QStringLiteral("该串号已经录入过了，请重新输入！"));
    // Insert works at the current row, so moving to the first one places the newest unit at the
    // top, where the user can see it. An empty list has no row to move to.
    if (!CDS_Ch->IsEmpty()) CDS_Ch->First();
    CDS_Ch->Insert();
    CDS_Ch->FieldByName(QStringLiteral("ch")).setAsString(ch);
    CDS_Ch->FieldByName(QStringLiteral("dj")).setAsCurrency(tp::Currency::fromDouble(AdvEdit_Cb->value()));
    CDS_Ch->FieldByName(QStringLiteral("ys")).setAsString(ComboBox_Ys->currentText());
    CDS_Ch->FieldByName(QStringLiteral("pz")).setAsString(CheckList_Pz->text());
    CDS_Ch->Post();
    countUnits();
    // Just the serial is cleared; cost, colour and configuration stay as a starting point for the
    // next piece.
    Edit_Ch->clear();
    Edit_Ch->setFocus();
}

void TF_PartBeginAdd::DeleteUnit()
{
    // The menu can be opened over an empty grid, when there is no current row to delete.
    if (CDS_Ch->IsEmpty()) return;
    CDS_Ch->Delete();
    countUnits();
}

void TF_PartBeginAdd::DeleteAllUnits()
{
    // Removes the rows but keeps the columns, so units can be added again straight away. The count
    // that follows sets the quantity to 0.
    CDS_Ch->EmptyDataSet();
    countUnits();
}

// Sends two tables in one call: the head says which goods, where, how many and at what cost, and
// the unit table gives the serials. The mode is read once at the start and decides how both are
// filled.
void TF_PartBeginAdd::Save()
{
    const bool serials = CheckBox1->isChecked();
    // an empty serial list would replace an earlier opening with nothing
    if (serials && CDS_Ch->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入要保存的串号！"));
        Edit_Ch->setFocus();
        return;
    }
    tp::BusyCursor busy;
    // loadUnits doesn't count the rows it adds, so the figures are brought up to date here before
    // the head takes them.
    if (serials) countUnits();
    tp::ClientDataSet head;
    head.addFieldDef(QStringLiteral("p_id"), tp::FieldType::String, 50);
    head.addFieldDef(QStringLiteral("w_name"), tp::FieldType::String, 50);
    head.addFieldDef(QStringLiteral("Part_CB"), tp::FieldType::Currency);
    head.addFieldDef(QStringLiteral("Part_Sl"), tp::FieldType::Currency);
    head.addFieldDef(QStringLiteral("P_Unit"), tp::FieldType::String, 20);
    head.addFieldDef(QStringLiteral("Chain_ID"), tp::FieldType::String, 20);
    head.addFieldDef(QStringLiteral("u_name"), tp::FieldType::String, 20);
    head.CreateDataSet();
    head.Append();
    // Values are assigned by position, so these indexes must follow the order of the definitions
    // above: 2 is Part_CB, the cost, and 3 is Part_Sl, the quantity. Inserting a field in the
    // middle means renumbering the rest.
    head.Fields(0).setAsString(m_code);
    head.Fields(1).setAsString(m_warehouse);
    head.Fields(2).setAsCurrency(tp::Currency::fromDouble(AdvEdit2->value()));
    head.Fields(3).setAsCurrency(tp::Currency::fromDouble(AdvEdit1->value()));
    head.Fields(4).setAsString(m_unit);
    head.Fields(5).setAsString(U_Public::Chain_ID);
    head.Fields(6).setAsString(U_Public::U_Name);
    head.Post();
    tp::OleVariant units;
    if (serials) {
        units = CDS_Ch->Data();
    } else {
        tp::ClientDataSet one;
        // The copy supplies the four columns, and emptying it drops serials left in the grid from
        // before the mode was switched off. One row remains, with the cost and empty texts; the
        // quantity travels in the head. An empty ch is also what Enter takes as stock without
        // serials.
        one.CopyDataSet(*CDS_Ch);
        one.EmptyDataSet();
        one.Append();
        one.FieldByName(QStringLiteral("dj")).setAsCurrency(tp::Currency::fromDouble(AdvEdit2->value()));
        for (const char* f : {"ch", "ys", "pz"}) one.FieldByName(QString::fromLatin1(f)).setAsString(QString());
        one.Post();
        units = one.Data();
    }
    const tp::OleVariant headData = head.Data();
    // The wait cursor is given back by hand before the call, because the object itself lives until
    // the end of the method.
    busy.restore();
    // The dialog closes only after success. On failure it stays open with everything entered, so
    // the user can try again.
    if (U_Public::ServerCall(&TServerMethods1Client::Spxx_Qcjz, headData, units))
        accept();
}

// Leads Enter through the boxes: cost, total, save button in quantity mode; serial, cost, colour,
// configuration in serial mode. Enter in the quantity box saves at once.
bool TF_PartBeginAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == AdvEdit1) Save();
        else if (watched == AdvEdit2) AdvEdit3->setFocus();
        else if (watched == AdvEdit3) BitBtn1->setFocus();
        else if (watched == Edit_Ch) {
            // With the values locked there is nothing further to fill in, so Enter adds the unit
            // directly. A scanner that ends with Enter can then enter serial after serial.
            if (CheckBox2->isChecked()) AddUnit();
            else AdvEdit_Cb->setFocus();
        } else if (watched == AdvEdit_Cb) ComboBox_Ys->setFocus();
        else if (watched == ComboBox_Ys) CheckList_Pz->lineEdit()->setFocus();
        else return QDialog::eventFilter(watched, event);
        // Reports the key as handled, so it reaches neither the box nor keyPressEvent, which would
        // otherwise act on it a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PartBeginAdd::keyPressEvent(QKeyEvent* event)
{
    // QDialog would press its default button on Enter. Here the key works for a focused button and
    // is dropped elsewhere, so it can't trigger a save or an exit by accident.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- TF_PartBegin --------------------------------------------------------------------------------

TF_PartBegin::TF_PartBegin(QWidget* parent) : QDialog(parent)
{
    // The grid stays empty after construction: no query runs here, and CDS_Begin is not active
    // until Query has succeeded. Enter checks for that.
    setObjectName(QStringLiteral("F_PartBegin"));
    setWindowTitle(QStringLiteral("商品期初建账"));
    setModal(true);
    CDS_Begin = new tp::ClientDataSet(QStringLiteral("CDS_Begin"), this);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_PartBegin::Query);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(U_Public::Ware_Name);
    // The warehouse is selected before the signal is connected, so this choice doesn't start a
    // query. Without warehouses the index is -1, the text is empty and Enter asks for a choice.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_PartBegin::Query);
    auto button = [this](const char* name, const char* text) {
        QPushButton* b = Picker::button(this, name, QString::fromUtf8(text));
        // Clicking one of these leaves the focus in the search box or the grid, so the user can
        // type on or keep moving through the rows.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", "查询");
    SpeedButton2 = button("SpeedButton2", "期初建账");
    SpeedButton3 = button("SpeedButton3", "导出");
    SpeedButton4 = button("SpeedButton4", "打印");
    SpeedButton5 = button("SpeedButton5", "退出");
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_PartBegin::Query);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_PartBegin::Enter);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_PartBegin::Export);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_PartBegin::Print);
    connect(SpeedButton5, &QPushButton::clicked, this, &QDialog::reject);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Begin);
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"P_ID", "商品编码", 100}, {"P_Name", "商品名称", 160}, {"P_Unit", "单位", 40},       {"cx", "商品类型", 80},
                   {"Part_SL", "库存数量", 80}, {"Part_CB", "成本价", 80},  {"Part_ZJE", "库存总额", 90}};
    DBGridEh1->setColumnKind({"Part_CB", "Part_ZJE"}, ColumnKind::Money);
    for (const auto& c : columns) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    // The label under the code column belongs to the count under the name column. Quantity and
    // total value are summed; the cost price is not, since adding unit prices has no meaning.
    DBGridEh1->setFooter(QStringLiteral("P_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), FooterValueType::Count);
    DBGridEh1->setFooter(QStringLiteral("Part_SL"), FooterValueType::Sum);
    DBGridEh1->setFooter(QStringLiteral("Part_ZJE"), FooterValueType::Sum);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_PartBegin::Enter);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("期初建账"), this, &TF_PartBegin::Enter);
    menu->addAction(QStringLiteral("导    出"), this, &TF_PartBegin::Export);
    menu->addAction(QStringLiteral("打    印"), this, &TF_PartBegin::Print);
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });

    StatusBar1 = new QLabel(QStringLiteral("  F2-期初建账 F3-导出 F4-打印 Esc-退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5}) bar->addWidget(b);
    bar->addStretch(1);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入商品编码或名称："), this));
    search->addWidget(Edit1, 1);
    search->addWidget(new QLabel(QStringLiteral("选择建账仓库："), this));
    search->addWidget(ComboBox1);
    search->addWidget(SpeedButton1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addLayout(search);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(StatusBar1);
    U_Public::SetDBGrid(this);
    // Has to follow the creation of the columns it restores. done stores the layout again when the
    // window closes.
    U_Public::RestoreGridLayouts(this);
}

TF_PartBegin::~TF_PartBegin() = default;

// The warehouse filter sits inside the joined subquery, not in the outer where. Goods with no
// stock row in that warehouse therefore still appear, with null quantity, cost and total, and can
// be given an opening. Goods that are disabled or not counted in stock are left out.
QString TF_PartBegin::queryText() const
{
    QString sql = QStringLiteral(
        "select PartBasic.P_ID,P_Name,P_Unit,P_Type,P_Brand,P_Specifications,Part_SL,Part_CB,NoteName as cx, Part_SL*Part_CB as "
        "Part_ZJE,P_Unit,P_Tm,P_Useful_Life,p_pz,p_gn from (PartBasic left join (select * from Stock where W_Name=") +
                  U_Public::QuotedStr(ComboBox1->currentText()) +
                  QStringLiteral(") as t on t.P_ID=PartBasic.P_ID) left join Part_Class on  PartBasic.P_Specifications=Part_Class.Child_Num "
                                 " where P_StopUse=0 and Kc_SP=0");
    const QString t = Edit1->text();
    // Text made of spaces alone counts as no filter. Otherwise one pattern is tried on code, name,
    // short code and both barcodes. The brackets keep the ors together: without them the stock and
    // disabled conditions would bind to the first comparison only.
    if (!t.trimmed().isEmpty()) {
        const QString like = QStringLiteral(" like ") + U_Public::LikeStr(t) + U_Public::LikeEscape;
        sql += QStringLiteral(" and (PartBasic.P_ID") + like + QStringLiteral(" or P_Name") + like + QStringLiteral(" or P_NameShort") +
               like + QStringLiteral(" or p_tm") + like + QStringLiteral(" or p_tm1") + like + QLatin1Char(')');
    }
    return sql + QStringLiteral(" order by PartBasic.P_ID");
}

// Runs for the button, for Enter in the search box and for a change of warehouse. The dataset may
// be inactive or empty afterwards, so both are tested before moving to the first row.
void TF_PartBegin::Query()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(queryText(), *CDS_Begin);
    if (CDS_Begin->Active() && !CDS_Begin->IsEmpty()) CDS_Begin->First();
}

// Each check returns early, so the entry dialog opens only with a warehouse chosen and both
// lookups successful.
void TF_PartBegin::Enter()
{
    if (!CDS_Begin->Active() || CDS_Begin->IsEmpty()) return;
    const QString ware = ComboBox1->currentText();
    if (ware.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择期初建账的仓库！"));
        ComboBox1->setFocus();
        return;
    }
    auto s = [this](const char* f) { return CDS_Begin->FieldByName(QString::fromLatin1(f)).AsString(); };
    const QString code = s("P_ID");
    const QString where = QStringLiteral(" where P_ID=") + U_Public::QuotedStr(code);
    tp::ClientDataSet count;
    // Counts movements of these goods in this warehouse with zt other than 1; a single one blocks
    // the opening. Rows with zt 1 don't block, as they are the earlier opening that is loaded
    // below, so an opening may be entered again until other business follows.
    if (!U_Public::Select_SQL(QStringLiteral("select count(P_ID) from StockChange") + where + QStringLiteral(" and zt<>1 and W_Name=") +
                                  U_Public::QuotedStr(ware),
                              count))
        return;
    count.First();
    if (!count.IsEmpty() && count.Fields(0).AsInteger() > 0) {
        tp::Msg::Info(QStringLiteral("该商品已经发生过业务，不能期初建帐！"));
        return;
    }
    TF_PartBeginAdd d(code, s("P_Name"), s("P_Unit"), ware, this);
    const double sl = CDS_Begin->FieldByName(QStringLiteral("Part_SL")).AsFloat();
    // Setting quantity and cost recalculates the total through updateTotal. The total from the
    // query is set last and is therefore the one shown.
    d.AdvEdit1->setValue(sl);
    d.AdvEdit2->setValue(CDS_Begin->FieldByName(QStringLiteral("Part_CB")).AsFloat());
    d.AdvEdit3->setValue(CDS_Begin->FieldByName(QStringLiteral("Part_ZJE")).AsFloat());
    // With a quantity of 0 there are no units to fetch, so the query is skipped and the dialog
    // starts in quantity mode.
    if (sl != 0) {
        tp::ClientDataSet units;
        if (!U_Public::Select_SQL(QStringLiteral("select ch,ys,pz,dj from StockChange") + where + QStringLiteral(" and zt=1 and W_Name=") +
                                      U_Public::QuotedStr(ware),
                                  units))
            return;
        units.First();
        // The first row decides the mode: a serial in it means the opening was made by serials,
        // while an empty one means a plain quantity, which the boxes already show.
        if (!units.IsEmpty() && !units.FieldByName(QStringLiteral("ch")).AsString().isEmpty()) d.loadUnits(units);
    }
    if (d.exec() != QDialog::Accepted) return;
    // Remembers the position, not the goods code. Record numbers start at 1; if row 12 was current
    // and 10 rows come back, the position is not restored and the cursor stays on the first row,
    // where Query put it.
    const int keep = CDS_Begin->RecNo();
    Query();
    if (keep > 0 && keep <= CDS_Begin->RecordCount()) CDS_Begin->setRecNo(keep);
}

void TF_PartBegin::Export()
{
    // An exception must not leave a slot and pass through Qt's event loop, so a failed export ends
    // here as a message.
    try {
        U_Public::SaveExcel(DBGridEh1);
    } catch (const std::exception& e) {
        tp::Msg::Info(U_Public::LocalMessage(QString::fromUtf8(e.what())));
    }
}

void TF_PartBegin::Print() { U_Public::PrintGrid(DBGridEh1, QStringLiteral("商品期初建账")); }

// The function keys do the same as the buttons named in the status line. Enter is swallowed
// because the search box passes it on after its own query, and QDialog would then press a default
// button. Esc goes to QDialog, which rejects.
void TF_PartBegin::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: Enter(); return;
    case Qt::Key_F3: Export(); return;
    case Qt::Key_F4: Print(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: return;
    default: QDialog::keyPressEvent(event);
    }
}

// Accepting, rejecting and closing the window all end up here, so this one place is enough to
// store the column layout.
void TF_PartBegin::done(int result)
{
    U_Public::SaveGridLayouts(this);
    QDialog::done(result);
}
