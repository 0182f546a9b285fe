#pragma once
// "条码设置": the label sheet of the workstation, what the barcode on a label encodes, and the way
// into the label designer.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TF_TM_SetReport : public QDialog {
    Q_OBJECT
public:
    explicit TF_TM_SetReport(QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // "选择使用的条码类型："
    QLabel* Label_Sm = nullptr;        // the sheet's description under "条码说明："
    QLabel* Image1 = nullptr;          // the chosen sheet drawn with sample labels
    QLabel* Label_Design = nullptr;    // "设计条码报表"
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "保存(F5)"
    QPushButton* BitBtn2 = nullptr; // "退出(Esc)"

    void design(); // "设计条码报表"

private:
    void choose(int index);
    void save();
};
