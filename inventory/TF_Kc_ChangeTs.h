#pragma once
// "调拨提示": the save prompt of a transfer while approval is switched on: "临时保存" (waits for the
// receiving side) or "直接保存" (posted at once). It opens with the choice remembered in
// SysSetup.ini [F_Kc_ChangeTs] RadioButton1; rights item 4.21 ('1') forces "临时保存", except for
// the operator "01". "确定(F5)" remembers the choice and closes with OK.
#include "TransferSheet.h"

class QPushButton;
class QRadioButton;

class TF_Kc_ChangeTs : public transfer::TPromptInfo {
    Q_OBJECT
public:
    explicit TF_Kc_ChangeTs(QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr; // "临时保存"
    QRadioButton* RadioButton2 = nullptr; // "直接保存"
    QPushButton* BitBtn1 = nullptr;       // "确定(F5)"
    QPushButton* BitBtn2 = nullptr;       // "取消(Esc)"

    bool temporary() const;
    // Rights item 4.21 as it applies to the session's operator.
    static bool onlyTemporary();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();
};
