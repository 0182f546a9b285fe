#pragma once
// "进退货查询": posted purchase receipts and purchase returns over a period, by document, by goods,
// line by line and by goods category; view and print, reverse posting and deletion with a reason.
// With TH_ZT 1 it is the purchase return's chooser of the receipt to return against: only the
// document tab with receipts, "选中" in the place of "删除单据"; OK leaves the chosen row current in
// CDS_Rkd (id, Provide_id, Date_Time, W_Name, Personnel_Name, Settlement, BZ).
#include "client_shell/queries/DocumentQuery.h"

class TF_P_RKTH : public TDocumentQuery {
    Q_OBJECT
    Q_PROPERTY(int TH_ZT READ TH_ZT WRITE setThZt)
public:
    explicit TF_P_RKTH(QWidget* parent = nullptr);

    // 1: the receipt chooser (hides the other tabs and "删除单据", shows "选中").
    void setThZt(int zt);

    tp::ClientDataSet* CDS_Rkd = nullptr;
    tp::ClientDataSet* CDS_Rkd_mx = nullptr;
    tp::ClientDataSet* CDS_Rkhz = nullptr;
    tp::ClientDataSet* CDS_Rkls = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr; // by category, folded here

    QString tabStatement(int tab) const override;
    QString linesStatement(const QString& id) const override;
};
