#pragma once
// Printing of the back office's documents through their templates (folder "report"), their
// reprint from the server by document number, and the member top-up receipt on the receipt
// printer. User-interface thread only.
//
// Show_Print true previews (print and PDF from there), false prints at once without dialog.
#include "client_shell/U_Record.h"

#include <QString>

namespace tp {
class ClientDataSet;
}

namespace U_Print {

using namespace U_Record;

// ---- document prints: the record and the lines as the template reads them ----
void Print_Cgjh(TPrintrk r, tp::ClientDataSet& lines, bool Show_Print); // purchase receipt
void Print_Cgth(TPrintrk r, tp::ClientDataSet& lines, bool Show_Print); // purchase return
void Print_Cgdd(TPrintrk r, tp::ClientDataSet& lines, bool Show_Print); // purchase order
void Print_Xsck(TPrintck r, tp::ClientDataSet& lines, bool Show_Print); // sale
void Print_Xsth(TPrintck r, tp::ClientDataSet& lines, bool Show_Print); // sales return
void Print_Xsdd(TPrintck r, tp::ClientDataSet& lines, bool Show_Print); // sales order
void Print_Khjh(TPrintck r, tp::ClientDataSet& lines, bool Show_Print); // goods loan
void Print_Xshh(TPrintck r, tp::ClientDataSet& returned, tp::ClientDataSet& issued, bool Show_Print); // exchange
void Print_Kcbs(TPrint_Kcbs_by r, tp::ClientDataSet& lines, bool Show_Print); // loss report
void Print_Kcby(TPrint_Kcbs_by r, tp::ClientDataSet& lines, bool Show_Print); // gain report
void Print_Kcdb(TPrint_Kcdb r, tp::ClientDataSet& lines, bool Show_Print);    // transfer
// The vouchers always preview.
void Print_Khskd(TPrint_Khskd r);   // customer receipt
void Print_Ghsfkd(TPrint_Ghsfkd r); // supplier payment

// ---- reprints by document number ----
// A number that matches nothing shows a message naming it and prints nothing.
void Print_Cgjh_Cx(const QString& number, bool Show_Print);
void Print_Cgth_Cx(const QString& number, bool Show_Print);
void Print_Xsck_Cx(const QString& number, bool Show_Print);
void Print_Xsth_Cx(const QString& number, bool Show_Print);
void Print_Khjh_Cx(const QString& number, bool Show_Print);
void Print_Kcbs_Cx(const QString& number, bool Show_Print);
void Print_Kcby_Cx(const QString& number, bool Show_Print);
void Print_Kcdb_Cx(const QString& number, bool Show_Print);
void Print_Khskd_Cx(const QString& number);
void Print_Ghsfkd_Cx(const QString& number);
// The viewer of a purchase-side document header (PJ_RK Dj_zt): 1 receipt, 2 return, 3 supplier
// payment (opening balances too); false, nothing opened, for any other kind.
bool Print_ByPurchaseHead(int Dj_zt, const QString& number);
// The viewer of a sales-side header (PJ_CK Dj_zt): 1 sale, 2 sales return, 3 customer payment;
// false, nothing opened, for any other kind.
bool Print_BySalesHead(int Dj_zt, const QString& number);
void Print_Xsdd_Cx(TPrintck r, const QString& number, bool Show_Print);
void Print_Cgdd_Cx(TPrintrk r, const QString& number, bool Show_Print);

// The line statements: stock-movement lines, the trade documents' lines in a layout (0 one row per
// unit with its serial number, 1 equal units grouped), the lines of an order.
QString Get_SQL(const QString& number);
QString Get_SQL_JhXs(const QString& number, int layout);
QString Get_SQL_DD(const QString& number);

// The reprint of the document behind a stock movement (by its kind) or behind a document number
// (by its first two letters), as a preview. False when the kind or prefix has no print.
bool Print_ByKind(int zt, const QString& number);
bool Print_ByPrefix(const QString& number);

// ---- number texts ----
// The general number format: up to 15 significant digits, no trailing zeros, no thousands
// separator (1234.5, 100, 0).
QString GeneralText(tp::Currency x);
// The balance texts of the reprints: below zero the prefix for prepaid and the negation, else the
// prefix for owed and the amount, both "0.00".
QString BalanceText(tp::Currency balance, const QString& owedPrefix, const QString& prepaidPrefix);

// ---- barcode labels ----
// Rebuilds the label list U_Public::TM_String from the goods rows (fields P_ID, P_Name, P_Tm,
// P_RetailPrice, P_Member_Price, P_Unit, P_Type, P_Brand, P_Address, NoteName, p_pz, TM_SL):
// TM_SL equal labels per row, the barcode by mode (0 the goods barcode, rows without one get
// none; 1 the goods code; 2 the barcode, else the code; other modes none). Answers the count.
int Fill_TM_String(tp::ClientDataSet& goods, int mode);
// Previews the label list through the workstation's label sheet ([TM_Report] AdvComboBox1 in the
// folder "BarCode").
void Print_TM();

// ---- member top-up receipt ----
// Builds the receipt as it goes to the printer, from the [F_Print_Setup] settings of
// SysSetup.ini; printedAt is the "打印时间" text.
struct ReceiptSetup {
    QString Print_Name, bt1, bt2, jz1, jz2;
    int kh = 10;
    bool qx = false;
    int fs = 1;
};
ReceiptSetup ReadReceiptSetup();
QByteArray Hycz_Bytes(const TPrint_Hycz& r, const ReceiptSetup& s, const QString& printedAt);
// Prints it raw on the receipt printer; an empty Print_Name prints nothing and says nothing, a
// printer that refuses the job shows "打印失败:打印机驱动出错".
void Print_hycz(TPrint_Hycz r);

} // namespace U_Print
