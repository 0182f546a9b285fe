/*
 * Edits the system-wide options kept in the Sys_Setup table. The constructor builds the boxes,
 * fills the account list and then calls Load(), whose result decides whether saving is possible at
 * all. Save() writes the values from UpdateValues() with one statement and, only if that succeeds,
 * copies most of them into the session variables, so that the running client follows without a
 * restart. Several options are stored as the index of a choice, so the order of the entries in the
 * boxes and radio groups is part of the stored data.
 */
#include "F_Set_Parameter.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/StatementsMaster.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace U_Public;

namespace {

// booleans as the statement writes them
int flag(const QCheckBox* b) { return b->isChecked() ? -1 : 0; }

// A column missing from the table reads as false instead of failing, so the dialog also opens on a
// database that lacks some options.
bool readFlag(const tp::ClientDataSet& ds, const char* f)
{
    const tp::Field x = ds.FindField(QString::fromLatin1(f));
    return x && x.AsBoolean();
}

int readInt(const tp::ClientDataSet& ds, const char* f)
{
    const tp::Field x = ds.FindField(QString::fromLatin1(f));
    return x ? x.AsInteger() : 0;
}

// An id without a button leaves the group as it was: 5 in a group of two keeps the first choice
// checked by the constructor.
void checkId(QButtonGroup* g, int id)
{
    if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

} // namespace

TF_Set_Parameter::TF_Set_Parameter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Parameter"));
    setWindowTitle(QStringLiteral("参数设置"));
    setModal(true);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    RzPageControl1->addTab(page, QStringLiteral("基本参数"));
    auto* hidden = new QWidget;
    hidden->setObjectName(QStringLiteral("TabSheet2"));
    RzPageControl1->addTab(hidden, QStringLiteral("分店操作权限"));
    // The second page exists but is not shown; 1 is its index, so a page inserted before it would
    // change which one is hidden.
    RzPageControl1->setTabVisible(1, false);

    auto check = [page](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, page);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    CheckBox1 = check("CheckBox1", QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit1 = new DecimalEdit(2, page);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setValue(0);
    AdvEdit1->setEnabled(false);
    // Keeps box and amount in step: switching off clears the amount and closes the field. The
    // table has no separate switch, as an amount of 0 is what means "off" when loading and saving.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit1->setEnabled(on);
        if (!on) AdvEdit1->setValue(0);
    });
    CheckBox2 = check("CheckBox2", QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox3 = check("CheckBox3", QStringLiteral("库存为零时允许出库"));
    CheckBox4 = check("CheckBox4", QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    CheckBox5 = check("CheckBox5", QStringLiteral("POS端销售时使用模糊查询"));
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The index is the value stored in POSws: 0 元, 1 角, 2 分.
    ComboBox1->addItems({QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
    ComboBox1->setCurrentIndex(2);
    CheckBox6 = check("CheckBox6", QStringLiteral("只舍不入"));
    CheckBox6->setChecked(true);
    CheckBox7 = check("CheckBox7", QStringLiteral("添加商品时自动编号"));
    CheckBox8 = check("CheckBox8", QStringLiteral("添加会员时自动编号"));
    CheckBox9 = check("CheckBox9", QStringLiteral("发送短信时显示提示窗口"));
    ComboBox2 = new QComboBox(page);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    SpeedButton1 = new QToolButton(page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    FormRegistry::bindEnabled(SpeedButton1, tp::forms::TF_Set_SettlementAdd);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Set_Parameter::AddSettlement);
    CheckBox10 = check("CheckBox10", QStringLiteral("软件中只显示本店员工"));
    CheckBox11 = check("CheckBox11", QStringLiteral("启用调拨审核功能"));
    CheckBox12 = check("CheckBox12", QStringLiteral("库存调拨时显示成本价，不选中时显示零售价"));
    CheckBox13 = check("CheckBox13", QStringLiteral("客户查询只显示默认业务员自己的客户"));

    // Builds one titled group whose button ids are the positions in choices; those ids are what is
    // stored. The button group is returned for reading the choice, the frame comes back through
    // box for the layout. choices must not be empty, since button 0 is checked at once, which also
    // gives the group a valid id from the start.
    auto radios = [this, page](const char* name, const QString& title, const QStringList& choices, QGroupBox** box) {
        auto* g = new QButtonGroup(this);
        g->setObjectName(QString::fromLatin1(name));
        *box = new QGroupBox(title, page);
        (*box)->setObjectName(QString::fromLatin1(name));
        auto* l = new QHBoxLayout(*box);
        for (int i = 0; i < choices.size(); ++i) {
            auto* r = new QRadioButton(choices[i], *box);
            r->setObjectName(QString::fromLatin1(name) + QStringLiteral("_") + QString::number(i));
            g->addButton(r, i);
            l->addWidget(r);
        }
        g->button(0)->setChecked(true);
        return g;
    };
    QGroupBox *b1, *b2, *b3;
    RadioGroup1 = radios("RadioGroup1", QStringLiteral("客户欠款大于信用额度时"),
                         {QStringLiteral("弹出提示，可以继续保存"), QStringLiteral("弹出提示，不能保存")}, &b1);
    const QStringList printChoices{QStringLiteral("带串号的格式"), QStringLiteral("不带串号的格式")};
    RadioGroup2 = radios("RadioGroup2", QStringLiteral("采购进货或退货打印单据格式"), printChoices, &b2);
    RadioGroup3 = radios("RadioGroup3", QStringLiteral("批发销售或退货打印单据格式"), printChoices, &b3);

    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_Parameter::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* v = new QVBoxLayout(page);
    auto* price = new QHBoxLayout;
    price->addWidget(CheckBox1);
    price->addWidget(AdvEdit1);
    price->addWidget(new QLabel(QStringLiteral("元时弹出提示"), page));
    price->addStretch();
    v->addLayout(price);
    for (QCheckBox* c : {CheckBox2, CheckBox3, CheckBox4, CheckBox5}) v->addWidget(c);
    auto* pos = new QHBoxLayout;
    pos->addWidget(new QLabel(QStringLiteral("POS端结账时精确到"), page));
    pos->addWidget(ComboBox1);
    pos->addWidget(CheckBox6);
    pos->addStretch();
    v->addLayout(pos);
    for (QCheckBox* c : {CheckBox7, CheckBox8, CheckBox9}) v->addWidget(c);
    auto* card = new QHBoxLayout;
    card->addWidget(new QLabel(QStringLiteral("前台结账时信用卡金额存入："), page));
    card->addWidget(ComboBox2, 1);
    card->addWidget(SpeedButton1);
    v->addLayout(card);
    for (QCheckBox* c : {CheckBox10, CheckBox11, CheckBox12, CheckBox13}) v->addWidget(c);
    v->addWidget(b1);
    // the two print formats side by side, so the dialog keeps to a 768-line screen
    auto* formats = new QHBoxLayout;
    formats->addWidget(b2);
    formats->addWidget(b3);
    v->addLayout(formats);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(RzPageControl1, 1);
    outer->addLayout(buttons);

    // The accounts must be in the box before Load() runs, because Load() selects the stored
    // account by its text. The first entry is only a start value until then.
    QList<bool> qk;
    Load_Settlement(ComboBox2, qk, 1);
    if (ComboBox2->count() > 0) ComboBox2->setCurrentIndex(0);
    // storing design values would overwrite every workstation's options
    BitBtn1->setEnabled(Load());
}

// Returns false when the query fails or the table has no row. The boxes then keep the
// constructor's values, and the caller disables saving.
bool TF_Set_Parameter::Load()
{
    // The inner block limits the busy cursor to the query.
    tp::ClientDataSet ds;
    {
        tp::BusyCursor busy;
        if (!Select_SQL(QStringLiteral("select * from Sys_Setup"), ds) || ds.IsEmpty()) return false;
    }
    ds.First();
    const tp::Field price = ds.FindField(QStringLiteral("PurchasePrice_TS"));
    // One column feeds two controls: 0.5 checks the box and shows the amount, while 0 or a missing
    // column leaves the check off. Setting the check also enables or closes the amount field
    // through the toggled handler.
    const double amount = price ? price.AsCurrency().toDouble() : 0;
    CheckBox1->setChecked(amount != 0);
    AdvEdit1->setValue(amount);
    CheckBox2->setChecked(readFlag(ds, "P_MinimumPrice_TS"));
    CheckBox3->setChecked(readFlag(ds, "Fkc"));
    CheckBox4->setChecked(readFlag(ds, "CK_TS"));
    CheckBox5->setChecked(readFlag(ds, "SelectMH"));
    const int ws = readInt(ds, "POSws");
    // A stored value outside 0 to 2 shows an empty box instead of a precision that was never
    // chosen.
    ComboBox1->setCurrentIndex(ws >= 0 && ws <= 2 ? ws : -1);
    CheckBox6->setChecked(readFlag(ds, "POSws_zt"));
    CheckBox7->setChecked(readFlag(ds, "SPid"));
    CheckBox8->setChecked(readFlag(ds, "MemberID"));
    CheckBox9->setChecked(readFlag(ds, "SMS_TX"));
    const tp::Field xjyh = ds.FindField(QStringLiteral("xjyh"));
    md::SelectText(ComboBox2, xjyh ? xjyh.AsString() : QString());
    CheckBox10->setChecked(readFlag(ds, "Setup_ygxx"));
    CheckBox11->setChecked(readFlag(ds, "Setup_Kcdb"));
    CheckBox12->setChecked(readFlag(ds, "Setup_Kcdb_Cbj"));
    CheckBox13->setChecked(readFlag(ds, "Setup_Mrkh"));
    // The three stored numbers are button ids, and a missing column reads as 0, the first choice.
    checkId(RadioGroup1, readInt(ds, "Setup_Xyed"));
    checkId(RadioGroup2, readInt(ds, "Setup_JhdPrint"));
    checkId(RadioGroup3, readInt(ds, "Setup_XsdPrint"));
    return true;
}

// The 18 values are bound by position, so a change in their order must be made in the statement
// too. The order does not follow the box numbers: CheckBox6 comes after CheckBox9. Checks are sent
// as -1 or 0, and qMax turns "nothing selected" (-1) into 0.
QList<QVariant> TF_Set_Parameter::UpdateValues() const
{
    // The amount counts only while its box is checked; 0 switches the price warning off. It is
    // rounded to two decimals as currency before it is sent.
    const double amount = CheckBox1->isChecked() ? AdvEdit1->value() : 0;
    // in the order of tp::Statements::master::parametersSave
    return {tp::Currency::fromDouble(amount).rounded(2).toDouble(), flag(CheckBox2), flag(CheckBox3), flag(CheckBox4), flag(CheckBox5),
            qMax(0, ComboBox1->currentIndex()), flag(CheckBox7), flag(CheckBox8), flag(CheckBox9), flag(CheckBox6),
            ComboBox2->currentText(), flag(CheckBox10), flag(CheckBox11), flag(CheckBox12), flag(CheckBox13),
            qMax(0, RadioGroup1->checkedId()), qMax(0, RadioGroup2->checkedId()), qMax(0, RadioGroup3->checkedId())};
}

void TF_Set_Parameter::Save()
{
    // A disabled button means that Load() failed. The test also stops calls that do not come from
    // a click, which would otherwise write the constructor's values over the stored options.
    if (!BitBtn1->isEnabled()) return;
    // The account is stored as the box's text, so an entry must be selected before anything is
    // written.
    if (ComboBox2->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请选择信用卡存入账户！"));
        ComboBox2->setFocus();
        return;
    }
    // Declared outside the block, so that the busy cursor is gone before the success message is
    // shown.
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Exec_SQL(tp::Statements::master::parametersSave, UpdateValues());
        // The session follows only a successful statement; after a failure the client keeps
        // working with the options it had. The POS query, rounding and card account options have
        // no session variable set here.
        if (ok) {
            PurchasePrice_TS = tp::Currency::fromDouble(CheckBox1->isChecked() ? AdvEdit1->value() : 0);
            P_MinimumPrice_TS = CheckBox2->isChecked();
            MemberID = CheckBox8->isChecked();
            CK_TS = CheckBox4->isChecked();
            Fkc = CheckBox3->isChecked();
            SMS_TX = CheckBox9->isChecked();
            Setup_ygxx = CheckBox10->isChecked();
            Setup_Kcdb = CheckBox11->isChecked();
            Setup_Kcdb_Cbj = CheckBox12->isChecked();
            // TF_Set_Customer::lastConditions() tests this variable, so the customer list can be
            // narrowed without a new login.
            Setup_Mrkh = CheckBox13->isChecked();
            Setup_Xyed = qMax(0, RadioGroup1->checkedId());
            Setup_JhdPrint = qMax(0, RadioGroup2->checkedId());
            Setup_XsdPrint = qMax(0, RadioGroup3->checkedId());
            // Called after both print format variables have their new values.
            SetReportName();
            // In the session the automatic goods number is a number, 5 when on and 0 when off,
            // whereas the table gets the usual flag.
            SPidws = CheckBox7->isChecked() ? 5 : 0;
        }
    }
    if (ok) tp::Msg::Info(QStringLiteral("保存成功！"));
}

// Opens the account dialog and takes over the name entered there. The lambdas hold name by
// reference and the code after open() reads it as the result, so open() must not return before the
// dialog has closed.
void TF_Set_Parameter::AddSettlement()
{
    QString name;
    FormRegistry::open(tp::forms::TF_Set_SettlementAdd, [&](QWidget* dlg) {
        dlg->setProperty("T_ZT", 1);
        if (auto* d = qobject_cast<QDialog*>(dlg))
            connect(d, &QDialog::accepted, this, [&, d] {
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) name = e->text().trimmed();
            });
    });
    // Still empty after a cancelled dialog or a blank name; the list and its selection then stay
    // as they are.
    if (name.isEmpty()) return;
    ComboBox2->addItem(name);
    // The new account is at the end of the list, so count() - 1 selects it, ready for the next
    // save.
    ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
}
