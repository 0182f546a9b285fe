#pragma once
// "新增盘点单": the snapshot of book stock of one warehouse that starts a stocktaking sheet. On
// "确定" it reads the snapshot into the sheet it was given and closes with OK; the chosen
// warehouse, number and kind are then in warehouse(), number() and serial().
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace tp {
class ClientDataSet;
}

class TF_PdNew : public QDialog {
    Q_OBJECT
public:
    explicit TF_PdNew(tp::ClientDataSet& sheet, QWidget* parent = nullptr);

    QComboBox* AdvComboBox1 = nullptr; // "仓库名称："
    QComboBox* AdvComboBox2 = nullptr; // "商品类型："
    QCheckBox* CheckBox1 = nullptr;    // "库存数量"
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;    // "库存金额"
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "盘点数量默认为0"
    QRadioButton* RadioButton2 = nullptr; // "盘点数量默认为库存数量"
    QRadioButton* RadioButton3 = nullptr; // "盘点无串号的商品"
    QRadioButton* RadioButton4 = nullptr; // "盘点有串号的商品"
    QPushButton* Button2 = nullptr;       // "确定"
    QPushButton* Button1 = nullptr;       // "取消"

    QString warehouse() const { return m_warehouse; }
    QString number() const { return m_number; }
    bool serial() const { return m_serial; }

public slots:
    void Button2Click();

private:
    tp::ClientDataSet& m_sheet;
    QStringList m_codes; // category codes beside AdvComboBox2
    QString m_warehouse, m_number;
    bool m_serial = true;
};
