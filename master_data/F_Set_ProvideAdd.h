#pragma once
// The supplier dialog: adds or changes one supplier (ProvideBasic) through Update_Ghsxx. Opened by
// the supplier list and the supplier picker.
#include "PartyDialog.h"

class TF_Set_ProvideAdd : public TPartyDialog {
    Q_OBJECT
public:
    explicit TF_Set_ProvideAdd(QWidget* parent = nullptr);

    // The packet Save sends (13 fields, one row).
    tp::ClientDataSet* buildPacket(QObject* parent) const override;
};
