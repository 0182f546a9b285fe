#include "TF_bdzk.h"

#include "server_access/MsgService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTooHigh = QStringLiteral("折扣率不能大于1！");
}

TF_bdzk::TF_bdzk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_bdzk"));
    setWindowTitle(QStringLiteral("设置本单折扣"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("本单中所有的商品都按该折扣销售。"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("本单折扣："), this));
    AdvEdit1 = new QLineEdit(QStringLiteral("1.000"), this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->installEventFilter(this);
    row->addWidget(AdvEdit1);
    v->addLayout(row);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_bdzk::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

double TF_bdzk::rate() const { return AdvEdit1->text().trimmed().toDouble(); }

void TF_bdzk::confirm()
{
    if (rate() > 1) {
        tp::Msg::Info(kTooHigh);
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

bool TF_bdzk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F5) {
            confirm();
            return true;
        }
        if (k->key() != Qt::Key_Escape && rate() > 1) {
            // the box keeps the focus until the rate is at most 1
            tp::Msg::Info(kTooHigh);
            AdvEdit1->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_bdzk::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}
