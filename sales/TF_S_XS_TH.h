#pragma once
// "销售及退货查询": posted sales and sales returns over a period, by document, by goods, line by
// line and by goods category; view and print, reverse posting and deletion with a reason. With
// TH_ZT 1 it is the sales return's chooser of the sale to return against: only the document tab,
// "选中" in the place of "删除单据"; OK leaves the chosen row current in CDS_XSTHD (c_id, Date_Time,
// W_Name, Personnel_Name, Settlement, BZ, id).
#include "client_shell/QueryForm.h"

class TF_S_XS_TH : public TQueryForm {
    Q_OBJECT
public:
    enum TabIndex { TabDocuments = 0, TabGoods = 1, TabLines = 2, TabCategories = 3 };

    explicit TF_S_XS_TH(QWidget* parent = nullptr);

    // 0 query, 1 sale chooser (hides the other tabs and "删除单据", shows "选中").
    int TH_ZT() const { return m_thzt; }
    void setChooser();

    QPushButton* SpeedButton_Fjz = nullptr;    // "反结账"
    QPushButton* SpeedButton_Delete = nullptr; // "删除单据"
    QPushButton* SpeedButton_Select = nullptr; // "选中" (chooser only)

    tp::ClientDataSet* CDS_XSTHD = nullptr;
    tp::ClientDataSet* CDS_XSTHD_mx = nullptr;
    tp::ClientDataSet* CDS_XTHZ = nullptr;
    tp::ClientDataSet* CDS_XTLS = nullptr;
    tp::ClientDataSet* ClientDataSet1 = nullptr; // by category, folded here

    // The statement a tab runs with the criteria as they stand.
    QString tabStatement(int tab) const;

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
    void showEvent(QShowEvent* event) override;

private:
    void buildColumns();
    // Update_Fjz_Ckd / Update_Delete_Ckd for the current document with bz; true on status 0.
    bool sendRequest(bool deletion, const QString& bz);
    void drillToLines(const QString& text);

    int m_thzt = 0;
    bool m_costChecked = false;
};
