#pragma once
// "取机结算": the pickup on both routes, one tab each (repair point: states 0–3 of the own branch
// always; in-shop: states 0, 4, 5, 6, 3): settle, change, cancel the settlement, reprint the
// pickup receipt.
#include "RepairList.h"

class QMenu;

class TF_Wx_Khqj : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Khqj(QWidget* parent = nullptr);

    enum Tab { PointTab = 0, ShopTab = 1 };
    QPushButton* SpeedButton_Qj = nullptr;     // 取机结算
    QPushButton* SpeedButton_Edit = nullptr;   // 修改
    QPushButton* SpeedButton_Cancel = nullptr; // 结算取消
    QMenu* PopupMenu_Print = nullptr;          // 打印取机单, 打印取机记录

public slots:
    void Settle();
    void Modify();
    void CancelSettlement();
    void PrintReceipt();

private:
    void openDialog(bool change);
    bool shopTab() const { return currentTab() == ShopTab; }
};
