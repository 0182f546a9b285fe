#pragma once
// "进退货查询": posted purchase receipts and purchase returns over a period, by document, by goods,
// line by line and by goods category; view and print, reverse posting and deletion with a reason.
// With TH_ZT 1 it is the purchase return's chooser of the receipt to return against: only the
// document tab with receipts, "选中" in the place of "删除单据"; OK leaves the chosen row current in
// CDS_Rkd (id, Provide_id, Date_Time, W_Name, Personnel_Name, Settlement, BZ).
#include "client_shell/QueryForm.h"

class TF_P_RKTH : public TQueryForm {
    Q_OBJECT
    Q_PROPERTY(int TH_ZT READ TH_ZT WRITE setThZt)
public:
    enum TabIndex { TabDocuments = 0, TabGoods = 1, TabLines = 2, TabCategories = 3 };

    explicit TF_P_RKTH(QWidget* parent = nullptr);

    int TH_ZT() const { return m_thzt; }
    // 1: the receipt chooser (hides the other tabs and "删除单据", shows "选中").
    void setThZt(int zt);

    QPushButton* SpeedButton_Fjz = nullptr;    // "反结账"
    QPushButton* SpeedButton_Delete = nullptr; // "删除单据"
    QPushButton* SpeedButton_Select = nullptr; // "选中" (chooser only)

    tp::ClientDataSet* CDS_Rkd = nullptr;
    tp::ClientDataSet* CDS_Rkd_mx = nullptr;
    tp::ClientDataSet* CDS_Rkhz = nullptr;
    tp::ClientDataSet* CDS_Rkls = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr; // by category, folded here

    // The statement a tab runs with the criteria as they stand.
    QString tabStatement(int tab) const;
    // The statement of the lines of document `id` (the documents tab's detail).
    QString linesStatement(const QString& id) const;

public slots:
    void showLines();      // the lines of the current document
    void viewDocument();   // "查看单据"
    void reversePosting(); // "反结账"
    void deleteDocument(); // "删除单据"
    void choose();         // "选中"
    void documentLines();  // "查看本单明细"
    void goodsLines();     // "查看该商品明细"

protected:
    void runQuery(int tab) override;
    void tabChanged(int tab) override;

private:
    void buildColumns();
    // Update_Fjz_Rkd / Update_Delete_Rkd for the current document with bz; true on status 0.
    bool sendRequest(bool deletion, const QString& bz);
    void drillToLines(const QString& text);

    int m_thzt = 0;
};
