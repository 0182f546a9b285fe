#pragma once
// "返厂(维修点)维修登记": the registered orders of the repair point route and those sent; send one
// or several, change and cancel the sending; filtered by state and by repair point.
#include "RepairList.h"

class QAction;
class QComboBox;

class TF_Wx_Fcwx : public TRepairList {
    Q_OBJECT
public:
    explicit TF_Wx_Fcwx(QWidget* parent = nullptr);

    QPushButton* SpeedButton_Send = nullptr; // 返厂, with its menu
    QAction* N_Single = nullptr;             // 单个返厂
    QAction* N_Batch = nullptr;              // 批量返厂
    QComboBox* AdvComboBox_Wxd = nullptr;    // 维修点：

public slots:
    void SendMany();
};
