#pragma once
// "扫呗支付": the payer code for the amount, the payment through the scan-to-pay service, and while
// the service answers "paying", a query every 5 seconds (the timer is off while a query runs).
// OK means the service reported the payment made.
#include "U_Pay.h"
#include "protocol/Currency.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pos {

class TF_Sbzf : public QDialog {
    Q_OBJECT
public:
    explicit TF_Sbzf(QWidget* parent = nullptr);

    tp::Currency xfje;
    // "付款"
    void pay();
    // One tick of the query timer.
    void query();
    // The trace of the payment (the order number checkout keeps).
    QString trace() const { return m_trace; }

    QLabel *Label_je = nullptr, *Label_zt = nullptr;
    QLineEdit* Edit_code = nullptr;
    QRadioButton *RadioButton_zfb = nullptr, *RadioButton_wx = nullptr;
    QPushButton *Button_pay = nullptr, *Button_quit = nullptr;
    QTimer Timer1;
    // How long "支付成功！" stays before the dialog closes.
    static int closeDelayMs;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    TsbPay record() const;
    void paid();

    QString m_shh, m_zdh, m_lp; // merchant, terminal, token: unscrambled
    QString m_trace, m_outTradeNo;
    bool m_paid = false;
};

} // namespace pos
