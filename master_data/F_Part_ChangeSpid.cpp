/*
 * Modal dialog that shows one goods and sends its old and new codes to the server for renaming.
 * The opener must call fill before Save can run, because Save takes the old code back from the
 * text of Label_ID rather than from a member. Save accepts the dialog only when the server call
 * reports success. After an empty entry or a failed call the dialog stays open with the typed code
 * still in Edit1.
 */
#include "F_Part_ChangeSpid.h"

#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Part_ChangeSpid::TF_Part_ChangeSpid(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Part_ChangeSpid"));
    setWindowTitle(QStringLiteral("更换商品编号"));
    setModal(true);
    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* f = new QFormLayout(info);
    auto label = [info](const char* name) {
        auto* l = new QLabel(info);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label_ID = label("Label_ID");
    Label_Name = label("Label_Name");
    Label_Type = label("Label_Type");
    Label_Unit = label("Label_Unit");
    Label_Price = label("Label_Price");
    Label_Maker = label("Label_Maker");
    f->addRow(QStringLiteral("商品编号："), Label_ID);
    f->addRow(QStringLiteral("商品名称："), Label_Name);
    f->addRow(QStringLiteral("商品类型："), Label_Type);
    f->addRow(QStringLiteral("商品单位："), Label_Unit);
    f->addRow(QStringLiteral("零售价格："), Label_Price);
    f->addRow(QStringLiteral("生产厂商："), Label_Maker);

    auto* change = new QGroupBox(QStringLiteral("更换编号"), this);
    auto* c = new QFormLayout(change);
    Label_Old = new QLabel(change);
    Label_Old->setObjectName(QStringLiteral("Label_Old"));
    c->addRow(QStringLiteral("原始编号："), Label_Old);
    auto* note = new QLabel(QStringLiteral("输入新的商品编号，保存后数据库中所有原始的商品编号将会变为新的编号。"), change);
    note->setWordWrap(true);
    c->addRow(note);
    Edit1 = new QLineEdit(change);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    c->addRow(QStringLiteral("新的商品编号："), Edit1);
    // Enter in the field is the keyboard way to save; keyPressEvent below keeps the same key press
    // from also reaching the dialog's default button handling.
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Part_ChangeSpid::Save);

    Button1 = Picker::button(this, "Button1", QStringLiteral("保存"));
    Button2 = Picker::button(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_Part_ChangeSpid::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(change);
    v->addLayout(buttons);
}

void TF_Part_ChangeSpid::fill(const QString& code, const QString& name, const QString& type, const QString& unit,
                              const QString& price, const QString& maker)
{
    Label_ID->setText(code);
    Label_Name->setText(name);
    Label_Type->setText(type);
    Label_Unit->setText(unit);
    Label_Price->setText(price);
    Label_Maker->setText(maker);
    // Label_ID and Label_Old carry the same code, but only Label_ID is read by Save, so the two
    // must be filled together or the user would see one code and rename another.
    Label_Old->setText(code);
}

void TF_Part_ChangeSpid::Save()
{
    // Only the ends are trimmed: " A100 " is sent as "A100", and an entry of blanks counts as
    // empty and never reaches the server.
    const QString code = Edit1->text().trimmed();
    if (code.isEmpty()) {
        tp::Msg::Info(QStringLiteral("商品编码不能为空，请重新输入！"));
        Edit1->setFocus();
        return;
    }
    const QString old = Label_ID->text();
    if (U_Public::ServerCall(U_Public::PostingPrefix, [&](TServerMethods1Client& s) {
            return U_Public::Send(s, &TServerMethods1Client::Update_ChangeSpid, old, code, U_Public::U_Name);
        }))
        accept();
}

void TF_Part_ChangeSpid::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit passes Return on to its parent after emitting returnPressed, and QDialog would
    // answer it by clicking a default button, which could save twice or close the dialog. Other
    // keys, Esc among them, keep their QDialog meaning.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
