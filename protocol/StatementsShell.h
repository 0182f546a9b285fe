#pragma once
// The write statements of the shell: the category trees, the barcode labels, the configuration
// word list, the orders' deletion and the SMS routines.
#include "Statements.h"

namespace tp::Statements::shell {

// The category trees (goods categories, customer types, supplier types): one statement per table,
// each under the items of the forms whose tree editor writes that table.
struct CategoryStatements {
    const Statement& add;    // a child "新类型" under an existing node
    const Statement& rename; // a node's caption
    const Statement& remove; // one row by id
};
extern const Statement categoryAddPartClass, categoryRenamePartClass, categoryDeletePartClass;
extern const Statement categoryAddCustomerType, categoryRenameCustomerType, categoryDeleteCustomerType;
extern const Statement categoryAddProvideType, categoryRenameProvideType, categoryDeleteProvideType;
// The statements of a tree table by its name (Part_Class, Customer_Type, Provide_Type, compared
// without regard to case); null for any other table.
const CategoryStatements* categoryStatements(const QString& table);

// Barcode labels: the label count of one goods, of every goods, and the barcode kind.
extern const Statement labelCountSet;  // tm_sl, goods
extern const Statement labelCountClearAll;
extern const Statement barcodeKindSet; // Tm_lx 0..2

// The configuration word list the line editors, the unit dialog and the goods dialog edit.
extern const Statement configurationListSet; // p_pz

// An order deleted from the order form: sales orders and purchase orders.
extern const Statement salesOrderDelete;    // id
extern const Statement purchaseOrderDelete; // id

// The SMS routines: the record of a message sent, the year of a member's birthday greeting.
extern const Statement smsRecordAdd; // Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz
extern const Statement birthdayMark; // year, member

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::shell
