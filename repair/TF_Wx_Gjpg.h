#pragma once
// "维修估价": the in-shop orders registered or estimated; add, change and cancel the estimate.
#include "RepairList.h"

class TF_Wx_Gjpg : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Gjpg(QWidget* parent = nullptr);
};
