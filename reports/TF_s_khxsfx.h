#pragma once
// The customer sales tracking "客户销售跟踪分析": every customer with the date of their last
// back-office sale, their sales total and arrears, loaded once per opening and narrowed on the
// client by time since the last sale, by sales total or by arrears; the phones of the customers
// shown go to the mass SMS window.
#include "client_shell/queries/QueryForm.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

class TF_s_khxsfx : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_s_khxsfx(QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // 消费时间跟踪 / 消费金额跟踪 / 客户欠款跟踪
    QStackedWidget* Notebook1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // 显示最后一次消费后 N 天内未再消费的客户
    QRadioButton* RadioButton2 = nullptr; // 从未消费过的客户
    QLineEdit* AdvEdit2 = nullptr;        // days
    QComboBox* ComboBox1 = nullptr;       // = > < <>
    QLineEdit* AdvEdit4 = nullptr;        // sales total
    QRadioButton* RadioButton3 = nullptr; // 累计欠款金额
    QRadioButton* RadioButton4 = nullptr; // 无欠款的客户
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;        // arrears
    QPushButton* BitBtn7 = nullptr;       // 群发短信
    int loads = 0;                        // how often the figures were read (once per opening)

protected:
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }

private:
    void load();
    bool m_loaded = false;
};
