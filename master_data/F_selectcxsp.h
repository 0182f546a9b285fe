#pragma once
// "选择促销商品": the promotional price of one goods at the till (retail discount, special prices
// with their validity, the member discount method, discounts per member type), saved through
// Update_cxsptj. Opened by the promotions window for its current goods.
#include <QDialog>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TPromoValidity;
namespace tp {
class ClientDataSet;
}

class TF_selectcxsp : public QDialog {
    Q_OBJECT
public:
    explicit TF_selectcxsp(QWidget* parent = nullptr);

    QLabel* Label_Pid = nullptr;   // after 商品编号： (read back when saving)
    QLabel* Label_Name = nullptr;  // 商品名称：
    QLabel* Label_Unit = nullptr;  // 商品单位：
    QLabel* Label_Class = nullptr; // 商品类别：
    QLabel* Label_Type = nullptr;  // 规    格：
    QLabel* Label_Brand = nullptr; // 型    号：
    QString P_Specifications;      // the goods' category code

    QRadioButton* RadioButton_Zdzk = nullptr; // 按折扣率最低方式 (zsz_zt 0)
    QRadioButton* RadioButton_Zsz = nullptr;  // 按折上折方式 (zsz_zt 1)
    DecimalEdit* AdvEdit1 = nullptr; // 零售价格
    DecimalEdit* AdvEdit2 = nullptr; // 会员售价
    DecimalEdit* AdvEdit3 = nullptr; // 零售折扣
    QCheckBox* CheckBox_Lbtj = nullptr; // the retail discount for the whole category
    QCheckBox* CheckBox1 = nullptr;  // 启用特价商品
    DecimalEdit* AdvEdit4 = nullptr; // 普通特价
    DecimalEdit* AdvEdit5 = nullptr; // 会员特价
    QLabel* Label_Tj = nullptr;      // the note shown with the special price
    TPromoValidity* Validity = nullptr;
    QCheckBox* CheckBox_Hydj = nullptr; // 启用会员等级分类优惠方案
    QCheckBox* CheckBox_Splx = nullptr; // the member-type discounts for the whole category
    DBGridEh* DBGridEh1 = nullptr;      // member types: hylb, dj, dzl, yhdj
    tp::ClientDataSet* CDS_Hydj = nullptr;
    QPushButton* Button_Help = nullptr; // 详细说明
    QFrame* Panel_Help = nullptr;
    QPushButton* Button_HelpClose = nullptr; // 关闭
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

    // Fills the dialog from a row of the promotions window's goods list (the opener's part).
    void fillFrom(const tp::ClientDataSet& goods);
    // The promotional-price row packet Save sends.
    void buildPacket(tp::ClientDataSet& ds) const;

public slots:
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void specialSwitched(bool on);
    void loadMemberTypes(double retail, const QString& pid);

    bool m_repricing = false;
};
