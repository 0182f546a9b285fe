#pragma once
// The order forms of both sides (the sales order "销售订单", the purchase order "采购订单"): goods a
// party ordered or the shop ordered from a supplier, with a delivery date and a deposit. An order
// moves neither stock nor money: the server keeps it as a temporary document of its kind (44 sales,
// 22 purchase), marked received (SaveZT 1) once a sale or receipt naming it is posted.
//
// Two tabs. The entry tab is a document form of the frame (DocumentFrame.h) configured as a form
// that is not posted: no save prompt, no temporary road, the paid box is the deposit; its posting
// sends the order header packet. The query tab (TOrderQuery) lists the orders of a period, open
// only unless its check box is ticked, with the lines of the current one; its commands are view,
// modify (the order goes back into the entry tab with its delivery date and replaces itself through
// Old_id), delete, and ship or receive: docked, the order goes into a new sale or receipt shown
// modally; as a document's chooser (setChooser: the entry tab hidden) it closes with OK.
//
// A side's form derives from TOrderForm with its OrderSide and supplies the posting call, the
// prints, and the document an order is shipped or received into.
#include "client_shell/widgets/DBGridEh.h"
#include "DocumentFrame.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/U_Record.h"

#include <QList>
#include <utility>

class QCheckBox;
class QDateEdit;
class QTabWidget;

struct OrderSide {
    DocumentConfig entry;   // the entry tab; entry.formName is also the query tab's Grid.ini section
    QString entryCaption;   // "销售订单"
    bool deliveryFirst = false; // "交货日期：" leads the document row (else it follows the order date)
    int kind = 44;          // TempSheet.zt of the orders
    // rights items of entry.rightsGroup
    int queryRight = 18, modifyRight = 16;
    QList<int> shipRights{1};
    // the query tab
    QString textLabel;      // "客户名称或电话："
    QString receivedCheck;  // "显示已销售过订单"
    QString shipCaption;    // "订单出库"
    // the party's table and columns the list reads
    QString partyTable, partyKey; // CustomerBasic, CustomerBasic.C_ID
    QString partyName, partyShort, partyTel, partyLinkman, partyAddress, partyMoney;
    QList<GridColumn> listColumns; // the order grid (kinds and footers by field, below)
    QList<GridColumn> lineColumns; // the order-line grid
    // messages
    QString received;       // "该订单已经销售，" (+ "不能再修改了！" / the ship refusal)
    QString shipRefused;    // "不能再销售了！"
    QString chooserModify;  // the chooser's refusal of "修改"; empty: the chooser hides modify and delete
};

// Fills document form f (a sale from a sales order, a receipt from a purchase order) from the open
// order `id` of kind (44, 22): the party, the boxes, the remark, the lines, and after the lines the
// paid box with the order's deposit. The date stays. False when there is no such open order.
bool loadOrderInto(TDocumentForm& f, const QString& id, int kind);

// "订单查询": the orders of a period and the lines of the current one.
class TOrderQuery : public TQueryForm {
    Q_OBJECT
public:
    TOrderQuery(const OrderSide& side, QWidget* parent, std::function<void()> close);

    QCheckBox* CheckBox1 = nullptr;            // received orders too
    QPushButton* SpeedButton_Modify = nullptr; // "修改"
    QPushButton* SpeedButton_Delete = nullptr; // "删除"
    QPushButton* SpeedButton_Ship = nullptr;   // "订单出库" / "订单入库"
    tp::ClientDataSet* CDS_Ddcx = nullptr;
    tp::ClientDataSet* CDS_Ddcx_mx = nullptr;

    bool hasOrder() const;
    QString orderText(const char* field) const; // a field of the current order
    void showLines();
    void saveLayouts() { SaveGridLayouts(); }
    // The list's statement from the criteria as they stand.
    QString statement() const;
    // The print record of the current order as listed (the balance line empty).
    void printRecord(U_Record::TPrintck& r) const;
    void printRecord(U_Record::TPrintrk& r) const;

protected:
    void runQuery(int tab) override;

private:
    template <class Record>
    void fillRecord(Record& r, QString& partyId, QString& partyName) const;

    const OrderSide& m_side;
};

class TOrderForm : public TDocumentForm {
    Q_OBJECT
public:
    TOrderForm(const OrderSide& side, QWidget* parent = nullptr);

    const OrderSide& side() const { return m_side; }

    QString Old_id; // the order being modified; empty for a new order

    QDateEdit* DateTimePicker_jhrq = nullptr; // "交货日期："
    QTabWidget* PageControl_dd = nullptr;     // the entry tab, "订单查询"
    TOrderQuery* Query_cx = nullptr;

    // A document's chooser: entry tab hidden, the orders listed; shipping closes with OK.
    void setChooser();
    bool isChooser() const { return m_chooser; }
    // The current order of the list (what the chooser answers).
    QString chosenOrder() const { return Query_cx->orderText("id"); }

    // ---- the query tab's commands ----
    void ViewOrder();   // "查看单据", double click
    bool ModifyOrder(); // "修改"
    void DeleteOrder(); // "删除"
    void ShipOrder();   // "订单出库" / "订单入库"

protected:
    void buildPostedHeader(tp::ClientDataSet& header, tp::ClientDataSet& lines) override;
    void clearLinks() override { Old_id.clear(); }
    void keyPressEvent(QKeyEvent* event) override;
    void SaveGridLayouts() override;
    // Shows the current order of the list in preview by its number.
    virtual void viewListedOrder() = 0;
    // Docked: order `id` into a new sale or receipt shown modally; true when it was posted.
    virtual bool shipInto(const QString& id) = 0;

private:
    bool onQueryTab() const;
    // Refuses a received current order with `text`; true when there is an open order.
    bool openOrderChosen(const QString& text) const;

    const OrderSide& m_side;
    bool m_chooser = false;
};
