#pragma once
// The wallet dialogs of checkout, "支付宝付款" (TF_ZfbFk) and "微信付款" (TF_WxFk): the order number
// made when the dialog is created ("ZFK" or "WFK" and the date and time), the amount, the payer
// code, and the payment through the payment library; in the record-only state the dialog only
// confirms. OK means paid (or recorded).
#include "TavPayLib.h"
#include "protocol/Currency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class TF_WalletFk : public QDialog {
    Q_OBJECT
public:
    TF_WalletFk(TavPay::Wallet wallet, QWidget* parent = nullptr);

    tp::Currency ssje;
    QString orderNo() const;
    bool recordOnly() const { return m_recordOnly; }

    // "保存"
    void save();

    QLabel *Label_ddh = nullptr, *Label_je = nullptr, *Label_hint = nullptr, *Label_code = nullptr;
    QLineEdit* Edit_code = nullptr;
    QPushButton *Button_save = nullptr, *Button_quit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TavPay::Wallet m_wallet;
    bool m_recordOnly = false;
};

class TF_ZfbFk : public TF_WalletFk {
    Q_OBJECT
public:
    explicit TF_ZfbFk(QWidget* parent = nullptr) : TF_WalletFk(TavPay::Alipay, parent) {}
};

class TF_WxFk : public TF_WalletFk {
    Q_OBJECT
public:
    explicit TF_WxFk(QWidget* parent = nullptr) : TF_WalletFk(TavPay::WeChat, parent) {}
};

// "其它支付1": the amount and kind lines, a note; OK confirms.
class TF_Qtfk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Qtfk(QWidget* parent = nullptr);
    QLabel *Label_je = nullptr, *Label_fs = nullptr;
    QLineEdit* Edit_bz = nullptr;
    QPushButton *Button_save = nullptr, *Button_quit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pos
