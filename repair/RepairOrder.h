#pragma once
// What every repair form shares about an order (table Wxjl): the codes of its state, route and
// warranty, their decoded columns, and the checked move.
//
// A move, a change or a cancel is one declared statement (protocol/StatementsRepair.h) that names
// the order, its routes and the state the list showed; it counts as done only when a read of the
// order afterwards finds the target state and the values written. Otherwise another workstation moved the order meanwhile: the form shows
// StaleText, does nothing more (no SMS, no receipt) and queries again.
#include "protocol/Currency.h"
#include "protocol/Statements.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tp {
class ClientDataSet;
}
class QAction;
class QMenu;

namespace repair {

enum State { Registered = 0, Sent = 1, Back = 2, Settled = 3, Estimated = 4, Dispatched = 5, Completed = 6 };
enum Route { InWarranty = 0, OutOfWarranty = 1, InShop = 2 };

inline const QList<int> PointRoutes{InWarranty, OutOfWarranty};
inline const QList<int> ShopRoutes{InShop};

inline const QString StaleText = QStringLiteral("该维修单已被其他操作员处理，请重新查询！");

// "在保手机返厂(维修站)维修", "过保手机返厂(维修站)维修", "店内维修" (every other code).
QString routeCaption(int route);
// "在保", "过保", "其它" (every other code).
QString warrantyCaption(int warranty);

// A state code and the text a list shows for it.
using StateTexts = QList<QPair<int, QString>>;
// The decoded columns as select items: "case ... end as Wxjl_Khwxztsm" with the list's own texts
// (a code not named gives ''), and the route and warranty captions.
QString stateColumn(const StateTexts& texts);
QString routeColumn();
QString warrantyColumn();
// The intake columns every list shows, with U_Name and Wxjl_jrrq.
QStringList intakeColumns();

// One column a move writes: text, money (tp::Currency) or integer.
struct Column {
    QString name;
    QVariant value;
    static Column text(const QString& name, const QString& v) { return {name, v}; }
    static Column money(const QString& name, tp::Currency v) { return {name, QVariant::fromValue(v)}; }
};
// The text columns cleared to '' and the money columns to 0, as a cancel writes them.
QList<Column> cleared(const QStringList& texts, const QStringList& amounts = {});

// The stage columns of one step: what its move writes and its cancel clears.
struct Group {
    QStringList texts, amounts;
    QStringList all() const { return texts + amounts; }
    QList<Column> cleared() const { return repair::cleared(texts, amounts); }
};
inline const Group SendGroup{{"Wxjl_Fc_Fcrq", "Wxjl_Fc_Wxdmc", "Wxjl_Fc_Wxdlxr", "Wxjl_Fc_Wxdlxdh", "Wxjl_Fc_Wxdlxdz", "Wxjl_Fc_jbr", "Wxjl_Fc_bz"}, {}};
inline const Group ReturnGroup{{"Wxjl_Fh_Fhrq", "Wxjl_Fh_jbr", "Wxjl_Fh_wxcs", "Wxjl_Fh_ch", "Wxjl_Fh_bz"}, {"Wxjl_Fh_je", "Wxjl_Fh_cb"}};
inline const Group EstimateGroup{{"Wxjl_Gj_Gjrq", "Wxjl_Gj_Gjjbr", "Wxjl_Gj_bz", "Wxjl_Gj_Wxxm"}, {"Wxjl_Gj_Cb", "Wxjl_Gj_Je"}};
inline const Group DispatchGroup{{"Wxjl_Pg_rq", "Wxjl_Pg_Yg", "Wxjl_Pg_bz"}, {}};
inline const Group CompletionGroup{{"Wxjl_Wg_Wgrq", "Wxjl_Wg_Wgjbr", "Wxjl_Wg_bz"}, {"Wxjl_Wg_cb", "Wxjl_Wg_je"}};
inline const Group PickupGroup{{"Wxjl_Qj_Qjrq", "Wxjl_Qj_jbr", "Wxjl_Qj_Fkfs", "Wxjl_Qj_bz"}, {"Wxjl_Qj_je"}};
// the in-shop route's pickup also keeps the technician's commission
inline const Group ShopPickupGroup{PickupGroup.texts, PickupGroup.amounts + QStringList{"Wxjl_Qj_Ygtc"}};

// The order on the list, as the move needs it.
struct Shown {
    QString id;
    int state = 0;
    QList<int> routes; // the routes of the list
};

// How a checked move ended: done; the statement failed (its message shown, the dialog stays); or
// the order was no longer as shown (StaleText shown, the list queries again).
enum class Moved { Done, Failed, Stale };
// The checked move by the stage's statement, which holds the states and routes: to `to`, writing the
// columns. A move's or change's statement takes the columns' values in its slot order, then the
// order's id; a cancel's takes the id alone, the cleared values being in its shape, and the columns
// are what the read afterwards must find.
// `tellStale` false: a stale order is only reported back (the batch names them in one message).
Moved move(const tp::Statements::Statement& statement, const Shown& order, int to, const QList<Column>& columns, bool tellStale = true);
// The intake delete: only while the order is still registered; checked by a read that finds no row.
Moved removeIntake(const QString& id);
// True when the order holds the state and the values; a failed read counts as false.
bool holds(const QString& id, int state, const QList<Column>& columns);

// An entry of a list's grid menu before its "导    出" (after the entries added so far).
QAction* addMenuCommand(QMenu* menu, const QString& text, std::function<void()> action);

// The code after the greatest numeric code of a column (longest first, then text order), with five
// digits at least: "00001" when there is none; empty when the read failed.
QString nextCode(const QString& table, const QString& column);

// The money sum of a column of a line dataset.
tp::Currency sum(const tp::ClientDataSet& ds, const char* field);

} // namespace repair
