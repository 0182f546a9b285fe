#pragma once
// The supplier dialog: adds or changes one supplier (ProvideBasic) through Update_Ghsxx. Opened by
// the supplier list and the supplier picker.
#include "RecordDialog.h"

class MoneyEdit;
namespace tp {
class ClientDataSet;
}

class TF_Set_ProvideAdd : public TRecordDialog {
    Q_OBJECT
public:
    explicit TF_Set_ProvideAdd(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;    // 供货商编号
    QLineEdit* AdvEdit2 = nullptr;    // 供货商名称
    QLineEdit* AdvEditBtn1 = nullptr; // 供货商类型
    QLineEdit* AdvEdit3 = nullptr;    // 联系人
    QLineEdit* AdvEdit4 = nullptr;    // 联系电话
    QLineEdit* AdvEdit5 = nullptr;    // 联系地址
    MoneyEdit* AdvEdit6 = nullptr;    // 期初欠款
    QLineEdit* AdvEdit7 = nullptr;    // 备注 (Enter saves)
    QCheckBox* CheckBox1 = nullptr;   // 禁用该供货商
    QCheckBox* CheckBox2 = nullptr;   // 默认供货商
    QPushButton* Button1 = nullptr;   // 保存(F5)
    QPushButton* Button2 = nullptr;   // 退出(Esc)

    // The packet Save sends (13 fields, one row).
    tp::ClientDataSet* buildPacket(QObject* parent) const;

protected:
    bool checkInputs() override;
    bool store(int zt) override;
    void resetForNext() override;
};
