/*
 * Builds a modal prompt with five read-only amount boxes and a choice between a temporary and a
 * direct save. The caller fills the boxes through setAmount, runs the dialog, and reads
 * temporarySave once it is accepted. The last choice comes from SysSetup.ini when the dialog is
 * built and is written back by remember as soon as a radio button is clicked, so it is kept even
 * if the prompt is then cancelled.
 */
#include "F_Hint.h"
#include "server_access/MsgService.h"

#include "server_access/U_Public_Net.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("F_Hint");
const QString kKey = QStringLiteral("RadioButton1");

QLabel* hintLine(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setIndent(20);
    return l;
}

} // namespace

TF_Hint::TF_Hint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hint"));
    setWindowTitle(QStringLiteral("保存单据提示"));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("付款提示"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    const QStringList captions{QStringLiteral("本单应付金额："), QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                               QStringLiteral("本单欠款金额："), QStringLiteral("预付金额扣除：")};
    // Addresses of the member pointers, in caption order, so that one loop can create five label
    // and box pairs and still fill the named members. Row i = 0 sets Label1 and AdvEdit1; a new
    // row needs its entry in captions and in both arrays, and a higher loop limit.
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    QLineEdit** edits[] = {&AdvEdit1, &AdvEdit2, &AdvEdit3, &AdvEdit4, &AdvEdit5};
    for (int i = 0; i < 5; ++i) {
        QLabel* l = new QLabel(captions[i], GroupBox1);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* e = new QLineEdit(GroupBox1);
        e->setObjectName(QStringLiteral("AdvEdit%1").arg(i + 1));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        // The boxes are for reading, so Tab skips them and goes to the choices and buttons.
        e->setFocusPolicy(Qt::NoFocus);
        setAmount(e, tp::Currency());
        *labels[i] = l;
        *edits[i] = e;
        grid->addWidget(l, i, 0);
        grid->addWidget(e, i, 1);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("保存方式提示"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    RadioButton1 = new QRadioButton(QStringLiteral("临时保存"), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("直接保存"), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* modes = new QVBoxLayout(GroupBox2);
    modes->addWidget(RadioButton1);
    modes->addWidget(hintLine(QStringLiteral("临时保存该单据，并不影响库存和财务信息。可以"), GroupBox2));
    modes->addWidget(hintLine(QStringLiteral("用单据录入窗口中的“打开”按钮打开该单据，以"), GroupBox2));
    modes->addWidget(hintLine(QStringLiteral("便对该单据进行修改。"), GroupBox2));
    modes->addSpacing(6);
    modes->addWidget(RadioButton2);
    modes->addWidget(hintLine(QStringLiteral("直接保存该单据，并影响库存和财务信息，保存后"), GroupBox2));
    modes->addWidget(hintLine(QStringLiteral("的单据将不能被修改。"), GroupBox2));

    BitBtn1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter confirms the prompt, because a dialog passes it to the default button.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addWidget(GroupBox2);
    v->addLayout(buttons);

    // A missing entry reads as false and selects the direct save. The clicked connections follow
    // below; setChecked does not emit clicked, so this preset is not written back to the file.
    const bool temporary =
        tp::IniFile(U_Public::SettingsPath(QStringLiteral("SysSetup.ini"))).ReadBool(kSection, kKey, false);
    (temporary ? RadioButton1 : RadioButton2)->setChecked(true);
    // only the operator's own click is remembered
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { remember(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { remember(false); });
}

void TF_Hint::setAmount(QLineEdit* edit, tp::Currency value)
{
    if (edit) edit->setText(value.toString(2));
}

bool TF_Hint::temporarySave() const { return RadioButton1->isChecked(); }

void TF_Hint::remember(bool temporary)
{
    // This runs inside a click handler, so a failed write, for example to a read-only file, is
    // caught here and does not travel up through Qt.
    try {
        tp::IniFile(U_Public::SettingsPath(QStringLiteral("SysSetup.ini"))).WriteBool(kSection, kKey, temporary);
    } catch (const tp::Exception& e) {
        // the choice still applies to this save; only the memory of it is lost, and the user is told
        tp::Msg::Warning(e.message());
    }
}

void TF_Hint::keyPressEvent(QKeyEvent* event)
{
    // Only a bare F5 confirms; with Shift, Ctrl or Alt held it goes to the base class. Going
    // through click() keeps the key and the button on the same path.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        BitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
