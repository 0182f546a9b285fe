#pragma once
// "添加维修派工" / "修改维修派工": hands an estimated in-shop order to a technician. A new dispatch
// first posts the parts issue (Update_WxPj, which moves the order to 5 with the issue, on the
// posting road with its key), then writes the dispatch columns guarded on state 5; when that
// write fails, "保存" again writes only the columns. A change writes only the columns.
#include "OrderLines.h"
#include "RepairOrder.h"

#include "client_shell/documents/PostingRoad.h"

#include <QDialog>
#include <functional>

class DBGridEh;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TOrderLines;
class TOrderPanels;

class TF_Wx_PgAdd : public QDialog, public repair::LineViews {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag)
public:
    using Row = std::function<QString(const char* column)>;
    explicit TF_Wx_PgAdd(QWidget* parent = nullptr);

    int tag() const { return m_change ? 1 : 0; }
    void fill(const Row& row, const repair::Shown& order, bool change);
    bool issued() const { return m_issued; }
    // The packets as they go to Update_WxPj.
    tp::OleVariant linePacket() const;
    tp::OleVariant headerPacket() const;

public slots:
    bool save();
    // Esc, the close button and "退出(Esc)": a new dispatch whose parts are not issued yet asks the
    // dialog's question first; No keeps it.
    void reject() override;

public:
    TOrderPanels* Panels = nullptr;
    TOrderLines* Lines = nullptr;
    QDateEdit* DateTimePicker_Pgrq = nullptr;
    QComboBox* AdvComboBox_Pgyg = nullptr;
    QLineEdit* AdvEdit_Pgbz = nullptr;
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)

private:
    repair::Shown m_order;
    QString m_customer;
    bool m_change = false;
    bool m_issued = false;
    tp::doc::PostingRoad m_road;
};
