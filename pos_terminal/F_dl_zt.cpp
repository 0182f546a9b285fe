/*
 * Leads the operator from the choice of a server to a working session in four pages of one dialog,
 * and holds a shorter dialog for the next cashier. The account page is passed over when a default
 * account is found, and the refresh page comes up by itself only when the Update setting is on. A
 * refresh asked for there is merely noted and runs inside login, once the operator is accepted.
 * The steps share Net_zt, U_Public::Client_Database, U_Public::U_Name and the current rows of the
 * DM() data sets, so their order matters. TF_Login repeats the operator part and keeps the server
 * and account.
 */
#include "F_dl_zt.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pos {

// The download is plugged in from outside. It gets the six ticks in the order of the check boxes,
// the log and the progress bar, and returns success; while it is unset, login reports a requested
// refresh as failed.
std::function<bool(const bool[6], QPlainTextEdit*, QProgressBar*)> TF_dl_zt::updateClient;

// Indexed by Page, like the stacked pages, so the order here must follow the order in which the
// constructor adds them.
static const QString kCaptions[4] = {QStringLiteral("选择联网方式"), QStringLiteral("选择账套"), QStringLiteral("更新本地数据库"),
                                     QStringLiteral("登录")};

// Auto-default is off so that Return is not taken by a button; the event filters of both dialogs
// decide what Return does in each field.
static QPushButton* button(const QString& text, QWidget* parent, QLayout* layout)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// Builds the pages in the order of Page, because that value serves as the index into the stack,
// the captions, m_back and m_next. The first page has no back button. The setup values are filled
// in after all pages exist.
TF_dl_zt::TF_dl_zt(TForm1* form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(QStringLiteral("F_dl_zt"));
    U_Public::GetGUID();
    auto* top = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    top->addWidget(m_pages);

    // page 1: network mode
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        RadioButton_lw = new QRadioButton(QStringLiteral("使用联网状态(F5)"), w);
        RadioButton_dw = new QRadioButton(QStringLiteral("使用断网状态(F6)"), w);
        RadioButton_lw->setChecked(true);
        Label_note = new QLabel(QStringLiteral("单机版不支持断网收银功能！"), w);
        l->addWidget(RadioButton_lw);
        l->addWidget(RadioButton_dw);
        l->addWidget(Label_note);
        auto* g = new QGroupBox(QStringLiteral("联网状态配置"), w);
        auto* gl = new QVBoxLayout(g);
        gl->addWidget(new QLabel(QStringLiteral("服务器名称(F7)："), g));
        Edit_server = new QLineEdit(g);
        gl->addWidget(Edit_server);
        gl->addWidget(new QLabel(QStringLiteral("服务端口号(F8)："), g));
        Edit_port = new QLineEdit(g);
        // The validator does not rule out an empty field, so nextFromNet checks for that itself.
        Edit_port->setValidator(new QIntValidator(0, 65535, Edit_port));
        gl->addWidget(Edit_port);
        auto* bl = new QHBoxLayout;
        m_test = button(QStringLiteral("测试连接(F9)"), g, bl);
        gl->addLayout(bl);
        l->addWidget(g);
        auto* nav = new QHBoxLayout;
        m_next[0] = button(QStringLiteral("下一步(F4)"), w, nav);
        auto* quit = button(QStringLiteral("退出(Esc)"), w, nav);
        l->addLayout(nav);
        m_pages->addWidget(w);
        // The off-line choice disables the whole server group. Its fields and the test button then
        // report themselves disabled, which keyPressEvent relies on for F7 to F9.
        connect(RadioButton_lw, &QRadioButton::toggled, g, &QWidget::setEnabled);
        connect(m_test, &QPushButton::clicked, this, &TF_dl_zt::testConnection);
        connect(m_next[0], &QPushButton::clicked, this, &TF_dl_zt::nextFromNet);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        Edit_server->installEventFilter(this);
        Edit_port->installEventFilter(this);
    }
    // page 2: account set
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        DBGridEh_zt = new DBGridEh(w);
        // The grid shows the shared account set, so the row under its cursor is the row
        // takeAccount reads.
        DBGridEh_zt->setDataSet(&DM().CDS_Account);
        DBGridEh_zt->addColumn(QStringLiteral("DB_Name"), QStringLiteral("账套名称"));
        DBGridEh_zt->addColumn(QStringLiteral("S_Name"), QStringLiteral("数据库名称"));
        DBGridEh_zt->addColumn(QStringLiteral("ztbz"), QStringLiteral("默认账套"));
        DBGridEh_zt->addColumn(QStringLiteral("DB_Bz"), QStringLiteral("账套备注"));
        DBGridEh_zt->setReadOnly(true);
        l->addWidget(DBGridEh_zt);
        l->addWidget(new QLabel(QStringLiteral("请在账套列表中用光标选择您要管理的账套，如果您没有\n选择，系统默认为选择第一套。"), w));
        auto* nav = new QHBoxLayout;
        m_back[1] = button(QStringLiteral("上一步(F3)"), w, nav);
        m_next[1] = button(QStringLiteral("下一步(F4)"), w, nav);
        auto* quit = button(QStringLiteral("退出(Esc)"), w, nav);
        l->addLayout(nav);
        m_pages->addWidget(w);
        connect(m_back[1], &QPushButton::clicked, this, &TF_dl_zt::back);
        connect(m_next[1], &QPushButton::clicked, this, &TF_dl_zt::nextFromAccount);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        connect(DBGridEh_zt, &QAbstractItemView::doubleClicked, this, &TF_dl_zt::nextFromAccount);
        DBGridEh_zt->installEventFilter(this);
    }
    // page 3: refresh
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        const char* groups[6] = {"商品基本信息", "商品库存数量", "会员信息", "操作员信息", "仓库信息", "会员类型"};
        auto* gl = new QHBoxLayout;
        // The index of a box is also its index in m_refreshGroups and in the array given to
        // updateClient; a reordering has to be made in all of them.
        for (int i = 0; i < 6; ++i) {
            CheckBox_groups[i] = new QCheckBox(QString::fromUtf8(groups[i]), w);
            CheckBox_groups[i]->setChecked(true);
            gl->addWidget(CheckBox_groups[i]);
        }
        l->addLayout(gl);
        Memo_log = new QPlainTextEdit(w);
        Memo_log->setReadOnly(true);
        l->addWidget(Memo_log);
        ProgressBar = new QProgressBar(w);
        l->addWidget(ProgressBar);
        auto* bl = new QHBoxLayout;
        m_start = button(QStringLiteral("开始更新数据(F5)"), w, bl);
        m_skip = button(QStringLiteral("跳过本次更新(F4)"), w, bl);
        l->addLayout(bl);
        CheckBox_noUpdate = new QCheckBox(QStringLiteral("我不使用断网状态，以后不需要更新数据(F6)"), w);
        l->addWidget(CheckBox_noUpdate);
        auto* nav = new QHBoxLayout;
        m_back[2] = button(QStringLiteral("上一步(F3)"), w, nav);
        m_next[2] = button(QStringLiteral("下一步(F4)"), w, nav);
        auto* quit = button(QStringLiteral("退出(Esc)"), w, nav);
        l->addLayout(nav);
        m_pages->addWidget(w);
        connect(m_start, &QPushButton::clicked, this, &TF_dl_zt::startRefresh);
        // Skip and next do the same: they go on without setting m_refreshPending, which only
        // startRefresh sets.
        connect(m_skip, &QPushButton::clicked, this, &TF_dl_zt::gotoLogin);
        connect(m_next[2], &QPushButton::clicked, this, &TF_dl_zt::gotoLogin);
        connect(m_back[2], &QPushButton::clicked, this, &TF_dl_zt::back);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        // The box is the reverse of the setting: ticked stores Update as false. It is written at
        // once, not when the dialog closes.
        connect(CheckBox_noUpdate, &QCheckBox::toggled, this, [](bool on) {
            U_Public::SysSetupIni().WriteBool(QStringLiteral("POS"), QStringLiteral("Update"), !on);
        });
    }
    // page 4: log-in
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->addWidget(new QLabel(QStringLiteral("用户名称："), w));
        ComboBox_czy = new QComboBox(w);
        ComboBox_czy->setEditable(true);
        l->addWidget(ComboBox_czy);
        l->addWidget(new QLabel(QStringLiteral("用户密码："), w));
        Edit_pass = new QLineEdit(w);
        Edit_pass->setEchoMode(QLineEdit::Password);
        l->addWidget(Edit_pass);
        l->addWidget(new QLabel(QStringLiteral("请选择或输入用户名称和密码,默认密码为空."), w));
        Label_status = new QLabel(w);
        l->addWidget(Label_status);
        // The link leads nowhere; QLabel needs an anchor in its text to emit linkActivated.
        Label_update = new QLabel(QStringLiteral("<a href=\"#\">更新本地数据库</a>"), w);
        l->addWidget(Label_update);
        auto* nav = new QHBoxLayout;
        m_back[3] = button(QStringLiteral("上一步(F3)"), w, nav);
        m_next[3] = button(QStringLiteral("登录(F4)"), w, nav);
        auto* quit = button(QStringLiteral("退出(Esc)"), w, nav);
        l->addLayout(nav);
        m_pages->addWidget(w);
        connect(m_back[3], &QPushButton::clicked, this, &TF_dl_zt::back);
        connect(m_next[3], &QPushButton::clicked, this, &TF_dl_zt::login);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        connect(Label_update, &QLabel::linkActivated, this, [this] { showPage(PageRefresh); });
        connect(ComboBox_czy, &QComboBox::currentIndexChanged, this, &TF_dl_zt::showBranch);
        ComboBox_czy->installEventFilter(this);
        Edit_pass->installEventFilter(this);
    }

    U_Public::SetDBGrid(this);
    const int ver = softVer();
    // the same server as the back office's unless this terminal has been pointed elsewhere
    QString server, port;
    configuredServer(server, port);
    // From 2 on, both network modes are offered and the server can be edited. At 1 the off-line
    // mode is disabled and the server is fixed to this machine, with the configured port. Below 1
    // the off-line mode is disabled too, and the hosted server with port 8016 is filled in.
    if (ver >= 2) {
        RadioButton_dw->setEnabled(true);
        Label_note->hide();
        Edit_server->setText(server);
        Edit_port->setText(port);
    } else {
        RadioButton_dw->setEnabled(false);
        Label_note->show();
        if (ver == 1) {
            Edit_server->setText(QStringLiteral("127.0.0.1"));
            Edit_server->setEnabled(false);
            Edit_port->setText(port);
        } else {
            Edit_server->setText(hostedServer());
            Edit_port->setText(QStringLiteral("8016"));
        }
    }
    showPage(PageNet);
}

int TF_dl_zt::page() const { return m_pages->currentIndex(); }

// Pages are switched through this method only, which keeps the window title in step with the page.
void TF_dl_zt::showPage(Page p)
{
    m_pages->setCurrentIndex(p);
    setWindowTitle(kCaptions[p]);
}

// Tries the fields as typed and only reports; the page stays, and the values are stored later by
// afterConnected.
void TF_dl_zt::testConnection()
{
    startLocalServer(Edit_server->text().trimmed(), Edit_port->text().trimmed());
    const bool ok = U_Public::Load_Server(Edit_server->text().trimmed(), Edit_port->text().trimmed());
    tp::Msg::Info(ok ? QStringLiteral("连接服务器成功！") : QStringLiteral("连接服务器失败！"));
}

// Runs once either mode is ready, on-line or off-line, and stores the server fields in both cases.
void TF_dl_zt::afterConnected()
{
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString(QStringLiteral("Server"), QStringLiteral("S_Name"), Edit_server->text());
    ini.WriteString(QStringLiteral("Server"), QStringLiteral("S_Port"), Edit_port->text());
    {
        // setChecked would otherwise fire the toggled handler, which writes the setting. Without
        // the key the read gives false and the box appears ticked; showing that must not create
        // the key.
        const QSignalBlocker block(CheckBox_noUpdate);
        CheckBox_noUpdate->setChecked(!ini.ReadBool(QStringLiteral("POS"), QStringLiteral("Update"), false));
    }
    // back reads this visibility to decide where the log-in page returns to.
    Label_update->setVisible(offlineAllowed());
}

// Read afresh at each call, so a change made on the refresh page counts the next time. Without the
// key no refresh page is put in between.
static bool updateWanted() { return U_Public::SysSetupIni().ReadBool(QStringLiteral("POS"), QStringLiteral("Update"), false); }

// Both fields are required before the mode is looked at, so the off-line way needs them filled
// too. Each failure returns with the page unchanged, so the operator can correct the entry and try
// again.
void TF_dl_zt::nextFromNet()
{
    if (Edit_server->text().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入服务器名称"), tp::Msg::CaptionQuestion);
        Edit_server->setFocus();
        return;
    }
    if (Edit_port->text().trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入端口号"), tp::Msg::CaptionQuestion);
        Edit_port->setFocus();
        return;
    }
    if (RadioButton_lw->isChecked()) {
        // The address is set again here, so that this version connects to its own machine whatever
        // the field holds.
        if (softVer() == 1) Edit_server->setText(QStringLiteral("127.0.0.1"));
        startLocalServer(Edit_server->text().trimmed(), Edit_port->text().trimmed());
        Net_zt = Online;
        if (!U_Public::Load_Server(Edit_server->text().trimmed(), Edit_port->text().trimmed())) {
            tp::Msg::Info(QStringLiteral("连接服务器失败！"));
            return;
        }
        afterConnected();
        tp::ClientDataSet& acc = DM().CDS_Account;
        Select_Account(acc);
        // Record numbers count from 1 here, so 0 or less means that no default account was found.
        const int row = defaultAccountRow(acc);
        if (row > 0) {
            // The row must be current before takeAccount, which reads the fields of the current
            // row.
            acc.setRecNo(row);
            takeAccount();
            if (updateWanted()) showPage(PageRefresh);
            else gotoLogin();
        } else {
            // Puts the cursor on the first account, which makes good the page's promise that the
            // first is taken if none is chosen.
            if (acc.Active() && !acc.IsEmpty()) acc.First();
            showPage(PageAccount);
            DBGridEh_zt->setFocus();
        }
        return;
    }
    // The off-line mode has to be allowed and the local database has to open before Net_zt
    // changes; otherwise the earlier mode stays in force.
    if (!offlineAllowed()) return;
    QString result;
    if (!Conn_ClientADO(result)) {
        tp::Msg::Info(result);
        return;
    }
    Net_zt = Offline;
    afterConnected();
    if (updateWanted()) showPage(PageRefresh);
    else gotoLogin();
}

// Turns the current account row into the session's database name. It runs before gotoLogin, so the
// account is settled when the operators are loaded. Without a main form only the status pane is
// left out.
void TF_dl_zt::takeAccount()
{
    tp::ClientDataSet& acc = DM().CDS_Account;
    U_Public::Client_Database = acc.FieldByName(QStringLiteral("S_Name")).AsString();
    if (m_form) m_form->setStatusPane(TForm1::PaneAccount, QStringLiteral("当前账套：") + acc.FieldByName(QStringLiteral("DB_Name")).AsString());
}

void TF_dl_zt::nextFromAccount()
{
    tp::ClientDataSet& acc = DM().CDS_Account;
    // Guards takeAccount, which needs an open set with a real current row.
    if (!acc.Active() || acc.IsEmpty() || acc.RecNo() < 1) {
        tp::Msg::Info(QStringLiteral("没有可供选择的账套！"));
        return;
    }
    takeAccount();
    if (updateWanted()) showPage(PageRefresh);
    else gotoLogin();
}

// Downloads nothing yet. The ticks are copied, so changing a box afterwards has no effect unless
// the button is pressed again; login does the work when the operator has been accepted.
void TF_dl_zt::startRefresh()
{
    for (int i = 0; i < 6; ++i) m_refreshGroups[i] = CheckBox_groups[i]->isChecked();
    m_refreshPending = true;
    Memo_log->appendPlainText(QStringLiteral("将在操作员登录后更新数据。"));
    gotoLogin();
}

void TF_dl_zt::showBranch()
{
    // locateOperator also moves CDS_Czy to the operator, and the branch name is read from that
    // row. For a name that is not found the label keeps its text.
    if (!locateOperator(ComboBox_czy->currentText())) return;
    Label_status->setText(QStringLiteral("所属分店：") + DM().CDS_Czy.FieldByName(QStringLiteral("Chain_Name")).AsString());
}

void TF_dl_zt::gotoLogin()
{
    {
        // Filling the list would fire currentIndexChanged and run showBranch on a half-loaded box.
        const QSignalBlocker block(ComboBox_czy);
        Load_Czy(ComboBox_czy);
    }
    if (ComboBox_czy->count() > 0) {
        ComboBox_czy->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits nothing when the first entry is already
        // current.
        showBranch();
    }
    showPage(PageLogin);
    Edit_pass->setFocus();
}

void TF_dl_zt::back()
{
    switch (page()) {
    case PageAccount: showPage(PageNet); break;
    case PageRefresh: showPage(PageAccount); break;
    // isHidden tells whether the label itself was hidden, whatever the state of its parents. With
    // the link hidden the way back leads to the network page, since the refresh page is then not
    // offered.
    case PageLogin: showPage(!Label_update->isHidden() ? PageRefresh : PageNet); break;
    default: break;
    }
}

void TF_dl_zt::step(const QString& caption)
{
    Label_status->setText(caption);
    // The label is repainted between steps that block the event loop. User input is held back, so
    // no second click can start login again or close the dialog half-way.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Shared by both log-in dialogs. It tells an empty name from an unknown one and puts the focus
// back on the box; on success CDS_Czy stands on the operator's row.
bool checkOperatorChoice(QComboBox* box)
{
    const QString name = box->currentText();
    if (name.isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择要登录的操作员！"));
        box->setFocus();
        return false;
    }
    if (!locateOperator(name)) {
        tp::Msg::Info(QStringLiteral("用户名不存在，请重新输入！"));
        box->setFocus();
        return false;
    }
    return true;
}

// The order counts: name and password first, then U_Name and Czy_dl, then a noted refresh, and
// last the rights and lists. Until Czy_dl succeeds each failure returns to the page, and accept is
// reached only at the end.
void TF_dl_zt::login()
{
    if (!checkOperatorChoice(ComboBox_czy)) return;
    const QString name = ComboBox_czy->currentText();
    if (!verifyOperatorPassword(name, Edit_pass->text())) {
        Edit_pass->setFocus();
        return;
    }
    locateOperator(name);
    U_Public::U_Name = name;
    if (!Czy_dl()) return;
    if (m_refreshPending) {
        // Cleared before the run, so one request leads to one download. A failed download is
        // reported but does not stop the log-in.
        m_refreshPending = false;
        step(QStringLiteral("正在更新数据..."));
        const bool ok = updateClient ? updateClient(m_refreshGroups, Memo_log, ProgressBar) : false;
        tp::Msg::Info(ok ? QStringLiteral("更新完成！") : QStringLiteral("更新数据时出现错误，请查看日志！"));
    }
    step(QStringLiteral("正在设置权限..."));
    // The operator's row is made current again before the rights are set, as the download may have
    // left the cursor elsewhere.
    locateOperator(name);
    Set_Czy_Qx();
    step(QStringLiteral("正在加载仓库..."));
    if (m_form) Get_Ware(m_form->AdvComboBox_ck);
    step(QStringLiteral("正在加载参数..."));
    Load_Sys(m_form);
    step(QStringLiteral("正在加载员工..."));
    if (m_form && Load_Ygxx(m_form->ComboBox_jbr)) {
        // The blank entry stands first, so no handler is chosen by accident: A, B becomes "", A, B
        // with the blank selected. A default handler in u_mryg then replaces it.
        m_form->ComboBox_jbr->insertItem(0, QString());
        m_form->ComboBox_jbr->setCurrentIndex(0);
        if (!u_mryg.isEmpty()) m_form->ComboBox_jbr->setCurrentText(u_mryg);
    }
    step(QStringLiteral("正在验证用户信息..."));
    if (Net_zt == Online) SMS_dl(m_form);
    accept();
}

void TF_dl_zt::keyPressEvent(QKeyEvent* e)
{
    const int p = page();
    // Ignores a missing or disabled button, so a key does no more than a mouse click could.
    auto press = [](QAbstractButton* b) { if (b && b->isEnabled()) b->click(); };
    switch (e->key()) {
    case Qt::Key_Escape: reject(); return;
    // Guarded by page because m_back has no button for the first one.
    case Qt::Key_F3: if (p != PageNet) press(m_back[p]); return;
    case Qt::Key_F4: press(m_next[p]); return;
    // F5 and F6 have two meanings: on the network page they choose the mode, on the refresh page
    // they start the download and toggle the no-update box. On the other pages they are swallowed.
    case Qt::Key_F5:
        if (p == PageNet && RadioButton_lw->isEnabled()) RadioButton_lw->setChecked(true);
        if (p == PageRefresh) press(m_start);
        return;
    case Qt::Key_F6:
        if (p == PageNet && RadioButton_dw->isEnabled()) RadioButton_dw->setChecked(true);
        if (p == PageRefresh) CheckBox_noUpdate->toggle();
        return;
    // The enabled test covers both the server field fixed by the version and the whole group
    // disabled in off-line mode.
    case Qt::Key_F7: if (p == PageNet && Edit_server->isEnabled()) Edit_server->setFocus(); return;
    case Qt::Key_F8: if (p == PageNet && Edit_port->isEnabled()) Edit_port->setFocus(); return;
    case Qt::Key_F9: if (p == PageNet && m_test->isEnabled()) m_test->click(); return;
    default: QDialog::keyPressEvent(e);
    }
}

bool TF_dl_zt::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Return walks through the fields: server, port, next button; operator, password, log-in;
        // in the account grid it takes the row. Returning true keeps the dialog from handling the
        // key again.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == Edit_server) { Edit_port->setFocus(); return true; }
            if (o == Edit_port) { m_next[0]->setFocus(); return true; }
            if (o == ComboBox_czy) { Edit_pass->setFocus(); return true; }
            if (o == Edit_pass) { login(); return true; }
            if (o == DBGridEh_zt) { nextFromAccount(); return true; }
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- the next cashier's log-in -----------------------------------------------------------------------

TF_Login::TF_Login(TForm1* form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("用户名称："), this));
    ComboBox_czy = new QComboBox(this);
    ComboBox_czy->setEditable(true);
    l->addWidget(ComboBox_czy);
    l->addWidget(new QLabel(QStringLiteral("用户密码："), this));
    Edit_pass = new QLineEdit(this);
    Edit_pass->setEchoMode(QLineEdit::Password);
    l->addWidget(Edit_pass);
    Label_status = new QLabel(this);
    l->addWidget(Label_status);
    auto* nav = new QHBoxLayout;
    auto* ok = button(QStringLiteral("登录"), this, nav);
    auto* cancel = button(QStringLiteral("取消"), this, nav);
    l->addLayout(nav);
    connect(ok, &QPushButton::clicked, this, &TF_Login::login);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Moves CDS_Czy to the operator in the box and shows the branch from that row; an unknown name
    // changes nothing.
    auto branch = [this] {
        if (locateOperator(ComboBox_czy->currentText()))
            Label_status->setText(QStringLiteral("所属分店：") + DM().CDS_Czy.FieldByName(QStringLiteral("Chain_Name")).AsString());
    };
    tp::ClientDataSet& czy = DM().CDS_Czy;
    // The names come from the operator set already in memory, without a new load; if it is closed
    // the list stays empty and a name can still be typed.
    if (czy.Active())
        for (czy.First(); !czy.Eof(); czy.Next()) ComboBox_czy->addItem(czy.FieldByName(QStringLiteral("U_Name")).AsString());
    if (ComboBox_czy->count() > 0) ComboBox_czy->setCurrentIndex(0);
    // The loop above has left the cursor at the end, so this call puts it on the first operator.
    // The signal is connected only afterwards, which keeps the filling from triggering it.
    branch();
    connect(ComboBox_czy, &QComboBox::currentIndexChanged, this, branch);
    ComboBox_czy->installEventFilter(this);
    Edit_pass->installEventFilter(this);
}

void TF_Login::login()
{
    if (!checkOperatorChoice(ComboBox_czy)) return;
    const QString name = ComboBox_czy->currentText();
    if (!verifyOperatorPassword(name, Edit_pass->text())) {
        Edit_pass->setFocus();
        return;
    }
    // Czy_dl runs with the new name already set. If it refuses, the earlier cashier's name is put
    // back, so the running session keeps its operator.
    const QString before = U_Public::U_Name;
    U_Public::U_Name = name;
    if (!Czy_dl()) {
        U_Public::U_Name = before;
        return;
    }
    locateOperator(name);
    Set_Czy_Qx();
    if (m_form) {
        // Get_Ware refills the list, so the chosen warehouse is remembered by its text. With B
        // chosen, a new list C, B selects index 1; a new list A, C lacks it and selects 0; an
        // empty list gives -1.
        const QString ware = m_form->AdvComboBox_ck->currentText();
        if (Get_Ware(m_form->AdvComboBox_ck)) {
            const int i = m_form->AdvComboBox_ck->findText(ware);
            m_form->AdvComboBox_ck->setCurrentIndex(i >= 0 ? i : (m_form->AdvComboBox_ck->count() > 0 ? 0 : -1));
        }
        if (!u_mryg.isEmpty()) m_form->ComboBox_jbr->setCurrentText(u_mryg);
    }
    // The log-in time is taken only after the change of cashier has succeeded; a refused attempt
    // leaves the earlier time.
    DLsj = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    accept();
}

bool TF_Login::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Return goes from the name to the password and from there logs in; the buttons do not
        // react to it by default, so this is what makes the key work.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == ComboBox_czy) { Edit_pass->setFocus(); return true; }
            if (o == Edit_pass) { login(); return true; }
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace pos
