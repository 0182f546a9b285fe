#pragma once
// "添加维修估价" / "修改维修估价": the repair items and replacement parts of an in-shop order, their
// totals, and the save that rewrites the order's lines and moves it to state 4. The save is three
// statements each guarded on the state the list showed (the lines' delete, one insert of all lines,
// the state update), then one read checks state 4 and the line count; a failed statement keeps the
// dialog open and "保存" repeats the whole rewrite.
#include "OrderLines.h"
#include "RepairOrder.h"

#include <QDialog>
#include <functional>

class DBGridEh;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TOrderPanels;
namespace tp {
class ClientDataSet;
}

class TF_Wx_GjAdd : public QDialog, public repair::LineViews {
    Q_OBJECT
public:
    using Row = std::function<QString(const char* column)>;
    explicit TF_Wx_GjAdd(QWidget* parent = nullptr);

    // The order from the list's row; a change also reads its estimate and its lines.
    void fill(const Row& row, const repair::Shown& order, bool change);

    // The totals as shown: 维修项目成本, 维修项目合计, 维修配件合计, 合计金额.
    QStringList totals() const;
    // Appends a repair item / a part line (what the pickers hand over).
    void addItem(const QString& id, const QString& name, tp::Currency cost, tp::Currency price, const QString& remark);
    void addPart(const QString& id, const QString& name, const QString& unit, tp::Currency price, double qty, const QString& remark,
                 const QString& serial, const QString& brand = QString());

public slots:
    bool save();
    void AddLine();    // 添加维修 / 添加配件
    void DeleteLine(); // 删除维修 / 删除配件
    // Esc, the close button and "退出(Esc)": with lines added or changed since it opened, the
    // dialog's question first; No keeps them.
    void reject() override;

public:
    TOrderPanels* Panels = nullptr;
    QDateEdit* DateTimePicker_Gjrq = nullptr;
    QComboBox* AdvComboBox_Gjjbr = nullptr;
    QComboBox* AdvComboBox_ck = nullptr;
    QPushButton* Button_Add = nullptr;
    QPushButton* Button_Delete = nullptr;
    QLabel* Label_Xmcb = nullptr;
    QLineEdit* AdvEdit_Gjbz = nullptr;
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)

private:
    // False, with the refusal shown on its line, when a line's cost, price or quantity cannot be.
    bool linesHold();
    void refreshTotals();
    void tabChanged(int tab);
    void chooseItems();
    void chooseParts();

    repair::Shown m_order;
    bool m_inPost = false;
    bool m_changed = false; // lines added, typed or deleted since the dialog was filled
};
