/*
 * Lets the operator named in AdvEdit1 replace the password. Save() first compares the two new
 * entries locally, then has the server verify the old password, and only then sends the change.
 * Each refusal leaves the dialog open for another try; it closes with accept() once the new
 * password is stored.
 */
#include "F_ChangePassword.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace U_Public;

TF_ChangePassword::TF_ChangePassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChangePassword"));
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    setModal(true);
    auto edit = [this](const char* name, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (password) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    AdvEdit1 = edit("AdvEdit1", false);
    // Display only: Save() takes the operator's name from this box, so it must be filled before
    // saving and not be editable.
    AdvEdit1->setEnabled(false);
    AdvEdit2 = edit("AdvEdit2", true);
    AdvEdit3 = edit("AdvEdit3", true);
    AdvEdit4 = edit("AdvEdit4", true);
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_ChangePassword::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit2, &QLineEdit::returnPressed, AdvEdit3, [this] { AdvEdit3->setFocus(); });
    connect(AdvEdit3, &QLineEdit::returnPressed, AdvEdit4, [this] { AdvEdit4->setFocus(); });
    // The last box hands the focus to the save button instead of calling Save() itself.
    connect(AdvEdit4, &QLineEdit::returnPressed, BitBtn1, [this] { BitBtn1->setFocus(); });

    auto* grid = new QGridLayout;
    const QStringList labels{QStringLiteral("当前操作员："), QStringLiteral("旧密码："), QStringLiteral("新密码："), QStringLiteral("确认密码：")};
    const QList<QLineEdit*> boxes{AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4};
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(boxes[i], i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
}

void TF_ChangePassword::Save()
{
    // passwords are taken as typed, as the login sends them
    const QString name = AdvEdit1->text();
    const QString next = AdvEdit3->text();
    // Compared before the server is asked, so a typing slip costs no call.
    if (next != AdvEdit4->text()) {
        tp::Msg::Info(QStringLiteral("新密码与确认密码不相同，请重新输入！"));
        AdvEdit3->setFocus();
        return;
    }
    int status = 0;
    QString localError;
    bool verified;
    {
        // The block ends the busy cursor before one of the message boxes below can open.
        tp::BusyCursor busy;
        const QString old = AdvEdit2->text();
        // The answer counts only as yes or no; the row that Yz_use fills is not read.
        verified = ServerCallQuiet(status, localError, [&](TServerMethods1Client& s) {
            tp::OleVariant row;
            return Send(s, &TServerMethods1Client::Yz_use, name, old, row);
        });
    }
    // Tested before verified, so a call that failed on this side is not reported to the operator
    // as a wrong old password.
    if (!localError.isEmpty()) {
        md::LocalError(localError);
        return;
    }
    if (!verified) {
        tp::Msg::Info(QStringLiteral("旧密码不正确，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    bool stored;
    {
        // the server checks the old password again and keeps the new one as its hash
        tp::BusyCursor busy;
        const QString old = AdvEdit2->text();
        stored = ServerCall(&TServerMethods1Client::Update_Pass, name, old, next);
    }
    // Without a stored password there is no success message, and the entries stay in place.
    if (!stored) return;
    tp::Msg::Info(QStringLiteral("密码修改完成！"));
    accept();
}
