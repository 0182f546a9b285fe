/*
 * Holds two dialogs that tie the terminal's local data to the server. The first turns six check
 * boxes into the flags of a download, hands its memo and progress bar to Update_Client, and
 * refuses to start again or close while a download runs. The second tests or switches the working
 * mode held in Net_zt, which changes only after the chosen database has answered. Going from
 * off-line to on-line also needs an account set and a server login, and a failure there is rolled
 * back.
 */
#include "F_Update_Server.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "U_Update_Client.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/U_Public_Setup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pos {


// ---- download -------------------------------------------------------------------------------------

TF_Update_Server::TF_Update_Server(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Update_Server"));
    setWindowTitle(QStringLiteral("下载服务器数据"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("选择下面要更新的内容"), this);
    auto* grid = new QGridLayout(box);
    // The order is a contract with start(), which reads the boxes by index. Index 4, for example,
    // is the warehouse box: it is named CheckBox5, sits in row 1, column 1, and becomes g.ckxx.
    const char* captions[6] = {"商品基本信息", "商品库存数量", "会员信息", "操作员信息", "仓库信息", "会员类型"};
    for (int i = 0; i < 6; ++i) {
        CheckBox[i] = new QCheckBox(QString::fromUtf8(captions[i]), box);
        CheckBox[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        CheckBox[i]->setChecked(true);
        grid->addWidget(CheckBox[i], i / 3, i % 3);
    }
    root->addWidget(box);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    root->addWidget(Memo1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    root->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_start = tp::ui::button(this, "Button_start", QStringLiteral("开始下载(F5)"));
    Button_exit = tp::ui::button(this, "Button_exit", QStringLiteral("退出(F4)"));
    buttons->addWidget(Button_start);
    buttons->addWidget(Button_exit);
    root->addLayout(buttons);
    connect(Button_start, &QPushButton::clicked, this, &TF_Update_Server::start);
    // The slot is virtual, so this connection still reaches the override below and its check for a
    // running download.
    connect(Button_exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

// The guard keeps a second click or F5 from starting another download inside a running one. The
// inner block ends the busy cursor before the result message opens.
void TF_Update_Server::start()
{
    if (downloadRunning()) return;
    TUpdate_Client g;
    g.spxx = CheckBox[0]->isChecked();
    g.kcsl = CheckBox[1]->isChecked();
    g.hyxx = CheckBox[2]->isChecked();
    g.czy = CheckBox[3]->isChecked();
    g.ckxx = CheckBox[4]->isChecked();
    g.hylx = CheckBox[5]->isChecked();
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Update_Client(g, Memo1, ProgressBar1, mainForm());
    }
    tp::Msg::Info(ok ? QStringLiteral("更新完成！") : QStringLiteral("更新数据时出现错误，请查看日志！"));
}

void TF_Update_Server::keyPressEvent(QKeyEvent* e)
{
    // Only bare keys are taken; combinations such as Alt+F4 go on to the base class.
    if (e->modifiers() == Qt::NoModifier) {
        if (e->key() == Qt::Key_F5) { Button_start->click(); return; }
        if (e->key() == Qt::Key_F4) { reject(); return; }
    }
    QDialog::keyPressEvent(e);
}

// The exit button, F4, Esc and the window's close button all come through here, so this one check
// holds the dialog open during a download.
void TF_Update_Server::reject()
{
    if (downloadRunning()) return; // the run owns the download's connection until it ends
    QDialog::reject();
}

// ---- network state --------------------------------------------------------------------------------

TF_Net_ZT::TF_Net_ZT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Net_ZT"));
    setWindowTitle(QStringLiteral("切换网络状态"));
    auto* root = new QVBoxLayout(this);
    RadioButton_lw = new QRadioButton(QStringLiteral("使用联网状态(F1)"), this);
    RadioButton_lw->setObjectName(QStringLiteral("RadioButton_lw"));
    RadioButton_dw = new QRadioButton(QStringLiteral("使用断网状态(F2)"), this);
    RadioButton_dw->setObjectName(QStringLiteral("RadioButton_dw"));
    root->addWidget(RadioButton_lw);
    root->addWidget(RadioButton_dw);
    (Net_zt == Offline ? RadioButton_dw : RadioButton_lw)->setChecked(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_test = tp::ui::button(this, "Button_test", QStringLiteral("测试连接(F3)"));
    Button_ok = tp::ui::button(this, "Button_ok", QStringLiteral("确定(F4)"));
    buttons->addWidget(Button_test);
    buttons->addWidget(Button_ok);
    root->addLayout(buttons);
    connect(Button_test, &QPushButton::clicked, this, &TF_Net_ZT::testConnection);
    connect(Button_ok, &QPushButton::clicked, this, &TF_Net_ZT::confirm);
}

// Shared by the test and by confirm(), so both try the same configured server in the same way. It
// leaves Net_zt alone; only confirm() changes the mode.
bool TF_Net_ZT::connectServer()
{
    tp::BusyCursor busy;
    QString server, port;
    configuredServer(server, port);
    return U_Public::Load_Server(server, port);
}

void TF_Net_ZT::testConnection()
{
    if (RadioButton_lw->isChecked()) {
        tp::Msg::Info(connectServer() ? QStringLiteral("连接服务器成功！") : QStringLiteral("连接服务器失败！"));
        return;
    }
    QString result;
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Conn_ClientADO(result);
    }
    tp::Msg::Info(ok ? QStringLiteral("连接本地数据库成功！") : QStringLiteral("连接本地数据库失败！"));
}

// On-line, any failure returns early with the dialog still open and Net_zt unchanged, so the
// cashier can retry or pick the other mode. A terminal that is already on-line only has to reach
// the server again; the account set and login steps are skipped.
void TF_Net_ZT::confirm()
{
    if (RadioButton_lw->isChecked()) {
        if (!connectServer()) {
            tp::Msg::Info(QStringLiteral("连接服务器失败！"));
            return;
        }
        if (Net_zt == Offline) {
            // after an off-line start nothing chose an account set or logged the cashier in on the
            // server: both happen now, or the terminal stays off-line; the account set is the one
            // the local data came from when the file records it
            QString source;
            // The recorded source is optional: if the local database is closed or reading it
            // throws, source stays empty and the switch carries on.
            try {
                if (workingDb().isOpen()) source = localSource(workingDb());
            } catch (const tp::Exception&) {
            }
            // Taken before the account set is chosen, so that a failed choice or login can put the
            // old name back.
            const QString before = U_Public::Client_Database;
            QString message;
            bool ok = Select_Account_Update(0, message, mainForm(), source);
            if (ok) {
                // Login runs only once an account set is chosen, and both steps share message.
                // After success a non-empty text is shown as a notice; after failure it becomes
                // the error, with a general text when it is empty.
                ok = serverLogin(message, true);
                if (ok && !message.isEmpty()) tp::Msg::Info(message);
            }
            if (!ok) {
                // Undoes the half-made switch: the old database name returns and the server
                // connection is closed, while Net_zt is still Offline.
                U_Public::Client_Database = before;
                U_Public::Con1().close();
                tp::Msg::Info(message.isEmpty() ? QStringLiteral("连接服务器失败！") : message);
                return;
            }
        }
        // Set last, once the connection and, coming from off-line, the login have succeeded.
        Net_zt = Online;
        accept();
        return;
    }
    QString result;
    bool ok;
    {
        tp::BusyCursor busy;
        ok = Conn_ClientADO(result);
    }
    // The mode moves to Offline only if the local database opens; otherwise it keeps its value.
    // The dialog closes with Accepted in both cases, so the outcome has to be read from Net_zt,
    // not from the dialog result.
    if (ok) Net_zt = Offline;
    else tp::Msg::Info(QStringLiteral("连接本地数据库失败！"));
    accept();
}

// F1 and F2 only move the choice; nothing is tested or switched until F3 or F4, which act on
// whichever option is checked at that moment.
void TF_Net_ZT::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_F1: RadioButton_lw->setChecked(true); RadioButton_lw->setFocus(); return;
        case Qt::Key_F2: RadioButton_dw->setChecked(true); RadioButton_dw->setFocus(); return;
        case Qt::Key_F3: Button_test->click(); return;
        case Qt::Key_F4: Button_ok->click(); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(e);
}

} // namespace pos
