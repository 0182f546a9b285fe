#pragma once
// The customer dialog: adds or changes one customer (CustomerBasic) through Update_Khxx. Opened by
// the customer list and the customer picker.
#include "RecordDialog.h"

class DecimalEdit;
class MoneyEdit;
class QComboBox;
class QLabel;
namespace tp {
class ClientDataSet;
}

class TF_Set_CustomerAdd : public TRecordDialog {
    Q_OBJECT
public:
    explicit TF_Set_CustomerAdd(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;      // 客户编号
    QLineEdit* AdvEdit2 = nullptr;      // 客户名称
    QLineEdit* AdvEditBtn1 = nullptr;   // 客户类型
    QLineEdit* AdvEdit3 = nullptr;      // 联系人
    QLineEdit* AdvEdit4 = nullptr;      // 联系电话
    QLineEdit* AdvEdit5 = nullptr;      // 联系地址
    MoneyEdit* AdvEdit6 = nullptr;      // 期初欠款
    QLineEdit* AdvEdit7 = nullptr;      // 备注
    QCheckBox* CheckBox1 = nullptr;     // 禁用该客户
    DecimalEdit* AdvEdit8 = nullptr;    // 销售折扣
    QComboBox* AdvComboBox1 = nullptr;  // 业务员
    QPushButton* Button_Personnel = nullptr; // "+": a new employee
    QCheckBox* CheckBox2 = nullptr;     // 默认客户
    QComboBox* AdvComboBox2 = nullptr;  // 默认售价
    MoneyEdit* AdvEdit9 = nullptr;      // 信用额度
    QPushButton* Button1 = nullptr;     // 保存(F5)
    QPushButton* Button2 = nullptr;     // 退出(Esc)

    // Selects the salesperson by name; a name no longer offered (an employee since disabled) is
    // added to the list so that it stays the customer's.
    void selectPersonnel(const QString& name);
    // The fields of the customer packet up to `U_Name` (the dialog adds `C_Xyed`, the import `NoteName`).
    static void addRecordFields(tp::ClientDataSet& ds);
    // The packet Save sends (20 fields, one row).
    tp::ClientDataSet* buildPacket(QObject* parent) const;

public slots:
    void addPersonnel();

protected:
    bool checkInputs() override;
    bool store(int zt) override;
    void resetForNext() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
