/*
 * Builds the receipt and display settings dialog, loads the saved choices from the setup ini and
 * writes them back group by group. The receipt style is written as soon as its radio button is
 * clicked, while the display port, window and checkout groups wait for their own save buttons. The
 * customer display port is used outside the dialog too: the dialog opens it for testing, done()
 * closes it, and openReceiptSettings() then reopens it from the saved setting. Code that shows the
 * dialog some other way has to call openDisplayFromSettings() afterwards, or the display stays
 * closed.
 */
#include "F_xp.h"
#include "COM_KX.h"
#include "F_PrintStyle.h"
#include "U_Pos.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/F_Report.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pos {

// Ini section of the receipt, display and checkout settings, and also the dialog's object name;
// renaming it would lose the saved values.
static const QString kXp = QStringLiteral("F_xp");
// Ini section that holds the sale window's colour and mode.
static const QString kPos = QStringLiteral("POS");


// Creates the widgets, then applies the saved values, and connects the style, port and save
// signals last, so that loading does not run the handlers that write the ini or open a port.
TF_xp::TF_xp(QWidget* parent) : QDialog(parent)
{
    setObjectName(kXp);
    setWindowTitle(QStringLiteral("小票或其它设置"));
    auto* top = new QVBoxLayout(this);

    auto* styleBox = new QGroupBox(QStringLiteral("小票设置"), this);
    auto* sg = new QGridLayout(styleBox);
    const char* styles[] = {"不打印小票", "使用76小票样式", "使用票据样式", "使用POS58小票"};
    auto* group = new QButtonGroup(this);
    // The button id is both the array index and the value stored under "RadioButton1", so the
    // order of the styles must stay: 0 prints no receipt and 3 picks the POS58 one.
    for (int i = 0; i < 4; ++i) {
        RadioButton[i] = new QRadioButton(QString::fromUtf8(styles[i]), styleBox);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(RadioButton[i], i);
        sg->addWidget(RadioButton[i], i, 0);
    }
    Button_design1 = tp::ui::button(styleBox, "Button_design1", QStringLiteral("设计小票样式"));
    Button_design2 = tp::ui::button(styleBox, "Button_design2", QStringLiteral("设计票据样式"));
    Button_style = tp::ui::button(styleBox, "Button_style", QStringLiteral("设计小票样式"));
    sg->addWidget(Button_design1, 1, 1);
    sg->addWidget(Button_design2, 2, 1);
    sg->addWidget(Button_style, 3, 1);
    top->addWidget(styleBox);

    auto* comBox = new QGroupBox(QStringLiteral("客显设置"), this);
    auto* cg = new QGridLayout(comBox);
    ComboBox_com = new QComboBox(comBox);
    ComboBox_com->setObjectName(QStringLiteral("ComboBox_com"));
    ComboBox_com->addItem(QStringLiteral("不使用客显"));
    // The list index doubles as the port number: 0 is no display, 1 to 9 are added here and the
    // entry after them is 10. The index is what gets saved and passed to COM_Open, so an entry
    // inserted in between would shift the meaning of saved settings.
    for (int i = 1; i <= 9; ++i) ComboBox_com->addItem(QStringLiteral("COM%1").arg(i));
    ComboBox_com->addItem(QStringLiteral("CM10"));
    cg->addWidget(new QLabel(QStringLiteral("客显端口："), comBox), 0, 0);
    cg->addWidget(ComboBox_com, 0, 1);
    const char* kinds[] = {"单    价：", "总    计：", "收    款：", "找    零："};
    // Slot i serves display kind i + 1, so the total at i = 1 is tested as kind 2. The hidden rows
    // are built as well, which keeps their pointers valid for testDisplay().
    for (int i = 0; i < 4; ++i) {
        Edit_test[i] = new QLineEdit(QStringLiteral("0"), comBox);
        Edit_test[i]->setObjectName(QStringLiteral("Edit_test%1").arg(i + 1));
        Button_test[i] = tp::ui::button(comBox, "", QStringLiteral("测试"));
        Button_test[i]->setObjectName(QStringLiteral("Button_test%1").arg(i + 1));
        auto* caption = new QLabel(QString::fromUtf8(kinds[i]), comBox);
        cg->addWidget(caption, i + 1, 0);
        cg->addWidget(Edit_test[i], i + 1, 1);
        cg->addWidget(Button_test[i], i + 1, 2);
        // only the total is offered; the other kinds stay for the service engineer's tests
        const bool shown = i == 1;
        caption->setVisible(shown);
        Edit_test[i]->setVisible(shown);
        Button_test[i]->setVisible(shown);
        connect(Button_test[i], &QPushButton::clicked, this, [this, i] { testDisplay(i + 1); });
    }
    Button_saveCom = tp::ui::button(comBox, "Button_saveCom", QStringLiteral("保存(F4)"));
    cg->addWidget(Button_saveCom, 5, 2);
    top->addWidget(comBox);

    auto* winBox = new QGroupBox(QStringLiteral("其它设置(以下设置重启后后效)"), this);
    auto* wg = new QGridLayout(winBox);
    auto* colour = new QButtonGroup(this);
    RadioButton_hb = new QRadioButton(QStringLiteral("黑白"), winBox);
    RadioButton_hb->setObjectName(QStringLiteral("RadioButton_hb"));
    RadioButton_cs = new QRadioButton(QStringLiteral("彩色"), winBox);
    RadioButton_cs->setObjectName(QStringLiteral("RadioButton_cs"));
    colour->addButton(RadioButton_hb);
    colour->addButton(RadioButton_cs);
    // Colour and mode need a group each: the four radio buttons share one parent, and without
    // groups Qt would treat them as a single exclusive set.
    auto* mode = new QButtonGroup(this);
    RadioButton_ck = new QRadioButton(QStringLiteral("窗口模式"), winBox);
    RadioButton_ck->setObjectName(QStringLiteral("RadioButton_ck"));
    RadioButton_qp = new QRadioButton(QStringLiteral("全屏模式"), winBox);
    RadioButton_qp->setObjectName(QStringLiteral("RadioButton_qp"));
    mode->addButton(RadioButton_ck);
    mode->addButton(RadioButton_qp);
    wg->addWidget(new QLabel(QStringLiteral("主窗口颜色："), winBox), 0, 0);
    wg->addWidget(RadioButton_hb, 0, 1);
    wg->addWidget(RadioButton_cs, 0, 2);
    wg->addWidget(new QLabel(QStringLiteral("主窗口模式："), winBox), 1, 0);
    wg->addWidget(RadioButton_ck, 1, 1);
    wg->addWidget(RadioButton_qp, 1, 2);
    Button_saveWin = tp::ui::button(winBox, "Button_saveWin", QStringLiteral("保存(F6)"));
    wg->addWidget(Button_saveWin, 2, 2);
    top->addWidget(winBox);

    auto* jzBox = new QGroupBox(this);
    auto* jg = new QVBoxLayout(jzBox);
    CheckBox_ClearJbr = new QCheckBox(QStringLiteral("结账后清除经办人"), jzBox);
    CheckBox_ClearJbr->setObjectName(QStringLiteral("CheckBox_ClearJbr"));
    CheckBox_Jbrjz = new QCheckBox(QStringLiteral("经办人为空时不能结账"), jzBox);
    CheckBox_Jbrjz->setObjectName(QStringLiteral("CheckBox_Jbrjz"));
    Button_saveJz = tp::ui::button(jzBox, "Button_saveJz", QStringLiteral("保存(F4)"));
    jg->addWidget(CheckBox_ClearJbr);
    jg->addWidget(CheckBox_Jbrjz);
    jg->addWidget(Button_saveJz, 0, Qt::AlignRight);
    top->addWidget(jzBox);

    auto* bottom = new QHBoxLayout;
    Button_pay = tp::ui::button(this, "Button_pay", QStringLiteral("在线支付设置"));
    auto* quit = tp::ui::button(this, "Button_quit", QStringLiteral("退出(Esc)"));
    bottom->addWidget(Button_pay);
    bottom->addStretch();
    bottom->addWidget(quit);
    top->addLayout(bottom);

    // the choices as saved
    const tp::IniFile ini = U_Public::SysSetupIni();
    const int style = ini.ReadInteger(kXp, QStringLiteral("RadioButton1"), 0);
    // A saved value outside 0 to 3 falls back to 0, which keeps the array index in range: 5
    // selects the first button.
    RadioButton[style >= 0 && style <= 3 ? style : 0]->setChecked(true);
    const int com = ini.ReadInteger(kXp, QStringLiteral("COM_KX"), 0);
    ComboBox_com->setCurrentIndex(com >= 0 && com <= 10 ? com : 0);
    // The saved port is opened right away, so the display can be tested without choosing the port
    // again. A value such as 12 shows as no display above and opens nothing here.
    if (com > 0 && com <= 10) COM_KX::COM_Open(com, 2400);
    (ini.ReadInteger(kPos, QStringLiteral("ys"), 0) == 1 ? RadioButton_hb : RadioButton_cs)->setChecked(true);
    (ini.ReadInteger(kPos, QStringLiteral("ms"), 1) == 0 ? RadioButton_ck : RadioButton_qp)->setChecked(true);
    CheckBox_ClearJbr->setChecked(ini.ReadBool(kXp, QStringLiteral("CheckBox_ClearJbr"), false));
    CheckBox_Jbrjz->setChecked(ini.ReadBool(kXp, QStringLiteral("CheckBox_Jbrjz"), false));
    m_loading = false;

    // idClicked is sent for user clicks and not for setChecked(), so restoring a style does not
    // write it back.
    connect(group, &QButtonGroup::idClicked, this, [](int id) {
        U_Public::SysSetupIni().WriteInteger(kXp, QStringLiteral("RadioButton1"), id);
    });
    connect(ComboBox_com, &QComboBox::currentIndexChanged, this, &TF_xp::portChosen);
    connect(Button_design1, &QPushButton::clicked, this, [this] { designTemplate(1); });
    connect(Button_design2, &QPushButton::clicked, this, [this] { designTemplate(2); });
    connect(Button_style, &QPushButton::clicked, this, &TF_xp::openStyleEditor);
    connect(Button_saveCom, &QPushButton::clicked, this, &TF_xp::saveDisplay);
    connect(Button_saveWin, &QPushButton::clicked, this, &TF_xp::saveWindow);
    connect(Button_saveJz, &QPushButton::clicked, this, &TF_xp::saveCheckout);
    connect(Button_pay, &QPushButton::clicked, this, &TF_xp::openPaySetup);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_xp::~TF_xp() = default;

// Accepting, rejecting and closing the window all come through here, so the port is released
// however the dialog ends.
void TF_xp::done(int r)
{
    COM_KX::COM_Close();
    QDialog::done(r);
}

// Opens the port as soon as it is picked, before it is saved, so that it can be tested first.
// Index 0 opens nothing.
void TF_xp::portChosen(int index)
{
    if (m_loading || index <= 0) return;
    COM_KX::COM_Open(index, 2400);
}

// Needs the receipt setup right. A zt of 1 edits the receipt template, any other value the
// document one.
void TF_xp::designTemplate(int zt)
{
    if (!hasRight(RightReceiptSetup)) {
        tp::Msg::Info(QStringLiteral("您没有权限操作该功能！"));
        return;
    }
    TReportDesigner::editTemplate(QStringLiteral("report"), zt == 1 ? QStringLiteral("POSXP") : QStringLiteral("POSDJ"), this);
}

void TF_xp::openStyleEditor()
{
    TF_PrintStyle editor(this);
    editor.exec();
}

// Checks the user name itself instead of a right, and the comparison is case-sensitive: "Admin" is
// turned away.
void TF_xp::openPaySetup()
{
    if (U_Public::U_Name != QStringLiteral("admin")) {
        tp::Msg::Info(QStringLiteral("只能“admin”用户才有权限设置该功能！"));
        return;
    }
    FormRegistry::open(tp::forms::TF_PaySetup);
}

// kind runs from 1 to 4 and finds its field at kind - 1. Text that is not a number is sent as 0:
// in the total field "12.5" gives COM_Data(2, 12.5) and "abc" gives COM_Data(2, 0).
void TF_xp::testDisplay(int kind)
{
    if (ComboBox_com->currentIndex() <= 0) return;
    bool ok = false;
    const double v = Edit_test[kind - 1]->text().trimmed().toDouble(&ok);
    COM_KX::COM_Data(kind, ok ? v : 0);
}

// Stores the list index and leaves the open port alone; the saved port takes over when
// openReceiptSettings() reopens the display.
void TF_xp::saveDisplay()
{
    U_Public::SysSetupIni().WriteInteger(kXp, QStringLiteral("COM_KX"), ComboBox_com->currentIndex());
    tp::Msg::Info(QStringLiteral("保存成功！"));
}

// Writes the ini only. On loading, "ys" = 1 means black and white and any other value colour,
// while "ms" = 0 means windowed and any other value full screen.
void TF_xp::saveWindow()
{
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteInteger(kPos, QStringLiteral("ys"), RadioButton_hb->isChecked() ? 1 : 0);
    ini.WriteInteger(kPos, QStringLiteral("ms"), RadioButton_qp->isChecked() ? 1 : 0);
    tp::Msg::Info(QStringLiteral("保存成功！"));
}

void TF_xp::saveCheckout()
{
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteBool(kXp, QStringLiteral("CheckBox_ClearJbr"), CheckBox_ClearJbr->isChecked());
    ini.WriteBool(kXp, QStringLiteral("CheckBox_Jbrjz"), CheckBox_Jbrjz->isChecked());
    // The flags in memory are updated along with the ini, so the two agree without a restart.
    ClearJbr = CheckBox_ClearJbr->isChecked();
    Jbrjz = CheckBox_Jbrjz->isChecked();
    tp::Msg::Info(QStringLiteral("保存成功！"));
}

// The keys press the buttons instead of calling the handlers, so a disabled button would ignore
// its key.
void TF_xp::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F4: Button_saveCom->click(); break;
    case Qt::Key_F6: Button_saveWin->click(); break;
    case Qt::Key_Escape: reject(); break;
    default: QDialog::keyPressEvent(event);
    }
}

void openDisplayFromSettings()
{
    // Cleared first, so that a saved port of 0 leaves the flag false even if a display was in use
    // before.
    KX_Open = false;
    const int com = U_Public::SysSetupIni().ReadInteger(kXp, QStringLiteral("COM_KX"), 0);
    if (com > 0) {
        COM_KX::COM_Open(com, 2400);
        KX_Open = true;
    }
}

void openReceiptSettings(QWidget* parent)
{
    {
        // The inner block destroys the dialog before the display is reopened. By then done() has
        // closed the port even if nothing was changed, so the reopening must also follow a
        // cancelled dialog.
        TF_xp dialog(parent);
        dialog.exec();
    }
    openDisplayFromSettings();
}

} // namespace pos
