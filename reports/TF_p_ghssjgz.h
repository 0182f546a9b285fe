#pragma once
// The supplier event list "供货商事件跟踪": the purchase-side document heads of a period (receipts,
// returns, supplier payments with the opening balances), newest first, each opening its document.
#include "PartyEvents.h"

class TF_p_ghssjgz : public TPartyEvents {
    Q_OBJECT
public:
    explicit TF_p_ghssjgz(QWidget* parent = nullptr);
};
