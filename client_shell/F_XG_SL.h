#pragma once
// The line editor "修改商品": price, discount rate, quantity, remark and, where the document allows
// it, serial number, colour and configuration of one document line. The opener fills the boxes,
// locks what the document keeps, and on OK writes the line back itself (see writeBack).
#include <QDialog>

class CheckListEdit;
class DecimalEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_XG_SL : public QDialog {
    Q_OBJECT
public:
    explicit TF_XG_SL(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr; // goods code
    QLabel* Label4 = nullptr; // goods name
    QLabel* Label6 = nullptr; // main function
    DecimalEdit* AdvEdit2 = nullptr; // "单价："
    DecimalEdit* AdvEdit1 = nullptr; // "折扣率："
    DecimalEdit* AdvEdit3 = nullptr; // "数量："
    DecimalEdit* AdvEdit4 = nullptr; // "总金额：" (not editable)
    QLineEdit* AdvEdit6 = nullptr;   // "串号："
    QComboBox* AdvComboBox1 = nullptr; // "颜色："
    CheckListEdit* CheckListEdit1 = nullptr; // "配置："
    QToolButton* SpeedButton1 = nullptr;     // "编辑内容"
    QLineEdit* AdvEdit5 = nullptr;   // "备注："
    QGroupBox* Panel1 = nullptr;     // "编辑基本配置"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button3 = nullptr;  // panel "保存"
    QPushButton* Button4 = nullptr;  // panel "退出"
    QPushButton* Button1 = nullptr;  // "保存(F5)"
    QPushButton* Button2 = nullptr;  // "退出(Esc)"

    // Fills the boxes from the current record of a line dataset (P_ID, P_Name, p_gn, dj, dzl, sl, ch,
    // ys, pz, bz).
    void fillFrom(const tp::ClientDataSet& lines);
    // Writes the boxes back to the current record (edit and post): dj, sl, bz, ch, ys, pz, and dzl
    // when withDiscount; zje := dj × sl × dzl (dj × sl without a discount).
    void writeBack(tp::ClientDataSet& lines, bool withDiscount) const;

public slots:
    void save();          // "保存(F5)"
    void editConfigList(); // "编辑内容"
    void saveConfigList(); // the panel's "保存"

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateTotal();
    void focusNext(QWidget* w);
};
