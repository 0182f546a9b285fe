#pragma once
// "送厂(维修点)返回": records the return of a device from the repair point (cost, amount, measure,
// a new serial) and moves the order to 2 (checked); after a save that holds, the repair SMS when
// asked for. Also changes a return.
#include "RepairOrder.h"

#include <QDialog>
#include <functional>

class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TOrderPanels;

class TF_Wx_Fcfh : public QDialog {
    Q_OBJECT
public:
    using Row = std::function<QString(const char* column)>;
    explicit TF_Wx_Fcfh(QWidget* parent = nullptr);

    void fill(const Row& row, const repair::Shown& order, bool change);

public slots:
    bool save();
    void EditMeasures();

public:
    TOrderPanels* Panels = nullptr;
    QDateEdit* DateTimePicker_fhrq = nullptr;
    QComboBox* AdvComboBox_fhjbr = nullptr;
    DecimalEdit* AdvEdit_fhcb = nullptr;
    DecimalEdit* AdvEdit_fhje = nullptr;
    QComboBox* AdvComboBox_wxcs = nullptr;
    QToolButton* SpeedButton_wxcs = nullptr;
    QCheckBox* CheckBox1 = nullptr; // 更换新串号
    QLineEdit* AdvEdit_fhch = nullptr;
    QPushButton* Button_Sms = nullptr; // 短信设置
    QCheckBox* CheckBox2 = nullptr;    // 保存后自动发提示短信
    QPushButton* Button1 = nullptr;    // 保存
    QPushButton* Button2 = nullptr;    // 退出(Esc)

private:
    repair::Shown m_order;
    bool m_outOfWarranty = false;
};
