#pragma once
// Member cards: the card change of one member (TF_M_Change) and the card reader settings (TF_ic),
// which the member frame opens as a dialog and the member centre shows inside its last page.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_M_Change : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Change(QWidget* parent = nullptr);
    // money and points as the member centre formats them ("0.00" + "元", "0" + "分")
    void setMember(const QString& number, const QString& name, const QString& money, const QString& points);

    QLabel* Label_hykh = nullptr;
    QLabel* Label_hymc = nullptr;
    QLabel* Label_knje = nullptr;
    QLabel* Label_hyjf = nullptr;
    QLabel* Label_ykh = nullptr; // 原卡号
    QLineEdit* AdvEdit1 = nullptr; // 新卡号
    QLineEdit* AdvEdit2 = nullptr; // 备注
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    bool confirm();
};

class TF_ic : public QDialog {
    Q_OBJECT
public:
    explicit TF_ic(QWidget* parent = nullptr);
    QCheckBox* CheckBox1 = nullptr;    // 启用IC卡
    QComboBox* ComboBox1 = nullptr;    // 卡类型
    QComboBox* ComboBox2 = nullptr;    // 端口
    QLineEdit* Edit1 = nullptr;        // 密码
    QLabel* Label_hint = nullptr;
    QPushButton* Button1 = nullptr;    // 保存
    QPushButton* Button2 = nullptr;    // 退出
    bool save();
    // Inside the member centre's page: no border, no "退出".
    void embed();
};
