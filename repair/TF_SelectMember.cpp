/*
 * Searches members and lets the user pick one as the current row of CDS_Hy. The constructor builds
 * the widgets and runs Query once, so the dialog opens with a filled grid; later searches come
 * from the button, Enter in the search box or a card read by F12. Query builds one statement from
 * the search text and the type box. Choose closes with OK when the result holds a row, and the
 * caller then reads that row from CDS_Hy.
 */
#include "TF_SelectMember.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/IC4442.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/U_Public_Lookups.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_SelectMember::TF_SelectMember(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectMember"));
    setWindowTitle(QStringLiteral("选择会员"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    U_Public::Load_Hylx(AdvComboBox1);
    // Inserted after the types are loaded so that it stands at index 0, which Query takes as no
    // type filter.
    AdvComboBox1->insertItem(0, QStringLiteral("所有类型"));
    AdvComboBox1->setCurrentIndex(0);
    SpeedButton1 = new QPushButton(QStringLiteral("查询"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("选中"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    // Enter in Edit1 must just start the query; an auto-default button would be pressed by the
    // same key.
    for (QPushButton* p : {SpeedButton1, SpeedButton2, SpeedButton3}) p->setAutoDefault(false);
    top->addWidget(new QLabel(QStringLiteral("会员编号或姓名："), this));
    top->addWidget(Edit1, 1);
    top->addWidget(new QLabel(QStringLiteral("会员类型："), this));
    top->addWidget(AdvComboBox1);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    top->addWidget(SpeedButton3);
    v->addLayout(top);
    CDS_Hy = new tp::ClientDataSet(QStringLiteral("CDS_Hy"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CDS_Hy);
    using F = FooterValueType;
    using K = ColumnKind;
    DBGridEh1->setColumns({{"M_ID", "会员编号", 0, F::StaticText, "记录数："}, {"M_Name", "会员姓名", 0, F::Count}, {"M_Type", "会员类型"},
                           {"M_Integral", "会员积分"}, {"M_Money", "卡内金额", 0, F::Sum, {}, K::Money},
                           {"M_Consume", "累计消费", 0, F::Sum, {}, K::Money}, {"M_State", "会员状态"}, {"Add_RQ", "加入日期"},
                           {"M_Sex", "性别"}, {"M_Birthday", "会员生日"}, {"End_Data", "到期日期"}, {"M_Tel", "联系电话"},
                           {"M_Credentials", "证件号码"}, {"M_Address", "联系地址"}, {"M_Bz", "备注"}});
    // The query returns rows with M_State 0, so the column would show the same value on each line.
    DBGridEh1->setColumnVisible(QStringLiteral("M_State"), false);
    DBGridEh1->installEventFilter(this);
    v->addWidget(DBGridEh1, 1);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectMember::Query);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectMember::Choose);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_SelectMember::Query);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_SelectMember::Choose);
    // Runs last, since it needs the search box, the type box and the dataset in place.
    Query();
}

// Conditions are appended to a fixed where clause, so each one can start with " and ". With no
// text and the first type chosen, the statement lists the members of state 0 without further
// limits.
void TF_SelectMember::Query()
{
    QString sql = QStringLiteral("select M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex, M_Birthday, End_Data, "
                                 "M_Tel, M_Credentials, M_Address, M_Bz from Member where M_State = 0");
    // Blanks alone count as no search text; otherwise the text goes to textMatches as typed,
    // untrimmed, with the four columns to look in.
    if (!Edit1->text().trimmed().isEmpty())
        sql += QStringLiteral(" and ") + TQueryForm::textMatches(Edit1->text(), {QStringLiteral("M_ID"), QStringLiteral("M_Name"),
                                                                                 QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")});
    if (AdvComboBox1->currentIndex() > 0) sql += QStringLiteral(" and M_Type = ") + U_Public::QuotedStr(AdvComboBox1->currentText());
    U_Public::Select_SQL(sql, *CDS_Hy);
    // Focus returns to the box so that the next search can be typed at once.
    Edit1->setFocus();
}

void TF_SelectMember::Choose()
{
    // Active is tested first, because a query that failed may have left the dataset closed.
    if (CDS_Hy->Active() && !CDS_Hy->IsEmpty()) accept();
}

void TF_SelectMember::ReadCard()
{
    // The card reader works on Edit1; when it reports failure, the grid keeps its present rows.
    if (U_Public::Read_IC(this, Edit1)) Query();
}

bool TF_SelectMember::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_SelectMember::keyPressEvent(QKeyEvent* event)
{
    // Handled at dialog level, so F12 works from a child widget that leaves the key unhandled.
    if (event->key() == Qt::Key_F12) {
        ReadCard();
        return;
    }
    QDialog::keyPressEvent(event);
}
