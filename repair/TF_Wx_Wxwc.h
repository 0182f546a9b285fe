#pragma once
// "维修完成": the dispatched in-shop orders and those completed; add, change and cancel the
// completion, and text the customer that the device is ready.
#include "RepairList.h"

class TF_Wx_Wxwc : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Wxwc(QWidget* parent = nullptr);
};
