/*
 * Asks whether a waiting transfer is approved or rejected and collects the reason for a rejection.
 * The caller fills the info box through setInfo, runs the dialog and, once it is accepted, reads
 * approved() and then reason(). The dialog changes no data itself; the caller acts on the answer.
 */
#include "TF_Kc_ChangeShTs.h"

#include "Widgets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using inv::named;

TF_Kc_ChangeShTs::TF_Kc_ChangeShTs(QWidget* parent) : TPromptInfo(parent)
{
    setObjectName(QStringLiteral("F_Kc_ChangeShTs"));
    setWindowTitle(QStringLiteral("调拨审核提示"));
    RadioButton1 = named(new QRadioButton(QStringLiteral("审核通过")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("审核不通过")), "RadioButton2");
    auto* group = new QButtonGroup(this);
    group->addButton(RadioButton1);
    group->addButton(RadioButton2);
    AdvEdit1 = named(new QLineEdit, "AdvEdit1");
    BitBtn1 = inv::button("BitBtn1", QStringLiteral("确定(F5)"));
    BitBtn2 = inv::button("BitBtn2", QStringLiteral("取消(Esc)"));
    auto* hint = new QGroupBox(QStringLiteral("保存提示"));
    auto* h = new QVBoxLayout(hint);
    h->addWidget(RadioButton1);
    h->addWidget(new QLabel(QStringLiteral("审核通过后商品数量进入收货仓库，发货仓库的数量减少，单据不能再修改。")));
    h->addWidget(RadioButton2);
    h->addWidget(new QLabel(QStringLiteral("审核不通过的单据退回发货仓库修改。")));
    auto* reasonRow = new QHBoxLayout;
    reasonRow->addWidget(new QLabel(QStringLiteral("不通过原因：")));
    reasonRow->addWidget(AdvEdit1);
    h->addLayout(reasonRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(infoBox());
    v->addWidget(hint);
    v->addLayout(buttons);
    RadioButton1->setChecked(true);
    // Approval is preselected before the connection below exists, so the reason box has to be
    // disabled by hand here; from then on it follows RadioButton2.
    AdvEdit1->setEnabled(false);
    connect(RadioButton2, &QRadioButton::toggled, AdvEdit1, &QWidget::setEnabled);
    AdvEdit1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TF_Kc_ChangeShTs::approved() const { return RadioButton1->isChecked(); }
// The text stays in the box when the operator switches back to approval, so it counts only if
// approved() is false.
QString TF_Kc_ChangeShTs::reason() const { return AdvEdit1->text(); }

void TF_Kc_ChangeShTs::keyPressEvent(QKeyEvent* event)
{
    // Esc is left to QDialog, which rejects.
    if (event->key() == Qt::Key_F5) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter in the reason box confirms the dialog at once. Returning true consumes the key, so that
// neither the line edit nor the dialog handles it a second time.
bool TF_Kc_ChangeShTs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
