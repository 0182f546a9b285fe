/*
 * Two modal dialogs that record money movements: a deposit or withdrawal on one account, and a
 * transfer between two. In both, save() checks the choices and hands the posting road a callback;
 * the callback builds a one-row dataset through packet() and sends it, and the road's afterPosting
 * closes the dialog with accept(). The opener has to set Hint, and in the first dialog Tag, T_je
 * and the captions too, before the user saves, because packet() reads them at that moment. Amounts
 * are typed without a sign; packet() adds the sign that gives the direction.
 */
#include "F_Money_Yh_Crk.h"

#include "MoneyDialogs.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using FT = tp::FieldType;

// The amount box: two decimals, never negative, "0.00" at first.
DecimalEdit* amountBox(QWidget* parent)
{
    auto* e = tp::ui::named(new DecimalEdit(2, parent), "AdvEdit1");
    // The validator is a child of the box and is destroyed with it. Since no minus can be typed,
    // the direction of the money has to come from packet().
    e->setValidator(new tp::AmountValidator(2, false, e));
    return e;
}

// Text that does not parse counts as zero; it does not stop the save.
tp::Currency amountOf(const DecimalEdit* e) { return tp::Currency::parse(e->text().trimmed()).value_or(tp::Currency()); }

QDateEdit* dateBox(QWidget* parent)
{
    // Starts on today; for a change the opener puts the entry's own date in. The display format is
    // the one packet() sends.
    auto* d = tp::ui::named(new QDateEdit(QDate::currentDate(), parent), "DateTimePicker1");
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

void loadAccounts(QComboBox* box)
{
    // Load_Settlement takes this list as an argument, but the dialogs need the account names
    // alone, so it is dropped on return.
    QList<bool> credit;
    U_Public::Load_Settlement(box, credit, -1);
}

QHBoxLayout* buttonRow(QPushButton* save, QPushButton* quit)
{
    // Created without a parent: the dialog's main layout takes ownership when the row is added to
    // it. The leading stretch keeps both buttons at the right edge.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(quit);
    return row;
}

} // namespace

// ---- deposit and withdrawal ----

TF_Money_Yh_Crk::TF_Money_Yh_Crk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Yh_Crk"));
    setWindowTitle(QStringLiteral("出款"));
    m_road.refusalPrefix = U_Public::ServerPrefix;
    // Runs after a successful post. accept() ends the opener's exec() with Accepted, its sign to
    // query again; the argument passed in is not used here.
    m_road.afterPosting = [this](const QString&) { accept(); };

    GroupBox1 = tp::ui::named(new QGroupBox(QStringLiteral("出款金额"), this), "GroupBox1");
    AdvComboBox1 = fin::dropDownList(GroupBox1, "AdvComboBox1");
    SpeedButton1 = tp::ui::named(new QToolButton(GroupBox1), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    FormRegistry::bindEnabled(SpeedButton1, tp::forms::TF_Set_Settlement);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Money_Yh_Crk::setUpAccounts);
    AdvEdit1 = amountBox(GroupBox1);
    AdvComboBox2 = fin::dropDownList(GroupBox1, "AdvComboBox2");
    DateTimePicker1 = dateBox(GroupBox1);
    AdvEdit2 = tp::ui::named(new QLineEdit(GroupBox1), "AdvEdit2");
    // Same length as field bz in packet(), so a remark that can be typed also fits the packet.
    AdvEdit2->setMaxLength(100);
    Label_je = new QLabel(QStringLiteral("出款金额："), GroupBox1);

    auto* g = new QGridLayout(GroupBox1);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(AdvComboBox1, 1);
    accountRow->addWidget(SpeedButton1);
    g->addWidget(new QLabel(QStringLiteral("账户名称："), GroupBox1), 0, 0);
    g->addLayout(accountRow, 0, 1);
    g->addWidget(Label_je, 1, 0);
    g->addWidget(AdvEdit1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("经办人："), GroupBox1), 2, 0);
    g->addWidget(AdvComboBox2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("日    期："), GroupBox1), 3, 0);
    g->addWidget(DateTimePicker1, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("备注信息："), GroupBox1), 4, 0);
    g->addWidget(AdvEdit2, 4, 1);
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Crk::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addLayout(buttonRow(Button1, Button2));
    // The date box is left out of the chain: it already holds a valid day and seldom needs a stop.
    new fin::EnterChain({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvEdit2}, Button1, this);

    loadAccounts(AdvComboBox1);
    U_Public::Load_Ygxx(AdvComboBox2, 0);
    // Comes after both lists are loaded, because a remembered choice can be selected again only if
    // its entry is already in the box.
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2}) fin::rememberPicks(box, objectName());
}

void TF_Money_Yh_Crk::showAsDeposit()
{
    // Tag decides the sign in packet(): with 2 the amount goes out as typed.
    Tag = 2;
    // More than a caption: packet() appends the window title to the account name for field sm, so
    // a deposit without this line would be described as a withdrawal.
    setWindowTitle(QStringLiteral("入款"));
    GroupBox1->setTitle(QStringLiteral("入款金额"));
    Label_je->setText(QStringLiteral("入款金额："));
}

void TF_Money_Yh_Crk::setUpAccounts()
{
    if (!U_Public::CheckRight(tp::Rights::Settlements)) return;
    // Reloading can shift positions, so the choice is kept by its text and not by its index.
    const QString kept = AdvComboBox1->currentText();
    FormRegistry::open(tp::forms::TF_Set_Settlement);
    loadAccounts(AdvComboBox1);
    // If the account was renamed or removed meanwhile, findText gives -1 and the box is left
    // without a choice; save() then asks for an account.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(kept));
}

// Builds the row from the current state of the boxes and of Tag, Hint and T_je. It changes nothing
// in the dialog, so a refused save can be repeated after a correction.
tp::OleVariant TF_Money_Yh_Crk::packet() const
{
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    // Names, types and widths are the contract with Update_Money_XjYh. Client_Key is written below
    // without being listed, so newPacketRow has to supply that field, and the row has to stay open
    // for editing until Post().
    fin::newPacketRow(cds, {{"mc", FT::String, 50},
                                       {"je", FT::Currency, 0},
                                       {"rq", FT::String, 20},
                                       {"Personnel_Name", FT::String, 20},
                                       {"bz", FT::String, 100},
                                       {"U_Name", FT::String, 20},
                                       {"sm", FT::String, 100},
                                       {"t_id", FT::String, 20},
                                       {"Chain_name", FT::String, 100},
                                       {"t_je", FT::Currency, 0}});
    auto field = [&cds](const char* name) { return cds.FieldByName(QString::fromLatin1(name)); };
    const tp::Currency amount = amountOf(AdvEdit1);
    field("mc").setAsString(AdvComboBox1->currentText());
    // An amount of 100.00 goes out as 100.00 for a deposit (Tag 2) and as -100.00 for a withdrawal
    // (Tag 1).
    field("je").setAsCurrency(Tag == 2 ? amount : -amount);
    field("rq").setAsString(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    field("Personnel_Name").setAsString(AdvComboBox2->currentText());
    field("bz").setAsString(AdvEdit2->text());
    field("U_Name").setAsString(U_Public::U_Name);
    // Account 现金 gives "现金出款" or "现金入款", depending on the title in force.
    field("sm").setAsString(AdvComboBox1->currentText() + windowTitle());
    field("t_id").setAsString(Hint);
    // Travels beside the new amount when an entry is changed: a withdrawal raised from 100 to 150
    // sends t_je -100 and je -150.
    field("t_je").setAsCurrency(T_je);
    field("Client_Key").setAsString(m_road.key());
    cds.Post();
    return cds.Data();
}

bool TF_Money_Yh_Crk::save()
{
    // The account is checked before the handler, and a missing choice ends the save before
    // anything is sent.
    if (!fin::allChosen({{AdvComboBox1, QStringLiteral("账户名称不能为空，请选择！")}, {AdvComboBox2, QStringLiteral("经办人不能为空，请选择！")}})) return false;
    // The packet is built inside the callback, so it takes the road's key as it stands when the
    // road posts.
    return m_road.post([this](TServerMethods1Client& server, QString&) {
        return U_Public::Send(server, &TServerMethods1Client::Update_Money_XjYh, packet());
    }, false);
}

// ---- account transfer ----

TF_Money_Yh_Zz::TF_Money_Yh_Zz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Yh_Zz"));
    setWindowTitle(QStringLiteral("转账"));
    m_road.refusalPrefix = U_Public::ServerPrefix;
    m_road.afterPosting = [this](const QString&) { accept(); };

    auto* group = tp::ui::named(new QGroupBox(QStringLiteral("转账金额"), this), "GroupBox1");
    AdvComboBox1 = fin::dropDownList(group, "AdvComboBox1");
    AdvComboBox3 = fin::dropDownList(group, "AdvComboBox3");
    AdvEdit1 = amountBox(group);
    AdvComboBox2 = fin::dropDownList(group, "AdvComboBox2");
    DateTimePicker1 = dateBox(group);
    AdvEdit2 = tp::ui::named(new QLineEdit(group), "AdvEdit2");
    AdvEdit2->setMaxLength(100);
    auto* g = new QGridLayout(group);
    // The labels are plain char literals with Chinese text, hence fromUtf8 below; fromLatin1 would
    // garble them. The position in this table is the row in the grid.
    const std::pair<const char*, QWidget*> rows[] = {{"出款账户：", AdvComboBox1}, {"入款账户：", AdvComboBox3},
                                                     {"出款金额：", AdvEdit1},     {"经办人：", AdvComboBox2},
                                                     {"日    期：", DateTimePicker1}, {"备注信息：", AdvEdit2}};
    int r = 0;
    for (const auto& [text, box] : rows) {
        g->addWidget(new QLabel(QString::fromUtf8(text), group), r, 0);
        g->addWidget(box, r++, 1);
    }
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Zz::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttonRow(Button1, Button2));
    new fin::EnterChain({AdvComboBox1, AdvComboBox3, AdvEdit1, AdvComboBox2, AdvEdit2}, Button1, this);

    // Both boxes get the same account list, which is why save() can compare their texts to find
    // out whether one account was chosen twice.
    loadAccounts(AdvComboBox1);
    loadAccounts(AdvComboBox3);
    U_Public::Load_Ygxx(AdvComboBox2, 0);
    // the accounts are chosen afresh each time; only the handler is remembered
    fin::rememberPicks(AdvComboBox2, objectName());
}

tp::OleVariant TF_Money_Yh_Zz::packet() const
{
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    // One row carries both sides of the transfer: the fields ending in _c belong to the account
    // paid from, those ending in _r to the account paid into.
    fin::newPacketRow(cds, {{"mc_c", FT::String, 50},
                                       {"mc_r", FT::String, 20},
                                       {"je_c", FT::Currency, 0},
                                       {"je_r", FT::Currency, 0},
                                       {"rq", FT::String, 20},
                                       {"Personnel_Name", FT::String, 20},
                                       {"bz", FT::String, 100},
                                       {"U_Name", FT::String, 20},
                                       {"sm", FT::String, 100},
                                       {"t_id", FT::String, 20},
                                       {"Chain_name", FT::String, 100}});
    auto field = [&cds](const char* name) { return cds.FieldByName(QString::fromLatin1(name)); };
    const tp::Currency amount = amountOf(AdvEdit1);
    field("mc_c").setAsString(AdvComboBox1->currentText());
    field("mc_r").setAsString(AdvComboBox3->currentText());
    // The single typed amount fills both sides with opposite signs: 500 gives je_c -500 and je_r
    // 500, so the total over all accounts stays the same.
    field("je_c").setAsCurrency(-amount);
    field("je_r").setAsCurrency(amount);
    field("rq").setAsString(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    field("Personnel_Name").setAsString(AdvComboBox2->currentText());
    field("bz").setAsString(AdvEdit2->text());
    field("U_Name").setAsString(U_Public::U_Name);
    // Empty for a new transfer. Unlike the deposit packet, no old amount goes along with a change.
    field("t_id").setAsString(Hint);
    field("Client_Key").setAsString(m_road.key());
    cds.Post();
    return cds.Data();
}

bool TF_Money_Yh_Zz::save()
{
    // Has to precede the comparison: two boxes without a choice have equal texts and would bring
    // up the wrong message.
    if (!fin::allChosen({{AdvComboBox1, QStringLiteral("出款账户不能为空，请选择！")}, {AdvComboBox3, QStringLiteral("入款账户不能为空，请选择！")}})) return false;
    if (AdvComboBox1->currentText() == AdvComboBox3->currentText()) {
        tp::Msg::Info(QStringLiteral("出款账户与入款账户不能相同，请选择！"));
        AdvComboBox1->setFocus();
        return false;
    }
    // Checked separately so that the messages follow the order of the boxes: accounts first, then
    // the handler.
    if (!fin::allChosen({{AdvComboBox2, QStringLiteral("经办人不能为空，请选择！")}})) return false;
    return m_road.post([this](TServerMethods1Client& server, QString&) {
        return U_Public::Send(server, &TServerMethods1Client::Update_Money_XjYh_zz, packet());
    }, false);
}
