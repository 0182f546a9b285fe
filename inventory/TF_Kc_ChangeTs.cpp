/*
 * Asks whether a transfer is saved as temporary, to be approved later, or posted directly. The
 * constructor preselects the choice remembered from the last confirmation, unless onlyTemporary()
 * forces the temporary one. Button and F5 both go through confirm(), which stores the choice
 * before accepting; the caller then reads temporary().
 */
#include "TF_Kc_ChangeTs.h"

#include "Widgets.h"

#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using inv::named;

namespace {
const QString kcChangeTsSection = QStringLiteral("F_Kc_ChangeTs");
}

TF_Kc_ChangeTs::TF_Kc_ChangeTs(QWidget* parent) : TPromptInfo(parent)
{
    setObjectName(kcChangeTsSection);
    setWindowTitle(QStringLiteral("调拨提示"));
    RadioButton1 = named(new QRadioButton(QStringLiteral("临时保存")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("直接保存")), "RadioButton2");
    auto* group = new QButtonGroup(this);
    group->addButton(RadioButton1);
    group->addButton(RadioButton2);
    BitBtn1 = inv::button("BitBtn1", QStringLiteral("确定(F5)"));
    BitBtn2 = inv::button("BitBtn2", QStringLiteral("取消(Esc)"));
    auto* hint = new QGroupBox(QStringLiteral("保存提示"));
    auto* h = new QVBoxLayout(hint);
    h->addWidget(RadioButton1);
    h->addWidget(new QLabel(QStringLiteral("临时保存后不影响库存和账务，需要收货仓库的操作员在“调拨审核”中审核通过后才完成调拨；审核前可以用“打开”调出修改。")));
    h->addWidget(RadioButton2);
    h->addWidget(new QLabel(QStringLiteral("直接保存后商品数量直接进入收货仓库，不需要审核，单据不能再修改。")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(infoBox());
    v->addWidget(hint);
    v->addLayout(buttons);

    (U_Public::SysSetupIni().ReadBool(kcChangeTsSection, QStringLiteral("RadioButton1"), false) ? RadioButton1 : RadioButton2)->setChecked(true);
    // Comes after the remembered choice has been set, so that the restriction overrides it.
    if (onlyTemporary()) {
        RadioButton1->setChecked(true);
        RadioButton2->setEnabled(false);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Kc_ChangeTs::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Position 20 counts from zero, so the 21st character of the rights string decides: twenty zeros
// followed by a 1 restrict the operator. A shorter string does not restrict, and the size test
// keeps at(20) within range. User "01" is exempt.
bool TF_Kc_ChangeTs::onlyTemporary()
{
    const QString& q = U_Public::Qx[4];
    return U_Public::Uses_ID != QLatin1String("01") && q.size() >= 21 && q.at(20) == u'1';
}

bool TF_Kc_ChangeTs::temporary() const { return RadioButton1->isChecked(); }

// Cancelling does not pass through here, so the remembered choice stays as it was.
void TF_Kc_ChangeTs::confirm()
{
    U_Public::SysSetupIni().WriteBool(kcChangeTsSection, QStringLiteral("RadioButton1"), RadioButton1->isChecked());
    accept();
}

void TF_Kc_ChangeTs::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}
