#pragma once
// Top-ups: the top-up dialog of one member (TF_M_Money), the bonus tiers (their list, shown in the
// member centre, and their dialog TF_hyczyh) and the receipt settings (TF_Print_Setup).
#include "client_shell/documents/PostingRoad.h"
#include "server_access/ClientDataSet.h"

#include <QDialog>

class DBGridEh;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TF_M_Money : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Money(QWidget* parent = nullptr);

    // The member the opener tops up; money is the stored value as the list shows it ("0.00").
    void setMember(const QString& number, const QString& name, const QString& type, const QString& money);

    QLabel* Label_hyid = nullptr;
    QLabel* Label_hymc = nullptr;
    QLabel* Label_hylx = nullptr;
    QLabel* Label_knje = nullptr;
    QLineEdit* AdvEdit2 = nullptr;     // 实收金额
    QLineEdit* AdvEdit1 = nullptr;     // 赠送金额
    QComboBox* AdvComboBox1 = nullptr; // 收款账户
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* AdvEdit4 = nullptr;     // 交费备注
    QLineEdit* AdvEdit3 = nullptr;     // 实际存入
    QCheckBox* CheckBox1 = nullptr;    // 保存后打印小票
    QLabel* Label_Print = nullptr;     // 打印设置
    QPushButton* Button1 = nullptr;    // 确定(F5)
    QPushButton* Button2 = nullptr;    // 退出(Esc)

    // The bonus for the paid box's amount: the largest of the tiers it reaches.
    void computeBonus();
    // 确定(F5): true when the server recorded the top-up.
    bool record();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTotal();
    tp::OleVariant packet() const;
    void afterRecorded();

    QString m_number;
    tp::doc::PostingRoad m_road;
};

// One bonus tier; Tag is the tier's id (0: a new one), the opener fills the boxes for a change.
class TF_hyczyh : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit TF_hyczyh(QWidget* parent = nullptr);
    int Tag = 0;
    QLineEdit* AdvEdit1 = nullptr; // 优惠名称
    QLineEdit* AdvEdit2 = nullptr; // 储值金额
    QLineEdit* AdvEdit3 = nullptr; // 赠送金额
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    bool save();
};

// The tier list (hyczyh by id) with its add, change and delete.
class TBonusTierList : public QWidget {
    Q_OBJECT
public:
    explicit TBonusTierList(QWidget* parent = nullptr);
    DBGridEh* DBGridEh6 = nullptr;
    tp::ClientDataSet CDS_Yh{QStringLiteral("CDS_Yh")};
    QPushButton* Button_Add = nullptr;
    QPushButton* Button_Change = nullptr;
    QPushButton* Button_Delete = nullptr;
    bool reload();
    void addTier();
    void changeTier();
    void deleteTier();
};

class TF_Print_Setup : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Setup(QWidget* parent = nullptr);
    QComboBox* ComboBox1 = nullptr; // 选择打印机
    QLineEdit* Edit_bt1 = nullptr;
    QLineEdit* Edit_bt2 = nullptr;
    QLineEdit* Edit_jz1 = nullptr;
    QLineEdit* Edit_jz2 = nullptr;
    QCheckBox* CheckBox_qx = nullptr;
    QSpinBox* SpinEdit_kh = nullptr;
    QSpinBox* SpinEdit_fs = nullptr;
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出
    bool save();
};
