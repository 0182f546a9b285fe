/*
 * Adds the repair point's own fields to the master dialog and writes the record. The base class
 * brings the number and name boxes, AdvEdit1 and AdvEdit2, and this class places them in one grid
 * with its four boxes. store() picks the add or the change statement by isChange().
 */
#include "TF_Wx_WxdAdd.h"

#include "protocol/PYIndexUnit.h"
#include "protocol/StatementsRepair.h"
#include "server_access/U_Public_Net.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

TRepairMasterDialog::Setup pointSetup()
{
    return {QStringLiteral("F_Wx_WxdAdd"), QStringLiteral("添加维修点"), QStringLiteral("修改维修点"), QStringLiteral("Wxd"),
            QStringLiteral("Wxd_ID"), QStringLiteral("维修点编号不能为空，请重新输入！"), QStringLiteral("维修点名称不能为空，请重新输入！")};
}

} // namespace

TF_Wx_WxdAdd::TF_Wx_WxdAdd(QWidget* parent) : TRepairMasterDialog(pointSetup(), parent)
{
    AdvEdit3 = new QLineEdit(this);
    AdvEdit4 = new QLineEdit(this);
    AdvEdit5 = new QLineEdit(this);
    AdvEdit6 = new QLineEdit(this);
    const QList<QPair<QString, QLineEdit*>> rows{{"维修点编号：", AdvEdit1}, {"维修点名称：", AdvEdit2}, {"维修联系人：", AdvEdit3},
                                                 {"维修点地址：", AdvEdit4}, {"联系电话：", AdvEdit5},   {"备注信息：", AdvEdit6}};
    for (int i = 0; i < rows.size(); ++i) {
        // Names follow the row position, so row 2 becomes AdvEdit3; the list must stay in number
        // order.
        rows[i].second->setObjectName(QStringLiteral("AdvEdit%1").arg(i + 1));
        grid()->addWidget(new QLabel(rows[i].first, this), i, 0);
        grid()->addWidget(rows[i].second, i, 1);
    }
    setEnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6});
}

bool TF_Wx_WxdAdd::store()
{
    const QString name = AdvEdit2->text().trimmed();
    const QString code = AdvEdit1->text().trimmed();
    // Values go by position: the phone (AdvEdit5) comes before the address (AdvEdit4). The name's
    // index is worked out anew at each store, so it follows a renamed point.
    const QList<QVariant> record{name, PYIndexUnit::GetStrPYIndex(name), AdvEdit3->text(), AdvEdit5->text(), AdvEdit4->text(), AdvEdit6->text()};
    // The change takes the number last, the add takes it first.
    if (isChange()) return U_Public::Exec_SQL(tp::Statements::repair::pointChange, record + QList<QVariant>{code});
    return U_Public::Exec_SQL(tp::Statements::repair::pointAdd, QList<QVariant>{code} + record);
}

// AdvEdit1 is left untouched here.
void TF_Wx_WxdAdd::resetForNext()
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6}) e->clear();
}
