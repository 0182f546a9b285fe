#pragma once
// "添加维修点" / "修改维修点": one repair point, written by a client statement; it closes (or clears
// for the next point) only after the statement succeeded.
#include "MasterDialog.h"

class TF_Wx_WxdAdd : public TRepairMasterDialog {
    Q_OBJECT
public:
    explicit TF_Wx_WxdAdd(QWidget* parent = nullptr);

    QLineEdit* AdvEdit3 = nullptr; // 维修联系人
    QLineEdit* AdvEdit4 = nullptr; // 维修点地址
    QLineEdit* AdvEdit5 = nullptr; // 联系电话
    QLineEdit* AdvEdit6 = nullptr; // 备注信息

protected:
    bool store() override;
    void resetForNext() override;
};
