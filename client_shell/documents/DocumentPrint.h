#pragma once
// The print record of an open document as its form fills it from the header boxes and the amounts,
// for the record of either side (TPrintck on the sales side, TPrintrk on the purchase side), and
// the balance line printed with it. Each form then sets what only it has (its balance after the
// document, the deposit of an order, the prepayment deducted).
#include "DocumentFrame.h"
#include "client_shell/U_Record.h"

namespace tp::doc {

// The party's balance after the document, ready to print: a debt above 0 ("客户欠款：" /
// "我方欠款："), else a prepayment ("客户预付：" / "我方预付：" and the negated amount); two decimals.
QString balanceLine(DocumentConfig::Party party, Currency after);

// Party id, name, contact, phone and address; the date "yyyy-mm-dd"; djid empty; warehouse, handler,
// settlement method; the entry time "yyyy-MM-dd HH:mm:ss"; remark; the operator; due, paid, discount,
// arrears; the invoice number.
void fillPrintHeader(const TDocumentForm& form, U_Record::TPrintck& r);
void fillPrintHeader(const TDocumentForm& form, U_Record::TPrintrk& r);

} // namespace tp::doc
