#pragma once
// The serial units traced to the supplier they were bought from: "供货商串号库存情况" lists those
// in stock now with their age in days, "供货商串号销售情况" those sold in a period with the
// purchase price against the sale price.
#include "client_shell/queries/QueryForm.h"

class TF_ghschkc : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_ghschkc(QWidget* parent = nullptr);
    tp::ClientDataSet* CDS_dj = nullptr;

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};

class TF_ghschxsqk : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_ghschxsqk(QWidget* parent = nullptr);
    tp::ClientDataSet* CDS_DJ = nullptr;

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
