#pragma once
// "积分方案设置": the points scheme (the one row of Member_JF, saved per group with one statement
// each), with the member types' rates (the type dialog opened by name), the goods categories' rates
// (TF_splxjf), the special goods (TF_tssp, TF_tssp_set) and the clearing of all points and spend
// totals (admin only, on the server too).
//
// The member centre shows the same editor as a tab: it makes one by name and sets the property
// "memberCentre" to true, which makes every command test rights item 7.2 first and Enter in the
// redemption box save its group.
#include "client_shell/DockForm.h"

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace tp {
class ClientDataSet;
}

class TF_member_jffa : public TDockForm {
    Q_OBJECT
public:
    explicit TF_member_jffa(QWidget* parent = nullptr);

    // "积分设置"
    QRadioButton* RadioButton1 = nullptr; // 每消费
    QRadioButton* RadioButton2 = nullptr; // by member type
    QRadioButton* RadioButton3 = nullptr; // by goods category
    DecimalEdit* AdvEdit1 = nullptr;      // jf_je
    DecimalEdit* AdvEdit2 = nullptr;      // jf_jf
    QCheckBox* CheckBox1 = nullptr;       // 特价商品不参与积分
    QPushButton* Button1 = nullptr;       // 保存
    DBGridEh* DBGridEh1 = nullptr;        // member types
    tp::ClientDataSet* CDS_Type = nullptr;
    QTreeWidget* TreeList1 = nullptr;     // goods categories with their rates
    // multiplier days
    QCheckBox* CheckBox2 = nullptr;       // 启用双倍积分
    QRadioButton* RadioButton4 = nullptr; // 指定日期
    QRadioButton* RadioButton5 = nullptr; // 指定星期
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CBox[8] = {};              // CBox[1] Sunday, CBox[2] Monday … CBox[7] Saturday
    QCheckBox* CheckBox3 = nullptr;       // 会员生日当天成倍积分
    QLineEdit* AdvEdit3 = nullptr;        // jf_Double_sl
    QPushButton* Button2 = nullptr;
    // "会员积分消费"
    QCheckBox* CheckBox4 = nullptr;
    QLineEdit* AdvEdit4 = nullptr;        // jfxf
    QPushButton* Button3 = nullptr;
    // "清除会员信息"
    QCheckBox* CheckBox5 = nullptr;       // 清除会员积分
    QCheckBox* CheckBox6 = nullptr;       // 清除会员消费金额
    QPushButton* Button4 = nullptr;       // 清除
    QPushButton* Button5 = nullptr;       // 特殊商品积分设置
    QPushButton* Button6 = nullptr;       // 退出

    void load();
    void saveBasis();
    void saveMultiplier();
    void saveRedemption();
    void clearTotals();
    void changeType();                       // a double-click on the type grid
    void changeCategory(QTreeWidgetItem* node); // a double-click on the tree
    void specialGoods();

private:
    bool allowed() const; // the member centre's rights test
    void reloadTypes();
};

// "按商品类型积分": the rate of one goods category.
class TF_splxjf : public QDialog {
    Q_OBJECT
public:
    explicit TF_splxjf(QWidget* parent = nullptr);
    QLabel* Label_Name = nullptr;
    DecimalEdit* AdvEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 该商品类型下的类型都按此设置
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "特殊积分设置": the fixed points of one goods.
class TF_tssp_set : public QDialog {
    Q_OBJECT
public:
    explicit TF_tssp_set(QWidget* parent = nullptr);
    QLabel* Label_ID = nullptr;
    QLabel* Label_Name = nullptr;
    QLabel* Label_Retail = nullptr;
    QLabel* Label_Member = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 启用特殊积分
    QLineEdit* AdvEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QString P_ID;
    // Stores the goods' setting; true when the statement went.
    bool save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "特殊商品积分": the goods in use with their special points.
class TF_tssp : public QDialog {
    Q_OBJECT
public:
    explicit TF_tssp(QWidget* parent = nullptr);
    QTreeWidget* RzTreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // 查询
    QPushButton* Button2 = nullptr; // 设置
    QPushButton* Button3 = nullptr; // 退出
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_sp = nullptr;

    void query();
    void chooseNode(QTreeWidgetItem* node);
    void setGoods(); // "设置"

private:
    void run(const QString& condition);
};
