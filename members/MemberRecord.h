#pragma once
// The member dialog (TF_MemberBasic): adds one member, one after another with "保存后继续添加",
// or changes one member's record; and the receipt of an opening stored value (TF_M_BasicMoney).
// The mode is the number box: enabled adds (Update_hyxx zt 0), disabled changes (zt 1). A change is
// prepared by fillForChange, which the member centre calls with its current row.
#include "server_access/ClientDataSet.h"

#include <QDialog>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace members {

// One member's record as Update_hyxx takes it: the packet of the member dialog, which the import
// sends too, without the WeChat fields. The operator and the branch come from the session;
// M_NameShort and End_Rq stay empty (the server fills them).
struct MemberRecordValues {
    QString id, name, type, addDate, pass, endDate, sex, birthday, tel, credentials, address, remark;
    qint64 integral = 0;
    double money = 0, consume = 0;
    bool disabled = false;    // M_State
    bool autoUpgrade = false; // zdsj
    int birState = 0;         // 0 solar, 1 lunar
    double received = 0;      // ssje of an opening stored value
    QString account = QStringLiteral("现金"); // fkfs
    bool weChat = true;       // with OpenID and NickName (the dialog), without them (the import)
    QString openId, nickName;
};
tp::OleVariant memberRecordPacket(const MemberRecordValues& v);

} // namespace members

class TF_M_BasicMoney : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_BasicMoney(QWidget* parent = nullptr);

    // The member and the amount to store; the received amount is preset to it.
    void setMember(const QString& number, const QString& name, const QString& type, const QString& amount);

    QLabel* Label_hyid = nullptr;
    QLabel* Label_hymc = nullptr;
    QLabel* Label_hylx = nullptr;
    QLabel* Label_je = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    DecimalEdit* AdvEdit2 = nullptr;   // 实收金额
    QComboBox* AdvComboBox1 = nullptr; // 收款账户
    QToolButton* SpeedButton11 = nullptr;
    QPushButton* Button1 = nullptr;    // 确定
    QPushButton* Button2 = nullptr;    // 退出

    void confirm();
};

class TF_MemberBasic : public QDialog {
    Q_OBJECT
public:
    explicit TF_MemberBasic(QWidget* parent = nullptr);

    // Fills every box from the member's row (the member list's current row) and turns the dialog
    // into a change: caption, number box disabled, balances read-only, keep-adding hidden.
    void fillForChange(const tp::ClientDataSet& member);
    bool isChange() const;

    QLineEdit* AdvEdit1 = nullptr;        // 会员编号
    QLineEdit* AdvEdit2 = nullptr;        // 会员姓名
    QComboBox* ColumnComboBox1 = nullptr; // 会员类型: name, discount
    QLineEdit* AdvEdit3 = nullptr;        // 会员积分
    DecimalEdit* AdvEdit4 = nullptr;      // 卡内金额
    DecimalEdit* AdvEdit5 = nullptr;      // 累计消费
    QLineEdit* AdvEdit6 = nullptr;        // 消费密码
    QLineEdit* AdvEdit7 = nullptr;        // 确认密码
    QDateEdit* DateTimePicker1 = nullptr; // 加入日期
    QComboBox* AdvComboBox1 = nullptr;    // 性别
    QRadioButton* RadioButton1 = nullptr; // 可用
    QRadioButton* RadioButton2 = nullptr; // 禁用
    QCheckBox* CheckBox1 = nullptr;       // 到期日期
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;       // 自动升级
    QCheckBox* CheckBox_Wx = nullptr;
    QLineEdit* AdvEdit_NickName = nullptr;
    QLineEdit* AdvEdit_OpenID = nullptr;
    QToolButton* SpeedButton_Wx = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // 设置会员类型
    QComboBox* AdvComboBox2 = nullptr;    // 公历 / 农历
    QLineEdit* AdvEdit8 = nullptr;        // 月
    QLineEdit* AdvEdit9 = nullptr;        // 日
    QLineEdit* AdvEdit10 = nullptr;       // 联系电话
    QLineEdit* AdvEdit11 = nullptr;       // 证件号码
    QLineEdit* AdvEdit12 = nullptr;       // 联系地址
    QPlainTextEdit* Memo1 = nullptr;      // 备注信息
    QPushButton* Button1 = nullptr;       // 保存(F5)
    QPushButton* Button2 = nullptr;       // 退出(Esc)
    QCheckBox* CheckBox3 = nullptr;       // 保存后继续添加

    // the WeChat picker
    QWidget* Panel1 = nullptr;
    QLineEdit* AdvEdit_WxSelect = nullptr;
    QPushButton* Button_WxSearch = nullptr;
    QPushButton* Button_WxClose = nullptr;
    DBGridEh* DBGridEh3 = nullptr;
    tp::ClientDataSet CDS_Wx{QStringLiteral("CDS_Wx")};
    int wxSelect = 0;
    // The number of the last member the dialog stored ("" while none): a keep-adding dialog closed
    // with Esc has still stored members.
    QString lastStored;

    // 保存(F5): true when the server stored the member.
    bool save();
    // F12: the card into the number box (adding only).
    void readCard();
    void askNumber();
    void setUpType();
    void searchFollowers();

signals:
    // A type added through the type button (the member centre adds it to its filter).
    void typeAdded(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void loadTypes();
    void resetForNext();
    tp::OleVariant packet(double received, const QString& account) const;
};
