/*
 * Shows the stock movement of a period per goods and opens the detail window for the current row.
 * The shared stock movement helpers supply the fields, the columns and the data, while this form
 * turns its criteria into a TStockBD and keeps the result in CDS_StockBD. The fields are made once
 * in the constructor, before the first query can fill them.
 */
#include "TF_kc_jxcbdqk.h"

#include "TF_KC_MX.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_StockBD.h"
#include "client_shell/U_Public_StockBD.h"
#include "server_access/ClientDataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

TQueryForm::Setup kcJxcbdqkSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_kc_jxcbdqk");
    s.caption = QStringLiteral("进销存变动情况");
    s.criteria = TQueryForm::Dates | TQueryForm::Text | TQueryForm::Warehouse | TQueryForm::Category;
    s.textLabel = QStringLiteral("商品编码或名称：");
    s.textHint = QStringLiteral("可以输入商品编码、名称、简码或条码查询");
    return s;
}

} // namespace

TF_kc_jxcbdqk::TF_kc_jxcbdqk(QWidget* parent) : TQueryForm(kcJxcbdqkSetup(), parent)
{
    SpeedButton_mx = toolButton("SpeedButton_mx", QStringLiteral("查看明细"));
    connect(SpeedButton_mx, &QPushButton::clicked, this, &TF_kc_jxcbdqk::openDetail);

    const int t = addTab(QStringLiteral("进销存变动情况"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_StockBD"));
    CDS_StockBD = dataSet(t);
    U_Public::Create_CDS_StockBD(*CDS_StockBD);
    DBGridEh* g = grid(t);
    TF_StockBD::addColumns(g);
    connect(g, &QAbstractItemView::doubleClicked, this, &TF_kc_jxcbdqk::openDetail);
    gridMenu(t)->addAction(QStringLiteral("查看明细"), this, &TF_kc_jxcbdqk::openDetail);
    finishSetup();
}

void TF_kc_jxcbdqk::runQuery(int)
{
    U_Public::TStockBD c;
    c.rq1 = fromDate();
    c.rq2 = toDate();
    c.ckmc = AdvComboBox_ck->currentIndex() > 0 ? AdvComboBox_ck->currentText() : QString();
    c.spmc = AdvEdit_cx->text();
    // A chosen category gets a leading comma, so 12 becomes ",12"; with none chosen the value
    // stays empty instead of a lone comma.
    c.splx = SelectID.isEmpty() ? QString() : u',' + SelectID;
    U_Public::Load_StockBD(*CDS_StockBD, c);
    if (!CDS_StockBD->IsEmpty()) CDS_StockBD->First();
}

bool TF_kc_jxcbdqk::prepareDetail(TF_KC_MX& detail) const
{
    if (!CDS_StockBD->Active() || CDS_StockBD->IsEmpty()) return false;
    detail.P_ID = CDS_StockBD->FieldByName(QStringLiteral("spid")).AsString();
    // The position is copied, not the name, so both boxes must list the warehouses in the same
    // order.
    detail.AdvComboBox_ck->setCurrentIndex(AdvComboBox_ck->currentIndex());
    detail.setGoods(CDS_StockBD->FieldByName(QStringLiteral("spmc")).AsString(), CDS_StockBD->FieldByName(QStringLiteral("qmsl")).AsFloat());
    return true;
}

void TF_kc_jxcbdqk::openDetail()
{
    // The same test as in prepareDetail, made first so that no window is built for an empty list;
    // its result can then be ignored below.
    if (!CDS_StockBD->Active() || CDS_StockBD->IsEmpty()) return;
    TF_KC_MX detail(this);
    prepareDetail(detail);
    detail.exec();
}
