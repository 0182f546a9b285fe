/*
 * Sets up the accounts window for suppliers and keeps pointers to the datasets of its tabs.
 */
#include "TF_FK.h"

TF_FK::TF_FK(QWidget* parent) : TAccountsWindow(tp::accounts::supplierSide(), parent)
{
    CDS_YFKTJ = dataSet(TabParties);
    CDS_YFKTJ_Mx = detailDataSet(TabParties);
    CDS_Yfsfmx = dataSet(TabLedger);
    CDS_Yfsfmx_mx = detailDataSet(TabLedger);
    CDS_Fkd = dataSet(TabPayments);
    CDS_Yfkdz = dataSet(TabReconcile);
}
