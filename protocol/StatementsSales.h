#pragma once
// The write statements of the sales forms and the reports.
#include "Statements.h"

namespace tp::Statements::sales {

// A temporary document deleted from the register of temporary documents, one statement per kind
// (TempSheet.zt 2 receipt, 3 purchase return, 4 sale, 5 sales return): its id.
extern const Statement tempReceiptDelete, tempPurchaseReturnDelete, tempSaleDelete, tempSalesReturnDelete;
// The statement of a kind; null for any other kind.
const Statement* tempDocumentDelete(int kind);

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::sales
