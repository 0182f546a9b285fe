#pragma once
// Checkout: the amount due rounded by the terminal's setting, the window TF_jz that splits it over the
// tenders and a discount, and the record TJZ it hands to the posting.
#include "F_Form1.h"
#include "U_Pos_Post.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "protocol/Currency.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pos {


// The sale total rounded to the amount due: cut (POSws_zt) or rounded to whole yuan (0), tenths (1)
// or hundredths (2 and any other value; a cut with another value rounds to hundredths).
tp::Currency amountDue(tp::Currency total, int ws, bool cut);

// The payment dialogs checkout opens; the payment part of the terminal sets them. Each shows its
// dialog modally over parent and answers true only when it closed with OK.
struct PaymentDialogs {
    enum Wallet { Alipay = 1, WeChat = 2 };
    // Charges amount; orderNo gets the dialog's order number.
    std::function<bool(Wallet wallet, tp::Currency amount, QString& orderNo, QWidget* parent)> wallet;
    // The other-payment dialog with its kind and amount lines; note gets what was typed.
    std::function<bool(const QString& kind, tp::Currency amount, QString& note, QWidget* parent)> otherPayment;
    // Scan-to-pay for amount; true only when the service reported it paid; orderNo gets its trace.
    std::function<bool(tp::Currency amount, QString& orderNo, QWidget* parent)> scanToPay;
};
PaymentDialogs& paymentDialogs();

// An amount box of the checkout window: digits, one leading sign, one point and two decimals.
class AmountBox : public DecimalEdit {
    Q_OBJECT
public:
    explicit AmountBox(QWidget* parent = nullptr);
    tp::Currency amount() const;
    void setAmount(tp::Currency c);
    // Whether the filter lets ch in at the caret.
    bool accepts(QChar ch) const;

signals:
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class TF_jz : public QDialog {
    Q_OBJECT
public:
    explicit TF_jz(QWidget* parent = nullptr);

    // Steps of the checkout command before the window shows: amount due, cash, the stored value
    // and points boxes, the member's prefill.
    void start(tp::Currency total, bool memberChosen, tp::Currency knje, int hyjf);

    tp::Currency ysje, ssje, yhje;
    int Fkfs_Zt = 0; // 0 mixed, 1 Alipay, 2 WeChat Pay, 4 other payment
    QString Fkbz;

    // The record after OK.
    TJZ record() const;
    // A payment taken earlier for this sale: its box holds it and no dialog charges it again.
    void keep(const KeptPayment& k);
    // What this window has taken (or was handed), to keep with the sale.
    KeptPayment taken() const;

    // "确定(F5)": closes with OK when the split passes its checks.
    void confirm();
    void payAlipay() { payWallet(PaymentDialogs::Alipay); }
    void payWeChat() { payWallet(PaymentDialogs::WeChat); }
    void payOther();
    void scanToPay();

    AmountBox *AdvEdit_xj, *AdvEdit_czk, *AdvEdit_xyk, *AdvEdit_zfb, *AdvEdit_wx, *AdvEdit_yh, *AdvEdit_djq, *AdvEdit_jf, *AdvEdit_Sb;
    QLabel *Label_ysje, *Label_ssje, *Label_yhje, *Label_zl, *Label_hint;
    QPushButton *Button_ok, *Button_cancel, *Button_qtzf, *Button_sb, *Button_zfb, *Button_wx;
    QCheckBox* CheckBox1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void payWallet(PaymentDialogs::Wallet wallet);
    void tenderChanged();
    void discountChanged();
    void updateLabels();
    void refuse(const QString& text, QWidget* focus);
    tp::Currency nonCash() const;
    void moveFrom(AmountBox* box, int key);

    tp::Currency m_knje;
    int m_hyjf = 0;
    bool m_updating = false;
    // scan-to-pay counts only once its dialog reported the amount paid
    bool m_sbPaid = false;
    QString m_sbOrder;
    // a payment handed over by keep(), and the one taken in this window
    KeptPayment m_kept, m_taken;
    // one wallet or scan payment per sale: a second would charge the customer twice
    bool refusedAsPaid();
};

// The checkout command: checks, the window, and the posting by Net_zt.
void checkout(TForm1& form);

} // namespace pos
