#pragma once
// The supplier picker "选择供货商" of every document made out to a supplier. Only active suppliers.
#include "PartyPicker.h"

class TF_SelectGhs : public TPartyPicker {
    Q_OBJECT
public:
    explicit TF_SelectGhs(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_Ghs = nullptr;

protected:
    QString filters() const override;
    void fillDialog(QWidget* dlg) override;
};
