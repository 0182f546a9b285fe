#pragma once
// The quantity and new-serial dialog "输入数量" of the incoming goods picker: purchase price,
// quantity and remark of one goods and, for goods with serial numbers, the capture of the new units
// one by one (scanner or keyboard) or as a pasted batch, each with its own price, colour and
// configuration. Tag: 0 purchase receipt, 1 gain report, 2 purchase order.
#include <QDialog>

class CheckListEdit;
class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_Temp_SL1 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Temp_SL1(QWidget* parent = nullptr);

    int Tag = 0;              // the picker's kind
    QString p_pz;             // the goods' configuration text (kept for the opener)
    double PurchasePrice = 0; // the goods' last purchase price (kept for the opener)

    QLabel* Label2 = nullptr; // goods code
    QLabel* Label4 = nullptr; // goods name
    QLabel* Label6 = nullptr; // main function
    QLabel* Label_dj = nullptr;     // "进价：" / "报溢价："
    DecimalEdit* AdvEdit2 = nullptr; // price
    DecimalEdit* AdvEdit3 = nullptr; // "数量："
    DecimalEdit* AdvEdit4 = nullptr; // "总金额："
    QLineEdit* AdvEdit5 = nullptr;   // "备注："
    QToolButton* SpeedButton10 = nullptr; // "选择其它价格"
    QMenu* PopupMenu1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "该商品有串号"
    QGroupBox* GroupBox1 = nullptr;  // "串号录入"
    QRadioButton* RadioButton1 = nullptr; // "单个"
    QRadioButton* RadioButton2 = nullptr; // "批量"
    QStackedWidget* Pages = nullptr;
    QLabel* Label_dj2 = nullptr;     // the unit price's label
    DecimalEdit* AdvEdit6 = nullptr; // unit price
    QComboBox* AdvComboBox1 = nullptr; // "颜色："
    CheckListEdit* CheckListEdit1 = nullptr; // "配置："
    QLineEdit* AdvEdit7 = nullptr;   // "串号："
    QToolButton* SpeedButton1 = nullptr; // "添加串号"
    QCheckBox* CheckBox2 = nullptr;  // "锁定下列内容"
    QPushButton* Button3 = nullptr;  // "编辑串号"
    QPushButton* Button4 = nullptr;  // "保存串号"
    QLabel* Label9 = nullptr;        // count of the last edited batch
    QGroupBox* Panel1 = nullptr;     // the batch memo panel
    QLabel* Label10 = nullptr;       // "共0个串号"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button5 = nullptr;  // panel "保存"
    QPushButton* Button6 = nullptr;  // panel "退出"
    DBGridEh* DBGridEh1 = nullptr;   // the new units
    QMenu* PopupMenu2 = nullptr;     // "删除", "删除所有"
    QPushButton* Button1 = nullptr;  // "保存(F5)"
    QPushButton* Button2 = nullptr;  // "退出(Esc)"
    tp::ClientDataSet* ClientDataSet1 = nullptr; // ch, dj, ys, pz

    void addPrice(const QString& name, double price);
    // Ticks or unticks "该商品有串号" and lays the dialog out for it.
    void setHasSerials(bool on);
    bool hasSerials() const;

public slots:
    void save();        // "保存(F5)"
    void addUnit();     // the add button
    void saveBatch();   // "保存串号"
    void deleteUnit();  // "删除"
    void deleteAll();   // "删除所有"

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateTotal();
    void showUnitCount();
    void layoutForSerials();
    void insertUnit(const QString& ch);
    bool m_listsLoaded = false;
};
