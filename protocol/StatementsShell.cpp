/*
 * Defines write statements as constant data: a fixed SQL shape, one slot per placeholder in the
 * same order, the rights that open it and, for some, a named server rule. Nothing here runs SQL.
 * The category statements come in threes, one set per tree, and categoryStatements finds a set by
 * table name, while all() lists every statement for the catalogue. The lists of forms must stay
 * above the statements that read them, because objects at namespace scope in one file are
 * initialised in order of definition.
 */
#include "StatementsShell.h"
#include "InputLimits.h"

namespace tp::Statements::shell {

namespace {

using namespace tp::Rights;

// The goods category tree is edited from the goods list and the goods dialog.
const QList<Item> goodsCategoryForms{GoodsView, GoodsAdd, GoodsChange};
// The customer type tree: the customer list, and the customer dialog the customer picker of every
// document made out to a customer opens.
const QList<Item> customerTypeForms{Customers,          SaleAdd, SalesReturnAdd, Exchange, SalesOrderAdd, SalesOrderChange, Loans,
                                    ReceiptOfPaymentAdd, RepairIntake};
// The supplier type tree: the supplier list, and the supplier dialog of the supplier picker.
const QList<Item> supplierTypeForms{Suppliers, ReceiptAdd, PurchaseReturnAdd, PurchaseOrderAdd, PurchaseOrderChange, PaymentAdd,
                                    PriceProtection};

// Builds a text slot. mustExist names the column in which the value has to be found already, and
// null, the default, names none. It need not be the slot's own column: a new category's Father_Num
// is looked up in Child_Num.
Slot text(const char* column, const char* mustExist = nullptr) { return {.column = column, .kind = Kind::Text, .mustExist = mustExist}; }
// The integer counterpart of text(), used for the row ids of the category trees. It sets no max,
// which is why the slots with an upper bound, such as the label count, are written out in full.
Slot key(const char* column, const char* mustExist = nullptr) { return {.column = column, .kind = Kind::Integer, .mustExist = mustExist}; }

} // namespace

// ---- category trees ------------------------------------------------------------------------------

const Statement categoryAddPartClass{
    .name = "shell.categoryAdd.partClass",
    .shape = "insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values(?,?,'新类型',0,0)",
    .fields = {text("Part_Class.Father_Num", "Part_Class.Child_Num"), text("Part_Class.Child_Num")},
    .right = {.anyOf = goodsCategoryForms},
    .serverRule = "category.newCode",
};
// The slots follow the placeholders, so the new name comes first and the row's id second: the
// values "Phones" and 17 set NoteName to "Phones" on the row with id 17. Swapping the slots
// without the shape would check the name as an integer.
const Statement categoryRenamePartClass{
    .name = "shell.categoryRename.partClass",
    .shape = "update Part_Class set NoteName=? where id=?",
    .fields = {text("Part_Class.NoteName"), key("Part_Class.id", "Part_Class.id")},
    .right = {.anyOf = goodsCategoryForms},
    .serverRule = "category.notTop",
};
// The shape removes the one row with this id and does not itself look for rows whose Father_Num
// points to it. The condition for deleting is left to the rule category.deletable, so the
// statement must keep naming it.
const Statement categoryDeletePartClass{
    .name = "shell.categoryDelete.partClass",
    .shape = "delete from Part_Class where ID=?",
    .fields = {key("Part_Class.id", "Part_Class.id")},
    .right = {.anyOf = goodsCategoryForms},
    .serverRule = "category.deletable",
};

// Same form as the goods tree, on another table. The table name stands in the shape, in the slot
// columns and in the mustExist column, and all must agree, or a parent's code would be looked up
// in the wrong tree. The new row's name is fixed in the shape, so a caller passes just the
// parent's code and the new code, and a rename gives the real name afterwards.
const Statement categoryAddCustomerType{
    .name = "shell.categoryAdd.customerType",
    .shape = "insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values(?,?,'新类型',0,0)",
    .fields = {text("Customer_Type.Father_Num", "Customer_Type.Child_Num"), text("Customer_Type.Child_Num")},
    .right = {.anyOf = customerTypeForms},
    .serverRule = "category.newCode",
};
const Statement categoryRenameCustomerType{
    .name = "shell.categoryRename.customerType",
    .shape = "update Customer_Type set NoteName=? where id=?",
    .fields = {text("Customer_Type.NoteName"), key("Customer_Type.id", "Customer_Type.id")},
    .right = {.anyOf = customerTypeForms},
    .serverRule = "category.notTop",
};
const Statement categoryDeleteCustomerType{
    .name = "shell.categoryDelete.customerType",
    .shape = "delete from Customer_Type where ID=?",
    .fields = {key("Customer_Type.id", "Customer_Type.id")},
    .right = {.anyOf = customerTypeForms},
    .serverRule = "category.deletable",
};

const Statement categoryAddProvideType{
    .name = "shell.categoryAdd.provideType",
    .shape = "insert into Provide_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values(?,?,'新类型',0,0)",
    .fields = {text("Provide_Type.Father_Num", "Provide_Type.Child_Num"), text("Provide_Type.Child_Num")},
    .right = {.anyOf = supplierTypeForms},
    .serverRule = "category.newCode",
};
const Statement categoryRenameProvideType{
    .name = "shell.categoryRename.provideType",
    .shape = "update Provide_Type set NoteName=? where id=?",
    .fields = {text("Provide_Type.NoteName"), key("Provide_Type.id", "Provide_Type.id")},
    .right = {.anyOf = supplierTypeForms},
    .serverRule = "category.notTop",
};
const Statement categoryDeleteProvideType{
    .name = "shell.categoryDelete.provideType",
    .shape = "delete from Provide_Type where ID=?",
    .fields = {key("Provide_Type.id", "Provide_Type.id")},
    .right = {.anyOf = supplierTypeForms},
    .serverRule = "category.deletable",
};

// Maps a tree's table name to its add, rename and delete. Case is ignored, so "part_class" finds
// the goods set as "Part_Class" does. Any other name, the empty one included, gives null, which
// the caller must test for.
const CategoryStatements* categoryStatements(const QString& table)
{
    // The sets are static so that the returned pointers stay valid after the call. They are built
    // on the first call and shared by later ones.
    static const CategoryStatements goods{categoryAddPartClass, categoryRenamePartClass, categoryDeletePartClass};
    static const CategoryStatements customers{categoryAddCustomerType, categoryRenameCustomerType, categoryDeleteCustomerType};
    static const CategoryStatements suppliers{categoryAddProvideType, categoryRenameProvideType, categoryDeleteProvideType};
    if (table.compare(QLatin1String("Part_Class"), Qt::CaseInsensitive) == 0) return &goods;
    if (table.compare(QLatin1String("Customer_Type"), Qt::CaseInsensitive) == 0) return &customers;
    if (table.compare(QLatin1String("Provide_Type"), Qt::CaseInsensitive) == 0) return &suppliers;
    return nullptr;
}

// ---- barcode labels ------------------------------------------------------------------------------

// The barcode window and its dialogs open under no item: every operator prints labels.
const Statement labelCountSet{
    .name = "shell.labelCount.set",
    .shape = "update PartBasic set tm_sl=? where p_id=?",
    .fields = {{.column = "PartBasic.TM_SL", .kind = Kind::Integer, .max = kLargestEntry}, text("PartBasic.P_ID", "PartBasic.P_ID")},
    .right = {.open = "the barcode window's label counts: the window opens under no item"},
};
// Has no placeholder and therefore no fields, and no where clause: it sets the count to 0 on every
// row of PartBasic, not just on the goods shown in a window.
const Statement labelCountClearAll{
    .name = "shell.labelCount.clearAll",
    .shape = "update PartBasic set tm_sl=0",
    .right = {.open = "the barcode window's label counts: the window opens under no item"},
};
// Without a where clause the value goes to every row of Sys_Setup, so the choice is shared by all
// operators rather than kept for each. The slot's upper bound is 2, so 3 is out of range.
const Statement barcodeKindSet{
    .name = "shell.barcodeKind.set",
    .shape = "update Sys_Setup set Tm_lx=?",
    .fields = {{.column = "Sys_Setup.Tm_lx", .kind = Kind::Integer, .max = 2}},
    .right = {.open = "what a label's barcode encodes: the barcode setup opens under no item"},
};

// ---- the configuration word list -----------------------------------------------------------------

const Statement configurationListSet{
    .name = "shell.configurationList.set",
    .shape = "update Sys_Setup set p_pz=?",
    .fields = {text("Sys_Setup.p_pz")},
    // the goods dialog, the line editor of every goods document, and the unit dialog of the stock
    // overview and the serial stock
    .right = {.anyOf = {GoodsAdd, GoodsChange, SaleAdd, SalesReturnAdd, Exchange, SalesOrderAdd, SalesOrderChange, Loans, ReceiptAdd,
                        PurchaseReturnAdd, PurchaseOrderAdd, PurchaseOrderChange, TransferAdd, TransferApprove, LossAdd, GainAdd,
                        StockColourChange}},
};

// ---- orders --------------------------------------------------------------------------------------

const Statement salesOrderDelete{
    .name = "shell.order.deleteSales",
    .shape = "delete from TempSheet where zt=44 and id=?",
    .fields = {text("TempSheet.id")},
    .right = {.anyOf = {SalesOrderChange}},
};
// Orders lie in the same table as the temporary documents, told apart by zt: 22 here, 44 for a
// sales order. With the state in the shape, the id of a sales order deletes nothing here, so the
// right to change purchase orders does not reach sales orders.
const Statement purchaseOrderDelete{
    .name = "shell.order.deletePurchase",
    .shape = "delete from TempSheet where zt=22 and id=?",
    .fields = {text("TempSheet.id")},
    .right = {.anyOf = {PurchaseOrderChange}},
};

// ---- SMS -----------------------------------------------------------------------------------------

const Statement smsRecordAdd{
    .name = "shell.sms.record",
    .shape = "insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) values(?,?,?,?,?,?,?,?)",
    .fields = {{.column = "SMS_Record.Date_Time", .kind = Kind::DateTime},
               text("SMS_Record.Tel"),
               text("SMS_Record.nr"),
               text("SMS_Record.M_Name"),
               text("SMS_Record.zt"),
               text("SMS_Record.U_Name"),
               {.column = "SMS_Record.sl", .kind = Kind::Integer, .max = kLargestEntry},
               text("SMS_Record.bz")},
    .right = {.open = "every message the programs send is recorded, whichever form or run sends it"},
    .serverRule = "sms.sender",
};
// The mark comes first and the member's M_ID second, as in the shape. The update overwrites the
// earlier mark, so a member keeps only the latest one, and the M_ID must already exist in Member.
const Statement birthdayMark{
    .name = "shell.sms.birthdayMark",
    .shape = "update Member set SrSMS_ZT=? where M_ID=?",
    .fields = {text("Member.SrSMS_ZT"), text("Member.M_ID", "Member.M_ID")},
    .right = {.open = "the birthday run after every log-in marks the year of a member's greeting, whoever logged in"},
    .serverRule = "sms.birthdayYear",
};

// The list is kept by hand: a statement defined above but not added here still compiles and is
// simply absent from the catalogue. The pointers refer to the constants of this file, which live
// as long as the program, so a caller neither owns nor frees them.
QList<const Statement*> all()
{
    return {&categoryAddPartClass,    &categoryRenamePartClass,    &categoryDeletePartClass, &categoryAddCustomerType,
            &categoryRenameCustomerType, &categoryDeleteCustomerType, &categoryAddProvideType,  &categoryRenameProvideType,
            &categoryDeleteProvideType, &labelCountSet,              &labelCountClearAll,      &barcodeKindSet,
            &configurationListSet,     &salesOrderDelete,           &purchaseOrderDelete,     &smsRecordAdd,
            &birthdayMark};
}

} // namespace tp::Statements::shell
