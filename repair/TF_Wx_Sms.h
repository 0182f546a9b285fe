#pragma once
// "短信模板": the switch and the text of the repair SMS (SMS_SYS.khwx, khwx_nr) and their session
// copies.
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TF_Wx_Sms : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wx_Sms(QWidget* parent = nullptr);

    // 保存: true when stored (the dialog then closes with OK).
    bool save();

    QCheckBox* CheckBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)
};
