#pragma once
// Goods code change ("更换商品编号"): replaces one goods code everywhere in the account set through
// Update_ChangeSpid. The opener fills the labels from its current row and reads Edit1 on OK.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_Part_ChangeSpid : public QDialog {
    Q_OBJECT
public:
    explicit TF_Part_ChangeSpid(QWidget* parent = nullptr);

    QLabel* Label_ID = nullptr;    // 商品编号：
    QLabel* Label_Name = nullptr;  // 商品名称：
    QLabel* Label_Type = nullptr;  // 商品类型：
    QLabel* Label_Unit = nullptr;  // 商品单位：
    QLabel* Label_Price = nullptr; // 零售价格：
    QLabel* Label_Maker = nullptr; // 生产厂商：
    QLabel* Label_Old = nullptr;   // 原始编号：
    QLineEdit* Edit1 = nullptr;    // 新的商品编号：
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)

    void fill(const QString& code, const QString& name, const QString& type, const QString& unit, const QString& price,
              const QString& maker);

public slots:
    void Save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
