#pragma once
// Returns at the till ("选择退货商品"): goods picked one by one (code, name, short code, serial
// number, barcode) or a whole earlier receipt taken over by its number; confirming puts the lines
// into the sale window with negative quantities and the remark "退货", settled through checkout.
#include "protocol/Currency.h"
#include "server_access/ClientDataSet.h"
#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class DBGridEh;

namespace pos {

class TForm1;

class TF_POS_th : public QDialog {
    Q_OBJECT
public:
    explicit TF_POS_th(TForm1& form, QWidget* parent = nullptr);

    enum Mode { GoodsMode, ReceiptMode };
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // Enter in the search box of the mode.
    void searchGoods(const QString& text);
    void searchReceipt(const QString& text);
    // "选中" in the open list.
    void takeGoods();
    void takeReceipt();
    // The line commands.
    void editLine();
    void deleteLine();
    void confirm();

    tp::ClientDataSet CDS_th{QStringLiteral("CDS_th")};   // return lines
    tp::ClientDataSet CDS_sp{QStringLiteral("CDS_thsp")}; // goods found
    tp::ClientDataSet CDS_dj{QStringLiteral("CDS_thdj")}; // receipts found

    QRadioButton* RadioButton_sp = nullptr;
    QRadioButton* RadioButton_dj = nullptr;
    QLabel* Label_search = nullptr;
    QLineEdit* Edit_sp = nullptr; // goods mode box
    QLineEdit* Edit_dj = nullptr; // receipt mode box
    DBGridEh* Grid_th = nullptr;
    QWidget* Panel_sp = nullptr;
    DBGridEh* Grid_sp = nullptr;
    QWidget* Panel_dj = nullptr;
    DBGridEh* Grid_dj = nullptr;
    QPushButton* Button_xg = nullptr;
    QPushButton* Button_sc = nullptr;
    QPushButton* Button_bc = nullptr;
    QPushButton* Button_tc = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Unit {
        QString ch, ys, pz;
        tp::Currency dj;
        double dzl = 1;
    };
    // Adds the current goods of ds as a return line, as a serial unit when unit is given.
    bool addLine(const tp::ClientDataSet& goods, const Unit* unit);
    QLineEdit* searchBox() const;
    void selectSearchText();
    void showList(QWidget* panel, bool on);
    bool listOpen() const;
    bool moveRow(int delta);

    TForm1& m_form;
    Mode m_mode = GoodsMode;
};

// "修改退货信息": price, rate and quantity of one return line; the amount follows them.
class TF_POS_th_xg : public QDialog {
    Q_OBJECT
public:
    TF_POS_th_xg(const tp::ClientDataSet& line, QWidget* parent = nullptr);
    tp::Currency price() const;
    double rate() const;
    double quantity() const;
    tp::Currency amount() const;

    QLabel* Label_spid = nullptr;
    QLabel* Label_spmc = nullptr;
    QLabel* Label_dw = nullptr;
    QLabel* Label_lsj = nullptr;
    QDoubleSpinBox* Edit_dj = nullptr;
    QDoubleSpinBox* Edit_zk = nullptr;
    QDoubleSpinBox* Edit_sl = nullptr;
    QLineEdit* Edit_zje = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void recalc();
};

} // namespace pos
