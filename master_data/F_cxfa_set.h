#pragma once
// "买一送一设置": one gift rule (buy n of a goods, get the listed gift goods), saved with its gift
// lines through Update_cxfa_m1s1. Opened by the promotions window, for a new rule or filled from one.
#include <QDialog>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace tp {
class ClientDataSet;
}

class TF_cxfa_set : public QDialog {
    Q_OBJECT
public:
    explicit TF_cxfa_set(QWidget* parent = nullptr);

    // the goods to buy
    QLineEdit* AdvEditBtn1 = nullptr; // 商品编号
    QPushButton* Button_Goods1 = nullptr;
    QLabel* Label_Name1 = nullptr;
    QLabel* Label_Unit1 = nullptr;
    QLabel* Label_Price1 = nullptr;
    DecimalEdit* AdvEdit1 = nullptr;  // 购买数量
    QCheckBox* CheckBox1 = nullptr;   // 有效日期
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;   // 是否启用
    QLineEdit* AdvEdit2 = nullptr;    // 备注信息
    // the gifts
    QLineEdit* AdvEditBtn2 = nullptr; // 商品编号
    QPushButton* Button_Goods2 = nullptr;
    QLabel* Label_Name2 = nullptr;
    QLabel* Label_Unit2 = nullptr;
    QLabel* Label_Price2 = nullptr;
    DecimalEdit* AdvEdit3 = nullptr;  // 赠送数量
    QLineEdit* AdvEdit4 = nullptr;    // 备注信息
    QPushButton* Button_Add = nullptr; // 添加
    QPushButton* Button_Del = nullptr; // 删除
    DBGridEh* DBGridEh1 = nullptr;     // gift lines: p_id, p_name, dw, gg, sj, zssl, bz
    tp::ClientDataSet* CDS_Mx = nullptr;
    // the goods picker panel shared by both code boxes
    QFrame* Panel_Goods = nullptr;
    DBGridEh* DBGridEh2 = nullptr;
    tp::ClientDataSet* CDS_Goods = nullptr;
    QPushButton* Button_Pick = nullptr;   // 选中
    QPushButton* Button_Cancel = nullptr; // 取消
    QCheckBox* CheckBox3 = nullptr; // 保存后继续添加 (not remembered)
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

    QString ruleId() const { return m_id; }
    QString goodsId() const { return m_pid; }
    // Fills the dialog from a rule row (id, p_id, p_name, P_Unit, P_RetailPrice, ksrq, jzrq, zt, xssl,
    // bz) and its gift lines (p_id, p_name, P_Unit, P_RetailPrice, zssl, bz); keep-adding goes.
    void fillFrom(const tp::ClientDataSet& rule, const tp::ClientDataSet& gifts);
    // "买" n "送" m, each in its shortest decimal form.
    static QString ruleText(double buy, double gifts);

public slots:
    void Save();
    void AddGift();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void searchGoods(bool gift, bool all);
    void takeGoods();
    void clearGift();
    void clearForNext();

    QString m_id;        // the rule's id; empty for a new rule
    QString m_pid;       // the goods to buy
    double m_giftPrice = 0;
    bool m_pickingGift = false;
};
