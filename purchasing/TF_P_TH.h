#pragma once
// The purchase return "商品退货": goods in stock sent back to a supplier out of one warehouse, free
// or against one purchase receipt (TH_ID). A configuration of the document frame on the supplier
// side; posted through Save_cgth (number prefix CT), saved temporarily as kind 3 (which does not
// keep the receipt). A negative arrears is refused; the invoice number is posted.
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/U_Record.h"

class TF_P_TH : public TDocumentForm {
    Q_OBJECT
public:
    explicit TF_P_TH(QWidget* parent = nullptr);

    QString& GhsID = KhID;
    QString& Temp_ID = Temp_id;
    QString TH_ID; // the receipt returned against; empty for a free return

    void Load_PrintData(U_Record::TPrintrk& r) const;
    // "打开入库单": the purchase query as chooser of a receipt not yet returned, then loadReceipt.
    void OpenReceipt();
    // Loads posted receipt `receiptId`: supplier, date, warehouse, handler, settlement method,
    // remark and its lines (units that left the stock since included); TH_ID := the receipt.
    bool loadReceipt(const QString& receiptId);

protected:
    bool formChecks() override;
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    void addLinks(tp::doc::DocHeader& h) const override { h.returnOf = TH_ID; }
    void clearLinks() override { TH_ID.clear(); }
    QString serialQuery(const QString& text) const override;
    double serialPrice(const tp::ClientDataSet& row) override;
    TGoodsPicker* makePicker() override;
    void linkCommandTriggered() override { OpenReceipt(); }
};
