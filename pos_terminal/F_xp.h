#pragma once
// "小票或其它设置": the receipt style, the designers of the two receipt templates and the style
// editor of the text receipt, the customer display port and its test, the sale window's colour and
// mode, two checkout rules, and the way to the payment settings.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pos {

class TF_xp : public QDialog {
    Q_OBJECT
public:
    explicit TF_xp(QWidget* parent = nullptr);
    ~TF_xp() override;

    void designTemplate(int zt); // 1 "report\POSXP", 2 "report\POSDJ"
    void openStyleEditor();
    void openPaySetup();
    void testDisplay(int kind);
    void saveDisplay();   // "保存(F4)" of "客显设置"
    void saveWindow();    // "保存(F6)"
    void saveCheckout();  // "保存(F4)" of the last group

    QRadioButton* RadioButton[4] = {};
    QComboBox* ComboBox_com = nullptr;
    QLineEdit* Edit_test[4] = {}; // price, total, received, change (only the total is shown)
    QPushButton* Button_test[4] = {};
    QRadioButton *RadioButton_hb = nullptr, *RadioButton_cs = nullptr;
    QRadioButton *RadioButton_ck = nullptr, *RadioButton_qp = nullptr;
    QCheckBox *CheckBox_ClearJbr = nullptr, *CheckBox_Jbrjz = nullptr;
    QPushButton *Button_saveCom = nullptr, *Button_saveWin = nullptr, *Button_saveJz = nullptr;
    QPushButton *Button_design1 = nullptr, *Button_design2 = nullptr, *Button_style = nullptr, *Button_pay = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void portChosen(int index);
    bool m_loading = true;
};

// The receipt settings command: the dialog, then the display reopened from the saved port.
void openReceiptSettings(QWidget* parent);
// At start and after the settings: the display opened on [F_xp] "COM_KX" when it names a port.
void openDisplayFromSettings();

} // namespace pos
