#pragma once
// "添加维修项目" / "修改维修项目": one repair item, saved by the server's Update_Wxxm.
#include "MasterDialog.h"

class DecimalEdit;
class QComboBox;

class TF_Wxxm_Add : public TRepairMasterDialog {
    Q_OBJECT
public:
    explicit TF_Wxxm_Add(QWidget* parent = nullptr);

    DecimalEdit* AdvEdit3 = nullptr; // 维修成本
    DecimalEdit* AdvEdit4 = nullptr; // 维修单价
    QComboBox* AdvComboBox1 = nullptr; // 默认员工 ("" first)
    DecimalEdit* AdvEdit5 = nullptr; // 维修提成
    QLineEdit* AdvEdit6 = nullptr;   // 备注信息

protected:
    bool store() override;
    void resetForNext() override;
};
