#pragma once
// "库存调拔查询": posted transfers from the movement ledger, by document (the sending rows, kind 7,
// with the lines of the current document below) and line by line (the receiving rows, kind 8).
#include "client_shell/queries/QueryForm.h"

class TF_KC_ChangeCX : public TQueryForm {
    Q_OBJECT
public:
    enum Tab { TabDocuments = 0, TabLines = 1 };
    explicit TF_KC_ChangeCX(QWidget* parent = nullptr);

    QComboBox* AdvComboBox_ck2 = nullptr; // "调入仓库："
    tp::ClientDataSet* CDS_Dj = nullptr;
    tp::ClientDataSet* CDS_MX = nullptr;
    tp::ClientDataSet* Cds_Mx1 = nullptr;

public slots:
    void showLines();
    void viewDocument();

protected:
    void runQuery(int tab) override;

private:
    QString receivingFilter(const QString& column) const;
};
