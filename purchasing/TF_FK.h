#pragma once
// "付款账务" and "付款单": the supplier side of the party accounts window and payment dialog.
// TF_FK is docked as "f_fk" from the purchase frame; TF_FK_FKD is opened only from it.
#include "client_shell/queries/AccountsWindow.h"
#include "client_shell/documents/PaymentDialog.h"

class TF_FK_FKD : public TPaymentDialog {
    Q_OBJECT
public:
    explicit TF_FK_FKD(QWidget* parent = nullptr) : TPaymentDialog(tp::accounts::supplierSide(), parent) {}
    // Select_Ghs: the supplier's figures and open documents.
    bool Select_Ghs(const QString& code) { return selectParty(code); }
    bool Get_fkje(int& count, tp::Currency& arrears, tp::Currency& paid, tp::Currency& discount)
    {
        return totals(count, arrears, paid, discount);
    }
};

// "付款过程": the payments that settled one document.
class TF_FK_Procedure : public TPaymentHistory {
    Q_OBJECT
public:
    explicit TF_FK_Procedure(QWidget* parent = nullptr) : TPaymentHistory(tp::accounts::supplierSide(), parent) {}
};

class TF_FK : public TAccountsWindow {
    Q_OBJECT
public:
    explicit TF_FK(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_YFKTJ = nullptr;
    tp::ClientDataSet* CDS_YFKTJ_Mx = nullptr;
    tp::ClientDataSet* CDS_Yfsfmx = nullptr;
    tp::ClientDataSet* CDS_Yfsfmx_mx = nullptr;
    tp::ClientDataSet* CDS_Fkd = nullptr;
    tp::ClientDataSet* CDS_Yfkdz = nullptr;

protected:
    TPaymentDialog* makePaymentDialog() override { return new TF_FK_FKD(this); }
    TPaymentHistory* makeHistory() override { return new TF_FK_Procedure(this); }
};
