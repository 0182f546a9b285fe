/*
 * Builds a two-part entry form: the goods to buy with its quantity, dates and state, and a list of
 * gift lines kept in the in-memory dataset CDS_Mx. Both code boxes share one goods search and one
 * picker panel, and m_pickingGift remembers which side the next picked row belongs to. A picked
 * row goes into the labels and boxes; for a gift, AddGift then turns those into a line of CDS_Mx.
 * Save checks both parts, packs the head into a one-row dataset and sends it with the lines in a
 * single server call. An event filter leads Enter from box to box, so a rule can be typed without
 * the mouse.
 */
#include "F_cxfa_set.h"
#include "MasterCommon.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

using md::value;

using md::edit;

using md::date;

// Fifteen significant digits hide the binary noise of summed doubles, and the g format drops
// trailing zeros: 3.0 gives 3, and 0.1 added three times gives 0.3 rather than
// 0.30000000000000004.
QString shortest(double v) { return QString::number(v, 'g', 15); }

} // namespace

// Widgets, datasets and layouts are created first, signals and event filters come last because
// they need the finished pointers. All of them hang below the dialog in the Qt parent tree and are
// deleted with it.
TF_cxfa_set::TF_cxfa_set(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_cxfa_set"));
    setWindowTitle(QStringLiteral("买一送一设置"));

    auto* buy = new QGroupBox(QStringLiteral("选要择购买的商品"), this);
    AdvEditBtn1 = edit(buy, "AdvEditBtn1");
    AdvEditBtn1->setToolTip(QStringLiteral("可以输入商品编号、名称、名称简码等查询"));
    Button_Goods1 = Picker::button(buy, "Button_Goods1", QStringLiteral("..."));
    Label_Name1 = value(buy, "Label_Name1");
    Label_Unit1 = value(buy, "Label_Unit1");
    Label_Price1 = value(buy, "Label_Price1");
    AdvEdit1 = Picker::decimal(buy, "AdvEdit1", 3);
    AdvEdit1->setValue(1);
    CheckBox1 = new QCheckBox(QStringLiteral("有效日期"), buy);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked before the toggled signal is connected further down, which is fine because the date
    // boxes start out enabled anyway.
    CheckBox1->setChecked(true);
    DateTimePicker1 = date(buy, "DateTimePicker1");
    DateTimePicker2 = date(buy, "DateTimePicker2");
    CheckBox2 = new QCheckBox(QStringLiteral("是否启用"), buy);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    AdvEdit2 = edit(buy, "AdvEdit2");
    {
        auto* g = new QGridLayout(buy);
        auto* code = new QHBoxLayout;
        code->addWidget(AdvEditBtn1, 1);
        code->addWidget(Button_Goods1);
        g->addWidget(new QLabel(QStringLiteral("商品编号："), buy), 0, 0);
        g->addLayout(code, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("商品名称："), buy), 0, 2);
        g->addWidget(Label_Name1, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("单位："), buy), 1, 0);
        g->addWidget(Label_Unit1, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("零售价："), buy), 1, 2);
        g->addWidget(Label_Price1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("购买数量："), buy), 2, 0);
        g->addWidget(AdvEdit1, 2, 1);
        auto* dates = new QHBoxLayout;
        dates->addWidget(CheckBox1);
        dates->addWidget(DateTimePicker1);
        dates->addWidget(new QLabel(QStringLiteral("至"), buy));
        dates->addWidget(DateTimePicker2);
        dates->addWidget(CheckBox2);
        g->addLayout(dates, 3, 0, 1, 4);
        g->addWidget(new QLabel(QStringLiteral("备注信息："), buy), 4, 0);
        g->addWidget(AdvEdit2, 4, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("请选择要购买的商品，并输入购买数量、有效日期、是否启用、备注信息。"), buy), 5, 0, 1, 4);
    }
    // Unticking only disables the two dates and leaves their values alone. Save still sends both
    // dates and puts the state of this box beside them in yxq.
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);

    auto* gift = new QGroupBox(QStringLiteral("选择要赠送的商品"), this);
    AdvEditBtn2 = edit(gift, "AdvEditBtn2");
    AdvEditBtn2->setToolTip(QStringLiteral("可以输入商品编号、名称、名称简码等查询"));
    Button_Goods2 = Picker::button(gift, "Button_Goods2", QStringLiteral("..."));
    Label_Name2 = value(gift, "Label_Name2");
    Label_Unit2 = value(gift, "Label_Unit2");
    Label_Price2 = value(gift, "Label_Price2");
    AdvEdit3 = Picker::decimal(gift, "AdvEdit3", 3);
    AdvEdit3->setValue(1);
    AdvEdit4 = edit(gift, "AdvEdit4");
    Button_Add = Picker::button(gift, "Button_Add", QStringLiteral("添加"));
    Button_Del = Picker::button(gift, "Button_Del", QStringLiteral("删除"));
    // Holds the gift lines in memory only. Nothing reaches the server until Save sends the whole
    // set, so leaving the dialog drops the edits.
    CDS_Mx = new tp::ClientDataSet(QStringLiteral("CDS_Mx"), this);
    // These names are used again as plain strings in the grid columns, AddGift, fillFrom and Save,
    // and Save sends the dataset as it is; rename a field in all of these places together.
    const struct {
        const char* name;
        tp::FieldType type;
        int size;
    } lineFields[] = {{"p_id", tp::FieldType::String, 50}, {"p_name", tp::FieldType::String, 100}, {"dw", tp::FieldType::String, 20},
                      {"gg", tp::FieldType::String, 50},   {"sj", tp::FieldType::Currency, 0},     {"zssl", tp::FieldType::Float, 0},
                      {"bz", tp::FieldType::String, 200}};
    for (const auto& f : lineFields) CDS_Mx->addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    CDS_Mx->CreateDataSet();
    DBGridEh1 = new DBGridEh(gift);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CDS_Mx);
    const std::pair<const char*, const char*> cols[] = {{"p_id", "商品编号"}, {"p_name", "商品名称"}, {"dw", "单位"},
                                                        {"sj", "零售价"},     {"zssl", "赠送数量"},  {"bz", "备注"}};
    for (const auto& [f, t] : cols) DBGridEh1->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh1->setColumnKind(QStringLiteral("sj"), ColumnKind::Money);
    // This footer total is the same sum that Save works out for the second number of the rule
    // text.
    DBGridEh1->setFooter(QStringLiteral("zssl"), FooterValueType::Sum);
    // What describes the goods stays as it was picked. The quantity and the note remain editable
    // in the grid, which is why Save has to check the quantities again.
    for (const char* f : {"p_id", "p_name", "dw", "sj"}) DBGridEh1->dataModel()->setColumnReadOnly(QString::fromLatin1(f), true);
    {
        auto* g = new QGridLayout(gift);
        auto* code = new QHBoxLayout;
        code->addWidget(AdvEditBtn2, 1);
        code->addWidget(Button_Goods2);
        g->addWidget(new QLabel(QStringLiteral("商品编号："), gift), 0, 0);
        g->addLayout(code, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("商品名称："), gift), 0, 2);
        g->addWidget(Label_Name2, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("单位："), gift), 1, 0);
        g->addWidget(Label_Unit2, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("零售价："), gift), 1, 2);
        g->addWidget(Label_Price2, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("赠送数量："), gift), 2, 0);
        g->addWidget(AdvEdit3, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("备注信息："), gift), 2, 2);
        g->addWidget(AdvEdit4, 2, 3);
        auto* b = new QHBoxLayout;
        b->addWidget(new QLabel(QStringLiteral("修改信息时可以直接在表格中修改。"), gift));
        b->addStretch(1);
        b->addWidget(Button_Add);
        b->addWidget(Button_Del);
        g->addLayout(b, 3, 0, 1, 4);
        g->addWidget(DBGridEh1, 4, 0, 1, 4);
    }

    // One panel serves both code boxes. It sits between the two groups in the main layout and
    // takes up room only while shown.
    Panel_Goods = new QFrame(this);
    Panel_Goods->setObjectName(QStringLiteral("Panel_Goods"));
    Panel_Goods->setFrameShape(QFrame::StyledPanel);
    // No fields are defined here, unlike CDS_Mx: the dataset gets its rows from the query in
    // searchGoods, and takeGoods guards against it still being inactive.
    CDS_Goods = new tp::ClientDataSet(QStringLiteral("CDS_Goods"), this);
    DBGridEh2 = new DBGridEh(Panel_Goods);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(CDS_Goods);
    DBGridEh2->setReadOnly(true);
    const std::pair<const char*, const char*> goodsCols[] = {
        {"p_id", "商品编号"}, {"p_name", "商品名称"}, {"P_Unit", "单位"}, {"P_Type", "规格"}, {"P_RetailPrice", "零售价"}};
    for (const auto& [f, t] : goodsCols) DBGridEh2->addColumn(QString::fromLatin1(f), QString::fromUtf8(t));
    DBGridEh2->setColumnKind(QStringLiteral("P_RetailPrice"), ColumnKind::Money);
    Button_Pick = Picker::button(Panel_Goods, "Button_Pick", QStringLiteral("选中"));
    Button_Cancel = Picker::button(Panel_Goods, "Button_Cancel", QStringLiteral("取消"));
    {
        auto* v = new QVBoxLayout(Panel_Goods);
        v->addWidget(DBGridEh2, 1);
        auto* b = new QHBoxLayout;
        b->addStretch(1);
        b->addWidget(Button_Pick);
        b->addWidget(Button_Cancel);
        v->addLayout(b);
    }
    Panel_Goods->hide();

    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Button1 = Picker::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("该功能只针对前台POS端"), this));
    buttons->addStretch(1);
    buttons->addWidget(CheckBox3);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(buy);
    v->addWidget(Panel_Goods);
    v->addWidget(gift);
    v->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_cxfa_set::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Add, &QPushButton::clicked, this, &TF_cxfa_set::AddGift);
    connect(Button_Del, &QPushButton::clicked, this, [this] {
        // Delete needs a current row, so a click on an empty list does nothing.
        if (CDS_Mx->Active() && !CDS_Mx->IsEmpty() && CDS_Mx->RecNo() > 0) CDS_Mx->Delete();
    });
    // The second argument asks for the full list, so these buttons ignore whatever is typed in the
    // box; Enter in the box passes false and filters by the text.
    connect(Button_Goods1, &QPushButton::clicked, this, [this] { searchGoods(false, true); });
    connect(Button_Goods2, &QPushButton::clicked, this, [this] { searchGoods(true, true); });
    connect(Button_Pick, &QPushButton::clicked, this, &TF_cxfa_set::takeGoods);
    connect(Button_Cancel, &QPushButton::clicked, Panel_Goods, &QWidget::hide);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TF_cxfa_set::takeGoods);
    // Only these widgets get their own Enter handling. A widget that is to join the keyboard path
    // needs both an entry here and a branch in eventFilter.
    for (QObject* o : {static_cast<QObject*>(AdvEditBtn1), static_cast<QObject*>(AdvEditBtn2), static_cast<QObject*>(AdvEdit1),
                       static_cast<QObject*>(AdvEdit3), static_cast<QObject*>(AdvEdit4), static_cast<QObject*>(DBGridEh2)})
        o->installEventFilter(this);
}

// Buying 2 with gift lines of 1 and 0.5 gives 买2送1.5: the second number is the total over all
// lines, not the number of lines.
QString TF_cxfa_set::ruleText(double buy, double gifts) { return QStringLiteral("买") + shortest(buy) + QStringLiteral("送") + shortest(gifts); }

// Runs the goods query for one side and decides from the hit count whether to take the row at once
// or show the panel. With all set, or with an empty box, no text filter is added.
void TF_cxfa_set::searchGoods(bool gift, bool all)
{
    // Stored rather than passed on, because the pick may come much later from the panel's button,
    // a double click or Enter in its grid, and takeGoods has no argument to tell the sides apart.
    m_pickingGift = gift;
    QLineEdit* box = gift ? AdvEditBtn2 : AdvEditBtn1;
    QString sql = QStringLiteral("select p_id,p_name,P_Unit,P_Type,P_RetailPrice from PartBasic where P_StopUse=0");
    const QString t = box->text().trimmed();
    if (!all && !t.isEmpty()) {
        const QString like = U_Public::LikeStr(t) + U_Public::LikeEscape;
        // A single arg call replaces all four %1 marks with the same pattern, so the text may
        // match the code, the name, the short name or p_tm. The parentheses keep the or terms from
        // overriding the P_StopUse condition.
        sql += QStringLiteral(" and (p_id like %1 or p_name like %1 or P_NameShort like %1 or p_tm like %1)").arg(like);
    }
    sql += QStringLiteral(" order by p_id");
    // Read before anything below shows or hides the panel, since the last branch depends on how it
    // stood when the search began.
    const bool wasShown = Panel_Goods->isVisible();
    if (!U_Public::Select_SQL(sql, *CDS_Goods)) return;
    const int rows = CDS_Goods->Active() ? CDS_Goods->RecordCount() : 0;
    if (rows > 0) CDS_Goods->First();
    // The browse buttons open the panel whatever the count, even for no row or a single one; the
    // shortcut below is for typed searches.
    if (all) {
        Panel_Goods->show();
        return;
    }
    // A typed search with exactly one hit needs no choice, so the row is taken directly and the
    // panel is closed if it was open.
    if (rows == 1) {
        takeGoods();
        return;
    }
    // With the panel already open, several hits move the focus into its grid, where Enter takes
    // the current row. With no hit the focus stays in the code box so the text can be corrected.
    if (wasShown) {
        if (rows > 1) DBGridEh2->setFocus();
        return;
    }
    Panel_Goods->show();
}

// Copies the current row of CDS_Goods to the side chosen by m_pickingGift, closes the panel and
// puts the focus on that side's quantity with its text selected, so typing replaces it.
void TF_cxfa_set::takeGoods()
{
    if (!CDS_Goods->Active() || CDS_Goods->IsEmpty() || CDS_Goods->RecNo() < 1) return;
    auto s = [this](const char* f) { return CDS_Goods->FieldByName(QString::fromLatin1(f)).AsString(); };
    const tp::Currency price = CDS_Goods->FieldByName(QStringLiteral("P_RetailPrice")).AsCurrency();
    if (m_pickingGift) {
        AdvEditBtn2->setText(s("p_id"));
        Label_Name2->setText(s("p_name"));
        Label_Unit2->setText(s("P_Unit"));
        Label_Price2->setText(price.toString(2) + QStringLiteral("元"));
        // The price is kept as a number too, because the label text ends in 元 and AddGift needs
        // the plain value for the sj field.
        m_giftPrice = price.toDouble();
        AdvEdit3->setFocus();
        AdvEdit3->selectAll();
    } else {
        // Save checks and sends m_pid, not the text of the box, so the two are set together here.
        m_pid = s("p_id");
        AdvEditBtn1->setText(m_pid);
        Label_Name1->setText(s("p_name"));
        Label_Unit1->setText(s("P_Unit"));
        Label_Price1->setText(price.toString(2) + QStringLiteral("元"));
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
    }
    Panel_Goods->hide();
}

// Puts the gift entry back to its starting state, with quantity 1. The lines already in CDS_Mx are
// not touched.
void TF_cxfa_set::clearGift()
{
    AdvEditBtn2->clear();
    Label_Name2->clear();
    Label_Unit2->clear();
    Label_Price2->clear();
    m_giftPrice = 0;
    AdvEdit4->clear();
    AdvEdit3->setValue(1);
}

// Turns the gift entry into one line of CDS_Mx. Lines are not merged: the same goods added twice
// gives two lines, and both count in the total.
void TF_cxfa_set::AddGift()
{
    // The name label is filled by takeGoods and emptied by clearGift, so it shows whether a gift
    // has been picked; text merely typed into the code box is not enough.
    if (Label_Name2->text().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择赠送的商品！"));
        return;
    }
    if (AdvEdit3->value() <= 0) {
        tp::Msg::Info(QStringLiteral("请输入正确的赠送数量！"));
        AdvEdit3->setFocus();
        return;
    }
    CDS_Mx->Append();
    CDS_Mx->FieldByName(QStringLiteral("p_id")).setAsString(AdvEditBtn2->text());
    CDS_Mx->FieldByName(QStringLiteral("p_name")).setAsString(Label_Name2->text());
    CDS_Mx->FieldByName(QStringLiteral("dw")).setAsString(Label_Unit2->text());
    CDS_Mx->FieldByName(QStringLiteral("gg")).setAsString(QString());
    CDS_Mx->FieldByName(QStringLiteral("sj")).setAsCurrency(tp::Currency::fromDouble(m_giftPrice));
    CDS_Mx->FieldByName(QStringLiteral("zssl")).setAsFloat(AdvEdit3->value());
    CDS_Mx->FieldByName(QStringLiteral("bz")).setAsString(AdvEdit4->text());
    CDS_Mx->Post();
    // Must follow Post, since the fields above are read from the very widgets this clears. The
    // focus then returns to the code box for the next gift.
    clearGift();
    AdvEditBtn2->setFocus();
}

// Loads an existing rule for editing. The id kept in m_id goes back to the server with Save, while
// a new rule sends it empty.
void TF_cxfa_set::fillFrom(const tp::ClientDataSet& rule, const tp::ClientDataSet& gifts)
{
    auto s = [&](const char* f) { return rule.FieldByName(QString::fromLatin1(f)).AsString(); };
    m_id = s("id");
    m_pid = s("p_id");
    AdvEditBtn1->setText(m_pid);
    Label_Name1->setText(s("p_name"));
    Label_Unit1->setText(s("P_Unit"));
    Label_Price1->setText(rule.FieldByName(QStringLiteral("P_RetailPrice")).AsCurrency().toString(2) + QStringLiteral("元"));
    AdvEdit1->setValue(rule.FieldByName(QStringLiteral("xssl")).AsFloat());
    const QString from = s("ksrq").trimmed();
    // An empty start date stands for a rule without a date limit; the date boxes then keep the
    // values they had.
    CheckBox1->setChecked(!from.isEmpty());
    if (!from.isEmpty()) {
        // The first ten characters are exactly the yyyy-MM-dd part, so a value with a time, such
        // as 2024-05-01 00:00:00, is read as 2024-05-01.
        DateTimePicker1->setDate(QDate::fromString(from.left(10), QStringLiteral("yyyy-MM-dd")));
        DateTimePicker2->setDate(QDate::fromString(s("jzrq").left(10), QStringLiteral("yyyy-MM-dd")));
    }
    // Set directly because toggled fires only when the tick really changes.
    DateTimePicker1->setEnabled(CheckBox1->isChecked());
    DateTimePicker2->setEnabled(CheckBox1->isChecked());
    CheckBox2->setChecked(rule.FieldByName(QStringLiteral("zt")).AsInteger() != 0);
    AdvEdit2->setText(s("bz"));
    CDS_Mx->EmptyDataSet();
    // The loop only reads through this reference and addresses rows by index, with no First or
    // Next on the caller's dataset. The unit and price columns have other names there and are
    // mapped to dw and sj.
    tp::ClientDataSet& g = const_cast<tp::ClientDataSet&>(gifts);
    if (g.Active())
        for (int r = 0; r < g.RecordCount(); ++r) {
            auto cell = [&](const char* f) { return g.cellAt(r, g.FieldIndex(QString::fromLatin1(f))); };
            CDS_Mx->Append();
            CDS_Mx->FieldByName(QStringLiteral("p_id")).setValue(cell("p_id"));
            CDS_Mx->FieldByName(QStringLiteral("p_name")).setValue(cell("p_name"));
            CDS_Mx->FieldByName(QStringLiteral("dw")).setValue(cell("P_Unit"));
            CDS_Mx->FieldByName(QStringLiteral("gg")).setAsString(QString());
            CDS_Mx->FieldByName(QStringLiteral("sj")).setValue(cell("P_RetailPrice"));
            CDS_Mx->FieldByName(QStringLiteral("zssl")).setValue(cell("zssl"));
            CDS_Mx->FieldByName(QStringLiteral("bz")).setValue(cell("bz"));
            CDS_Mx->Post();
        }
    // Keep-adding must not be offered here: clearForNext leaves m_id as it is, so the next rule
    // would be sent under the id of this one.
    CheckBox3->setChecked(false);
    CheckBox3->hide();
}

// Runs after a successful save of a new rule, where m_id is empty already. The enabled tick and
// both dates are left alone and carry over to the next rule.
void TF_cxfa_set::clearForNext()
{
    m_pid.clear();
    AdvEditBtn1->clear();
    Label_Name1->clear();
    Label_Unit1->clear();
    Label_Price1->clear();
    AdvEdit2->clear();
    AdvEdit1->setValue(1);
    CheckBox1->setChecked(true);
    CDS_Mx->EmptyDataSet();
    AdvEditBtn1->setFocus();
}

// Checks the input in screen order and stops at the first problem with a message and the focus on
// the place to correct. Nothing is sent until all checks have passed.
void TF_cxfa_set::Save()
{
    if (m_pid.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要购买的商品！"));
        AdvEditBtn1->setFocus();
        return;
    }
    // the till divides the sold quantity by it as a whole number
    const double buy = AdvEdit1->value();
    // Comparing with floor refuses fractions: 2.5 differs from 2 and is rejected, 2 passes, and 0
    // already fails the first test.
    if (buy < 1 || buy != std::floor(buy)) {
        tp::Msg::Info(QStringLiteral("请输入正确的购买数量！"));
        AdvEdit1->setFocus();
        return;
    }
    if (CDS_Mx->IsEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要赠送的商品！"));
        AdvEditBtn2->setFocus();
        return;
    }
    const int zssl = CDS_Mx->FieldIndex(QStringLiteral("zssl"));
    double gifts = 0;
    // AddGift refuses quantities of zero or less, but the grid lets them be changed afterwards, so
    // each line is tested again while the total is built.
    for (int r = 0; r < CDS_Mx->RecordCount(); ++r) {
        const double q = CDS_Mx->cellAt(r, zssl).toDouble();
        if (q <= 0) {
            // a line edited to nothing would give nothing away
            tp::Msg::Info(QStringLiteral("请输入正确的赠送数量！"));
            DBGridEh1->setFocus();
            return;
        }
        gifts += q;
    }
    // The head travels as a dataset of exactly one row, in the same form as the gift lines. Its
    // fields are found by name, so the names here and in the set calls below must agree.
    tp::ClientDataSet head;
    const struct {
        const char* name;
        tp::FieldType type;
        int size;
    } fields[] = {{"id", tp::FieldType::String, 50},   {"p_id", tp::FieldType::String, 500}, {"yxq", tp::FieldType::Boolean, 0},
                  {"rq1", tp::FieldType::String, 20},  {"rq2", tp::FieldType::String, 20},   {"qy", tp::FieldType::Boolean, 0},
                  {"cxfs", tp::FieldType::String, 50}, {"msl", tp::FieldType::Float, 0},     {"u_name", tp::FieldType::String, 50},
                  {"bz", tp::FieldType::String, 100}};
    for (const auto& f : fields) head.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    head.CreateDataSet();
    head.Append();
    auto set = [&head](const char* f, const QVariant& v) { head.FieldByName(QString::fromLatin1(f)).setValue(v); };
    set("id", m_id);
    set("p_id", m_pid);
    set("yxq", CheckBox1->isChecked());
    set("rq1", DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    set("rq2", DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    set("qy", CheckBox2->isChecked());
    set("cxfs", ruleText(buy, gifts));
    set("msl", buy);
    set("u_name", U_Public::U_Name);
    set("bz", AdvEdit2->text());
    head.Post();
    // Taken after Post, so that the head row is complete in the packed data. The head is the first
    // argument of the call and the lines the second.
    const tp::OleVariant vdj = head.Data(), vmx = CDS_Mx->Data();
    // On failure the dialog stays open with everything still entered, so the user can try again.
    if (!U_Public::ServerCall(&TServerMethods1Client::Update_cxfa_m1s1, vdj, vmx))
        return;
    // isHidden tells whether fillFrom hid the box itself; isVisible would also be false whenever
    // the dialog is not on screen.
    if (!CheckBox3->isHidden() && CheckBox3->isChecked()) {
        clearForNext();
        return;
    }
    accept();
}

// Handles Enter for the watched widgets. Returning true stops the key there, so it does not also
// reach the dialog. For gifts the path is code, quantity, note, AddGift and back to the code.
bool TF_cxfa_set::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == AdvEditBtn1 || watched == AdvEditBtn2) {
        const bool gift = watched == AdvEditBtn2;
        if (enter) {
            searchGoods(gift, false);
            return true;
        }
        // Lets the user move through the open list while the focus stays in the code box, by
        // moving the dataset's current record instead of the grid's focus.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && Panel_Goods->isVisible() && CDS_Goods->Active() && !CDS_Goods->IsEmpty()) {
            key == Qt::Key_Up ? CDS_Goods->Prior() : CDS_Goods->Next();
            return true;
        }
    } else if (enter && watched == AdvEdit1) {
        AdvEdit2->setFocus();
        return true;
    } else if (enter && watched == AdvEdit3) {
        AdvEdit4->setFocus();
        return true;
    } else if (enter && watched == AdvEdit4) {
        AddGift();
        return true;
    } else if (enter && watched == DBGridEh2) {
        takeGoods();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// F5 saves when the focused widget leaves the key to the dialog. Other keys go on to QDialog,
// which closes the dialog on Esc.
void TF_cxfa_set::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    // QDialog would press its default button on Enter. Swallowing the key keeps Enter in a box
    // without its own handling, such as the note AdvEdit2, from triggering a button by accident.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
