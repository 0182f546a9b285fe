/*
 * Lets the user add or change one member and builds the packet that stores it. The dialog's fields
 * are gathered by packet into a MemberRecordValues, which memberRecordPacket turns into a one-row
 * dataset; the function takes plain values, so other callers can use it without the dialog. A new
 * dialog starts in add mode with a number asked from the server, and fillForChange switches it to
 * change mode. save checks the input, has the payment dialog confirm a new member's opening
 * amount, sends the packet, then either closes or clears the fields for the next member.
 */
#include "MemberRecord.h"

#include "MemberCommon.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/IC4442.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "protocol/Currency.h"
#include "protocol/PasswordHash.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using tp::ui::caption;
using tp::ui::named;

namespace {

// Each serves both as the dialog's object name and as the section of its remembered settings, so a
// changed text loses the saved choices.
const QString kMbForm = QStringLiteral("F_MemberBasic");
const QString kMbMoneyForm = QStringLiteral("F_M_BasicMoney");

// With maxLength 0 the box keeps Qt's own default limit.
QLineEdit* mbEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = named(new QLineEdit(parent), name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// The validator has no range of its own, so any int is accepted, negative ones included. It checks
// typing only; setText goes past it.
QLineEdit* mbWholeNumber(QWidget* parent, const char* name)
{
    auto* e = mbEdit(parent, name);
    e->setValidator(new QIntValidator(e));
    e->setText(QStringLiteral("0"));
    tp::selectOnEntry(e);
    return e;
}

QDateEdit* mbDate(QWidget* parent, const char* name)
{
    auto* d = named(new QDateEdit(parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Only the first ten characters count, so "2024-03-05 08:30:00" gives 5 March 2024. Empty or
// unreadable text gives today, so a caller for whom empty means "no date" must test for that
// first.
QDate mbDateOf(const QString& text)
{
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

// ---- TF_M_BasicMoney ---------------------------------------------------------------------------

TF_M_BasicMoney::TF_M_BasicMoney(QWidget* parent) : QDialog(parent)
{
    setObjectName(kMbMoneyForm);
    setWindowTitle(QStringLiteral("收费确认"));
    auto* v = new QVBoxLayout(this);
    auto* g1 = named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1");
    auto* l1 = new QGridLayout(g1);
    Label_hyid = named(new QLabel(g1), "Label_hyid");
    Label_hymc = named(new QLabel(g1), "Label_hymc");
    Label_hylx = named(new QLabel(g1), "Label_hylx");
    Label_je = named(new QLabel(g1), "Label_je");
    int row = 0;
    // The row number moves on only when the value label is added, which keeps each caption beside
    // its label.
    for (auto [text, label] : {std::pair{"会员编号：", Label_hyid}, std::pair{"会员姓名：", Label_hymc},
                               std::pair{"会员类型：", Label_hylx}, std::pair{"储值金额：", Label_je}}) {
        l1->addWidget(caption(QString::fromUtf8(text), g1), row, 0);
        l1->addWidget(label, row++, 1);
    }
    v->addWidget(g1);
    GroupBox2 = named(new QGroupBox(this), "GroupBox2");
    auto* l2 = new QGridLayout(GroupBox2);
    AdvEdit2 = named(new DecimalEdit(2, GroupBox2), "AdvEdit2");
    AdvComboBox1 = named(new QComboBox(GroupBox2), "AdvComboBox1");
    SpeedButton11 = named(new QToolButton(GroupBox2), "SpeedButton11");
    SpeedButton11->setText(QStringLiteral("+"));
    FormRegistry::bindEnabled(SpeedButton11, tp::forms::TF_Set_SettlementAdd);
    l2->addWidget(caption(QStringLiteral("实收金额："), GroupBox2), 0, 0);
    l2->addWidget(AdvEdit2, 0, 1);
    l2->addWidget(caption(QStringLiteral("收款账户："), GroupBox2), 1, 0);
    l2->addWidget(AdvComboBox1, 1, 1);
    l2->addWidget(SpeedButton11, 1, 2);
    v->addWidget(GroupBox2);
    auto* buttons = new QHBoxLayout;
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("确定"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_M_BasicMoney::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { members::addSettlement(AdvComboBox1); });
    members::installEnterChain(this, {AdvEdit2, AdvComboBox1, Button1});

    QList<bool> unused;
    U_Public::Load_Settlement(AdvComboBox1, unused, -1);
    // The account is remembered by its text, not its position, so it survives a reordered list. A
    // text no longer in the list falls back to the first account; an empty list gives -1, and
    // confirm then refuses.
    const int remembered = AdvComboBox1->findText(U_Public::SysSetupIni().ReadString(kMbMoneyForm, QStringLiteral("AdvComboBox1")));
    AdvComboBox1->setCurrentIndex(remembered >= 0 ? remembered : (AdvComboBox1->count() ? 0 : -1));
    // Connected only after the remembered account is restored. Connected earlier, filling the list
    // would itself change the current text and overwrite the saved choice.
    connect(AdvComboBox1, &QComboBox::currentTextChanged, this, [](const QString& text) {
        U_Public::SysSetupIni().WriteString(kMbMoneyForm, QStringLiteral("AdvComboBox1"), text);
    });
}

// Must run before exec. The amount is shown twice as what is stored on the card and is also the
// starting value of the received amount, which the user may change when the member paid a
// different sum.
void TF_M_BasicMoney::setMember(const QString& number, const QString& name, const QString& type, const QString& amount)
{
    Label_hyid->setText(number);
    Label_hymc->setText(name);
    Label_hylx->setText(type);
    Label_je->setText(amount + QStringLiteral("元"));
    GroupBox2->setTitle(QStringLiteral("实际存入") + amount + QStringLiteral("元，请输入实收金额和收款账户"));
    AdvEdit2->setText(amount);
}

// Closes the dialog as accepted only once an account is chosen. The caller then reads the received
// amount and the account straight from AdvEdit2 and AdvComboBox1, so both must keep their values
// after closing.
void TF_M_BasicMoney::confirm()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请先选择收款帐户！"));
        AdvComboBox1->setFocus();
        return;
    }
    accept();
}

// ---- TF_MemberBasic ----------------------------------------------------------------------------

TF_MemberBasic::TF_MemberBasic(QWidget* parent) : QDialog(parent)
{
    setObjectName(kMbForm);
    setWindowTitle(QStringLiteral("添加会员信息"));
    // Creates every widget the lines below touch, so it has to come first.
    build();

    // Read before the connection is made, so restoring the tick does not write it back. Without a
    // saved value it is on.
    CheckBox3->setChecked(U_Public::SysSetupIni().ReadBool(kMbForm, QStringLiteral("CheckBox3"), true));
    connect(CheckBox3, &QCheckBox::toggled, this,
            [](bool on) { U_Public::SysSetupIni().WriteBool(kMbForm, QStringLiteral("CheckBox3"), on); });
    DateTimePicker1->setDate(QDate::currentDate());
    // Just a suggestion of an end date one year ahead. It stays disabled and is not sent until
    // CheckBox1 is ticked.
    DateTimePicker2->setDate(QDate::currentDate().addDays(365));
    DateTimePicker2->setEnabled(false);
    AdvComboBox2->setCurrentIndex(0);
    AdvComboBox1->setCurrentIndex(0);
    loadTypes();
    // Runs for each new dialog, also one about to be filled for a change; fillForChange then
    // replaces the number.
    askNumber();
}

// Creates the widgets, lays them out and connects them. The object names given here are matched as
// text elsewhere, for example by the remembered settings, so they are more than labels.
void TF_MemberBasic::build()
{
    auto* v = new QVBoxLayout(this);
    auto* g1 = named(new QGroupBox(QStringLiteral("会员基本信息"), this), "GroupBox1");
    auto* l1 = new QGridLayout(g1);
    AdvEdit1 = mbEdit(g1, "AdvEdit1", 50);
    AdvEdit2 = mbEdit(g1, "AdvEdit2", 200);
    ColumnComboBox1 = named(new QComboBox(g1), "ColumnComboBox1");
    {
        // two columns in the list, the name is the box's text
        auto* model = new QStandardItemModel(0, 2, ColumnComboBox1);
        auto* view = new QTreeView(ColumnComboBox1);
        view->setRootIsDecorated(false);
        view->header()->hide();
        // loadTypes and setUpType cast the box's model back to QStandardItemModel without a check,
        // so the model set here must stay of that type.
        ColumnComboBox1->setModel(model);
        ColumnComboBox1->setView(view);
        // Column 0 holds the type name, so currentText and findText work on the name and never on
        // the discount in column 1.
        ColumnComboBox1->setModelColumn(0);
    }
    SpeedButton1 = named(new QToolButton(g1), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("设置会员类型"));
    AdvEdit3 = mbWholeNumber(g1, "AdvEdit3");
    AdvEdit4 = named(new DecimalEdit(2, g1), "AdvEdit4");
    AdvEdit4->setValue(0);
    AdvEdit5 = named(new DecimalEdit(2, g1), "AdvEdit5");
    AdvEdit5->setValue(0);
    // wide enough for the stored hash a change sends back (the column's size)
    AdvEdit6 = mbEdit(g1, "AdvEdit6", 200);
    AdvEdit7 = mbEdit(g1, "AdvEdit7", 200);
    for (QLineEdit* e : {AdvEdit6, AdvEdit7}) e->setEchoMode(QLineEdit::Password);
    DateTimePicker1 = mbDate(g1, "DateTimePicker1");
    AdvComboBox1 = named(new QComboBox(g1), "AdvComboBox1");
    AdvComboBox1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    RadioButton1 = named(new QRadioButton(QStringLiteral("可用"), g1), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("禁用"), g1), "RadioButton2");
    RadioButton1->setChecked(true);
    CheckBox1 = named(new QCheckBox(QStringLiteral("到期日期"), g1), "CheckBox1");
    DateTimePicker2 = mbDate(g1, "DateTimePicker2");
    CheckBox2 = named(new QCheckBox(QStringLiteral("该会员根据消费金额自动升级"), g1), "CheckBox2");
    CheckBox_Wx = named(new QCheckBox(QStringLiteral("绑定微信号"), g1), "CheckBox_Wx");
    AdvEdit_NickName = mbEdit(g1, "AdvEdit_NickName", 100);
    AdvEdit_OpenID = mbEdit(g1, "AdvEdit_OpenID", 50);
    SpeedButton_Wx = named(new QToolButton(g1), "SpeedButton_Wx");
    SpeedButton_Wx->setText(QStringLiteral("..."));
    SpeedButton_Wx->setToolTip(QStringLiteral("选择微信好友"));
    // Matches the unticked CheckBox_Wx; its toggled handler enables them later.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit_NickName, AdvEdit_OpenID, SpeedButton_Wx}) w->setEnabled(false);

    int r = 0;
    // Adds a captioned line and moves r on to the next one. An extra widget shares the cell with
    // the main one, which takes all the spare width.
    auto row = [&](const char* text, QWidget* w, QWidget* extra = nullptr) {
        l1->addWidget(caption(QString::fromUtf8(text), g1), r, 0);
        if (extra) {
            auto* h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            l1->addLayout(h, r++, 1);
        } else {
            l1->addWidget(w, r++, 1);
        }
    };
    row("会员编号：", AdvEdit1);
    row("会员姓名：", AdvEdit2);
    row("会员类型：", ColumnComboBox1, SpeedButton1);
    row("会员积分：", AdvEdit3);
    row("卡内金额：", AdvEdit4);
    row("累计消费：", AdvEdit5);
    row("消费密码：", AdvEdit6);
    row("确认密码：", AdvEdit7);
    row("加入日期：", DateTimePicker1);
    row("性    别：", AdvComboBox1);
    // The two buttons share a layout rather than a single widget, so this line is added by hand
    // and must advance r itself.
    auto* state = new QHBoxLayout;
    state->addWidget(RadioButton1);
    state->addWidget(RadioButton2);
    l1->addWidget(caption(QStringLiteral("会员状态："), g1), r, 0);
    l1->addLayout(state, r++, 1);
    l1->addWidget(CheckBox1, r, 0);
    l1->addWidget(DateTimePicker2, r++, 1);
    l1->addWidget(CheckBox2, r++, 0, 1, 2);
    l1->addWidget(CheckBox_Wx, r++, 0, 1, 2);
    row("微信呢称：", AdvEdit_NickName, SpeedButton_Wx);
    row("OpenID：", AdvEdit_OpenID);
    auto* note = named(new QLabel(QStringLiteral("在会员等级中必须设置消费金额的下限和上限。"), g1), "Label_note");
    note->setStyleSheet(QStringLiteral("color: blue"));
    l1->addWidget(note, r++, 0, 1, 2);

    // the WeChat picker lies over the first group
    Panel1 = named(new QWidget(g1), "Panel1");
    auto* pl = new QVBoxLayout(Panel1);
    auto* search = new QHBoxLayout;
    AdvEdit_WxSelect = mbEdit(Panel1, "AdvEdit_WxSelect", 100);
    Button_WxSearch = tp::ui::button(Panel1, "Button_WxSearch", QStringLiteral("查询"));
    Button_WxClose = tp::ui::button(Panel1, "Button_WxClose", QStringLiteral("关闭"));
    search->addWidget(caption(QStringLiteral("输入微信昵称："), Panel1));
    search->addWidget(AdvEdit_WxSelect, 1);
    search->addWidget(Button_WxSearch);
    search->addWidget(Button_WxClose);
    pl->addLayout(search);
    DBGridEh3 = named(new DBGridEh(Panel1), "DBGridEh3");
    // The grid shows CDS_Wx itself: searchFollowers replaces the rows there and the double click
    // reads the chosen one from it.
    DBGridEh3->setDataSet(&CDS_Wx);
    DBGridEh3->setColumns({{QStringLiteral("NickName"), QStringLiteral("微信昵称"), 160, FooterValueType::StaticText,
                            QStringLiteral("记录数：")},
                           {QStringLiteral("Address"), QStringLiteral("地址"), 200}});
    pl->addWidget(DBGridEh3);
    Panel1->setAutoFillBackground(true);
    Panel1->hide();
    // the two groups side by side: one above the other the dialog is taller than a 768-line screen
    auto* groups = new QHBoxLayout;
    groups->addWidget(g1);
    v->addLayout(groups);

    auto* g2 = named(new QGroupBox(QStringLiteral("会员其它信息"), this), "GroupBox2");
    auto* l2 = new QGridLayout(g2);
    AdvComboBox2 = named(new QComboBox(g2), "AdvComboBox2");
    // The position in this list is the stored BirState, 0 for the first entry and 1 for the
    // second, so the order must not change.
    AdvComboBox2->addItems({QStringLiteral("公历"), QStringLiteral("农历")});
    AdvEdit8 = mbWholeNumber(g2, "AdvEdit8");
    AdvEdit9 = mbWholeNumber(g2, "AdvEdit9");
    AdvEdit10 = mbEdit(g2, "AdvEdit10", 50);
    AdvEdit11 = mbEdit(g2, "AdvEdit11", 50);
    AdvEdit12 = mbEdit(g2, "AdvEdit12", 250);
    Memo1 = named(new QPlainTextEdit(g2), "Memo1");
    // Lets Tab leave the memo instead of typing a tab character into it.
    Memo1->setTabChangesFocus(true);
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(AdvComboBox2);
    birthday->addWidget(AdvEdit8);
    birthday->addWidget(new QLabel(QStringLiteral("月"), g2));
    birthday->addWidget(AdvEdit9);
    birthday->addWidget(new QLabel(QStringLiteral("日"), g2));
    l2->addWidget(caption(QStringLiteral("会员生日："), g2), 0, 0);
    l2->addLayout(birthday, 0, 1);
    l2->addWidget(caption(QStringLiteral("联系电话："), g2), 1, 0);
    l2->addWidget(AdvEdit10, 1, 1);
    l2->addWidget(caption(QStringLiteral("证件号码："), g2), 2, 0);
    l2->addWidget(AdvEdit11, 2, 1);
    l2->addWidget(caption(QStringLiteral("联系地址："), g2), 3, 0);
    l2->addWidget(AdvEdit12, 3, 1);
    l2->addWidget(caption(QStringLiteral("备注信息："), g2), 4, 0);
    l2->addWidget(Memo1, 4, 1);
    groups->addWidget(g2);

    auto* buttons = new QHBoxLayout;
    CheckBox3 = named(new QCheckBox(QStringLiteral("保存后继续添加"), this), "CheckBox3");
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出(Esc)"));
    buttons->addWidget(CheckBox3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_MemberBasic::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    // Every change of the tick clears both texts, switching on as well as off. Code that fills
    // them must therefore tick the box first, as fillForChange does.
    connect(CheckBox_Wx, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit_NickName->clear();
        AdvEdit_OpenID->clear();
        for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit_NickName, AdvEdit_OpenID, SpeedButton_Wx}) w->setEnabled(on);
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_MemberBasic::setUpType);
    connect(SpeedButton_Wx, &QToolButton::clicked, this, [this] {
        // Each opening starts a fresh search: the counter sent to the server returns to 0 and the
        // rows of the last search go. The dataset is emptied only when active, since before the
        // first search it holds no data.
        wxSelect = 0;
        AdvEdit_WxSelect->clear();
        if (CDS_Wx.Active()) CDS_Wx.EmptyDataSet();
        // Worked out at each opening because the group may have been resized since. The larger top
        // margin leaves the group's title visible.
        Panel1->setGeometry(Panel1->parentWidget()->rect().adjusted(4, 16, -4, -4));
        Panel1->show();
        Panel1->raise();
        AdvEdit_WxSelect->setFocus();
    });
    connect(Button_WxSearch, &QPushButton::clicked, this, &TF_MemberBasic::searchFollowers);
    connect(AdvEdit_WxSelect, &QLineEdit::returnPressed, this, &TF_MemberBasic::searchFollowers);
    connect(Button_WxClose, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(DBGridEh3, &QAbstractItemView::doubleClicked, this, [this] {
        // Without a current row there is nothing to take, and the panel stays open.
        if (CDS_Wx.IsEmpty() || CDS_Wx.RecNo() < 1) return;
        AdvEdit_NickName->setText(CDS_Wx.FieldByName(QStringLiteral("NickName")).AsString());
        AdvEdit_OpenID->setText(CDS_Wx.FieldByName(QStringLiteral("OpenID")).AsString());
        Panel1->hide();
    });
    // Enter leads through the basic fields in this order and ends on the save button; the other
    // group has a chain of its own, so Enter does not lead from one into the other.
    members::installEnterChain(this, {AdvEdit1, AdvEdit2, ColumnComboBox1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7,
                                      DateTimePicker1, AdvComboBox1, Button1});
    members::installEnterChain(this, {AdvComboBox2, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit12, Memo1});
    U_Public::SetDBGrid(this);
}

// Refills the type list from the server. The old rows go before the query, so a failed query
// leaves the list empty, and save then refuses because no type is chosen.
void TF_MemberBasic::loadTypes()
{
    tp::ClientDataSet types;
    auto* model = static_cast<QStandardItemModel*>(ColumnComboBox1->model());
    model->removeRows(0, model->rowCount());
    if (!U_Public::Select_SQL(QStringLiteral("select M_T_Name, dzl from Member_Type order by id"), types)) return;
    for (types.First(); !types.Eof(); types.Next())
        model->appendRow({new QStandardItem(types.FieldByName(QStringLiteral("M_T_Name")).AsString()),
                          new QStandardItem(types.FieldByName(QStringLiteral("dzl")).AsString() + QStringLiteral("折"))});
    // The first type is preselected; -1 leaves the box without a text when there are no types.
    ColumnComboBox1->setCurrentIndex(model->rowCount() ? 0 : -1);
}

// Puts the server's next number into the box. When the call fails the box is emptied, so an
// outdated number cannot be saved and the user has to type one.
void TF_MemberBasic::askNumber()
{
    QString id;
    if (U_Public::ServerCall(&TServerMethods1Client::Get_Autohyid, id)) AdvEdit1->setText(id);
    else AdvEdit1->clear();
}

// There is no separate flag: the disabled number box marks change mode. Qt also reports a widget
// as disabled when its parent is, so disabling the group or the dialog would turn an addition into
// a change.
bool TF_MemberBasic::isChange() const { return !AdvEdit1->isEnabled(); }

// Loads the member in the dataset's current row and turns the dialog to change mode. It expects a
// freshly built dialog, because an empty birthday or missing WeChat binding leaves the fields
// concerned as they are.
void TF_MemberBasic::fillForChange(const tp::ClientDataSet& m)
{
    auto f = [&m](const char* n) { return m.FieldByName(QString::fromLatin1(n)); };
    AdvEdit1->setText(f("M_ID").AsString());
    AdvEdit2->setText(f("M_Name").AsString());
    // A type that is no longer in the list gives -1 and an empty box, so the user must choose a
    // new one before save accepts the record.
    ColumnComboBox1->setCurrentIndex(ColumnComboBox1->findText(f("M_Type").AsString()));
    AdvEdit3->setText(QString::number(f("M_Integral").AsInteger()));
    AdvEdit4->setValue(f("M_Money").AsFloat());
    AdvEdit5->setValue(f("M_Consume").AsFloat());
    // the client never reads the stored password: the masked boxes hold a stand-in that, sent
    // back unchanged, keeps it
    const bool has = U_Public::MemberHasPassword(f("M_ID").AsString());
    // Both boxes get the same text, so the comparison in save passes when the user touches
    // neither. A new password has to be typed into both.
    AdvEdit6->setText(has ? tp::PasswordHash::kept() : QString());
    AdvEdit7->setText(has ? tp::PasswordHash::kept() : QString());
    CheckBox2->setChecked(f("zdsj").AsBoolean());
    setWindowTitle(QStringLiteral("修改会员信息"));
    DateTimePicker1->setDate(mbDateOf(f("Add_RQ").AsString()));
    // The stored flag is true for a disabled member, which is why it selects the second button.
    if (f("M_State").AsBoolean()) RadioButton2->setChecked(true);
    else RadioButton1->setChecked(true);
    const QString end = f("End_Data").AsString();
    CheckBox1->setChecked(!end.isEmpty());
    DateTimePicker2->setEnabled(!end.isEmpty());
    // The date is set only when there is one, because mbDateOf would turn an empty text into
    // today.
    if (!end.isEmpty()) DateTimePicker2->setDate(mbDateOf(end));
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(f("M_Sex").AsString()));
    AdvComboBox2->setCurrentIndex(f("BirState").AsInteger() == 1 ? 1 : 0);
    const QString birthday = f("M_Birthday").AsString();
    if (!birthday.isEmpty()) {
        // The text is "MM-dd": "03-15" gives 3 from the first two characters and 15 from the two
        // after the dash. packet puts the leading zeros back.
        AdvEdit8->setText(QString::number(birthday.mid(0, 2).toInt()));
        AdvEdit9->setText(QString::number(birthday.mid(3, 2).toInt()));
    }
    AdvEdit10->setText(f("M_Tel").AsString());
    AdvEdit11->setText(f("M_Credentials").AsString());
    AdvEdit12->setText(f("M_Address").AsString());
    Memo1->setPlainText(f("M_Bz").AsString());
    // FindField is used because the dataset may come without an OpenID column; the value is read
    // only when the field was found.
    if (const tp::Field open = m.FindField(QStringLiteral("OpenID")); open && !open.AsString().isEmpty()) {
        // Ticked before the texts are filled, as the toggled handler clears both boxes.
        CheckBox_Wx->setChecked(true);
        AdvEdit_NickName->setText(f("NickName").AsString());
        AdvEdit_OpenID->setText(open.AsString());
    }
    // Points, amount and consumption can be read but not edited in a change. The casts give the
    // list one element type, as the boxes are of different classes.
    for (QLineEdit* e : {static_cast<QLineEdit*>(AdvEdit3), static_cast<QLineEdit*>(AdvEdit4), static_cast<QLineEdit*>(AdvEdit5)})
        e->setReadOnly(true);
    // From here on isChange is true: save sends the record as a change, asks for no payment and
    // closes afterwards.
    AdvEdit1->setEnabled(false);
    // Hiding does not untick it, so save has to test isChange as well.
    CheckBox3->hide();
}

// Builds a dataset with exactly one row and returns its data for Update_hyxx. The user name and
// chain number come from the session, not from the values passed in, so callers cannot set them.
tp::OleVariant members::memberRecordPacket(const MemberRecordValues& v)
{
    using FT = tp::FieldType;
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    // Name, type and size of each field; a size of 0 goes with the types that have no length. The
    // text sizes match the limits of the dialog's edit boxes, for example 50 for the number and
    // 250 for the address, so change both together.
    std::initializer_list<PacketField> fields = {
        {"M_ID", FT::String, 50},      {"M_Name", FT::String, 200},   {"M_NameShort", FT::String, 200},
        {"M_Type", FT::String, 100},   {"Add_RQ", FT::String, 50},    {"M_Integral", FT::Integer, 0},
        {"M_Money", FT::Float, 0},     {"M_Consume", FT::Float, 0},   {"M_Pass", FT::String, 200},
        {"M_State", FT::Boolean, 0},   {"End_Data", FT::String, 50},  {"M_Sex", FT::String, 10},
        {"BirState", FT::Integer, 0},  {"M_Birthday", FT::String, 10}, {"M_Tel", FT::String, 50},
        {"M_Credentials", FT::String, 50}, {"M_Address", FT::String, 250}, {"u_name", FT::String, 50},
        {"M_Bz", FT::String, 250},     {"zdsj", FT::Boolean, 0},      {"End_Rq", FT::String, 20},
        {"Chain_ID", FT::String, 20},  {"ssje", FT::Float, 0},        {"fkfs", FT::String, 20},
        {"OpenID", FT::String, 50},    {"NickName", FT::String, 100}};
    // the import's packet ends at fkfs
    for (const PacketField& f : fields)
        if (v.weChat || (qstrcmp(f.name, "OpenID") != 0 && qstrcmp(f.name, "NickName") != 0))
            cds.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    // The structure is fixed here, so all field definitions must be added before this call.
    cds.CreateDataSet();
    cds.Append();
    // Fields are found by name, so the order of the calls below is free, but each name must match
    // the definitions above exactly.
    auto set = [&cds](const char* n, const QVariant& x) { cds.FieldByName(QString::fromLatin1(n)).setValue(x); };
    set("M_ID", v.id);
    set("M_Name", v.name);
    set("M_Type", v.type);
    set("Add_RQ", v.addDate);
    set("M_Integral", v.integral);
    set("M_Money", v.money);
    set("M_Consume", v.consume);
    set("M_Pass", v.pass);
    set("M_State", v.disabled);
    set("End_Data", v.endDate);
    set("M_Sex", v.sex);
    set("BirState", qint64(v.birState));
    set("M_Birthday", v.birthday);
    set("M_Tel", v.tel);
    set("M_Credentials", v.credentials);
    set("M_Address", v.address);
    set("u_name", U_Public::U_Name);
    set("M_Bz", v.remark);
    set("zdsj", v.autoUpgrade);
    set("Chain_ID", U_Public::Chain_ID);
    set("ssje", v.received);
    set("fkfs", v.account);
    // Without WeChat these two fields were not defined above, so there is nothing to set. This
    // condition and the one at the definitions must stay the same.
    if (v.weChat) {
        set("OpenID", v.openId);
        set("NickName", v.nickName);
    }
    // Completes the appended row before the data is taken.
    cds.Post();
    return cds.Data();
}

// Reads the fields as they stand and checks nothing, so save must have validated them first.
// received and account come from the payment dialog and are 0 and empty when it was not shown.
tp::OleVariant TF_MemberBasic::packet(double received, const QString& account) const
{
    members::MemberRecordValues v;
    v.id = AdvEdit1->text().trimmed();
    v.name = AdvEdit2->text().trimmed();
    v.type = ColumnComboBox1->currentText();
    v.addDate = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    v.integral = AdvEdit3->text().toLongLong();
    v.money = AdvEdit4->value();
    v.consume = AdvEdit5->value();
    v.pass = AdvEdit6->text();
    v.disabled = RadioButton2->isChecked();
    // Empty text means the membership has no end date, whatever the disabled date box shows.
    v.endDate = CheckBox1->isChecked() ? DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    v.sex = AdvComboBox1->currentText();
    v.birState = AdvComboBox2->currentIndex();
    // Empty boxes count as 0. Month 3 and day 5 give "03-05", the fixed width fillForChange relies
    // on when it cuts the text apart; 0 and 0 mean no birthday and give empty text.
    const int month = AdvEdit8->text().toInt(), day = AdvEdit9->text().toInt();
    v.birthday = month == 0 && day == 0 ? QString()
                                        : QStringLiteral("%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
    v.tel = AdvEdit10->text();
    v.credentials = AdvEdit11->text();
    v.address = AdvEdit12->text();
    v.remark = Memo1->toPlainText().trimmed();
    v.autoUpgrade = CheckBox2->isChecked();
    v.received = received;
    v.account = account;
    v.openId = AdvEdit_OpenID->text();
    v.nickName = AdvEdit_NickName->text();
    return members::memberRecordPacket(v);
}

// Returns true only when the server has stored the member. A refused field, a cancelled payment or
// a failed call returns false and leaves the dialog open with its input.
bool TF_MemberBasic::save()
{
    // Brings typed amounts into their final form before they are tested, shown in the payment
    // dialog and sent.
    AdvEdit4->normalise();
    AdvEdit5->normalise();
    // Always returns false, so each check can report, set the focus and leave save in one
    // statement.
    auto refuse = [this](const QString& text, QWidget* focus) {
        tp::Msg::Info(text);
        // the box to mend, its text ready to be typed over, in front once the dialog is active again
        activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
        if (auto* box = qobject_cast<QLineEdit*>(focus)) box->selectAll();
        return false;
    };
    if (AdvEdit1->text().trimmed().isEmpty()) return refuse(QStringLiteral("会员编号不能为空，请重新输入！"), AdvEdit1);
    if (AdvEdit2->text().trimmed().isEmpty()) return refuse(QStringLiteral("会员姓名不能为空，请重新输入！"), AdvEdit2);
    if (ColumnComboBox1->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("会员类型不能为空，请重新输入！"), ColumnComboBox1);
    if (AdvEdit6->text().trimmed() != AdvEdit7->text().trimmed())
        return refuse(QStringLiteral("两次输入的密码不相同，请重新输入！"), AdvEdit6);
    // Both 0 means no birthday and passes. Otherwise the pair must be a real day: 2 and 29 passes,
    // 2 and 30 does not, nor does a day without a month, since month 0 is invalid.
    const int month = AdvEdit8->text().toInt(), day = AdvEdit9->text().toInt();
    // the year 2000 takes 29 February
    if ((month != 0 || day != 0) && !QDate(2000, month, day).isValid())
        return refuse(QStringLiteral("请输入正确的会员生日！"), AdvEdit8);

    double received = 0;
    QString account;
    // Only a new member with an opening amount needs a payment. In a change the amount is
    // read-only, so no money is taken.
    if (AdvEdit4->value() != 0 && !isChange()) {
        TF_M_BasicMoney money(this);
        money.setMember(AdvEdit1->text().trimmed(), AdvEdit2->text().trimmed(), ColumnComboBox1->currentText(), AdvEdit4->text());
        // Cancelling the payment stops the save before anything has been sent.
        if (money.exec() != QDialog::Accepted) return false;
        // Taken from the payment dialog's own box, so it may differ from the amount on the card;
        // both go into the packet, as ssje and M_Money.
        received = tp::Currency::fromDouble(money.AdvEdit2->value()).toDouble();
        account = money.AdvComboBox1->currentText();
    }
    // The last argument tells the server what to do, 1 for a change and 0 for a new member.
    const bool saved = U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
        return U_Public::Send(s, &TServerMethods1Client::Update_hyxx, packet(received, account), isChange() ? 1 : 0);
    });
    if (!saved) return false;
    // Must be kept before resetForNext, which puts the next number into the same box.
    lastStored = AdvEdit1->text().trimmed();
    if (!isChange() && CheckBox3->isChecked()) resetForNext();
    else accept();
    return true;
}

// Prepares the dialog for another new member. Type, join date and the automatic upgrade tick are
// left alone and carry over to the next one.
void TF_MemberBasic::resetForNext()
{
    // The number just used is now taken, so a new one is asked for; the field gets the focus at
    // the end so that it can be changed.
    askNumber();
    AdvEdit3->setText(QStringLiteral("0"));
    AdvEdit4->setValue(0);
    AdvEdit5->setValue(0);
    for (QLineEdit* e : {AdvEdit2, AdvEdit6, AdvEdit7, AdvEdit10, AdvEdit11, AdvEdit12}) e->clear();
    Memo1->clear();
    RadioButton1->setChecked(true);
    CheckBox1->setChecked(false);
    DateTimePicker2->setEnabled(false);
    AdvComboBox1->setCurrentIndex(0);
    AdvComboBox2->setCurrentIndex(0);
    AdvEdit8->setText(QStringLiteral("0"));
    AdvEdit9->setText(QStringLiteral("0"));
    CheckBox_Wx->setChecked(false);
    AdvEdit_NickName->clear();
    AdvEdit_OpenID->clear();
    AdvEdit1->setFocus();
}

// Takes the number from a card, for new members only, as the number is fixed in a change. After a
// successful read the focus moves on to the name.
void TF_MemberBasic::readCard()
{
    if (isChange()) return;
    if (U_Public::Read_IC(this, AdvEdit1)) AdvEdit2->setFocus();
}

// Opens the form for a new member type and adds the result to the list without another query. name
// and rate are captured by reference and read right after open, so open must not return before the
// form is closed.
void TF_MemberBasic::setUpType()
{
    if (!U_Public::CheckRight(tp::Rights::MemberTypes)) return;
    QString name, rate;
    FormRegistry::open(tp::forms::TF_M_TypeBasic, [&, this](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            connect(d, &QDialog::accepted, this, [&, d] {
                // The values are fetched by object name while the form still exists. Renaming its
                // boxes would leave name empty, and the new type would not appear here.
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) name = e->text().trimmed();
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))) rate = e->text();
            });
    });
    // Empty when the form was cancelled, as only accepted fills it in.
    if (name.isEmpty()) return;
    auto* model = static_cast<QStandardItemModel*>(ColumnComboBox1->model());
    // Same two columns and discount suffix as in loadTypes, so the new row looks like the loaded
    // ones.
    model->appendRow({new QStandardItem(name), new QStandardItem(rate + QStringLiteral("折"))});
    ColumnComboBox1->setCurrentIndex(model->rowCount() - 1);
    emit typeAdded(name);
}

// Looks up WeChat users by the typed name and shows them in the panel's grid. A failed call keeps
// the rows and the counter as they were.
void TF_MemberBasic::searchFollowers()
{
    const QString t = AdvEdit_WxSelect->text().trimmed();
    if (t.isEmpty()) {
        tp::Msg::Info(QStringLiteral("查询条件不能为空，请重新输入！"));
        AdvEdit_WxSelect->setFocus();
        return;
    }
    tp::OleVariant rows;
    if (!U_Public::ServerCall(&TServerMethods1Client::Select_wxSelectUser, t, qint32(wxSelect), rows)) return;
    CDS_Wx.setData(rows);
    // Counts the successful searches since the panel was opened: the first call sends 0, the
    // second 1. Opening the panel again starts from 0.
    ++wxSelect;
    // With a single hit the focus goes to the grid; otherwise it stays where it is, ready for
    // another search.
    if (CDS_Wx.RecordCount() == 1) DBGridEh3->setFocus();
}

void TF_MemberBasic::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Goes through the button, so the key does the same as a mouse click and does nothing while
    // the button is disabled.
    case Qt::Key_F5: Button1->click(); return;
    case Qt::Key_F12: readCard(); return;
    // Esc is handled here by QDialog, which rejects the dialog as Button2 does.
    default: QDialog::keyPressEvent(event);
    }
}
