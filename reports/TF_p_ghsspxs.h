#pragma once
// A supplier's goods "供货商商品销售查询": per goods the supplier delivers, what was bought from the
// supplier in the period, what sold in the period (from any source) and the stock now, with the
// movements of the current goods below.
#include "client_shell/queries/QueryForm.h"

class QRadioButton;

class TF_p_ghsspxs : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_p_ghsspxs(QWidget* parent = nullptr);

    tp::ClientDataSet* ClientDataSet1 = nullptr;
    QRadioButton* RadioButton_All = nullptr;      // "所有记录"
    QRadioButton* RadioButton_Purchase = nullptr; // "进货记录"
    QRadioButton* RadioButton_Sale = nullptr;     // "销售记录"

protected:
    void runQuery(int tab) override;
    void runDetail(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }
};
