#pragma once
// "取机结算": the pickup on both routes, one tab each (repair point: states 0–3 of the own branch
// always; in-shop: states 0, 4, 5, 6, 3), each with its stage (2 or 6 to 3): settle, change,
// cancel the settlement, reprint the pickup receipt.
#include "RepairList.h"

class QMenu;

class TF_Wx_Khqj : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Khqj(QWidget* parent = nullptr);

    enum Tab { PointTab = 0, ShopTab = 1 };
    QPushButton* SpeedButton_Qj = nullptr; // 取机结算
    QMenu* PopupMenu_Print = nullptr;      // 打印取机单, 打印取机记录

public slots:
    void PrintReceipt();
};
