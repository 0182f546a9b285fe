#pragma once
// The save prompt of sales and purchase documents ("保存单据提示"): shows the amounts and asks for a
// temporary save or a posting. The choice is remembered in SysSetup.ini [F_Hint] RadioButton1
// (true: "临时保存" was chosen last).
#include "protocol/Currency.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TF_Hint : public QDialog {
    Q_OBJECT
public:
    explicit TF_Hint(QWidget* parent = nullptr);

    // Writes an amount with two decimals into one of the amount boxes.
    static void setAmount(QLineEdit* edit, tp::Currency value);
    // True when "临时保存" is chosen.
    bool temporarySave() const;

    QGroupBox* GroupBox1 = nullptr; // "付款提示"
    QLabel* Label1 = nullptr;       // "本单应付金额："
    QLabel* Label2 = nullptr;       // "本单实付金额："
    QLabel* Label3 = nullptr;       // "本单优惠金额："
    QLabel* Label4 = nullptr;       // "本单欠款金额："
    QLabel* Label5 = nullptr;       // "预付金额扣除："
    QLineEdit* AdvEdit1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;
    QLineEdit* AdvEdit3 = nullptr;
    QLineEdit* AdvEdit4 = nullptr;
    QLineEdit* AdvEdit5 = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "保存方式提示"
    QRadioButton* RadioButton1 = nullptr; // "临时保存"
    QRadioButton* RadioButton2 = nullptr; // "直接保存"
    QPushButton* BitBtn1 = nullptr; // "确定(F5)"
    QPushButton* BitBtn2 = nullptr; // "取消(Esc)"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void remember(bool temporary);
};
