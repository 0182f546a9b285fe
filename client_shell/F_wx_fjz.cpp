/*
 * Asks for confirmation before a posted document is reopened, and reports the answer only as the
 * dialog result. It changes no document: the caller fills the empty value labels before showing it
 * and acts on an accepted result itself.
 */
#include "F_wx_fjz.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_wx_fjz::TF_wx_fjz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_wx_fjz"));
    setWindowTitle(QStringLiteral("反结账"));
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("反结账提示"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("反结账可以把已结过帐的单据修改成未结账时的状态，用户可以到采购、退货、销售、\n"
                                       "销售退货窗口中点击“打开”按钮，在打开的窗口中选择临时保存记录，重新结账即可。"),
                        GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    (new QVBoxLayout(GroupBox1))->addWidget(Label1);

    GroupBox2 = new QGroupBox(QStringLiteral("单据信息"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    // Creates the labels as children of GroupBox2, so that box must exist before the first call.
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, GroupBox2);
        l->setObjectName(name);
        return l;
    };
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("单据号码："));
    // The value labels start empty and are public, so the caller can write the document's data
    // into them.
    Label3 = label(QStringLiteral("Label3"), QString());
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("单据日期："));
    Label5 = label(QStringLiteral("Label5"), QString());
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("客户名称："));
    Label7 = label(QStringLiteral("Label7"), QString());
    auto* grid = new QGridLayout(GroupBox2);
    // Each row pairs a caption with its value, so row 0 holds Label2 and Label3; a further pair
    // also needs the loop limit raised.
    QLabel* pairs[][2] = {{Label2, Label3}, {Label4, Label5}, {Label6, Label7}};
    for (int i = 0; i < 3; ++i) {
        pairs[i][0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(pairs[i][0], i, 0);
        grid->addWidget(pairs[i][1], i, 1);
    }
    // Spare width goes to the values, which keeps the captions close beside them.
    grid->setColumnStretch(1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("反结账"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Both buttons merely end the dialog; Esc gives the same result as the exit button, through
    // QDialog.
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
}
