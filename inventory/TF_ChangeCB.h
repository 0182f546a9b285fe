#pragma once
// "调整均价": the new average cost of one goods in one warehouse, asked by the stock overview,
// which sends it to the server. Enter in the box or "确定" confirms; "取消" and Esc cancel.
#include <QDialog>

class DecimalEdit;
class QLabel;
class QPushButton;

class TF_ChangeCB : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangeCB(QWidget* parent = nullptr);

    QLabel* Label_spbm = nullptr; // "商品编码："
    QLabel* Label_spmc = nullptr; // "商品名称："
    QLabel* Label_ck = nullptr;   // "所在仓库："
    QLabel* Label_cb = nullptr;   // "成本均价：" the cost and "元"
    DecimalEdit* AdvEdit1 = nullptr; // "输入新的成本均价："
    QPushButton* BitBtn1 = nullptr;  // "确定"
    QPushButton* BitBtn2 = nullptr;  // "取消"

    void fill(const QString& pid, const QString& name, const QString& warehouse, double cost);
    double cost() const;

public slots:
    // A negative cost is refused; otherwise the dialog closes with OK.
    void confirm();
};
