#pragma once
// The customer event list "客户事件跟踪": the sales-side document heads of a period (sales, returns,
// customer payments with the opening balances), newest first, each opening its document.
#include "PartyEvents.h"

class TF_s_khsjgz : public TPartyEvents {
    Q_OBJECT
public:
    explicit TF_s_khsjgz(QWidget* parent = nullptr);
};
