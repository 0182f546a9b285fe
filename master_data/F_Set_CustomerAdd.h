#pragma once
// The customer dialog: adds or changes one customer (CustomerBasic) through Update_Khxx. Opened by
// the customer list and the customer picker.
#include "PartyDialog.h"

class DecimalEdit;
class MoneyEdit;
class QComboBox;
class QLabel;
namespace tp {
class ClientDataSet;
}

class TF_Set_CustomerAdd : public TPartyDialog {
    Q_OBJECT
public:
    explicit TF_Set_CustomerAdd(QWidget* parent = nullptr);

    DecimalEdit* AdvEdit8 = nullptr;    // 销售折扣
    QComboBox* AdvComboBox1 = nullptr;  // 业务员
    QPushButton* Button_Personnel = nullptr; // "+": a new employee
    QComboBox* AdvComboBox2 = nullptr;  // 默认售价
    MoneyEdit* AdvEdit9 = nullptr;      // 信用额度

    // Selects the salesperson by name; a name no longer offered (an employee since disabled) is
    // added to the list so that it stays the customer's.
    void selectPersonnel(const QString& name);
    // The fields of the customer packet up to `U_Name` (the dialog adds `C_Xyed`, the import `NoteName`).
    static void addRecordFields(tp::ClientDataSet& ds);
    // The packet Save sends (20 fields, one row).
    tp::ClientDataSet* buildPacket(QObject* parent) const override;

public slots:
    void addPersonnel();

protected:
    bool store(int zt) override;
    void resetForNext() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
