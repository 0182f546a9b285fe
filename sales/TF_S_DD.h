#pragma once
// The sales order "销售订单": goods a customer ordered, with a delivery date and a deposit. An order
// moves neither stock nor money: the server keeps it as a temporary document of kind 44, retired
// when a sale naming it is posted.
//
// Two tabs. "销售订单" is a document form of the frame (client_shell/DocumentFrame.h) configured
// as a form that is not posted: no save prompt, no temporary road, the paid box is the deposit;
// posted through Save_Xsdd with the order header packet. "订单查询" is a query window
// (TF_S_DD_Cx) listing the orders, with modify, delete, view and "订单出库". As the sale's order
// chooser (setChooser) the entry tab is hidden and "订单出库" closes with OK on the current order.
//
// The purchase order is the same form on the purchase side.
#include "client_shell/DocumentFrame.h"
#include "client_shell/QueryForm.h"
#include "client_shell/U_Record.h"

class QCheckBox;
class QDateEdit;
class QTabWidget;

// "订单查询": the orders of a period (open only, unless "显示已销售过订单") and the lines of the
// current one. Its commands are the order form's.
class TF_S_DD_Cx : public TQueryForm {
    Q_OBJECT
public:
    TF_S_DD_Cx(QWidget* parent, std::function<void()> close);

    QCheckBox* CheckBox1 = nullptr;            // "显示已销售过订单"
    QPushButton* SpeedButton_Modify = nullptr; // "修改"
    QPushButton* SpeedButton_Delete = nullptr; // "删除"
    QPushButton* SpeedButton_Ship = nullptr;   // "订单出库"
    tp::ClientDataSet* CDS_Ddcx = nullptr;
    tp::ClientDataSet* CDS_Ddcx_mx = nullptr;

    bool hasOrder() const;
    QString orderText(const char* field) const; // a field of the current order
    void showLines();
    void saveLayouts() { SaveGridLayouts(); }

protected:
    void runQuery(int tab) override;
};

class TF_S_DD : public TDocumentForm {
    Q_OBJECT
public:
    explicit TF_S_DD(QWidget* parent = nullptr);

    QString Old_id; // the order being modified; empty for a new order

    QDateEdit* DateTimePicker_jhrq = nullptr; // "交货日期："
    QTabWidget* PageControl_dd = nullptr;       // "销售订单", "订单查询"
    TF_S_DD_Cx* Query_cx = nullptr;

    // The sale's chooser: entry tab hidden, the orders listed; "订单出库" closes with OK.
    void setChooser();
    bool isChooser() const { return m_chooser; }
    // The current order of the list (what the chooser answers).
    QString XSDD_ID() const;

    void Load_PrintData(U_Record::TPrintck& r) const;
    // ---- the query tab's commands ----
    void ViewOrder();   // "查看单据", double click
    bool ModifyOrder(); // "修改" (3.16)
    void DeleteOrder(); // "删除" (3.16)
    void ShipOrder();   // "订单出库" (3.1)

protected:
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void buildPostedHeader(tp::ClientDataSet& header, tp::ClientDataSet& lines) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    void clearLinks() override { Old_id.clear(); }
    QString serialQuery(const QString& text) const override;
    double serialPrice(const tp::ClientDataSet& row) override;
    void preparePicker(TF_SelectSPck& picker) override;
    void nextSheetExtra() override;
    void keyPressEvent(QKeyEvent* event) override;
    void SaveGridLayouts() override;

private:
    bool onQueryTab() const;
    // Refuses a sold current order with `text`; true when there is an open order.
    bool openOrderChosen(const QString& text) const;

    bool m_chooser = false;
};
