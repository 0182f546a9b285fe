#pragma once
// The purchase receipt "商品入库单": goods received from a supplier into a warehouse at purchase
// prices, with the serial numbers of new units. A configuration of the document frame on the
// supplier side (client_shell/DocumentFrame.h); posted through Save_cgjh (number prefix RK),
// saved temporarily as kind 2 with the purchase order in DD_ID.
//
// Entry points besides the frame's: GhsID (the frame's party id), CGDD_ID (the purchase order the
// receipt was made from; posting retires it) and loadOrder, which the purchase order form calls to
// receive an order.
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/U_Record.h"

class TF_P_Purchase : public TDocumentForm {
    Q_OBJECT
public:
    explicit TF_P_Purchase(QWidget* parent = nullptr);

    QString& GhsID = KhID;
    QString& Temp_ID = Temp_id;
    QString CGDD_ID;

    void Load_PrintData(U_Record::TPrintrk& r) const;
    // "打开采购订单" (rights item 2.14): the purchase order form as chooser, then loadOrder.
    void OpenOrder();
    // Loads open purchase order `orderId`: supplier, warehouse, handler, settlement method, remark and
    // lines; CGDD_ID := the order; the amount paid := its deposit, after the lines.
    bool loadOrder(const QString& orderId);
    void ImportExcel(); // "导入Excel"

protected:
    bool formChecks() override;
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    // −1 and 1 are refusals; every other status counts as posted
    bool postedStatus(int status) const override { return status != -1 && status != 1; }
    QString refusalPrefix(int status) const override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    void addLinks(tp::doc::DocHeader& h) const override { h.orderId = CGDD_ID; }
    void clearLinks() override { CGDD_ID.clear(); }
    QString serialQuery(const QString& text) const override { Q_UNUSED(text); return {}; }
    TGoodsPicker* makePicker() override;
    void linkCommandTriggered() override { OpenOrder(); }
    void importTriggered() override { ImportExcel(); }
    void documentSettings() override;
};
