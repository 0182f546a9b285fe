#pragma once
// The reverse-posting prompt ("反结账"): "反结账" confirms, "退出" and Esc do not. The caller fills
// the document's number (Label3), date (Label5) and party (Label7); the purchase side sets Label6 to
// "供货商名称：".
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class TF_wx_fjz : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_fjz(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr; // "反结账提示"
    QLabel* Label1 = nullptr;       // the explanation
    QGroupBox* GroupBox2 = nullptr; // "单据信息"
    QLabel* Label2 = nullptr;       // "单据号码："
    QLabel* Label3 = nullptr;       // document number
    QLabel* Label4 = nullptr;       // "单据日期："
    QLabel* Label5 = nullptr;       // date
    QLabel* Label6 = nullptr;       // "客户名称：" / "供货商名称："
    QLabel* Label7 = nullptr;       // party
    QPushButton* BitBtn1 = nullptr; // "反结账"
    QPushButton* BitBtn2 = nullptr; // "退出"
};
