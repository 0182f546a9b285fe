/*
 * Runs a modal dialog for bulk text messages: service account and message templates, lookups of
 * members and customers, a page that sends one text to a list of numbers, and a log of past sends.
 * The tabs meet in Memo_Tel: the two lookup pages and the two import dialogs put phone numbers
 * there, and send reads that memo together with Memo_SMS, has the content checked, sends, shows
 * the reply and records it. Settings are read once from the SMS_SYS table while the dialog is
 * built, and successful changes are copied into U_Public variables. Service calls report through
 * integer codes, where 0 is success and 10054 means that no login has taken place.
 */
#include "TF_SMS.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/SpreadsheetReader.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "protocol/StatementsMembers.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

using tp::ui::button;
using tp::ui::named;

namespace {

// First entry of the member type box. queryMembers recognises it by index 0, not by this text.
const QString kAllTypes = QStringLiteral("所有类型");
// Shown in Edit_khlx and written over the first node of the customer tree. What lifts the
// restriction in queryCustomers is an empty m_customerFilter, not this text.
const QString kAllCustomers = QStringLiteral("所有客户");
// Searched in this order by refusedCharacter. The same characters are spelled out in the hints on
// the setup page and the custom page, so a change here has to be made there too.
const QString kRefused = QStringLiteral("#%&[]");

void smsInfo(const QString& text) { tp::Msg::Box(text, tp::Msg::CaptionInfo, QMessageBox::Ok, QMessageBox::Information); }

// Selects the first occurrence of part in the memo and gives it the focus.
void smsSelect(QPlainTextEdit* memo, const QString& part)
{
    memo->setFocus();
    // toPlainText yields one character for each line break, so this index can serve directly as a
    // cursor position in the document.
    const int at = memo->toPlainText().indexOf(part);
    // When the part is missing, the memo has the focus but keeps its cursor and selection.
    if (at < 0) return;
    QTextCursor c = memo->textCursor();
    c.setPosition(at);
    // KeepAnchor leaves the anchor at the position set just before, so the stretch between the two
    // becomes the selection. Without it the cursor would only move.
    c.setPosition(at + int(part.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
}

// The line counts from 0 in text blocks. This matches an index into smsLines, because both break
// the text at line feeds.
void smsSelectLine(QPlainTextEdit* memo, int line)
{
    memo->setFocus();
    const QTextBlock b = memo->document()->findBlockByNumber(line);
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
}

// Splits text so that a final line break closes the last line and does not open another one:
// "a\nb\n" gives two lines, while "a\n\nb" gives three, with an empty one in the middle.
QStringList smsLines(const QString& text)
{
    // Splitting an empty string yields one empty entry, so without this test an empty memo would
    // count as one phone.
    if (text.isEmpty()) return {};
    QStringList lines = text.split(u'\n');
    // Just one trailing entry goes: "a\n\n" splits into "a" and two empty entries, and "a" with
    // one empty line remains.
    if (text.endsWith(u'\n')) lines.removeLast();
    // Text with carriage return plus line feed gives the same lines as text with line feeds alone.
    for (QString& l : lines)
        if (l.endsWith(u'\r')) l.chop(1);
    return lines;
}

// Keeps the label in step with the memo, whether the text is typed or set by code. The label is
// the context object of the connection, so the lambda is no longer called once the label is
// destroyed.
void smsCounted(QPlainTextEdit* memo, QLabel* counter)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, counter, [memo, counter] { counter->setText(TF_SMS::counterText(memo->toPlainText())); });
}

QLabel* smsLabel(QWidget* parent, const char* name, const QString& text) { return named(new QLabel(text, parent), name); }

} // namespace

// Counts lines, not valid numbers: empty lines between two numbers are included, and nothing is
// checked. The custom page and both import dialogs use it for their labels.
QString smsPhoneCountText(const QString& text) { return QStringLiteral("共有%1个电话").arg(smsLines(text).size()); }

// ---------------------------------------------------------------------------------------------

TF_SMS::TF_SMS(QWidget* parent) : QDialog(parent)
{
    namespace S = tp::Statements::members;
    setObjectName(QStringLiteral("F_SMS"));
    setWindowTitle(QStringLiteral("短信群发"));
    setModal(true);
    // The five leading nulls are widget pointers that buildSetupPage fills in. After them come the
    // two SMS_SYS columns read by load, the statements that store switch and text, and the
    // U_Public variables that mirror them. These assignments must come before buildSetupPage, or
    // they would reset the pointers to null.
    Templates[0] = {nullptr, nullptr, nullptr, nullptr, nullptr, "hysr", "hysr_nr", &S::smsBirthdaySwitch, &S::smsBirthdayText, &U_Public::hysr_SMS, &U_Public::hysr_nr};
    Templates[1] = {nullptr, nullptr, nullptr, nullptr, nullptr, "hyjf", "hyjf_nr", &S::smsTopUpSwitch, &S::smsTopUpText, &U_Public::hyjf_SMS, &U_Public::hyjf_nr};
    Templates[2] = {nullptr, nullptr, nullptr, nullptr, nullptr, "hyxf", "hyxf_nr", &S::smsMemberSaleSwitch, &S::smsMemberSaleText, &U_Public::hyxf_SMS, &U_Public::hyxf_nr};
    Templates[3] = {nullptr, nullptr, nullptr, nullptr, nullptr, "khxf", "khxf_nr", &S::smsCustomerSaleSwitch, &S::smsCustomerSaleText, &U_Public::khxf_sms, &U_Public::khxf_nr};

    auto* v = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    v->addWidget(PageControl1);
    // The order of the tabs has to agree with the Page constants, since methods such as collectAll
    // switch pages by passing PageCustom as an index.
    PageControl1->addTab(buildSetupPage(), QStringLiteral("短信设置"));
    PageControl1->addTab(buildMemberPage(), QStringLiteral("会员短信群发"));
    PageControl1->addTab(buildCustomerPage(), QStringLiteral("客户短信群发"));
    PageControl1->addTab(buildCustomPage(), QStringLiteral("自定义短信群发"));
    PageControl1->addTab(buildLogPage(), QStringLiteral("短信发送查询"));
    PageControl1->setCurrentIndex(PageSetup);
    resize(900, 640);
    // Must come last, because it writes into widgets that the page builders create on several
    // tabs.
    load();
}

TF_SMS::~TF_SMS() = default;

// Creates the first tab and keeps its widgets in members and in Templates. The account box and the
// parameter list share grid row 0, and the four template boxes fill the two rows below.
QWidget* TF_SMS::buildSetupPage()
{
    auto* page = named(new QWidget, "TabSheet1");
    auto* g = new QGridLayout(page);

    auto* account = named(new QGroupBox(QStringLiteral("短信用户信息"), page), "GroupBox_User");
    auto* a = new QGridLayout(account);
    Edit_Name = named(new QLineEdit(account), "Edit_Name");
    Edit_Pass = named(new QLineEdit(account), "Edit_Pass");
    Edit_Pass->setEchoMode(QLineEdit::Password);
    ComboBox_Net = named(new QComboBox(account), "ComboBox_Net");
    ComboBox_Net->addItems({QStringLiteral("网通用户"), QStringLiteral("电信用户")});
    Btn_Login = button(account, "Btn_Login", QStringLiteral("登录"));
    Btn_Balance = button(account, "Btn_Balance", QStringLiteral("显示余额"));
    Btn_Password = button(account, "Btn_Password", QStringLiteral("修改密码"));
    Label_Balance = smsLabel(account, "Label_Balance", QStringLiteral("0条"));
    CheckBox_Auto = named(new QCheckBox(QStringLiteral("软件启动时自动登录"), account), "CheckBox_Auto");
    a->addWidget(tp::ui::caption(QStringLiteral("用户名称："), account), 0, 0);
    a->addWidget(Edit_Name, 0, 1);
    a->addWidget(tp::ui::caption(QStringLiteral("用户密码："), account), 1, 0);
    a->addWidget(Edit_Pass, 1, 1);
    a->addWidget(tp::ui::caption(QStringLiteral("选择网络："), account), 2, 0);
    a->addWidget(ComboBox_Net, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Btn_Login);
    buttons->addWidget(Btn_Balance);
    buttons->addWidget(Btn_Password);
    a->addLayout(buttons, 3, 0, 1, 2);
    a->addWidget(tp::ui::caption(QStringLiteral("剩余条数："), account), 4, 0);
    a->addWidget(Label_Balance, 4, 1);
    a->addWidget(CheckBox_Auto, 5, 0, 1, 2);
    g->addWidget(account, 0, 0);
    connect(Edit_Name, &QLineEdit::returnPressed, Edit_Pass, [this] { Edit_Pass->setFocus(); });
    connect(Edit_Pass, &QLineEdit::returnPressed, Btn_Login, [this] { Btn_Login->setFocus(); });
    connect(Btn_Login, &QPushButton::clicked, this, &TF_SMS::login);
    connect(Btn_Balance, &QPushButton::clicked, this, &TF_SMS::showBalance);
    connect(Btn_Password, &QPushButton::clicked, this, &TF_SMS::changePassword);
    connect(CheckBox_Auto, &QCheckBox::clicked, this, &TF_SMS::autoLoginClicked);

    // Caption i belongs to Templates[i], so this order has to follow the assignments in the
    // constructor: birthday, top-up, member sale, customer sale.
    const char* captions[4] = {"会员生日提醒发送短信", "会员交费时发送短信", "会员消费时发送短信", "客户消费时发送短信"};
    for (int i = 0; i < 4; ++i) {
        Template& t = Templates[i];
        auto* box = new QGroupBox(page);
        // Object names count from 1 while the index counts from 0, so Templates[0] owns
        // GroupBox_T1, Memo_T1 and so on.
        box->setObjectName(QStringLiteral("GroupBox_T%1").arg(i + 1));
        auto* b = new QVBoxLayout(box);
        t.Switch = new QCheckBox(QString::fromUtf8(captions[i]), box);
        t.Switch->setObjectName(QStringLiteral("CheckBox_T%1").arg(i + 1));
        t.Memo = new QPlainTextEdit(box);
        t.Memo->setObjectName(QStringLiteral("Memo_T%1").arg(i + 1));
        t.Counter = new QLabel(QStringLiteral("您还可以输入60个汉字"), box);
        t.Counter->setObjectName(QStringLiteral("Label_T%1").arg(i + 1));
        t.Save = button(box, "", QStringLiteral("保存"));
        t.Save->setObjectName(QStringLiteral("Btn_SaveT%1").arg(i + 1));
        t.Clear = button(box, "", QStringLiteral("清空"));
        t.Clear->setObjectName(QStringLiteral("Btn_ClearT%1").arg(i + 1));
        b->addWidget(t.Switch);
        b->addWidget(t.Memo);
        auto* note = new QLabel(QStringLiteral("<>中的内容为系统参数，发送时系统会替换成相应的内容；短信内容中不能含有 # % & [ ] 等字符。"), box);
        note->setWordWrap(true);
        b->addWidget(note);
        auto* row = new QHBoxLayout;
        row->addWidget(t.Counter);
        row->addStretch();
        row->addWidget(t.Save);
        row->addWidget(t.Clear);
        b->addLayout(row);
        // Two boxes per row below row 0: i = 0 lands in row 1, column 0, and i = 3 in row 2,
        // column 1.
        g->addWidget(box, 1 + i / 2, i % 2);
        smsCounted(t.Memo, t.Counter);
        // The index is captured by value, because the slots run long after the loop variable is
        // gone.
        connect(t.Switch, &QCheckBox::clicked, this, [this, i](bool on) { switchClicked(i, on); });
        connect(t.Save, &QPushButton::clicked, this, [this, i] { saveTemplate(i); });
        // Empties the memo only. saveTemplate refuses an empty text, so clearing by itself leaves
        // the stored template as it was.
        connect(t.Clear, &QPushButton::clicked, t.Memo, &QPlainTextEdit::clear);
    }

    auto* params = named(new QGroupBox(QStringLiteral("参数说明"), page), "GroupBox_Params");
    auto* p = new QVBoxLayout(params);
    Memo_Params = named(new QPlainTextEdit(params), "Memo_Params");
    Memo_Params->setReadOnly(true);
    Memo_Params->setPlainText(QStringLiteral(
        "<会员卡号>\n<会员姓名>\n<交费金额>\n<赠送金额>\n<消费金额>\n<累计消费>\n<本次积分>\n<当前积分>\n<卡内余额>\n<当前日期>\n"
        "<当前时间>\n<会员生日>\n<兑换积分>\n<客户名称>\n<应收金额>\n<实收金额>\n<优惠金额>\n<欠款金额>\n"
        "以上是系统的参数，用户可以把这些参数加到短信内容中，发送短信时系统会自动替换成相应的内容。"));
    p->addWidget(Memo_Params);
    g->addWidget(params, 0, 1);
    return page;
}

// Creates the member tab: a search bar above a grid bound to CDS_hy. The dataset starts without
// data, and queryMembers fills it when the user searches or picks another type.
QWidget* TF_SMS::buildMemberPage()
{
    auto* page = named(new QWidget, "TabSheet2");
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    Edit_hy = named(new QLineEdit(page), "Edit_hy");
    Edit_hy->setToolTip(QStringLiteral("请输入会员编号、会员姓名、姓名简码、电话号码等信息查询"));
    Btn_hyQuery = button(page, "Btn_hyQuery", QStringLiteral("查询"));
    ComboBox_hylx = named(new QComboBox(page), "ComboBox_hylx");
    Btn_hySend = button(page, "Btn_hySend", QStringLiteral("群发短信"));
    bar->addWidget(new QLabel(QStringLiteral("输入查询内容："), page));
    bar->addWidget(Edit_hy);
    bar->addWidget(Btn_hyQuery);
    bar->addWidget(new QLabel(QStringLiteral("会员类型："), page));
    bar->addWidget(ComboBox_hylx);
    bar->addWidget(Btn_hySend);
    bar->addStretch();
    v->addLayout(bar);

    CDS_hy = new tp::ClientDataSet(QStringLiteral("CDS_hy"), this);
    DBGridEh_hy = named(new DBGridEh(page), "DBGridEh_hy");
    // The first entry of a row is a field name and has to occur in the select list of
    // queryMembers. The footer puts a fixed caption under the first column and the count under the
    // second, so the two read as one phrase.
    const GridColumn cols[] = {
        {"M_ID", "会员编号", 0, FooterValueType::StaticText, "记录数："},
        {"M_Name", "会员姓名", 0, FooterValueType::Count},
        {"M_Type", "会员类型"},
        {"M_Integral", "会员积分"},
        {"M_Money", "卡内金额", 0, FooterValueType::Sum, {}, ColumnKind::Money},
        {"M_Consume", "累计消费", 0, FooterValueType::Sum, {}, ColumnKind::Money},
        {"M_Tel", "联系电话"},
        {"M_State", "会员状态"},
        {"Add_RQ", "加入日期"},
        {"M_Sex", "性别"},
        {"M_Birthday", "会员生日"},
        {"End_Data", "到期日期"},
        {"M_Credentials", "证件号码"},
        {"M_Address", "联系地址"},
        {"M_Bz", "备注"},
    };
    DBGridEh_hy->setColumns(QList<GridColumn>(std::begin(cols), std::end(cols)));
    DBGridEh_hy->applyStandardLook();
    DBGridEh_hy->setDataSet(CDS_hy);
    // queryMembers selects rows with M_State=0 only, so this column would show the same value
    // throughout.
    DBGridEh_hy->setColumnVisible(QStringLiteral("M_State"), false);
    v->addWidget(DBGridEh_hy);

    Menu_hy = new QMenu(this);
    Menu_hy->addAction(QStringLiteral("给当前选中的会员发短信"), this, [this] { collectCurrent(PageMembers); });
    Menu_hy->addAction(QStringLiteral("给当前查到的所有会员发短信"), this, [this] { collectAll(PageMembers); });
    Menu_hy->addAction(QStringLiteral("只显示有电话的会员"), this, [this] { phonesOnly(PageMembers); });
    DBGridEh_hy->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the menu position in viewport coordinates, so the viewport does the
    // mapping and not the grid, whose origin differs by frame and header.
    connect(DBGridEh_hy, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { Menu_hy->popup(DBGridEh_hy->viewport()->mapToGlobal(at)); });
    connect(DBGridEh_hy, &QAbstractItemView::doubleClicked, this, [this] { collectCurrent(PageMembers); });
    connect(Edit_hy, &QLineEdit::returnPressed, this, &TF_SMS::queryMembers);
    connect(Btn_hyQuery, &QPushButton::clicked, this, &TF_SMS::queryMembers);
    // Same action as the second menu entry: it gathers the numbers and opens the custom page.
    // Nothing is sent until the user presses Btn_Send there.
    connect(Btn_hySend, &QPushButton::clicked, this, [this] { collectAll(PageMembers); });
    return page;
}

// Creates the customer tab on the pattern of the member tab, except that the type is picked from a
// tree in a panel that opens on demand. The pick takes effect in chooseCustomerType, which stores
// it in m_customerFilter for queryCustomers.
QWidget* TF_SMS::buildCustomerPage()
{
    auto* page = named(new QWidget, "TabSheet3");
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    Edit_kh = named(new QLineEdit(page), "Edit_kh");
    Edit_kh->setToolTip(QStringLiteral("请输入客户编号、客户姓名、姓名简码、电话号码等信息查询"));
    Btn_khQuery = button(page, "Btn_khQuery", QStringLiteral("查询"));
    Edit_khlx = named(new QLineEdit(kAllCustomers, page), "Edit_khlx");
    Edit_khlx->setReadOnly(true);
    Btn_khlx = button(page, "Btn_khlx", QStringLiteral(">"));
    Btn_khSend = button(page, "Btn_khSend", QStringLiteral("群发短信"));
    bar->addWidget(new QLabel(QStringLiteral("输入查询内容："), page));
    bar->addWidget(Edit_kh);
    bar->addWidget(Btn_khQuery);
    bar->addWidget(new QLabel(QStringLiteral("客户类型："), page));
    bar->addWidget(Edit_khlx);
    bar->addWidget(Btn_khlx);
    bar->addWidget(Btn_khSend);
    bar->addStretch();
    v->addLayout(bar);

    Panel_khlx = named(new QWidget(page), "Panel_khlx");
    auto* pv = new QVBoxLayout(Panel_khlx);
    TreeView_kh = named(new QTreeWidget(Panel_khlx), "TreeView_kh");
    TreeView_kh->setHeaderHidden(true);
    pv->addWidget(TreeView_kh);
    auto* pb = new QHBoxLayout;
    Btn_khlxOk = button(Panel_khlx, "Btn_khlxOk", QStringLiteral("确定"));
    Btn_khlxCancel = button(Panel_khlx, "Btn_khlxCancel", QStringLiteral("取消"));
    pb->addWidget(Btn_khlxOk);
    pb->addWidget(Btn_khlxCancel);
    pv->addLayout(pb);
    Panel_khlx->hide();
    v->addWidget(Panel_khlx);

    CDS_kh = new tp::ClientDataSet(QStringLiteral("CDS_kh"), this);
    DBGridEh_kh = named(new DBGridEh(page), "DBGridEh_kh");
    // These field names have to occur in the select list of queryCustomers. NoteName is the type's
    // name and comes from the joined Customer_Type table.
    const GridColumn cols[] = {
        {"C_ID", "客户编号", 0, FooterValueType::StaticText, "记录数："},
        {"C_Name", "客户名称", 0, FooterValueType::Count},
        {"NoteName", "客户类型"},
        {"C_Linkman", "联系人"},
        {"xszk", "销售折扣"},
        {"C_Tel", "联系电话"},
        {"C_Address", "联系地址"},
        {"C_Stop", "是否禁用"},
        {"C_BZ", "备注"},
    };
    DBGridEh_kh->setColumns(QList<GridColumn>(std::begin(cols), std::end(cols)));
    DBGridEh_kh->applyStandardLook();
    DBGridEh_kh->setDataSet(CDS_kh);
    // The query keeps to rows with C_Stop=0, so the column would not tell the rows apart.
    DBGridEh_kh->setColumnVisible(QStringLiteral("C_Stop"), false);
    DBGridEh_kh->setFrozenCols(2);
    v->addWidget(DBGridEh_kh);

    Menu_kh = new QMenu(this);
    Menu_kh->addAction(QStringLiteral("给当前选中的客户发短信"), this, [this] { collectCurrent(PageCustomers); });
    Menu_kh->addAction(QStringLiteral("给当前查到的所有客户发短信"), this, [this] { collectAll(PageCustomers); });
    Menu_kh->addAction(QStringLiteral("只显示有电话的客户"), this, [this] { phonesOnly(PageCustomers); });
    DBGridEh_kh->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh_kh, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { Menu_kh->popup(DBGridEh_kh->viewport()->mapToGlobal(at)); });
    connect(DBGridEh_kh, &QAbstractItemView::doubleClicked, this, [this] { collectCurrent(PageCustomers); });
    connect(Edit_kh, &QLineEdit::returnPressed, this, &TF_SMS::queryCustomers);
    connect(Btn_khQuery, &QPushButton::clicked, this, &TF_SMS::queryCustomers);
    connect(Btn_khSend, &QPushButton::clicked, this, [this] { collectAll(PageCustomers); });
    connect(Btn_khlx, &QPushButton::clicked, Panel_khlx, [this] { Panel_khlx->setVisible(!Panel_khlx->isVisible()); });
    connect(Btn_khlxOk, &QPushButton::clicked, this, &TF_SMS::chooseCustomerType);
    // The slot takes none of the signal's arguments and reads currentItem instead, which the
    // double click has already set to the clicked node.
    connect(TreeView_kh, &QTreeWidget::itemDoubleClicked, this, &TF_SMS::chooseCustomerType);
    // Cancel hides the panel without touching m_customerFilter, so the last confirmed type stays
    // in force.
    connect(Btn_khlxCancel, &QPushButton::clicked, Panel_khlx, &QWidget::hide);
    return page;
}

// Creates the tab where messages are sent: the number list on the left, and on the right a stack
// with the entry form at index 0 and the service's reply at index 1. send turns the stack to 1,
// and Btn_Back turns it to 0 with the typed text still in place.
QWidget* TF_SMS::buildCustomPage()
{
    auto* page = named(new QWidget, "TabSheet4");
    auto* h = new QHBoxLayout(page);
    auto* numbers = named(new QGroupBox(QStringLiteral("要发送的手机号"), page), "GroupBox_Tel");
    auto* nv = new QVBoxLayout(numbers);
    auto* note = new QLabel(QStringLiteral("用户可以自己输入电话号码，一行一个号码；也可以用文本文件或EXCEL文件导入电话号码。"), numbers);
    note->setWordWrap(true);
    nv->addWidget(note);
    Memo_Tel = named(new QPlainTextEdit(numbers), "Memo_Tel");
    nv->addWidget(Memo_Tel);
    Label_TelCount = smsLabel(numbers, "Label_TelCount", QStringLiteral("共有0个电话"));
    nv->addWidget(Label_TelCount);
    auto* nb = new QHBoxLayout;
    Btn_ImportTxt = button(numbers, "Btn_ImportTxt", QStringLiteral("导入文本文件"));
    Btn_ImportExcel = button(numbers, "Btn_ImportExcel", QStringLiteral("导入EXCEL文件"));
    Btn_CheckTel = button(numbers, "Btn_CheckTel", QStringLiteral("检查手机号"));
    Btn_CheckTel->setFlat(true);
    nb->addWidget(Btn_ImportTxt);
    nb->addWidget(Btn_ImportExcel);
    nb->addWidget(Btn_CheckTel);
    nv->addLayout(nb);
    h->addWidget(numbers);

    Stack_Custom = named(new QStackedWidget(page), "Stack_Custom");
    auto* entry = named(new QGroupBox(QStringLiteral("发送内容"), Stack_Custom), "GroupBox_Entry");
    auto* ev = new QVBoxLayout(entry);
    auto* warn = new QLabel(QStringLiteral("群发短信的内容请不要使用参数；短信内容中不能含有 # % & [ ] 等字符。"), entry);
    warn->setWordWrap(true);
    ev->addWidget(warn);
    Label_SmsCount = smsLabel(entry, "Label_SmsCount", QStringLiteral("您还可以输入60个汉字"));
    ev->addWidget(Label_SmsCount);
    Memo_SMS = named(new QPlainTextEdit(entry), "Memo_SMS");
    ev->addWidget(Memo_SMS);
    auto* eb = new QHBoxLayout;
    Btn_Send = button(entry, "Btn_Send", QStringLiteral("发送"));
    Btn_Exit = button(entry, "Btn_Exit", QStringLiteral("退出"));
    Btn_ContentCheck = button(entry, "Btn_ContentCheck", QStringLiteral("内容检查"));
    eb->addWidget(Btn_Send);
    eb->addWidget(Btn_Exit);
    eb->addWidget(Btn_ContentCheck);
    ev->addLayout(eb);
    Stack_Custom->addWidget(entry);

    auto* result = named(new QWidget(Stack_Custom), "Panel_Result");
    auto* rv = new QVBoxLayout(result);
    Btn_Back = button(result, "Btn_Back", QStringLiteral("返回"));
    rv->addWidget(Btn_Back);
    auto* rg = named(new QGroupBox(QStringLiteral("返回信息"), result), "GroupBox_Result");
    auto* rgv = new QVBoxLayout(rg);
    Memo_Result = named(new QPlainTextEdit(rg), "Memo_Result");
    Memo_Result->setReadOnly(true);
    rgv->addWidget(Memo_Result);
    rv->addWidget(rg);
    Stack_Custom->addWidget(result);
    h->addWidget(Stack_Custom);

    // Also fires when code sets the text, so the count follows the imports and the numbers
    // gathered from the grids.
    connect(Memo_Tel, &QPlainTextEdit::textChanged, this, &TF_SMS::updateTelCount);
    smsCounted(Memo_SMS, Label_SmsCount);
    connect(Btn_ImportTxt, &QPushButton::clicked, this, &TF_SMS::importText);
    connect(Btn_ImportExcel, &QPushButton::clicked, this, &TF_SMS::importSpreadsheet);
    connect(Btn_CheckTel, &QPushButton::clicked, this, &TF_SMS::checkNumbers);
    connect(Btn_Send, &QPushButton::clicked, this, &TF_SMS::send);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // A check asked for by the user reports success as well; send passes false and goes on without
    // a message.
    connect(Btn_ContentCheck, &QPushButton::clicked, this, [this] { checkContent(true); });
    connect(Btn_Back, &QPushButton::clicked, Stack_Custom, [this] { Stack_Custom->setCurrentIndex(0); });
    return page;
}

// Creates the log tab. Both dates start at today, and no query runs until the user asks for one or
// picks a period.
QWidget* TF_SMS::buildLogPage()
{
    auto* page = named(new QWidget, "TabSheet5");
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    Date_From = named(new QDateEdit(QDate::currentDate(), page), "Date_From");
    Date_To = named(new QDateEdit(QDate::currentDate(), page), "Date_To");
    for (QDateEdit* d : {Date_From, Date_To}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    Btn_Period = button(page, "Btn_Period", QStringLiteral("..."));
    Menu_Period = new QMenu(this);
    // The position in this list is the number setLogPeriod switches on, so both have to change
    // together.
    const char* periods[] = {"今天", "本周", "本月", "本年", "所有"};
    for (int i = 0; i < 5; ++i) Menu_Period->addAction(QString::fromUtf8(periods[i]), this, [this, i] { setLogPeriod(i); });
    connect(Btn_Period, &QPushButton::clicked, this, [this] { Menu_Period->popup(Btn_Period->mapToGlobal(QPoint(0, Btn_Period->height()))); });
    Edit_Log = named(new QLineEdit(page), "Edit_Log");
    Edit_Log->setToolTip(QStringLiteral("可以输入电话号码、短信内容查询"));
    Btn_LogQuery = button(page, "Btn_LogQuery", QStringLiteral("查询"));
    Btn_LogExport = button(page, "Btn_LogExport", QStringLiteral("导出"));
    Btn_LogClear = button(page, "Btn_LogClear", QStringLiteral("清除"));
    bar->addWidget(new QLabel(QStringLiteral("查询时间："), page));
    bar->addWidget(Date_From);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    bar->addWidget(Date_To);
    bar->addWidget(Btn_Period);
    bar->addWidget(new QLabel(QStringLiteral("查询条件："), page));
    bar->addWidget(Edit_Log);
    bar->addWidget(Btn_LogQuery);
    bar->addWidget(Btn_LogExport);
    bar->addWidget(Btn_LogClear);
    bar->addStretch();
    v->addLayout(bar);

    CDS_log = new tp::ClientDataSet(QStringLiteral("CDS_log"), this);
    DBGridEh_log = named(new DBGridEh(page), "DBGridEh_log");
    // Field names as selected by queryLog, which also fetches id, M_Name and sl without showing
    // them here.
    const GridColumn cols[] = {
        {"Date_Time", "日期"},
        {"Tel", "电话号码", 0, FooterValueType::Count},
        {"nr", "发送内容"},
        {"zt", "发送状态"},
        {"U_Name", "操作员"},
        {"bz", "短信类型"},
    };
    DBGridEh_log->setColumns(QList<GridColumn>(std::begin(cols), std::end(cols)));
    DBGridEh_log->applyStandardLook();
    DBGridEh_log->setDataSet(CDS_log);
    v->addWidget(DBGridEh_log);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("导出"), this, &TF_SMS::exportLog);
    menu->addAction(QStringLiteral("查看"), this, [] {});
    menu->addAction(QStringLiteral("清除"), this, &TF_SMS::clearLog);
    DBGridEh_log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh_log, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) { menu->popup(DBGridEh_log->viewport()->mapToGlobal(at)); });
    connect(Edit_Log, &QLineEdit::returnPressed, this, &TF_SMS::queryLog);
    connect(Btn_LogQuery, &QPushButton::clicked, this, &TF_SMS::queryLog);
    connect(Btn_LogExport, &QPushButton::clicked, this, &TF_SMS::exportLog);
    connect(Btn_LogClear, &QPushButton::clicked, this, &TF_SMS::clearLog);
    return page;
}

// Fills the widgets from the first SMS_SYS row. If the select fails or the table is empty, the
// account and template fields stay as they were built, and the counters, type list and customer
// tree are still set up.
void TF_SMS::load()
{
    // the switches store only on the user's clicks (QCheckBox::clicked), so loading writes nothing
    tp::ClientDataSet ds;
    if (U_Public::Select_SQL(QStringLiteral("select * from SMS_SYS"), ds) && !ds.IsEmpty()) {
        ds.First();
        // This lambda and the next let a missing column read as empty text or false, so a table
        // without one of the columns still loads.
        auto text = [&ds](const char* f) {
            const tp::Field fld = ds.FindField(QString::fromLatin1(f));
            return fld ? fld.AsString() : QString();
        };
        auto flag = [&ds](const char* f) {
            const tp::Field fld = ds.FindField(QString::fromLatin1(f));
            return fld ? fld.AsBoolean() : false;
        };
        Edit_Name->setText(text("SMS_Name"));
        Edit_Pass->setText(text("SMS_Pass"));
        const tp::Field net = ds.FindField(QStringLiteral("net"));
        // The stored number is the index in ComboBox_Net, as login writes it: 0 for the first
        // network and 1 for the second.
        ComboBox_Net->setCurrentIndex(net ? net.AsInteger() : 0);
        for (Template& t : Templates) {
            t.Switch->setChecked(flag(t.switchColumn));
            t.Memo->setPlainText(text(t.textColumn));
        }
        CheckBox_Auto->setChecked(flag("Auto_dl"));
    }
    // Needed even when no row was read, since the labels would otherwise keep their text from
    // construction, which is worded differently from counterText.
    for (Template& t : Templates) t.Counter->setText(counterText(t.Memo->toPlainText()));

    ComboBox_hylx->addItem(kAllTypes);
    {
        // Load_Hylx gets a box of its own and the names are copied from it, so kAllTypes stays at
        // index 0 whatever the loader does to its target.
        QComboBox types;
        U_Public::Load_Hylx(&types);
        for (int i = 0; i < types.count(); ++i) ComboBox_hylx->addItem(types.itemText(i));
    }
    ComboBox_hylx->setCurrentIndex(0);
    // Connected only after the box is filled. The first addItem moves the index from -1 to 0,
    // which would otherwise run queryMembers while the dialog is still loading.
    connect(ComboBox_hylx, &QComboBox::currentIndexChanged, this, &TF_SMS::queryMembers);
    // When copyTo returns false, LoadTree_Khlx fills the tree, and the comma expression makes that
    // path true as well, so the first node is renamed either way. The count test guards against an
    // empty tree, where topLevelItem(0) is null.
    if (CategoryTrees::copyTo(CategoryTrees::Kind::Customer, TreeView_kh) || (U_Public::LoadTree_Khlx(TreeView_kh), true))
        if (TreeView_kh->topLevelItemCount() > 0) {
            TreeView_kh->topLevelItem(0)->setText(0, kAllCustomers);
            TreeView_kh->topLevelItem(0)->setExpanded(true);
        }
    Stack_Custom->setCurrentIndex(0);
}

// Escape is handled here with reject and goes no further; other keys get QDialog's usual
// treatment.
void TF_SMS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- rules ----------------------------------------------------------------------------------

QString TF_SMS::counterText(const QString& text) { return QStringLiteral("您还可以输入%1个字").arg(60 - text.trimmed().size()); }

// Returns the first hit in the order of kRefused, not in the order of the text: "a]b#" gives '#',
// because that comes first in the list. A null character means that nothing was found, so callers
// test with isNull.
QChar TF_SMS::refusedCharacter(const QString& text)
{
    for (QChar c : kRefused)
        if (text.contains(c)) return c;
    return {};
}

// Decides which phones collectAll takes over: 11 characters after trimming, the first of them a 1.
// It is narrower than legalLine, which also accepts 12 characters and a leading 0.
bool TF_SMS::collectable(const QString& phone)
{
    const QString p = phone.trimmed();
    return p.size() == 11 && p.startsWith(u'1');
}

// Used by checkNumbers on one line of the number list. It tests length and first character after
// trimming and does not look at the characters in between.
bool TF_SMS::legalLine(const QString& line)
{
    const QString l = line.trimmed();
    // Tests the untrimmed line, so an empty line passes, while a line of blanks goes on and fails
    // with length 0.
    if (line.isEmpty()) return true;
    return (l.size() == 11 || l.size() == 12) && (l.startsWith(u'1') || l.startsWith(u'0'));
}

// Picks the service address from the [SMS] section of the setup file: Net1 for net 1, Net0 for
// other values. Only Net0 falls back to defaultSmsAddress; a missing Net1 gives an empty address.
QString TF_SMS::networkAddress(int net)
{
    const QString key = net == 1 ? QStringLiteral("Net1") : QStringLiteral("Net0");
    return U_Public::Sys_SetupIni().ReadString(QStringLiteral("SMS"), key, net == 1 ? QString() : U_Public::defaultSmsAddress());
}

// ---- settings page ----------------------------------------------------------------------------

void TF_SMS::login()
{
    // The trimmed values are the ones sent, stored and shared, so blanks around the input do not
    // become part of the account.
    const QString user = Edit_Name->text().trimmed(), pass = Edit_Pass->text().trimmed();
    if (user.isEmpty()) {
        smsInfo(QStringLiteral("用户名称不能为空,请重新输入！"));
        Edit_Name->setFocus();
        return;
    }
    if (pass.isEmpty()) {
        smsInfo(QStringLiteral("用户密码不能为空,请重新输入！"));
        Edit_Pass->setFocus();
        return;
    }
    // currentIndex is -1 when no entry is selected, and that is treated as the first network.
    const int net = qMax(0, ComboBox_Net->currentIndex());
    const QString address = networkAddress(net);
    int code = 0;
    {
        // The block ends the busy cursor before a message box opens. The other service calls in
        // this dialog are wrapped in the same way.
        tp::BusyCursor busy;
        code = U_SMS::SMS_dl(user, pass, address);
    }
    switch (code) {
    case 0:
        smsInfo(QStringLiteral("登录成功！"));
        // Account row, shared variables and setup file change only after the service has accepted
        // the login, so a refused attempt leaves the previous account in place.
        U_Public::Exec_SQL(tp::Statements::members::smsAccount, {user, pass, net});
        U_Public::SMS_Name = user;
        U_Public::SMS_Pass = pass;
        U_Public::SMS_Net = net;
        // The address goes under the key Net, apart from Net0 and Net1, from which networkAddress
        // reads the choices.
        U_Public::Sys_SetupIni().WriteString(QStringLiteral("SMS"), QStringLiteral("Net"), address);
        U_Public::Net_Str = address;
        showBalance();
        return;
    case 7010:
        smsInfo(QStringLiteral("用户名不存在或错误，请重新输入！"));
        Edit_Name->setFocus();
        return;
    case 7011:
        smsInfo(QStringLiteral("密码错误，请重新输入！"));
        Edit_Pass->setFocus();
        return;
    default:
        smsInfo(QStringLiteral("登录出错,请检查网络！"));
        Edit_Name->setFocus();
        return;
    }
}

void TF_SMS::showBalance()
{
    int points = 0;
    int code = 0;
    {
        tp::BusyCursor busy;
        code = U_SMS::SMS_Cxye(points);
    }
    // Ten points make one message and the division drops the rest: 57 points show as 5条.
    if (code == 0) Label_Balance->setText(QStringLiteral("%1条").arg(points / 10));
    else if (code == 10054) smsInfo(QStringLiteral("用户未登录，请先登录！"));
    // the label keeps its last figure, and the user hears why it did not change
    else smsInfo(QStringLiteral("查询余额出错,请检查网络！"));
}

void TF_SMS::changePassword()
{
    // The result of exec is not needed, because the password dialog stores an accepted change
    // itself.
    TF_SMS_Pass dlg(this);
    dlg.exec();
}

// Here on is the state after the click. The row is written first, and the shared copy follows only
// if that worked, so a failed write leaves the copy at the old value.
void TF_SMS::switchClicked(int i, bool on)
{
    Template& t = Templates[i];
    const bool stored = U_Public::Exec_SQL(*t.switchStatement, {on});
    if (!stored) {
        // what the screen and the senders see stays what the row holds
        QSignalBlocker block(t.Switch);
        t.Switch->setChecked(!on);
        return;
    }
    *t.switchCopy = on;
}

// Stores the switch as switchClicked does, including the step back when the write fails, but has
// no shared copy to update.
void TF_SMS::autoLoginClicked(bool on)
{
    if (!U_Public::Exec_SQL(tp::Statements::members::smsAutoLogin, {on})) {
        QSignalBlocker block(CheckBox_Auto);
        CheckBox_Auto->setChecked(!on);
    }
}

// Saves template i in trimmed form. An empty text or a refused character stops it before anything
// is written, with the focus on the memo that needs the change.
void TF_SMS::saveTemplate(int i)
{
    Template& t = Templates[i];
    const QString text = t.Memo->toPlainText().trimmed();
    if (text.isEmpty()) {
        smsInfo(QStringLiteral("短信内容不能为空,请重新输入！"));
        t.Memo->setFocus();
        return;
    }
    // Reports one character at a time: smsSelect marks its first occurrence, and a further refused
    // character shows up on the next attempt to save.
    if (const QChar c = refusedCharacter(text); !c.isNull()) {
        smsInfo(QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(c));
        smsSelect(t.Memo, QString(c));
        return;
    }
    // Returning here keeps the shared copy equal to the stored row and skips the success message.
    if (!U_Public::Exec_SQL(*t.textStatement, {text})) return;
    *t.textCopy = text;
    smsInfo(QStringLiteral("保存成功！"));
}

// ---- member and customer pages ---------------------------------------------------------------

void TF_SMS::queryMembers()
{
    using U_Public::LikeEscape;
    using U_Public::LikeStr;
    // The statement grows by appending, so the fixed condition M_State=0 comes first, the optional
    // ones follow with "and", and "order by" closes it.
    QString sql = QStringLiteral("select M_ID, M_Name, M_NameShort, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_State, Add_RQ, "
                                 "M_Sex, M_Birthday, End_Data, M_Credentials, M_Address, M_Bz from Member where M_State=0");
    // Index 0 stands for all types. An index of -1, when nothing is selected, adds no condition
    // either.
    if (ComboBox_hylx->currentIndex() > 0) sql += QStringLiteral(" and M_Type=") + U_Public::QuotedStr(ComboBox_hylx->currentText());
    const QString text = Edit_hy->text();
    if (!text.isEmpty()) {
        // arg replaces all four %1 markers with the same pattern. It runs on this fragment before
        // it is joined to the rest, so text already in sql is not searched for markers.
        const QString like = LikeStr(text) + LikeEscape;
        sql += QStringLiteral(" and (M_ID like %1 or M_Name like %1 or M_NameShort like %1 or M_Tel like %1)").arg(like);
    }
    sql += QStringLiteral(" order by M_ID");
    // phonesOnly may have left its filter switched on, which would hide part of the new result.
    CDS_hy->setFiltered(false);
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_hy) && !CDS_hy->IsEmpty()) CDS_hy->First();
}

void TF_SMS::queryCustomers()
{
    using U_Public::LikeEscape;
    using U_Public::LikeStr;
    // The inner join supplies the type name and also drops customers whose C_Type has no row in
    // Customer_Type.
    QString sql = QStringLiteral("select b.NoteName, a.C_ID, a.C_Name, a.C_NameShort, a.C_Type, a.C_Linkman, a.C_Tel, a.C_Address, a.C_ZT, "
                                 "a.C_Stop, a.C_Money, a.C_Birthday, a.C_BZ, a.Customer_Qcje, a.xszk "
                                 "from CustomerBasic a join Customer_Type b on a.C_Type=b.Child_Num where a.C_Stop=0");
    const QString text = Edit_kh->text().trimmed();
    if (!text.isEmpty()) {
        const QString like = LikeStr(text) + LikeEscape;
        sql += QStringLiteral(" and (a.C_ID like %1 or a.C_Name like %1 or a.C_NameShort like %1 or a.C_Tel like %1)").arg(like);
    }
    // The stored text becomes the inside of an "in (...)" list, so whatever sets m_customerFilter
    // has to supply a finished SQL list.
    if (!m_customerFilter.isEmpty()) sql += QStringLiteral(" and a.C_Type in (%1)").arg(m_customerFilter);
    sql += QStringLiteral(" order by a.C_ID");
    CDS_kh->setFiltered(false);
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_kh) && !CDS_kh->IsEmpty()) CDS_kh->First();
}

// Runs for the OK button and for a double click in the tree. It stores the restriction and then
// queries at once with the search text that is already there.
void TF_SMS::chooseCustomerType()
{
    QTreeWidgetItem* node = TreeView_kh->currentItem();
    // No selected node, a node without data and the top node all lead to the else branch, which
    // lifts the restriction.
    const TTree_NodeDate* data = node ? U_Public::NodeData(node) : nullptr;
    if (node && data && data->Num != U_Public::TopNodeCode) {
        Edit_khlx->setText(node->text(0));
        m_customerFilter = U_Public::CategoryFilter(node);
    } else {
        Edit_khlx->setText(kAllCustomers);
        m_customerFilter.clear();
    }
    Panel_khlx->hide();
    queryCustomers();
    Edit_kh->setFocus();
}

// Values other than PageMembers give the customer grid. phonesOnly, collectAll and collectCurrent
// choose dataset and phone field by the same test.
DBGridEh* TF_SMS::gridOf(int page) const { return page == PageMembers ? DBGridEh_hy : DBGridEh_kh; }

// Narrows the rows already loaded and asks the server for nothing. The filter stays on until the
// next query on that page switches it off.
void TF_SMS::phonesOnly(int page)
{
    tp::ClientDataSet* ds = page == PageMembers ? CDS_hy : CDS_kh;
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString field = page == PageMembers ? QStringLiteral("M_Tel") : QStringLiteral("C_Tel");
    // The field name is captured by value because the filter outlives this call. The test is for
    // non-blank text only, so a phone that stays visible may still be passed over by collectAll.
    ds->setFilter([field](const tp::RecordRef& r) { return !r.FieldByName(field).AsString().trimmed().isEmpty(); });
    ds->setFiltered(true);
    ds->First();
}

// Walks the dataset and puts the phones that pass collectable into Memo_Tel, one per line.
// Duplicates are kept, so two members with the same phone give two lines.
void TF_SMS::collectAll(int page)
{
    tp::ClientDataSet* ds = page == PageMembers ? CDS_hy : CDS_kh;
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString field = page == PageMembers ? QStringLiteral("M_Tel") : QStringLiteral("C_Tel");
    QStringList lines;
    // The loop moves the dataset's current record to the end. The position is noted here and
    // restored afterwards, so the user's current row is kept.
    const int keep = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString phone = ds->FieldByName(field).AsString().trimmed();
        if (collectable(phone)) lines << phone;
    }
    if (keep > 0) ds->setRecNo(keep);
    // Replaces the previous list, unlike handNumbers, which appends. If no phone passed, the list
    // ends up empty and the page still changes.
    Memo_Tel->setPlainText(lines.join(u'\n'));
    PageControl1->setCurrentIndex(PageCustom);
}

// Takes the phone of the current record without the collectable test, so other formats get
// through. A blank phone empties the list.
void TF_SMS::collectCurrent(int page)
{
    tp::ClientDataSet* ds = page == PageMembers ? CDS_hy : CDS_kh;
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString field = page == PageMembers ? QStringLiteral("M_Tel") : QStringLiteral("C_Tel");
    Memo_Tel->setPlainText(ds->FieldByName(field).AsString().trimmed());
    PageControl1->setCurrentIndex(PageCustom);
}

// ---- custom page ------------------------------------------------------------------------------

void TF_SMS::handNumbers(const QStringList& phones)
{
    // New numbers go after those already in the memo. smsLines swallows a final line break, so
    // "a\n" plus b becomes "a\nb" with no empty line between them. Duplicates are kept.
    QStringList lines = smsLines(Memo_Tel->toPlainText());
    for (const QString& p : phones)
        if (!p.isEmpty()) lines << p;
    Memo_Tel->setPlainText(lines.join(u'\n'));
    PageControl1->setCurrentIndex(PageCustom);
}

void TF_SMS::updateTelCount() { Label_TelCount->setText(smsPhoneCountText(Memo_Tel->toPlainText())); }

// Stops at the first line that legalLine refuses, names it and selects it, so several bad lines
// are found one check at a time.
void TF_SMS::checkNumbers()
{
    const QStringList lines = smsLines(Memo_Tel->toPlainText());
    // Catches a memo that holds nothing but line breaks; legalLine accepts empty lines, so the
    // loop would call such a list valid.
    if (Memo_Tel->toPlainText().trimmed().isEmpty()) {
        smsInfo(QStringLiteral("请输入发送短信手机号码！"));
        Memo_Tel->setFocus();
        return;
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (legalLine(lines[i])) continue;
        smsInfo(QStringLiteral("有非法的手机号[%1]，请修改后再发送短信！").arg(lines[i]));
        smsSelectLine(Memo_Tel, i);
        return;
    }
    smsInfo(QStringLiteral("检查完成，所有手机号全部合法！"));
}

// Asks the service whether the text may be sent and returns true for code 0 alone. With announce
// set to false only success stays silent; failures are still shown.
bool TF_SMS::checkContent(bool announce)
{
    const QString text = Memo_SMS->toPlainText().trimmed();
    if (text.isEmpty()) {
        smsInfo(QStringLiteral("请输入短信内容！"));
        Memo_SMS->setFocus();
        return false;
    }
    QString error;
    int code = 0;
    {
        tp::BusyCursor busy;
        code = U_SMS::SMS_CheckContent(text, error);
    }
    if (code == 0) {
        if (announce) smsInfo(QStringLiteral("检查完成，输入内容全部合法！"));
        return true;
    }
    if (code == 10054) {
        smsInfo(QStringLiteral("用户未登录，请先登录！"));
        return false;
    }
    smsInfo(error);
    // Looks for a word in parentheses, plain or full-width, inside the service's message. From a
    // message ending in "(abc)" it captures "abc", which is then selected in the memo if it occurs
    // there.
    static const QRegularExpression part(QStringLiteral("[(（]([^)）]*)[)）]"));
    const QRegularExpressionMatch m = part.match(error);
    if (m.hasMatch() && !m.captured(1).isEmpty()) smsSelect(Memo_SMS, m.captured(1));
    return false;
}

// Goes through the checks from cheap to costly: empty fields, then length, then the content check
// by the service. Only when all of them pass is the message sent.
void TF_SMS::send()
{
    const QString numbers = Memo_Tel->toPlainText().trimmed();
    const QString text = Memo_SMS->toPlainText().trimmed();
    if (numbers.isEmpty()) {
        smsInfo(QStringLiteral("发送手机号不能为空,请重新输入！"));
        Memo_Tel->setFocus();
        return;
    }
    if (text.isEmpty()) {
        smsInfo(QStringLiteral("短信内容不能为空,请重新输入！"));
        Memo_SMS->setFocus();
        return;
    }
    // A warning, not a limit: 120 characters pass without a question, and from 121 on the user
    // decides.
    if (text.size() > 120 && !tp::Msg::Question(QStringLiteral("短信内容过长，可能会导致内容接收不全，是否继续?"))) return;
    // Runs on each send and does not rely on an earlier press of Btn_ContentCheck, since the text
    // may have changed in between.
    if (!checkContent(false)) return;
    QString failed, result;
    {
        tp::BusyCursor busy;
        U_SMS::SMS_Send(numbers, text, failed, result);
    }
    QString shown = result;
    if (!failed.isEmpty()) shown += QStringLiteral("\n发送失败的号码：\n") + failed;
    Memo_Result->setPlainText(shown);
    Stack_Custom->setCurrentIndex(1);
    // The log entry is written whether or not some numbers failed. Its status is the text shown in
    // Memo_Result, which includes the list of failed numbers.
    U_Public::Update_SMS({numbers, text, QString(), Memo_Result->toPlainText().trimmed(), 1, QStringLiteral("自定义发送")});
}

void TF_SMS::importText()
{
    // The dialog is a local object and still exists after exec, so its memo can be read here.
    // Accepting replaces the whole number list; cancelling leaves it alone.
    TF_SMS_Txt dlg(this);
    if (dlg.exec() == QDialog::Accepted) Memo_Tel->setPlainText(dlg.Memo1->toPlainText().trimmed());
}

void TF_SMS::importSpreadsheet()
{
    TF_SMS_Excel dlg(this);
    if (dlg.exec() == QDialog::Accepted) Memo_Tel->setPlainText(dlg.Memo1->toPlainText().trimmed());
}

// ---- log page ---------------------------------------------------------------------------------

void TF_SMS::queryLog()
{
    // In year-month-day form with fixed width, texts compare in the same order as the dates, which
    // the range condition depends on.
    const QString from = Date_From->date().toString(QStringLiteral("yyyy-MM-dd"));
    // the period as a range of the stored texts: the whole of the last day is before its next day
    QString sql = QStringLiteral("select id, Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record where Date_Time>=%1 and Date_Time<%2")
                      .arg(U_Public::QuotedStr(from), U_Public::QuotedStr(Date_To->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));
    const QString cond = Edit_Log->text().trimmed();
    if (!cond.isEmpty()) {
        const QString like = U_Public::LikeStr(cond) + U_Public::LikeEscape;
        sql += QStringLiteral(" and (Tel like %1 or nr like %1)").arg(like);
    }
    tp::BusyCursor busy;
    // Sorts by descending id, so First lands on the record with the highest one.
    if (U_Public::Select_SQL(sql + QStringLiteral(" order by id desc"), *CDS_log) && !CDS_log->IsEmpty()) CDS_log->First();
}

// Sets both dates for the chosen period, with today as the end, and queries right away. Item 0
// falls to the default branch, where from is already today.
void TF_SMS::setLogPeriod(int item)
{
    const QDate today = QDate::currentDate();
    QDate from = today;
    switch (item) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this reaches the Monday of the current
    // week: Wednesday is 3, and 1 - 3 goes back two days.
    case 1: from = today.addDays(1 - today.dayOfWeek()); break;
    case 2: from = QDate(today.year(), today.month(), 1); break;
    case 3: from = QDate(today.year(), 1, 1); break;
    // The period for all records is a range with a fixed start, so an entry dated before that day
    // stays outside it.
    case 4: from = QDate(2000, 1, 1); break;
    default: break;
    }
    Date_From->setDate(from);
    Date_To->setDate(today);
    queryLog();
}

void TF_SMS::exportLog() { U_Public::SaveExcel(DBGridEh_log); }

// The statement takes no parameters, so the dates and the search text on the page do not limit
// what is cleared.
void TF_SMS::clearLog()
{
    if (!tp::Msg::Question(QStringLiteral("是否要清除所有的短信记录?"))) return;
    tp::BusyCursor busy;
    if (!U_Public::Exec_SQL(tp::Statements::members::smsLogClear, {})) return;
    // Reached only after the statement succeeded, so the grid does not look empty while the
    // records still exist. EmptyDataSet is skipped if no log query has opened the dataset yet.
    if (CDS_log->Active()) CDS_log->EmptyDataSet();
}

// ---------------------------------------------------------------------------------------------

TF_SMS_Pass::TF_SMS_Pass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS_Pass"));
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);
    auto* g = new QGridLayout(this);
    Edit_Old = named(new QLineEdit(this), "Edit_Old");
    Edit_New = named(new QLineEdit(this), "Edit_New");
    Edit_Confirm = named(new QLineEdit(this), "Edit_Confirm");
    for (QLineEdit* e : {Edit_Old, Edit_New, Edit_Confirm}) e->setEchoMode(QLineEdit::Password);
    g->addWidget(tp::ui::caption(QStringLiteral("原始密码："), this), 0, 0);
    g->addWidget(Edit_Old, 0, 1);
    g->addWidget(tp::ui::caption(QStringLiteral("新密码："), this), 1, 0);
    g->addWidget(Edit_New, 1, 1);
    g->addWidget(tp::ui::caption(QStringLiteral("确认密码："), this), 2, 0);
    g->addWidget(Edit_Confirm, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("修改密码之前请先确认用户状态为已登录"), this), 3, 0, 1, 2);
    Btn_Ok = button(this, "Btn_Ok", QStringLiteral("确认修改"));
    Btn_Exit = button(this, "Btn_Exit", QStringLiteral("退出"));
    auto* row = new QHBoxLayout;
    row->addWidget(Btn_Ok);
    row->addWidget(Btn_Exit);
    g->addLayout(row, 4, 0, 1, 2);
    connect(Edit_Old, &QLineEdit::returnPressed, Edit_New, [this] { Edit_New->setFocus(); });
    connect(Edit_New, &QLineEdit::returnPressed, Edit_Confirm, [this] { Edit_Confirm->setFocus(); });
    connect(Edit_Confirm, &QLineEdit::returnPressed, this, &TF_SMS_Pass::confirm);
    connect(Btn_Ok, &QPushButton::clicked, this, &TF_SMS_Pass::confirm);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// The first failed check ends the method with the focus on the field to correct, and the service
// is called only when all checks have passed.
void TF_SMS_Pass::confirm()
{
    const QString old = Edit_Old->text().trimmed(), fresh = Edit_New->text().trimmed(), again = Edit_Confirm->text().trimmed();
    if (old.isEmpty()) {
        smsInfo(QStringLiteral("原始密码不能为空！"));
        Edit_Old->setFocus();
        return;
    }
    // Applies when both new fields are empty. If just one is, the comparison below reports the
    // difference.
    if (fresh.isEmpty() && again.isEmpty()) {
        smsInfo(QStringLiteral("新密码不能为空，请重新输入！"));
        Edit_New->setFocus();
        return;
    }
    if (fresh != again) {
        smsInfo(QStringLiteral("两次输入的密码不相同，请重新输入！"));
        Edit_New->setFocus();
        return;
    }
    // Compared with the password in U_Public, which login and an earlier change in this dialog
    // update, so a wrong old password is caught without a service call.
    if (old != U_Public::SMS_Pass) {
        smsInfo(QStringLiteral("原始密码不能正确，请重新输入！"));
        Edit_Old->setFocus();
        return;
    }
    int code = 0;
    {
        tp::BusyCursor busy;
        code = U_SMS::SMS_Xgmm(fresh);
    }
    if (code == 0) {
        smsInfo(QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！"));
        // The stored password follows only after the service has taken the new one, so a refused
        // change leaves the account row as it is.
        U_Public::Exec_SQL(tp::Statements::members::smsPassword, {fresh});
        // a second change in this run checks against the new password
        U_Public::SMS_Pass = fresh;
        // Only success closes the dialog; after an error it stays open with the input in place for
        // another try.
        accept();
    } else if (code == 10054) {
        smsInfo(QStringLiteral("用户还未登录，请先登录！"));
    } else {
        smsInfo(QStringLiteral("出现异常！请查询网络！"));
    }
}

// ---------------------------------------------------------------------------------------------

TF_SMS_Txt::TF_SMS_Txt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS_Txt"));
    setWindowTitle(QStringLiteral("导入手机号"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    Btn_File = button(this, "Btn_File", QStringLiteral("选择文件"));
    v->addWidget(Btn_File);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    v->addWidget(Memo1);
    Label_Count = smsLabel(this, "Label_Count", QStringLiteral("共有0个电话"));
    v->addWidget(Label_Count);
    v->addWidget(new QLabel(QStringLiteral("选择手机号之间的分隔符："), this));
    auto* row = new QHBoxLayout;
    const char* captions[5] = {"回车", "逗号(,)", "分号(;)", "空格( )", "其它"};
    // The position is the choice number handed to applySeparator, and otherSeparatorLeft relies on
    // the last one, index 4, being the free separator.
    for (int i = 0; i < 5; ++i) {
        Radio[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        Radio[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        row->addWidget(Radio[i]);
        connect(Radio[i], &QRadioButton::clicked, this, [this, i] { applySeparator(i); });
    }
    // setChecked does not emit clicked, so no split is attempted before a file is loaded.
    Radio[0]->setChecked(true);
    Edit_Other = named(new QLineEdit(this), "Edit_Other");
    row->addWidget(Edit_Other);
    v->addLayout(row);
    v->addWidget(new QLabel(QStringLiteral("您导入的文本文件中手机号之间是什么分隔的，系统会自动转换成回车。"), this));
    auto* buttons = new QHBoxLayout;
    Btn_Ok = button(this, "Btn_Ok", QStringLiteral("确定"));
    Btn_Exit = button(this, "Btn_Exit", QStringLiteral("退出"));
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Exit);
    v->addLayout(buttons);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label_Count->setText(smsPhoneCountText(Memo1->toPlainText())); });
    connect(Btn_File, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.txt (*.txt)"));
        if (!f.isEmpty()) loadFile(f);
    });
    // editingFinished comes with Enter or when the field loses the focus, so the text is not split
    // again on each key typed.
    connect(Edit_Other, &QLineEdit::editingFinished, this, &TF_SMS_Txt::otherSeparatorLeft);
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the whole file as UTF-8 and shows it unsplit. On an open error the memo and the text kept
// from an earlier file stay as they were.
bool TF_SMS_Txt::loadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        tp::Msg::Error(f.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    Memo1->setPlainText(text);
    // This copy is the source for the separator choices, which therefore do not depend on what the
    // memo currently shows.
    loaded = text.trimmed();
    return true;
}

// Starts from the loaded text each time, so choices replace one another: with "1,2;3" the comma
// gives "1" and "2;3", and a later semicolon gives "1,2" and "3". Edits made by hand in the memo
// are lost.
void TF_SMS_Txt::split(const QString& separator)
{
    QString t = loaded;
    // Replacing an empty string would insert a line break before each character, so an empty
    // separator leaves the text whole.
    if (!separator.isEmpty()) t.replace(separator, QStringLiteral("\n"));
    Memo1->setPlainText(t);
}

// Choice 0 means that the numbers already stand on lines of their own, so the loaded text is shown
// unchanged.
void TF_SMS_Txt::applySeparator(int choice)
{
    switch (choice) {
    case 0: Memo1->setPlainText(loaded); break;
    case 1: split(QStringLiteral(",")); break;
    case 2: split(QStringLiteral(";")); break;
    case 3: split(QStringLiteral(" ")); break;
    // The free separator is not known yet. The field gets the focus, and the split follows in
    // otherSeparatorLeft.
    default: Edit_Other->setFocus(); break;
    }
}

void TF_SMS_Txt::otherSeparatorLeft()
{
    // The field can also lose the focus while another separator is chosen, and then nothing may
    // change. If the user leaves it by clicking another radio button, that button's split starts
    // again from the loaded text and replaces this one.
    if (Radio[4]->isChecked()) split(Edit_Other->text());
}

// ---------------------------------------------------------------------------------------------

struct TF_SMS_Excel::Book {
    // Book is reached only through the pointer m_book, so the reader type is needed in this source
    // file alone.
    tp::SpreadsheetReader reader;
};

TF_SMS_Excel::TF_SMS_Excel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS_Excel"));
    setWindowTitle(QStringLiteral("导入手机号"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    Btn_File = button(this, "Btn_File", QStringLiteral("选择文件"));
    v->addWidget(Btn_File);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("选择的EXCEL文件中第"), this));
    Edit_Column = named(new QLineEdit(QStringLiteral("1"), this), "Edit_Column");
    // The validator lets 0 through, and the field may be empty while the user types; readColumn
    // ignores both.
    Edit_Column->setValidator(new QIntValidator(0, tp::SpreadsheetReader::MaxColumns, Edit_Column));
    row->addWidget(Edit_Column);
    row->addWidget(new QLabel(QStringLiteral("列为要导入的手机号"), this));
    v->addLayout(row);
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    v->addWidget(Memo1);
    Label_Count = smsLabel(this, "Label_Count", QStringLiteral("共有0个电话"));
    v->addWidget(Label_Count);
    auto* buttons = new QHBoxLayout;
    Btn_Ok = button(this, "Btn_Ok", QStringLiteral("确定"));
    Btn_Exit = button(this, "Btn_Exit", QStringLiteral("退出"));
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Exit);
    v->addLayout(buttons);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label_Count->setText(smsPhoneCountText(Memo1->toPlainText())); });
    connect(Btn_File, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.xls;*.xlsx (*.xls *.xlsx)"));
        if (!f.isEmpty()) openFile(f);
    });
    // Each change of the column number reads the open workbook again, so the user can try columns
    // without choosing the file anew. Before a file is open there is nothing to read.
    connect(Edit_Column, &QLineEdit::textChanged, this, [this] {
        if (m_book) readColumn();
    });
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog owns the open workbook. Deleting a null pointer has no effect, so no test is needed.
TF_SMS_Excel::~TF_SMS_Excel() { delete m_book; }

// Opens the new workbook completely before giving up the old one. If that fails, the earlier
// workbook and the numbers in the memo remain usable.
bool TF_SMS_Excel::openFile(const QString& fileName)
{
    auto* book = new Book;
    QString error;
    if (!book->reader.open(fileName, &error)) {
        delete book;
        tp::Msg::Box(QStringLiteral("打开EXCEL失败,错误信息:") + error, tp::Msg::CaptionQuestion, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    delete m_book;
    m_book = book;
    readColumn();
    return true;
}

// Copies one column into the memo, replacing what was there, edits by hand included. Rows and
// columns count from 1, and row 1 is read like the others.
void TF_SMS_Excel::readColumn()
{
    if (!m_book) return;
    const int column = Edit_Column->text().toInt();
    // An empty field converts to 0, so clearing it to type another number keeps the current list.
    if (column <= 0) return;
    QStringList lines;
    // Reading ends at the first blank cell, at the last row or at row 65535, whichever comes
    // first. With rows 1 to 3 filled, row 4 blank and row 5 filled, three numbers are taken.
    for (int row = 1; row <= 65535 && row <= m_book->reader.rowCount(); ++row) {
        const QString v = m_book->reader.cell(row, column).trimmed();
        if (v.isEmpty()) break;
        lines << v;
    }
    Memo1->setPlainText(lines.join(u'\n'));
}
