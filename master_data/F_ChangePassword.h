#pragma once
// "修改当前操作员密码": the logged-in operator changes its own password. The old one is verified by
// the server; only the salted hash of the new one is stored.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TF_ChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangePassword(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr; // "当前操作员：" (filled by the opener)
    QLineEdit* AdvEdit2 = nullptr; // "旧密码："
    QLineEdit* AdvEdit3 = nullptr; // "新密码："
    QLineEdit* AdvEdit4 = nullptr; // "确认密码："
    QPushButton* BitBtn1 = nullptr; // "保存"
    QPushButton* BitBtn2 = nullptr; // "退出(Esc)"

    void Save();
};
