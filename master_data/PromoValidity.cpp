/*
 * Builds a panel in which three exclusive options each bring up a page of their own, and turns the
 * choice into the values a promotion packet carries. One number links the parts: the button
 * group's id is the page index and also the stored kind, while packetKind() gives that number plus
 * one. A row is shown through showStoredKind() and setMask(), and refusal() is there to be asked
 * before the values are read for sending. SavePromotion() stands apart from the panel: it runs any
 * save call and reports its failure.
 */
#include "PromoValidity.h"

#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The index is shared with CBox and with the mask position: 0 is Sunday, 6 is Saturday.
const char* const kDays[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
}

TPromoValidity::TPromoValidity(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_Validity"));
    auto radio = [this](const char* name, const char* text) {
        auto* b = new QRadioButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    RadioButton1 = radio("RadioButton1", "无特价期限");
    RadioButton2 = radio("RadioButton2", "该商品按日期限特价");
    RadioButton3 = radio("RadioButton3", "该商品按指定星期特价");
    auto* group = new QButtonGroup(this);
    // The ids must follow the order in which the pages are added to Notebook1, because the toggle
    // handler uses an id as the page index.
    group->addButton(RadioButton1, 0);
    group->addButton(RadioButton2, 1);
    group->addButton(RadioButton3, 2);
    RadioButton1->setChecked(true);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto* p1 = new QWidget(Notebook1);
    p1->setObjectName(QStringLiteral("1"));
    (new QVBoxLayout(p1))->addWidget(new QLabel(QStringLiteral("该商品无特价期限，特价一直有效。"), p1));
    auto* p2 = new QWidget(Notebook1);
    p2->setObjectName(QStringLiteral("2"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), p2);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), p2);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    {
        auto* g = new QGridLayout(p2);
        g->addWidget(new QLabel(QStringLiteral("特价日期从："), p2), 0, 0);
        g->addWidget(DateTimePicker1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("至"), p2), 0, 2);
        g->addWidget(DateTimePicker2, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("该商品特价在指定的日期段内有效。"), p2), 1, 0, 1, 4);
    }
    auto* p3 = new QWidget(Notebook1);
    p3->setObjectName(QStringLiteral("3"));
    {
        auto* v = new QVBoxLayout(p3);
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 7; ++i) {
            CBox[i] = new QCheckBox(QString::fromUtf8(kDays[i]), p3);
            CBox[i]->setObjectName(QStringLiteral("CBox%1").arg(i + 1));
        }
        // Monday first on screen, Sunday last
        for (int i = 1; i < 7; ++i) row->addWidget(CBox[i]);
        // Only the layout puts Sunday last; the array keeps it at index 0, so mask() is not
        // affected by the screen order.
        row->addWidget(CBox[0]);
        v->addLayout(row);
        v->addWidget(new QLabel(QStringLiteral("该特价在每周的星期几有效。 "), p3));
    }
    Notebook1->addWidget(p1);
    Notebook1->addWidget(p2);
    Notebook1->addWidget(p3);
    // A change of option reports two toggles, one for the button switched off and one for the
    // button switched on; only the second may turn the page. It also fires for setChecked() in
    // code, so showStoredKind() turns the page too.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) Notebook1->setCurrentIndex(id);
    });

    auto* options = new QHBoxLayout;
    options->addWidget(RadioButton1);
    options->addWidget(RadioButton2);
    options->addWidget(RadioButton3);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(options);
    v->addWidget(Notebook1);
}

int TPromoValidity::packetKind() const
{
    if (RadioButton2->isChecked()) return 2;
    if (RadioButton3->isChecked()) return 3;
    return 1;
}

// Takes the stored number, not the one from packetKind(): stored 1 checks RadioButton2, for which
// packetKind() then returns 2. Passing that 2 back in would show the weekdays instead.
void TPromoValidity::showStoredKind(int stored)
{
    (stored == 1 ? RadioButton2 : stored == 2 ? RadioButton3 : RadioButton1)->setChecked(true);
}

// Walks CBox in array order, so Monday and Saturday ticked give "0100001".
QString TPromoValidity::mask() const
{
    QString m;
    for (QCheckBox* b : CBox) m += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return m;
}

void TPromoValidity::setMask(const QString& mask)
{
    if (mask.isEmpty()) return;
    // A mask shorter than seven unticks the remaining days: "01" leaves just Monday ticked.
    // Characters past the seventh are ignored.
    for (int i = 0; i < 7; ++i) CBox[i]->setChecked(i < mask.size() && mask.at(i) == QLatin1Char('1'));
}

QString TPromoValidity::firstDay() const { return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")); }
QString TPromoValidity::lastDay() const { return DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TPromoValidity::refusal(bool checkMask)
{
    // The dates count only while their option is chosen. Equal dates pass, which makes a one-day
    // promotion possible.
    if (RadioButton2->isChecked() && DateTimePicker2->date() < DateTimePicker1->date()) {
        DateTimePicker1->setFocus();
        return QStringLiteral("特价开始日期大于截止日期，请重新设置！");
    }
    if (checkMask && RadioButton3->isChecked() && mask() == QStringLiteral("0000000")) return QStringLiteral("请选择特价商品的星期！");
    return {};
}

bool SavePromotion(const std::function<int(TServerMethods1Client&)>& call)
{
    tp::BusyCursor busy;
    int status = -1;
    QString localError;
    QString message;
    const bool ok = U_Public::ServerCallQuiet(status, localError, [&](TServerMethods1Client& s) {
        const int rc = call(s);
        // Copied inside the callback, straight after the call, so that the text belongs to this
        // call when the box is built further down.
        message = U_Public::Result_Str;
        return rc;
    });
    if (ok) return true;
    // The normal cursor has to be back before the message box waits for the user. An empty
    // localError selects the server's text, otherwise the local error is shown.
    busy.restore();
    tp::Msg::Info(localError.isEmpty() ? U_Public::ServerPrefix + message : U_Public::LocalMessage(localError),
                  QStringLiteral("保存失败"));
    return false;
}
