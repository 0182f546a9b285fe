/*
 * Keeps the list of employees, with one dialog to add or change a record and another to set an
 * employee's commission. The list's current row feeds both dialogs; they send their data to the
 * server themselves, and the list is then updated from what the dialog holds instead of the
 * commission edit being queried again. A commission mode from 0 to 4 ties the radio button, the
 * page and the stored number together. Modes 2 and 4 also have tiers, edited in data sets inside
 * the dialog, which reach the server with its save and are lost if it is left before that.
 */
#include "F_Set_Personnel.h"

#include "MasterCommon.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/PYIndexUnit.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace U_Public;

// ---- employee dialog ------------------------------------------------------------------------------

TF_Set_PersonnelAdd::TF_Set_PersonnelAdd(QWidget* parent) : TRecordDialog(QStringLiteral("F_Set_PersonnelAdd"), parent)
{
    setWindowTitle(QStringLiteral("添加员工"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    AdvEdit1 = edit("AdvEdit1");
    AdvEdit2 = edit("AdvEdit2");
    AdvEdit3 = edit("AdvEdit3");
    AdvEdit4 = edit("AdvEdit4");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("是否禁用该员工"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TRecordDialog::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the remark, the last box of the Enter chain set below, saves just as the button
    // does.
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TRecordDialog::Save);

    auto* grid = new QGridLayout;
    auto* branchLabel = new QLabel(QStringLiteral("所属分店："), this);
    branchLabel->setObjectName(QStringLiteral("Label_Chain"));
    // A row with an empty caption gets no label in column 0, except the branch box, whose label
    // was made beforehand so that it has an object name.
    const QList<QPair<QString, QWidget*>> rows{{QStringLiteral("员工编号："), AdvEdit1}, {QStringLiteral("员工姓名："), AdvEdit2},
                                               {QStringLiteral("所在部门："), AdvEdit3}, {QString(), ComboBox1},
                                               {QString(), CheckBox1},               {QStringLiteral("备    注："), AdvEdit4}};
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].second == ComboBox1) grid->addWidget(branchLabel, i, 0);
        else if (!rows[i].first.isEmpty()) grid->addWidget(new QLabel(rows[i].first, this), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto* buttons = new QHBoxLayout;
    // CheckBox3 is not created in this constructor, so it has to exist once the base class is
    // constructed. Change() hides it, as a change concerns a single record.
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);

    setCodeBox(AdvEdit1);
    // CheckBox1 is left out of the chain: Enter goes from the branch straight to the remark.
    setEnterChain({AdvEdit1, AdvEdit2, AdvEdit3, ComboBox1, AdvEdit4});
    tp::ClientDataSet chain;
    const bool branches = Select_SQL(QStringLiteral("select Chain_Name,Chain_ID from Chain order by Chain_ID"), chain);
    // Both the branch names and the proposal of a new code depend on this query; when it fails the
    // box stays empty and no proposal is set.
    if (branches) {
        ComboBox1->addItems(md::ColumnTexts(chain, QStringLiteral("Chain_Name")));
        // Filling an empty combo box selects its first entry. Taking the selection away makes the
        // user choose, since checkInputs() refuses an empty branch.
        ComboBox1->setCurrentIndex(-1);
        setCodeProposal([](TServerMethods1Client& s, QString& code) { return U_Public::Send(s, &TServerMethods1Client::Get_AutoYgid, code); });
    }
    finishSetup();
}

// The checks are joined with &&, so the first one that fails ends the run and later boxes are not
// tested. A code or name made of blanks counts as empty.
bool TF_Set_PersonnelAdd::checkInputs()
{
    // isHidden() is asked, not isVisible(): a child of a dialog that is not on screen yet is not
    // visible, but it is hidden only if it was hidden explicitly. A hidden branch box is exempt
    // from the check.
    const bool branchShown = !ComboBox1->isHidden();
    return check(!AdvEdit1->text().trimmed().isEmpty(), AdvEdit1, QStringLiteral("员工编号不能为空，请重新输入！")) &&
           check(!AdvEdit2->text().trimmed().isEmpty(), AdvEdit2, QStringLiteral("员工姓名不能为空，请重新输入！")) &&
           check(!branchShown || !ComboBox1->currentText().isEmpty(), ComboBox1, QStringLiteral("所属分店不能为空，请重新输入！"));
}

// Packs the inputs into one record and returns whether the server call succeeded; zt is handed on
// unchanged. Code and name are trimmed as in checkInputs(), and the short name is built from the
// trimmed name so that the two agree. Repair flag and group travel null too, as the dialog has no
// control for them.
bool TF_Set_PersonnelAdd::store(int zt)
{
    const QString name = AdvEdit2->text().trimmed();
    md::RecordPacket p;
    // the commission travels null, so a change keeps what its own dialog set
    p.text(QStringLiteral("Personnel_id"), 50, AdvEdit1->text().trimmed())
        .text(QStringLiteral("Personnel_Name"), 50, name)
        .text(QStringLiteral("Personnel_NameShort"), 50, PYIndexUnit::GetStrPYIndex(name))
        .text(QStringLiteral("Personnel_Section"), 50, AdvEdit3->text())
        .boolean(QStringLiteral("Personnel_Stop"), CheckBox1->isChecked())
        .boolean(QStringLiteral("Personnel_Repair"), QVariant())
        .text(QStringLiteral("Personnel_Group"), 50, QVariant())
        .text(QStringLiteral("Personnel_BZ"), 250, AdvEdit4->text())
        .integer(QStringLiteral("Personnel_Tc"), QVariant())
        .currency(QStringLiteral("Personnel_Tc_Je"), QVariant())
        .text(QStringLiteral("Chain_Name"), 50, ComboBox1->isHidden() ? QString() : ComboBox1->currentText());
    return ServerCall(&TServerMethods1Client::Update_ygxx, p.data(), zt);
}

// Department and branch are kept, so the next employee starts with the same ones; name, remark and
// the disabled flag belong to one person and are cleared.
void TF_Set_PersonnelAdd::resetForNext()
{
    AdvEdit2->clear();
    AdvEdit4->clear();
    CheckBox1->setChecked(false);
}

// ---- commissions ----------------------------------------------------------------------------------

namespace {

// The position is the mode number: it is the id of the radio button, the index of the page and the
// value kept in Personnel_Tc. Reordering the texts would give stored numbers another meaning.
const char* const kModes[] = {"该员工不参与提成", "按商品销售提成", "按销售额分等级百分比提成", "按销售利润百分比提成",
                              "按销售额分等级固定金额提成"};

// Creates the empty in-memory table for one kind of tier. Tc_SX holds the amount where a range
// starts and Tc_XX the one where it ends; SaveTier() keeps start <= end. Tc_zt is 0 for percentage
// tiers and 1 for fixed amounts. Save() lists the same fields again, so a new column has to be
// added in both places.
void makeTierSet(tp::ClientDataSet* ds)
{
    ds->addFieldDef(QStringLiteral("Tc_SX"), tp::FieldType::Currency);
    ds->addFieldDef(QStringLiteral("Tc_XX"), tp::FieldType::Currency);
    ds->addFieldDef(QStringLiteral("Tc_zt"), tp::FieldType::Integer);
    ds->addFieldDef(QStringLiteral("Tc_JE"), tp::FieldType::Currency);
    ds->addFieldDef(QStringLiteral("Tc_bz"), tp::FieldType::String, 100);
    ds->CreateDataSet();
}

// Both tier pages use this grid and differ only in the title of Tc_JE, a percentage on one and an
// amount on the other. Tc_zt gets no column, since it is the same for all tiers of a page.
DBGridEh* tierGrid(QWidget* parent, const char* name, tp::ClientDataSet* ds, const QString& valueTitle)
{
    auto* g = new DBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setTag(0);
    g->setDataSet(ds);
    g->addColumn(QStringLiteral("Tc_SX"), QStringLiteral("提成上限"), 90);
    g->addColumn(QStringLiteral("Tc_XX"), QStringLiteral("提成下限"), 90);
    g->addColumn(QStringLiteral("Tc_JE"), valueTitle, 90);
    g->addColumn(QStringLiteral("Tc_bz"), QStringLiteral("提成说明"), 240);
    return g;
}

// Two fixed decimals for the tier's description: 1000.5 becomes "1000.50".
QString amount(double v) { return QString::number(v, 'f', 2); }

} // namespace

// Builds the pages in the order of the modes, then the panel that both tier pages share. The first
// mode is chosen at the very end, because setMode() touches the radio buttons, the stack, the
// group box and the panel, and all of them must exist by then.
TF_ygtc::TF_ygtc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ygtc"));
    setWindowTitle(QStringLiteral("员工提成设置"));
    setModal(true);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_Id = label("Label_Id");
    Label_Name = label("Label_Name");
    Label_Bm = label("Label_Bm");

    RadioGroup1 = new QButtonGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* choices = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kModes[i]), this);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        RadioGroup1->addButton(r, i);
        choices->addWidget(r);
    }
    // A change of choice is reported twice, once for the button going off and once for the one
    // going on; only the latter switches the page.
    connect(RadioGroup1, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) setMode(id);
    });

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RzPageControl1 = new QStackedWidget(GroupBox1);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    (new QVBoxLayout(GroupBox1))->addWidget(RzPageControl1);

    // The stack numbers its pages in the order they are added, and setMode() uses the mode as that
    // number. The five calls must therefore stay in the order 0 to 4, including the plain page 3
    // between the two tier pages. The stack takes ownership of the widget.
    auto page = [this](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        RzPageControl1->addWidget(w);
        return w;
    };
    QWidget* p0 = page("TabSheet0");
    (new QVBoxLayout(p0))->addWidget(new QLabel(QStringLiteral("该员工不参与任何提成"), p0));
    QWidget* p1 = page("TabSheet1");
    auto* l1 = new QLabel(QStringLiteral("按商品销售提成：每个商品可以设置不提成、按件提成、按销售额提成或按利润提成。\n"
                                         "商品的提成方式在：系统设置-->商品设置-->添加或修改商品中设置"),
                          p1);
    l1->setWordWrap(true);
    (new QVBoxLayout(p1))->addWidget(l1);

    // CDS_Tc0 belongs to mode 2 and CDS_Tc1 to mode 4. They are separate, so switching between the
    // two modes does not mix or discard the tiers already entered.
    CDS_Tc0 = new tp::ClientDataSet(QStringLiteral("CDS_Tc0"), this);
    CDS_Tc1 = new tp::ClientDataSet(QStringLiteral("CDS_Tc1"), this);
    makeTierSet(CDS_Tc0);
    makeTierSet(CDS_Tc1);
    auto button = [](QWidget* parent, const char* name, const QString& text) { return Picker::button(parent, name, text); };
    // The control parameters are references to pointers, so the call sets the dialog's own
    // members. The slots capture the mode by value because they run long after this local function
    // has returned.
    auto tierPage = [&](const char* pageName, DBGridEh*& grid, const char* gridName, tp::ClientDataSet* ds, const QString& valueTitle,
                        QPushButton*& add, const char* a, QPushButton*& change, const char* c, QPushButton*& del, const char* d, int mode) {
        QWidget* p = page(pageName);
        grid = tierGrid(p, gridName, ds, valueTitle);
        add = button(p, a, QStringLiteral("添加"));
        change = button(p, c, QStringLiteral("修改"));
        del = button(p, d, QStringLiteral("删除"));
        connect(add, &QPushButton::clicked, this, [this, mode] { AddTier(mode); });
        connect(change, &QPushButton::clicked, this, [this, mode] { ChangeTier(mode); });
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, mode] { ChangeTier(mode); });
        connect(del, &QPushButton::clicked, this, [this, mode] { DeleteTier(mode); });
        auto* bar = new QHBoxLayout;
        bar->addWidget(add);
        bar->addWidget(change);
        bar->addWidget(del);
        bar->addStretch();
        auto* v = new QVBoxLayout(p);
        v->addLayout(bar);
        v->addWidget(grid, 1);
    };
    tierPage("TabSheet2", DBGridEh1, "DBGridEh1", CDS_Tc0, QStringLiteral("提成比例(%)"), BitBtn3, "BitBtn3", BitBtn4, "BitBtn4", BitBtn5,
             "BitBtn5", 2);
    QWidget* p3 = page("TabSheet3");
    // The percentage of mode 3. It is a single number without tiers and is stored in
    // Personnel_Tc_Je.
    AdvEdit1 = new DecimalEdit(2, p3);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setValue(0);
    auto* h3 = new QHBoxLayout(p3);
    h3->addWidget(new QLabel(QStringLiteral("按销售利润的"), p3));
    h3->addWidget(AdvEdit1);
    h3->addWidget(new QLabel(QStringLiteral("%提成"), p3));
    h3->addStretch();
    tierPage("TabSheet4", DBGridEh2, "DBGridEh2", CDS_Tc1, QStringLiteral("提成金额"), BitBtn6, "BitBtn6", BitBtn7, "BitBtn7", BitBtn8,
             "BitBtn8", 4);

    // One entry panel serves both kinds of tier; openPanel() gives it the caption and unit that
    // fit and remembers which list it works for.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    AdvEdit2 = new DecimalEdit(2, Panel1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit3 = new DecimalEdit(2, Panel1);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit4 = new DecimalEdit(2, Panel1);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    Label_Value = new QLabel(QStringLiteral("提成比例："), Panel1);
    Label_Value->setObjectName(QStringLiteral("Label_Value"));
    Label_Unit = new QLabel(QStringLiteral("%"), Panel1);
    Label_Unit->setObjectName(QStringLiteral("Label_Unit"));
    BitBtn9 = button(Panel1, "BitBtn9", QStringLiteral("保存"));
    BitBtn10 = button(Panel1, "BitBtn10", QStringLiteral("取消"));
    connect(BitBtn9, &QPushButton::clicked, this, &TF_ygtc::SaveTier);
    // Cancelling just hides the panel. What was typed need not be cleared, as AddTier() and
    // ChangeTier() fill the three boxes before each opening.
    connect(BitBtn10, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { AdvEdit3->setFocus(); });
    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] { AdvEdit4->setFocus(); });
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_ygtc::SaveTier);
    auto* pg = new QGridLayout(Panel1);
    pg->addWidget(new QLabel(QStringLiteral("等级上限："), Panel1), 0, 0);
    pg->addWidget(AdvEdit2, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("等级下限："), Panel1), 1, 0);
    pg->addWidget(AdvEdit3, 1, 1);
    pg->addWidget(Label_Value, 2, 0);
    pg->addWidget(AdvEdit4, 2, 1);
    pg->addWidget(Label_Unit, 2, 2);
    pg->addWidget(BitBtn9, 3, 1);
    pg->addWidget(BitBtn10, 3, 2);
    Panel1->hide();

    BitBtn1 = button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_ygtc::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* who = new QHBoxLayout;
    for (const auto& [caption, l] : {std::pair{QStringLiteral("员工编号："), Label_Id}, std::pair{QStringLiteral("员工姓名："), Label_Name},
                                     std::pair{QStringLiteral("所在部门："), Label_Bm}}) {
        who->addWidget(new QLabel(caption, this));
        who->addWidget(l);
        who->addSpacing(12);
    }
    who->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(choices);
    body->addWidget(GroupBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(who);
    v->addLayout(body, 1);
    v->addWidget(Panel1);
    v->addLayout(buttons);
    resize(760, 440);
    SetDBGrid(this);
    // Checking the button already runs setMode(0) through the signal connected above; the direct
    // call below repeats it with the same result.
    RadioGroup1->button(0)->setChecked(true);
    setMode(0);
}

// Esc and other keys go on to QDialog, where Esc rejects the dialog and with it every tier edit
// not yet saved.
void TF_ygtc::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    QDialog::keyPressEvent(event);
}

// checkedId() is -1 when no button is checked; that counts as mode 0, no commission.
int TF_ygtc::mode() const { return qMax(0, RadioGroup1->checkedId()); }

// Brings button, page and title to mode m. A number outside 0 to 4 is taken as 0, so a stored 7
// would show "no commission".
void TF_ygtc::setMode(int m)
{
    if (m < 0 || m > 4) m = 0;
    // Checking the button sends idToggled, which calls setMode() again with the same m. That inner
    // call finds the id already equal and skips this line, so the nesting ends after one level.
    if (RadioGroup1->checkedId() != m) RadioGroup1->button(m)->setChecked(true);
    RzPageControl1->setCurrentIndex(m);
    if (m > 0) GroupBox1->setTitle(QString::fromUtf8(kModes[m]));
    // An open entry panel was meant for the tiers of the former page, so it is closed and its
    // input dropped.
    Panel1->hide();
}

// Fills the dialog from the current row of the employee list, which must stand on a record. Call
// it once on a new dialog, before exec(): tiers are appended to the lists without emptying them,
// so a second call would show them twice.
void TF_ygtc::Prepare(const tp::ClientDataSet& e)
{
    const QString id = e.FieldByName(QStringLiteral("Personnel_id")).AsString();
    Label_Id->setText(id);
    Label_Name->setText(e.FieldByName(QStringLiteral("Personnel_Name")).AsString());
    Label_Bm->setText(e.FieldByName(QStringLiteral("Personnel_Section")).AsString());
    // Both commission columns are looked up with FindField and tested, so a row set without them
    // gives mode 0 and amount 0.
    const tp::Field tc = e.FindField(QStringLiteral("Personnel_Tc"));
    const int m = tc ? tc.AsInteger() : 0;
    setMode(m);
    const tp::Field je = e.FindField(QStringLiteral("Personnel_Tc_Je"));
    Personnel_Tc_Je = je ? je.AsCurrency().toDouble() : 0;
    if (m == 3) AdvEdit1->setValue(Personnel_Tc_Je);
    // Only the tiers of the stored mode are fetched, with tc_zt 0 for mode 2 and 1 for mode 4. If
    // the user switches to the other tier mode, its list starts empty.
    if (m == 2 || m == 4) {
        tp::ClientDataSet rows;
        const QString sql = QStringLiteral("select Tc_SX,Tc_XX,Tc_zt,Tc_JE,Tc_bz from Personnel_Tc where Personnel_id=") + QuotedStr(id) +
                            QStringLiteral(" and tc_zt=") + (m == 2 ? QStringLiteral("0") : QStringLiteral("1")) +
                            QStringLiteral(" order by Tc_XX");
        if (Select_SQL(sql, rows)) {
            tp::ClientDataSet* target = tiersOf(m);
            const tp::DataPacket p = rows.ToPacket();
            for (int r = 0; r < p.rowCount(); ++r)
                md::AppendRow(*target, {{QStringLiteral("Tc_SX"), p.value(r, QStringLiteral("Tc_SX"))},
                                        {QStringLiteral("Tc_XX"), p.value(r, QStringLiteral("Tc_XX"))},
                                        {QStringLiteral("Tc_zt"), p.value(r, QStringLiteral("Tc_zt"))},
                                        {QStringLiteral("Tc_JE"), p.value(r, QStringLiteral("Tc_JE"))},
                                        {QStringLiteral("Tc_bz"), p.value(r, QStringLiteral("Tc_bz"))}});
            // The query sorts by Tc_XX, so the cursor ends on the range with the smallest end
            // amount.
            if (!target->IsEmpty()) target->First();
        }
    }
}

// Callers set the three values and T_bz first. The mode is remembered here because SaveTier() is
// started by the panel's own button or by Enter and gets no argument.
void TF_ygtc::openPanel(int m)
{
    m_panelMode = m;
    Label_Value->setText(m == 2 ? QStringLiteral("提成比例：") : QStringLiteral("提成金额："));
    Label_Unit->setText(m == 2 ? QStringLiteral("%") : QStringLiteral("元"));
    Panel1->show();
    AdvEdit2->setFocus();
}

void TF_ygtc::AddTier(int m)
{
    for (DecimalEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4}) e->setValue(0);
    // T_bz tells SaveTier() what to do: 0 appends a new tier, 1 overwrites the current one.
    T_bz = 0;
    openPanel(m);
}

// Also reached by a double click in the grid, which can happen on an empty list; without a current
// row nothing opens.
void TF_ygtc::ChangeTier(int m)
{
    tp::ClientDataSet* ds = tiersOf(m);
    if (!md::HasRow(*ds)) return;
    AdvEdit2->setValue(ds->FieldByName(QStringLiteral("Tc_SX")).AsCurrency().toDouble());
    AdvEdit3->setValue(ds->FieldByName(QStringLiteral("Tc_XX")).AsCurrency().toDouble());
    AdvEdit4->setValue(ds->FieldByName(QStringLiteral("Tc_JE")).AsCurrency().toDouble());
    T_bz = 1;
    openPanel(m);
}

// Removes the tier from the dialog's list alone; the server learns of it when Save() sends the
// remaining rows.
void TF_ygtc::DeleteTier(int m)
{
    tp::ClientDataSet* ds = tiersOf(m);
    if (!ds->IsEmpty() && ds->RecNo() >= 1) ds->Delete();
}

// Writes the panel's values into the list of m_panelMode and closes the panel. Equal start and end
// are accepted. If the start is larger, the panel stays open with its input and the focus returns
// to the start.
void TF_ygtc::SaveTier()
{
    const double start = AdvEdit2->value(), end = AdvEdit3->value(), value = AdvEdit4->value();
    // compared by the amounts themselves: 1000.50 to 1000.20 is no range either
    if (start > end) {
        tp::Msg::Info(QStringLiteral("等级上限不能大于等级下限！"));
        AdvEdit2->setFocus();
        return;
    }
    tp::ClientDataSet* ds = tiersOf(m_panelMode);
    // The description is composed from the numbers: 0, 5000 and 3 give "0.00至5000.00元提成3.00%" in
    // mode 2, while in mode 4 the text ends in "元" instead of "%". It is rebuilt on every change,
    // so it keeps matching the amounts.
    const QString text = amount(start) + QStringLiteral("至") + amount(end) + QStringLiteral("元提成") + amount(value) +
                         (m_panelMode == 2 ? QStringLiteral("%") : QStringLiteral("元"));
    // a new tier carries its kind, so that it is found again by it
    const QList<QPair<QString, QVariant>> row{{QStringLiteral("Tc_SX"), QVariant::fromValue(tp::Currency::fromDouble(start))},
                                              {QStringLiteral("Tc_XX"), QVariant::fromValue(tp::Currency::fromDouble(end))},
                                              {QStringLiteral("Tc_zt"), m_panelMode == 2 ? 0 : 1},
                                              {QStringLiteral("Tc_JE"), QVariant::fromValue(tp::Currency::fromDouble(value))},
                                              {QStringLiteral("Tc_bz"), text}};
    // A change needs a row to write to. If the only tier was deleted while the panel was open, the
    // input is appended as a new one.
    if (T_bz == 1 && !ds->IsEmpty() && ds->RecNo() >= 1)
        md::SetRow(*ds, row);
    else
        md::AppendRow(*ds, row);
    Panel1->hide();
}

// Sends mode, percentage and tiers in one server call. If it fails the dialog stays open with
// everything entered, so the user can try again or leave.
void TF_ygtc::Save()
{
    const int m = mode();
    // Only mode 3 has a percentage of its own. Every other mode sends 0, which overrides whatever
    // is still in the hidden box.
    const double percent = m == 3 ? AdvEdit1->value() : 0;
    md::RecordPacket head;
    head.text(QStringLiteral("Personnel_id"), 50, Label_Id->text())
        .text(QStringLiteral("Personnel_Name"), 50, Label_Name->text())
        .integer(QStringLiteral("zt"), m)
        .currency(QStringLiteral("Personnel_Tc_Je"), QVariant::fromValue(tp::Currency::fromDouble(percent)));
    // the tiers of the chosen kind; the other modes have none
    tp::DataPacket tiers;
    // The fields are declared even when no row follows, so modes 0, 1 and 3 send a table with
    // columns and no rows.
    tiers.fields = {{QStringLiteral("Tc_SX"), tp::FieldType::Currency, 0},
                    {QStringLiteral("Tc_XX"), tp::FieldType::Currency, 0},
                    {QStringLiteral("Tc_zt"), tp::FieldType::Integer, 0},
                    {QStringLiteral("Tc_JE"), tp::FieldType::Currency, 0},
                    {QStringLiteral("Tc_bz"), tp::FieldType::String, 100}};
    if (m == 2 || m == 4) {
        const tp::DataPacket p = tiersOf(m)->ToPacket();
        for (int r = 0; r < p.rowCount(); ++r) {
            QList<QVariant> cells;
            // Cells are fetched by name in the order of tiers.fields, so the row fits this packet
            // whatever the column order of the source.
            for (const tp::FieldDef& f : tiers.fields) cells << p.value(r, f.name);
            tiers.appendRow(cells);
        }
    }
    if (!ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
            return U_Public::Send(s, &TServerMethods1Client::Update_ygxx_tc, head.data(), tp::OleVariant(tiers));
        }))
        return;
    // Set after the server has accepted the data, because Commission() copies this member and
    // mode() into the list row once the dialog is accepted.
    Personnel_Tc_Je = percent;
    accept();
}

// ---- employee list --------------------------------------------------------------------------------

namespace {
// Describes the list for TMasterList. The base query already has a Where condition, so an addition
// such as disabledCondition has to begin with " and". The keys named in the status text are bound
// in the constructor of TF_Set_Personnel, and the two must be changed together.
TMasterList::Setup personnelSetup()
{
    TMasterList::Setup s;
    s.form = QStringLiteral("F_Set_Personnel");
    s.caption = QStringLiteral("员工设置");
    s.dataSet = QStringLiteral("CDS_Personnel");
    s.typeTree = false;
    s.baseQuery = QStringLiteral("select * from PersonnelBasic Where Personnel_id<>''");
    s.searchColumns = {QStringLiteral("Personnel_id"), QStringLiteral("Personnel_Name"), QStringLiteral("Personnel_NameShort")};
    s.searchLabel = QStringLiteral("员工编号或名称：");
    s.disabledCaption = QStringLiteral("显示禁用员工");
    s.disabledCondition = QStringLiteral(" and Personnel_Stop=0");
    s.codeField = QStringLiteral("Personnel_id");
    s.itemWord = QStringLiteral("员工");
    s.status = QStringLiteral("  F2-添加员工 F3-修改员工 F4-删除员工 F5-导出员工 F6-打印 F7-设置提成 Esc-退出");
    return s;
}
} // namespace

TF_Set_Personnel::TF_Set_Personnel(QWidget* parent) : TMasterList(personnelSetup(), parent)
{
    DBGridEh1->addColumn(QStringLiteral("Personnel_id"), QStringLiteral("员工编号"), 90);
    DBGridEh1->addColumn(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名"), 100);
    DBGridEh1->addColumn(QStringLiteral("Personnel_Section"), QStringLiteral("所在部门"), 100);
    DBGridEh1->addColumn(QStringLiteral("Personnel_Stop"), QStringLiteral("是否禁用"), 60);
    DBGridEh1->addColumn(QStringLiteral("Chain_Name"), QStringLiteral("所属分店"), 100);
    DBGridEh1->addColumn(QStringLiteral("Personnel_BZ"), QStringLiteral("备注"), 200);
    // The caption stands under the first column and the count under the second, so the footer
    // reads as one phrase while these columns stay next to each other.
    DBGridEh1->setFooter(QStringLiteral("Personnel_id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Personnel_Name"), FooterValueType::Count);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Set_Personnel::Change);

    // Ties one action to a toolbar button and to its key, so that both do exactly the same. Key 0
    // means no binding, as for the exit button.
    auto button = [this](const char* name, const QString& text, int key, std::function<void()> action) {
        QPushButton* b = md::ListButton(this, name, text);
        connect(b, &QPushButton::clicked, this, action);
        toolBar()->addWidget(b);
        if (key) bindKey(key, action);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("添加员工"), Qt::Key_F2, [this] { Add(); });
    BitBtn2 = button("BitBtn2", QStringLiteral("修改员工"), Qt::Key_F3, [this] { Change(); });
    BitBtn3 = button("BitBtn3", QStringLiteral("删除员工"), Qt::Key_F4, [this] { Delete(); });
    BitBtn4 = button("BitBtn4", QStringLiteral("导出员工"), Qt::Key_F5, [this] { SaveExcel(DBGridEh1); });
    BitBtn5 = button("BitBtn5", QStringLiteral("打印"), Qt::Key_F6, [this] { PrintGrid(DBGridEh1, windowTitle()); });
    BitBtn6 = button("BitBtn6", QStringLiteral("设置提成"), Qt::Key_F7, [this] { Commission(); });
    BitBtn7 = button("BitBtn7", QStringLiteral("退出"), 0, [this] { close(); });
    toolBar()->addStretch();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("提成设置"), this, &TF_Set_Personnel::Commission);
    N_Stop = PopupMenu1->addAction(QStringLiteral("是否禁用"), this, &TF_Set_Personnel::FlipStop);
    N_Stop->setObjectName(QStringLiteral("N_Stop"));
    N_Stop->setCheckable(true);
    // The tick is taken from the current row each time the menu opens. Clicking a checkable entry
    // flips its tick by itself, even if the server then refuses the change; this puts it right
    // again. Without a row it is off.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        N_Stop->setChecked(hasRow() && dataSet()->FieldByName(QStringLiteral("Personnel_Stop")).AsBoolean());
    });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so the viewport has to
    // translate it; the grid itself would be off by its header and frame.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    finishSetup();
}

bool TF_Set_Personnel::hasRow() const { return md::HasRow(*dataSet()); }

// The result of exec() is not looked at: the dialog can go on to a next record after storing one,
// so leaving it by the exit button does not mean that nothing was stored. showStored() gets the
// dialog itself.
void TF_Set_Personnel::Add()
{
    TF_Set_PersonnelAdd d(this);
    d.exec();
    showStored(d);
}

// Fills the dialog from the current row and hands it to showStored() afterwards, as Add() does.
void TF_Set_Personnel::Change()
{
    if (!hasRow()) return;
    tp::ClientDataSet& ds = *dataSet();
    TF_Set_PersonnelAdd d(this);
    d.AdvEdit1->setText(ds.FieldByName(QStringLiteral("Personnel_id")).AsString());
    // The code identifies the record and may not be edited here. store() still reads the disabled
    // box, so it sends the code of this row.
    d.AdvEdit1->setEnabled(false);
    d.AdvEdit2->setText(ds.FieldByName(QStringLiteral("Personnel_Name")).AsString());
    d.AdvEdit3->setText(ds.FieldByName(QStringLiteral("Personnel_Section")).AsString());
    d.CheckBox1->setChecked(ds.FieldByName(QStringLiteral("Personnel_Stop")).AsBoolean());
    if (!d.ComboBox1->isHidden()) md::SelectText(d.ComboBox1, ds.FieldByName(QStringLiteral("Chain_Name")).AsString());
    d.AdvEdit4->setText(ds.FieldByName(QStringLiteral("Personnel_BZ")).AsString());
    d.setWindowTitle(QStringLiteral("修改员工"));
    d.CheckBox3->hide();
    d.exec();
    showStored(d);
}

// Deletes the current employee after a usage check and a confirmation. The row leaves the list
// only when the server has carried out the deletion.
void TF_Set_Personnel::Delete()
{
    if (!hasRow()) return;
    tp::ClientDataSet& ds = *dataSet();
    const QString id = ds.FieldByName(QStringLiteral("Personnel_id")).AsString();
    const QString name = ds.FieldByName(QStringLiteral("Personnel_Name")).AsString();
    qint64 uses = 0;
    // Uses are searched by the employee's name, while the deletion below goes by the code. If the
    // count itself fails, nothing is deleted, since uses would still be 0 and look like an unused
    // employee.
    if (!md::CountUses(md::EmployeeRefs(), name, uses)) return;
    if (uses > 0) {
        tp::Msg::Info(QStringLiteral("该员工已经发生过业务，不能删除！"));
        return;
    }
    if (!tp::Msg::Question(QStringLiteral("是否要删除该员工信息吗?"))) return;
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Exec_SQL(tp::Statements::master::employeeDelete, {id});
    }
    if (ok) ds.Delete();
}

// The server flips the flag by the employee's code, and the list row is then given the opposite of
// the value it showed. The row is changed in place without reading the list again.
void TF_Set_Personnel::FlipStop()
{
    if (!hasRow()) return;
    tp::ClientDataSet& ds = *dataSet();
    const QString id = ds.FieldByName(QStringLiteral("Personnel_id")).AsString();
    // a flag column holds 0 or 1: the flip is written out, a bitwise complement of 1 would stay true
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Exec_SQL(tp::Statements::master::employeeFlipStop, {id});
    }
    if (ok) md::SetRow(ds, {{QStringLiteral("Personnel_Stop"), !ds.FieldByName(QStringLiteral("Personnel_Stop")).AsBoolean()}});
}

// Opens the commission dialog for the current row. After a successful save, mode and amount are
// copied into the row, so opening it again shows the new state; the tiers are not part of the list
// and are read by Prepare() each time.
void TF_Set_Personnel::Commission()
{
    if (!hasRow()) return;
    TF_ygtc d(this);
    d.Prepare(*dataSet());
    if (d.exec() != QDialog::Accepted) return;
    md::SetRow(*dataSet(), {{QStringLiteral("Personnel_Tc"), d.mode()},
                            {QStringLiteral("Personnel_Tc_Je"), QVariant::fromValue(tp::Currency::fromDouble(d.Personnel_Tc_Je))}});
}
