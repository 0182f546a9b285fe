/*
 * Builds a fixed-size modal notice: a lock picture beside one message, and a centred button under
 * them that closes the dialog as accepted.
 */
#include "F_Popedom.h"
#include "FramesArt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Without a parent the active window owns the notice, if there is one.
TF_Popedom::TF_Popedom(QWidget* parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("F_Popedom"));
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(FramesArt::symbolPixmap(FramesArt::Symbol::Lock, 48));
    Label1 = new QLabel(QStringLiteral("您没有权限操作该功能！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addSpacing(12);
    top->addWidget(Label1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addSpacing(8);
    v->addLayout(bottom);
    // Read after the layouts are filled; expandedTo takes the larger of each side, so a 280 by 140
    // hint gives 300 by 140.
    setFixedSize(sizeHint().expandedTo(QSize(300, 130)));
}
