#pragma once
// "收款账务" and "收款单": the customer side of the party accounts window and payment dialog.
// TF_SK is docked as "F_SK" from the sales frame, or made by the sale and the return and shown
// modally with the customer's name and "显示所有账务" set; TF_SK_SKD is opened only from it.
#include "client_shell/queries/AccountsWindow.h"
#include "client_shell/documents/PaymentDialog.h"

class TF_SK_SKD : public TPaymentDialog {
    Q_OBJECT
public:
    explicit TF_SK_SKD(QWidget* parent = nullptr) : TPaymentDialog(tp::accounts::customerSide(), parent) {}
    // Select_kh: the customer's figures and open documents.
    bool Select_kh(const QString& code) { return selectParty(code); }
    bool Get_skje(int& count, tp::Currency& arrears, tp::Currency& paid, tp::Currency& discount)
    {
        return totals(count, arrears, paid, discount);
    }
};

// "收款过程": the payments that settled one document.
class TF_SK_Procedure : public TPaymentHistory {
    Q_OBJECT
public:
    explicit TF_SK_Procedure(QWidget* parent = nullptr) : TPaymentHistory(tp::accounts::customerSide(), parent) {}
};

class TF_SK : public TAccountsWindow {
    Q_OBJECT
public:
    explicit TF_SK(QWidget* parent = nullptr);

    tp::ClientDataSet* CDS_YSKTJ = nullptr;
    tp::ClientDataSet* CDS_YSKTJ_mx = nullptr;
    tp::ClientDataSet* CDS_YSKMX = nullptr;
    tp::ClientDataSet* CDS_YSKMX_mx = nullptr;
    tp::ClientDataSet* CDS_YSD = nullptr;
    tp::ClientDataSet* CDS_YSKDZ = nullptr;

protected:
    TPaymentDialog* makePaymentDialog() override { return new TF_SK_SKD(this); }
    TPaymentHistory* makeHistory() override { return new TF_SK_Procedure(this); }
};
