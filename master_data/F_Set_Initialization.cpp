/*
 * Two modal dialogs that start long-running database work on the server. The first turns the
 * checked radio button into a mode number from 1 to 4, asks for confirmation and sends the mode
 * with a date range; the dates can be edited only in mode 4. After mode 2 it also reloads lookup
 * data held by the client, then asks for a restart and closes. The second has a single button,
 * calls the server without a question and stays open afterwards.
 */
#include "F_Set_Initialization.h"
#include "client_shell/widgets/PickerSupport.h"

#include "MasterCommon.h"
#include "client_shell/F_Login.h"
#include "client_shell/CategoryTree.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace U_Public;

TF_Set_Initialization::TF_Set_Initialization(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Initialization"));
    setWindowTitle(QStringLiteral("系统初始化"));
    setModal(true);

    // Every button reports to modeChanged(), so a switch from one to another calls it twice, once
    // for the button going off and once for the one going on. That does no harm, as the slot only
    // reads the current state.
    auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QString::fromLatin1(name));
        connect(r, &QRadioButton::toggled, this, &TF_Set_Initialization::modeChanged);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("清除所有信息，只保留基本信息"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("清除所有信息，只保留admin用户"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("清除所有营业数据，保留库存数据"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("清除指定时间段的营业数据"));
    auto date = [this](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    DateTimePicker1 = date("DateTimePicker1");
    DateTimePicker2 = date("DateTimePicker2");
    Label1 = new QLabel(QStringLiteral("初始化数据库之前请先备份数据库"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_Initialization::Start);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Must come after the four buttons and both date boxes are created: checking the button emits
    // toggled, and modeChanged() then uses RadioButton4 and the date boxes.
    RadioButton1->setChecked(true);
    modeChanged();

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("营业时间"), this));
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    period->addWidget(DateTimePicker2);
    period->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) v->addWidget(r);
    v->addLayout(period);
    v->addWidget(Label1);
    v->addLayout(buttons);
}

// The number is what the server receives. Mode 1 is the fallback and is not tested for, so the
// result always lies between 1 and 4.
int TF_Set_Initialization::mode() const
{
    if (RadioButton2->isChecked()) return 2;
    if (RadioButton3->isChecked()) return 3;
    if (RadioButton4->isChecked()) return 4;
    return 1;
}

void TF_Set_Initialization::modeChanged()
{
    const bool period = RadioButton4->isChecked();
    DateTimePicker1->setEnabled(period);
    DateTimePicker2->setEnabled(period);
}

void TF_Set_Initialization::Start()
{
    // the wipe cannot be undone: ask first
    if (!tp::Msg::Question(QStringLiteral("初始化将清除所选的数据且不能恢复，是否要初始化数据库?"))) return;
    const int zt = mode();
    // Both dates are sent in every mode, even while their boxes are disabled; the ISO form does
    // not depend on the workstation's regional settings.
    const QString d1 = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    // If the call fails, the dialog stays open with its choices, and neither the reload nor the
    // completion message follows.
    if (!ServerCall(&TServerMethods1Client::Update_Initialization, zt, d1, d2, U_Name))
        return;
    // Mode 2 keeps nothing but the admin user, so the category trees and the data behind
    // Get_Ware() in this client are out of date and are fetched again. The block ends the busy
    // cursor before the message appears.
    if (zt == 2) {
        tp::BusyCursor busy;
        CategoryTrees::reload();
        Get_Ware();
    }
    tp::Msg::Info(QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"));
    accept();
}

TF_SET_UpdateDB::TF_SET_UpdateDB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SET_UpdateDB"));
    setWindowTitle(QStringLiteral("升级数据库"));
    setModal(true);
    Label1 = new QLabel(QStringLiteral("当软件提示缺少字段或出现其它异常错误时，可以升级数据库。\n升级数据库可能需要较长时间，请耐心等待。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("开始升级数据库"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_SET_UpdateDB::Start);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}

// A failed call returns without the completion message. The dialog does not close in either case,
// so the button can be pressed again.
void TF_SET_UpdateDB::Start()
{
    if (!ServerCall(&TServerMethods1Client::Update_Data)) return;
    tp::Msg::Info(QStringLiteral("升级数据库完成！"));
}
