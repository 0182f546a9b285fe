#pragma once
// "付款方式(现金银行)设置": settlement methods, each a cash or bank account with an opening balance;
// two flags make it a credit method on the purchase or the sales side. The dialog is also opened
// alone (registered) to add a method on the spot.
#include "client_shell/widgets/ListDialog.h"

class DecimalEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_Set_SettlementAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int T_ZT MEMBER T_ZT)
    Q_PROPERTY(QString Old_Settlement MEMBER Old_Settlement)
public:
    explicit TF_Set_SettlementAdd(QWidget* parent = nullptr);
    int T_ZT = 1; // 1 add, 2 change
    QString Old_Settlement;
    QLineEdit* AdvEdit1 = nullptr;   // "付款方式："
    DecimalEdit* AdvEdit2 = nullptr; // "期初金额："
    QCheckBox* CheckBox1 = nullptr;  // "进货时默认为欠款" (jhqk)
    QCheckBox* CheckBox2 = nullptr;  // "销售时默认为欠款" (xsqk)
    QPushButton* BitBtn1 = nullptr;  // "保存"
    QPushButton* BitBtn2 = nullptr;  // "退出"
    void Save();
};

class TF_Set_Settlement : public TListDialog {
    Q_OBJECT
public:
    explicit TF_Set_Settlement(QWidget* parent = nullptr);
    tp::ClientDataSet* CDS_Settlement = nullptr;
    QPushButton* BitBtn1 = nullptr; // "添加" F2
    QPushButton* BitBtn2 = nullptr; // "修改" F3
    QPushButton* BitBtn3 = nullptr; // "删除" F4
    QPushButton* BitBtn4 = nullptr; // "退出" Esc

    void Add();
    void Change();
    void Delete();
};
