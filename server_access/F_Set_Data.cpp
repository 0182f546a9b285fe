/*
 * Asks for the server's address and port, tests them and stores them in SysSetup.ini. The save
 * button starts disabled and is enabled by a successful test, so the usual path is Enter through
 * both boxes, test, save. Saving ends in accept(); leaving in another way ends the program, which
 * done() sees to.
 */
#include "F_Set_Data.h"
#include "MsgService.h"
#include "U_Public_Net.h"
#include "protocol/IniFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it is null while no dialog exists.
TF_Set_Data* F_Set_Data = nullptr;

TF_Set_Data::TF_Set_Data(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Data"));
    setWindowTitle(QStringLiteral("数据库设置"));
    setModal(true);
    // the system menu and its close box only
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("服务器地址："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QStringLiteral("端口号："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);

    Button1 = new QPushButton(QStringLiteral("测试"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    Button3 = new QPushButton(QStringLiteral("退出"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Enter is bound per box below, never to a default button
    for (QPushButton* b : {Button1, Button2, Button3}) {
        // Push buttons in a QDialog are auto-default from the start, so without this Enter in a
        // box would also press one.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);

    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Data::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_Data::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    F_Set_Data = this;
}

TF_Set_Data::~TF_Set_Data()
{
    // A newer dialog may have taken over the pointer; then it is left alone.
    if (F_Set_Data == this) F_Set_Data = nullptr;
}

// accept(), reject(), Escape and the close box end here, so one override covers them. The base
// class closes the dialog before the program is told to exit.
void TF_Set_Data::done(int r)
{
    QDialog::done(r);
    if (r != QDialog::Accepted) U_Public::ExitProgram(0);
}

void TF_Set_Data::Button1Click()
{
    if (U_Public::Load_Server(Edit1->text().trimmed(), Edit2->text().trimmed())) {
        tp::Msg::Info(QStringLiteral("连接服务器成功！"));
        Button2->setEnabled(true);
    } else {
        // the failed test has closed the connection: saving now would leave the program unconnected
        Button2->setEnabled(false);
        tp::Msg::Info(QStringLiteral("连接服务器失败！"));
    }
}

void TF_Set_Data::Button2Click()
{
    const QString host = Edit1->text().trimmed();
    const QString port = Edit2->text().trimmed();
    // Blanks were trimmed, so a box holding just spaces counts as empty too.
    if (host.isEmpty()) {
        tp::Msg::Info(QStringLiteral("服务器地址不能为空！"));
        Edit1->setFocus();
        return;
    }
    if (port.isEmpty()) {
        tp::Msg::Info(QStringLiteral("端口号不能为空！"));
        Edit2->setFocus();
        return;
    }
    // A click cannot come from a disabled button; the test covers a direct call of the slot.
    if (!Button2->isEnabled()) return;
    tp::IniFile ini(U_Public::SettingsPath(QStringLiteral("SysSetup.ini")));
    ini.WriteString(QStringLiteral("user"), QStringLiteral("server_name"), host);
    ini.WriteString(QStringLiteral("user"), QStringLiteral("server_port"), port);
    // Comes after both writes, and the Accepted result makes done() skip the exit.
    accept();
}
