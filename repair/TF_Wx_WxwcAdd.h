#pragma once
// "添加维修完成" / "修改维修完成": fixes the cost and the charge of a dispatched in-shop repair and
// moves the order to 6 (checked); the proposed cost is the items' cost plus the stock cost of the
// parts the dispatch issued. After a save that holds, the repair SMS when asked for.
#include "RepairOrder.h"

#include <QDialog>
#include <functional>

class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TOrderLines;
class TOrderPanels;

class TF_Wx_WxwcAdd : public QDialog {
    Q_OBJECT
public:
    using Row = std::function<QString(const char* column)>;
    explicit TF_Wx_WxwcAdd(QWidget* parent = nullptr);

    void fill(const Row& row, const repair::Shown& order, bool change);
    // The parts' stock cost of the order's issue: Σ cb × −sl of its movements.
    static tp::Currency issuedCost(const QString& order);

public slots:
    bool save();

public:
    TOrderPanels* Panels = nullptr;
    TOrderLines* Lines = nullptr;
    QDateEdit* DateTimePicker_Wgrq = nullptr;
    QComboBox* AdvComboBox_Wgjbr = nullptr;
    QLineEdit* AdvEdit_Wgbz = nullptr;
    DecimalEdit* AdvEdit_Wgcb = nullptr;
    DecimalEdit* AdvEdit_Wgje = nullptr;
    QPushButton* Button_Sms = nullptr; // 短信设置
    QCheckBox* CheckBox2 = nullptr;    // 保存后自动发提示短信
    QPushButton* Button1 = nullptr;    // 保存
    QPushButton* Button2 = nullptr;    // 退出(Esc)

private:
    repair::Shown m_order;
    bool m_change = false;
};
