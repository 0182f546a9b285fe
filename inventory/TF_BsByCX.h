#pragma once
// "报损报溢查询": the posted loss and gain reports of a period, one row per document with its
// absolute quantity and amount, the lines of the current document, and the document's print
// preview.
#include "client_shell/queries/QueryForm.h"

class QLabel;

class TF_BsByCX : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_BsByCX(QWidget* parent = nullptr);

    QComboBox* AdvComboBox_lx = nullptr; // "类型：" 所有, 报损单, 报溢单
    tp::ClientDataSet* CDS_Dj = nullptr;
    tp::ClientDataSet* CDS_MX = nullptr;
    QLabel* StatusBar1 = nullptr; // the keys

public slots:
    void showLines();    // the lines of the current document
    void viewDocument(); // "查看单据"

protected:
    void runQuery(int tab) override;
};
