#pragma once
// "员工设置": the docked employee list, the employee dialog (also opened alone to add a handler on
// the spot) and the commission settings of one employee.
#include "MasterList.h"
#include "RecordDialog.h"

class DBGridEh;
class DecimalEdit;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
namespace tp {
class ClientDataSet;
}

class TF_Set_PersonnelAdd : public TRecordDialog {
    Q_OBJECT
public:
    explicit TF_Set_PersonnelAdd(QWidget* parent = nullptr);
    QLineEdit* AdvEdit1 = nullptr;  // "员工编号："
    QLineEdit* AdvEdit2 = nullptr;  // "员工姓名："
    QLineEdit* AdvEdit3 = nullptr;  // "所在部门："
    QComboBox* ComboBox1 = nullptr; // "所属分店：" (openers may hide it)
    QCheckBox* CheckBox1 = nullptr; // "是否禁用该员工"
    QLineEdit* AdvEdit4 = nullptr;  // "备    注："
    QPushButton* BitBtn1 = nullptr; // "保存(F5)"
    QPushButton* BitBtn2 = nullptr; // "退出(Esc)"

protected:
    bool checkInputs() override;
    bool store(int zt) override;
    void resetForNext() override;
};

// "员工提成设置": mode 0 none, 1 per goods, 2 percentage tiers, 3 percentage of profit, 4 fixed
// tiers. A tier covers the sales amounts from Tc_SX to Tc_XX.
class TF_ygtc : public QDialog {
    Q_OBJECT
public:
    explicit TF_ygtc(QWidget* parent = nullptr);

    // The current employee row of the list: labels, mode and its tiers or percentage.
    void Prepare(const tp::ClientDataSet& employee);
    int mode() const;
    void setMode(int mode);

    QLabel* Label_Id = nullptr;
    QLabel* Label_Name = nullptr;
    QLabel* Label_Bm = nullptr;
    QButtonGroup* RadioGroup1 = nullptr; // ids 0..4
    QGroupBox* GroupBox1 = nullptr;      // the frame around the pages
    QStackedWidget* RzPageControl1 = nullptr;
    DecimalEdit* AdvEdit1 = nullptr;     // mode 3: the percentage of profit
    DBGridEh* DBGridEh1 = nullptr;       // percentage tiers
    DBGridEh* DBGridEh2 = nullptr;       // fixed-amount tiers
    tp::ClientDataSet* CDS_Tc0 = nullptr;
    tp::ClientDataSet* CDS_Tc1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // mode 2 "添加"
    QPushButton* BitBtn4 = nullptr; // mode 2 "修改"
    QPushButton* BitBtn5 = nullptr; // mode 2 "删除"
    QPushButton* BitBtn6 = nullptr; // mode 4 "添加"
    QPushButton* BitBtn7 = nullptr; // mode 4 "修改"
    QPushButton* BitBtn8 = nullptr; // mode 4 "删除"
    QWidget* Panel1 = nullptr;      // the tier panel
    DecimalEdit* AdvEdit2 = nullptr; // "等级上限：" Tc_SX (the start)
    DecimalEdit* AdvEdit3 = nullptr; // "等级下限：" Tc_XX (the end)
    DecimalEdit* AdvEdit4 = nullptr; // the percentage or amount
    QLabel* Label_Value = nullptr;   // "提成比例：" / "提成金额："
    QLabel* Label_Unit = nullptr;    // "%" / "元"
    QPushButton* BitBtn9 = nullptr;  // panel "保存"
    QPushButton* BitBtn10 = nullptr; // panel "取消"
    QPushButton* BitBtn1 = nullptr;  // "保存(F5)"
    QPushButton* BitBtn2 = nullptr;  // "退出(Esc)"
    int T_bz = 0;                    // 0 the panel adds a tier, 1 it changes the current one
    double Personnel_Tc_Je = 0;      // what was stored, for the list row

    void AddTier(int mode);
    void ChangeTier(int mode);
    void DeleteTier(int mode);
    void SaveTier();
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    tp::ClientDataSet* tiersOf(int mode) const { return mode == 2 ? CDS_Tc0 : CDS_Tc1; }
    void openPanel(int mode);
    int m_panelMode = 2;
};

class TF_Set_Personnel : public TMasterList {
    Q_OBJECT
public:
    explicit TF_Set_Personnel(QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr; // "添加员工" F2
    QPushButton* BitBtn2 = nullptr; // "修改员工" F3
    QPushButton* BitBtn3 = nullptr; // "删除员工" F4
    QPushButton* BitBtn4 = nullptr; // "导出员工" F5
    QPushButton* BitBtn5 = nullptr; // "打印" F6
    QPushButton* BitBtn6 = nullptr; // "设置提成" F7
    QPushButton* BitBtn7 = nullptr; // "退出" Esc
    QMenu* PopupMenu1 = nullptr;
    QAction* N_Stop = nullptr; // "是否禁用"

    void Add();
    void Change();
    void Delete();
    void FlipStop();
    void Commission();

protected:
    int deleteOne(TServerMethods1Client&, const QString&) override { return 1; }
    int deleteMany(TServerMethods1Client&, const QStringList&) override { return 1; }
    int moveToType(TServerMethods1Client&, const QString&, const QStringList&) override { return 1; }

private:
    bool hasRow() const;
};
