#pragma once
// The quantity and serial choice "输入数量" of the outgoing goods pickers: price, discount rate,
// quantity and remark of one goods and, for goods with serial numbers, the units the document takes
// (ticked in the list, found by part of their number, or scanned and pasted). It only collects; the
// opener fills it before it is shown and turns its content into lines afterwards.
#include <QDialog>
#include <QStringList>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace tp {
class ClientDataSet;
}

class TF_Temp_SL2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Temp_SL2(QWidget* parent = nullptr);

    int Select_SL = 0; // the ticked units
    QString w_name;    // the opener's warehouse (not used here)
    int Tag = 0;       // the opener's kind (not used here)

    QLabel* Label2 = nullptr; // goods code
    QLabel* Label4 = nullptr; // goods name
    QLabel* Label6 = nullptr; // main function
    DecimalEdit* AdvEdit2 = nullptr; // "单价："
    DecimalEdit* AdvEdit1 = nullptr; // "折扣率："
    DecimalEdit* AdvEdit3 = nullptr; // "数量："
    DecimalEdit* AdvEdit4 = nullptr; // "总金额："
    QLineEdit* AdvEdit5 = nullptr;   // "备注："
    QLabel* Label_dj = nullptr;      // the price box's label ("单价：")
    QToolButton* SpeedButton10 = nullptr; // "选择其它价格"
    QMenu* PopupMenu1 = nullptr;
    QLabel* Label7 = nullptr;        // the note above the units
    QGroupBox* GroupBox2 = nullptr;
    QTabWidget* PageControl1 = nullptr; // "快速选择模式", "扫描粘贴模式"
    QLineEdit* Edit1 = nullptr;      // "快速选择串号："
    DBGridEh* DBGridEh1 = nullptr;   // the units
    QCheckBox* CheckBox1 = nullptr;  // "全选"
    QPlainTextEdit* Memo1 = nullptr; // scanned or pasted serial numbers
    QLabel* Label8 = nullptr;        // "共0个串号"
    QPushButton* Button1 = nullptr;  // "保存(F5)"
    QPushButton* Button2 = nullptr;  // "退出(Esc)"
    tp::ClientDataSet* ClientDataSet1 = nullptr; // ch, dj, ys, pz, xz

    // A price-menu entry: caption = name + the price "0.00", hint = the price; choosing it puts the
    // hint into the price box.
    void addPrice(const QString& name, double price);
    // No unit to offer: note and unit group hidden, the dialog shortened, quantity 1.
    void hideUnits();
    bool unitsShown() const;

    // Every ticked unit of the whole list (whatever the quick select shows): its row as (ch, dj, ys, pz).
    struct Unit {
        QString ch, ys, pz;
        double dj = 0;
    };
    QList<Unit> tickedUnits() const;
    int unitsInView() const;

public slots:
    void save();               // "保存(F5)"
    void quickSelect();        // Enter in "快速选择串号："
    void selectAll(bool on);   // "全选"
    void applyPriceToUnits();  // leaving the price box

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateTotal();
    void recount();
    void setTick(bool on); // on the current unit

    bool m_bulk = false;
};
