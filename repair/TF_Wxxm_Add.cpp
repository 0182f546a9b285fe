/*
 * Builds the entry form for one repair item and sends it to the server as a one-row packet. The
 * base dialog gets its captions, field name and refusal texts from itemSetup, and supplies the
 * number and name boxes that are laid out here with the others. On saving, store packs the boxes
 * and returns the server call's result; resetForNext empties the form for another item. The
 * employee box keeps a blank entry at index 0, on which both the constructor and the reset rely.
 */
#include "TF_Wxxm_Add.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Lookups.h"
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The strings are matched by position and all have the same type, so two swapped entries would
// still compile. The last two are the refusals for an empty number and an empty name.
TRepairMasterDialog::Setup itemSetup()
{
    return {QStringLiteral("F_Wxxm_Add"), QStringLiteral("添加维修项目"), QStringLiteral("修改维修项目"), QStringLiteral("Wxxm"),
            QStringLiteral("Wxxm_ID"), QStringLiteral("维修编号不能为空，请重新输入！"), QStringLiteral("维修姓名不能为空，请重新输入！")};
}

// The amounts leave the box as double and are turned into Currency here, once, before they go into
// the packet's Currency fields.
tp::Currency money(const DecimalEdit* e) { return tp::Currency::fromDouble(e->value()); }

} // namespace

TF_Wxxm_Add::TF_Wxxm_Add(QWidget* parent) : TRepairMasterDialog(itemSetup(), parent)
{
    AdvEdit3 = new DecimalEdit(2, this);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit4 = new DecimalEdit(2, this);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    U_Public::Load_Ygxx(AdvComboBox1, 1);
    // The blank goes in after the employees are loaded, so index 0 means no default employee. A
    // new form therefore starts without one.
    AdvComboBox1->insertItem(0, QString());
    AdvComboBox1->setCurrentIndex(0);
    AdvEdit5 = new DecimalEdit(2, this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    AdvEdit6 = new QLineEdit(this);
    AdvEdit6->setObjectName(QStringLiteral("AdvEdit6"));
    // Same length as the Wxxm_bz field in store, so a remark that fits the box also fits the
    // packet.
    AdvEdit6->setMaxLength(100);
    for (DecimalEdit* e : {AdvEdit3, AdvEdit4, AdvEdit5}) e->setValue(0);

    QGridLayout* g = grid();
    auto* hint = new QLabel(QStringLiteral("默认员工是维修该项目时默认的维修人员；维修提成是维修一次的提成金额。"), this);
    hint->setObjectName(QStringLiteral("Label_Hint"));
    g->addWidget(hint, 0, 0, 1, 2);
    const QList<QPair<QString, QWidget*>> rows{{"维修编号：", AdvEdit1}, {"维修名称：", AdvEdit2},   {"维修成本：", AdvEdit3},
                                               {"维修单价：", AdvEdit4}, {"默认员工：", AdvComboBox1}, {"维修提成：", AdvEdit5},
                                               {"备注信息：", AdvEdit6}};
    // Row 0 holds the hint across both columns, so entry i lands in row i + 1.
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(new QLabel(rows[i].first, this), i + 1, 0);
        g->addWidget(rows[i].second, i + 1, 1);
    }
    // Enter follows the order of the rows on screen; a box added to the rows has to be added here
    // too.
    setEnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvComboBox1, AdvEdit5, AdvEdit6});
}

// Describes the record, fills one row from the boxes and passes it to Update_Wxxm. Texts are
// trimmed, except the employee, which is taken as listed.
bool TF_Wxxm_Add::store()
{
    using FT = tp::FieldType;
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    cds.addFieldDef(QStringLiteral("Wxxm_ID"), FT::String, 50);
    cds.addFieldDef(QStringLiteral("Wxxm_Mc"), FT::String, 50);
    cds.addFieldDef(QStringLiteral("Wxxm_Cb"), FT::Currency);
    cds.addFieldDef(QStringLiteral("Wxxm_dj"), FT::Currency);
    cds.addFieldDef(QStringLiteral("Wxxm_yg"), FT::String, 50);
    cds.addFieldDef(QStringLiteral("Wxxm_tc"), FT::Currency);
    cds.addFieldDef(QStringLiteral("Wxxm_bz"), FT::String, 100);
    cds.addFieldDef(QStringLiteral("Wxxm_zt"), FT::Boolean);
    cds.addFieldDef(QStringLiteral("zt"), FT::Boolean);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("Wxxm_ID")).setAsString(AdvEdit1->text().trimmed());
    cds.FieldByName(QStringLiteral("Wxxm_Mc")).setAsString(AdvEdit2->text().trimmed());
    cds.FieldByName(QStringLiteral("Wxxm_Cb")).setAsCurrency(money(AdvEdit3));
    cds.FieldByName(QStringLiteral("Wxxm_dj")).setAsCurrency(money(AdvEdit4));
    cds.FieldByName(QStringLiteral("Wxxm_yg")).setAsString(AdvComboBox1->currentText());
    cds.FieldByName(QStringLiteral("Wxxm_tc")).setAsCurrency(money(AdvEdit5));
    cds.FieldByName(QStringLiteral("Wxxm_bz")).setAsString(AdvEdit6->text().trimmed());
    // True for a new item, false for a change.
    cds.FieldByName(QStringLiteral("zt")).setAsBoolean(!isChange());
    // The row is posted before Data is read, so that the packet is taken from a finished record
    // and not from one still being edited.
    cds.Post();
    return U_Public::ServerCall(&TServerMethods1Client::Update_Wxxm, cds.Data());
}

// Leaves the number box AdvEdit1 alone; the other boxes go back to their state in a new form.
void TF_Wxxm_Add::resetForNext()
{
    AdvEdit2->clear();
    for (DecimalEdit* e : {AdvEdit3, AdvEdit4, AdvEdit5}) e->setValue(0);
    AdvComboBox1->setCurrentIndex(0);
    AdvEdit6->clear();
}
