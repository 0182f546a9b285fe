#pragma once
// The deposit and withdrawal dialog (TF_Money_Yh_Crk) and the account transfer dialog
// (TF_Money_Yh_Zz) of the cash-and-bank window, money documents after TMoneyRecordDialog: boxes
// filled on creation with their remembered choices, the checks in order, one packet per save
// posted through the road; posted ends the dialog with OK, a refusal keeps it open.
//
// The opener sets the mode and, for a change, the entry: Tag (1 withdrawal, the dialog's own
// captions; 2 deposit, the opener sets "入款", "入款金额" and "入款金额："), Hint (the entry's
// number, empty for a new one), T_je (its old signed amount) and the boxes.
#include "client_shell/documents/PostingRoad.h"

#include "protocol/Currency.h"

#include <QDialog>

class DecimalEdit;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_Money_Yh_Crk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Yh_Crk(QWidget* parent = nullptr);

    int Tag = 1;          // 1 withdrawal, 2 deposit
    QString Hint;         // the entry's number; empty: a new entry
    tp::Currency T_je;    // the entry's old signed amount

    // The deposit's captions, as the opener sets them.
    void showAsDeposit();
    bool save();
    // The settlement-method list (rights item 1.21); afterwards the account box is reloaded.
    void setUpAccounts();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label_je = nullptr;         // "出款金额："
    QComboBox* AdvComboBox1 = nullptr;  // account
    QToolButton* SpeedButton1 = nullptr;
    DecimalEdit* AdvEdit1 = nullptr;    // amount
    QComboBox* AdvComboBox2 = nullptr;  // handler
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;      // remark
    QPushButton* Button1 = nullptr;     // 保存
    QPushButton* Button2 = nullptr;     // 退出

private:
    tp::OleVariant packet() const;
    tp::doc::PostingRoad m_road;
};

class TF_Money_Yh_Zz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Yh_Zz(QWidget* parent = nullptr);

    QString Hint; // the transfer's number; empty: a new transfer

    bool save();

    QComboBox* AdvComboBox1 = nullptr;  // out account
    QComboBox* AdvComboBox3 = nullptr;  // in account
    DecimalEdit* AdvEdit1 = nullptr;    // amount
    QComboBox* AdvComboBox2 = nullptr;  // handler
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;      // remark
    QPushButton* Button1 = nullptr;     // 保存
    QPushButton* Button2 = nullptr;     // 退出

private:
    tp::OleVariant packet() const;
    tp::doc::PostingRoad m_road;
};
