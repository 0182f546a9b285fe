/*
 * Defines the deletes for temporary documents, which all share the table TempSheet. Each shape
 * fixes its own zt, so a caller supplies only the id, and an id that belongs to another kind
 * matches no row. tempDocumentDelete picks the statement for a kind, and all() hands the same
 * objects to the catalogue.
 */
#include "StatementsSales.h"

namespace tp::Statements::sales {

using namespace tp::Rights;

// Each kind is deleted from the register a document form opens to pick its temporary documents,
// or from the register of its side (purchase or sales) the navigation opens.
const Statement tempReceiptDelete{
    .name = "sales.tempDocument.deleteReceipt",
    .shape = "delete from TempSheet where zt=2 and id=?",
    .fields = {{.column = "TempSheet.id", .kind = Kind::Text}},
    .right = {.anyOf = {ReceiptTempPick, PurchaseOrderQuery}},
};
const Statement tempPurchaseReturnDelete{
    .name = "sales.tempDocument.deletePurchaseReturn",
    .shape = "delete from TempSheet where zt=3 and id=?",
    .fields = {{.column = "TempSheet.id", .kind = Kind::Text}},
    .right = {.anyOf = {PurchaseReturnTempPick, PurchaseOrderQuery}},
};
const Statement tempSaleDelete{
    .name = "sales.tempDocument.deleteSale",
    .shape = "delete from TempSheet where zt=4 and id=?",
    .fields = {{.column = "TempSheet.id", .kind = Kind::Text}},
    .right = {.anyOf = {SaleTempPick, SalesOrderQuery}},
};
const Statement tempSalesReturnDelete{
    .name = "sales.tempDocument.deleteSalesReturn",
    .shape = "delete from TempSheet where zt=5 and id=?",
    .fields = {{.column = "TempSheet.id", .kind = Kind::Text}},
    .right = {.anyOf = {SalesReturnTempPick, SalesOrderQuery}},
};

// The case numbers must equal the zt written in the shape of the statement returned: kind 4 gives
// tempSaleDelete, whose shape says zt=4. Kind 22 falls to the default and gives null, so a caller
// tests the result before using it.
const Statement* tempDocumentDelete(int kind)
{
    switch (kind) {
    case 2: return &tempReceiptDelete;
    case 3: return &tempPurchaseReturnDelete;
    case 4: return &tempSaleDelete;
    case 5: return &tempSalesReturnDelete;
    default: return nullptr;
    }
}

QList<const Statement*> all() { return {&tempReceiptDelete, &tempPurchaseReturnDelete, &tempSaleDelete, &tempSalesReturnDelete}; }

} // namespace tp::Statements::sales
