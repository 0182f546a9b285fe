/*
 * Collects the details of sending an order to a repair point and delivers them as columns for the
 * stage's statement. Choosing a point triggers a lookup in Wxd that overwrites the three contact
 * fields, so code that has its own contact texts must set the point first and the texts after it.
 * A change begins with showStored(). columns() tests nothing itself, so check() has to pass before
 * its result is written.
 */
#include "SendBox.h"

#include "DialogParts.h"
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

TSendBox::TSendBox(QWidget* parent) : QGroupBox(QStringLiteral("返厂(维修点)登记"), parent)
{
    repair::FieldGrid g(this, 2);
    AdvComboBox_wxd = repair::comboBox(this, QStringLiteral("AdvComboBox_wxd"));
    U_Public::Load_Wxd(AdvComboBox_wxd);
    // Nothing is preselected, so check() can tell that no point was chosen. The signal is
    // connected further down, so filling and resetting the box here runs no lookup.
    AdvComboBox_wxd->setCurrentIndex(-1);
    SpeedButton_AddWxd = new QPushButton(QStringLiteral("+"), this);
    SpeedButton_AddWxd->setObjectName(QStringLiteral("SpeedButton_AddWxd"));
    SpeedButton_AddWxd->setToolTip(QStringLiteral("添加维修点"));
    // Inside a dialog a push button is auto-default, and Enter in a field could then open the
    // dialog for a new point.
    SpeedButton_AddWxd->setAutoDefault(false);
    AdvEdit_lxr = repair::lineBox(this, QStringLiteral("AdvEdit_lxr"), true);
    AdvEdit_lxdh = repair::lineBox(this, QStringLiteral("AdvEdit_lxdh"), true);
    AdvEdit_lxdz = repair::lineBox(this, QStringLiteral("AdvEdit_lxdz"), true);
    DateTimePicker_fcrq = repair::dateBox(this, QStringLiteral("DateTimePicker_fcrq"));
    AdvComboBox_fcjbr = repair::employeeBox(this, QStringLiteral("AdvComboBox_fcjbr"));
    AdvEdit_fcbz = repair::lineBox(this, QStringLiteral("AdvEdit_fcbz"));
    auto* point = new QHBoxLayout;
    point->addWidget(AdvComboBox_wxd, 1);
    point->addWidget(SpeedButton_AddWxd);
    g.add(0, 0, QStringLiteral("选择维修点："), point);
    g.add(0, 1, QStringLiteral("联系人："), AdvEdit_lxr);
    g.add(1, 0, QStringLiteral("联系电话："), AdvEdit_lxdh);
    g.add(1, 1, QStringLiteral("联系地址："), AdvEdit_lxdz);
    g.add(2, 0, QStringLiteral("返厂日期："), DateTimePicker_fcrq);
    g.add(2, 1, QStringLiteral("经办人："), AdvComboBox_fcjbr);
    g.add(3, 0, QStringLiteral("备注信息："), AdvEdit_fcbz, 2);
    connect(AdvComboBox_wxd, &QComboBox::currentIndexChanged, this, [this] { pointChosen(); });
    connect(SpeedButton_AddWxd, &QPushButton::clicked, this, &TSendBox::AddPoint);
}

// Runs on every change of the index, by the user or by code, including a change to -1, when the
// name looked up is empty.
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
    // Set whether or not the lookup found a row, so the contact of the previously chosen point
    // never stays beside a new name.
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
    // Selecting the new entry runs pointChosen() at once, before the next line. The typed contact
    // texts therefore follow it; set earlier, they would be replaced by the result of the lookup.
    AdvComboBox_wxd->setCurrentIndex(AdvComboBox_wxd->count() - 1);
    AdvEdit_lxr->setText(d.AdvEdit3->text());
    AdvEdit_lxdh->setText(d.AdvEdit5->text());
    // The address comes from AdvEdit4 and the phone from AdvEdit5, so the numbers do not follow
    // the order of the fields here.
    AdvEdit_lxdz->setText(d.AdvEdit4->text());
}

void TSendBox::showStored(const std::function<QString(const char* column)>& row)
{
    // A stored name no longer in the box gives -1 and leaves it unselected, so check() asks for a
    // point before the change can be saved.
    AdvComboBox_wxd->setCurrentIndex(AdvComboBox_wxd->findText(row("Wxjl_Fc_Wxdmc")));
    DateTimePicker_fcrq->setDate(repair::storedDate(row("Wxjl_Fc_Fcrq")));
    AdvComboBox_fcjbr->setCurrentIndex(AdvComboBox_fcjbr->findText(row("Wxjl_Fc_jbr")));
    AdvEdit_fcbz->setText(row("Wxjl_Fc_bz"));
    // The contact as stored with the order comes last, because selecting the point above may have
    // filled in the current details from Wxd. These can differ if the point was edited after the
    // sending.
    AdvEdit_lxr->setText(row("Wxjl_Fc_Wxdlxr"));
    AdvEdit_lxdh->setText(row("Wxjl_Fc_Wxdlxdh"));
    AdvEdit_lxdz->setText(row("Wxjl_Fc_Wxdlxdz"));
}

// Stops at the first missing choice, so one message appears at a time. The contact fields and the
// remark may stay empty.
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
    // Paired by index with SendGroup.texts: position 0 is the date for Wxjl_Fc_Fcrq, position 1
    // the point for Wxjl_Fc_Wxdmc. Swapping two entries would write values into the wrong columns
    // without an error, and an eighth value would run past the end of the group's list.
    const QStringList values{DateTimePicker_fcrq->date().toString(QStringLiteral("yyyy-MM-dd")),
                             AdvComboBox_wxd->currentText(),
                             AdvEdit_lxr->text(),
                             AdvEdit_lxdh->text(),
                             AdvEdit_lxdz->text(),
                             AdvComboBox_fcjbr->currentText(),
                             AdvEdit_fcbz->text()};
    QList<repair::Column> out;
    // in the order of the stage's columns
    for (int i = 0; i < values.size(); ++i) out << repair::Column::text(repair::SendGroup.texts.at(i), values.at(i));
    return out;
}

// Taken from the same group that names the columns in columns(), so a column added there is
// cleared as well.
QList<repair::Column> TSendBox::clearedColumns() { return repair::SendGroup.cleared(); }
