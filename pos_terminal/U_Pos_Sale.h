#pragma once
// The sale window's lookups (serial units, goods, gift rules, members), the sold quantity behind the
// gift rules, the minimum-price list, and the seams to the devices and dialogs that other parts of
// the terminal provide (card reader, customer display, receipt, drawer).
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include "protocol/MovementKinds.h"
#include "client_shell/U_SMS.h"
#include "server_access/ClientDataSet.h"
#include <QDate>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace pos {

class TForm1;

// Movement kinds of an in-stock serial unit.
inline const QString kInStockKinds = QLatin1Char('(') + tp::inStockKindList() + QLatin1Char(')');

struct SerialUnit {
    QString ch, ys, pz;
    tp::DataPacket goods; // one row, the goods columns of findGoods
};
// An in-stock unit of active goods in the warehouse: the serial number typed in full wins, else the
// first whose serial number ends with the text.
bool findSerialUnit(const QString& ware, const QString& text, SerialUnit& unit);
// Stock goods with a stock row in the warehouse and all non-stock goods matching the text: by code
// or barcode, or (fuzzy) code, name, short code or barcode containing it. False after the routed
// query's message.
bool findGoods(const QString& ware, const QString& text, bool fuzzy, tp::DataPacket& out);
// The goods columns both lookups answer.
QString goodsColumns();
// The in-stock units (ch, ys, pz) of the goods in the warehouse.
bool inStockUnits(const QString& ware, const QString& pid, tp::DataPacket& out);

struct GiftGoods {
    QString pid, name, unit;
    tp::Currency retailPrice, memberPrice;
    double zssl = 0;
    int kcsp = 0, pjf = 0;
    bool pjfzt = false;
};
struct GiftRule {
    qint64 id = 0;
    double xssl = 0;
    QList<GiftGoods> gifts;
};
// The first active rule of the goods valid on the day; false when there is none.
bool findGiftRule(const QString& pid, const QDate& day, GiftRule& rule);
// Sum of the whole quantities of the goods' "销售" lines; the current row is kept.
int GetSpsl(const QString& pid, tp::ClientDataSet& lines);

// The member query text and the lookup's condition for a typed text.
QString memberQueryText();
QString memberFilter(const QString& text);

// Lines sold below their minimum price, one text line each (empty when none); local file.
QString MinimumPrice(tp::ClientDataSet& lines);

// Serial lines of quantity other than 1 or -1 get quantity 1 (yzCDS_Ch).
void yzCDS_Ch(tp::ClientDataSet& lines);

// Sales made off-line and not uploaded yet (local file).
int pendingUploads();

// ---- the devices: the shared SMS sender and card reader by default; the display, drawer and
// receipt do nothing until the parts that drive them set them ----
struct Devices {
    std::function<void(const Thyxx_SMS&)> sendSms;                // U_SMS::SMS_Send_ts
    std::function<bool(QWidget* window, QLineEdit* box)> readCard; // U_Public::Read_IC
    std::function<void(int kind, double value)> display;          // customer display: a value and its indicator
    std::function<void()> clearDisplay;                           // customer display: blank
    std::function<void()> openDrawer;                             // cash drawer pulse
    std::function<void(const QString& djid, tp::Currency zl)> printReceipt; // the sale's receipt, zl the change
};
Devices& devices();
// Reads a member card into box; true when a number was read.
bool readMemberCard(QLineEdit* box);
void openDrawer();

// Held sales.
void Gd_Qd(TForm1& form);

} // namespace pos
