#pragma once
// The packets a back-office document form hands to the server: the line packet, the posted header,
// the temporary header, the order header and the reverse-posting request. Their field order and
// types are fixed by the server; each layout is declared once here and the forms' datasets are
// made from it (never from a server answer).
//
// Header builders close the header dataset, recreate it empty from its declared fields, append the
// one row and post it, so a field not set travels as null. InsertData and buildOrderHeader then
// apply the serial rule to the lines: a line with a serial number goes out with quantity 1.
//
// The customer travels in ghs_id / Ghs_Name, the fields that carry the supplier on the purchase
// side. The arrears is not sent: the server derives it as yfje − sfje − yhje − yfk.
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tp {
class ClientDataSet;
}

namespace tp::doc {

// What a document is; each names its temporary-document kind and the last field of its posted
// header. An exchange has no temporary documents and its own header layout. Loss and gain reports
// have no party, settlement or amounts and are never kept temporarily; their posted header's rq
// carries the clock time of posting.
enum class DocKind { Sale, Return, Exchange, Purchase, PurchaseReturn, Loss, Gain };

// --- layouts ---
QList<FieldDef> lineFields();                 // P_ID .. Kc_SP (13 fields)
QList<FieldDef> orderLineFields();            // the purchase order's lines: P_ID .. dzl (the first 11)
QList<FieldDef> postedHeaderFields(DocKind k); // ghs_id .. InvoiceNO, HK_Date_Time / TH_ID / nothing (receipt), then Client_Key
                                              // (exchange: ghs_id, Ghs_Name, rq, ckmc_t, ckmc_s, ckmc ..
                                              // InvoiceNO, then Client_Key)
// Goods loans: the loan line packet (P_id .. zje), the loan-return and loan-to-sale line packets
// (bh: the Auto_ID of the loan line ended) and the header of the three (the first nineteen fields
// of the posted header, then Client_Key).
QList<FieldDef> loanLineFields();
QList<FieldDef> loanReturnLineFields();
QList<FieldDef> loanSaleLineFields();
QList<FieldDef> loanHeaderFields();
QList<FieldDef> tempHeaderFields();           // Ghs_id .. old_id (14 fields)
// The posted header of a stock document (loss, gain, transfer, stocktaking): the first 19 fields of
// the posted header (ghs_id .. InvoiceNO), then `tail` when given (a transfer's receiving warehouse
// "ckmc1"), then Client_Key.
QList<FieldDef> stockHeaderFields(const QString& tail = QString());
// The temporary header followed by `tail` (a waiting transfer's receiving warehouse "W_Name1").
QList<FieldDef> tempHeaderFields(const QString& tail);
QList<FieldDef> orderHeaderFields();          // Ghs_id .. yfje (14 fields), then Client_Key
QList<FieldDef> reverseRequestFields();       // id, Dj_zt, W_Name, u_name, YF_je, bz

// Gives the dataset exactly these field definitions and opens it empty.
void declare(ClientDataSet& ds, const QList<FieldDef>& fields);

// The temporary-document kind of TempSheet: 4 sale, 5 sales return, 2 purchase receipt, 3 purchase return.
int tempKind(DocKind k);

// --- amounts ---

// The rounded line amount: dj × sl × dzl, each factor taken to four decimals, the product rounded
// to four decimals with halves to even.
Currency lineAmount(double dj, double sl, double dzl);
// Rounds a value to four decimals, halves to even (what the money type of the document grids does).
Currency roundHalfEven4(double v);

// Every line with a serial number whose quantity is not 1 gets quantity 1 and zje = lineAmount(dj, 1, dzl).
void applySerialRule(ClientDataSet& lines);

// --- headers ---

// The header boxes of a document form and the form state the packets need.
struct DocHeader {
    QString partyId, partyName;
    QDate date;
    QString warehouse, handler, settlement, remark, invoiceNo;
    QString tempId;   // the temporary document the form was loaded from
    QString orderId;  // sale, receipt: the order it was made from (XSDD_ID, CGDD_ID)
    QString returnOf; // returns: the sale or receipt returned against (TH_ID)
    QString issueWarehouse; // exchange: the warehouse the issued goods leave (warehouse: the return one)
    bool refund = false;    // exchange: the returned total is at least the issued total; the amounts go negated
    Currency due, paid, discount, deducted;
    bool repayTicked = false; // sale: "还款日期"
    QDate repayDate;
    QString clientKey; // the sheet's posting key

    Currency arrears() const { return due - paid - discount - deducted; }
};

// The operator fields every header carries; taken from the session globals unless given.
struct Operator {
    QString name, chainId, id;
    static Operator current();
};

// Mode 2: the posted header; mode 1: the temporary header (rq gets the date and the clock time of
// `now`). Both end with the serial rule on `lines`.
// An exchange (mode 2 only) sends rq with the clock time and due, paid and discount negated when
// h.refund, so yfje is always issued total − returned total; yfk 0, old_id and InvoiceNO empty.
void InsertData(int mode, DocKind kind, const DocHeader& h, ClientDataSet& header, ClientDataSet& lines,
                const Operator& op = Operator::current(), const QDateTime& now = QDateTime::currentDateTime());

// The header of a goods loan, loan return or loan-to-sale: ghs_id .. InvoiceNO of the posted header
// as the caller fills `h`: rq is the date (with the clock time when `withTime`), fkfs, old_id empty
// unless given, yfk 0, Print false, DD_ID and zt null. `invoiceNo` goes to InvoiceNO. Ends with
// the serial rule on `lines`.
struct LoanHeader {
    QString partyId, partyName;
    QDate date;
    bool withTime = false;
    QString warehouse, handler, settlement, remark, invoiceNo;
    Currency due, paid, discount;
    QString clientKey;
};
void buildLoanHeader(const LoanHeader& h, ClientDataSet& header, ClientDataSet& lines, const Operator& op = Operator::current(),
                     const QDateTime& now = QDateTime::currentDateTime());

struct OrderHeader {
    QString partyId, partyName;
    QDate date, deliveryDate;
    QString warehouse, handler, settlement, remark;
    QString oldId; // the order being modified
    Currency deposit;
    QString clientKey; // the sheet's posting key
};
void buildOrderHeader(const OrderHeader& h, ClientDataSet& header, ClientDataSet& lines,
                      const Operator& op = Operator::current(), const QDateTime& now = QDateTime::currentDateTime());
// The purchase order's line packet from a form's lines (dataset `out` recreated): goods, name, unit,
// configuration, price, quantity, amount and remark; ys, ch and dzl travel as null.
void buildOrderLines(ClientDataSet& lines, ClientDataSet& out);

// The header of a stock document: no party, no settlement, no amounts.
struct StockHeader {
    QString rq;        // sent as given: "yyyy-mm-dd", or with the clock time "yyyy-mm-dd hh:mm"
    QString warehouse; // ckmc
    QString tail;      // value of the tail field (ckmc1 / W_Name1), when the layout has one
    QString handler, remark, oldId;
    QString invoiceNo; // posted header only
    QString clientKey; // posted header only: the sheet's posting key
};
// The posted header (stockHeaderFields(tailField)): yfje, sfje, yhje, yfk 0, Print false, DD_ID and
// zt unset.
void buildStockHeader(const StockHeader& h, ClientDataSet& header, const QString& tailField = QString(),
                      const Operator& op = Operator::current());
// The temporary header of kind zt (tempHeaderFields(tailField)): Ghs_id, Ghs_Name, fkfs and DD_ID
// empty, Print false.
void buildStockTempHeader(const StockHeader& h, int zt, ClientDataSet& header, const QString& tailField = QString(),
                          const Operator& op = Operator::current());

// The reverse posting (bz "反结账") or deletion (bz the typed reason) of posted document `id` of
// kind djZt (1 sale, 2 sales return) with its amount due yfJe.
void buildReverseRequest(ClientDataSet& request, const QString& id, int djZt, const QString& warehouse, Currency yfJe,
                         const QString& bz, const QString& userName = {});
inline const QString ReversePostingText = QStringLiteral("反结账");

} // namespace tp::doc
