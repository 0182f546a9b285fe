#pragma once
// The party accounts window of either side ("收款账务" / "付款账务"), a configuration of the query
// window: what the parties owe and have paid, per party, per document (with its lines), the
// documents of the period, and the sale or purchase movement lines. Payments are entered from it
// (the side's payment dialog), traced (the payment history TPaymentHistory) and deleted.
//
// A side's form derives from it and gives its payment dialog (makePaymentDialog()) and history;
// the six grids' columns are the side's. The tabs, their queries and lower grids, the client filters ("je >0",
// "单据过滤"), the party search and party-type box, the commands and keys are here.
//
// Openers may set, before showing, the properties "khmc" (the party name box) and "showAll" (true
// ticks "显示所有账务", which runs the per-party query at once).
//
// Arrears of a head a = due − paid − discount − prepayment used: qk = a when a > 0, yf = −a when
// a < 0, and the balance je = Σ (qk − (yf − yfk_je)).
#include "AccountsSide.h"
#include "QueryForm.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class TPaymentDialog;
class TPaymentHistory;

class TAccountsWindow : public TQueryForm {
    Q_OBJECT
public:
    enum TabIndex { TabParties = 0, TabLedger = 1, TabPayments = 2, TabReconcile = 3 };

    TAccountsWindow(const tp::accounts::Side& side, QWidget* parent = nullptr);

    const tp::accounts::Side& side() const { return m_side; }

    QCheckBox* CheckBox1 = nullptr; // 显示所有账务
    QCheckBox* CheckBox2 = nullptr; // 显示所有欠款客户
    QCheckBox* CheckBox3 = nullptr; // 显示所有欠款单据 (when the side has it)
    QLineEdit* AdvEditBtn_lx = nullptr; // party type (when the side has it)
    QToolButton* SpeedButton_lx = nullptr;
    QWidget* Panel_lx = nullptr;
    QTreeWidget* RzTreeView_lx = nullptr;
    QPushButton* SpeedButton_lxOk = nullptr;
    QPushButton* SpeedButton_lxCancel = nullptr;
    QString SelectKHID; // the party-type filter: quoted codes, comma-separated; "" for all
    QPushButton* SpeedButton_Pay = nullptr; // 收款 / 付款
    QLabel* StatusBar1 = nullptr;
    QMenu* PopupMenu_Filter = nullptr; // 单据过滤

public slots:
    void pay();             // F2
    void viewDocument();    // F5
    void showHistory();     // 收款过程
    void deletePayment();   // 删除收款单
    void drillToLedger();   // 查看应收实收明细
    void drillToPayments(); // 查看应收单明细
    void loadPartyDocuments(); // lower grid of the per-party tab for its current row
    void loadLines();          // lines of the current ledger row
    void filterLedger(int djZt); // 0 all

public:
    // The statements the tabs and lower grids run, from the criteria as they stand.
    QString statement(int tab) const;
    QString partyDocumentsStatement(const QString& party) const;
    QString linesStatement(const QString& id) const;

protected:
    virtual TPaymentDialog* makePaymentDialog() = 0;
    virtual TPaymentHistory* makeHistory();
    void runQuery(int tab) override;
    void tabChanged(int tab) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTypeBox();
    void typeConfirm();
    QString typeFilter(const QString& column) const;
    QString arrears(const QString& alias) const; // "(a.YS_je-a.SS_je-a.YH_je-a.yfk_je)"
    QString headColumns(const QString& alias) const;
    QString currentParty() const; // the party of the active tab's current row

    tp::accounts::Side m_side;
    QAction* m_historyAction = nullptr;
};

// The payment history of one document ("收款过程" / "付款过程"): every allocation row that paid it.
class TPaymentHistory : public QDialog {
    Q_OBJECT
public:
    TPaymentHistory(const tp::accounts::Side& side, QWidget* parent = nullptr);
    // Fills the captions from the ledger row and lists its allocations.
    void load(const tp::ClientDataSet& ledgerRow);
    void viewDocument(); // the paying document of the current row

    QLabel* Label_Party = nullptr;
    QLabel* Label_Date = nullptr;
    QLabel* Label_Id = nullptr;
    QLabel* Label_Bz = nullptr;
    QLabel* Label_Handler = nullptr;
    QLabel* Label_Due = nullptr;
    QLabel* Label_Paid = nullptr;
    QLabel* Label_Discount = nullptr;
    QLabel* Label_Arrears = nullptr;
    QLabel* Label_Used = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    tp::ClientDataSet* CDS_Fk = nullptr;
    QPushButton* BitBtn1 = nullptr; // 查看单据
    QPushButton* BitBtn2 = nullptr; // 退出(Esc)

private:
    tp::accounts::Side m_side;
};
