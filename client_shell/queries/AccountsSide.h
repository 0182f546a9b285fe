#pragma once
// What differs between the customer and the supplier side of the party accounts: the tables and
// columns the accounts window and the payment dialog read, their captions and messages, the rights
// items, the server calls and prints. TAccountsWindow (AccountsWindow.h) and TPaymentDialog
// (PaymentDialog.h) are written once over this description, and the two sides are one
// description (customerSide(), supplierSide()) that the sales and purchasing modules' forms name.
//
// The two packets a payment sends are declared here, for both sides: the header (one row) and the
// allocation (one row per listed open document, ticked or not).
#include "client_shell/widgets/DBGridEh.h"
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include "protocol/Rights.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class TServerMethods1Client;
namespace tp {
class OleVariant;
}

namespace tp::accounts {

// What a payment print receives (the discount is not printed).
struct PaymentPrint {
    QString bz, party, handler, settlement, user, date; // date in the machine's short form
    Currency amount;
};

struct Side {
    bool supplier = false;

    // ---- tables and columns ----
    QString partyTable;    // CustomerBasic / ProvideBasic
    QString partyId;       // C_ID / Provide_id
    QString partyName;     // C_Name / Provide_Name
    QString partyLinkman;  // C_Linkman / Provide_Linkman
    QString partyTel;      // C_Tel / Provide_Tel
    QString partyType;     // C_Type / P_Type
    QString head;          // PJ_CK / PJ_RK
    QString headParty;     // C_id / Provide_id
    QString headPartyName; // C_Name / Provide_Name
    QString due, paid;     // YS_je, SS_je / YF_je, SF_je
    QString entryDate;     // ck_jrrq / rk_jrrq
    QString alloc;         // KhFk / GhsFk
    QString allocYh;       // Yh_je / YH_JE
    QString payCol;        // ss / sf: what a payment head moved
    int saleKind = 4, returnKind = 5; // movement kinds shown on the reconciliation tab

    // ---- payment dialog ----
    QString dialogForm;    // F_SK_SKD: object name and SysSetup.ini section
    QString dialogCaption; // 收款单
    QString dropQuestion;  // asked when the payment dialog would end with rows ticked
    QString headerPartyId, headerPartyName; // kh_id, kh_Name / Ghs_id, Ghs_Name
    QString partyLabel;    // 客户名称：
    QString partyHint;
    QString findCaption;   // the name box's search button
    QString dueLabel, paidLabel;     // 应收金额： 实收金额：
    QString owedLabel, prepaidLabel; // 客户欠款： 客户预付：
    QString gridCaption;
    QString prepayCaption; // 该付款为客户的预付款
    QString dateLabel;     // 收款日期：
    QString designCaption; // 设计收款单
    QString templateFile;  // skd.tpr (folder report)
    QString noParty;       // 请选择客户！
    QString noRows;        // 请选择要收款的单据！
    QString confirmFirst;  // 请确认保存本次收款，保存后单据将不能修改？
    QString confirmPaid;   // 收款金额：
    QString confirmDiscountUnit; // after the discount: "" (customer) or "元" (supplier)
    QString prepayNotice = QStringLiteral("您选择的是预付款，系统将优先处理预付款！");
    tp::Rights::Item dateRight = tp::Rights::RepairManagement; // the sales group's item 32, so numbered
    int settlementSide = 1; // Load_Settlement: 1 sales side, 0 purchase side
    bool enterInHandlerMoves = true; // Enter in the handler box moves to the remark
    // Opens the party picker with its list queried; the picked code, or "".
    std::function<QString(QWidget* parent)> pick;
    // The posting method: header packet first, allocation packet second (the session is added).
    int (TServerMethods1Client::*post)(const QString&, QString&, const OleVariant& header, const OleVariant& allocation) = nullptr;
    std::function<void(const PaymentPrint&)> print;

    // ---- accounts window ----
    QString windowForm;      // F_SK: tab name, Grid.ini section
    QString windowCaption;   // 收款账务
    QString procedureForm;   // TF_SK_Procedure
    QString procedureCaption; // 收款过程
    QString procedureListTitle; // the caption above the history's list (付款过程记录); empty: none
    QString partyEditName;   // AdvEditBtn1
    QString windowPartyLabel; // 客户名称：
    QString windowPartyHint;
    bool partyMembers = true; // the search panel lists members after the customers
    bool typeBox = true;      // the party-type box of the criteria bar
    bool allIgnoresHandler = false; // "显示所有账务" drops the handler condition too
    bool ledgerArrearsBox = true;   // the ledger's "显示所有欠款单据"
    bool historyOnPayments = true;  // the payment history is offered on a payment row of the ledger
    QString exchangePrefix;  // HH: document numbers whose lines keep the sign of the quantity
    bool linesDiscount = true; // line amounts multiply the discount rate
    tp::Rights::Item payRight = tp::Rights::ReceiptOfPaymentAdd;
    QString payCaption;      // 收款
    QString historyCaption;  // 收款过程 (the ledger's pop-up)
    QString deleteCaption;   // 删除收款单
    QString drillLedgerCaption, drillPaymentsCaption; // the per-party tab's two drill-downs
    QString deleteNotPayment; // the refusal of a row that is no payment
    QString deleteQuestion;  // 确定要删除该收款单吗？
    QString allNote;         // the note beside "显示所有账务"
    QString arrearsNote;     // the note of "显示所有欠款单据"
    QStringList tabCaptions; // per party, ledger, payments, reconciliation
    QStringList dataSets;    // the four main datasets, then the two lower ones
    QString partyDocumentsTitle, linesTitle; // titles of the two lower grids (may be empty)
    QString filterSale, filterReturn, filterPayment; // "单据过滤" items for Dj_zt 1, 2, 3
    QString allPartiesCheck; // 显示所有欠款客户
    // The method deleting a payment by its number, with the operator's name.
    int (TServerMethods1Client::*deletePayment)(const QString&, QString&, const QString& id, const QString& user) = nullptr;
    // Shows a document: kind 1 sale/receipt, 2 return, 3 payment (by its number).
    std::function<void(int kind, const QString& id)> view;
    // The grids: per party with the party's documents below, the ledger with a document's lines
    // below, the payments, the reconciliation (its hidden columns offered by the column chooser).
    QList<GridColumn> partyColumns, partyDocumentColumns, ledgerColumns, lineColumns, paymentColumns, reconcileColumns;
    QStringList reconcileHidden;
};

// The customer side ("收款账务", "收款单") and the supplier side ("付款账务", "付款单").
const Side& customerSide();
const Side& supplierSide();

// The payment header packet of the side (ten fields, then the posting key Client_Key).
QList<FieldDef> paymentHeaderFields(const Side& s);
// The allocation packet of the side (13 fields on the customer side, 16 on the supplier side).
QList<FieldDef> allocationFields(const Side& s);

} // namespace tp::accounts
