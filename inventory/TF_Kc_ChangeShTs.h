#pragma once
// "调拨审核提示": approve ("审核通过") or reject ("审核不通过", with the reason) a waiting transfer.
#include "TransferSheet.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TF_Kc_ChangeShTs : public transfer::TPromptInfo {
    Q_OBJECT
public:
    explicit TF_Kc_ChangeShTs(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // "审核通过"
    QRadioButton* RadioButton2 = nullptr; // "审核不通过"
    QLineEdit* AdvEdit1 = nullptr;        // "不通过原因："
    QPushButton* BitBtn1 = nullptr;       // "确定(F5)"
    QPushButton* BitBtn2 = nullptr;       // "取消(Esc)"

    bool approved() const;
    QString reason() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
