#pragma once
// The sales order "销售订单": goods a customer ordered, with a delivery date and a deposit. The
// order form of the shell (client_shell/OrderForm.h) on the customer side: kept as kind 44, posted
// through Save_Xsdd, "订单出库" into a sale; the sale's order chooser (setChooser) closes with OK on
// the current order.
#include "client_shell/documents/OrderForm.h"
#include "client_shell/U_Record.h"

using TF_S_DD_Cx = TOrderQuery;

class TF_S_DD : public TOrderForm {
    Q_OBJECT
public:
    explicit TF_S_DD(QWidget* parent = nullptr);

    QString XSDD_ID() const { return chosenOrder(); }
    void Load_PrintData(U_Record::TPrintck& r) const;

protected:
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    QString serialQuery(const QString& text) const override;
    double serialPrice(const tp::ClientDataSet& row) override;
    void preparePicker(TF_SelectSPck& picker) override;
    void nextSheetExtra() override;
    void viewListedOrder() override;
    bool shipInto(const QString& id) override;
};
