#pragma once
// The order panels: the read-only view of a repair order that every stage dialog shows, three
// disabled group boxes (customer, device, intake) filled from the list's current row. The estimate
// words the device as a part ("配件信息…", "序列号：", "配件品牌：", "配件配置："), the other
// stages as a handset ("手机信息…", "手机串号：", "手机品牌：", "手机配置："), the in-shop pickup
// naming the make "手机名称：". The groups stand side by side.
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class TOrderPanels : public QWidget {
    Q_OBJECT
public:
    enum class Wording { Handset, HandsetName, Part };
    explicit TOrderPanels(Wording wording, QWidget* parent = nullptr);

    // Fills every box from the row's columns (the Wxjl names); the handler is chosen by exact name
    // among the employees of the operator's branch, else left empty.
    void fill(const std::function<QString(const char* column)>& value);

    QGroupBox* GroupBox_Kh = nullptr;
    QLineEdit* AdvEdit_Khmc = nullptr;
    QLineEdit* AdvEdit_Lxr = nullptr;
    QLineEdit* AdvEdit_Lxdh = nullptr;
    QLineEdit* AdvEdit_Lxdz = nullptr;
    QGroupBox* GroupBox_Sj = nullptr;
    QLineEdit* AdvEdit_Ch = nullptr;
    QLineEdit* AdvEdit_Ys = nullptr;
    QDateEdit* DateTimePicker_Xsrq = nullptr;
    QRadioButton* RadioButton_Zb = nullptr; // 在保
    QRadioButton* RadioButton_Gb = nullptr; // 过保
    QRadioButton* RadioButton_Qt = nullptr; // 其它
    QLineEdit* AdvEdit_Spmc = nullptr;
    QLineEdit* AdvEdit_Pz = nullptr;
    QLineEdit* AdvEdit_Spbz = nullptr;
    QGroupBox* GroupBox_Dj = nullptr;
    QDateEdit* DateTimePicker_Djrq = nullptr;
    QRadioButton* RadioButton_Route[3] = {};
    QComboBox* AdvComboBox_jbr = nullptr;
    QLineEdit* AdvEdit_Gzsm = nullptr;
    QLineEdit* AdvEdit_Wxbz = nullptr;
};
