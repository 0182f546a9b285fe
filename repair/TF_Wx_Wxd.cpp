/*
 * Lists the repair points and supplies the parts that are particular to them: the query, the
 * dialog and the values copied into it for a change. TRepairMasterList is given the table, its
 * key, the delete question and the delete statement, and works through the three overrides here.
 */
#include "TF_Wx_Wxd.h"

#include "TF_Wx_WxdAdd.h"

#include "client_shell/widgets/DBGridEh.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"

#include <QLineEdit>

namespace {

TQueryForm::Setup pointsSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_Wx_Wxd");
    s.caption = QStringLiteral("维修点设置");
    s.criteria = TQueryForm::Text;
    s.textLabel = QStringLiteral("维修点名称：");
    s.textHint = QString();
    return s;
}

} // namespace

TF_Wx_Wxd::TF_Wx_Wxd(QWidget* parent)
    : TRepairMasterList(pointsSetup(), {QStringLiteral("Wxd"), QStringLiteral("Wxd_ID"), QStringLiteral("是否要删除该维修点信息吗?"), &tp::Statements::repair::pointDelete}, parent)
{
    using F = FooterValueType;
    DBGridEh1->setColumns({{"Wxd_ID", "维修点编号", 0, F::StaticText, "记录数："}, {"Wxd_Mc", "维修点名称", 0, F::Count},
                           {"Wxd_Lxr", "联系人"}, {"Wxd_Lxdh", "联系电话"}, {"Wxd_Lxdz", "联系地址"}, {"Wxd_bz", "备注"}});
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Wx_Wxd::Modify);
    finishSetup();
}

// A blank search text lists every point. Wxd_Mcjm is searched as well although the grid has no
// column for it, so a point can be found by the short form that the dialog stores with its name.
void TF_Wx_Wxd::runQuery(int)
{
    QString sql = QStringLiteral("select Wxd_ID, Wxd_Mc, Wxd_Mcjm, Wxd_Lxr, Wxd_Lxdh, Wxd_Lxdz, Wxd_bz from Wxd");
    if (!textBlank())
        sql += QStringLiteral(" where ") + textMatches({QStringLiteral("Wxd_ID"), QStringLiteral("Wxd_Mc"), QStringLiteral("Wxd_Mcjm"), QStringLiteral("Wxd_Lxdh")});
    U_Public::Select_SQL(sql, *CDS_List);
}

TRepairMasterDialog* TF_Wx_Wxd::makeDialog() { return new TF_Wx_WxdAdd(this); }

// The cast relies on makeDialog() creating this very type. AdvEdit4 takes the address and AdvEdit5
// the phone, the reverse of the grid's column order. The point's number is not set here.
void TF_Wx_Wxd::fillChange(TRepairMasterDialog* dialog)
{
    auto* d = static_cast<TF_Wx_WxdAdd*>(dialog);
    auto f = [this](const char* n) { return CDS_List->FieldByName(QString::fromLatin1(n)).AsString(); };
    d->AdvEdit2->setText(f("Wxd_Mc"));
    d->AdvEdit3->setText(f("Wxd_Lxr"));
    d->AdvEdit4->setText(f("Wxd_Lxdz"));
    d->AdvEdit5->setText(f("Wxd_Lxdh"));
    d->AdvEdit6->setText(f("Wxd_bz"));
}
