/*
 * Gives the customer side of the accounts window named pointers to its base class's per-tab data
 * sets.
 */
#include "TF_SK.h"

TF_SK::TF_SK(QWidget* parent) : TAccountsWindow(tp::accounts::customerSide(), parent)
{
    CDS_YSKTJ = dataSet(TabParties);
    CDS_YSKTJ_mx = detailDataSet(TabParties);
    CDS_YSKMX = dataSet(TabLedger);
    CDS_YSKMX_mx = detailDataSet(TabLedger);
    CDS_YSD = dataSet(TabPayments);
    CDS_YSKDZ = dataSet(TabReconcile);
}
