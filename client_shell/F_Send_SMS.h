#pragma once
// "发送短信": one filled template message for a member or customer. The operator may correct the
// phone and the text; "发送(F5)" checks the text and hands phone, text and kind to a background
// sender, which checks the content with the gateway, sends and logs the result.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TF_Send_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_Send_SMS(QWidget* parent = nullptr);

    // What SMS_Send_ts fills in.
    void setKind(const QString& kind); // the SMS kind, kept as the dialog's hint
    QString kind() const { return m_kind; }
    void setMember(const QString& number, const QString& name);
    void setPhone(const QString& phone);
    void setText(const QString& text);

    QGroupBox* GroupBox1 = nullptr;  // 会员信息
    QLabel* Label2 = nullptr;        // member number
    QLabel* Label4 = nullptr;        // member name
    QLineEdit* AdvEdit1 = nullptr;   // phone box
    QLabel* Label6 = nullptr;        // phone label behind the box
    QGroupBox* GroupBox2 = nullptr;  // 发送内容
    QPlainTextEdit* Memo1 = nullptr; // the text
    QLabel* Label8 = nullptr;        // counter
    QPushButton* RzBitBtn1 = nullptr; // 发送(F5)
    QPushButton* RzBitBtn2 = nullptr; // 取消(Esc)
    QCheckBox* CheckBox1 = nullptr;   // 不再显示该窗口

    // "发送(F5)"; true when the text passed the checks and a sender was started.
    bool RzBitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Memo1Change();
    void showPhoneLabel();
    void showPhoneBox();

    QString m_kind;
};
