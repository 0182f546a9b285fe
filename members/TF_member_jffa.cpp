/*
 * Builds the page on which a shop sets how members earn points, when points are multiplied and how
 * many points pay one yuan, together with the dialogs for category rates and for goods that earn
 * points per piece. The page's load() turns the row of Member_JF into widget states, and three
 * save methods turn those states back into the same codes, so both directions must change
 * together. The page's own actions ask allowed() before they do anything. TF_splxjf merely
 * collects a rate that changeCategory() stores, whereas TF_tssp_set stores its own input and
 * TF_tssp then patches its list to match.
 */
#include "TF_member_jffa.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "protocol/StatementsMembers.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using tp::ui::button;
using tp::ui::named;
namespace S = tp::Statements::members;

namespace {

// The member type dialog of the member records, opened by its name.
const QString kJffaTypeDialog = QStringLiteral("TF_M_TypeBasic");

void jffaInfo(const QString& text) { tp::Msg::Box(text, tp::Msg::CaptionInfo, QMessageBox::Ok, QMessageBox::Information); }

// a factor box's value as the statement takes it: the two decimals the box shows
QVariant jffaAmount(double v) { return QVariant::fromValue(tp::Currency::fromDouble(v).rounded(2)); }

// Fixed notation with two decimals, so 8.5 becomes "8.50" and a large amount is never shown with
// an exponent.
QString jffaNumber(double v) { return QString::number(v, 'f', 2); }

// The upper limit of nine digits fits a 32-bit int, so the toInt() and toLongLong() calls on these
// boxes cannot overflow on typed input. An empty box is not acceptable to the validator, so Enter
// sends no returnPressed there; a click on a save button still reads it, and empty text converts
// to 0.
QLineEdit* jffaWholeBox(QWidget* parent, const char* name, const QString& text)
{
    auto* e = named(new QLineEdit(text, parent), name);
    e->setValidator(new QIntValidator(0, 999999999, e));
    tp::selectOnEntry(e);
    return e;
}

QLabel* jffaBlue(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: blue"));
    return l;
}

} // namespace

// Widgets are built first, then the signals are connected, and load() runs last. That order
// matters: load() sets the radio buttons and check boxes with setChecked(), and the handlers
// connected before it enable the boxes that belong to the choice.
TF_member_jffa::TF_member_jffa(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_member_jffa"));
    setWindowTitle(QStringLiteral("积分方案设置"));
    auto* v = new QVBoxLayout(this);

    auto* g1 = named(new QGroupBox(QStringLiteral("积分设置"), this), "GroupBox1");
    auto* l1 = new QGridLayout(g1);
    RadioButton1 = named(new QRadioButton(QStringLiteral("每消费"), g1), "RadioButton1");
    AdvEdit1 = named(new DecimalEdit(2, g1), "AdvEdit1");
    AdvEdit2 = named(new DecimalEdit(2, g1), "AdvEdit2");
    auto* row1 = new QHBoxLayout;
    row1->addWidget(RadioButton1);
    row1->addWidget(AdvEdit1);
    row1->addWidget(new QLabel(QStringLiteral("元积"), g1));
    row1->addWidget(AdvEdit2);
    row1->addWidget(new QLabel(QStringLiteral("分"), g1));
    row1->addStretch();
    l1->addLayout(row1, 0, 0, 1, 2);
    RadioButton2 = named(new QRadioButton(QStringLiteral("根据会员类型积分(双击修改积分规则)"), g1), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("根据商品类别积分(双击修改积分规则)"), g1), "RadioButton3");
    l1->addWidget(RadioButton2, 1, 0);
    l1->addWidget(RadioButton3, 1, 1);
    CDS_Type = new tp::ClientDataSet(QStringLiteral("CDS_Type"), this);
    DBGridEh1 = named(new DBGridEh(g1), "DBGridEh1");
    const GridColumn cols[] = {
        {"M_T_Name", "会员类型名称"}, {"M_T_Jf", "多少元积一分"}, {"Dzl", "折扣率"},
        {"sx", "会员升级下限(元)"},   {"xx", "会员升级上限(元)"}, {"sjbz", "升级区间"},
    };
    DBGridEh1->setColumns(QList<GridColumn>(std::begin(cols), std::end(cols)));
    DBGridEh1->setDataSet(CDS_Type);
    // Hidden from view but still selected by reloadTypes(), because changeType() reads Dzl, sx and
    // xx from the data set to prefill its dialog.
    for (const char* f : {"Dzl", "sx", "xx", "sjbz"}) DBGridEh1->setColumnVisible(QString::fromLatin1(f), false);
    l1->addWidget(DBGridEh1, 2, 0);
    TreeList1 = named(new QTreeWidget(g1), "TreeList1");
    TreeList1->setColumnCount(2);
    TreeList1->setHeaderLabels({QStringLiteral("类型名称"), QStringLiteral("多少元积一分")});
    l1->addWidget(TreeList1, 2, 1);
    CheckBox1 = named(new QCheckBox(QStringLiteral("特价商品不参与积分"), g1), "CheckBox1");
    l1->addWidget(CheckBox1, 3, 0);
    l1->addWidget(jffaBlue(QStringLiteral("即是特价商品又是特殊商品的商品也不参与积分。"), g1), 3, 1);
    Button1 = button(g1, "Button1", QStringLiteral("保存"));
    l1->addWidget(Button1, 4, 1, Qt::AlignRight);
    // the scheme's lists on the left, its other settings stacked on the right: one below the other
    // the groups are taller than the page a 768-line screen leaves
    auto* columns = new QHBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addWidget(g1, 1);
    columns->addLayout(right);
    v->addLayout(columns, 1);

    // g1 was created on the form, so this group becomes a child of the form too. RadioButton4 and
    // RadioButton5 get g2 as parent, which keeps their exclusive choice apart from that of the
    // three basis buttons in g1.
    auto* g2 = named(new QGroupBox(g1->parentWidget()), "GroupBox2");
    auto* l2 = new QGridLayout(g2);
    CheckBox2 = named(new QCheckBox(QStringLiteral("启用双倍积分"), g2), "CheckBox2");
    l2->addWidget(CheckBox2, 0, 0);
    RadioButton4 = named(new QRadioButton(QStringLiteral("指定日期"), g2), "RadioButton4");
    DateTimePicker1 = named(new QDateEdit(g2), "DateTimePicker1");
    DateTimePicker2 = named(new QDateEdit(g2), "DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto* row2 = new QHBoxLayout;
    row2->addWidget(RadioButton4);
    row2->addWidget(DateTimePicker1);
    row2->addWidget(new QLabel(QStringLiteral("至"), g2));
    row2->addWidget(DateTimePicker2);
    row2->addStretch();
    l2->addLayout(row2, 1, 0);
    RadioButton5 = named(new QRadioButton(QStringLiteral("指定星期"), g2), "RadioButton5");
    auto* row3 = new QHBoxLayout;
    row3->addWidget(RadioButton5);
    // Entry 0 is a filler so that the index runs from 1 to 7 with Sunday as 1. The same index
    // decides the position in the stored weekday flags, so reordering this table would change the
    // meaning of saved schemes.
    const char* days[8] = {nullptr, "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 1; i <= 7; ++i) {
        CBox[i] = new QCheckBox(QString::fromUtf8(days[i]), g2);
        CBox[i]->setObjectName(QStringLiteral("CBox%1").arg(i));
    }
    for (int i : {2, 3, 4, 5, 6, 7, 1}) row3->addWidget(CBox[i]); // Monday first on screen
    row3->addStretch();
    l2->addLayout(row3, 2, 0);
    CheckBox3 = named(new QCheckBox(QStringLiteral("会员生日当天成倍积分"), g2), "CheckBox3");
    l2->addWidget(CheckBox3, 3, 0);
    AdvEdit3 = jffaWholeBox(g2, "AdvEdit3", QStringLiteral("2"));
    auto* row4 = new QHBoxLayout;
    row4->addWidget(new QLabel(QStringLiteral("满足以上条件的会员积"), g2));
    row4->addWidget(AdvEdit3);
    row4->addWidget(new QLabel(QStringLiteral("倍积分"), g2));
    row4->addStretch();
    Button2 = button(g2, "Button2", QStringLiteral("保存"));
    row4->addWidget(Button2);
    l2->addLayout(row4, 4, 0);
    right->addWidget(g2);

    auto* g3 = named(new QGroupBox(QStringLiteral("会员积分消费"), this), "GroupBox3");
    auto* l3 = new QHBoxLayout(g3);
    CheckBox4 = named(new QCheckBox(QStringLiteral("启用POS端会员使用积分消费"), g3), "CheckBox4");
    AdvEdit4 = jffaWholeBox(g3, "AdvEdit4", QStringLiteral("1"));
    Button3 = button(g3, "Button3", QStringLiteral("保存"));
    l3->addWidget(CheckBox4);
    l3->addWidget(AdvEdit4);
    l3->addWidget(new QLabel(QStringLiteral("积分抵一元"), g3));
    l3->addStretch();
    l3->addWidget(Button3);
    right->addWidget(g3);

    auto* g4 = named(new QGroupBox(QStringLiteral("清除会员信息"), this), "GroupBox4");
    auto* l4 = new QHBoxLayout(g4);
    CheckBox5 = named(new QCheckBox(QStringLiteral("清除会员积分"), g4), "CheckBox5");
    CheckBox6 = named(new QCheckBox(QStringLiteral("清除会员消费金额"), g4), "CheckBox6");
    Button4 = button(g4, "Button4", QStringLiteral("清除"));
    l4->addWidget(CheckBox5);
    l4->addWidget(CheckBox6);
    l4->addWidget(Button4);
    l4->addWidget(jffaBlue(QStringLiteral("该功能只能admin用户操作"), g4));
    l4->addStretch();
    right->addWidget(g4);
    right->addStretch(1);

    auto* bar = new QHBoxLayout;
    Button5 = button(this, "Button5", QStringLiteral("特殊商品积分设置"));
    Button6 = button(this, "Button6", QStringLiteral("退出"));
    bar->addWidget(Button5);
    bar->addStretch();
    bar->addWidget(Button6);
    v->addLayout(bar);

    // The two factor boxes matter for the per-amount basis alone, so they follow RadioButton1. The
    // lambda holds just the form pointer and is copied into each connection, so it outlives the
    // constructor.
    auto basisChosen = [this] {
        const bool perAmount = RadioButton1->isChecked();
        AdvEdit1->setEnabled(perAmount);
        AdvEdit2->setEnabled(perAmount);
        if (perAmount) AdvEdit1->setFocus();
    };
    // One choice sends toggled twice, off for the old button and on for the new one. Reacting to
    // the "on" signal runs the update once, at a moment when Qt has already cleared the old button
    // and RadioButton1 has its final state.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) connect(r, &QRadioButton::toggled, this, [basisChosen](bool on) {
            if (on) basisChosen();
        });
    // The starting state while nothing is chosen. If load() finds no row, no toggled signal
    // arrives and these boxes stay disabled until the user picks something.
    AdvEdit1->setEnabled(false);
    AdvEdit2->setEnabled(false);
    AdvEdit4->setEnabled(false);
    connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit4->setEnabled(on);
        if (on) AdvEdit4->setFocus();
    });
    // The property is read when Enter is pressed, not here, so an opener can set it after
    // construction. Without it, Enter in this box does nothing and Button3 is the way to save.
    connect(AdvEdit4, &QLineEdit::returnPressed, this, [this] {
        if (property("memberCentre").toBool()) saveRedemption();
    });
    connect(Button1, &QPushButton::clicked, this, &TF_member_jffa::saveBasis);
    connect(Button2, &QPushButton::clicked, this, &TF_member_jffa::saveMultiplier);
    connect(Button3, &QPushButton::clicked, this, &TF_member_jffa::saveRedemption);
    connect(Button4, &QPushButton::clicked, this, &TF_member_jffa::clearTotals);
    connect(Button5, &QPushButton::clicked, this, &TF_member_jffa::specialGoods);
    connect(Button6, &QPushButton::clicked, this, &QWidget::close);
    // The slot drops the clicked index: changeType() works on the current record of CDS_Type.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_member_jffa::changeType);
    connect(TreeList1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { changeCategory(node); });

    U_Public::SetDBGrid(this);
    load();
}

// A property that was never set reads as false, so outside the member centre the answer is true
// without a look at the user's rights. Within it, the PointsScheme right decides.
bool TF_member_jffa::allowed() const { return !property("memberCentre").toBool() || U_Public::CheckRight(tp::Rights::PointsScheme); }

// Fills the page from the first row of Member_JF. If the query fails or gives no row, the settings
// keep their initial state, but the type grid and the category tree are still loaded.
void TF_member_jffa::load()
{
    // Today is the fallback: a stored date that is empty or unreadable leaves the picker as set
    // here.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    tp::ClientDataSet ds;
    if (U_Public::Select_SQL(QStringLiteral("select * from Member_JF"), ds) && !ds.IsEmpty()) {
        ds.First();
        auto f = [&ds](const char* n) { return ds.FieldByName(QString::fromLatin1(n)); };
        // Basis codes, as saveBasis() writes them: 1 is by member type, 2 by goods category, and
        // any other value falls back to points per amount. Checking the button also fires the
        // handler that enables or disables the factor boxes.
        const int basis = f("jf_zt").AsInteger();
        (basis == 1 ? RadioButton2 : basis == 2 ? RadioButton3 : RadioButton1)->setChecked(true);
        AdvEdit1->setValue(f("jf_je").AsFloat());
        AdvEdit2->setValue(f("jf_jf").AsFloat());
        // 1 means a date range, 2 means weekdays, anything else means that extra points are off.
        // In the off case neither radio button is touched.
        const int days = f("jf_Double_zt").AsInteger();
        CheckBox2->setChecked(days == 1 || days == 2);
        if (days == 1) {
            RadioButton4->setChecked(true);
            for (auto [picker, col] : {std::pair{DateTimePicker1, "rq1"}, std::pair{DateTimePicker2, "rq2"}}) {
                // Cutting to ten characters drops a time part behind the date, which would
                // otherwise make the strict yyyy-MM-dd parse fail.
                const QDate d = QDate::fromString(f(col).AsString().left(10), QStringLiteral("yyyy-MM-dd"));
                if (d.isValid()) picker->setDate(d);
            }
        } else if (days == 2) {
            RadioButton5->setChecked(true);
            const QString flags = f("rq3").AsString();
            // Position i - 1 belongs to CBox[i]: "0100000" ticks CBox[2], Monday, alone. The size
            // test comes before at(), so a short or empty string leaves the remaining days
            // unticked instead of reading past its end.
            for (int i = 1; i <= 7; ++i) CBox[i]->setChecked(i <= flags.size() && flags.at(i - 1) == u'1');
        }
        CheckBox3->setChecked(f("jf_Double_sr").AsBoolean());
        AdvEdit3->setText(QString::number(f("jf_Double_sl").AsInteger()));
        // One number holds both the switch and the rate: 0 means paying with points is off, while
        // 100 means it is on and 100 points count as one yuan. saveRedemption() writes it the same
        // way.
        const int redemption = f("jfxf").AsInteger();
        CheckBox4->setChecked(redemption != 0);
        AdvEdit4->setText(QString::number(redemption));
        // Set directly because setChecked() sends toggled on a change of state only; the box must
        // match the stored value even when CheckBox4 already had that state.
        AdvEdit4->setEnabled(redemption != 0);
        CheckBox1->setChecked(f("jf_tjsp").AsBoolean());
    }
    reloadTypes();
    U_Public::LoadTree_Hyjf(TreeList1);
}

// The fixed order by id keeps a type at the same place after a reload, which changeType() relies
// on when it returns to its row. Loading moves to the first record.
void TF_member_jffa::reloadTypes()
{
    if (U_Public::Select_SQL(QStringLiteral("select id, M_T_Name, M_T_Jf, Dzl, sx, xx, sjbz from Member_Type order by id"), *CDS_Type) &&
        !CDS_Type->IsEmpty())
        CDS_Type->First();
}

// With none of the three buttons chosen the basis is saved as 0, per amount. Both factors are sent
// whichever basis is active, even while their boxes are disabled.
void TF_member_jffa::saveBasis()
{
    if (!allowed()) return;
    const int basis = RadioButton2->isChecked() ? 1 : RadioButton3->isChecked() ? 2 : 0;
    tp::BusyCursor busy;
    if (!U_Public::Exec_SQL(S::pointsBasis, {basis, jffaAmount(AdvEdit1->value()), jffaAmount(AdvEdit2->value()), CheckBox1->isChecked()}))
        return;
    // The message box waits for the user while busy is still in scope, so the cursor has to be
    // given back before the box opens.
    busy.restore();
    jffaInfo(QStringLiteral("保存完成！"));
}

void TF_member_jffa::saveMultiplier()
{
    if (!allowed()) return;
    // CheckBox2 outranks the radio buttons: unticked gives 0. When it is ticked with neither radio
    // button chosen, the result is 1, the date range.
    const int days = !CheckBox2->isChecked() ? 0 : RadioButton5->isChecked() ? 2 : 1;
    QString flags;
    // Builds seven characters from CBox[1] to CBox[7], Sunday first whatever the order on screen.
    // Saturday and Sunday ticked give "1000001". The string and both dates are sent for every
    // value of days.
    for (int i = 1; i <= 7; ++i) flags += CBox[i]->isChecked() ? u'1' : u'0';
    tp::BusyCursor busy;
    if (!U_Public::Exec_SQL(S::pointsBonusDays, {days, DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
                                                 DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")), flags,
                                                 CheckBox3->isChecked(), AdvEdit3->text().toLongLong()}))
        return;
    busy.restore();
    jffaInfo(QStringLiteral("保存完成！"));
}

void TF_member_jffa::saveRedemption()
{
    if (!allowed()) return;
    // An unticked box is stored as 0, which load() reads back as "off"; the number last typed is
    // then not kept.
    const qint64 value = CheckBox4->isChecked() ? AdvEdit4->text().toLongLong() : 0;
    tp::BusyCursor busy;
    if (!U_Public::Exec_SQL(S::pointsRedemption, {value})) return;
    busy.restore();
    jffaInfo(QStringLiteral("保存完成！"));
}

// Runs its checks from the cheapest to the one that bothers the user: the right, then the account
// name, then the question. A user who may not clear anything is therefore never asked to confirm.
// The completion message depends on the server call reporting success.
void TF_member_jffa::clearTotals()
{
    if (!allowed()) return;
    if (U_Public::U_Name != u"admin") {
        jffaInfo(QStringLiteral("该功能只能admin用户操作！"));
        return;
    }
    if (!tp::Msg::Question(QStringLiteral("确定要执行该功能吗?"))) return;
    if (U_Public::ServerCall(&TServerMethods1Client::Delete_Hy_jf_je, CheckBox5->isChecked(), CheckBox6->isChecked()))
        jffaInfo(QStringLiteral("清除完成！"));
}

void TF_member_jffa::changeType()
{
    if (!allowed() || !CDS_Type->Active() || CDS_Type->IsEmpty()) return;
    // Kept because reloadTypes() jumps to the first record; the position is restored after the
    // dialog.
    const int row = CDS_Type->RecNo();
    auto f = [this](const char* n) { return CDS_Type->FieldByName(QString::fromLatin1(n)); };
    const QString name = f("M_T_Name").AsString();
    const int id = f("id").AsInteger();
    // The order here is paired by index with the box names below: Dzl goes to AdvEdit2, M_T_Jf to
    // AdvEdit3, sx to AdvEdit4 and xx to AdvEdit5. Change both lists together.
    const double values[] = {f("Dzl").AsFloat(), f("M_T_Jf").AsFloat(), f("sx").AsFloat(), f("xx").AsFloat()};
    // The dialog is known by its registered name alone, so its fields are reached through dynamic
    // properties and object names. Tag carries the id of the type being changed. A box that is not
    // found is skipped without a message, so renaming one in that dialog would leave it without
    // its value.
    const bool opened = FormRegistry::open(kJffaTypeDialog, [&](QWidget* w) {
        w->setWindowTitle(QStringLiteral("修改会员类型"));
        w->setProperty("Tag", id);
        w->setProperty("M_T_Name", name);
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) e->setText(name);
        const char* boxes[] = {"AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5"};
        for (int i = 0; i < 4; ++i)
            if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(boxes[i]))) e->setText(jffaNumber(values[i]));
    });
    if (!opened) return;
    reloadTypes();
    // The list may have become shorter in the meantime: row 5 with 4 records left selects record
    // 4. The empty case is excluded first, as there would be no record to go to.
    if (!CDS_Type->IsEmpty()) CDS_Type->setRecNo(qMin(row, CDS_Type->RecordCount()));
}

// Asks for a rate and stores it for the clicked category and, if wanted, for the categories
// directly below it. The tree is updated in place, so it keeps its expanded nodes and needs no
// reload.
void TF_member_jffa::changeCategory(QTreeWidgetItem* node)
{
    if (!node || !allowed()) return;
    TTree_NodeDate* data = U_Public::NodeData(node);
    if (!data) return;
    TF_splxjf dlg(this);
    dlg.Label_Name->setText(node->text(0));
    dlg.AdvEdit1->setValue(data->jf.toDouble());
    if (dlg.exec() != QDialog::Accepted) return;
    // Must come before text() is read: that text goes into the tree column, and it should agree
    // with the value sent to the server.
    dlg.AdvEdit1->normalise();
    const QString typed = dlg.AdvEdit1->text();
    const tp::Currency rate = tp::Currency::fromDouble(dlg.AdvEdit1->value());
    QList<QTreeWidgetItem*> nodes{node};
    // Goes one level down. A node with three children gives four updates; categories deeper in the
    // tree keep their own rate.
    if (dlg.CheckBox1->isChecked())
        for (int i = 0; i < node->childCount(); ++i) nodes << node->child(i);
    // One statement per node, and the first failure ends the loop. Column text and node data
    // change after the node's own statement has succeeded, so the tree still agrees with what was
    // stored when a later node fails. Updating jf also makes the next opening of the dialog start
    // from the new rate.
    for (QTreeWidgetItem* n : nodes) {
        TTree_NodeDate* d = U_Public::NodeData(n);
        if (!d) continue;
        if (!U_Public::Exec_SQL(S::categoryPoints, {QVariant::fromValue(rate), d->Auto_ID})) return;
        n->setText(1, typed);
        d->jf = rate;
    }
}

// The result of exec() is of no interest, because the goods are stored one by one from within that
// dialog.
void TF_member_jffa::specialGoods()
{
    if (!allowed()) return;
    TF_tssp dlg(this);
    dlg.exec();
}

// ---------------------------------------------------------------------------------------------

TF_splxjf::TF_splxjf(QWidget* parent) : QDialog(parent)
{
    // A pure input dialog: the button, Enter and F5 all end in accept(), and nothing is stored
    // here. The caller sets the name and the old rate before exec() and reads the boxes
    // afterwards.
    setObjectName(QStringLiteral("F_splxjf"));
    setWindowTitle(QStringLiteral("按商品类型积分"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(QStringLiteral("商品类型："), this));
    Label_Name = named(jffaBlue(QString(), this), "Label_Name");
    r1->addWidget(Label_Name);
    r1->addStretch();
    v->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(QStringLiteral("会员消费该类商品时消费"), this));
    AdvEdit1 = named(new DecimalEdit(2, this), "AdvEdit1");
    r2->addWidget(AdvEdit1);
    r2->addWidget(new QLabel(QStringLiteral("元积一分"), this));
    v->addLayout(r2);
    CheckBox1 = named(new QCheckBox(QStringLiteral("该商品类型下的类型都按此设置"), this), "CheckBox1");
    v->addWidget(CheckBox1);
    auto* r3 = new QHBoxLayout;
    Button1 = button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = button(this, "Button2", QStringLiteral("退出(Esc)"));
    r3->addStretch();
    r3->addWidget(Button1);
    r3->addWidget(Button2);
    v->addLayout(r3);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// F5 ends here; other keys go on to QDialog, which is what makes Esc close the dialog as rejected.
void TF_splxjf::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

TF_tssp_set::TF_tssp_set(QWidget* parent) : QDialog(parent)
{
    // The labels stay empty and P_ID is not set here; the caller has to fill them before exec(),
    // since save() uses P_ID to find the goods.
    setObjectName(QStringLiteral("F_tssp_set"));
    setWindowTitle(QStringLiteral("特殊积分设置"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* g = named(new QGroupBox(QStringLiteral("商品信息"), this), "GroupBox1");
    auto* l = new QGridLayout(g);
    Label_ID = named(new QLabel(g), "Label_ID");
    Label_Name = named(new QLabel(g), "Label_Name");
    Label_Retail = named(new QLabel(g), "Label_Retail");
    Label_Member = named(new QLabel(g), "Label_Member");
    l->addWidget(tp::ui::caption(QStringLiteral("商品编号："), g), 0, 0);
    l->addWidget(Label_ID, 0, 1);
    l->addWidget(tp::ui::caption(QStringLiteral("商品名称："), g), 1, 0);
    l->addWidget(Label_Name, 1, 1);
    l->addWidget(tp::ui::caption(QStringLiteral("零 售 价："), g), 2, 0);
    l->addWidget(Label_Retail, 2, 1);
    l->addWidget(tp::ui::caption(QStringLiteral("会 员 价："), g), 3, 0);
    l->addWidget(Label_Member, 3, 1);
    v->addWidget(g);
    CheckBox1 = named(new QCheckBox(QStringLiteral("启用特殊积分"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    v->addWidget(CheckBox1);
    auto* r = new QHBoxLayout;
    r->addWidget(new QLabel(QStringLiteral("消费一件积 "), this));
    AdvEdit1 = jffaWholeBox(this, "AdvEdit1", QStringLiteral("0"));
    r->addWidget(AdvEdit1);
    r->addWidget(new QLabel(QStringLiteral("分"), this));
    v->addLayout(r);
    auto* b = new QHBoxLayout;
    Button1 = button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = button(this, "Button2", QStringLiteral("退出(Esc)"));
    b->addStretch();
    b->addWidget(Button1);
    b->addWidget(Button2);
    v->addLayout(b);
    // Covers changes made by the user. A setChecked() that does not change the state sends no
    // signal, which is why setGoods() sets the enabled state of AdvEdit1 itself.
    connect(CheckBox1, &QCheckBox::toggled, AdvEdit1, &QWidget::setEnabled);
    connect(Button1, &QPushButton::clicked, this, &TF_tssp_set::save);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_tssp_set::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_tssp_set::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Goods without special points are stored with 0, whatever the disabled box still shows. The
// dialog is accepted after the statement has succeeded, so for the caller Accepted means "stored";
// on a failure it stays open with the input intact.
bool TF_tssp_set::save()
{
    const bool special = CheckBox1->isChecked();
    const qint64 points = special ? AdvEdit1->text().toLongLong() : 0;
    if (!U_Public::Exec_SQL(S::goodsPoints, {special, points, P_ID})) return false;
    accept();
    return true;
}

// ---------------------------------------------------------------------------------------------

TF_tssp::TF_tssp(QWidget* parent) : QDialog(parent)
{
    // Sets up the category tree on the left and the goods list on the right, at a width ratio of 1
    // to 4. The closing query() runs with an empty search box and so lists the goods of every
    // category at once.
    setObjectName(QStringLiteral("F_tssp"));
    setWindowTitle(QStringLiteral("特殊商品积分"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);
    auto* h = new QHBoxLayout(this);
    RzTreeView1 = named(new QTreeWidget(this), "RzTreeView1");
    RzTreeView1->setHeaderHidden(true);
    h->addWidget(RzTreeView1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(jffaBlue(QStringLiteral("设置某个商品按消费的数量积分，不再参与按金额积分。"), this));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("请输入商品编码或名称："), this));
    Edit1 = named(new QLineEdit(this), "Edit1");
    bar->addWidget(Edit1);
    Button1 = button(this, "Button1", QStringLiteral("查询"));
    Button2 = button(this, "Button2", QStringLiteral("设置"));
    Button3 = button(this, "Button3", QStringLiteral("退出"));
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addWidget(Button3);
    bar->addStretch();
    right->addLayout(bar);
    CDS_sp = new tp::ClientDataSet(QStringLiteral("CDS_sp"), this);
    DBGridEh1 = named(new DBGridEh(this), "DBGridEh1");
    const GridColumn cols[] = {
        {"P_ID", "商品编码", 0, FooterValueType::StaticText, "记录数："},
        {"P_Name", "商品名称", 0, FooterValueType::Count},
        {"P_Unit", "单位"},
        {"cx", "商品类型"},
        {"P_pz", "配置"},
        {"P_gn", "功能"},
        {"P_RetailPrice", "零售价格", 0, FooterValueType::None, {}, ColumnKind::Money},
        {"P_MinimumPrice", "最低售价", 0, FooterValueType::None, {}, ColumnKind::Money},
        {"P_Member_Price", "会员售价", 0, FooterValueType::None, {}, ColumnKind::Money},
        {"p_jf_zt", "启用特殊积分", 0, FooterValueType::None, {}, ColumnKind::Check},
        {"p_jf", "消费一件积多少分"},
    };
    DBGridEh1->setColumns(QList<GridColumn>(std::begin(cols), std::end(cols)));
    DBGridEh1->setDataSet(CDS_sp);
    // Code and name stay in sight while the many other columns are scrolled sideways.
    DBGridEh1->setFrozenCols(2);
    right->addWidget(DBGridEh1);
    h->addLayout(right, 4);

    // Takes over the goods tree that CategoryTrees can supply and loads it through U_Public when
    // copyTo() reports false.
    if (!CategoryTrees::copyTo(CategoryTrees::Kind::Goods, RzTreeView1)) U_Public::LoadTree_Splx(RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);

    connect(Edit1, &QLineEdit::returnPressed, this, &TF_tssp::query);
    connect(Button1, &QPushButton::clicked, this, &TF_tssp::query);
    connect(Button2, &QPushButton::clicked, this, &TF_tssp::setGoods);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_tssp::setGoods);
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { chooseNode(node); });
    U_Public::SetDBGrid(this);
    query();
}

// The condition is glued straight onto the where clause, so it must be empty or start with " and
// ", and it must use the aliases a for goods and b for categories. The left join keeps goods whose
// category has no match; their cx is then null.
void TF_tssp::run(const QString& condition)
{
    const QString sql = QStringLiteral("select a.P_ID, a.P_Name, a.P_Unit, b.NoteName as cx, a.P_pz, a.P_gn, a.P_RetailPrice, a.P_MinimumPrice, "
                                       "a.P_Member_Price, a.p_jf, a.p_jf_zt from PartBasic a left join Part_Class b on "
                                       "a.P_Specifications=b.Child_Num where a.P_ID<>'' and a.P_StopUse=0") +
                        condition + QStringLiteral(" order by a.P_ID");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_sp) && !CDS_sp->IsEmpty()) CDS_sp->First();
}

// Searches across all categories, ignoring the node selected in the tree. Text made of blanks
// counts as no filter.
void TF_tssp::query()
{
    QString cond;
    const QString text = Edit1->text();
    if (!text.trimmed().isEmpty()) {
        // Forms the complete right side of a like, escape part included. A single arg() puts it at
        // every %1 of the condition below.
        const QString like = U_Public::LikeStr(text) + U_Public::LikeEscape;
        cond = QStringLiteral(" and (a.P_ID like %1 or a.P_Name like %1 or a.P_NameShort like %1 or a.P_Type like %1 or a.P_Brand like %1 "
                              "or a.P_tm like %1)")
                   .arg(like);
    }
    run(cond);
}

void TF_tssp::chooseNode(QTreeWidgetItem* node)
{
    const TTree_NodeDate* data = U_Public::NodeData(node);
    // The top node, or a node without data, means "everything": the search text is cleared as
    // well, so that the box does not show a filter that is no longer applied.
    if (!data || data->Num == U_Public::TopNodeCode) {
        Edit1->clear();
        query();
        return;
    }
    QString cond;
    const QString text = Edit1->text();
    if (!text.trimmed().isEmpty()) {
        const QString like = U_Public::LikeStr(text) + U_Public::LikeEscape;
        cond = QStringLiteral(" and (a.P_ID like %1 or a.P_Name like %1 or a.P_NameShort like %1 or a.P_Type like %1 or a.P_Brand like %1)").arg(like);
    }
    // Formatted on its own and then appended. Running arg() over the joined condition would also
    // replace a "%1" that the user had typed into the search box.
    cond += QStringLiteral(" and a.P_Specifications in (%1)").arg(U_Public::CategoryFilter(node));
    run(cond);
}

// Prefills the dialog from the current record and lets it store the change. Afterwards the same
// record is patched instead of running the query again, so the list keeps its filter and position.
void TF_tssp::setGoods()
{
    if (!CDS_sp->Active() || CDS_sp->IsEmpty()) return;
    auto f = [this](const char* n) { return CDS_sp->FieldByName(QString::fromLatin1(n)); };
    TF_tssp_set dlg(this);
    dlg.P_ID = f("P_ID").AsString();
    dlg.Label_ID->setText(dlg.P_ID);
    dlg.Label_Name->setText(f("P_Name").AsString());
    dlg.Label_Retail->setText(jffaNumber(f("P_RetailPrice").AsFloat()));
    dlg.Label_Member->setText(jffaNumber(f("P_Member_Price").AsFloat()));
    // Goods that are not special show 0 in a disabled box, even if the record still holds a number
    // in p_jf.
    const bool special = f("p_jf_zt").AsBoolean();
    dlg.CheckBox1->setChecked(special);
    dlg.AdvEdit1->setEnabled(special);
    dlg.AdvEdit1->setText(QString::number(special ? f("p_jf").AsInteger() : 0));
    if (dlg.exec() != QDialog::Accepted) return;
    const bool on = dlg.CheckBox1->isChecked();
    // The change has already been stored by TF_tssp_set::save(), so this brings the displayed row
    // into line, using the same rule: switched off means 0 points.
    CDS_sp->Edit();
    f("p_jf_zt").setAsBoolean(on);
    f("p_jf").setAsInteger(on ? dlg.AdvEdit1->text().toInt() : 0);
    CDS_sp->Post();
}
