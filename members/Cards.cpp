/*
 * Two dialogs for member cards: one replaces a member's card number, the other holds the card
 * reader settings. The first is filled by its caller through setMember, and confirm then sends the
 * new number together with the old one read back from a label, so the member must be set before
 * confirming. The second loads its controls from the local ini file when built; save validates
 * them, scrambles the code, updates the server and only then rewrites the ini file. In both, a
 * failed check or server call returns false and leaves the input on screen.
 */
#include "Cards.h"

#include "MemberCommon.h"

#include "client_shell/devices/DES.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "protocol/Exception.h"
#include "protocol/StatementsMembers.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tp::ui::caption;
using tp::ui::named;

namespace {
// The constructor of TF_ic reads this ini section and save() writes it, so both must keep using
// the same name.
const QString kCdIc = QStringLiteral("IC");
}

// ---- TF_M_Change -------------------------------------------------------------------------------

TF_M_Change::TF_M_Change(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_M_Change"));
    setWindowTitle(QStringLiteral("会员换卡"));
    auto* v = new QVBoxLayout(this);
    auto* g = named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1");
    auto* l = new QGridLayout(g);
    Label_hykh = named(new QLabel(g), "Label_hykh");
    Label_hymc = named(new QLabel(g), "Label_hymc");
    Label_knje = named(new QLabel(g), "Label_knje");
    Label_hyjf = named(new QLabel(g), "Label_hyjf");
    Label_ykh = named(new QLabel(g), "Label_ykh");
    AdvEdit1 = named(new QLineEdit(g), "AdvEdit1");
    // The two limits are enforced only while typing; confirm() tests the number for being empty
    // but not for its length.
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = named(new QLineEdit(g), "AdvEdit2");
    AdvEdit2->setMaxLength(100);
    int r = 0;
    // The order of the pairs is the order on screen. The row counter moves on only in the second
    // addWidget, after caption and field have both been placed in the same row.
    for (auto [text, w] : {std::pair<const char*, QWidget*>{"会员卡号：", Label_hykh}, {"会员姓名：", Label_hymc}, {"卡内余额：", Label_knje},
                           {"会员积分：", Label_hyjf}, {"原卡号：", Label_ykh}, {"新卡号：", AdvEdit1}, {"备  注：", AdvEdit2}}) {
        l->addWidget(caption(QString::fromUtf8(text), g), r, 0);
        l->addWidget(w, r++, 1);
    }
    v->addWidget(g);
    auto* buttons = new QHBoxLayout;
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("确定"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("取消"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_M_Change::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    members::installEnterChain(this, {AdvEdit1, AdvEdit2});
    // Enter in the last field confirms just like the button, so both ways run the same checks.
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_M_Change::confirm);
}

// The number goes into two labels, and confirm() reads the first of them back as the old card
// number, so its text must stay the bare number. Money and points are shown as given and never
// sent.
void TF_M_Change::setMember(const QString& number, const QString& name, const QString& money, const QString& points)
{
    Label_hykh->setText(number);
    Label_ykh->setText(number);
    Label_hymc->setText(name);
    Label_knje->setText(money);
    Label_hyjf->setText(points);
}

// Closes the dialog only once the server has taken the change. The result tells a direct caller
// whether that happened; the button and the Enter key ignore it.
bool TF_M_Change::confirm()
{
    const QString newNumber = AdvEdit1->text().trimmed();
    if (newNumber.isEmpty()) {
        tp::Msg::Info(QStringLiteral("更换的新卡号不能为空！"));
        AdvEdit1->setFocus();
        return false;
    }
    // The new number goes before the old one. Both are strings, so swapping them would still
    // compile and ask for the opposite change.
    if (!U_Public::ServerCall(&TServerMethods1Client::Update_Hyhk, newNumber, Label_hykh->text(), U_Public::U_Name,
                              AdvEdit2->text().trimmed()))
        return false;
    accept();
    return true;
}

// ---- TF_ic -------------------------------------------------------------------------------------

TF_ic::TF_ic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ic"));
    setWindowTitle(QStringLiteral("会员IC卡设置"));
    auto* v = new QVBoxLayout(this);
    auto* g = named(new QGroupBox(QStringLiteral("IC卡设置"), this), "GroupBox1");
    auto* l = new QGridLayout(g);
    CheckBox1 = named(new QCheckBox(QStringLiteral("启用IC卡"), g), "CheckBox1");
    ComboBox1 = named(new QComboBox(g), "ComboBox1");
    // The position in the list is what gets stored and what save() uses to pick the code length,
    // so new types belong at the end. The same holds for the order of the ports below.
    ComboBox1->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox2 = named(new QComboBox(g), "ComboBox2");
    ComboBox2->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit1 = named(new QLineEdit(g), "Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    Label_hint = named(new QLabel(g), "Label_hint");
    l->addWidget(CheckBox1, 0, 0, 1, 2);
    l->addWidget(caption(QStringLiteral("选择IC卡类型："), g), 1, 0);
    l->addWidget(ComboBox1, 1, 1);
    l->addWidget(caption(QStringLiteral("读卡器端口："), g), 2, 0);
    l->addWidget(ComboBox2, 2, 1);
    l->addWidget(caption(QStringLiteral("IC卡密码："), g), 3, 0);
    l->addWidget(Edit1, 3, 1);
    l->addWidget(Label_hint, 4, 1);
    auto* note = named(new QLabel(QStringLiteral("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是KRF-35。读卡快捷键为：F12"), g), "Label_note");
    note->setWordWrap(true);
    l->addWidget(note, 5, 0, 1, 2);
    v->addWidget(g);
    auto* buttons = new QHBoxLayout;
    Button1 = tp::ui::button(this, "Button1", QStringLiteral("保存"));
    Button2 = tp::ui::button(this, "Button2", QStringLiteral("退出"));
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_ic::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The lengths named here must agree with those save() tests: 12 characters for index 1,
    // otherwise 6.
    auto hint = [this](int kind) {
        Label_hint->setText(kind == 1 ? QStringLiteral("原始密码为：3b7d92e5a061，长度必须是12位。")
                                      : QStringLiteral("原始密码为：c4e1b7，长度必须是6位。"));
    };
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, hint);

    const tp::IniFile ini = U_Public::Sys_SetupIni();
    CheckBox1->setChecked(ini.ReadBool(kCdIc, QStringLiteral("ICzt"), false));
    // A stored number outside the list is pulled to the nearest entry, for example 7 to 1 and -3
    // to 0; passed on as it is, it would leave the box without a selection. The port is held to 0
    // to 3 in the same way.
    ComboBox1->setCurrentIndex(qBound(0, ini.ReadInteger(kCdIc, QStringLiteral("IClx"), 0), 1));
    ComboBox2->setCurrentIndex(qBound(0, ini.ReadInteger(kCdIc, QStringLiteral("ICdk"), 0), 3));
    if (const QString stored = ini.ReadString(kCdIc, QStringLiteral("ICPWD")); !stored.isEmpty()) {
        try {
            Edit1->setText(DES::UncrypStr(stored, DES::settingsKey()));
        } catch (const tp::Exception&) {
            Edit1->clear(); // a damaged code leaves the box empty
        }
    }
    // The signal fires only when the index changes. A stored type of 0 equals the index the box
    // already has, so without this call the hint would stay blank.
    hint(ComboBox1->currentIndex());
}

// Turns the dialog into a plain child widget for use inside another page. Qt hides a widget whose
// window flags change, so the caller has to show it afterwards. The exit button goes because
// rejecting would only make the embedded page vanish.
void TF_ic::embed()
{
    setWindowFlags(Qt::Widget);
    Button2->hide();
}

// Unlike confirm(), it leaves the dialog open after success, which also suits the embedded use.
bool TF_ic::save()
{
    const QString code = Edit1->text().trimmed();
    // The code is checked only while cards are switched on; switched off, an empty or odd-sized
    // code is stored as it is. With the second type chosen, a code of 6 characters is refused
    // because 12 are required.
    if (CheckBox1->isChecked()) {
        QString message;
        if (code.isEmpty()) message = QStringLiteral("IC卡密码不能为空，请重新输入！");
        else if (ComboBox1->currentIndex() == 0 && code.size() != 6) message = QStringLiteral("IC卡密码必须是6位，请重新输入！");
        else if (ComboBox1->currentIndex() == 1 && code.size() != 12) message = QStringLiteral("IC卡密码必须是12位，请重新输入！");
        if (!message.isEmpty()) {
            tp::Msg::Info(message);
            Edit1->setFocus();
            return false;
        }
    }
    QString scrambled;
    // Scrambling comes before anything is stored, so a code that cannot be scrambled leaves server
    // and ini file unchanged.
    try {
        scrambled = DES::EncrypStr(code, DES::settingsKey());
    } catch (const tp::Exception& e) {
        tp::Msg::Info(U_Public::LocalMessage(e.message()));
        Edit1->setFocus();
        return false;
    }
    // the local copy follows only a stored setting: a failed update keeps both as they were
    if (!U_Public::Exec_SQL(tp::Statements::members::cardSettings,
                            {CheckBox1->isChecked(), ComboBox1->currentIndex(), ComboBox2->currentIndex(), scrambled}))
        return false;
    tp::IniFile ini = U_Public::Sys_SetupIni();
    ini.WriteBool(kCdIc, QStringLiteral("ICzt"), CheckBox1->isChecked());
    ini.WriteInteger(kCdIc, QStringLiteral("IClx"), ComboBox1->currentIndex());
    ini.WriteInteger(kCdIc, QStringLiteral("ICdk"), ComboBox2->currentIndex());
    // An empty code is written as an empty string and not in scrambled form, which is what the
    // constructor tests before it tries to unscramble.
    ini.WriteString(kCdIc, QStringLiteral("ICPWD"), code.isEmpty() ? QString() : scrambled);
    tp::Msg::Info(QStringLiteral("保存完成！"));
    return true;
}
