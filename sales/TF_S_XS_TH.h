#pragma once
// "销售及退货查询": posted sales and sales returns over a period, by document, by goods, line by
// line and by goods category; view and print, reverse posting and deletion with a reason. With
// TH_ZT 1 it is the sales return's chooser of the sale to return against: only the document tab,
// "选中" in the place of "删除单据"; OK leaves the chosen row current in CDS_XSTHD (c_id, Date_Time,
// W_Name, Personnel_Name, Settlement, BZ, id).
#include "client_shell/queries/DocumentQuery.h"

class TF_S_XS_TH : public TDocumentQuery {
    Q_OBJECT
public:
    explicit TF_S_XS_TH(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_XSTHD = nullptr;
    tp::ClientDataSet* CDS_XSTHD_mx = nullptr;
    tp::ClientDataSet* CDS_XTHZ = nullptr;
    tp::ClientDataSet* CDS_XTLS = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr; // by category, folded here

    QString tabStatement(int tab) const override;
    QString linesStatement(const QString& id) const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_costChecked = false;
};
