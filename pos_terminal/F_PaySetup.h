#pragma once
// "支付设置": the payment settings of SysSetup.ini [TavPay] on four pages (Alipay, WeChat Pay,
// scan-to-pay, the receipt after a payment), their checks, and a test payment on each of the first
// three pages. Merchant values are kept scrambled (jm); the Alipay private-key file is copied to
// rsa_private_key.pem in the program's folder, readable by its owner only, as is SysSetup.ini.
#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace pos {

class TF_PaySetup : public QDialog {
    Q_OBJECT
public:
    explicit TF_PaySetup(QWidget* parent = nullptr);

    // The checks and the writing; false (after the message, on the box's page) when a check fails.
    bool checkAndSave();
    void save();      // "保存"
    void testWallet(int wallet); // 1 Alipay, 2 WeChat Pay
    void testScan();
    void queryScan(); // one tick of the query timer

    QTabWidget* PageControl1 = nullptr;
    // Alipay
    QCheckBox *CheckBox_zfb = nullptr, *CheckBox_zfbzf = nullptr;
    QLineEdit *Edit_zfb_appid = nullptr, *Edit_zfb_subject = nullptr, *Edit_zfb_private = nullptr, *Edit_zfb_je = nullptr,
              *Edit_zfb_code = nullptr;
    QPushButton *Button_zfb_private = nullptr, *Button_zfb_test = nullptr;
    // WeChat Pay
    QCheckBox *CheckBox_wx = nullptr, *CheckBox_wxzf = nullptr;
    QLineEdit *Edit_wx_appid = nullptr, *Edit_wx_body = nullptr, *Edit_wx_mchid = nullptr, *Edit_wx_key = nullptr,
              *Edit_wx_je = nullptr, *Edit_wx_code = nullptr;
    QPushButton* Button_wx_test = nullptr;
    // scan-to-pay
    QCheckBox* CheckBox_sb = nullptr;
    QLineEdit *Edit_sb_shh = nullptr, *Edit_sb_zdh = nullptr, *Edit_sb_lp = nullptr, *Edit_sb_spbt = nullptr, *Edit_sb_je = nullptr,
              *Edit_sb_code = nullptr;
    QComboBox* ComboBox_sb_fs = nullptr;
    QPushButton* Button_sb_test = nullptr;
    // the receipt after a payment
    QCheckBox *CheckBox_xp = nullptr, *CheckBox_qz = nullptr;
    QComboBox* ComboBox_print = nullptr;
    QLineEdit *Edit_mdid = nullptr, *Edit_mdmc = nullptr;
    QSpinBox *SpinBox_fs = nullptr, *SpinBox_kh = nullptr;
    QPushButton *Button_save = nullptr, *Button_quit = nullptr;

    QTimer Timer1;
    QString sbTrace, sbOrder; // the scan-to-pay test still being paid

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    bool refuse(const QString& text, QWidget* box);
    QString scanPayType() const;
};

} // namespace pos
