#pragma once
// Posting a till sale: on-line through Save_HyXs, off-line into the local file in one transaction
// under a number of the terminal's own, with the points it earns.
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include <QDate>
#include <QString>

namespace pos {

class TForm1;

// The checkout result.
struct TJZ {
    tp::Currency ysje, ssje, yhje, xj, czk, xyk, djq, jf, zfb, wx, qt1, qt2, zl;
    bool prxp = false;
    QString bz, Fkfs = QStringLiteral("现金"), jbr;
};

// Cash kept and change: negative cash on a positive sale becomes 0; the change is handed-over − kept.
void adjustCash(TJZ& r);

// The fields of the terminal sale header of Save_HyXs, without a row.
tp::DataPacket saleHeaderFields();
// The terminal sale header of Save_HyXs.
tp::DataPacket saleHeader(const TForm1& form, const TJZ& r, const QString& clientKey);

// Serial numbers entered twice among the lines; empty when none.
QString duplicateSerial(const tp::DataPacket& lines);

bool SaveXS(TForm1& form, const TJZ& r);
bool SaveXS_Client(TForm1& form, const TJZ& r);
// By Net_zt.
bool postSale(TForm1& form, const TJZ& r);

// The off-line number "LS" + yyyymmdd + operator id + "-" + the next of the day's numbers (5001 on).
QString GetXSid(const QDate& day);

// Points the open member earns off-line.
struct PointsBasis {
    tp::Currency specialGoods;      // amount of goods with fixed points
    qint64 fixedPoints = 0;
    tp::Currency paidLessPoints;    // amount paid less the points tender
    tp::Currency specialPrice;      // amount at a special price
    tp::Currency specialGoodsAtSpecialPrice;
};
struct MemberForPoints {
    tp::Currency yuanPerPoint; // M_T_Jf
    QString birthday;          // "mm-dd"
    int birState = 0;          // 0 solar, 1 lunar
};
// Lines for the per-category mode: (category code, line amount, special price, fixed-points goods).
struct PointsLine { QString category; tp::Currency amount; bool sptj = false; bool fixedPoints = false; };
int GetBcjf(const PointsBasis& b, const MemberForPoints& m, const QList<PointsLine>& lines, const QDate& today);

// The member purchase SMS after a sale saved on-line (nothing unless switched on and a phone given).
void sendMemberSms(const TJZ& r, const QString& mid, const QString& phone, const QString& name, const QString& djid);

// The tender text of PJ_CK.sm: "POS销售:[现金:50;代金券:20;]".
QString tenderText(const TJZ& r);

} // namespace pos
