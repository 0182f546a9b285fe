/*
 * Shows a member's phone number and a proposed message, lets the operator change both and hands
 * them to the SMS sender. The caller fills the dialog through the setters, then shows it. The
 * phone lives in two stacked widgets: the label is what is normally seen, and the edit box is what
 * gets sent, so each switch copies the text across. Pressing send checks the message first and
 * closes the dialog only when it passes.
 */
#include "F_Send_SMS.h"

#include "server_access/MsgService.h"
#include "U_Public_Setup.h"
#include "U_SMS.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// characters as the operator counts them (a character outside the basic plane is one)
int characters(const QString& s) { return int(s.toUcs4().size()); }

} // namespace

// Builds the layout and wires the events; member, phone, text and kind are supplied later through
// the setters.
TF_Send_SMS::TF_Send_SMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Send_SMS"));
    setWindowTitle(QStringLiteral("发送短信"));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("会员信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QGridLayout(GroupBox1);
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(GroupBox1);
    Label4->setObjectName(QStringLiteral("Label4"));
    // the phone shows as a label; a click on it brings the box to the front
    auto* phone = new QStackedWidget(GroupBox1);
    phone->setObjectName(QStringLiteral("PhoneStack"));
    AdvEdit1 = new QLineEdit(phone);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    Label6 = new QLabel(phone);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setToolTip(QStringLiteral("点击修改联系电话"));
    Label6->setCursor(Qt::PointingHandCursor);
    phone->addWidget(AdvEdit1);
    phone->addWidget(Label6);
    // The first widget added to a stack becomes the current one, which would be the edit box, so
    // the label has to be selected explicitly.
    phone->setCurrentWidget(Label6);
    g1->addWidget(caption(QStringLiteral("会员卡号："), GroupBox1), 0, 0);
    g1->addWidget(Label2, 0, 1);
    g1->addWidget(caption(QStringLiteral("会员姓名："), GroupBox1), 0, 2);
    g1->addWidget(Label4, 0, 3);
    g1->addWidget(caption(QStringLiteral("联系电话："), GroupBox1), 1, 0);
    g1->addWidget(phone, 1, 1, 1, 3);
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(3, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("发送内容"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QVBoxLayout(GroupBox2);
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* note = new QLabel(QStringLiteral("用户可以自己编辑发送内容，短信内容不要存在# % & [ ]等字符。"), GroupBox2);
    note->setObjectName(QStringLiteral("Label7"));
    // Keeps the listed special characters from ever being taken as markup.
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    Label8 = new QLabel(QStringLiteral("您还可以输入60个汉字"), GroupBox2);
    Label8->setObjectName(QStringLiteral("Label8"));
    g2->addWidget(Memo1);
    g2->addWidget(note);
    g2->addWidget(Label8);

    RzBitBtn1 = new QPushButton(QStringLiteral("发送(F5)"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // Buttons in a QDialog are auto-default, so Enter in the phone box would otherwise send the
    // message. Here Enter just moves on to the text.
    RzBitBtn1->setAutoDefault(false);
    RzBitBtn2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    CheckBox1 = new QCheckBox(QStringLiteral("不再显示该窗口"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addWidget(GroupBox2, 1);
    main->addLayout(buttons);
    resize(460, 360);

    connect(Memo1, &QPlainTextEdit::textChanged, this, &TF_Send_SMS::Memo1Change);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Memo1->setFocus(); });
    // The setting is written as soon as the box is toggled, so it remains even if the dialog is
    // then cancelled.
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) {
        U_Public::SysSetupIni().WriteBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), on);
    });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Going through click() gives the key the same path as the mouse, and a disabled button
    // ignores it.
    connect(f5, &QShortcut::activated, RzBitBtn1, &QPushButton::click);
    AdvEdit1->installEventFilter(this);
    Label6->installEventFilter(this);
}

// The kind is shown as the tooltip and kept for the sender.
void TF_Send_SMS::setKind(const QString& kind)
{
    m_kind = kind;
    setToolTip(kind);
}

void TF_Send_SMS::setMember(const QString& number, const QString& name)
{
    Label2->setText(number);
    Label4->setText(name);
}

// Both widgets are set, because the label is what the operator sees and the edit box is what is
// sent.
void TF_Send_SMS::setPhone(const QString& phone)
{
    AdvEdit1->setText(phone);
    Label6->setText(phone);
}

void TF_Send_SMS::setText(const QString& text) { Memo1->setPlainText(text); }

// Counts down from 60 without leading and trailing blanks: two characters between spaces show 58,
// and 65 characters show -5.
void TF_Send_SMS::Memo1Change()
{
    // the number may go below zero; nothing is cut
    Label8->setText(QStringLiteral("您还可以输入%1个字").arg(60 - characters(Memo1->toPlainText().trimmed())));
}

// Takes over the edited number and returns to the label. The cast relies on the stack being the
// direct parent of both phone widgets.
void TF_Send_SMS::showPhoneLabel()
{
    Label6->setText(AdvEdit1->text());
    static_cast<QStackedWidget*>(Label6->parentWidget())->setCurrentWidget(Label6);
}

// The page is switched before the focus is set, as a hidden box could not take the focus at once.
void TF_Send_SMS::showPhoneBox()
{
    AdvEdit1->setText(Label6->text());
    static_cast<QStackedWidget*>(AdvEdit1->parentWidget())->setCurrentWidget(AdvEdit1);
    AdvEdit1->setFocus();
}

// Leaving the box ends the phone edit, and a left click on the label starts it. The events are
// only observed and still reach the widgets.
bool TF_Send_SMS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::FocusOut) showPhoneLabel();
    else if (watched == Label6 && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        showPhoneBox();
    return QDialog::eventFilter(watched, event);
}

// Returns true once the message is handed to the sender, which says nothing about delivery. On
// false the dialog stays open with the focus in the text.
bool TF_Send_SMS::RzBitBtn1Click()
{
    const QString text = Memo1->toPlainText();
    if (text.trimmed().isEmpty()) {
        tp::Msg::Info(QStringLiteral("短信内容不能为空,请重新输入！"));
        Memo1->setFocus();
        return false;
    }
    // The order of this list decides which character is reported, not its place in the text:
    // "a%b#" reports # at position 3 first.
    for (const QChar c : {u'#', u'%', u'&', u'[', u']'}) {
        const int at = int(text.indexOf(c));
        if (at < 0) continue;
        tp::Msg::Info(QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(c));
        Memo1->setFocus();
        QTextCursor cur = Memo1->textCursor();
        // Selects the offending character, so that typing replaces it directly.
        cur.setPosition(at);
        cur.setPosition(at + 1, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(cur);
        return false;
    }
    // the sender gets values only: the dialog is freed right after
    U_SMS::StartSender(AdvEdit1->text(), text, m_kind);
    accept();
    return true;
}
