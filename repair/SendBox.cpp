#include "SendBox.h"

#include "TF_Wx_WxdAdd.h"

#include "client_shell/U_Public_Lookups.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const char* const kSendColumns[] = {"Wxjl_Fc_Fcrq", "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz"};
}

TSendBox::TSendBox(QWidget* parent) : QGroupBox(QStringLiteral("返厂(维修点)登记"), parent)
{
    auto* g = new QGridLayout(this);
    AdvComboBox_wxd = new QComboBox(this);
    AdvComboBox_wxd->setObjectName(QStringLiteral("AdvComboBox_wxd"));
    U_Public::Load_Wxd(AdvComboBox_wxd);
    AdvComboBox_wxd->setCurrentIndex(-1);
    SpeedButton_AddWxd = new QPushButton(QStringLiteral("+"), this);
    SpeedButton_AddWxd->setObjectName(QStringLiteral("SpeedButton_AddWxd"));
    SpeedButton_AddWxd->setToolTip(QStringLiteral("添加维修点"));
    SpeedButton_AddWxd->setAutoDefault(false);
    auto shown = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    AdvEdit_lxr = shown("AdvEdit_lxr");
    AdvEdit_lxdh = shown("AdvEdit_lxdh");
    AdvEdit_lxdz = shown("AdvEdit_lxdz");
    DateTimePicker_fcrq = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker_fcrq->setObjectName(QStringLiteral("DateTimePicker_fcrq"));
    DateTimePicker_fcrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_fcrq->setCalendarPopup(true);
    AdvComboBox_fcjbr = new QComboBox(this);
    AdvComboBox_fcjbr->setObjectName(QStringLiteral("AdvComboBox_fcjbr"));
    U_Public::Load_Ygxx(AdvComboBox_fcjbr, 0);
    AdvComboBox_fcjbr->setCurrentIndex(-1);
    AdvEdit_fcbz = new QLineEdit(this);
    AdvEdit_fcbz->setObjectName(QStringLiteral("AdvEdit_fcbz"));
    g->addWidget(new QLabel(QStringLiteral("选择维修点："), this), 0, 0);
    g->addWidget(AdvComboBox_wxd, 0, 1);
    g->addWidget(SpeedButton_AddWxd, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("联系人："), this), 0, 3);
    g->addWidget(AdvEdit_lxr, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("联系电话："), this), 1, 0);
    g->addWidget(AdvEdit_lxdh, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("联系地址："), this), 1, 3);
    g->addWidget(AdvEdit_lxdz, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("返厂日期："), this), 2, 0);
    g->addWidget(DateTimePicker_fcrq, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("经办人："), this), 2, 3);
    g->addWidget(AdvComboBox_fcjbr, 2, 4);
    g->addWidget(new QLabel(QStringLiteral("备注信息："), this), 3, 0);
    g->addWidget(AdvEdit_fcbz, 3, 1, 1, 4);
    connect(AdvComboBox_wxd, &QComboBox::currentIndexChanged, this, [this] { pointChosen(); });
    connect(SpeedButton_AddWxd, &QPushButton::clicked, this, &TSendBox::AddPoint);
}

void TSendBox::pointChosen()
{
    tp::ClientDataSet ds;
    QString lxr, lxdh, lxdz;
    // a point deleted meanwhile leaves the contact details empty
    if (U_Public::Select_SQL(QStringLiteral("select Wxd_Lxr, Wxd_Lxdh, Wxd_Lxdz from Wxd where Wxd_Mc = %1").arg(U_Public::QuotedStr(AdvComboBox_wxd->currentText())), ds) &&
        !ds.IsEmpty()) {
        lxr = ds.FieldByName(QStringLiteral("Wxd_Lxr")).AsString();
        lxdh = ds.FieldByName(QStringLiteral("Wxd_Lxdh")).AsString();
        lxdz = ds.FieldByName(QStringLiteral("Wxd_Lxdz")).AsString();
    }
    AdvEdit_lxr->setText(lxr);
    AdvEdit_lxdh->setText(lxdh);
    AdvEdit_lxdz->setText(lxdz);
}

void TSendBox::AddPoint()
{
    TF_Wx_WxdAdd d(this);
    d.CheckBox3->setChecked(false);
    d.CheckBox3->hide();
    if (d.exec() != QDialog::Accepted) return;
    AdvComboBox_wxd->addItem(d.AdvEdit2->text().trimmed());
    AdvComboBox_wxd->setCurrentIndex(AdvComboBox_wxd->count() - 1);
    AdvEdit_lxr->setText(d.AdvEdit3->text());
    AdvEdit_lxdh->setText(d.AdvEdit5->text());
    AdvEdit_lxdz->setText(d.AdvEdit4->text());
}

void TSendBox::showStored(const std::function<QString(const char* column)>& row)
{
    AdvComboBox_wxd->setCurrentIndex(AdvComboBox_wxd->findText(row("Wxjl_Fc_Wxdmc")));
    DateTimePicker_fcrq->setDate(QDate::fromString(row("Wxjl_Fc_Fcrq").left(10), QStringLiteral("yyyy-MM-dd")));
    AdvComboBox_fcjbr->setCurrentIndex(AdvComboBox_fcjbr->findText(row("Wxjl_Fc_jbr")));
    AdvEdit_fcbz->setText(row("Wxjl_Fc_bz"));
    AdvEdit_lxr->setText(row("Wxjl_Fc_Wxdlxr"));
    AdvEdit_lxdh->setText(row("Wxjl_Fc_Wxdlxdh"));
    AdvEdit_lxdz->setText(row("Wxjl_Fc_Wxdlxdz"));
}

bool TSendBox::check()
{
    if (AdvComboBox_wxd->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择维修站点！"));
        AdvComboBox_wxd->setFocus();
        return false;
    }
    if (AdvComboBox_fcjbr->currentText().isEmpty()) {
        tp::Msg::Info(QStringLiteral("请选择经办人！"));
        AdvComboBox_fcjbr->setFocus();
        return false;
    }
    return true;
}

QList<repair::Column> TSendBox::columns() const
{
    const QStringList values{DateTimePicker_fcrq->date().toString(QStringLiteral("yyyy-MM-dd")),
                             AdvComboBox_wxd->currentText(),
                             AdvEdit_lxr->text(),
                             AdvEdit_lxdh->text(),
                             AdvEdit_lxdz->text(),
                             AdvComboBox_fcjbr->currentText(),
                             AdvEdit_fcbz->text()};
    QList<repair::Column> out;
    for (int i = 0; i < values.size(); ++i) out << repair::Column::text(QString::fromLatin1(kSendColumns[i]), values.at(i));
    return out;
}

QList<repair::Column> TSendBox::clearedColumns()
{
    QStringList cols;
    for (const char* c : kSendColumns) cols << QString::fromLatin1(c);
    return repair::cleared(cols);
}
