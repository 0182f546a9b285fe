#pragma once
// "参数设置": the options every workstation of the account set shares (the one row of Sys_Setup).
#include <QDialog>
#include <QList>

class DecimalEdit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_Set_Parameter : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Parameter(QWidget* parent = nullptr);

    QTabWidget* RzPageControl1 = nullptr; // "基本参数" (the page "分店操作权限" stays hidden)
    QCheckBox* CheckBox1 = nullptr;   // PurchasePrice_TS, with the amount AdvEdit1
    DecimalEdit* AdvEdit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;   // P_MinimumPrice_TS
    QCheckBox* CheckBox3 = nullptr;   // Fkc
    QCheckBox* CheckBox4 = nullptr;   // CK_TS
    QCheckBox* CheckBox5 = nullptr;   // SelectMH
    QComboBox* ComboBox1 = nullptr;   // POSws: "元", "角", "分"
    QCheckBox* CheckBox6 = nullptr;   // POSws_zt "只舍不入"
    QCheckBox* CheckBox7 = nullptr;   // SPid
    QCheckBox* CheckBox8 = nullptr;   // MemberID
    QCheckBox* CheckBox9 = nullptr;   // SMS_TX
    QComboBox* ComboBox2 = nullptr;   // xjyh: the settlement methods
    QToolButton* SpeedButton1 = nullptr; // "+" beside it
    QCheckBox* CheckBox10 = nullptr;  // Setup_ygxx
    QCheckBox* CheckBox11 = nullptr;  // Setup_Kcdb
    QCheckBox* CheckBox12 = nullptr;  // Setup_Kcdb_Cbj
    QCheckBox* CheckBox13 = nullptr;  // Setup_Mrkh
    QButtonGroup* RadioGroup1 = nullptr; // Setup_Xyed
    QButtonGroup* RadioGroup2 = nullptr; // Setup_JhdPrint
    QButtonGroup* RadioGroup3 = nullptr; // Setup_XsdPrint
    QPushButton* BitBtn1 = nullptr;   // "保存(F5)"
    QPushButton* BitBtn2 = nullptr;   // "退出(Esc)"

    // The controls from the Sys_Setup row; false (controls as designed) when it cannot be read.
    bool Load();
    void Save();
    // The controls' values, in the order of the parameters' statement.
    QList<QVariant> UpdateValues() const;
    void AddSettlement();
};
