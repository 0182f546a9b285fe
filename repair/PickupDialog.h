#pragma once
// The settlement of a pickup (state 2 or 6 to 3): the order panels, the stage before (the return
// from the repair point, or the estimate and dispatch with the order's lines), and the pickup
// group. The statement is the checked move; after it the pickup receipt prints when asked.
// TF_Wx_KhqjAdd is the repair-point route, TF_Wx_KhqjAdd1 the in-shop route (with the commission).
#include "OrderLines.h"
#include "RepairOrder.h"
#include "RepairReceipt.h"

#include <QDialog>
#include <functional>

class DBGridEh;
class DecimalEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TOrderLines;
class TOrderPanels;
namespace tp {
class ClientDataSet;
}

class TPickupDialog : public QDialog, public repair::LineViews {
    Q_OBJECT
public:
    using Row = std::function<QString(const char* column)>;
    TPickupDialog(bool inShop, QWidget* parent = nullptr);

    bool inShop() const { return m_inShop; }
    // Fills every box from the list's row; a change also takes the stored pickup columns.
    void fill(const Row& row, const repair::Shown& order, bool change);
    // 保存: true when stored (the dialog then ends with OK; a stale order ends it with Cancel).
    bool save();
    void preview();
    // The receipt's settlement values from the boxes.
    repair::PickupValues pickupValues() const;

    TOrderPanels* Panels = nullptr;
    // the return (repair-point route)
    QDateEdit* DateTimePicker_Fhrq = nullptr;
    QComboBox* AdvComboBox_Fhjbr = nullptr;
    QLineEdit* AdvEdit_Fhcb = nullptr;
    QLineEdit* AdvEdit_Fhje = nullptr;
    QLineEdit* AdvEdit_Fhwxcs = nullptr;
    QCheckBox* CheckBox_Fhch = nullptr; // 更换新串号
    QLineEdit* AdvEdit_Fhch = nullptr;
    // the estimate and dispatch (in-shop route)
    TOrderLines* Lines = nullptr; // in-shop
    QDateEdit* DateTimePicker_Pgrq = nullptr;
    QComboBox* AdvComboBox_Pgyg = nullptr;
    QLineEdit* AdvEdit_Pgbz = nullptr;
    // the pickup
    QDateEdit* DateTimePicker_Qjrq = nullptr;
    QComboBox* AdvComboBox_qjjbr = nullptr;
    DecimalEdit* AdvEdit_Qjje = nullptr;
    QComboBox* AdvComboBox_qjfkfs = nullptr;
    DecimalEdit* AdvEdit_Tcje = nullptr; // in-shop route
    QLineEdit* AdvEdit_Qjbz = nullptr;
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)
    QPushButton* Button3 = nullptr; // 打印预览
    QCheckBox* CheckBox2 = nullptr; // 保存后打印维修取机单据

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPoint(QWidget* box);
    void buildShop(QWidget* box);
    void loadLines(const QString& order);
    QString section() const;

    bool m_inShop;
    repair::Shown m_order;
    repair::IntakeValues m_intake;
};

class TF_Wx_KhqjAdd : public TPickupDialog {
    Q_OBJECT
public:
    explicit TF_Wx_KhqjAdd(QWidget* parent = nullptr) : TPickupDialog(false, parent) {}
};

class TF_Wx_KhqjAdd1 : public TPickupDialog {
    Q_OBJECT
public:
    explicit TF_Wx_KhqjAdd1(QWidget* parent = nullptr) : TPickupDialog(true, parent) {}
};
