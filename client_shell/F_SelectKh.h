#pragma once
// The customer picker "选择客户" of every document made out to a customer. Only active customers;
// with the option Setup_Mrkh an operator with a default handler sees only that salesperson's.
#include "PartyPicker.h"

class TF_SelectKh : public TPartyPicker {
    Q_OBJECT
public:
    explicit TF_SelectKh(QWidget* parent = nullptr);

    int KhZT = 0; // not used by any operation
    tp::ClientDataSet* CDS_Kh = nullptr;

protected:
    QString filters() const override;
    void fillDialog(QWidget* dlg) override;
};
