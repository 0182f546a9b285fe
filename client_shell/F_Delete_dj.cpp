/*
 * Shows which document is about to go and asks for the reason. The constructor builds four caption
 * and value pairs and the memo; confirm() lets the dialog end as accepted only when reason() has
 * text. Nothing is deleted here: the caller acts on the result.
 */
#include "F_Delete_dj.h"

#include "server_access/MsgService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Delete_dj::TF_Delete_dj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Delete_dj"));
    setWindowTitle(QStringLiteral("删除单据"));
    setModal(true);

    // Labels made with an empty text are the value fields, which the caller fills before showing
    // the dialog.
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("单据号码："));
    Label2 = label(QStringLiteral("Label2"), QString());
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("单位名称："));
    Label4 = label(QStringLiteral("Label4"), QString());
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("单据日期："));
    Label6 = label(QStringLiteral("Label6"), QString());
    Label7 = label(QStringLiteral("Label7"), QStringLiteral("仓库名称："));
    Label8 = label(QStringLiteral("Label8"), QString());
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("删除原因："));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab moves on to the buttons instead of putting a tab character into the reason.
    Memo1->setTabChangesFocus(true);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    // Goes through confirm() rather than straight to accept(), so the reason is checked; leaving
    // needs none.
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Delete_dj::confirm);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    // The index is also the grid row, which is why the reason sits in row 4. Another pair needs
    // the loop bound and that row raised together.
    QLabel* pairs[][2] = {{Label1, Label2}, {Label3, Label4}, {Label5, Label6}, {Label7, Label8}};
    for (int i = 0; i < 4; ++i) {
        pairs[i][0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(pairs[i][0], i, 0);
        grid->addWidget(pairs[i][1], i, 1);
    }
    Label9->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(Label9, 4, 0);
    grid->addWidget(Memo1, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    resize(380, 300);
}

// Trims the ends only, so line breaks inside the reason stay; a memo holding just spaces and
// newlines gives an empty string.
QString TF_Delete_dj::reason() const { return Memo1->toPlainText().trimmed(); }

void TF_Delete_dj::confirm()
{
    if (reason().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请输入删除原因！"));
        // The dialog stays open with the cursor in the memo, ready for typing.
        Memo1->setFocus();
        return;
    }
    accept();
}
