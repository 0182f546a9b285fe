#include "TF_Wx_WxdAdd.h"

#include "protocol/PYIndexUnit.h"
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
        rows[i].second->setObjectName(QStringLiteral("AdvEdit%1").arg(i + 1));
        grid()->addWidget(new QLabel(rows[i].first, this), i, 0);
        grid()->addWidget(rows[i].second, i, 1);
    }
    setEnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6});
}

bool TF_Wx_WxdAdd::store()
{
    using U_Public::QuotedStr;
    const QString name = AdvEdit2->text().trimmed();
    const QString code = AdvEdit1->text().trimmed();
    const QString sql =
        isChange()
            ? QStringLiteral("update Wxd set Wxd_Mc = %1, Wxd_Mcjm = %2, Wxd_Lxr = %3, Wxd_Lxdh = %4, Wxd_Lxdz = %5, Wxd_bz = %6 where Wxd_ID = %7")
                  .arg(QuotedStr(name), QuotedStr(PYIndexUnit::GetStrPYIndex(name)), QuotedStr(AdvEdit3->text()), QuotedStr(AdvEdit5->text()),
                       QuotedStr(AdvEdit4->text()), QuotedStr(AdvEdit6->text()), QuotedStr(code))
            : QStringLiteral("insert into Wxd (Wxd_ID, Wxd_Mc, Wxd_Mcjm, Wxd_Lxr, Wxd_Lxdh, Wxd_Lxdz, Wxd_bz) values (%1, %2, %3, %4, %5, %6, %7)")
                  .arg(QuotedStr(code), QuotedStr(name), QuotedStr(PYIndexUnit::GetStrPYIndex(name)), QuotedStr(AdvEdit3->text()),
                       QuotedStr(AdvEdit5->text()), QuotedStr(AdvEdit4->text()), QuotedStr(AdvEdit6->text()));
    return U_Public::Exec_SQL(sql);
}

void TF_Wx_WxdAdd::resetForNext()
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6}) e->clear();
}
