#pragma once
// The intake receipt (report/Wxdj) and the pickup receipt (report/Wxjs1), filled only through
// named variables. The serial number, the make and the new serial number are set under both of
// the names the print paths use ("手机串号"/"配件序列号", "手机品牌"/"配件品牌", "新串号"/"新序列号"),
// so a template that uses either name prints them.
#include <QMap>
#include <QString>

#include <functional>

namespace repair {

// The order's intake values as a receipt prints them.
struct IntakeValues {
    QString id, khmc, lxr, lxdh, lxdz, ch, ys, xsrq;
    int bxzt = 0;
    QString spmc, pz, spbz, djrq;
    int wxzt = 0;
    QString jbr, gzsm, wxbz;
};

// The settlement values of the pickup receipt (texts as the path gives them).
struct PickupValues {
    QString newSerial;  // the repair point's exchanged serial; empty on the in-shop route
    QString technician; // in-shop route only (printed empty on the repair-point route)
    bool inShop = false;
    QString qjrq, qjjbr, amount, fkfs, paid, measure, remark;
};

// The intake values of an order's row (its Wxjl columns).
IntakeValues intakeOf(const std::function<QString(const char* column)>& row);

QMap<QString, QString> intakeVariables(const IntakeValues& v);
QMap<QString, QString> pickupVariables(const IntakeValues& v, const PickupValues& p);

// Previews (preview) or prints at once; false when the template could not be used (its message shown).
bool printIntake(const IntakeValues& v, bool preview);
bool printPickup(const IntakeValues& v, const PickupValues& p, bool preview);

} // namespace repair
