#pragma once
// The goods dialog: adds or changes one goods record (PartBasic) through Update_Spxx. Opened by the
// goods list (adding and changing, Tag 0) and the incoming goods picker (adding, Tag 1).
#include "RecordDialog.h"

class CheckListEdit;
class DecimalEdit;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
namespace tp {
class ClientDataSet;
}

class TF_PartBasic : public TRecordDialog {
    Q_OBJECT
public:
    explicit TF_PartBasic(QWidget* parent = nullptr);

    // ---- 基本信息 ----
    QLineEdit* AdvEdit1 = nullptr;      // 商品编码
    QLineEdit* AdvEdit2 = nullptr;      // 商品名称
    QComboBox* AdvComboBox1 = nullptr;  // 单位 (free text)
    QPushButton* Button_Unit = nullptr; // "编辑规格"
    QLineEdit* AdvEditBtn1 = nullptr;   // 商品类型 (read-only, ">" opens the type panel)
    QLineEdit* AdvEdit3 = nullptr;      // 名称简码
    QLineEdit* AdvEdit4 = nullptr;      // 生产厂商
    QLineEdit* AdvEdit5 = nullptr;      // 保修期 (months)
    QLineEdit* AdvEdit6 = nullptr;      // 库存下限
    QLineEdit* AdvEdit7 = nullptr;      // 库存上限
    QLineEdit* AdvEdit8 = nullptr;      // 备注信息
    QLineEdit* AdvEdit9 = nullptr;      // 商品条码
    QCheckBox* CheckBox1 = nullptr;     // 是否禁用
    CheckListEdit* AdvCheckedComboBox1 = nullptr; // 基本配置
    CheckListEdit* AdvCheckedComboBox2 = nullptr; // 主要功能
    QPushButton* Button_Pz = nullptr;   // "编辑内容" of 基本配置
    QPushButton* Button_Gn = nullptr;   // "编辑内容" of 主要功能
    QRadioButton* RadioButton1 = nullptr; // 库存商品
    QRadioButton* RadioButton2 = nullptr; // 不计库存

    // ---- pages ----
    QTabWidget* PageControl1 = nullptr;   // 价格信息, 提成设置
    DecimalEdit* Price[9] = {};           // AdvEdit_Price1..9 in page order
    QRadioButton* RadioButton3 = nullptr; // 该商品没有提成
    QRadioButton* RadioButton4 = nullptr; // 该商品消费一件提成
    QRadioButton* RadioButton5 = nullptr; // 该商品按销售额提
    QRadioButton* RadioButton6 = nullptr; // 该商品按销售利润提
    DecimalEdit* AdvEdit_Tc1 = nullptr;   // 元
    DecimalEdit* AdvEdit_Tc2 = nullptr;   // %
    DecimalEdit* AdvEdit_Tc3 = nullptr;   // %
    QCheckBox* CheckBox2 = nullptr;       // "<类别>"类商品都按该提成模式

    // ---- kept and sent, not offered ----
    QLineEdit* AdvEdit_Type = nullptr;      // 规格
    QLineEdit* AdvEdit_Brand = nullptr;     // 型号
    QComboBox* AdvComboBox2 = nullptr;      // 成本核算方法
    QLineEdit* AdvEdit_AUnit = nullptr;     // 辅助单位
    QLineEdit* AdvEdit_Tm1 = nullptr;       // 辅助单位条码
    QLineEdit* AdvEdit_Connec = nullptr;    // 单位关系
    QGroupBox* GroupBox_Stock = nullptr;    // 期初库存, 库存成本, 存放仓库: go nowhere
    DecimalEdit* AdvEdit_StockSl = nullptr;
    DecimalEdit* AdvEdit_StockCb = nullptr;
    QComboBox* AdvComboBox_Ware = nullptr;

    // ---- list edit panel ----
    QFrame* Panel_Edit = nullptr;
    QLabel* Label_EditTitle = nullptr;
    QLabel* Label_EditHint = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button_EditSave = nullptr;
    QPushButton* Button_EditExit = nullptr;

    QPushButton* BitBtn1 = nullptr; // 保存(F5)
    QPushButton* BitBtn2 = nullptr; // 退出(Esc)

    // Fills every box from the current row of a goods list and switches to edit mode.
    void fillFrom(const tp::ClientDataSet& row);
    // Presets the category (caption and code).
    void presetCategory(const QString& caption, const QString& code);
    // The packet Save sends (39 fields, one row).
    tp::ClientDataSet* buildPacket(QObject* parent) const;
    // The 39 fields of a goods record packet, in wire order (the import appends its own).
    static void addRecordFields(tp::ClientDataSet& ds);


public slots:
    void editList(int which); // 0 configurations, 1 main functions
    void saveList();

protected:
    bool checkInputs() override;
    bool store(int zt) override;
    void resetForNext() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCommission();
    void loadLists();
    void updateTclbCaption();
    void openUnits();

    int m_editing = -1; // the list the edit panel holds
};
