#pragma once
// The terminal's own part of U_Public: its globals, the routing of every query and statement to the
// server (on-line) or to the local file (off-line) by Net_zt, and the line pricing.
#include "protocol/Currency.h"
#include "protocol/Pricing.h"
#include "protocol/Rights.h"
#include "protocol/Statements.h"
#include "server_access/ClientDataSet.h"
#include <QString>

namespace pos {

enum NetMode { Online = 1, Offline = 2 };

// The machine form of a date and time, as the terminal stores and sends it.
inline const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// What a message of the local file starts with (a server's message has its own lead).
inline const QString kLocalPrefix = QStringLiteral("本地提示：\r\n");

// --- globals of the terminal (user-interface thread) ---
extern int Net_zt;           // 1 on-line, 2 off-line
extern QString DLsj;         // start of the cashier's shift "yyyy-mm-dd hh:mm:ss"
extern QString Posqx;        // terminal rights, one character per item
extern QString u_mryg;       // the cashier's default handler
extern tp::Currency u_yhje;  // largest discount amount at checkout
extern bool KX_Open;         // customer display open
extern int POSws;            // digits of the rounded amount due
extern bool POSws_zt;        // true cuts off, false rounds
extern QString xjyh;         // settlement method of card tenders
extern int xfjf;             // points per yuan when points pay
extern bool SelectMH, ClearJbr, Jbrjz;
// The operator, branch, Fkc, P_MinimumPrice_TS, Setup_ygxx and the SMS account are the shell's
// session globals (U_Public_Session.h), shared with the back office.

// Terminal rights items.
enum Right {
    RightPrice = 1, RightDiscount = 2, RightSaleMode = 3, RightWarehouse = 4, RightReceiptSetup = 5,
    RightCheckoutDiscount = 6, RightReprint = 7, RightShiftSales = 8, RightHandover = 9
};
// Character n of Posqx: '0' refuses, anything else (or none) allows.
bool hasRight(int item);
// hasRight, or the no-permission notice.
bool checkRight(int item);
// The same for an item of the till's group by its name in the rights catalogue (tp::Rights::TillPrice, ...).
bool hasRight(tp::Rights::Item item);
bool checkRight(tp::Rights::Item item);

// The installation type, SysSetup.ini [user] SoftVer.
int softVer();
inline bool offlineAllowed() { return softVer() >= 2; }

// --- routed queries and statements (the same SQL text on either side) ---
bool Select_SQL(const QString& sql, tp::ClientDataSet& dataset);
// A declared statement of the catalogue with its values: the server's on-line, the local file's
// off-line. The till's own statements go only this way.
bool Exec_SQL(const tp::Statements::Statement& statement, const QList<QVariant>& values);
// The same query, answered as a packet; false after the routed query's message.
bool Select_Packet(const QString& sql, tp::DataPacket& out);

// A cell as money or as a number, whether it holds money, a number or a text.
tp::Currency moneyOf(const QVariant& v);
double numberOf(const QVariant& v);

// --- line pricing ---
// On-line from the server (Getxsje), off-line from the local rules; the outputs stay as they were
// when the routine fails (it has shown why) and the answer is false.
bool GetHyXsJe(const tp::PricingLine& request, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj);
bool GetHyXsJe_Client(const tp::PricingLine& request, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj);
// By Net_zt.
bool priceLine(const tp::PricingLine& request, tp::Currency& dzl, tp::Currency& xsdj, bool& sptj);
// The one-row pricing request of Getxsje.
tp::DataPacket pricingRequest(const tp::PricingLine& request);

} // namespace pos
