#pragma once
// The purchase order "采购订单": goods ordered from a supplier, with a delivery date and a deposit.
// The order form of the shell (client_shell/OrderForm.h) on the supplier side: kept as kind 22,
// posted through Save_cgdd with the order line packet (the first eleven line fields, ys, ch and
// dzl null), "订单入库" into a purchase receipt; the receipt's order chooser (setChooser) closes
// with OK on the current order.
#include "client_shell/documents/OrderForm.h"
#include "client_shell/U_Record.h"

class TF_p_DD : public TOrderForm {
    Q_OBJECT
public:
    explicit TF_p_DD(QWidget* parent = nullptr);

    QString& GhsID = KhID;
    QString CGDD_ID() const { return chosenOrder(); }
    void Load_PrintData(U_Record::TPrintrk& r) const;
    // The order line packet of the entry lines.
    void orderLines(tp::ClientDataSet& out) const;

protected:
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    QString serialQuery(const QString& text) const override { Q_UNUSED(text); return {}; }
    TGoodsPicker* makePicker() override;
    void nextSheetExtra() override;
    void viewListedOrder() override;
    bool shipInto(const QString& id) override;
};
