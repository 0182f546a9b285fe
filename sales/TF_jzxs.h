#pragma once
// The loan-to-sale "借货转销售": see TF_khhh.h, where both loan-ending dialogs are described.
#include "TF_khhh.h"

class TF_jzxs : public TLoanEnd {
    Q_OBJECT
public:
    explicit TF_jzxs(QWidget* parent = nullptr) : TLoanEnd(true, parent) {}
};
