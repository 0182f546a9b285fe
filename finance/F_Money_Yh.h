#pragma once
// The cash-and-bank window (TF_Money_Yh, "现金银行"): every settlement method as a money account.
// For a period, per account the opening balance plus what moved through it, gathered from eight
// sources (opening balances, the cash-bank journal, purchase-side and sales-side heads, expenses,
// other income, member top-ups, settled repairs), summed on the first page and one movement a row
// on the second (opening rows first). Deposits, withdrawals and transfers are recorded, changed
// and deleted here through the dialogs of F_Money_Yh_Crk.h; no other movement can be.
#include "client_shell/queries/QueryForm.h"

class QComboBox;
class TF_Money_Yh_Crk;

class TF_Money_Yh : public TQueryForm {
    Q_OBJECT
public:
    explicit TF_Money_Yh(QWidget* parent = nullptr);

    QComboBox* AdvComboBox4 = nullptr;    // the account box: "所有", then every settlement method
    QPushButton* SpeedButton_Rk = nullptr; // 入款
    QPushButton* SpeedButton_Ck = nullptr; // 出款
    QPushButton* SpeedButton_Zz = nullptr; // 转账

    void Deposit();
    void Withdraw();
    void Transfer();
    void Modify();
    void Delete();
    // The summary row's account chosen in the account box, the query, the detail page.
    void ShowDetail();

    // The statement of the detail list for the period and the account box (the summary is its
    // rows' sums per account).
    QString detailSql() const;

protected:
    void runQuery(int tab) override;

private:
    // Deposit or withdrawal through the dialog; after OK the query, the entry (by number, or the
    // last movement for a new one) current, and step R.
    void depositOrWithdrawal(TF_Money_Yh_Crk& d, const QString& number);
    // Step R: the account box takes the dialog's account list over, its choice kept.
    void takeAccounts(const QComboBox* accounts);
    void locate(const QString& number);
    // The chosen movement's number when it is a deposit, withdrawal or transfer; else the message.
    bool manualEntry(QString& number) const;

    int m_summary = 0, m_detail = 1;
};
