#pragma once
// The sales return "销售退货": goods taken back from a customer, against one earlier sale (TH_ID)
// or free. A configuration of the document frame; posted through Save_XsTh (number prefix XT),
// saved temporarily as kind 5 with the sale in DD_ID. A negative arrears is refused.
#include "client_shell/documents/DocumentFrame.h"
#include "client_shell/U_Record.h"

class TF_S_XSTH : public TDocumentForm {
    Q_OBJECT
public:
    explicit TF_S_XSTH(QWidget* parent = nullptr);

    QString& Temp_ID = Temp_id; // the register's name for it
    QString TH_ID;              // the sale returned against; empty for a free return

    void Load_PrintData(U_Record::TPrintck& r) const;
    // "打开销售单": the sales query as chooser of a sale not yet returned, then loadSale.
    void OpenSale();
    // Loads posted sale `saleId`: customer, date, warehouse, handler, settlement method, remark and
    // its lines; TH_ID := the sale.
    bool loadSale(const QString& saleId);

protected:
    bool formChecks() override;
    int postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header) override;
    void printPosted(const QString& djid) override;
    void printOpenDocument() override;
    void addLinks(tp::doc::DocHeader& h) const override { h.returnOf = TH_ID; }
    void clearLinks() override { TH_ID.clear(); }
    QString serialQuery(const QString& text) const override;
    void preparePicker(TF_SelectSPck& picker) override;
    void linkCommandTriggered() override { OpenSale(); }
    std::optional<double> askDocumentDiscount() override;
};
