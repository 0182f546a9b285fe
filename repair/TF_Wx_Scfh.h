#pragma once
// "送厂返回": the orders at a repair point and those back; record, change and cancel the return,
// and text the customer that the device is ready; filtered by state and by repair point.
#include "RepairList.h"

class QComboBox;

class TF_Wx_Scfh : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Scfh(QWidget* parent = nullptr);

    QComboBox* AdvComboBox_Wxd = nullptr;
};
